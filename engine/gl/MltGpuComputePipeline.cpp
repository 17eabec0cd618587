// A compiled compute kernel; see MltGpuComputePipeline.h.

#include "MltGpuComputePipeline.h"

#include "MltContext.h"
#include "gl_utils.h"
#include "lumo_gl.h"
#include "base/tarvo_log.h"

namespace {

constexpr int kInfoLogSize = 4096;

// The linked program, 0 when it does not link (logged). Takes the shader.
GLuint linkProgram(GLuint shader)
{
    GLuint program = glCreateProgram();
    if (program != 0) {
        glAttachShader(program, shader);
        glLinkProgram(program);
        glDetachShader(program, shader);
        GLint status = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        if (status != GL_TRUE) {
            char infoLog[kInfoLogSize] = {};
            glGetProgramInfoLog(program, kInfoLogSize - 1, nullptr, infoLog);
            TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "compute program link log:\n%s\n", infoLog);
            glDeleteProgram(program);
            program = 0;
        }
    }
    glDeleteShader(shader);
    CHECK_GL_ERROR();
    return program;
}

} // namespace

std::shared_ptr<MltGpuComputePipeline> MltGpuComputePipeline::create(const std::string &name,
                                                                     const std::string &source, std::string *error)
{
    GLuint program = 0;
    std::string reason;
    const bool ran = MltContext::runWithGLContext([&] {
        const GLuint shader = compile_shader(source, GL_COMPUTE_SHADER);
        if (shader == 0) {
            reason = "kernel \"" + name + "\" does not compile";
            return;
        }
        program = linkProgram(shader);
        if (program == 0)
            reason = "kernel \"" + name + "\" does not link";
    });
    if (!ran)
        reason = "no GL context for compiling kernel \"" + name + "\"";
    if (program == 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "%s\n", reason.c_str());
        if (error)
            *error = reason;
        return nullptr;
    }
    return std::shared_ptr<MltGpuComputePipeline>(new MltGpuComputePipeline(name, program));
}

MltGpuComputePipeline::MltGpuComputePipeline(std::string name, unsigned program)
    : name_(std::move(name)), program_(program)
{
}

MltGpuComputePipeline::~MltGpuComputePipeline()
{
    MltContext::runWithGLContext([this] { glDeleteProgram(program_); });
}
