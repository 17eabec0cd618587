// Shows the preview's rendered frames: on every display-link tick it takes frames from the
// consumer's "video" queue, hands them to the host's display and reports them shown. A texture
// display ("metal" path) is paced by a FrameSkipper at the drama's frame rate; an OpenGL
// display runs at about 30 accepted ticks a second, skipping every skipPeriod-th one to come
// near the drama's rate, and draws into the back buffer one tick before presenting unless it
// must catch up with the sound.
#ifndef PREVIEW_VIDEO_PLAYER_H
#define PREVIEW_VIDEO_PLAYER_H

#include "FrameSkipper.h"
#include "PreviewDisplayLink.h"
#include "mlt_types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class DisplayRenderInterface;
struct consumer_preview_s;

class PreviewVideoPlayer
{
public:
    static std::unique_ptr<PreviewVideoPlayer> initWithPreviewConsumer(consumer_preview_s *preview,
                                                                       DisplayRenderInterface *displayRender);
    ~PreviewVideoPlayer();
    PreviewVideoPlayer(const PreviewVideoPlayer &) = delete;
    PreviewVideoPlayer &operator=(const PreviewVideoPlayer &) = delete;

    void setPrefillCapacity(int64_t capacity) { prefillCapacity_ = capacity; }
    int64_t prefillCapacity() const { return prefillCapacity_; }
    void setFrameRate(double frameRate);
    double frameRate() const { return frameRate_; }
    void setRealtime(int64_t realtime) { realtime_ = realtime; }
    int64_t skipPeriod() const { return skipPeriod_; }

    void startProcessing();
    void stopProcessing();
    void pauseProcessing(bool paused);
    void resmueProcessing();
    void cleanupAllFrame();
    bool displayLinkPaused() const;

    // One tick of each path; t in seconds (texture path).
    void displayLinkCallbackForMetal(double t);
    void displayLinkCallbackProcessWith();

    // Every skipPeriod-th OpenGL tick is skipped; a value outside 1..29 skips none.
    static int64_t skipPeriodForFrameRate(double frameRate);
    // Whether an OpenGL tick elapsed milliseconds after the last accepted one is accepted.
    static bool acceptsOpenGLTick(bool first, double elapsedMilliseconds);

private:
    PreviewVideoPlayer(consumer_preview_s *preview, DisplayRenderInterface *displayRender);
    void setupPreviewVideoPlayer();
    void onDisplayLink(int64_t hostTime, int64_t outputTime);
    void openGLDisplayLinkCallback(int64_t hostTime);
    void drawToBackBuffer();
    void drawToOpenGLDisplayView();
    // Takes the oldest frame of the video queue (with its reference); *before: the count first.
    mlt_frame takeQueuedFrame(int *before);
    // Makes frame the held display frame (the held reference moves to it; a new one is taken).
    void holdDisplayFrame(mlt_frame frame);
    void reportFrameShow(mlt_frame frame);
    void reportRenderCost(mlt_frame frame, double milliseconds);
    bool soundIsAhead() const;
    void drawMultiAngleViews(mlt_frame frame, double t);

    consumer_preview_s *preview_;
    DisplayRenderInterface *display_;
    int64_t prefillCapacity_ = 2;
    double frameRate_ = 0;
    // Set by the render thread while the display link reads it.
    std::atomic<int64_t> realtime_{0};
    std::mutex frameQueueLock_;
    std::mutex renderLock_;
    FrameSkipper frameSkipper_;

    bool useMetalDisplayView_ = false;
    std::unique_ptr<PreviewDisplayLink> displayLink_;
    int64_t lastHostTime_ = 0;
    mlt_frame displayFrame_ = nullptr;
    std::atomic<bool> needPresent_{false};
    int64_t skipPeriod_ = 0;
    int64_t callCounter_ = 0;
};

#endif
