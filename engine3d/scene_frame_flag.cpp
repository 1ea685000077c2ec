// The 3D scene's per-frame flag as code outside the 3D engine clears it.
#include "engine3d/rainbows3d.h"
#include "gfx2d/scene_link.h"

void scene_clear_frame_flag() {
  if (scene_3d != nullptr) scene_3d->SetStateFlag(0);
}
