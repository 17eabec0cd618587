#pragma once

#include "wrappers/MltProfile.h"

// The program's engine profile: picture size, frame rate, colour and audio of a drama. Engine
// objects made for it keep a shared pointer to it, so it outlives them.
class ZKProfile : public Mlt::Profile
{
public:
    // The engine's default profile.
    ZKProfile();
    ZKProfile(const ZKProfile &) = delete;
    ZKProfile &operator=(const ZKProfile &) = delete;
    ~ZKProfile();
};
