#pragma once

#include "wrappers/MltProfile.h"

#include <QMetaType>

#include <memory>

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

    // The engine profile to make a service for: the given one, or for a null pointer one shared
    // profile that wraps nothing (the service is then made without a profile).
    static Mlt::Profile &orNone(const std::shared_ptr<ZKProfile> &profile);
};

// How a profile travels in signals, properties and QVariant.
using ZKProfilePtr = std::shared_ptr<ZKProfile>;
Q_DECLARE_METATYPE(ZKProfilePtr)
