// SDL's audio and video, each started once for the process and kept up: starting and quitting
// them for every queue or window would reopen the drivers each time a preview is made.
#ifndef SDL_SUBSYSTEM_H
#define SDL_SUBSYSTEM_H

class SdlSubsystem
{
public:
    // Whether the subsystem is up (started now, or before); a failure is logged once.
    static bool startAudio();
    static bool startVideo();
};

#endif
