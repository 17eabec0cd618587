#pragma once

#include <QString>

// What of a clip or a track is hidden; kept as an int in the project's named values and handed
// to the engine track as its hide state.
enum ZKInvisibility : int {
    AllVisible = 0,
    VideoInvisible = 1,
    AudioInvisible = 2,
    AllInvisible = 3,
};

// "AllVisible", "VideoInvisible", "AudioInvisible", "AllInvisible"; "Unknown(n)" for any other
// value.
QString invisibilityToString(int value);
