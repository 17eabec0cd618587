// The identification strings of a GL context provider; see GLContextProviderBase.h.

#include "GLContextProviderBase.h"

#include "MltContext.h"
#include "lumo_gl.h"

#include <cctype>

namespace {

std::string upperCase(const char *text)
{
    std::string result = text ? text : "";
    for (char &c : result)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string joinedExtensions()
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    std::string joined;
    for (GLint i = 0; i < count; ++i) {
        const char *name = reinterpret_cast<const char *>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (!name)
            continue;
        if (!joined.empty())
            joined += ' ';
        joined += name;
    }
    return joined;
}

} // namespace

template <typename Read> std::string GLContextProviderBase::readOnce(std::string &stored, Read read)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (stored.empty() && MltContext::currentContextIdentity())
        stored = read();
    return stored;
}

std::string GLContextProviderBase::get_gl_extension()
{
    return readOnce(gl_extension, joinedExtensions);
}

std::string GLContextProviderBase::get_egl_extension()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return egl_extension;
}

std::string GLContextProviderBase::get_gl_vendor()
{
    return readOnce(gl_vendor, [] { return upperCase(reinterpret_cast<const char *>(glGetString(GL_VENDOR))); });
}

std::string GLContextProviderBase::get_gl_renderer()
{
    return readOnce(gl_renderer, [] { return upperCase(reinterpret_cast<const char *>(glGetString(GL_RENDERER))); });
}
