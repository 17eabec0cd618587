/*
 * lumo_gl.h -- the OpenGL core-profile API as the engine calls it: functions are linked
 * directly (the GL dispatch library exports the whole 4.x API), not looked up at run time.
 */
#ifndef LUMO_GL_H
#define LUMO_GL_H

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#endif
