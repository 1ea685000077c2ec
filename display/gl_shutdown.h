// The platform's GL shutdown step: releases the GL renderer's display render target and then
// the upper-memory window. Lives with the display, its only caller, which stands on both the GL
// renderer and the allocator.
#pragma once

// Deletes gl_render_target when it exists, then closes upper memory as UpperClose does; returns 1.
int glShutdown();
