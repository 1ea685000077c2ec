// The 3D scene's per-frame flag as code outside the 3D engine clears it (the 2D viewport
// command, the frame step).
#pragma once

// Clears the scene's per-frame flag (Rainbows3D::SetStateFlag with 0).
void scene_clear_frame_flag();
