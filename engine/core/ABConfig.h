/*
 * ABConfig.h -- the host's entry for the engine's run-time settings.
 */
#ifndef AB_CONFIG_H
#define AB_CONFIG_H

class ABConfig
{
public:
    // Hands a JSON object of settings (the host's performance settings, possibly empty) to
    // AVFRuntimeConfig; null is taken as the empty text.
    static void setABConfig(const char *json);
};

#endif
