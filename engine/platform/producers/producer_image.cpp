/*
 * producer_image.cpp -- the image producer: finds its pictures once, decodes the one a frame
 * shows into a pooled texture and keeps that texture until another picture is wanted or a
 * consumer asks the chain to let go of its textures.
 */
#include "producer_image.h"

#include "GlslManager.h"
#include "ImageFileList.h"
#include "MltContext.h"
#include "MltFramebuffer.h"
#include "MltPixelBuffer.h"
#include "MltPlatformUtils.h"
#include "StillImageFile.h"
#include "base/TaskQueue.h"
#include "base/tarvo_log.h"
#include "lumo_frame_texture.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "platform_producer_utils.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace {

constexpr int kGLRGBA = 6408;          // GL_RGBA
constexpr int kGLClampToEdge = 33071;  // GL_CLAMP_TO_EDGE
constexpr double kSequenceRate = 30.0; // pictures a second of a sequence
constexpr double kStillTtl = 30.0;

struct producer_image_s
{
    mlt_producer parent = nullptr;
    std::mutex mutex; // guards the texture and the index of the loaded picture
    mlt_properties filenames = nullptr; // "0", "1", ... in showing order
    int32_t count = 0;
    int32_t image_idx = -1;
    double fps = kSequenceRate;
    glsl_texture_s *texture = nullptr;
};

producer_image_s *recordOf(mlt_producer producer)
{
    return static_cast<producer_image_s *>(producer->child);
}

mlt_properties propertiesOf(producer_image_s *self)
{
    return mlt_producer_properties(self->parent);
}

// The caller holds the mutex. The texture caches hold nothing of their own here, so giving the
// texture back to the pool is all there is to do.
void releaseTexture(producer_image_s *self)
{
    if (self->texture) {
        GlslManager::release_texture(self->texture);
        self->texture = nullptr;
    }
}

void setMediaSize(mlt_properties properties, int width, int height)
{
    mlt_properties_set_int(properties, "meta.media.width", width);
    mlt_properties_set_int(properties, "meta.media.height", height);
    mlt_properties_set_int(properties, "meta.media.rotate", 0);
    mlt_properties_set_int(properties, "width", width);
    mlt_properties_set_int(properties, "height", height);
}

// Which picture the source position (ticks from the start of the media) shows.
int pictureIndexAt(producer_image_s *self, mlt_position position)
{
    mlt_properties properties = propertiesOf(self);
    const int ttl = mlt_properties_get_int(properties, "ttl");
    const int64_t t = ttl > 0 ? position / ttl : 0;
    if (self->count <= 0 || t < 0)
        return 0;
    if (mlt_properties_get_int(properties, "loop"))
        return int(t % self->count);
    return int(std::min<int64_t>(t, self->count - 1));
}

// Decodes the picture at index into a new texture of the fitted size; the caller holds the
// mutex. On failure the producer is left without a texture.
void producer_load_image(producer_image_s *self, int index)
{
    releaseTexture(self);
    self->image_idx = index;
    const std::string key = std::to_string(index);
    const char *name = mlt_properties_get(self->filenames, key.c_str());
    std::unique_ptr<StillImageFile> picture = name ? StillImageFile::load(name) : nullptr;
    GlslManager *manager = GlslManager::get_instance();
    mlt_profile profile = mlt_service_profile(mlt_producer_service(self->parent));
    if (!picture || !manager || !profile) {
        TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "producer_image cannot load %s\n", name ? name : "(none)");
        return;
    }
    const MltSize fitted =
        producer_image_size_fit(picture->width(), picture->height(), profile->width, profile->height);
    const int width = int(fitted.width);
    const int height = int(fitted.height);
    self->texture = manager->get_texture(width, height, kGLRGBA, kGLClampToEdge, nullptr);
    auto *framebuffer = self->texture ? static_cast<MltFramebuffer *>(self->texture->typeRef) : nullptr;
    MltPixelBuffer *buffer = framebuffer ? framebuffer->pixelBuffer() : nullptr;
    if (!buffer) {
        releaseTexture(self);
        return;
    }
    buffer->lockBaseAddress(0);
    std::memset(buffer->baseAddress(), 0, buffer->dataSize());
    picture->drawScaled(buffer->baseAddress(), buffer->width(), buffer->height(), buffer->bytesPerRow());
    buffer->unlockBaseAddress(0);
    self->texture->dirty = 0;
    setMediaSize(propertiesOf(self), width, height);
}

// The GL side of the loaded picture: the pixels, the wrap modes asked for and linear filters.
void refreshTexture(producer_image_s *self)
{
    auto *framebuffer = static_cast<MltFramebuffer *>(self->texture->typeRef);
    framebuffer->updateOpenGLTexture2D();
    mlt_properties properties = propertiesOf(self);
    const texture_option_s *defaults = GlslManager::get_default_texture_option();
    const int wrapS = mlt_properties_anim_get_int(properties, "wrap_s", 0, 0);
    const int wrapT = mlt_properties_anim_get_int(properties, "wrap_t", 0, 0);
    const GLint s = wrapS ? wrapS : GLint(defaults->wrapS);
    const GLint t = wrapT ? wrapT : GLint(defaults->wrapT);
    const GLuint name = self->texture->texture;
    MltContext::runWithGLContext([&] {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    });
}

int producer_get_image(mlt_frame frame, uint8_t **image, mlt_image_format *format, int *width, int *height, int)
{
    auto producer = static_cast<mlt_producer>(mlt_frame_pop_service(frame));
    producer_image_s *self = recordOf(producer);
    mlt_properties properties = propertiesOf(self);
    std::lock_guard<std::mutex> lock(self->mutex);
    if (mlt_properties_get_int(properties, "force_reload")) {
        releaseTexture(self);
        mlt_properties_set_int(properties, "force_reload", 0);
    }
    // The frame's source position already counts from the start of the media, "in" included.
    const mlt_position position = mlt_properties_get_position(mlt_frame_properties(frame), "_original_position");
    const int index = pictureIndexAt(self, position);
    if (index != self->image_idx || !self->texture)
        producer_load_image(self, index);
    if (!self->texture)
        return 1;
    refreshTexture(self);
    *image = reinterpret_cast<uint8_t *>(self->texture);
    *format = mlt_image_glsl;
    *width = mlt_properties_get_int(properties, "width");
    *height = mlt_properties_get_int(properties, "height");
    lumo_frame_set_texture(frame, self->texture, "lumo_texture");
    mlt_properties_set_data(mlt_frame_properties(frame), "image", self->texture, 0, nullptr, nullptr);
    return 0;
}

int producer_get_frame(mlt_producer producer, mlt_frame *frame, int)
{
    *frame = mlt_frame_init(mlt_producer_service(producer));
    if (*frame) {
        mlt_frame_set_position(*frame, mlt_producer_position(producer));
        if (!mlt_properties_get_int(mlt_producer_properties(producer), "video_off")) {
            pass_frame_producer_properites(producer, *frame);
            mlt_frame_push_service(*frame, producer);
            mlt_frame_push_get_image(*frame, producer_get_image);
        }
        mlt_properties_set_position(mlt_frame_properties(*frame), "_original_position", mlt_producer_frame(producer));
    }
    mlt_producer_prepare_next(producer);
    return 0;
}

void purge(producer_image_s *self)
{
    std::lock_guard<std::mutex> lock(self->mutex);
    releaseTexture(self);
}

void on_producer_next(mlt_properties, mlt_producer producer)
{
    TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER, "11111 producer_image on_producer_next\n");
    purge(recordOf(producer));
}

// Prepare work runs here, away from the consumer threads, one job at a time.
tarvo::base::TaskQueue &prepareQueue()
{
    static tarvo::base::TaskQueue *queue = [] {
        auto *made = new tarvo::base::TaskQueue("producer_image_prepare"); // lives as long as the process
        made->Start();
        return made;
    }();
    return *queue;
}

void on_producer_prepare(mlt_properties, mlt_producer producer)
{
    TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER, "enter producer_image on_producer_prepare\n");
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_inc_ref(properties);
    const auto task = prepareQueue().RunAsyncTask(
        [producer] {
            producer_image_s *self = recordOf(producer);
            {
                std::lock_guard<std::mutex> lock(self->mutex);
                const int index = pictureIndexAt(self, mlt_producer_frame(producer));
                MltContext::runWithGLContext([&] {
                    producer_load_image(self, index);
                    if (self->texture)
                        static_cast<MltFramebuffer *>(self->texture->typeRef)->updateOpenGLTexture2D();
                });
            }
            TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER, "exit block of producer_image on_producer_prepare\n");
            mlt_producer_close(producer);
            return 0;
        },
        0);
    if (!task)
        mlt_producer_close(producer);
}

void producer_chain_notify(mlt_producer producer, mlt_service_event event, void *arg0, void *arg1)
{
    TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER,
               "-->producer_image producer_chain_notify producer %p, event %p, arg0 %p, arg1 %p\n",
               static_cast<void *>(producer), event, arg0, arg1);
    if (event == mlt_service_purge_event) {
        TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER, "--->producer_image producer_purge\n");
        purge(recordOf(producer));
        TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER, "<---producer_image producer_purge\n");
    } else if (event == mlt_service_prepare_event) {
        on_producer_prepare(mlt_producer_properties(producer), producer);
    }
    TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER,
               "<--producer_image producer_chain_notify producer %p, event %p, arg0 %p, arg1 %p\n",
               static_cast<void *>(producer), event, arg0, arg1);
}

void producer_destroy(mlt_producer producer)
{
    producer_image_s *self = recordOf(producer);
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        releaseTexture(self);
        mlt_properties_close(self->filenames);
        self->filenames = nullptr;
    }
    delete self;
    producer->child = nullptr;
}

void setCreationDefaults(mlt_producer producer, const char *resource)
{
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set(properties, "resource", resource);
    mlt_properties_set_int(properties, "filter_policy", 1);
    mlt_properties_set_int(properties, "aspect_ratio", 1);
    mlt_properties_set_int(properties, "progressive", 1);
    mlt_properties_set_int(properties, "loop", 1);
    mlt_properties_set_int(properties, "alpha_format", 1);
    mlt_properties_set_double(properties, "ttl", kStillTtl);
    apply_opengl_common_properties(producer);
}

// Counts, timing and size of the pictures found; false when there is none to show.
bool describePictures(producer_image_s *self)
{
    mlt_properties properties = propertiesOf(self);
    mlt_profile profile = mlt_service_profile(mlt_producer_service(self->parent));
    mlt_properties_set_int(properties, "frame_count", self->count);
    mlt_properties_set_int(properties, "picture_num", self->count);
    if (self->count > 1) {
        const mlt_position length = mlt_profile_position_for_time(profile, self->count / self->fps);
        mlt_properties_set_double(properties, "ttl", double(length / self->count));
        mlt_properties_set_position(properties, "in", 0);
        mlt_properties_set_position(properties, "out", length - 1);
    }
    if (self->count <= 0)
        return false;
    mlt_properties_set_int(properties, "producer_subtype",
                           self->count == 1 ? mlt_producer_photo_normal
                                            : mlt_producer_photo_normal | mlt_producer_photo_sequence);
    int width = 0;
    int height = 0;
    if (!StillImageFile::readSize(mlt_properties_get(self->filenames, "0"), &width, &height))
        return false;
    setMediaSize(properties, width, height);
    return true;
}

} // namespace

extern "C" {

void *producer_image_init(mlt_profile profile, mlt_service_type, const char *, const void *arg)
{
    const auto *resource = static_cast<const char *>(arg);
    if (!resource)
        return nullptr;
    auto *self = new (std::nothrow) producer_image_s();
    if (!self)
        return nullptr;
    mlt_producer producer = mlt_producer_new(profile);
    if (!producer) {
        delete self;
        return nullptr;
    }
    self->parent = producer;
    self->filenames = mlt_properties_new();
    producer->child = self;
    producer->get_frame = producer_get_frame;
    producer->chain_notify = producer_chain_notify;
    producer->close = producer_destroy;
    setCreationDefaults(producer, resource);
    mlt_properties properties = mlt_producer_properties(producer);
    self->count = image_file_list_load(properties, self->filenames, resource);
    if (!describePictures(self)) {
        mlt_producer_close(producer);
        return nullptr;
    }
    mlt_events_register(properties, "producer-next", nullptr);
    mlt_events_register(properties, "producer-prepare", nullptr);
    mlt_events_listen(properties, producer, "producer-next", reinterpret_cast<mlt_listener>(on_producer_next));
    mlt_events_listen(properties, producer, "producer-prepare", reinterpret_cast<mlt_listener>(on_producer_prepare));
    return producer;
}

} // extern "C"
