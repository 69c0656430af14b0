// The GL entry points for the web build: WebGL2 is OpenGL ES 3.0, which emscripten links
// directly, so the renderer's GLES 3.0 code path needs no loader there. Only the web build
// puts this folder on the include path; nothing else may include it.
#pragma once

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
