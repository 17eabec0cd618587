// The engine consumer that exports one frame of a drama as a DNG still (service "dng"). It
// asks the profile for a DNG export ("consumer_export_dng"), so the DNG producer hands out raw
// textures and the demosaic path renders 16-bit RGBA; the worker thread renders one frame in a
// GL context of its own and writes the DNG through the DNG writer: the source DNG's metadata
// (from the frame's DNGMetaCollector), the pixels as a linear RGB image, a thumbnail and the
// full-size preview from the host's sRGB file ("dng_srgb_path") and the GPano properties.
//
// The host creates it with the target path, sets its properties, connects it and starts it;
// start takes a reference that the worker gives back when it is done, so the host may close
// its own at once. One consumer writes one file. The host learns the outcome from "_result" when
// the worker stops ("consumer-thread-stopped", "consumer-stopped"): 0 written, 1 stopped before
// writing, 2 failed, with the failure in words as the data property "error".
#ifndef ENGINE_DECODE_DNG_CONSUMER_DNG_IMAGE_H
#define ENGINE_DECODE_DNG_CONSUMER_DNG_IMAGE_H

#include "IDNGWriter.h"
#include "glsl_texture.h"
#include "mlt_consumer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

extern "C" {

// The consumer writing to target, or null when the engine consumer cannot be made.
void* consumer_dng_image_init(mlt_profile profile, mlt_service_type type, const char* id, const void* target);

} // extern "C"

namespace dng {

class ConsumerDNGImage
{
public:
    static constexpr int32_t kDefaultThumbnailWidth = 1920;
    static constexpr int32_t kDefaultThumbnailHeight = 960;
    static constexpr int kJpegQuality = 80;
    static constexpr const char kGPanoNamespace[] = "http://ns.google.com/photos/1.0/panorama/";

    static mlt_consumer create(mlt_profile profile, const char* target);
    // The consumer has no filters of its own to look up.
    static mlt_filter find_filter_by_name(mlt_consumer consumer, const char* name);

private:
    explicit ConsumerDNGImage(std::string target);

    bool Init(mlt_profile profile);
    int Start();
    int Stop();
    void Destroy();
    void ConsumerThread();
    // True when a file was written; false with error_ set otherwise.
    bool renderOneFrame(mlt_profile profile);
    // Records the failure for "error" and gives the -1 of a failed step.
    int fail(const std::string& error);
    void publishResult(bool written);
    int ProcessFrame(mlt_profile profile, mlt_frame frame, glsl_texture_s* texture, int width, int height);
    int writeImage(mlt_profile profile, const uint16_t* pixels, int width, int height);
    int addPreviews();
    bool writeBlackStill(mlt_profile profile);
    void joinOrDetach(const std::shared_ptr<std::thread>& thread);

    static ConsumerDNGImage* of(mlt_consumer consumer);
    static void onThreadStarted(mlt_properties owner, ConsumerDNGImage* self, void*);
    static void onThreadStopped(mlt_properties owner, ConsumerDNGImage* self, void*);

    mlt_consumer consumer_ = nullptr;
    mlt_properties properties_ = nullptr;
    std::shared_ptr<std::thread> thread_;
    std::string target_;
    std::shared_ptr<IDNGWriter> writer_;
    int32_t thumbnail_width_ = kDefaultThumbnailWidth;
    int32_t thumbnail_height_ = kDefaultThumbnailHeight;
    bool spherical_ = false;
    std::string error_; // the worker's failure, in words
    // Start and Stop change "running", "joined" and the thread together.
    std::mutex control_;
};

} // namespace dng

#endif
