#include "FilterType.h"

QString filterTypeToString(FilterType type)
{
    switch (type) {
    case FilterType::Default: return QStringLiteral("Default");
    case FilterType::Style: return QStringLiteral("Style");
    case FilterType::ImageQuality: return QStringLiteral("ImageQuality");
    case FilterType::FadeInOut: return QStringLiteral("FadeInOut");
    case FilterType::Panorama: return QStringLiteral("Panorama");
    case FilterType::Dashboard: return QStringLiteral("Dashboard");
    case FilterType::LUT: return QStringLiteral("LUT");
    case FilterType::Denoise: return QStringLiteral("Denoise");
    case FilterType::DashboardTex: return QStringLiteral("DashboardTex");
    case FilterType::Cropping: return QStringLiteral("Cropping");
    case FilterType::Underwater: return QStringLiteral("Underwater");
    case FilterType::ND: return QStringLiteral("ND");
    case FilterType::TonalEnhance: return QStringLiteral("TonalEnhance");
    case FilterType::SuperSlow: return QStringLiteral("SuperSlow");
    case FilterType::Deflicker: return QStringLiteral("Deflicker");
    case FilterType::SubImage: return QStringLiteral("SubImage");
    case FilterType::HdrLut: break;
    }
    return QStringLiteral("Unknown(%1)").arg(static_cast<std::int32_t>(type));
}
