#include "DefaultFrameUtil.h"

#include "GLFactory.h"
#include "IGLContextProvider.h"
#include "base/tarvo_log.h"
#include "decoders/TarvoFFAudioFrame.h"
#include "decoders/TarvoGlslFrame.h"
#include "gl/gl_utils.h"
#include "gl/lumo_gl.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/version.h>
}

#include <cstring>

namespace {

constexpr int kChannels = 2;
constexpr int kBlackSize = 16;
constexpr int64_t kBlackDuration = 1001;
constexpr TarvoRational kBlackTimeBase{1, 30000};

void zeroFirstPlane(AVFrame* frame, int nbSamples)
{
    if (frame->data[0] != nullptr)
        std::memset(frame->data[0], 0, static_cast<size_t>(nbSamples) * kChannels * 2);
}

} // namespace

void DefaultFrameUtil::genAudioDefaultFrame(int nbSamples, int sampleRate)
{
    if (audioFrame_ && audioFrame_->getSampleSize() == nbSamples && audioFrame_->getSampleRate() == sampleRate)
        return;
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr)
        return;
    frame->format = AV_SAMPLE_FMT_S16;
    frame->time_base = AVRational{1, sampleRate};
    av_channel_layout_default(&frame->ch_layout, kChannels);
    frame->nb_samples = nbSamples;
    frame->sample_rate = sampleRate;
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(58, 2, 100)
    frame->duration = nbSamples;
#else
    frame->pkt_duration = nbSamples;
#endif
    if (av_frame_get_buffer(frame, 16) < 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "[Fatal]get buffer failed");
        // A frame that claims samples it has no memory for would be copied from a null
        // pointer by whoever references or reads it: keep none, so requests get empty frames.
        av_frame_free(&frame);
        audioFrame_.reset();
        return;
    }
    zeroFirstPlane(frame, nbSamples);
    auto built = std::make_shared<TarvoFFAudioFrame>(frame);
    av_frame_free(&frame);
    built->setDurationInStreamTimeBase(nbSamples);
    audioFrame_ = std::move(built);
}

std::shared_ptr<TarvoFFAudioFrame> DefaultFrameUtil::refAudioDefaultFrame(int nbSamples, int sampleRate, int64_t pts,
                                                                          TarvoRational timeBase)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto frame = std::make_shared<TarvoFFAudioFrame>();
    genAudioDefaultFrame(nbSamples, sampleRate);
    frame->ref(audioFrame_.get());
    frame->setPtsInStreamTimeBase(pts);
    frame->setTimeBase(timeBase);
    return frame;
}

void DefaultFrameUtil::genVideoDefaultFrame()
{
    if (videoFrame_)
        return;
    IGLContextProvider* provider = *GLFactory::get_instance();
    if (provider == nullptr)
        return;
    glsl_texture_s* texture = provider->get_texture(kBlackSize, kBlackSize, GL_RGBA, GL_CLAMP_TO_EDGE);
    if (texture == nullptr)
        return;
    glsl_fbo_s* fbo = provider->get_fbo(kBlackSize, kBlackSize);
    if (fbo == nullptr) {
        provider->release_texture(texture);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->texture, 0);
    check_gl_error(TARVO_LOG_FILE, __LINE__);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "framebuffer incomplete!");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        provider->release_fbo(fbo);
        provider->release_texture(texture);
        return;
    }
    glViewport(0, 0, kBlackSize, kBlackSize);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    check_gl_error(TARVO_LOG_FILE, __LINE__);
    provider->release_fbo(fbo);
    videoFrame_ = std::make_shared<TarvoGlslFrame>(texture);
    provider->release_texture(texture);
    videoFrame_->setDurationInStreamTimeBase(kBlackDuration);
    videoFrame_->setTimeBase(kBlackTimeBase);
}

std::shared_ptr<TarvoGlslFrame> DefaultFrameUtil::refVideoDefaultFrame(int64_t pts, int64_t duration,
                                                                       TarvoRational timeBase)
{
    std::lock_guard<std::mutex> guard(lock_);
    genVideoDefaultFrame();
    auto frame = std::make_shared<TarvoGlslFrame>();
    frame->ref(videoFrame_.get());
    frame->setPtsInStreamTimeBase(pts);
    frame->setDurationInStreamTimeBase(duration);
    frame->setTimeBase(timeBase);
    return frame;
}
