#pragma once

#include <QByteArray>

// The engine services that start-up registers, and the runtime configuration it hands over,
// in the order start-up calls them.
enum class EngineRegistration {
    RegisterAll,        // mlt_register_all()
    Panorama,           // mlt_panorama_register()
    NoiseReduction,     // mlt_noise_reduction_register()
    Shutter,            // mlt_shutter_register()
    Glowgrade,          // mlt_glowgrade_register()
    Tween,              // mlt_tween_register()
    Deflicker,          // mlt_deflicker_register()
    PerformanceConfig,  // ABConfig::setABConfig(text)
};

// The one place where start-up reaches the engine's registration functions. The engine's own
// start-up and its run-time configuration are called; the filters of the main program and the
// plug-ins are not built yet: each such call is logged as missing and answers 0 (nothing
// registered). Once all exist, start-up calls them directly and this seam goes away.
int engineRegistrationSeam(EngineRegistration step, const QByteArray &text = QByteArray());
