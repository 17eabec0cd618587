// What the demuxer learns about one source, built once and then shared read-only by the whole
// decode stack (through the media information cache): streams, formats, rotation, mirroring,
// the cameras' metadata values and the segmentation mask.
//
// Container-level keys of MltMediaFileInfo::properties: "meta.media.model", "meta.media.make",
// "meta.media.creation_time", "meta.media.location", "meta.media.fsid" (strings),
// "meta.media.gpid", "dbpm", "dbcm", "dbpa" (integers) and "rmsk" (the segmentation mask, a
// std::shared_ptr<SingleMask> read with properties.Get<SingleMask>("rmsk"); it lives as long as
// the record). Per video stream: "meta.media.scale" ("x,y": "1,-1" or "-1,1" mark a mirrored
// picture).
#ifndef ENGINE_DECODE_DEMUX_MLT_MEDIA_FILE_INFO_H
#define ENGINE_DECODE_DEMUX_MLT_MEDIA_FILE_INFO_H

#include "base/Bundle.h"
#include "base/TarvoRational.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The common first part of the video and audio stream records.
struct MltStreamFormat
{
    // The container stream index.
    int streamIndex = -1;
    TarvoRational timeBase{1, 30};
    // In timeBase units.
    int64_t duration = 0;
    int64_t startTime = 0;
    // duration * timeBase.
    double durationSeconds = 0.0;
    tarvo::Bundle properties;

    virtual ~MltStreamFormat() = default;
};

struct MltVideoStreamFormat : MltStreamFormat
{
    int width = 0;
    int height = 0;
    TarvoRational frameRate{30, 1};
    // Clockwise: 0, 90, 180 or 270.
    int rotation = 0;
    // Depth of the pixel format's first component; 8 when unknown.
    int bitDepth = 8;
    // FFmpeg codec ID.
    int codecId = 0;
};

struct MltAudioStreamFormat : MltStreamFormat
{
    int channels = 0;
    int sampleRate = 0;
    // FFmpeg sample format.
    int sampleFormat = -1;
    int codecId = 0;
};

// A timed-metadata stream with samples.
struct MltDataStreamFormat
{
    int streamIndex = -1;
    // The container's four-character code.
    uint32_t codecTag = 0;
    int sampleCount = 0;
    // (file position, size) of the first min(sampleCount, 3) samples.
    std::vector<std::pair<int64_t, int>> metaProbeEntries;
};

struct MltMediaFileInfo
{
    // Attached pictures (covers) are not counted.
    int videoStreamCount = 0;
    int audioStreamCount = 0;
    // FFmpeg's best stream, or its negative code.
    int defaultVideoTrackId = -1;
    int defaultAudioTrackId = -1;
    std::vector<std::shared_ptr<MltVideoStreamFormat>> videoFormats;
    std::vector<std::shared_ptr<MltAudioStreamFormat>> audioFormats;
    std::vector<std::shared_ptr<MltDataStreamFormat>> dataFormats;
    // A video stream carries spherical-video side data.
    bool hasSphericalData = false;
    tarvo::Bundle properties;
};

#endif
