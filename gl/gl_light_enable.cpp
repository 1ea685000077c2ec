// The list of enabled lights (see gl_lighting.h): most recently enabled first, doubly linked so
// that a light leaves it in one step.
#include "gl/gl_context.h"
#include "gl/gl_lighting.h"

void glEnableLight(GLContext* c, int32_t n, int32_t on) {
  GLLightState* l = &c->lights[n];
  if (on != 0 && !l->enabled) {
    l->enabled = 1;
    l->next_enabled = c->enabled_lights;
    l->prev_enabled = nullptr;
    if (c->enabled_lights != nullptr) c->enabled_lights->prev_enabled = l;
    c->enabled_lights = l;
  } else if (on == 0 && l->enabled) {
    l->enabled = 0;
    if (l->prev_enabled == nullptr) {
      c->enabled_lights = l->next_enabled;
    } else {
      l->prev_enabled->next_enabled = l->next_enabled;
    }
    if (l->next_enabled != nullptr) l->next_enabled->prev_enabled = l->prev_enabled;
  }
}
