#include "SdlSubsystem.h"

#include "base/tarvo_log.h"

#include <SDL.h>

#include <mutex>

namespace {

bool startOnce(std::once_flag &once, bool &started, uint32_t subsystem, const char *name)
{
    std::call_once(once, [&] {
        started = SDL_InitSubSystem(subsystem) == 0;
        if (!started)
            TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "SDL %s init failed: %s\n", name, SDL_GetError());
    });
    return started;
}

} // namespace

bool SdlSubsystem::startAudio()
{
    static std::once_flag once;
    static bool started = false;
    return startOnce(once, started, SDL_INIT_AUDIO, "audio");
}

bool SdlSubsystem::startVideo()
{
    static std::once_flag once;
    static bool started = false;
    return startOnce(once, started, SDL_INIT_VIDEO, "video");
}
