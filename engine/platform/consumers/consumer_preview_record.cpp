#include "consumer_preview_record.h"

#include "DisplayRenderInterface.h"
#include "PreviewVideoPlayer.h"
#include "effects/GlslManager.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_image.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "preview_audio_player.h"

#include <cstring>

namespace {

struct AudioFormatName
{
    const char *name;
    mlt_audio_format format;
};

// "s16" is the default and never named here: any other name keeps the current format.
constexpr AudioFormatName kAudioFormats[] = {
    {"none", mlt_audio_format(0)}, {"s32", mlt_audio_format(2)},   {"float", mlt_audio_format(3)},
    {"s32le", mlt_audio_format(4)}, {"f32le", mlt_audio_format(5)}, {"u8", mlt_audio_format(6)},
};

bool soundOn(consumer_preview_s *preview)
{
    return !previewSoundOff(preview) && !previewProperty(preview, "mute");
}

} // namespace

consumer_preview_s *previewRecordOf(mlt_consumer consumer)
{
    return consumer ? static_cast<consumer_preview_s *>(consumer->child) : nullptr;
}

mlt_properties previewProperties(consumer_preview_s *preview)
{
    return mlt_consumer_properties(preview->parent);
}

mlt_profile previewProfile(consumer_preview_s *preview)
{
    return mlt_service_profile(mlt_consumer_service(preview->parent));
}

mlt_producer previewProducer(consumer_preview_s *preview)
{
    return reinterpret_cast<mlt_producer>(mlt_service_get_producer(mlt_consumer_service(preview->parent)));
}

int previewProperty(consumer_preview_s *preview, const char *name)
{
    return mlt_properties_get_int(previewProperties(preview), name);
}

bool previewSoundOff(consumer_preview_s *preview)
{
    return previewProperty(preview, "audio_off") || !preview->audioPlayer;
}

void previewMarkFrame(mlt_frame frame, int bits)
{
    if (frame)
        __atomic_fetch_or(&frame->is_processing, bits, __ATOMIC_ACQ_REL);
}

int previewFrameBits(mlt_frame frame)
{
    return frame ? __atomic_load_n(&frame->is_processing, __ATOMIC_ACQUIRE) : 0;
}

mlt_frame previewRetainFrame(mlt_frame frame)
{
    if (frame)
        mlt_properties_inc_ref(mlt_frame_properties(frame));
    return frame;
}

int previewPrefillThreshold(int buffer, int prefill)
{
    if (buffer < 2)
        return prefill;
    if (prefill > 0 && prefill < buffer)
        return prefill;
    return buffer;
}

int previewAheadLimit(int buffer)
{
    return buffer < 4 ? 3 : buffer;
}

mlt_audio_format previewAudioFormatNamed(const char *name, mlt_audio_format current)
{
    if (!name)
        return current;
    for (const AudioFormatName &entry : kAudioFormats) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.format;
    }
    return current;
}

void previewApplyFormats(consumer_preview_s *preview)
{
    mlt_properties properties = previewProperties(preview);
    preview->audio_format = previewAudioFormatNamed(mlt_properties_get(properties, "mlt_audio_format"),
                                                    mlt_audio_format(preview->audio_format.load()));
    const char *imageName = mlt_properties_get(properties, "mlt_image_format");
    mlt_image_format image = imageName ? mlt_image_format_id(imageName) : mlt_image_glsl;
    if (image == mlt_image_none)
        image = mlt_image_yuv422; // an unknown name
    preview->image_format = image;
    const int previewFormat = previewProperty(preview, "preview_format");
    if ((previewProperty(preview, "preview_off") || previewProperty(preview, "video_off")) && previewFormat)
        preview->image_format = previewFormat;
}

void previewChooseWorker(consumer_preview_s *preview)
{
    if (!previewSoundOff(preview))
        preview->worker = &preview->audio;
    else if (previewProperty(preview, "realtime") == 1)
        preview->worker = &preview->video;
    else
        preview->worker = &preview->render;
}

void previewSetProducerSpeed(consumer_preview_s *preview, bool play)
{
    if (mlt_producer producer = previewProducer(preview))
        mlt_producer_set_speed(producer, play ? mlt_profile_speed(previewProfile(preview)) : 0);
}

void previewApplyPause(consumer_preview_s *preview, bool pause)
{
    preview->state = pause ? ST_PAUSE : ST_PREFILL;
    mlt_properties_set_int(previewProperties(preview), "pause", pause ? 1 : 0);
    previewSetProducerSpeed(preview, !pause);
}

void previewNotifyYield(consumer_preview_s *preview, int value)
{
    mlt_service_chain_notify(mlt_consumer_service(preview->parent), mlt_service_yield_event, &value, nullptr);
}

void consumer_prime(consumer_preview_s *preview)
{
    if (preview->state.load() != ST_PREFILL)
        return;
    preview_audio_player_stop(preview->audioPlayer);
    const bool sound = soundOn(preview);
    if (sound)
        preview_audio_player_prime(preview->audioPlayer);
    preview->videoPlayer->setRealtime(previewProperty(preview, "realtime"));
    int expected = ST_PREFILL;
    if (preview->state.compare_exchange_strong(expected, ST_PLAY)) {
        if (sound)
            preview_audio_player_resume(preview->audioPlayer);
        if (!previewProperty(preview, "video_off") && !previewProperty(preview, "preview_off"))
            preview->videoPlayer->resmueProcessing();
    } else {
        // A pause came in while priming: it wins.
        preview_audio_player_pause(preview->audioPlayer);
        preview->videoPlayer->pauseProcessing(false);
    }
}

void previewPurge(consumer_preview_s *preview)
{
    if (preview->started.load() != 1)
        return;
    for (PreviewWorkerBlock *block : {&preview->render, &preview->video, &preview->audio}) {
        PreviewBlockLock hold(*block);
        block->closeAll();
        block->broadcast();
    }
    preview->videoPlayer->cleanupAllFrame();
}

void previewRenderFrame(consumer_preview_s *preview, mlt_frame frame, int imageFlags)
{
    mlt_properties properties = previewProperties(preview);
    mlt_events_fire(properties, "consumer-frame-render", frame, nullptr);
    preview->renderStatus = 1;
    mlt_properties_set_int(properties, "render-status", 1);
    mlt_properties_set_int64(properties, "render-count", ++preview->renderCount);
    previewMarkFrame(frame, kPreviewFrameRendered);
    mlt_properties frameProperties = mlt_frame_properties(frame);
    mlt_properties_set_int(frameProperties, "multi_angle_enabled", previewProperty(preview, "multi_angle_enabled"));

    mlt_profile profile = previewProfile(preview);
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_glsl;
    int width = profile ? profile->width : 0;
    int height = profile ? profile->height : 0;
    mlt_frame_get_image(frame, &image, &format, &width, &height, imageFlags);
    // A texture display draws from the texture's pixels, which the GL render left behind.
    if (image && format == mlt_image_glsl && preview->display && preview->display->isMetalDisplay() == 1) {
        if (GlslManager *manager = GlslManager::get_instance())
            manager->update_gl_texture(reinterpret_cast<glsl_texture_s *>(image));
    }
    preview->renderStatus = 0;
    mlt_properties_set_int(properties, "render-status", 0);
    mlt_properties_set_int(frameProperties, "rendered", 1);
}
