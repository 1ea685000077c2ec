// The op table: for every op number its handler, its length in cells (op cell included) and
// its print row (name, a blank, the format in double quotes; %f prints an sll cell with "%g",
// %p a pointer cell, any other conversion the cell's first 32-bit word with "%d").
//
// Handlers not built yet: every op marked "not built" below runs glopNotBuilt, which does
// nothing. They are ops 0-6, 20-23 and 44-50; their stages fill their entries.
#include "gl/gl_display_lists.h"
#include "gl/gl_matrix.h"
#include "gl/gl_ops.h"
#include "gl/gl_select.h"
#include "gl/gl_state.h"
#include "gl/gl_textures.h"

namespace {

// Stands in for the handler of an op whose stage is not built yet: the op has no effect.
void glopNotBuilt(GLContext*, GLParam*) {}

}  // namespace

const GLOpHandler gl_op_handlers[kOpCount] = {
    glopNotBuilt,      // 0 glColor (not built)
    glopNotBuilt,      // 1 glTexCoord (not built)
    glopNotBuilt,      // 2 glEdgeFlag (not built)
    glopNotBuilt,      // 3 glNormal (not built)
    glopNotBuilt,      // 4 glBegin (not built)
    glopNotBuilt,      // 5 glVertex (not built)
    glopNotBuilt,      // 6 glEnd (not built)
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
    glopNotBuilt,      // 20 glMaterial (not built)
    glopNotBuilt,      // 21 glColorMaterial (not built)
    glopNotBuilt,      // 22 glLight (not built)
    glopNotBuilt,      // 23 glLightModel (not built)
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
    glopNotBuilt,      // 44 glArrayElement (not built)
    glopNotBuilt,      // 45 glEnableClientState (not built)
    glopNotBuilt,      // 46 glDisableClientState (not built)
    glopNotBuilt,      // 47 glVertexPointer (not built)
    glopNotBuilt,      // 48 glColorPointer (not built)
    glopNotBuilt,      // 49 glNormalPointer (not built)
    glopNotBuilt,      // 50 glTexCoordPointer (not built)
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
