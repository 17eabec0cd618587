/*
 * MltEGL.h -- the engine's EGL display and the contexts made on it.
 *
 * All engine GL runs on desktop OpenGL (core profile, 4.1 or later) through EGL. Without a host
 * the display is Mesa's surfaceless platform, so nothing needs a window system and every
 * rendering goes into framebuffer objects. A host that renders with EGL itself (Qt on EGL)
 * hands its display and share context in before the engine first touches GL; the engine's
 * contexts are then made on that display and join the host's share group.
 *
 * EGL handles are passed as plain pointers so that this header does not drag the EGL (and,
 * with it, the X11) headers into its includers.
 */
#ifndef MLT_EGL_H
#define MLT_EGL_H

class MltEGL
{
public:
    // What a thread has bound: restoring it puts the thread back as it was.
    struct Binding
    {
        void *display = nullptr;
        void *draw = nullptr;
        void *read = nullptr;
        void *context = nullptr;
    };

    // The lowest OpenGL version the engine's shaders ("#version 410") accept.
    static constexpr int kMinimumMajorVersion = 4;
    static constexpr int kMinimumMinorVersion = 1;

    // Takes the host's EGL display and its global share context; both must be valid. Refused
    // (false) once the engine's display is in use, since contexts already made could not join.
    static bool acceptHostContext(void *display, void *shareContext);
    // The host's share context, or null.
    static void *hostShareContext();

    // The initialised display (the host's, else surfaceless Mesa, else the default one); null
    // when EGL cannot be initialised. Made once per process and never terminated: contexts and
    // the objects of their share group stay valid to the end of the process.
    static void *display();

    // A new OpenGL core-profile context of the highest version from 4.6 down to 4.1 that the
    // driver makes, sharing with shareContext when that is not null; null (logged) on failure.
    static void *createContext(void *shareContext);
    // Destroys a context made by createContext; EGL defers the destruction while it is current.
    static void destroyContext(void *context);

    // Makes the context current on the calling thread without surfaces.
    static bool makeCurrent(void *context);
    // Leaves the calling thread without a current OpenGL context.
    static bool releaseCurrent();
    // The OpenGL context current on the calling thread, or null.
    static void *currentContext();

    static Binding currentBinding();
    static bool restoreBinding(const Binding &binding);
};

#endif
