// The automatic choice between a clip's origin and its proxy for one position. Inside a speed
// segment the first 0.8 s after its start (except in the clip's first segment) come from the
// proxy while the origin reads ahead to 0.8 s into the segment; the last 0.8 s before its end
// (except in the clip's last segment) send the proxy ahead to the segment's end; a seek that
// asks for no read-ahead shows the proxy.
#ifndef ENGINE_DECODE_PRODUCERS_XPLAT_AUTO_MODE_H
#define ENGINE_DECODE_PRODUCERS_XPLAT_AUTO_MODE_H

#include <cstdint>

class Timeremapping;

struct AutoModeDecision
{
    bool useProxy = false;
    bool preTriggerOrigin = false;
    int64_t originTarget = 0;
    bool preTriggerProxy = false;
    int64_t proxyTarget = 0;
    // Within one frame of the end of its speed segment.
    bool atSegmentEnd = false;
};

struct AutoModeInput
{
    int32_t specMode = 4;
    int64_t position = 0;
    int32_t fromSeek = 0;
    int64_t seekFlag = 0;
    int64_t in = 0;
    int64_t out = 0;
    bool originStarted = false;
    int64_t lastOriginTrigger = -1;
    int64_t lastProxyTrigger = -1;
    // The profile's frame duration in ticks.
    double frameTicks = 1000;
};

class XplatAutoMode
{
public:
    // Ticks of 0.8 s: the stretch near a segment's start and end served specially.
    static constexpr int64_t kNearWindow = 24000;

    // Takes the speed curve's lock for the segment search and releases it before returning.
    static AutoModeDecision decide(const AutoModeInput& input, Timeremapping& remapping);

private:
    static int64_t correctStart(Timeremapping& remapping, int segment, int64_t start);
    static int64_t correctEnd(Timeremapping& remapping, int segment, int64_t start, int64_t end, int64_t out);
};

#endif
