// The op table: for every op number its handler, its length in cells (op cell included) and
// its print row (name, a blank, the format in double quotes; %f prints an sll cell with "%g",
// %p a pointer cell, any other conversion the cell's first 32-bit word with "%d").
//
// Handlers not built yet: every op marked "not built" below runs glopNotBuilt, which does
// nothing. They are ops 0-7, 9, 11-39, 41 and 44-51; their stages fill their entries.
#include "gl/gl_display_lists.h"
#include "gl/gl_matrix.h"
#include "gl/gl_ops.h"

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
    glopNotBuilt,      // 7 glEnableDisable (not built)
    glopMatrixMode,    // 8 glMatrixMode
    glopNotBuilt,      // 9 glLoadMatrix (not built)
    glopLoadIdentity,  // 10 glLoadIdentity
    glopNotBuilt,      // 11 glMultMatrix (not built)
    glopNotBuilt,      // 12 glPushMatrix (not built)
    glopNotBuilt,      // 13 glPopMatrix (not built)
    glopNotBuilt,      // 14 glRotate (not built)
    glopNotBuilt,      // 15 glTranslate (not built)
    glopNotBuilt,      // 16 glScale (not built)
    glopNotBuilt,      // 17 glViewport (not built)
    glopNotBuilt,      // 18 glFrustum (not built)
    glopNotBuilt,      // 19 glOrtho (not built)
    glopNotBuilt,      // 20 glMaterial (not built)
    glopNotBuilt,      // 21 glColorMaterial (not built)
    glopNotBuilt,      // 22 glLight (not built)
    glopNotBuilt,      // 23 glLightModel (not built)
    glopNotBuilt,      // 24 glClear (not built)
    glopNotBuilt,      // 25 glClearColor (not built)
    glopNotBuilt,      // 26 glClearDepth (not built)
    glopNotBuilt,      // 27 glInitNames (not built)
    glopNotBuilt,      // 28 glPushName (not built)
    glopNotBuilt,      // 29 glPopName (not built)
    glopNotBuilt,      // 30 glLoadName (not built)
    glopNotBuilt,      // 31 glTexImage2D (not built)
    glopNotBuilt,      // 32 glBindTexture (not built)
    glopNotBuilt,      // 33 glTexEnv (not built)
    glopNotBuilt,      // 34 glTexParameter (not built)
    glopNotBuilt,      // 35 glPixelStore (not built)
    glopNotBuilt,      // 36 glShadeModel (not built)
    glopNotBuilt,      // 37 glCullFace (not built)
    glopNotBuilt,      // 38 glFrontFace (not built)
    glopNotBuilt,      // 39 glPolygonMode (not built)
    glopCallList,      // 40 glCallList
    glopNotBuilt,      // 41 glHint (not built)
    glopEndList,       // 42 glEndList
    glopNextBuffer,    // 43 glNextBuffer
    glopNotBuilt,      // 44 glArrayElement (not built)
    glopNotBuilt,      // 45 glEnableClientState (not built)
    glopNotBuilt,      // 46 glDisableClientState (not built)
    glopNotBuilt,      // 47 glVertexPointer (not built)
    glopNotBuilt,      // 48 glColorPointer (not built)
    glopNotBuilt,      // 49 glNormalPointer (not built)
    glopNotBuilt,      // 50 glTexCoordPointer (not built)
    glopNotBuilt,      // 51 glPolygonOffset (not built)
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
