// GL error reporting and shader compilation; see gl_utils.h.

#include "gl_utils.h"

#include "lumo_gl.h"
#include "base/tarvo_log.h"

#include <cstdio>
#include <pthread.h>

namespace {

constexpr int kInfoLogSize = 4096;

} // namespace

unsigned check_gl_error(const char *file, int line)
{
    GLenum first = GL_NO_ERROR;
    // An implementation may hold several error flags; each read clears one.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        if (first == GL_NO_ERROR)
            first = error;
        std::fprintf(stderr, "[tid:%p] GL error 0x%x at %s:%d\n", reinterpret_cast<void *>(pthread_self()), error,
                     file, line);
        std::fflush(stderr);
    }
    return first;
}

unsigned compile_shader(const std::string &source, unsigned type)
{
    const GLuint shader = glCreateShader(type);
    CHECK_GL_ERROR();
    if (shader == 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "compile_shader - no shader object (no current GL context?)\n");
        return 0;
    }
    const GLchar *text = source.c_str();
    const GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    CHECK_GL_ERROR();
    glCompileShader(shader);
    CHECK_GL_ERROR();

    char infoLog[kInfoLogSize] = {};
    glGetShaderInfoLog(shader, kInfoLogSize - 1, nullptr, infoLog);
    CHECK_GL_ERROR();
    if (infoLog[0] != '\0') {
        TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "shader compile log:\n%s\n", infoLog);
        TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "shader_src:\n%s\n", source.c_str());
    }
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    CHECK_GL_ERROR();
    if (status == GL_TRUE)
        return shader;
    TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "compile_shader - status %d\n", 0);
    glDeleteShader(shader);
    return 0;
}
