#pragma once

#include <QString>

#include <cstdint>

// The kind of a filter of the project. The numbers are stored in project files and handed to
// the engine filter as "filter_type", so they never change.
enum class FilterType : std::int32_t {
    Default = 0,
    Style = 0x10001,
    ImageQuality = 0x10002,
    FadeInOut = 0x10003,
    Panorama = 0x10004,
    Dashboard = 0x10005,
    LUT = 0x10006,
    Denoise = 0x10007,
    DashboardTex = 0x10008,
    Cropping = 0x10009,
    Underwater = 0x1000A,
    ND = 0x1000B,
    TonalEnhance = 0x1000C,
    SuperSlow = 0x1000D,
    Deflicker = 0x1000E,
    HdrLut = 0x1000F,
    SubImage = 0x10010,
};

// The name the log lines print for a kind; kinds without a name of their own print
// "Unknown(<number>)".
QString filterTypeToString(FilterType type);
