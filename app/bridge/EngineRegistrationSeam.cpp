#include "EngineRegistrationSeam.h"

#include "StreamLogger.h"

#include "ABConfig.h"
#include "mlt_register_all.h"

namespace {
const char *stepName(EngineRegistration step)
{
    switch (step) {
    case EngineRegistration::RegisterAll:
        return "mlt_register_all";
    case EngineRegistration::Panorama:
        return "mlt_panorama_register";
    case EngineRegistration::NoiseReduction:
        return "mlt_noise_reduction_register";
    case EngineRegistration::Shutter:
        return "mlt_shutter_register";
    case EngineRegistration::Glowgrade:
        return "mlt_glowgrade_register";
    case EngineRegistration::Tween:
        return "mlt_tween_register";
    case EngineRegistration::Deflicker:
        return "mlt_deflicker_register";
    case EngineRegistration::PerformanceConfig:
        return "ABConfig::setABConfig";
    }
    return "unknown";
}
} // namespace

int engineRegistrationSeam(EngineRegistration step, const QByteArray &text)
{
    switch (step) {
    case EngineRegistration::RegisterAll:
        return mlt_register_all();
    case EngineRegistration::PerformanceConfig:
        ABConfig::setABConfig(text.constData());
        return 0;
    default:
        break;
    }
    pc_editor::WarnLogger() << "[EngineBridge] engine registration not built yet:" << stepName(step);
    return 0;
}
