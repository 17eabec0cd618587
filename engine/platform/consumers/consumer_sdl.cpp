#include "consumer_sdl.h"

#include "ConsumerRecord.h"
#include "ConsumerWorkerThread.h"
#include "MltPixelBuffer.h"
#include "MltRenderedPicture.h"
#include "MltSdlWindow.h"
#include "SdlSoundOutput.h"
#include "base/PlatformUtils.h"
#include "base/tarvo_log.h"
#include "consumer_gl_thread.h"
#include "mlt_audio.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using AppLock = void (*)();

// How long a wait for a frame's time looks again whether the consumer still runs.
constexpr auto kPacingStep = std::chrono::milliseconds(2);

struct SdlPlay
{
    mlt_consumer consumer = nullptr;
    mlt_properties properties = nullptr;
    ConsumerWorkerThread worker;

    // The playing thread's own.
    std::unique_ptr<MltSdlWindow> window;
    std::unique_ptr<SdlSoundOutput> sound;
    bool soundTried = false;
    Clock::time_point nextPicture{};
    std::vector<uint8_t> converted;
};

SdlPlay *recordOf(mlt_consumer consumer)
{
    return static_cast<SdlPlay *>(consumer->child);
}

mlt_profile profileOf(SdlPlay &self)
{
    return mlt_service_profile(mlt_consumer_service(self.consumer));
}

void callHost(mlt_properties properties, const char *name)
{
    if (auto function = reinterpret_cast<AppLock>(mlt_properties_get_data(properties, name, nullptr)))
        function();
}

// Frames at the profile's own speed play in real time; any other speed is a still or a scrub.
bool playsNormally(SdlPlay &self, mlt_frame frame)
{
    mlt_profile profile = profileOf(self);
    const double speed = mlt_properties_get_double(mlt_frame_properties(frame), "_speed");
    return profile && speed == mlt_profile_speed(profile);
}

SdlSoundOutput *soundOutput(SdlPlay &self)
{
    if (!self.soundTried) {
        self.soundTried = true;
        int frequency = mlt_properties_get_int(self.properties, "frequency");
        int channels = mlt_properties_get_int(self.properties, "channels");
        self.sound = SdlSoundOutput::open(frequency > 0 ? frequency : 48000, channels > 0 ? channels : 2);
        if (!self.sound)
            TARVO_LOGW(TARVO_LOG_MODULE_CONSUMER, "sdl: no sound device, the pictures keep the time\n");
    }
    if (self.sound)
        self.sound->setVolume(mlt_properties_get_double(self.properties, "volume"));
    return self.sound.get();
}

// Queues the frame's sound; the clock time at which it begins, or negative without sound.
double queueSound(SdlPlay &self, mlt_frame frame)
{
    if (mlt_properties_get_int(self.properties, "audio_off") || mlt_properties_get_int(mlt_frame_properties(frame), "mute"))
        return -1;
    SdlSoundOutput *sound = soundOutput(self);
    if (!sound)
        return -1;
    mlt_profile profile = profileOf(self);
    int frequency = sound->sampleRate();
    int channels = sound->channels();
    int samples = mlt_sample_calculator(frequency, mlt_frame_get_position(frame) /
                                                       std::max<int64_t>(int64_t(mlt_profile_speed(profile)), 1),
                                        mlt_profile_fps(profile));
    mlt_audio_format format = mlt_audio_s16;
    void *pcm = nullptr;
    if (mlt_frame_get_audio(frame, &pcm, &format, &frequency, &channels, &samples) != 0 || !pcm ||
        format != mlt_audio_s16 || channels != sound->channels() || samples <= 0)
        return -1;
    return sound->queue(static_cast<const int16_t *>(pcm), samples, [&self] { return self.worker.running(); });
}

// Waits until the frame is due: its sound begins to play, or one frame after the last picture.
void waitUntilDue(SdlPlay &self, double soundBegins)
{
    if (soundBegins >= 0) {
        while (self.worker.running() && self.sound->playedSeconds() < soundBegins)
            std::this_thread::sleep_for(kPacingStep);
        self.nextPicture = Clock::time_point{};
        return;
    }
    const double fps = mlt_profile_fps(profileOf(self));
    const auto now = Clock::now();
    if (self.nextPicture > now)
        std::this_thread::sleep_until(self.nextPicture);
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(fps > 0 ? 1 / fps : 0));
    self.nextPicture = std::max(self.nextPicture, now) + frame;
}

// The frame's picture in the window: a rendered texture's pixels, or 8-bit RGBA from the CPU.
void showPicture(SdlPlay &self, mlt_frame frame)
{
    if (!self.window)
        return;
    mlt_profile profile = profileOf(self);
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_glsl;
    int width = profile ? profile->width : 0;
    int height = profile ? profile->height : 0;
    if (mlt_frame_get_image(frame, &image, &format, &width, &height, 0) != 0 || !image)
        return;
    if (format == mlt_image_glsl) {
        if (MltPixelBuffer *pixels = MltRenderedPicture::pixelsOf(image))
            self.window->show(*pixels);
    } else if (format == mlt_image_rgb24a) {
        self.converted.resize(size_t(width) * height * 4);
        for (size_t i = 0; i < self.converted.size(); i += 4) {
            self.converted[i] = image[i + 2];
            self.converted[i + 1] = image[i + 1];
            self.converted[i + 2] = image[i];
            self.converted[i + 3] = image[i + 3];
        }
        self.window->showBGRA(self.converted.data(), width * 4, width, height);
    }
    self.window->pollEvents();
}

void openWindow(SdlPlay &self)
{
    int width = mlt_properties_get_int(self.properties, "width");
    int height = mlt_properties_get_int(self.properties, "height");
    if (mlt_profile profile = profileOf(self); (width <= 0 || height <= 0) && profile) {
        width = profile->width;
        height = profile->height;
    }
    self.window = MltSdlWindow::open("sdl", width, height);
    if (!self.window)
        TARVO_LOGW(TARVO_LOG_MODULE_CONSUMER, "sdl: no window, frames are played without a picture\n");
}

void playFrame(SdlPlay &self, mlt_frame frame)
{
    const bool normal = playsNormally(self, frame);
    double soundBegins = -1;
    if (normal)
        soundBegins = queueSound(self, frame);
    else if (self.sound)
        self.sound->reset(); // a still or a scrub: what was queued is no longer what is seen
    if (normal)
        waitUntilDue(self, soundBegins);
    else
        self.nextPicture = Clock::time_point{};
    if (!self.worker.running())
        return;
    callHost(self.properties, "app_lock");
    showPicture(self, frame);
    callHost(self.properties, "app_unlock");
    mlt_events_fire(self.properties, "consumer-frame-show", frame, nullptr);
}

void consumer_thread(SdlPlay *self)
{
    char name[64];
    std::snprintf(name, sizeof name, "consumer_sdl_%p", static_cast<void *>(self));
    tarvo::SetThreadName(name);
    openWindow(*self);
    const bool ownProducer = mlt_service_producer(mlt_consumer_service(self->consumer)) != nullptr;
    const bool terminateOnPause = ownProducer && mlt_properties_get_int(self->properties, "terminate_on_pause");
    while (self->worker.running()) {
        mlt_frame frame = mlt_consumer_rt_frame(self->consumer);
        if (!frame)
            continue;
        playFrame(*self, frame);
        const bool ended = terminateOnPause && mlt_properties_get_double(mlt_frame_properties(frame), "_speed") == 0;
        mlt_frame_close(frame);
        if (ended)
            break;
    }
    self->sound.reset();
    self->soundTried = false;
    self->window.reset();
    self->worker.end();
}

int consumer_start(mlt_consumer consumer)
{
    SdlPlay *self = recordOf(consumer);
    self->worker.start([self] { self->nextPicture = Clock::time_point{}; }, [self] { consumer_thread(self); });
    return 0;
}

} // namespace

extern "C" void *consumer_sdl_init(mlt_profile profile, mlt_service_type, const char *, const void *size)
{
    auto *self = new (std::nothrow) SdlPlay;
    mlt_consumer consumer = attachNewConsumer(profile, self);
    if (!consumer)
        return nullptr;
    self->consumer = consumer;
    self->properties = mlt_consumer_properties(consumer);
    setSizeFromArgument(self->properties, size);
    mlt_properties_set(self->properties, "mlt_image_format", "glsl");
    mlt_properties_set_double(self->properties, "volume", 1.0);
    consumer->start = consumer_start;
    installWorkerHooks<SdlPlay>(consumer);
    // Frames it renders itself (from a producer of its own) render on the GL path.
    consumer_gl_thread_listen(consumer, 1);
    return consumer;
}
