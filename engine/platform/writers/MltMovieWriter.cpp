#include "MltMovieWriter.h"

#include "MltContext.h"
#include "MltPixelBuffer.h"
#include "MltPixelBufferPool.h"
#include "MltPlatformUtils.h"
#include "MltTextureCache.h"
#include "base/tarvo_log.h"
#include "lumo_gl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <strings.h>
#include <thread>

namespace {

constexpr double kVideoWaitStep = 0.1; // seconds between looks at a busy picture input
constexpr double kAudioWaitStep = 0.5; // the same for sound
constexpr int64_t kDefaultAudioBitrate = 128000;
constexpr int64_t kSmallAudioBitrate = 64000;
constexpr int kMediaTimeScale = 30000;

// The AAC encoder's priming, cut from the start of a recording's sound.
constexpr TarvoRational kAacPrimingTrim{1024, 44100};

const char *const kVertexShader = "#version 410 core\n in vec4 position; in vec2 uv; out vec2 tc; void main() { "
                                  "gl_Position = position; tc = uv; } \n";
const char *const kFragmentShader = "#version 410 core\n uniform sampler2D sampler0; in vec2 tc; out vec4 "
                                    "outputColor; void main() { outputColor = texture(sampler0, tc); } \n";

std::atomic<long> g_created{0};
std::atomic<long> g_destroyed{0};

void checkGLError(const char *file, int line)
{
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        std::fprintf(stderr, "GL error 0x%04x at %s:%d\n", error, file, line);
}
#define MOVIE_WRITER_CHECK_GL() checkGLError(__FILE__, __LINE__)

std::string extensionOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

MltMovieFileType fileTypeOf(const std::string &path)
{
    return strcasecmp(extensionOf(path).c_str(), "mov") == 0 ? MltMovieFileType::QuickTimeMovie
                                                             : MltMovieFileType::MPEG4;
}

// Waits in steps while busy() holds and giveUp() does not; false when still busy at the end
// (given up, or the time limit passed).
template <typename Busy, typename GiveUp> bool waitWhileBusy(Busy busy, GiveUp giveUp, double step)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(MltMovieWriter::kInputWaitLimit);
    while (busy()) {
        if (giveUp() || std::chrono::steady_clock::now() >= limit)
            return !busy();
        std::this_thread::sleep_for(std::chrono::duration<double>(step));
    }
    return true;
}

// A time base in which the frame grid and the platform's media times are both whole numbers.
AVRational encoderTimeBaseFor(TarvoRational unitFrameTime)
{
    const int64_t common = std::lcm<int64_t>(kMediaTimeScale, unitFrameTime.den);
    return AVRational{1, common <= INT32_MAX ? int(common) : unitFrameTime.den};
}

int64_t ticksOf(TarvoRational time, AVRational timeBase)
{
    return tarvo_rescale_q2i(time, TarvoRational{timeBase.num, timeBase.den}, TarvoRoundNearest);
}

} // namespace

std::shared_ptr<MltSampleBuffer> MltSampleBuffer::makePCM(const int16_t *samples, int64_t count, int sampleRate,
                                                          int channels, TarvoRational presentationTime)
{
    auto buffer = std::make_shared<MltSampleBuffer>();
    buffer->sampleRate = sampleRate;
    buffer->channels = channels;
    buffer->sampleCount = std::max<int64_t>(count, 0);
    buffer->presentationTime = presentationTime;
    const size_t bytes = size_t(buffer->sampleCount) * size_t(std::max(channels, 0)) * sizeof(int16_t);
    if (samples && bytes)
        buffer->data.assign(reinterpret_cast<const uint8_t *>(samples), reinterpret_cast<const uint8_t *>(samples) + bytes);
    return buffer;
}

long MltMovieWriter::created()
{
    return g_created.load();
}

long MltMovieWriter::destroyed()
{
    return g_destroyed.load();
}

std::unique_ptr<MltMovieWriter> MltMovieWriter::initWithMoviePath(const std::string &path, MltSize outputSize,
                                                                  int64_t frameRate, int64_t bitrate)
{
    return initWithMoviePath(path, outputSize, frameRate, bitrate, fileTypeOf(path), nullptr);
}

std::unique_ptr<MltMovieWriter> MltMovieWriter::initWithMoviePath(const std::string &path, MltSize outputSize,
                                                                  int64_t frameRate, int64_t bitrate,
                                                                  MltMovieFileType fileType,
                                                                  const MltMovieWriterVideoSettings *outputSettings)
{
    const TarvoRational unit = tarvo_rational_make(1, int32_t(std::clamp<int64_t>(frameRate, 1, INT32_MAX)));
    return make(path, outputSize, frameRate, unit, bitrate, fileType, outputSettings);
}

std::unique_ptr<MltMovieWriter> MltMovieWriter::initWithMoviePath(const std::string &path, MltSize outputSize,
                                                                  TarvoRational frameDuration, int64_t bitrate)
{
    const double seconds = tarvo_rational_to_double(frameDuration);
    const int64_t frameRate = seconds > 0 ? int64_t(1.0 / seconds + 0.5) : 0;
    const TarvoRational unit = frameDuration.num > 0 ? frameDuration
                                                     : tarvo_rational_make(1, int32_t(std::max<int64_t>(frameRate, 1)));
    return make(path, outputSize, frameRate, unit, bitrate, fileTypeOf(path), nullptr);
}

std::unique_ptr<MltMovieWriter> MltMovieWriter::make(const std::string &path, MltSize outputSize, int64_t frameRate,
                                                     TarvoRational unitFrameTime, int64_t bitrate,
                                                     MltMovieFileType fileType,
                                                     const MltMovieWriterVideoSettings *outputSettings)
{
    std::unique_ptr<MltMovieWriter> writer(
        new MltMovieWriter(path, outputSize, frameRate, unitFrameTime, fileType, outputSettings));
    writer->initializeMovieWithOutputSettings(outputSettings, bitrate);
    const long made = g_created.load();
    const long gone = g_destroyed.load();
    TARVO_LOGI(TARVO_LOG_MODULE_ENCODER,
               "MltMovieWriter::initWithMoviePath(%s), Created, %ld/%ld, alive(%ld), self:%p\n", path.c_str(), gone,
               made, made - gone, static_cast<void *>(writer.get()));
    return writer;
}

MltMovieWriter::MltMovieWriter(const std::string &path, MltSize outputSize, int64_t frameRate,
                               TarvoRational unitFrameTime, MltMovieFileType fileType,
                               const MltMovieWriterVideoSettings *outputSettings)
    : moviePath_(path), fileType_(fileType), videoSize_(outputSize), frameRate_(frameRate), unitFrameTime_(unitFrameTime)
{
    g_created.fetch_add(1);
    std::remove(path.c_str());
    backingWidth_ = int(outputSize.width);
    backingHeight_ = int(outputSize.height);
    encodingLiveVideo_ = outputSettings && outputSettings->encodingLiveVideo ? *outputSettings->encodingLiveVideo : true;
    movieWriterContext_ = std::make_unique<MltContext>();
    movieWriterContext_->useSharegroup(MltContext::sharedMltContext()->context());
}

// On the writer's queue with its context current. Made with the first picture: a writer that
// never renders (the start-up warm-up, pixel-buffer recordings) does no GL work at all.
bool MltMovieWriter::prepareGL()
{
    if (glPrepared_)
        return glslProgram_ != 0;
    glPrepared_ = true;
    glslProgram_ = glsl_compile_program(kVertexShader, kFragmentShader);
    if (!glslProgram_) {
        TARVO_LOGE(TARVO_LOG_MODULE_ENCODER, "Could not create program.\n");
        return false;
    }
    glslPosition_ = glGetAttribLocation(glslProgram_, "position");
    glslUv_ = glGetAttribLocation(glslProgram_, "uv");
    glslTexture_ = glGetUniformLocation(glslProgram_, "sampler0");
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glClearColor(1.0f, 0.4f, 0.0f, 1.0f);
    glDisable(GL_DITHER);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glViewport(0, 0, backingWidth_, backingHeight_);
    // Vertex arrays are not shared between contexts: this context keeps its own.
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    MOVIE_WRITER_CHECK_GL();
    return true;
}

void MltMovieWriter::initializeMovieWithOutputSettings(const MltMovieWriterVideoSettings *outputSettings,
                                                       int64_t bitrate)
{
    isRecording_ = false;
    assetWriter_ = std::make_unique<MltAssetWriter>(moviePath_, fileType_);
    if (fileType_ == MltMovieFileType::QuickTimeMovie)
        assetWriter_->setMovieFragmentInterval(MltAssetWriter::kQuickTimeFragmentInterval);
    if (videoSize_.width <= 0 || videoSize_.height <= 0)
        return;

    MltVideoEncoderConfig config;
    config.codecType = outputSettings ? outputSettings->codecType : kMltCodecType_H264;
    config.width = outputSettings && outputSettings->width > 0 ? outputSettings->width : int(videoSize_.width);
    config.height = outputSettings && outputSettings->height > 0 ? outputSettings->height : int(videoSize_.height);
    config.bitrate = outputSettings && outputSettings->averageBitRate > 0 ? outputSettings->averageBitRate : bitrate;
    config.frameRate = std::max<int64_t>(frameRate_, 1);
    config.realTime = encodingLiveVideo_;
    config.profileLevel = config.codecType == kMltCodecType_H264 ? MltProfileLevel::H264_High_AutoLevel
                                                                 : MltProfileLevel::None;
    config.colorspace = MltEncoderColorSpace::ITUR_709;
    encoderTimeBase_ = encoderTimeBaseFor(unitFrameTime_);
    config.timeBase = encoderTimeBase_;
    encoder_ = std::make_unique<MltVideoToolboxEncoder>(config);

    AVCodecParameters *parameters = avcodec_parameters_alloc();
    const int64_t frameDuration = std::max<int64_t>(ticksOf(unitFrameTime_, encoderTimeBase_), 1);
    const bool added = parameters && encoder_->copyCodecParameters(parameters) &&
                       assetWriter_->addVideoInput(parameters, encoderTimeBase_, frameDuration);
    avcodec_parameters_free(&parameters);
    if (!added) {
        encoder_.reset();
        reportFailure("cannot add the video input of " + moviePath_);
    }
}

void MltMovieWriter::reportFailure(const std::string &error)
{
    TARVO_LOGE(TARVO_LOG_MODULE_MUX, "Error: %s\n", error.c_str());
    if (failureBlock_) {
        failureBlock_(error);
        return;
    }
    if (auto delegate = delegate_.lock())
        delegate->movieRecordingFailedWithError(error);
}

MltMovieWriter::~MltMovieWriter()
{
    // A finish still on the queue needs everything below.
    movieWriterContext_->runSynchronously([] {});
    releaseGL();
    encoder_.reset(); // outputs still queued are written or dropped before it returns
    assetWriter_.reset();
    movieWriterContext_.reset();
    const long made = g_created.load();
    const long gone = g_destroyed.fetch_add(1) + 1;
    TARVO_LOGI(TARVO_LOG_MODULE_ENCODER, "MltMovieWriter::dealloc(%s), Destoryed, %ld/%ld, alive(%ld), self:%p\n",
               moviePath_.c_str(), gone, made, made - gone, static_cast<void *>(this));
}

void MltMovieWriter::releaseGL()
{
    movieWriterContext_->runSynchronously([this] {
        if (!glPrepared_ || !movieWriterContext_->useAsCurrentContext())
            return;
        if (movieFramebuffer_)
            glDeleteFramebuffers(1, &movieFramebuffer_);
        if (vertexBuffer_)
            glDeleteBuffers(1, &vertexBuffer_);
        if (vertexArray_)
            glDeleteVertexArrays(1, &vertexArray_);
        if (glslProgram_)
            glDeleteProgram(glslProgram_);
        movieFramebuffer_ = vertexBuffer_ = vertexArray_ = glslProgram_ = 0;
        MltContext::clearCurrentContext();
    });
}

void MltMovieWriter::setHasAudioTrack(bool hasAudioTrack)
{
    setHasAudioTrack(hasAudioTrack, nullptr);
}

void MltMovieWriter::setHasAudioTrack(bool hasAudioTrack, const MltMovieWriterAudioSettings *audioSettings)
{
    hasAudioTrack_ = hasAudioTrack;
    if (hasAudioTrack) {
        if (shouldPassthroughAudio_) {
            // Compressed sound is muxed as it is, which needs its format: setSourceAudioFormatHint.
            TARVO_LOGE(TARVO_LOG_MODULE_MUX, "assetWriter pass-through sound input for %s has no source format\n",
                       moviePath_.c_str());
        } else {
            addAudioInput(audioSettings ? *audioSettings : MltMovieWriterAudioSettings{});
        }
    }
    audioSamplesPosition_ = 0;
}

void MltMovieWriter::setAudioTrackWithSampleRate(double sampleRate, int numberOfChannel)
{
    MltMovieWriterAudioSettings settings;
    settings.channels = numberOfChannel < 2 ? 1 : 2;
    settings.sampleRate = int(std::clamp(sampleRate, 12000.0, 48000.0));
    settings.bitRate = kSmallAudioBitrate;
    hasAudioTrack_ = true;
    addAudioInput(settings);
    audioSamplesPosition_ = 0;
}

void MltMovieWriter::setSourceAudioFormatHint(const AVCodecParameters *formatHint)
{
    hasAudioTrack_ = formatHint != nullptr;
    if (formatHint && !assetWriter_->addAudioPassthroughInput(formatHint))
        TARVO_LOGE(TARVO_LOG_MODULE_MUX, "assetWriter can't AddInput pass-through assetWriterAudioInput\n");
    audioSamplesPosition_ = 0;
}

void MltMovieWriter::addAudioInput(const MltMovieWriterAudioSettings &settings)
{
    const int64_t bitRate = settings.bitRate > 0 ? settings.bitRate : kDefaultAudioBitrate;
    if (!assetWriter_->addAudioInput(settings.sampleRate, settings.channels, bitRate))
        TARVO_LOGE(TARVO_LOG_MODULE_MUX, "assetWriter can't AddInput assetWriterAudioInput (%d Hz, %d channels)\n",
                   settings.sampleRate, settings.channels);
}

bool MltMovieWriter::startWritingLocked()
{
    if (assetWriter_->status() != MltAssetWriterStatus::Writing && !assetWriter_->startWriting()) {
        TARVO_LOGE(TARVO_LOG_MODULE_MUX, "[assetWriter startWriting] failed %s, error:%s\n", moviePath_.c_str(),
                   assetWriter_->errorDescription().c_str());
        return false;
    }
    if (!pool_ && assetWriter_->hasVideoInput())
        pool_ = MltPixelBufferPool::create(kMltPixelFormat_32BGRA, int(videoSize_.width), int(videoSize_.height));
    return true;
}

void MltMovieWriter::startRecording()
{
    alreadyFinishedRecording_ = false;
    {
        std::lock_guard<std::mutex> lock(timeLock_);
        startTime_.reset();
    }
    firstAudioSampleBuffer_ = true;
    passthroughTrimSamples_ = 0;
    movieWriterContext_->runSynchronously([this] {
        if (startWritingLocked())
            isRecording_ = true;
    });
}

void MltMovieWriter::startRecordingInOrientation(const ZKAffineTransform &transform)
{
    setTransform(transform);
    startRecording();
}

TarvoRational MltMovieWriter::nextFrameTime() const
{
    std::lock_guard<std::mutex> lock(timeLock_);
    return nextFrameTime_;
}

std::shared_ptr<MltPixelBufferPool> MltMovieWriter::pixelBufferPool() const
{
    std::shared_ptr<MltPixelBufferPool> pool;
    movieWriterContext_->runSynchronously([&] { pool = pool_; });
    return pool;
}

TarvoRational MltMovieWriter::duration() const
{
    std::lock_guard<std::mutex> lock(timeLock_);
    if (!startTime_)
        return TarvoRational{0, 1};
    const std::optional<TarvoRational> last = previousFrameTime_ ? previousFrameTime_ : previousAudioTime_;
    return last ? tarvo_rational_sub(*last, *startTime_) : TarvoRational{0, 1};
}

int MltMovieWriter::processTexture(unsigned texture)
{
    TarvoRational t;
    {
        std::lock_guard<std::mutex> lock(timeLock_);
        t = nextFrameTime_;
        nextFrameTime_ = tarvo_rational_add(t, unitFrameTime_);
    }
    return processTexture(texture, t);
}

void MltMovieWriter::drawTexture(unsigned texture, int width, int height)
{
    const float s = std::min(float(backingWidth_) / float(width), float(backingHeight_) / float(height));
    const float a = s / (float(backingWidth_) / float(width));
    const float b = s / (float(backingHeight_) / float(height));
    // Triangle strip: position (x, y) then texture coordinate (u, v) per corner.
    const GLfloat vertices[] = {-a, -b, 0, 0, a, -b, 1, 0, -a, b, 0, 1, a, b, 1, 1};

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(glslProgram_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
    glEnableVertexAttribArray(GLuint(glslPosition_));
    glVertexAttribPointer(GLuint(glslPosition_), 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), nullptr);
    glEnableVertexAttribArray(GLuint(glslUv_));
    glVertexAttribPointer(GLuint(glslUv_), 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat),
                          reinterpret_cast<const void *>(2 * sizeof(GLfloat)));
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(glslTexture_, 4);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    MOVIE_WRITER_CHECK_GL();
}

std::shared_ptr<MltPixelBuffer> MltMovieWriter::renderToTargetWithTexture(unsigned texture)
{
    std::shared_ptr<MltPixelBuffer> rendered;
    movieWriterContext_->runSynchronously([&] {
        if (!pool_ || !movieWriterContext_->useAsCurrentContext())
            return;
        if (!prepareGL()) {
            MltContext::clearCurrentContext();
            return;
        }
        std::shared_ptr<MltPixelBuffer> renderTarget = pool_->createPixelBuffer();
        std::shared_ptr<MltFramebuffer> renderTexture;
        if (renderTarget)
            movieWriterContext_->textureCache()->createTextureFromImage(renderTarget, &renderTexture);
        if (renderTexture) {
            if (!movieFramebuffer_)
                glGenFramebuffers(1, &movieFramebuffer_);
            glBindFramebuffer(GL_FRAMEBUFFER, movieFramebuffer_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, renderTexture->texture(), 0);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
                glViewport(0, 0, int(videoSize_.width), int(videoSize_.height));
                drawTexture(texture, int(videoSize_.width), int(videoSize_.height));
                glFinish();
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                // The pool buffer is what the encoder reads: bring the drawing into it.
                if (renderTexture->updateOpenGLTextureRectangle())
                    rendered = renderTarget;
            } else {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                TARVO_LOGE(TARVO_LOG_MODULE_ENCODER, "movie framebuffer incomplete\n");
            }
            MOVIE_WRITER_CHECK_GL();
            renderTexture.reset(); // gives its GL name back while the context is current
        }
        MltContext::clearCurrentContext();
    });
    return rendered;
}

bool MltMovieWriter::waitForVideoInput()
{
    return waitWhileBusy([this] { return !assetWriter_->isReadyForMoreMediaData(MltAssetWriterInput::Video); },
                         [this] {
                             return videoEncodingIsFinished_.load() ||
                                    assetWriter_->status() != MltAssetWriterStatus::Writing;
                         },
                         kVideoWaitStep);
}

int MltMovieWriter::processTexture(unsigned texture, TarvoRational frameTime)
{
    // The caller's context drew the texture; its commands must be done before this writer's
    // context samples it.
    if (MltContext::currentContextIdentity())
        glFinish();
    std::shared_ptr<MltPixelBuffer> renderTarget = renderToTargetWithTexture(texture);
    if (!renderTarget)
        return kNoRenderTarget;
    renderTarget->lockBaseAddress(kMltPixelBufferLock_ReadOnly);
    const MltAssetWriterStatus status = assetWriter_->status();
    if (!waitForVideoInput()) {
        if (status == MltAssetWriterStatus::Writing)
            TARVO_LOGW(TARVO_LOG_MODULE_ENCODER, "2: Had to drop a video frame: %s\n", NSStringFromCMTime(frameTime).c_str());
        else
            TARVO_LOGW(TARVO_LOG_MODULE_ENCODER, "Couldn't write a frame %d\n", int(status));
    } else if (encodePicture(renderTarget, frameTime)) {
        std::lock_guard<std::mutex> lock(timeLock_);
        previousFrameTime_ = frameTime;
        if (!startTime_)
            startTime_ = frameTime;
    } else {
        TARVO_LOGE(TARVO_LOG_MODULE_ENCODER, "Problem appending pixel buffer at time: %s\n",
                   NSStringFromCMTime(frameTime).c_str());
    }
    renderTarget->unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
    return 0;
}

bool MltMovieWriter::encodePicture(const std::shared_ptr<MltPixelBuffer> &pixels, TarvoRational frameTime)
{
    if (!encoder_ || !pixels || pixels->pixelFormat() != kMltPixelFormat_32BGRA || !pixels->baseAddress())
        return false;
    MltImageView view;
    view.planes[0] = pixels->baseAddress();
    view.strides[0] = int(pixels->bytesPerRow());
    view.format = AV_PIX_FMT_BGRA;
    view.width = pixels->width();
    view.height = pixels->height();
    pendingPictures_.fetch_add(1);
    const bool accepted = encoder_->encodeImageBuffer(
        &view, frameTime, [this, frameTime](int status, uint32_t, std::shared_ptr<AVPacket> sample) {
            handleEncodedPicture(status, sample, frameTime);
        });
    if (!accepted)
        pendingPictures_.fetch_sub(1);
    return accepted;
}

void MltMovieWriter::handleEncodedPicture(int status, const std::shared_ptr<AVPacket> &sample, TarvoRational frameTime)
{
    if (status == 0 && sample && assetWriter_->status() == MltAssetWriterStatus::Writing &&
        !assetWriter_->appendVideo(sample.get()))
        TARVO_LOGE(TARVO_LOG_MODULE_MUX, "Problem appending pixel buffer at time: %s\n", NSStringFromCMTime(frameTime).c_str());
    pendingPictures_.fetch_sub(1);
}

bool MltMovieWriter::appendPixelBuffer(const std::shared_ptr<MltPixelBuffer> &pixelBuffer,
                                       TarvoRational presentationTime)
{
    if (!isRecording_.load() || !pixelBuffer)
        return true;
    bool ready = assetWriter_->isReadyForMoreMediaData(MltAssetWriterInput::Video);
    if (!ready && !encodingLiveVideo_)
        ready = waitForVideoInput();
    pixelBuffer->lockBaseAddress(kMltPixelBufferLock_ReadOnly);
    bool failed = false;
    const MltAssetWriterStatus status = assetWriter_->status();
    if (ready && status == MltAssetWriterStatus::Writing) {
        failed = !encodePicture(pixelBuffer, presentationTime);
        if (failed) {
            TARVO_LOGE(TARVO_LOG_MODULE_ENCODER, "Problem appending pixel buffer at time: %s\n",
                       NSStringFromCMTime(presentationTime).c_str());
        } else {
            std::lock_guard<std::mutex> lock(timeLock_);
            previousFrameTime_ = presentationTime;
        }
    } else if (ready) {
        TARVO_LOGW(TARVO_LOG_MODULE_ENCODER, "Couldn't write a frame %d\n", int(status));
        failed = true;
    } else {
        TARVO_LOGW(TARVO_LOG_MODULE_ENCODER, "2: Had to drop a video frame: %s\n",
                   NSStringFromCMTime(presentationTime).c_str());
    }
    pixelBuffer->unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
    return failed;
}

void MltMovieWriter::processAudioBuffer(const std::shared_ptr<MltSampleBuffer> &sampleBuffer)
{
    if (!sampleBuffer || !isRecording_.load() || !hasAudioTrack_)
        return;
    const MltAssetWriterStatus status = assetWriter_->status();
    if (status != MltAssetWriterStatus::Writing && status != MltAssetWriterStatus::Unknown)
        return;
    const TarvoRational pts = sampleBuffer->presentationTime;
    {
        std::lock_guard<std::mutex> lock(timeLock_);
        if (!startTime_) {
            movieWriterContext_->runSynchronously([this] { startWritingLocked(); });
            startTime_ = pts;
        }
    }
    if (!assetWriter_->isReadyForMoreMediaData(MltAssetWriterInput::Audio) && encodingLiveVideo_) {
        TARVO_LOGW(TARVO_LOG_MODULE_MUX, "1: Had to drop an audio frame: %s\n", NSStringFromCMTime(pts).c_str());
        if (shouldInvalidateAudioSampleWhenDone_)
            sampleBuffer->invalidate();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(timeLock_);
        previousAudioTime_ = pts;
    }
    if (audioProcessingCallback_)
        audioProcessingCallback_(*sampleBuffer, sampleBuffer->sampleCount);
    if (encodingLiveVideo_)
        movieWriterContext_->runAsynchronously([this, sampleBuffer] { appendAudioBuffer(sampleBuffer); });
    else
        appendAudioBuffer(sampleBuffer);
}

void MltMovieWriter::appendAudioBuffer(const std::shared_ptr<MltSampleBuffer> &sampleBuffer)
{
    const bool ready = encodingLiveVideo_ ? assetWriter_->isReadyForMoreMediaData(MltAssetWriterInput::Audio)
                                          : waitWhileBusy(
                                                [this] {
                                                    return !assetWriter_->isReadyForMoreMediaData(
                                                        MltAssetWriterInput::Audio);
                                                },
                                                [this] {
                                                    return audioEncodingIsFinished_.load() ||
                                                           assetWriter_->status() != MltAssetWriterStatus::Writing;
                                                },
                                                kAudioWaitStep);
    const bool writing = assetWriter_->status() == MltAssetWriterStatus::Writing;
    if (ready && writing) {
        if (firstAudioSampleBuffer_) {
            sampleBuffer->trimDurationAtStart = kAacPrimingTrim;
            firstAudioSampleBuffer_ = false;
        }
        if (!appendToAudioInput(*sampleBuffer))
            TARVO_LOGE(TARVO_LOG_MODULE_MUX, "Problem appending audio buffer at time: %s\n",
                       NSStringFromCMTime(sampleBuffer->presentationTime).c_str());
        else
            audioSamplesPosition_ += sampleBuffer->sampleCount;
    } else if (!ready) {
        TARVO_LOGW(TARVO_LOG_MODULE_MUX, "2: Had to drop an audio frame %s\n",
                   NSStringFromCMTime(sampleBuffer->presentationTime).c_str());
    }
    if (shouldInvalidateAudioSampleWhenDone_)
        sampleBuffer->invalidate();
}

bool MltMovieWriter::appendToAudioInput(const MltSampleBuffer &sampleBuffer)
{
    if (sampleBuffer.compressed != assetWriter_->hasAudioPassthroughInput() || !assetWriter_->hasAudioInput())
        return false;
    if (!sampleBuffer.compressed)
        return assetWriter_->appendAudio(reinterpret_cast<const int16_t *>(sampleBuffer.data.data()),
                                         int(sampleBuffer.sampleCount));
    const int rate = std::max(sampleBuffer.sampleRate, 1);
    TarvoRational start{0, 1};
    {
        std::lock_guard<std::mutex> lock(timeLock_);
        start = startTime_.value_or(TarvoRational{0, 1});
    }
    // The trim of the recording's first buffer (the encoder priming of the source) moves every
    // packet that much before the movie's start, where players do not present it.
    if (sampleBuffer.trimDurationAtStart)
        passthroughTrimSamples_ = ticksOf(*sampleBuffer.trimDurationAtStart, AVRational{1, rate});
    AVPacket *packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, int(sampleBuffer.data.size())) < 0) {
        av_packet_free(&packet);
        return false;
    }
    std::copy(sampleBuffer.data.begin(), sampleBuffer.data.end(), packet->data);
    packet->pts = packet->dts =
        ticksOf(tarvo_rational_sub(sampleBuffer.presentationTime, start), AVRational{1, rate}) - passthroughTrimSamples_;
    packet->duration = sampleBuffer.sampleCount;
    packet->flags = AV_PKT_FLAG_KEY;
    const bool appended = assetWriter_->appendAudioPacket(packet);
    av_packet_free(&packet);
    return appended;
}

void MltMovieWriter::markInputsFinished()
{
    if (assetWriter_->status() != MltAssetWriterStatus::Writing)
        return;
    if (!videoEncodingIsFinished_.exchange(true))
        assetWriter_->markAsFinished(MltAssetWriterInput::Video);
    if (!audioEncodingIsFinished_.exchange(true))
        assetWriter_->markAsFinished(MltAssetWriterInput::Audio);
}

void MltMovieWriter::finishRecordingWithCompletionHandler(CompletionBlock handler)
{
    bool finishing = false;
    movieWriterContext_->runSynchronously([&] {
        isRecording_ = false;
        const MltAssetWriterStatus status = assetWriter_->status();
        finishing = status == MltAssetWriterStatus::Writing || status == MltAssetWriterStatus::Failed;
    });
    if (!finishing) {
        if (handler)
            movieWriterContext_->runAsynchronously(std::move(handler));
        return;
    }
    movieWriterContext_->runAsynchronously([this, handler = std::move(handler)] {
        // Pictures still in the encoder belong to the movie: they reach it before the inputs close.
        if (encoder_)
            encoder_->completeFrames();
        markInputsFinished();
        if (!assetWriter_->finishWriting(nullptr))
            reportFailure("cannot complete " + moviePath_ + ": " + assetWriter_->errorDescription());
        if (handler)
            handler();
    });
}

void MltMovieWriter::cancelRecording()
{
    if (assetWriter_->status() == MltAssetWriterStatus::Completed)
        return;
    isRecording_ = false;
    movieWriterContext_->runSynchronously([this] {
        alreadyFinishedRecording_ = true;
        markInputsFinished();
        assetWriter_->cancelWriting();
    });
}
