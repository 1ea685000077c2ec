// Stand-ins for the engine's frame step and frame timers (gfx2d/engine_link.h) and the 3D
// scene's flag (gfx2d/scene_link.h), for tests of the 2D renderer and the 2D commands that do
// not link the engine: the frame step does the renderer's part of the engine's one, in its order.
#pragma once

// Frame steps run and scene-flag clears seen since the test last set them to 0.
extern int frame_steps;
extern int scene_flag_clears;
