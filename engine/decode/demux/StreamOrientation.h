// How a video stream is meant to be shown: its clockwise rotation and its mirroring, from the
// stream's "rotate" metadata or its display matrix.
#ifndef ENGINE_DECODE_DEMUX_STREAM_ORIENTATION_H
#define ENGINE_DECODE_DEMUX_STREAM_ORIENTATION_H

#include <string>

struct AVStream;

class StreamOrientation
{
public:
    // "rotate" read with atoi when present; else the display matrix snapped to 0, 90, 180 or
    // 270 within one degree (any other angle, or no matrix, gives 0).
    static int getRotationFromStream(const AVStream* stream);
    // "1,1", or "1,-1"/"-1,1" for a display matrix that mirrors the picture.
    static std::string getScaleFromStream(const AVStream* stream);
};

#endif
