// The 3D scene's per-frame flag as the 2D viewport command clears it.
//
// The 3D engine (engine3d/) defines it; gfx2d/ only declares it, because the 3D engine stands
// on the 2D renderer and not the other way round. The frame step clears the flag the same way.
#pragma once

// Clears the scene's per-frame flag (Rainbows3D::SetStateFlag with 0); nothing without a scene.
void scene_clear_frame_flag();
