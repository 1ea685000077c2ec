/* The renderer's public OpenGL interface: the GL 1.1 types, the enumerant values the renderer
 * understands and the entry points built so far, with C linkage. A program finds it as
 * <GL/gl.h> through the renderer's include folder. Entry points that act through the op stream
 * change the current context only (there is no context argument). */
#ifndef ZT_GL_INCLUDE_GL_GL_H
#define ZT_GL_INCLUDE_GL_GL_H

#define GL_VERSION_1_1 1

typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef int GLsizei;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;

/* Truth values. */
#define GL_FALSE 0
#define GL_TRUE 1

/* Primitive types. */
#define GL_POINTS 0x0000
#define GL_LINES 0x0001
#define GL_LINE_LOOP 0x0002
#define GL_LINE_STRIP 0x0003
#define GL_TRIANGLES 0x0004
#define GL_TRIANGLE_STRIP 0x0005
#define GL_TRIANGLE_FAN 0x0006
#define GL_QUADS 0x0007
#define GL_QUAD_STRIP 0x0008
#define GL_POLYGON 0x0009

/* Clear mask bits. */
#define GL_DEPTH_BUFFER_BIT 0x00000100
#define GL_COLOR_BUFFER_BIT 0x00004000

/* Faces and winding. */
#define GL_FRONT 0x0404
#define GL_BACK 0x0405
#define GL_FRONT_AND_BACK 0x0408
#define GL_CW 0x0900
#define GL_CCW 0x0901

/* Capabilities. */
#define GL_CULL_FACE 0x0B44
#define GL_LIGHTING 0x0B50
#define GL_COLOR_MATERIAL 0x0B57
#define GL_DEPTH_TEST 0x0B71
#define GL_NORMALIZE 0x0BA1
#define GL_TEXTURE_2D 0x0DE1
#define GL_POLYGON_OFFSET_POINT 0x2A01
#define GL_POLYGON_OFFSET_LINE 0x2A02
#define GL_POLYGON_OFFSET_FILL 0x8037
#define GL_LIGHT0 0x4000

/* Lights and materials. */
#define GL_AMBIENT 0x1200
#define GL_DIFFUSE 0x1201
#define GL_SPECULAR 0x1202
#define GL_POSITION 0x1203
#define GL_SPOT_DIRECTION 0x1204
#define GL_SPOT_EXPONENT 0x1205
#define GL_SPOT_CUTOFF 0x1206
#define GL_CONSTANT_ATTENUATION 0x1207
#define GL_LINEAR_ATTENUATION 0x1208
#define GL_QUADRATIC_ATTENUATION 0x1209
#define GL_EMISSION 0x1600
#define GL_SHININESS 0x1601
#define GL_AMBIENT_AND_DIFFUSE 0x1602
#define GL_LIGHT_MODEL_LOCAL_VIEWER 0x0B51
#define GL_LIGHT_MODEL_TWO_SIDE 0x0B52
#define GL_LIGHT_MODEL_AMBIENT 0x0B53

/* Display lists. */
#define GL_COMPILE 0x1300
#define GL_COMPILE_AND_EXECUTE 0x1301

/* Matrix modes. */
#define GL_MODELVIEW 0x1700
#define GL_PROJECTION 0x1701
#define GL_TEXTURE 0x1702

/* Polygon modes and shading. */
#define GL_POINT 0x1B00
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02
#define GL_FLAT 0x1D00
#define GL_SMOOTH 0x1D01

/* Render modes. */
#define GL_RENDER 0x1C00
#define GL_FEEDBACK 0x1C01
#define GL_SELECT 0x1C02

/* Data types. */
#define GL_FLOAT 0x1406

#ifdef __cplusplus
extern "C" {
#endif

/* Display lists. */

/* Starts compiling list `list`; mode GL_COMPILE stores the following ops only,
 * GL_COMPILE_AND_EXECUTE also executes them. An older list of that number is replaced. */
void glNewList(GLuint list, GLenum mode);
/* Ends the list being compiled. */
void glEndList(void);
/* Runs a list (compiled into the list being built, when one is). */
void glCallList(GLuint list);
/* First number of `range` consecutive free list numbers, each given an empty list; 0 when no
 * such run exists or range is not positive. */
GLuint glGenLists(GLsizei range);
/* GL_TRUE when `list` names a list. */
GLboolean glIsList(GLuint list);
/* Deletes the lists numbered list .. list + range - 1 that exist. */
void glDeleteLists(GLuint list, GLsizei range);

/* Textures. */

/* Writes n handles, counting up from one above the largest handle in use. */
void glGenTextures(GLsizei n, GLuint* textures);
/* Makes the texture object of the handle current, creating it when absent. */
void glBindTexture(GLenum target, GLuint texture);
/* Deletes the texture objects of the nonzero handles given. */
void glDeleteTextures(GLsizei n, const GLuint* textures);

#ifdef __cplusplus
}
#endif

#endif /* ZT_GL_INCLUDE_GL_GL_H */
