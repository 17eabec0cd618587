#pragma once

#include "mlt_types.h"

#include <QString>

// The sub-tractors of a drama, numbered exactly as the engine numbers them so that the project
// model hands its values to the engine unchanged. The underlying type is fixed because callers
// also carry out-of-range values (a location that names no tractor uses 4).
enum ZKDramaTractorType : int {
    ZKDramaTractorAudio = mlt_drama_tractor_audio,
    ZKDramaTractorVideo = mlt_drama_tractor_video,
    ZKDramaTractorOverlay = mlt_drama_tractor_overlay,
    ZKDramaTractorCover = mlt_drama_tractor_cover,
};

// "Audio", "Video", "Overlay", "Cover"; "Unknown(n)" for any other value.
QString tractorTypeToString(int type);
