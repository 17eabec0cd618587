#pragma once

#include "mlt_producer.h"

#include <QString>

#include <cstdint>

// The kind of media of a clip: the engine's producer kind bits, so that a clip takes its
// engine source's kind unchanged. A value may combine bits, and a project file may hold bits
// the engine does not know: the fixed width keeps every 32-bit value a valid one.
enum ZKSourceType : std::uint32_t {
    ZKSourceTypeNone = mlt_producer_subtype_none,
    ZKSourceTypeAudioNormal = mlt_producer_audio_normal,
    ZKSourceTypeVideoNormal = mlt_producer_video_normal,
    ZKSourceTypeTextNormal = mlt_producer_text_normal,
};

// The names of the set bits joined by " | ", "None" for 0 and "Unknown(<number>)" when no known
// bit is set.
QString zkSourceTypeToString(ZKSourceType type);
