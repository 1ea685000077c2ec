// The GL extension entry points the renderers would use when the GL announced them: the
// multitexture table (texture-unit selection and vertex-buffer objects), the fragment-program
// table and the enumerants those paths pass. The engine's GL renderer announces no extension,
// so the tables stay null and every path that needs them is skipped; a GL that has the entry
// points fills the tables before drawing.
#pragma once

#include <GL/gl.h>

#include <cstddef>

// Texture units, buffer targets and usages, and the texture-combine set-up.
constexpr GLenum kGlTexture0 = 0x84C0;
constexpr GLenum kGlTexture1 = 0x84C1;
constexpr GLenum kGlArrayBuffer = 0x8892;
constexpr GLenum kGlStaticDraw = 0x88E4;
constexpr GLenum kGlStreamDraw = 0x88E0;
constexpr GLenum kGlWriteOnly = 0x88B9;
constexpr GLenum kGlCombine = 0x8570;
constexpr GLenum kGlCombineRgb = 0x8571;
constexpr GLenum kGlSource0Rgb = 0x8580;
constexpr GLenum kGlSource1Rgb = 0x8581;
constexpr GLenum kGlOperand0Rgb = 0x8590;
constexpr GLenum kGlOperand1Rgb = 0x8591;
constexpr GLenum kGlPrimaryColor = 0x8577;
constexpr GLenum kGlDot3Rgb = 0x8740;

// The multitexture table. Drawing tests bind_buffer to know whether buffer objects exist and
// active_texture to know whether a second unit does.
struct GlExtMultitexture {
  // The texture unit later texture calls act on, and the one the texture-coordinate array
  // pointer sets.
  void (*active_texture)(GLenum unit);
  void (*client_active_texture)(GLenum unit);
  void (*gen_buffers)(GLsizei n, GLuint* buffers);
  void (*delete_buffers)(GLsizei n, const GLuint* buffers);
  void (*bind_buffer)(GLenum target, GLuint buffer);
  void (*buffer_data)(GLenum target, ptrdiff_t size, const void* data, GLenum usage);
  // Null when the GL cannot map buffers.
  void* (*map_buffer)(GLenum target, GLenum access);
  GLboolean (*unmap_buffer)(GLenum target);
  void (*multi_tex_coord_2f)(GLenum unit, GLfloat s, GLfloat t);
};

// Null entries with this GL renderer.
extern GlExtMultitexture gl_ext_multitexture;

// The fragment-program table: program objects, their source, and their environment and local
// parameters. Nothing draws with a fragment program unless program_string is set.
struct GlExtFragmentProgram {
  void (*gen_programs)(GLsizei n, GLuint* programs);
  void (*delete_programs)(GLsizei n, const GLuint* programs);
  void (*bind_program)(GLenum target, GLuint program);
  void (*program_string)(GLenum target, GLenum format, GLsizei length, const void* text);
  GLboolean (*is_program)(GLuint program);
  void (*get_program_iv)(GLenum target, GLenum name, GLint* values);
  void (*program_env_parameter_4f)(GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z,
                                   GLfloat w);
  void (*program_env_parameter_4fv)(GLenum target, GLuint index, const GLfloat* values);
  void (*program_local_parameter_4f)(GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z,
                                     GLfloat w);
  void (*program_local_parameter_4fv)(GLenum target, GLuint index, const GLfloat* values);
  void (*get_program_env_parameter_fv)(GLenum target, GLuint index, GLfloat* values);
  void (*get_program_local_parameter_fv)(GLenum target, GLuint index, GLfloat* values);
  void (*get_program_string)(GLenum target, GLenum name, void* text);
};

// Null entries with this GL renderer.
extern GlExtFragmentProgram gl_ext_fragment_program;

// True when the table can select a second texture unit / holds the vertex-buffer entries.
inline bool gl_has_multitexture() {
  return gl_ext_multitexture.active_texture != nullptr &&
         gl_ext_multitexture.client_active_texture != nullptr;
}
inline bool gl_has_vertex_buffers() {
  const GlExtMultitexture& e = gl_ext_multitexture;
  return e.bind_buffer != nullptr && e.gen_buffers != nullptr && e.delete_buffers != nullptr &&
         e.buffer_data != nullptr;
}
