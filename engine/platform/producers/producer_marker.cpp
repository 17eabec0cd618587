/*
 * producer_marker.cpp -- the marker producer: draws each frame into a pooled texture's pixel
 * buffer and hands the texture over as the frame's GL image.
 */
#include "producer_marker.h"

#include "GlslManager.h"
#include "MltFramebuffer.h"
#include "MltPixelBuffer.h"
#include "internal/GlyphPainter.h"
#include "lumo_frame_texture.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "platform_producer_utils.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr int kGLRGBA = 6408;          // GL_RGBA
constexpr int kGLClampToEdge = 33071;  // GL_CLAMP_TO_EDGE
constexpr double kFontSize = 100;
constexpr int kTextBoxHeight = 300;
constexpr int kTextInsetX = 20;
constexpr int kTextInsetY = 10;

struct producer_marker_s
{
    mlt_producer parent = nullptr;
    std::mutex mutex; // guards drawing and the texture
    glsl_texture_s *texture = nullptr;
};

producer_marker_s *recordOf(mlt_producer producer)
{
    return static_cast<producer_marker_s *>(producer->child);
}

// Gives the held texture back to the pool; the caller holds the mutex.
void releaseTexture(producer_marker_s *marker)
{
    if (marker->texture) {
        GlslManager::release_texture(marker->texture);
        marker->texture = nullptr;
    }
}

void fill(MltPixelBuffer &buffer, GlyphPainter::Colour colour)
{
    uint8_t *row = buffer.baseAddress();
    for (int y = 0; y < buffer.height(); ++y, row += buffer.bytesPerRow())
        for (int x = 0; x < buffer.width(); ++x)
            std::memcpy(row + 4 * x, &colour, 4);
}

// Centred in the box across the top, white.
void drawTimeCode(MltPixelBuffer &buffer, const char *text)
{
    static thread_local std::unique_ptr<GlyphPainter> painter = GlyphPainter::create("Helvetica Neue", kFontSize);
    if (!painter)
        return;
    const GlyphPainter::Canvas canvas{buffer.baseAddress(), buffer.width(), buffer.height(), buffer.bytesPerRow()};
    const int boxWidth = buffer.width() - 2 * kTextInsetX;
    const int boxHeight = kTextBoxHeight - 2 * kTextInsetY;
    const int x = kTextInsetX + (boxWidth - painter->advance(text)) / 2;
    const int top = kTextInsetY + (boxHeight - painter->lineHeight()) / 2;
    painter->drawLine(canvas, text, x, top + painter->ascender(), GlyphPainter::Colour{255, 255, 255, 255});
}

void drawFrame(MltPixelBuffer &buffer, mlt_profile profile, mlt_position position)
{
    const double seconds = mlt_profile_time_for_position(profile, position);
    const double number = mlt_profile_frame_for_position(profile, position);
    const double inSecond = std::fmod(number, mlt_profile_fps(profile));
    static const GlyphPainter::Colour kColours[] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
    const long frame = long(number);
    fill(buffer, kColours[((frame % 3) + 3) % 3]);
    char text[128];
    std::snprintf(text, sizeof text, "%02d:%02d-%.6f(%d)", int(seconds), int(inSecond), seconds, int(number));
    drawTimeCode(buffer, text);
}

int markerGetImage(mlt_frame frame, uint8_t **image, mlt_image_format *format, int *width, int *height, int)
{
    auto producer = static_cast<mlt_producer>(mlt_frame_pop_service(frame));
    producer_marker_s *marker = recordOf(producer);
    mlt_service service = mlt_producer_service(producer);
    mlt_profile profile = mlt_service_profile(service);
    GlslManager *manager = GlslManager::get_instance();
    if (!profile || !manager)
        return 1;
    std::lock_guard<std::mutex> lock(marker->mutex);
    mlt_service_lock(service);
    const int pictureWidth = profile->width;
    const int pictureHeight = profile->height;
    releaseTexture(marker);
    marker->texture = manager->get_texture(pictureWidth, pictureHeight, kGLRGBA, kGLClampToEdge, nullptr);
    auto *framebuffer = marker->texture ? static_cast<MltFramebuffer *>(marker->texture->typeRef) : nullptr;
    if (MltPixelBuffer *buffer = framebuffer ? framebuffer->pixelBuffer() : nullptr) {
        buffer->lockBaseAddress(0);
        mlt_frame source = mlt_frame_consumer_frame(frame);
        drawFrame(*buffer, profile, mlt_frame_get_position(source ? source : frame));
        buffer->unlockBaseAddress(0);
        framebuffer->updateOpenGLTexture2D();
    }
    mlt_properties properties = mlt_producer_properties(producer);
    const int textureWidth = marker->texture ? marker->texture->width : 0;
    const int textureHeight = marker->texture ? marker->texture->height : 0;
    mlt_properties_set_int(properties, "meta.media.width", textureWidth);
    mlt_properties_set_int(properties, "meta.media.height", textureHeight);
    mlt_properties_set_int(properties, "width", textureWidth);
    mlt_properties_set_int(properties, "height", textureHeight);
    mlt_service_unlock(service);
    if (!marker->texture)
        return 1;
    *image = reinterpret_cast<uint8_t *>(marker->texture);
    *format = mlt_image_glsl;
    *width = textureWidth;
    *height = textureHeight;
    lumo_frame_set_texture(frame, marker->texture, "lumo_texture");
    mlt_properties_set_data(mlt_frame_properties(frame), "image", marker->texture, 0, nullptr, nullptr);
    return 0;
}

int markerGetFrame(mlt_producer producer, mlt_frame *frame, int)
{
    *frame = mlt_frame_init(mlt_producer_service(producer));
    if (*frame) {
        mlt_frame_set_position(*frame, mlt_producer_position(producer));
        pass_frame_producer_properites(producer, *frame);
        mlt_frame_push_service(*frame, producer);
        mlt_frame_push_get_image(*frame, markerGetImage);
    }
    mlt_producer_prepare_next(producer);
    return 0;
}

void onProducerNext(mlt_properties properties, mlt_producer producer)
{
    mlt_properties_set_data(properties, "image", nullptr, 0, nullptr, nullptr);
    producer_marker_s *marker = recordOf(producer);
    std::lock_guard<std::mutex> lock(marker->mutex);
    releaseTexture(marker);
}

void onProducerPrepare(mlt_properties, mlt_producer)
{
}

void markerChainNotify(mlt_producer producer, mlt_service_event event, void *value, void *)
{
    producer_marker_s *marker = recordOf(producer);
    if (event == mlt_service_yield_event && value) {
        std::lock_guard<std::mutex> lock(marker->mutex);
        releaseTexture(marker);
    } else if (event == mlt_service_purge_event) {
        mlt_properties_set_data(mlt_producer_properties(producer), "image", nullptr, 0, nullptr, nullptr);
        std::lock_guard<std::mutex> lock(marker->mutex);
        releaseTexture(marker);
    }
}

void markerClose(mlt_producer producer)
{
    producer_marker_s *marker = recordOf(producer);
    {
        std::lock_guard<std::mutex> lock(marker->mutex);
        releaseTexture(marker);
    }
    delete marker;
    producer->child = nullptr;
}

} // namespace

extern "C" {

void *producer_marker_init(mlt_profile profile, mlt_service_type, const char *, const void *arg)
{
    auto *marker = new (std::nothrow) producer_marker_s();
    if (!marker)
        return nullptr;
    mlt_producer producer = mlt_producer_new(profile);
    if (!producer) {
        delete marker;
        return nullptr;
    }
    marker->parent = producer;
    producer->child = marker;
    producer->get_frame = markerGetFrame;
    producer->chain_notify = markerChainNotify;
    producer->close = markerClose;
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set(properties, "resource", static_cast<const char *>(arg));
    mlt_properties_set_int(properties, "filter_policy", 1);
    mlt_properties_set_int(properties, "alpha_format", 1);
    mlt_events_register(properties, "producer-next", nullptr);
    mlt_events_register(properties, "producer-prepare", nullptr);
    mlt_events_listen(properties, producer, "producer-next", reinterpret_cast<mlt_listener>(onProducerNext));
    mlt_events_listen(properties, producer, "producer-prepare", reinterpret_cast<mlt_listener>(onProducerPrepare));
    return producer;
}

} // extern "C"
