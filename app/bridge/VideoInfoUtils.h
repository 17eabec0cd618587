#pragma once

#include "VideoExtraAudioItem.h"

#include <QString>

#include <string>
#include <vector>

// Facts of a media container. Nothing is cached: every call opens the file.
class VideoInfoUtils
{
public:
    VideoInfoUtils() = delete;

    // In seconds; -1.0 when the file cannot be read or its duration is unknown.
    static double getVideoDuration(const std::string &path);
    // A video's extra audio sources: one embedded item per audio stream after the first; failing
    // those, the ".aac" file of the video's base name beside it when both durations are known and
    // differ by less than half a second. Empty for an empty path.
    static std::vector<VideoExtraAudioItem> getVideoExtraAudioInfo(const QString &path);
};
