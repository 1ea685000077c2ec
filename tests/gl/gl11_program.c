/* A small OpenGL 1.1 program in C, built against <GL/gl.h> alone: it sets up its projection,
 * checks what it reads back, uploads and deletes a texture, tries selection, compiles a display
 * list and draws frames with clears. Its host (the test) makes the context current first, as a
 * window system would. */
#include <GL/gl.h>
#include <math.h>
#include <string.h>

static int near_enough(GLfloat a, GLfloat b) { return fabs((double)a - (double)b) < 1e-4; }

static GLuint background_list;

/* Returns 0, or the number of the first check that failed. */
int gl11_setup(int width, int height) {
  GLint viewport[4];
  GLint max_size = 0;
  GLfloat m[16];
  GLuint texture = 0;
  GLuint hits[16];
  static const GLubyte checker[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

  if (strcmp((const char*)glGetString(GL_VENDOR), "SoftGL") != 0) return 1;
  if (strstr((const char*)glGetString(GL_EXTENSIONS), "GL_ARB_multitexture") != NULL) return 2;
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] != width || viewport[3] != height) return 3;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (max_size < 64) return 4;

  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, (GLdouble)width, (GLdouble)height, 0.0, -1.0, 1.0);
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  if (!near_enough(m[0], 2.0f / (GLfloat)width) || !near_enough(m[5], -2.0f / (GLfloat)height) ||
      !near_enough(m[12], -1.0f) || !near_enough(m[13], 1.0f)) {
    return 5;
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPushMatrix();
  glTranslatef(10.0f, 20.0f, 0.0f);
  glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  if (!near_enough(m[1], 1.0f) || !near_enough(m[4], -1.0f) || !near_enough(m[12], 10.0f) ||
      !near_enough(m[13], 20.0f)) {
    return 6;
  }
  glPopMatrix();
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  if (m[12] != 0.0f || m[0] != 1.0f) return 7;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  if (glIsEnabled(GL_DEPTH_TEST) != GL_TRUE || glIsEnabled(GL_BLEND) != GL_FALSE) return 8;
  glDisable(GL_CULL_FACE);
  if (glIsEnabled(GL_CULL_FACE) != GL_FALSE) return 9;

  glGenTextures(1, &texture);
  if (texture == 0) return 10;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, checker);
  glDeleteTextures(1, &texture);

  glSelectBuffer(16, hits);
  glRenderMode(GL_SELECT);
  glInitNames();
  glPushName(1);
  glLoadName(2);
  glPopName();
  if (glRenderMode(GL_RENDER) != 0) return 11;

  background_list = glGenLists(1);
  if (glIsList(background_list) != GL_TRUE) return 12;
  glNewList(background_list, GL_COMPILE);
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEndList();
  glFlush();
  return 0;
}

/* Frame 0: red; frame 1: the grey of the list; any later frame: white. */
void gl11_draw_frame(int frame) {
  if (frame == 1) {
    glCallList(background_list);
  } else {
    if (frame == 0) {
      glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    } else {
      glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glFinish();
}

void gl11_teardown(void) { glDeleteLists(background_list, 1); }
