// Rainbows3D: the one 3D scene with its object slots, transform stack, camera, light and
// drawing state. Engine start creates it with the 2D renderer; nothing deletes it. Main thread
// only.
//
// The operations live in files by concern: construction, slots and the per-frame flag
// (rainbows3d.cpp), the transform stack (scene_transform.cpp), loading and building objects
// (scene_objects.cpp), the frame set-up, camera, fog and culling (scene_camera.cpp), lights
// (scene_lights.cpp), object drawing (scene_draw.cpp, its paths for GL extensions in
// scene_draw_extensions.cpp), debug drawing (scene_debug_draw.cpp) and the collision tests
// (scene_collision.cpp); scene files are read by scene_file.cpp. Every GL call goes through
// <GL/gl.h>.
//
// Slot numbers are 0..4095; an operation given another slot does nothing (a load answers 0).
#pragma once

#include <cstdint>

#include "engine3d/float3.h"
#include "engine3d/mesh_arrays.h"
#include "engine3d/scene_cull.h"
#include "runtime/core/grow_array.h"

class OpenGLRainbows;

// Object slots of the scene.
constexpr int32_t kObjectSlots = 4096;
// Levels of the transform stack.
constexpr int32_t kTransformLevels = 16;
// Rotations and matrices one level holds.
constexpr int32_t kLevelEntries = 16;

// The modes of the software special light (special_light_mode): bump lighting through a dot-3
// texture combine, a light ramp through a second texture, or normals built and nothing drawn.
constexpr uint8_t kSpecialLightBump = 1;
constexpr uint8_t kSpecialLightRamp = 2;
constexpr uint8_t kSpecialLightNormalsOnly = 3;

// The smoothing modes of built objects (smoothing_mode): no normals, normals shared by packed
// vertex (flat), or shared by position (smoothed); a command's mode is taken modulo the count.
constexpr int32_t kSmoothingNone = 0;
constexpr int32_t kSmoothingFlat = 1;
constexpr int32_t kSmoothingSmoothed = 2;
constexpr int32_t kSmoothingModes = 3;

// One rotation of a transform level: angle in degrees about the axis.
struct TransformRotation {
  float angle;
  float x, y, z;
};

// One level of the transform stack.
struct TransformLevel {
  int32_t matrix_count;
  int32_t rotation_count;
  TransformRotation rotations[kLevelEntries];
  float scale[3];
  float translation[3];
  // 4 x 4 matrices in the GL's column order.
  float matrices[kLevelEntries][16];

  // No matrices, no rotations, scale 1, 1, 1, translation 0, 0, 0 (the matrices' contents stay).
  void Reset();
};

// One object of the scene.
struct ObjectSlot {
  // Makes room for n meshes: when n is at least the capacity, storage for exactly n replaces the
  // old, the meshes in use deep-copied (their GL names shared with the copies, so the old
  // elements are destroyed without deleting GL objects). The count is not changed. False when
  // the storage could not be had.
  bool ResizeMeshes(int32_t n);
  // glDeleteTextures of the texture names held; their count becomes 0, the storage stays.
  void DeleteTextures();

  // 1 once a model was loaded or an object finished in the slot.
  uint8_t loaded = 0;
  // 1 when a scene file filled the slot; its meshes use the slot's own textures.
  uint8_t scene_textures = 0;
  // The meshes of the object.
  GrowArray<MeshObjectX> meshes{128, 512};
  // GL texture names loaded by a scene file.
  GrowArray<int32_t> gl_textures{128, 512};
};

class Rainbows3D {
 public:
  // Every slot empty; state_flag 0, smoothing_mode smoothed, renderer = the argument, light_mask 0,
  // current_level 0, level 0's scale 1, 1, 1 (so objects draw before any camera is set);
  // every other field zero.
  explicit Rainbows3D(OpenGLRainbows* renderer_2d);
  // Empties every slot from the last to the first.
  virtual ~Rainbows3D();
  Rainbows3D(const Rainbows3D&) = delete;
  Rainbows3D& operator=(const Rainbows3D&) = delete;

  // ---- Frame, slots and objects ----

  // Stores value in state_flag when it differs.
  void SetStateFlag(uint8_t value);
  // glClear of the depth buffer.
  void ClearZBuffer();
  // Loads a binary or text model, or a scene file (first bytes ";QMW"), into the slot after
  // emptying it: 1 on success, 0 on failure. given_name is the name the program gave, when the
  // file is a path it was resolved to (a pack entry's temporary file): a scene file takes the
  // folder of its entries from it. Null: the file's own name.
  int LoadObject(const char* file, int32_t slot, const char* given_name = nullptr);
  // Writes the slot's first mesh as a binary model file: 1 when written, 0 when the slot holds
  // no mesh with frames or the write failed.
  int SaveObject(const char* file, int32_t slot);
  // Empties the slot lightly (storage kept) and opens an object for building: group kind 0 a
  // triangle list, 2 a fan, any other a strip.
  void StartObject(int32_t slot, int32_t kind);
  // Appends a vertex to the object being built; colour 0xBBGGRR or a reserved code -1..-4.
  void AddVertex(float x, float y, float z, float u, float v, uint32_t colour);
  // Appends a group marker of the kind to the object being built.
  void NewGroup(int32_t kind);
  // Finishes the object being built: packed, normals by smoothing_mode, arrays and bounds; with
  // two or fewer records it is cleared.
  void EndObject();
  // A closed cube of edge s centred on the origin: twelve white triangles, each face turning
  // clockwise seen from outside, so that its built normals point outward.
  void BuildCube(int32_t slot, float s);

  // ---- Transform stack (the level current_level) ----

  // A new reset level and glPushMatrix; refused at the last level.
  void PushTransform();
  // The level below and glPopMatrix; nothing at level 0.
  void PopTransform();
  // translation := (x, y, z); rotations and matrices dropped; scale kept.
  void Translate(float x, float y, float z);
  // scale := (x, y, z); rotations and matrices dropped; translation kept.
  void Scale(float x, float y, float z);
  // Appends a rotation (degrees about the axis) when fewer than 16 are in use.
  void Rotate(float angle, float x, float y, float z);
  // Appends a matrix (GL column order) when fewer than 16 are in use.
  void MultiplyMatrix(const float* m);
  // Multiplies the current GL matrix by the stack, levels 0 to current_level.
  void ApplyTransformStack() const;
  // The same product in single precision on m (column order), without GL; each rotation's
  // angle, sine and cosine are the GL's own, so the product follows the GL's at any angle.
  void MultiplyByTransformStack(float m[16]) const;

  // ---- Frame set-up, camera, lights, fog, culling ----

  // GL viewport, projection and default state of a 3D frame; pops the pushed levels.
  void Begin3D(float near, float far, float fov);
  // Places the camera (up vector camera_up) and resets the levels and level 0.
  void SetCamera(float eye_x, float eye_y, float eye_z, float target_x, float target_y,
                 float target_z);
  // camera_up := (x, y, z), used by the next SetCamera.
  void SetCameraUp(float x, float y, float z);
  // Multiplies the current GL matrix by the look-at matrix and the translation by -eye.
  void LookAt(float eye_x, float eye_y, float eye_z, float target_x, float target_y, float target_z,
              float up_x, float up_y, float up_z);
  // One GL light (n >= 0, taken modulo 8) or the software special light (n < 0); cut-off 0
  // switches a GL light off; with debug, a positioned light draws its place and direction.
  void SetLight(int32_t n, uint32_t colour, float px, float py, float pz, float dx, float dy,
                float dz, float cutoff, int32_t debug);
  // SetLight at the eye with cut-off 180 and debug 1: a light shining along the view direction.
  void SetDefaultLight(int32_t n, uint32_t colour);
  // Fog: colour -1 off; mode 0 linear from a to b, else exponential of density a.
  void SetFog(int32_t colour, int32_t mode, float a, float b);
  // 0 no culling, 1 clockwise faces front, -1 counter-clockwise faces front; others stored only.
  void SetCullMode(int8_t mode);

  // ---- Drawing ----

  // Draws the slot's meshes at frame a, or between frames a and b with tween.
  void DrawObject(int32_t slot, int32_t a, int32_t b, float factor, uint8_t tween);
  // Draws one mesh; names, when given, is the table the bound slots index (a scene's textures).
  void DrawMesh(MeshObjectX& mesh, int32_t a, int32_t b, float factor, uint8_t tween,
                const GrowArray<int32_t>* names);
  // texture_offset_u, texture_offset_v := u, v.
  void SetTextureOffset(float u, float v);

  // ---- Debug drawing (every one leaves the modelview matrix as it found it) ----

  // Three arrowed axes 20 units long at the point, under view_matrix.
  void DrawAxes(float x, float y, float z);
  // One line / one point in the colour 0xBBGGRR.
  void DrawLine(Float3 from, Float3 to, uint32_t colour, float width);
  void DrawPoint(Float3 point, uint32_t colour, float size);
  // The twelve edges of the box c +- a1 +- a2 +- a3.
  void DrawBox(Float3 centre, Float3 a1, Float3 a2, Float3 a3, uint32_t colour, int16_t width);
  // A wire sphere of 80 line loops.
  void DrawDebugSphere(Float3 centre, float radius, uint32_t colour, int16_t width);
  // glBegin of a group code's primitive (-1 triangles, -2 strip, -3 fan); others nothing.
  void BeginGroup(int32_t group_code);

  // ---- Collision tests (scene_collision.cpp) ----
  // The shape is given in world space and taken into the object's space through the inverse of
  // the transform stack's matrix. The slot forms try the slot's meshes in order; a slot outside
  // 0..4095, a frame the mesh lacks, a mesh of fewer than three render vertices, a singular
  // object matrix or a shape value that is not finite is no hit.

  // 1 when the box centre +- the three half-axis vectors touches a mesh of the slot, else 0.
  int CollideBox(int32_t slot, int32_t frame, const Float3* centre, const Float3* axis_a,
                 const Float3* axis_b, const Float3* axis_c);
  int CollideBoxMesh(MeshObjectX& mesh, int32_t frame, const Float3* centre, const Float3* axis_a,
                     const Float3* axis_b, const Float3* axis_c);
  // 1 when the sphere touches a mesh of the slot, else 0; a negative radius touches nothing.
  int CollideSphere(int32_t slot, int32_t frame, float radius, float x, float y, float z);
  int CollideSphereMesh(MeshObjectX& mesh, int32_t frame, float radius, float x, float y, float z);
  // The distance along the ray (the direction normalised) to the nearest hit in front of the
  // start; without one the negative distance to the nearest hit behind it; 0 without a hit.
  float CollideRay(int32_t slot, int32_t frame, float sx, float sy, float sz, float dx, float dy,
                   float dz);
  float CollideRayMesh(MeshObjectX& mesh, int32_t frame, float sx, float sy, float sz, float dx,
                       float dy, float dz);
  // 1.0 when the cone (apex, direction, half angle in degrees) touches a mesh of the slot.
  float CollideCone(int32_t slot, int32_t frame, float ax, float ay, float az, float dx, float dy,
                    float dz, float half_angle);
  float CollideConeMesh(MeshObjectX& mesh, int32_t frame, float ax, float ay, float az, float dx,
                        float dy, float dz, float half_angle);
  // matrix := the transform stack replayed on the identity through the GL (the camera is not
  // part of it), then inverted into collision_inverse. False when it is singular.
  bool ObjectInverse(float matrix[16]) const;

  // ---- State ----

  ObjectSlot object_slots[kObjectSlots];
  // Per-frame scene flag.
  uint8_t state_flag = 0;
  // Last cull mode set: 0, 1 or -1.
  int8_t cull_mode = 0;
  TransformLevel levels[kTransformLevels] = {};
  int32_t current_level = 0;
  // GL modelview matrix read back after Begin3D and SetCamera.
  float view_matrix[16] = {};
  float texture_offset_u = 0.0f;
  float texture_offset_v = 0.0f;
  // Bit n set while GL light n is on.
  uint8_t light_mask = 0;
  uint8_t normals_flag = 0;
  OpenGLRainbows* renderer = nullptr;
  uint8_t special_light_on = 0;
  // kSpecialLightBump, kSpecialLightRamp or kSpecialLightNormalsOnly once a special light was set.
  uint8_t special_light_mode = 0;
  float special_light_position[3] = {};
  float special_light_color[3] = {};
  float camera_up[3] = {};
  float camera_eye[3] = {};
  float camera_target[3] = {};
  // Visibility-cone factor of the draw cull.
  float view_cone = 0.0f;
  float near_plane = 0.0f;
  float far_plane = 0.0f;
  // kSmoothingNone, kSmoothingFlat or kSmoothingSmoothed; the negative remainder a command may
  // leave builds no normals.
  int32_t smoothing_mode = 0;
  // The view volume as the draw cull sees it, set by Begin3D.
  ViewCull view_cull;

 private:
  // Empties one slot: meshes destroyed, both flags 0, its texture names deleted.
  void EmptySlot(ObjectSlot& slot);
  // The slot of the number, or null outside 0..4095.
  ObjectSlot* Slot(int32_t slot);
};

// One spherical triangle of the debug sphere: the triangle p1, p2, p3 of unit corners, split
// depth times into four (the new corners pushed out to the unit sphere), each piece drawn as a
// line loop through c + r p.
void draw_sphere_subdivided(Float3 c, float r, Float3 p1, Float3 p2, Float3 p3, int32_t depth);

// The scene of the running engine; null before engine start.
extern Rainbows3D* scene_3d;
// The slot of the object being built; -1 when none.
extern int32_t building_slot;
