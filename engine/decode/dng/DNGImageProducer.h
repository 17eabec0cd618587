// The engine producer of DNG stills (service "dng"): the 360 camera's dual-fisheye raw photos
// and the DNGs this system exports. Frames carry GL textures: sRGB ones from the embedded
// JPEGs for previews and ordinary exports, 16-bit raw ones with the demosaic parameters when
// the DNG consumer renders (the profile's "consumer_export_dng"). The photo's metadata goes
// onto the frames as one shared DNGMetaCollector.
//
// Everything is made once, at the first image request, and reused by every later frame;
// textures live until the producer closes. Image requests run on the rendering consumer's
// thread, which has a GL context of the engine's share group.
#ifndef ENGINE_DECODE_DNG_DNG_IMAGE_PRODUCER_H
#define ENGINE_DECODE_DNG_DNG_IMAGE_PRODUCER_H

#include "DNGMetaCollector.h"
#include "DNGReader.h"
#include "DNGTypes.h"
#include "glsl_texture.h"
#include "mlt_producer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" {

// The producer for the DNG at resource, or null when the file is not a DNG this producer
// serves (the loader then tries the next service) or it cannot be set up.
void* producer_image_dng_init(mlt_profile profile, mlt_service_type type, const char* id, const void* resource);

} // extern "C"

namespace dng {

class DNGImageProducer
{
public:
    static constexpr const char kSrgbLeft[] = "srgb_left";
    static constexpr const char kSrgbRight[] = "srgb_right";
    static constexpr const char kRawLeft[] = "raw_left";
    static constexpr const char kRawRight[] = "raw_right";
    static constexpr const char kMain[] = "main";

    static mlt_producer create(mlt_profile profile, const char* resource);

    // The engine producer comes first: the object is the producer, and the property bag frees
    // the whole block when the last reference goes.
    mlt_producer_s parent{};

private:
    DNGImageProducer() = default;
    ~DNGImageProducer() = default;

    static void discard(DNGImageProducer* self);
    bool setUp(mlt_profile profile, const char* resource);
    bool publishPreviewSize();
    void setInitProperties(DNGPanoType pano_type);

    static int producer_get_frame(mlt_producer producer, mlt_frame* frame, int index);
    static int producer_get_image(mlt_frame frame, uint8_t** image, mlt_image_format* format, int* width,
                                  int* height, int writable);
    static void producer_chain_notify(mlt_producer producer, mlt_service_event event, void* value, void* other);
    static void producer_destroy(mlt_producer producer);

    int getFrame(mlt_frame* frame);
    void setDisableKeys(mlt_frame frame);
    int getImage(mlt_frame frame, uint8_t** image, mlt_image_format* format, int* width, int* height);
    void refreshMode();
    glsl_texture_s* dualFisheyeImage(mlt_frame frame);
    glsl_texture_s* exportedImage(mlt_frame frame);
    void makeCollector();
    void readCalibration();
    void processImage();
    void makeExportedTexture(mlt_frame frame);
    void setDemosaicKeys(mlt_properties frame_properties);
    void putCollector(mlt_frame frame, bool on_consumer_frame);
    void publishTextureSize(glsl_texture_s* texture);
    glsl_texture_s* texture(const char* key);
    void answer(uint8_t** image, mlt_image_format* format, int* width, int* height, glsl_texture_s* texture);
    void destroy();

    mlt_properties properties() { return &parent.parent.parent; }

    std::mutex lock_;
    mlt_properties profile_properties_ = nullptr;
    bool first_ = true;
    std::map<std::string, glsl_texture_s*> textures_;
    std::shared_ptr<DNGReader> reader_;
    std::shared_ptr<DNGMetaCollector> collector_;
    ThumbnailInfo thumbnail_;
    std::string resource_;
    // Written by image requests, read by get_frame on the caller's thread.
    std::atomic<bool> preview_render_{false};
    std::atomic<bool> dng_export_{false};
    int32_t view_index_ = 0;
    std::vector<uint8_t> cfa_pattern_;
    bool dual_fisheye_ = false;
    std::string xmp_;
};

} // namespace dng

#endif
