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

    // Panoramic video then decodes within 1920 pixels a side: short-lived previews and projects
    // that do not preview full-resolution footage.
    void set_profile_lower_spec();
    // Lifts that bound again.
    void set_profile_higher_spec();
};
