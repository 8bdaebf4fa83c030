/* NanoVG's OpenGL 2 back end; GL entry points come straight from libGL (no loader). */
#define GL_GLEXT_PROTOTYPES
#include "nanovg.h"
#include <GL/gl.h>
#include <GL/glext.h>
#define NANOVG_GL2_IMPLEMENTATION
#include "nanovg_gl.h"
