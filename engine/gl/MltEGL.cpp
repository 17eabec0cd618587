// The engine's EGL display and contexts; see MltEGL.h.

#include "MltEGL.h"

#include "base/tarvo_log.h"

// Some versions of eglplatform.h pull in the X11 headers unless told not to; their macros
// (None, Status, Bool) clash with ordinary C++ names, and the engine never talks to X11 itself.
#define EGL_NO_X11 1
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <mutex>

namespace {

struct DisplayState
{
    std::mutex mutex;
    bool initialised = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLDisplay hostDisplay = EGL_NO_DISPLAY;
    EGLContext hostShareContext = EGL_NO_CONTEXT;
    int minorVersion = 6; // the first 4.x version to try for the next context
};

DisplayState &state()
{
    static DisplayState *instance = new DisplayState; // lives to the end of the process
    return *instance;
}

bool hasExtension(const char *list, const char *name)
{
    if (!list)
        return false;
    const size_t length = std::strlen(name);
    for (const char *at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

bool initialise(EGLDisplay display)
{
    if (display == EGL_NO_DISPLAY)
        return false;
    EGLint major = 0;
    EGLint minor = 0;
    return eglInitialize(display, &major, &minor) == EGL_TRUE;
}

EGLDisplay surfacelessDisplay()
{
    const char *clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        return EGL_NO_DISPLAY;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

EGLDisplay openDisplay(const DisplayState &s)
{
    if (s.hostDisplay != EGL_NO_DISPLAY)
        return initialise(s.hostDisplay) ? s.hostDisplay : EGL_NO_DISPLAY;
    EGLDisplay display = surfacelessDisplay();
    if (initialise(display))
        return display;
    display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    return initialise(display) ? display : EGL_NO_DISPLAY;
}

// An 8-bit RGBA configuration that renders OpenGL; null when the display offers none, in which
// case contexts are made without a configuration (surfaceless contexts need none).
EGLConfig chooseConfig(EGLDisplay display)
{
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_SURFACE_TYPE, 0,
                                 EGL_RED_SIZE, 8,
                                 EGL_GREEN_SIZE, 8,
                                 EGL_BLUE_SIZE, 8,
                                 EGL_ALPHA_SIZE, 8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(display, attributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "Error: No appropriate pixel format found\n");
        return nullptr;
    }
    return config;
}

EGLDisplay engineDisplay()
{
    DisplayState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.initialised) {
        s.initialised = true;
        eglBindAPI(EGL_OPENGL_API);
        s.display = openDisplay(s);
        if (s.display == EGL_NO_DISPLAY)
            TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "EGL display cannot be initialised (0x%x)\n", eglGetError());
        else
            s.config = chooseConfig(s.display);
    }
    return s.display;
}

EGLContext tryCreate(EGLDisplay display, EGLConfig config, EGLContext share, int major, int minor)
{
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION_KHR, major,
                                 EGL_CONTEXT_MINOR_VERSION_KHR, minor,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT_KHR,
                                 EGL_NONE};
    return eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, share, attributes);
}

} // namespace

bool MltEGL::acceptHostContext(void *display, void *shareContext)
{
    if (!display || !shareContext)
        return false;
    DisplayState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.initialised)
        return s.hostDisplay == display && s.hostShareContext == shareContext;
    s.hostDisplay = display;
    s.hostShareContext = shareContext;
    return true;
}

void *MltEGL::hostShareContext()
{
    DisplayState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.hostShareContext;
}

void *MltEGL::display()
{
    return engineDisplay();
}

void *MltEGL::createContext(void *shareContext)
{
    EGLDisplay display = engineDisplay();
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    eglBindAPI(EGL_OPENGL_API);
    DisplayState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const EGLContext share = shareContext ? static_cast<EGLContext>(shareContext) : EGL_NO_CONTEXT;
    for (int minor = s.minorVersion; minor >= kMinimumMinorVersion; --minor) {
        EGLContext context = tryCreate(display, s.config, share, kMinimumMajorVersion, minor);
        if (context != EGL_NO_CONTEXT) {
            s.minorVersion = minor; // later contexts start where this one succeeded
            return context;
        }
    }
    TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "OpenGL %d.%d core context cannot be created (0x%x)\n",
               kMinimumMajorVersion, kMinimumMinorVersion, eglGetError());
    return nullptr;
}

void MltEGL::destroyContext(void *context)
{
    if (!context)
        return;
    EGLDisplay display = engineDisplay();
    if (display != EGL_NO_DISPLAY)
        eglDestroyContext(display, static_cast<EGLContext>(context));
}

bool MltEGL::makeCurrent(void *context)
{
    EGLDisplay display = engineDisplay();
    if (display == EGL_NO_DISPLAY || !context)
        return false;
    eglBindAPI(EGL_OPENGL_API);
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context)) == EGL_TRUE)
        return true;
    TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "EGL context %p cannot be made current (0x%x)\n", context, eglGetError());
    return false;
}

bool MltEGL::releaseCurrent()
{
    eglBindAPI(EGL_OPENGL_API);
    EGLDisplay display = eglGetCurrentDisplay();
    if (display == EGL_NO_DISPLAY)
        return true; // nothing is current
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

void *MltEGL::currentContext()
{
    eglBindAPI(EGL_OPENGL_API);
    EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

MltEGL::Binding MltEGL::currentBinding()
{
    eglBindAPI(EGL_OPENGL_API);
    Binding binding;
    binding.context = eglGetCurrentContext();
    if (binding.context == EGL_NO_CONTEXT) {
        binding.context = nullptr;
        return binding;
    }
    binding.display = eglGetCurrentDisplay();
    binding.draw = eglGetCurrentSurface(EGL_DRAW);
    binding.read = eglGetCurrentSurface(EGL_READ);
    return binding;
}

bool MltEGL::restoreBinding(const Binding &binding)
{
    if (!binding.context)
        return releaseCurrent();
    eglBindAPI(EGL_OPENGL_API);
    return eglMakeCurrent(binding.display, binding.draw, binding.read, binding.context) == EGL_TRUE;
}
