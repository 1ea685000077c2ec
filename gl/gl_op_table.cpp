// The op table: for every op number its handler, its length in cells (op cell included) and
// its print row (name, a blank, the format in double quotes; %f prints an sll cell with "%g",
// %p a pointer cell, any other conversion the cell's first 32-bit word with "%d").
#include "gl/gl_arrays.h"
#include "gl/gl_display_lists.h"
#include "gl/gl_lighting.h"
#include "gl/gl_matrix.h"
#include "gl/gl_ops.h"
#include "gl/gl_select.h"
#include "gl/gl_state.h"
#include "gl/gl_textures.h"
#include "gl/gl_vertex_pipeline.h"

const GLOpHandler gl_op_handlers[kOpCount] = {
    glopColor,         // 0 glColor
    glopTexCoord,      // 1 glTexCoord
    glopEdgeFlag,      // 2 glEdgeFlag
    glopNormal,        // 3 glNormal
    glopBegin,         // 4 glBegin
    glopVertex,        // 5 glVertex
    glopEnd,           // 6 glEnd
    glopEnableDisable, // 7 glEnableDisable
    glopMatrixMode,    // 8 glMatrixMode
    glopLoadMatrix,    // 9 glLoadMatrix
    glopLoadIdentity,  // 10 glLoadIdentity
    glopMultMatrix,    // 11 glMultMatrix
    glopPushMatrix,    // 12 glPushMatrix
    glopPopMatrix,     // 13 glPopMatrix
    glopRotate,        // 14 glRotate
    glopTranslate,     // 15 glTranslate
    glopScale,         // 16 glScale
    glopViewport,      // 17 glViewport
    glopFrustum,       // 18 glFrustum
    glopOrtho,         // 19 glOrtho
    glopMaterial,      // 20 glMaterial
    glopColorMaterial, // 21 glColorMaterial
    glopLight,         // 22 glLight
    glopLightModel,    // 23 glLightModel
    glopClear,         // 24 glClear
    glopClearColor,    // 25 glClearColor
    glopClearDepth,    // 26 glClearDepth
    glopInitNames,     // 27 glInitNames
    glopPushName,      // 28 glPushName
    glopPopName,       // 29 glPopName
    glopLoadName,      // 30 glLoadName
    glopTexImage2D,    // 31 glTexImage2D
    glopBindTexture,   // 32 glBindTexture
    glopTexEnv,        // 33 glTexEnv
    glopTexParameter,  // 34 glTexParameter
    glopPixelStore,    // 35 glPixelStore
    glopShadeModel,    // 36 glShadeModel
    glopCullFace,      // 37 glCullFace
    glopFrontFace,     // 38 glFrontFace
    glopPolygonMode,   // 39 glPolygonMode
    glopCallList,      // 40 glCallList
    glopHint,          // 41 glHint
    glopEndList,       // 42 glEndList
    glopNextBuffer,    // 43 glNextBuffer
    glopArrayElement,       // 44 glArrayElement
    glopEnableClientState,  // 45 glEnableClientState
    glopDisableClientState, // 46 glDisableClientState
    glopVertexPointer,      // 47 glVertexPointer
    glopColorPointer,       // 48 glColorPointer
    glopNormalPointer,      // 49 glNormalPointer
    glopTexCoordPointer,    // 50 glTexCoordPointer
    glopPolygonOffset, // 51 glPolygonOffset
};

const int32_t gl_op_sizes[kOpCount] = {
    8, 5, 2, 4, 2, 5, 1, 3, 2, 17,  // 0-9
    1, 17, 1, 1, 5, 4, 4, 5, 7, 7,  // 10-19
    7, 3, 7, 6, 2, 5, 2, 1, 2, 1,   // 20-29
    2, 10, 3, 8, 8, 3, 2, 2, 2, 3,  // 30-39
    2, 3, 1, 2, 2, 2, 2, 5, 5, 4,   // 40-49
    5, 3,                           // 50-51
};

// The pointer ops 47 to 50 print what their cells carry (size, stride, pointer; the last cell
// is spare).
const char* const gl_op_formats[kOpCount] = {
    "glColor \"%f %f %f %f %d %d %d\"",
    "glTexCoord \"%f %f %f %f\"",
    "glEdgeFlag \"%d\"",
    "glNormal \"%f %f %f\"",
    "glBegin \"%C\"",
    "glVertex \"%f %f %f %f\"",
    "glEnd \"\"",
    "glEnableDisable \"%C %d\"",
    "glMatrixMode \"%C\"",
    "glLoadMatrix \"\"",
    "glLoadIdentity \"\"",
    "glMultMatrix \"\"",
    "glPushMatrix \"\"",
    "glPopMatrix \"\"",
    "glRotate \"%f %f %f %f\"",
    "glTranslate \"%f %f %f\"",
    "glScale \"%f %f %f\"",
    "glViewport \"%d %d %d %d\"",
    "glFrustum \"%f %f %f %f %f %f\"",
    "glOrtho \"%f %f %f %f %f %f\"",
    "glMaterial \"%C %C %f %f %f %f\"",
    "glColorMaterial \"%C %C\"",
    "glLight \"%C %C %f %f %f %f\"",
    "glLightModel \"%C %f %f %f %f\"",
    "glClear \"%d\"",
    "glClearColor \"%f %f %f %f\"",
    "glClearDepth \"%f\"",
    "glInitNames \"\"",
    "glPushName \"%d\"",
    "glPopName \"\"",
    "glLoadName \"%d\"",
    "glTexImage2D \"%d %d %d %d %d %d %d %d %d\"",
    "glBindTexture \"%C %d\"",
    "glTexEnv \"%C %C %C %f %f %f %f\"",
    "glTexParameter \"%C %C %C %f %f %f %f\"",
    "glPixelStore \"%C %C\"",
    "glShadeModel \"%C\"",
    "glCullFace \"%C\"",
    "glFrontFace \"%C\"",
    "glPolygonMode \"%C %C\"",
    "glCallList \"%d\"",
    "glHint \"%C %C\"",
    "glEndList \"\"",
    "glNextBuffer \"%p\"",
    "glArrayElement \"%d\"",
    "glEnableClientState \"%C\"",
    "glDisableClientState \"%C\"",
    "glVertexPointer \"%d %d %p\"",
    "glColorPointer \"%d %d %p\"",
    "glNormalPointer \"%d %p\"",
    "glTexCoordPointer \"%d %d %p\"",
    "glPolygonOffset \"%f %f\"",
};
