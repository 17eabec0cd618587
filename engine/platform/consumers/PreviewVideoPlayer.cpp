#include "PreviewVideoPlayer.h"

#include "DisplayRenderInterface.h"
#include "consumer_preview.h"
#include "consumer_preview_record.h"
#include "mlt_frame.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The OpenGL path aims at 30 pictures a second whatever the display's refresh rate.
constexpr double kOpenGLTickMilliseconds = 33.333333333;
constexpr double kOpenGLTickSlackMilliseconds = 2.2;
constexpr int kOpenGLTicksPerSecond = 30;
// A real-time queue this long is backing up: draw at once.
constexpr int kBackingUpCount = 3;

double elapsedMilliseconds(int64_t fromHostTime)
{
    return double(PreviewDisplayLink::hostTime() - fromHostTime) / 1e6;
}

} // namespace

std::unique_ptr<PreviewVideoPlayer> PreviewVideoPlayer::initWithPreviewConsumer(consumer_preview_s *preview,
                                                                                DisplayRenderInterface *displayRender)
{
    std::unique_ptr<PreviewVideoPlayer> player(new PreviewVideoPlayer(preview, displayRender));
    player->setupPreviewVideoPlayer();
    return player;
}

PreviewVideoPlayer::PreviewVideoPlayer(consumer_preview_s *preview, DisplayRenderInterface *displayRender)
    : preview_(preview), display_(displayRender)
{
}

PreviewVideoPlayer::~PreviewVideoPlayer()
{
    stopProcessing();
}

void PreviewVideoPlayer::setupPreviewVideoPlayer()
{
    useMetalDisplayView_ = display_ && display_->isMetalDisplay() == 1;
}

int64_t PreviewVideoPlayer::skipPeriodForFrameRate(double frameRate)
{
    const double d = frameRate < 1 ? 29 : kOpenGLTicksPerSecond - frameRate;
    if (d < DBL_MIN)
        return 0; // at 30 or more pictures a second no tick is skipped
    const double period = kOpenGLTicksPerSecond / d + 0.5;
    if (period >= double(std::numeric_limits<int64_t>::max()))
        return std::numeric_limits<int64_t>::max();
    return int64_t(period);
}

bool PreviewVideoPlayer::acceptsOpenGLTick(bool first, double elapsed)
{
    return first || std::fabs(elapsed - kOpenGLTickMilliseconds) <= kOpenGLTickSlackMilliseconds ||
           elapsed > kOpenGLTickMilliseconds;
}

void PreviewVideoPlayer::setFrameRate(double frameRate)
{
    frameRate_ = frameRate;
    skipPeriod_ = skipPeriodForFrameRate(frameRate);
}

void PreviewVideoPlayer::startProcessing()
{
    if (displayLink_)
        return;
    if (useMetalDisplayView_)
        frameSkipper_ = FrameSkipper::initWithTargetFPS(frameRate_);
    lastHostTime_ = 0;
    displayLink_ = std::make_unique<PreviewDisplayLink>(
        PreviewDisplayLink::kDefaultRefreshRate,
        [this](int64_t hostTime, int64_t outputTime) { onDisplayLink(hostTime, outputTime); });
    displayLink_->start();
}

void PreviewVideoPlayer::stopProcessing()
{
    if (displayLink_) {
        displayLink_->stop();
        displayLink_.reset();
    }
    cleanupAllFrame();
}

void PreviewVideoPlayer::pauseProcessing(bool)
{
    cleanupAllFrame();
    needPresent_ = false;
}

void PreviewVideoPlayer::resmueProcessing()
{
    cleanupAllFrame();
}

void PreviewVideoPlayer::cleanupAllFrame()
{
    mlt_frame held = nullptr;
    {
        std::lock_guard<std::mutex> lock(frameQueueLock_);
        held = displayFrame_;
        displayFrame_ = nullptr;
        needPresent_ = false;
    }
    mlt_frame_close(held);
}

bool PreviewVideoPlayer::displayLinkPaused() const
{
    return !displayLink_ || !displayLink_->isRunning();
}

void PreviewVideoPlayer::onDisplayLink(int64_t hostTime, int64_t outputTime)
{
    if (useMetalDisplayView_)
        displayLinkCallbackForMetal(double(outputTime) / PreviewDisplayLink::kHostClockFrequency);
    else
        openGLDisplayLinkCallback(hostTime);
}

mlt_frame PreviewVideoPlayer::takeQueuedFrame(int *before)
{
    PreviewWorkerBlock &video = preview_->video;
    PreviewBlockLock hold(video);
    *before = video.count();
    mlt_frame frame = video.popOldest();
    video.broadcast();
    return frame;
}

void PreviewVideoPlayer::holdDisplayFrame(mlt_frame frame)
{
    mlt_frame previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(frameQueueLock_);
        previous = displayFrame_;
        displayFrame_ = previewRetainFrame(frame);
    }
    mlt_frame_close(previous);
}

void PreviewVideoPlayer::reportFrameShow(mlt_frame frame)
{
    if (frame && preview_)
        consumer_preview_frame_show_cb(preview_->parent, frame, 1);
}

void PreviewVideoPlayer::reportRenderCost(mlt_frame frame, double milliseconds)
{
    if (milliseconds >= 0 && preview_)
        consumer_preview_frame_render_cost_cb(preview_->parent, frame, milliseconds);
}

bool PreviewVideoPlayer::soundIsAhead() const
{
    const int64_t lead = preview_->audio_pos.load() - preview_->video_pos.load();
    return mlt_profile_frame_for_position(previewProfile(preview_), lead) >= 1;
}

void PreviewVideoPlayer::drawMultiAngleViews(mlt_frame frame, double t)
{
    int viewCount = 0;
    auto views = static_cast<DisplayRenderInterface **>(
        mlt_properties_get_data(previewProperties(preview_), "multi_angle_views", &viewCount));
    if (!views)
        return;
    mlt_properties frameProperties = mlt_frame_properties(frame);
    auto textures = static_cast<void **>(mlt_properties_get_data(frameProperties, "multi_angle_textures", nullptr));
    const int textureCount = textures ? mlt_properties_get_int(frameProperties, "multi_angle_count") : 0;
    for (int i = 0; i < viewCount; ++i) {
        if (views[i])
            views[i]->drawTextureAtTime(i < textureCount ? textures[i] : nullptr, t);
    }
}

void PreviewVideoPlayer::displayLinkCallbackForMetal(double t)
{
    bool render = frameSkipper_.shouldRenderWithTargetTimestamp(t);
    if (!preview_->ahead.load())
        return;
    if (previewProperty(preview_, "prefill") > 0 && preview_->state.load() == ST_PREFILL)
        return;
    render = render || (!previewProperty(preview_, "mute") && soundIsAhead()) ||
             previewProperty(preview_, "fps_strategy") == 3;

    mlt_frame frame = nullptr;
    if (needPresent_.exchange(false)) {
        std::lock_guard<std::mutex> lock(frameQueueLock_);
        frame = displayFrame_ ? previewRetainFrame(displayFrame_) : nullptr;
    }
    if (!frame) {
        while (true) {
            int before = 0;
            mlt_frame taken = takeQueuedFrame(&before);
            if (!taken)
                return;
            const bool pausedSeek = (previewFrameBits(taken) & kPreviewFramePausedSeek) != 0;
            const int state = preview_->state.load();
            if ((state == ST_PLAY && !pausedSeek) || (state == ST_PAUSE && pausedSeek)) {
                holdDisplayFrame(taken);
                frame = taken;
                render = render || (realtime_ != 0 && before >= kBackingUpCount) || pausedSeek;
                break;
            }
            mlt_frame_close(taken);
        }
    }
    if (render) {
        const int64_t start = PreviewDisplayLink::hostTime();
        display_->drawFrameAtTime(frame, t);
        drawMultiAngleViews(frame, t);
        reportRenderCost(frame, elapsedMilliseconds(start));
        reportFrameShow(frame);
    } else {
        needPresent_ = true;
    }
    mlt_frame_close(frame);
}

void PreviewVideoPlayer::openGLDisplayLinkCallback(int64_t hostTime)
{
    const double elapsed = double(hostTime - lastHostTime_) / 1e6;
    if (!acceptsOpenGLTick(lastHostTime_ == 0, elapsed))
        return;
    lastHostTime_ = hostTime;
    displayLinkCallbackProcessWith();
}

void PreviewVideoPlayer::displayLinkCallbackProcessWith()
{
    ++callCounter_;
    if (skipPeriod_ >= 1 && skipPeriod_ <= 29 && callCounter_ % skipPeriod_ == 0)
        return;
    if (needPresent_.exchange(false)) {
        if (display_)
            display_->presentFramebuffer();
        mlt_frame frame = nullptr;
        {
            std::lock_guard<std::mutex> lock(frameQueueLock_);
            frame = displayFrame_ ? previewRetainFrame(displayFrame_) : nullptr;
        }
        reportFrameShow(frame);
        mlt_frame_close(frame);
        return;
    }
    drawToBackBuffer();
}

void PreviewVideoPlayer::drawToBackBuffer()
{
    std::unique_lock<std::mutex> lock(renderLock_, std::try_to_lock);
    if (lock.owns_lock())
        drawToOpenGLDisplayView();
}

void PreviewVideoPlayer::drawToOpenGLDisplayView()
{
    int before = 0;
    mlt_frame frame = takeQueuedFrame(&before);
    if (!frame)
        return;
    holdDisplayFrame(frame);
    const int state = preview_->state.load();
    const bool pausedSeek = (previewFrameBits(frame) & kPreviewFramePausedSeek) != 0;
    const bool play = state == ST_PLAY && !pausedSeek;
    const bool seek = state == ST_PAUSE && pausedSeek;
    const int strategy = previewProperty(preview_, "fps_strategy");
    const int64_t realtime = realtime_.load();
    const bool immediately = realtime == 2 || (realtime == 1 && before >= kBackingUpCount) ||
                             (!previewProperty(preview_, "mute") && soundIsAhead()) || strategy == 2 ||
                             strategy == 3 || seek;
    if (play || seek) {
        const int64_t start = PreviewDisplayLink::hostTime();
        if (display_)
            display_->drawFrameAtTime(frame, immediately ? 0 : -1);
        reportRenderCost(frame, elapsedMilliseconds(start));
        needPresent_ = !immediately;
        // A picture that was not drawn is not reported shown.
        if (immediately)
            reportFrameShow(frame);
    }
    mlt_frame_close(frame);
}
