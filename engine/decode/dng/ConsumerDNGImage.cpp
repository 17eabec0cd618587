#include "ConsumerDNGImage.h"

#include "DNGCollectorProperty.h"
#include "DNGJpegCodec.h"
#include "DNGRgba16Scaler.h"
#include "DNGSrgbImageLoader.h"
#include "DNGWriterFactory.h"
#include "GlslManager.h"
#include "MTWeakReferenceWrapper.h"
#include "MltContext.h"
#include "MltPixelBuffer.h"
#include "base/PlatformUtils.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace dng {

namespace {

// The source name and lines the consumer's messages have always carried; log readers match them.
constexpr char kSourceName[] = "consumer_dng_image";
constexpr int kPathLine = 175;
constexpr int kLoadLine = 242;

constexpr int kChannels = 4;

using ContextPointer = std::shared_ptr<MltContext>;

void deleteContext(void* context)
{
    delete static_cast<ContextPointer*>(context);
}

void deleteWrapper(void* wrapper)
{
    delete static_cast<MTWeakReferenceWrapper*>(wrapper);
}

// Writes through a temporary file next to the target and a rename, so a failure leaves neither
// a partial file nor a damaged earlier one.
bool writeFileReplacing(const std::string& target, const std::vector<uint8_t>& bytes)
{
    std::string temporary;
    const int fd = tarvo::CreateSiblingFile(target, temporary);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count <= 0)
            break;
        written += size_t(count);
    }
    const bool complete = written == bytes.size() && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (complete && closed && std::rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}

// The rendered texture's pixels as packed rows of four 16-bit samples; empty when the texture
// is not a 16-bit RGBA one. The pixel buffer's rows may be padded.
std::vector<uint16_t> readPixels(glsl_texture_s* texture, int& width, int& height)
{
    GlslManager* manager = GlslManager::get_instance();
    if (!manager)
        return {};
    // What GL rendered reaches the pixel buffer only through this copy.
    manager->update_gl_texture(texture);
    MltPixelBuffer* buffer = manager->get_cvpixelbuffer(texture);
    if (!buffer || buffer->pixelFormat() != kMltPixelFormat_64RGBALE)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[consumer_dng] rendered texture is not 16-bit RGBA");
        return {};
    }
    if (buffer->lockBaseAddress(kMltPixelBufferLock_ReadOnly) != 0)
        return {};
    width = buffer->width();
    height = buffer->height();
    const size_t row_bytes = size_t(width) * kChannels * sizeof(uint16_t);
    std::vector<uint16_t> pixels(size_t(width) * height * kChannels);
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + size_t(y) * width * kChannels, buffer->baseAddress() + size_t(y) * buffer->bytesPerRow(),
                    row_bytes);
    buffer->unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
    return pixels;
}

} // namespace

ConsumerDNGImage::ConsumerDNGImage(std::string target) : target_(std::move(target))
{
}

ConsumerDNGImage* ConsumerDNGImage::of(mlt_consumer consumer)
{
    return consumer ? static_cast<ConsumerDNGImage*>(consumer->child) : nullptr;
}

mlt_consumer ConsumerDNGImage::create(mlt_profile profile, const char* target)
{
    auto* self = new (std::nothrow) ConsumerDNGImage(target ? target : "");
    if (!self)
        return nullptr;
    if (!self->Init(profile))
    {
        delete self;
        return nullptr;
    }
    return self->consumer_;
}

mlt_filter ConsumerDNGImage::find_filter_by_name(mlt_consumer, const char*)
{
    return nullptr;
}

bool ConsumerDNGImage::Init(mlt_profile profile)
{
    consumer_ = mlt_consumer_new(profile);
    if (!consumer_)
        return false;
    consumer_->child = this;
    properties_ = mlt_consumer_properties(consumer_);
    // Without a profile of the caller's the consumer made its own.
    profile = mlt_service_profile(mlt_consumer_service(consumer_));
    if (profile)
    {
        mlt_properties profile_properties = mlt_profile_properties(profile);
        if (mlt_properties_get_int(profile_properties, "consumer_usage") == 0)
            mlt_properties_set_int(profile_properties, "consumer_usage", 1);
        if (!target_.empty())
            mlt_properties_set(profile_properties, "target", target_.c_str());
        mlt_properties_set_int(profile_properties, "consumer_export_dng", 1);
        profile->is_preview = 0;
    }
    DNGConfig config;
    config.kind = DNGConfig::kKindDNGKit;
    writer_ = DNGWriterFactory::CreateDNGWriter(config);
    mlt_properties_set_int(properties_, "buffer", 1);
    mlt_properties_set_int(properties_, "terminate_on_pause", 1);
    mlt_properties_set_int(properties_, "real_time", 0);
    mlt_properties_set_int(properties_, "vframes", 1);
    mlt_properties_set(properties_, "mlt_image_format", "glsl");
    consumer_->start = [](mlt_consumer consumer) { return of(consumer)->Start(); };
    consumer_->stop = [](mlt_consumer consumer) { return of(consumer)->Stop(); };
    consumer_->is_stopped = [](mlt_consumer consumer) {
        return mlt_properties_get_int(mlt_consumer_properties(consumer), "running") == 0 ? 1 : 0;
    };
    consumer_->close = [](mlt_consumer consumer) {
        if (ConsumerDNGImage* self = of(consumer))
            self->Destroy();
    };
    mlt_events_listen(properties_, this, "consumer-thread-started", reinterpret_cast<mlt_listener>(onThreadStarted));
    mlt_events_listen(properties_, this, "consumer-thread-stopped", reinterpret_cast<mlt_listener>(onThreadStopped));
    return true;
}

int ConsumerDNGImage::Start()
{
    std::lock_guard guard(control_);
    if (mlt_properties_get_int(properties_, "running"))
        return 0;
    // A thread of an earlier run that ended by itself has detached already.
    if (thread_ && thread_->joinable() && thread_->get_id() != std::this_thread::get_id())
        thread_->join();
    mlt_properties_set_int(properties_, "running", 1);
    mlt_properties_set_int(properties_, "joined", 0);
    mlt_properties_inc_ref(properties_); // given back by the worker's final close
    try
    {
        thread_ = std::make_shared<std::thread>([this] { ConsumerThread(); });
    }
    catch (const std::exception&)
    {
        mlt_log(properties_, MLT_LOG_ERROR, "[consumer_dng] cannot start the worker thread");
        mlt_properties_set_int(properties_, "running", 0);
        mlt_properties_set_int(properties_, "joined", 1);
        mlt_properties_dec_ref(properties_);
        return 1;
    }
    return 0;
}

// Joining happens outside the lock: the worker ends by stopping the consumer itself.
int ConsumerDNGImage::Stop()
{
    std::shared_ptr<std::thread> thread;
    {
        std::lock_guard guard(control_);
        if (mlt_properties_get_int(properties_, "joined"))
            return 0;
        mlt_properties_set_int(properties_, "running", 0);
        mlt_properties_set_int(properties_, "joined", 1);
        thread = thread_;
    }
    joinOrDetach(thread);
    return 0;
}

void ConsumerDNGImage::joinOrDetach(const std::shared_ptr<std::thread>& thread)
{
    if (!thread || !thread->joinable())
        return;
    if (thread->get_id() == std::this_thread::get_id())
        thread->detach();
    else
        thread->join();
}

void ConsumerDNGImage::Destroy()
{
    mlt_consumer_stop(consumer_);
    joinOrDetach(thread_);
    writer_.reset();
    consumer_->child = nullptr;
    delete this;
}

// ---- the worker ------------------------------------------------------------------------------

void ConsumerDNGImage::ConsumerThread()
{
    mlt_consumer consumer = consumer_;
    mlt_properties properties = properties_;
    spherical_ = mlt_properties_get_int(properties, "need_write_spherical_info") == 1;
    const mlt_profile profile = mlt_service_profile(mlt_consumer_service(consumer));
    bool written = false;
    // Without a size there is nothing to render; the run still ends as every run does.
    if (profile && profile->width > 0 && profile->height > 0)
    {
        const int width = mlt_properties_get_int(properties, "thumb_width");
        const int height = mlt_properties_get_int(properties, "thumb_height");
        thumbnail_width_ = width > 0 ? width : kDefaultThumbnailWidth;
        thumbnail_height_ = height > 0 ? height : kDefaultThumbnailHeight;
        if (mlt_properties_get_int(properties, "running"))
            written = renderOneFrame(profile);
    }
    else
    {
        fail("the profile has no picture size");
    }
    publishResult(written);
    mlt_events_fire(properties, "consumer-thread-stopped", nullptr);
    mlt_consumer_stop(consumer);
    mlt_consumer_stopped(consumer);
    mlt_consumer_close(consumer); // may be the last reference: this object is gone afterwards
}

// The failure of a step, kept for "error"; every step logs its own.
int ConsumerDNGImage::fail(const std::string& error)
{
    if (error_.empty())
        error_ = error;
    return -1;
}

// A stop before anything was written is the host's; anything else that wrote nothing failed.
void ConsumerDNGImage::publishResult(bool written)
{
    const bool stopped = mlt_properties_get_int(properties_, "running") == 0;
    const int result = written ? 0 : stopped ? 1 : 2;
    if (result == 2)
    {
        const std::string error = error_.empty() ? "no still was written to " + target_ : error_;
        mlt_properties_set_data(properties_, "error", strdup(error.c_str()), int(error.size()), std::free, nullptr);
    }
    mlt_properties_set_int(properties_, "_result", result);
}

bool ConsumerDNGImage::renderOneFrame(mlt_profile profile)
{
    mlt_frame frame = mlt_consumer_rt_frame(consumer_);
    if (!frame)
    {
        fail("the drama gave no frame");
        return false;
    }
    mlt_image_format format = mlt_image_glsl;
    uint8_t* image = nullptr;
    int width = profile->width;
    int height = profile->height;
    bool written = false;
    if (mlt_frame_get_image(frame, &image, &format, &width, &height, 0) == 0)
    {
        // Only a GL texture answer carries a texture; any other picture is not the render's.
        if (image && format == mlt_image_glsl)
            written = ProcessFrame(profile, frame, reinterpret_cast<glsl_texture_s*>(image), width, height) == 0;
        else
            written = writeBlackStill(profile);
    }
    else
    {
        fail("the frame could not be rendered");
    }
    mlt_events_fire(properties_, "consumer-frame-show", frame, nullptr);
    mlt_frame_close(frame);
    return written;
}

int ConsumerDNGImage::ProcessFrame(mlt_profile profile, mlt_frame frame, glsl_texture_s* texture, int width,
                                   int height)
{
    const std::shared_ptr<DNGMetaCollector> collector = DNGCollectorProperty::get(mlt_frame_properties(frame));
    if (!collector)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[consumer_dng] frame carries no %s", DNGCollectorProperty::kName);
        return fail("the rendered frame does not come from a DNG");
    }
    if (!writer_ || writer_->Init(collector->sourcePath) != 0)
        return fail("the source DNG " + collector->sourcePath + " cannot be read");
    // The pixel buffer's own size is what its rows hold; the answer's size may be a recorded one.
    const std::vector<uint16_t> pixels = readPixels(texture, width, height);
    if (pixels.empty())
        return fail("the rendered picture is not 16-bit RGBA");
    int result = writeImage(profile, pixels.data(), width, height);
    if (addPreviews() != 0)
        return -1;
    writer_->RegisterXMPNamespace(kGPanoNamespace, "GPano");
    writer_->SetXMPData(kGPanoNamespace, "CaptureSoftware", "GPanoExport");
    writer_->SetXMPData(kGPanoNamespace, "ProjectionType", spherical_ ? "equirectangular" : "");
    if (writer_->Write(target_) != 0)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[consumer_dng] writing %s failed", target_.c_str());
        result = fail("cannot write " + target_);
    }
    writer_.reset();
    return result;
}

int ConsumerDNGImage::writeImage(mlt_profile profile, const uint16_t* pixels, int width, int height)
{
    RawImageConfig config;
    config.format = PixelFormat::RGBA16;
    if (width == profile->width && height == profile->height)
    {
        config.data = pixels;
        config.width = uint32_t(width);
        config.height = uint32_t(height);
        return writer_->SetRawData(config);
    }
    DNGRgba16Scaler::Size scaled;
    const std::vector<uint16_t> fitted =
        DNGRgba16Scaler::scaleKeepAspect(pixels, width, height, profile->width, profile->height, scaled);
    if (fitted.empty())
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[consumer_dng] mac_scale_rgba16_keep_aspect failed");
        return fail("the picture cannot be scaled to the profile's size");
    }
    config.data = fitted.data();
    config.width = uint32_t(scaled.width);
    config.height = uint32_t(scaled.height);
    return writer_->SetRawData(config);
}

int ConsumerDNGImage::addPreviews()
{
    const char* path = mlt_properties_get(properties_, "dng_srgb_path");
    if (!path)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[%s:%d]path is null", kSourceName, kPathLine);
        return fail("no sRGB image (\"dng_srgb_path\") was given");
    }
    DNGSrgbImages images;
    if (!DNGSrgbImageLoader::loadAndEncode(path, thumbnail_width_, thumbnail_height_, kJpegQuality, images) ||
        images.fullSize.empty())
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[%s:%d]%s image load/encode failed", kSourceName, kLoadLine, path);
        return fail(std::string("the sRGB image ") + path + " cannot be read");
    }
    if (!images.thumbnail.empty())
    {
        ThumbnailConfig thumbnail;
        thumbnail.data = images.thumbnail.data();
        thumbnail.size = uint32_t(images.thumbnail.size());
        thumbnail.width = uint32_t(thumbnail_width_);
        thumbnail.height = uint32_t(thumbnail_height_);
        thumbnail.encoding = ThumbnailConfig::kEncodingJpeg;
        thumbnail.primary = true;
        writer_->SetThumbnail(thumbnail);
    }
    SrgbImageConfig full_size;
    full_size.data = images.fullSize.data();
    full_size.size = uint32_t(images.fullSize.size());
    full_size.width = uint32_t(images.width);
    full_size.height = uint32_t(images.height);
    writer_->SetSrgbImage(full_size);
    return 0;
}

bool ConsumerDNGImage::writeBlackStill(mlt_profile profile)
{
    DNGRgbaImage black;
    black.width = profile->width;
    black.height = profile->height;
    black.rgba.assign(size_t(black.width) * black.height * kChannels, 0);
    const std::vector<uint8_t> jpeg = DNGJpegCodec::encodeRgba(black, kJpegQuality);
    if (!jpeg.empty() && writeFileReplacing(target_, jpeg))
        return true;
    mlt_log(nullptr, MLT_LOG_ERROR, "[consumer_dng] writing the black still %s failed", target_.c_str());
    fail("cannot write " + target_);
    return false;
}

// ---- the worker's GL context -------------------------------------------------------------------

void ConsumerDNGImage::onThreadStarted(mlt_properties, ConsumerDNGImage* self, void*)
{
    if (!self)
        return;
    auto context = std::make_shared<MltContext>();
    context->useSharegroup(MltContext::sharedMltContext()->context());
    context->useAsCurrentContext();
    auto* wrapper = new MTWeakReferenceWrapper(MTWeakReferenceWrapper::wrapNonretainedObject(context));
    mlt_properties_set_data(self->properties_, "_context", new ContextPointer(std::move(context)), 0, deleteContext,
                            nullptr);
    mlt_properties_set_data(self->properties_, "_weakContextWrapper", wrapper, 0, deleteWrapper, nullptr);
}

void ConsumerDNGImage::onThreadStopped(mlt_properties, ConsumerDNGImage* self, void*)
{
    if (!self)
        return;
    const mlt_profile profile = mlt_service_profile(mlt_consumer_service(self->consumer_));
    if (profile)
        mlt_events_fire(mlt_profile_properties(profile), "render-context-will-destroyed", nullptr);
    if (mlt_filter manager = mlt_factory_filter(profile, "glsl.manager", nullptr))
    {
        mlt_events_fire(mlt_filter_properties(manager), "purge glsl", nullptr);
        mlt_filter_close(manager);
    }
    // The worker ends next; a context left current on it could never be destroyed.
    MltContext::clearCurrentContext();
}

} // namespace dng

extern "C" {

void* consumer_dng_image_init(mlt_profile profile, mlt_service_type, const char*, const void* target)
{
    return dng::ConsumerDNGImage::create(profile, static_cast<const char*>(target));
}

} // extern "C"
