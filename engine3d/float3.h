// Float3: three single-precision values, a point or a direction of the 3D engine.
#pragma once

struct Float3 {
  float x;
  float y;
  float z;
};
