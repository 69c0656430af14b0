// The GL entry points for the web build: WebGL2 is OpenGL ES 3.0, which emscripten links
// directly, so the renderer's GLES 3.0 code path needs no loader there. WebGL2 cannot map
// buffers; reading one back (the only mapping the renderer does) is emulated with
// WebGL2's getBufferSubData into a copy that lives until the unmap. Only the web build
// puts this folder on the include path; nothing else may include it.
#pragma once

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>

extern "C" void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);

namespace overpaint_web_gl {
inline void*& MappedCopy() {
    static void* copy = nullptr;
    return copy;
}
}  // namespace overpaint_web_gl

inline void* OverpaintWebMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
    if (access != GL_MAP_READ_BIT || overpaint_web_gl::MappedCopy() || length <= 0) return nullptr;
    void* copy = std::malloc(static_cast<size_t>(length));
    if (!copy) return nullptr;
    glGetBufferSubData(target, offset, length, copy);
    overpaint_web_gl::MappedCopy() = copy;
    return copy;
}

inline GLboolean OverpaintWebUnmapBuffer(GLenum) {
    std::free(overpaint_web_gl::MappedCopy());
    overpaint_web_gl::MappedCopy() = nullptr;
    return GL_TRUE;
}

#define glMapBufferRange OverpaintWebMapBufferRange
#define glUnmapBuffer OverpaintWebUnmapBuffer
