// The effect layer's record of the GL implementation; see lumo_init.h.

#include "lumo_init.h"

#include "lumo_gl.h"

#include <cctype>
#include <cstring>
#include <mutex>

bool lumo_initialized = false;
int lumo_debug_level = LumoDebugLevelNone;
std::string lumo_gl_vendor;
std::string lumo_gl_renderer;
bool lumo_framebuffer_fetch_supported = false;
bool lumo_ext_framebuffer_fetch_supported = false;
bool lumo_arm_framebuffer_fetch_supported = false;
std::string lumo_shader_defines;

namespace {

std::string upperCaseGLString(GLenum name)
{
    const char *text = reinterpret_cast<const char *>(glGetString(name));
    std::string result = text ? text : "";
    for (char &c : result)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// A core-profile context lists its extensions one by one; names are compared whole.
bool hasGLExtension(const char *wanted)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char *name = reinterpret_cast<const char *>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (name && std::strcmp(name, wanted) == 0)
            return true;
    }
    return false;
}

bool hasCurrentContext()
{
    // The dispatch library answers null for every string while no context is current.
    return glGetString(GL_VERSION) != nullptr;
}

} // namespace

void init_lumo(const std::string &, const std::string &, LumoDebugLevel level)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    // Without a context every answer would be empty, and recorded for good.
    if (lumo_initialized || !hasCurrentContext())
        return;
    lumo_debug_level = level;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    lumo_gl_vendor = upperCaseGLString(GL_VENDOR);
    lumo_gl_renderer = upperCaseGLString(GL_RENDERER);
    const bool fetch = hasGLExtension("GL_EXT_shader_framebuffer_fetch");
    lumo_framebuffer_fetch_supported = fetch;
    lumo_ext_framebuffer_fetch_supported = fetch;
    lumo_shader_defines += "#define PLATFORM_OS 1\n";
    if (fetch)
        lumo_shader_defines += "#define FRAMEBUFFER_FETCH 1\n";
    lumo_initialized = true;
}
