// The host's display object that the "preview" consumer draws into. The host passes it as the
// creation argument of the consumer and keeps it alive while the consumer exists; the engine
// never owns it. Every call comes from the preview's display-link thread, and a frame handed
// to a call is valid only for that call.
#ifndef DISPLAY_RENDER_INTERFACE_H
#define DISPLAY_RENDER_INTERFACE_H

#include "mlt_types.h"

class DisplayRenderInterface
{
public:
    virtual ~DisplayRenderInterface() = default;
    // Draws the frame's picture at once.
    virtual void drawFrame(mlt_frame frame) = 0;
    // Presents what the last drawFrameAtTime(frame, -1) drew into the back buffer.
    virtual void presentFramebuffer() = 0;
    // 1 for a display that draws with the GPU layer's textures (it then needs the pixels of a
    // rendered texture copied down before it draws), 0 for an OpenGL display.
    virtual int isMetalDisplay() = 0;
    // Draws the frame's GL texture. A texture display gets the display time in seconds; an
    // OpenGL display gets 0 (draw and present) or -1 (draw into the back buffer only).
    virtual void drawFrameAtTime(mlt_frame frame, double time) = 0;
    // One texture of a multi-angle preview on an additional view; texture may be null.
    virtual void drawTextureAtTime(void *texture, double time) = 0;
};

#endif
