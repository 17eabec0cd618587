#include "DNGImageProducer.h"

#include "ConfigExportSize.h"
#include "DNGBufferParser.h"
#include "DNGCollectorProperty.h"
#include "DNGJpegCodec.h"
#include "DNGTextureMaker.h"
#include "DNGUtil.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "platform_producer_utils.h"

#include <chrono>
#include <cstdlib>
#include <new>

namespace dng {

namespace {

// The source name and lines the producer's messages have always carried; log readers match them.
constexpr char kSourceName[] = "producer_dng_image";
constexpr int kInitFailedLine = 552;
constexpr int kLeftJpegLine = 593;
constexpr int kAttitudeLine = 303;
constexpr int kCalibrationLine = 307;

constexpr int kOutTexFormatRgba16ui = 36214;
constexpr int kPanoramaSubtype = 4; // mlt_producer_photo_panorama
constexpr int kVideoCount = 2;
constexpr uint64_t kMaskSide = 1920;
// The demosaic filter does not read the stored length of its vectors.
constexpr int kVectorLength = 8;

template <typename T>
void deleteVector(void* vector)
{
    delete static_cast<std::vector<T>*>(vector);
}

template <typename T>
void setVector(mlt_properties properties, const char* name, const std::vector<T>& values)
{
    auto* copy = new (std::nothrow) std::vector<T>(values);
    if (copy)
        mlt_properties_set_data(properties, name, copy, kVectorLength, deleteVector<T>, nullptr);
}

void ignoreEvent(mlt_properties, void*)
{
}

DNGBufferParser::Endian endianOf(const DNGReader& reader)
{
    return reader.isBigEdian() ? DNGBufferParser::Endian::Big : DNGBufferParser::Endian::Little;
}

DNGMask maskOf(const CustomTagData& tag)
{
    DNGMask mask;
    mask.mask = tag.payload;
    mask.width = kMaskSide;
    mask.height = kMaskSide;
    mask.channels = 1;
    return mask;
}

bool isExported(DNGPanoType type)
{
    return type == DNGPanoType::ExportedFlat || type == DNGPanoType::ExportedEquirect;
}

DNGImageProducer* childOf(mlt_producer producer)
{
    return producer ? static_cast<DNGImageProducer*>(producer->child) : nullptr;
}

} // namespace

mlt_producer DNGImageProducer::create(mlt_profile profile, const char* resource)
{
    void* block = std::calloc(1, sizeof(DNGImageProducer));
    if (!block)
        return nullptr;
    auto* self = new (block) DNGImageProducer();
    // The property bag frees the producer's address: it must be the block's.
    if (static_cast<void*>(&self->parent) != block)
    {
        discard(self);
        return nullptr;
    }
    return self->setUp(profile, resource) ? &self->parent : nullptr;
}

// Before the engine producer exists the block is the caller's to free; afterwards closing the
// producer runs producer_destroy and the bag frees it.
void DNGImageProducer::discard(DNGImageProducer* self)
{
    if (self->parent.child)
    {
        mlt_producer_close(&self->parent);
        return;
    }
    self->~DNGImageProducer();
    std::free(self);
}

bool DNGImageProducer::setUp(mlt_profile profile, const char* resource)
{
    resource_ = resource ? resource : "";
    profile_properties_ = profile ? mlt_profile_properties(profile) : nullptr;
    reader_ = std::make_shared<DNGReader>();
    const DNGPanoType pano_type = reader_->open(resource_) ? reader_->getDNGPanoType() : DNGPanoType::None;
    if (pano_type == DNGPanoType::None)
    {
        discard(this);
        return false;
    }
    if (mlt_producer_init(&parent, this) != 0)
    {
        parent.child = nullptr;
        mlt_log(nullptr, MLT_LOG_ERROR, "[%s:%d]dngproducer init falied", kSourceName, kInitFailedLine);
        discard(this);
        return false;
    }
    mlt_service_set_profile(mlt_producer_service(&parent), profile);
    parent.get_frame = producer_get_frame;
    parent.chain_notify = producer_chain_notify;
    parent.close = producer_destroy;
    dual_fisheye_ = pano_type == DNGPanoType::DualFisheyeRaw;
    setInitProperties(pano_type);
    if (!publishPreviewSize())
    {
        discard(this);
        return false;
    }
    return true;
}

void DNGImageProducer::setInitProperties(DNGPanoType pano_type)
{
    mlt_properties props = properties();
    mlt_properties_set(props, "resource", resource_.c_str());
    mlt_properties_set_int(props, "filter_policy", 1);
    mlt_properties_set_double(props, "aspect_ratio", 1.0);
    mlt_properties_set_int(props, "progressive", 1);
    mlt_properties_set_int(props, "alpha_format", 1);
    mlt_properties_set_int(props, "meta.media.video_count", kVideoCount);
    apply_opengl_common_properties(&parent);
    mlt_properties_set_int(props, "producer_subtype", kPanoramaSubtype);
    mlt_events_register(props, "producer-update", nullptr);
    for (const char* event : {"producer-next", "producer-prepare", "producer-update"})
        mlt_events_listen(props, this, event, reinterpret_cast<mlt_listener>(ignoreEvent));

    thumbnail_ = reader_->readThumbnail(ImageType::Thumbnail);
    mlt_properties_set_data(props, "dng.thumbnail.data", thumbnail_.bytes.data(), 0, nullptr, nullptr);
    mlt_properties_set_int(props, "dng.thumbnail.width", thumbnail_.width);
    mlt_properties_set_int(props, "dng.thumbnail.height", thumbnail_.height);
    mlt_properties_set(props, "dng.thumbnail.img_format", thumbnail_.format.c_str());
    const auto [raw_width, raw_height] = reader_->readRawSize(0, 0);
    mlt_properties_set_int(props, "dng.raw.width", static_cast<int>(raw_width));
    mlt_properties_set_int(props, "dng.raw.height", static_cast<int>(raw_height));

    mlt_properties_set_int(props, "is_dng_pano", dual_fisheye_ ? 1 : 0);
    mlt_properties_set_int(props, "is_dng", 1);
    mlt_properties_set_int(props, "sidedata.spherical", pano_type == DNGPanoType::ExportedEquirect ? 1 : 0);
}

// The preview of a dual-fisheye raw is both lens pictures side by side.
bool DNGImageProducer::publishPreviewSize()
{
    mlt_properties props = properties();
    if (!dual_fisheye_)
    {
        const ThumbnailInfo preview = reader_->readThumbnail(ImageType::FullSizePreview);
        mlt_properties_set_int(props, "dng.preview.width", preview.width);
        mlt_properties_set_int(props, "dng.preview.height", preview.height);
        return true;
    }
    const CustomTagData left = reader_->readCustomTag(kTagLeftLensJpeg);
    int width = 0;
    int height = 0;
    if (!DNGJpegCodec::readSize(left.payload.data(), left.payload.size(), width, height))
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[%s:%d]left jpeg is null", kSourceName, kLeftJpegLine);
        return false;
    }
    mlt_properties_set_int(props, "dng.preview.width", width * 2);
    mlt_properties_set_int(props, "dng.preview.height", height);
    return true;
}

// ---- frames ----------------------------------------------------------------------------------

int DNGImageProducer::producer_get_frame(mlt_producer producer, mlt_frame* frame, int)
{
    DNGImageProducer* self = childOf(producer);
    if (!self || !frame)
        return 1;
    return self->getFrame(frame);
}

int DNGImageProducer::getFrame(mlt_frame* frame)
{
    *frame = mlt_frame_init(mlt_producer_service(&parent));
    if (*frame)
    {
        mlt_frame_set_position(*frame, mlt_producer_position(&parent));
        if (!mlt_properties_get_int(properties(), "video_off"))
        {
            setDisableKeys(*frame);
            pass_frame_producer_properites(&parent, *frame);
            mlt_frame_push_service(*frame, &parent);
            mlt_frame_push_get_image(*frame, producer_get_image);
        }
        mlt_properties_set_position(mlt_frame_properties(*frame), "_original_position", mlt_producer_frame(&parent));
    }
    mlt_producer_prepare_next(&parent);
    return 0;
}

// A DNG export renders raw samples: blending, normalising and colour conversion would change them.
void DNGImageProducer::setDisableKeys(mlt_frame frame)
{
    if (reader_->deviceType() != DeviceType::DualFisheyeCamera)
        return;
    const DNGPanoType pano_type = reader_->getDNGPanoType();
    bool export_render = false;
    if (pano_type == DNGPanoType::DualFisheyeRaw)
    {
        const mlt_profile profile = mlt_service_profile(mlt_producer_service(&parent));
        export_render = profile && profile->is_preview == 0 &&
                        mlt_properties_get_int(mlt_profile_properties(profile), "consumer_export_dng") != 0;
    }
    else if (isExported(pano_type))
    {
        export_render = !preview_render_ && dng_export_;
    }
    if (!export_render)
        return;
    mlt_properties props = mlt_frame_properties(frame);
    for (const char* key : {"disable_blend", "disable_normalize", "disable_csc"})
        mlt_properties_set_int(props, key, 1);
}

void DNGImageProducer::producer_chain_notify(mlt_producer, mlt_service_event, void*, void*)
{
}

// ---- images ----------------------------------------------------------------------------------

int DNGImageProducer::producer_get_image(mlt_frame frame, uint8_t** image, mlt_image_format* format, int* width,
                                         int* height, int)
{
    DNGImageProducer* self = childOf(static_cast<mlt_producer>(mlt_frame_pop_service(frame)));
    if (!self)
        return -1;
    return self->getImage(frame, image, format, width, height);
}

void DNGImageProducer::refreshMode()
{
    if (const mlt_profile profile = mlt_service_profile(mlt_producer_service(&parent)))
    {
        preview_render_ = profile->is_preview != 0;
        dng_export_ = mlt_properties_get_int(mlt_profile_properties(profile), "consumer_export_dng") != 0;
    }
    view_index_ = mlt_properties_get_int(properties(), "meta.media.video_index");
}

int DNGImageProducer::getImage(mlt_frame frame, uint8_t** image, mlt_image_format* format, int* width, int* height)
{
    std::lock_guard guard(lock_);
    refreshMode();
    const auto started = std::chrono::steady_clock::now();
    if (image)
        *image = nullptr;
    const bool timed = !preview_render_;
    const DNGPanoType pano_type = reader_->getDNGPanoType();
    if (reader_->deviceType() == DeviceType::DualFisheyeCamera)
    {
        if (pano_type == DNGPanoType::DualFisheyeRaw)
            answer(image, format, width, height, dualFisheyeImage(frame));
        else if (isExported(pano_type))
            answer(image, format, width, height, exportedImage(frame));
    }
    if (timed)
    {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        mlt_log(nullptr, MLT_LOG_ERROR, "producer_dng cost %lld ms", static_cast<long long>(elapsed.count()));
    }
    return 0;
}

void DNGImageProducer::answer(uint8_t** image, mlt_image_format* format, int* width, int* height,
                              glsl_texture_s* texture)
{
    if (image)
        *image = reinterpret_cast<uint8_t*>(texture);
    if (format)
        *format = mlt_image_glsl;
    if (width)
        *width = mlt_properties_get_int(properties(), "width");
    if (height)
        *height = mlt_properties_get_int(properties(), "height");
}

glsl_texture_s* DNGImageProducer::texture(const char* key)
{
    return textures_[key];
}

// The consumer frame carries the record too, for the consumer that writes the still.
void DNGImageProducer::putCollector(mlt_frame frame, bool on_consumer_frame)
{
    DNGCollectorProperty::set(mlt_frame_properties(frame), collector_);
    if (on_consumer_frame)
        DNGCollectorProperty::set(mlt_frame_properties(mlt_frame_consumer_frame(frame)), collector_);
}

glsl_texture_s* DNGImageProducer::dualFisheyeImage(mlt_frame frame)
{
    mlt_properties frame_properties = mlt_frame_properties(frame);
    if (first_)
    {
        first_ = false;
        xmp_ = reader_->readXmp();
        if (dng_export_)
        {
            mlt_properties_set_int(profile_properties_, "out_tex_format", kOutTexFormatRgba16ui);
            cfa_pattern_ = reader_->readCFA();
        }
        processImage();
        if (view_index_ == 0 && !collector_)
            makeCollector();
    }
    if (view_index_ == 0)
    {
        putCollector(frame, !preview_render_);
        mlt_properties_set_int(frame_properties, "is_dng_pano", dual_fisheye_ ? 1 : 0);
    }
    const char* chosen = nullptr;
    const char* second = nullptr;
    if (dng_export_)
    {
        setDemosaicKeys(frame_properties);
        chosen = view_index_ != 0 ? kRawRight : kRawLeft;
        second = kRawRight;
    }
    else
    {
        chosen = view_index_ != 0 ? kSrgbRight : kSrgbLeft;
        second = kSrgbRight;
    }
    if (glsl_texture_s* other = texture(second))
        mlt_properties_set_data(frame_properties, "lumo_texture_2", other, 0, nullptr, nullptr);
    return texture(chosen);
}

void DNGImageProducer::makeCollector()
{
    collector_ = std::make_shared<DNGMetaCollector>();
    collector_->panoType = static_cast<int32_t>(DNGPanoType::DualFisheyeRaw);
    collector_->deviceType = static_cast<int32_t>(DeviceType::DualFisheyeCamera);
    collector_->leftMask = maskOf(reader_->readCustomTag(kTagLeftLensMask));
    collector_->rightMask = maskOf(reader_->readCustomTag(kTagRightLensMask));
    collector_->captureMetadata = DNGUtil::readMetadataFromXmp(xmp_);
    collector_->sourcePath = resource_;
    collector_->dngExport = dng_export_;
    if (dng_export_)
    {
        collector_->srgbLeft = texture(kSrgbLeft);
        collector_->srgbRight = texture(kSrgbRight);
        collector_->rawMetadata = DNGUtil::readRawMetadataFromXmp(xmp_);
        collector_->asShotNeutral = reader_->readAsShotNeutral();
        collector_->exposureCompensation = reader_->readExposureCompensation();
        collector_->blackLevel = reader_->readBlackLevel();
        collector_->whiteLevel = reader_->readWhiteLevel();
    }
    readCalibration();
}

// Parse failures leave the fields zero and the render goes on.
void DNGImageProducer::readCalibration()
{
    const DNGBufferParser::Endian endian = endianOf(*reader_);
    const std::vector<uint8_t> attitude = reader_->readCustomTag(kTagDeviceAttitude).payload;
    if (DNGBufferParser::parse_device_attitude(attitude.data(), attitude.size(), endian, collector_->attitude) !=
        DNGBufferParser::ReadError::Ok)
        mlt_log(nullptr, MLT_LOG_ERROR, "[%s:%d]parse_device_attitude error", kSourceName, kAttitudeLine);
    const std::vector<uint8_t> calibration = reader_->readCustomTag(kTagPanoCalibration).payload;
    if (DNGBufferParser::parse_pano_cali_info(calibration.data(), calibration.size(), endian, collector_->cali) !=
        DNGBufferParser::ReadError::Ok)
        mlt_log(nullptr, MLT_LOG_ERROR, "[%s:%d]parse_pano_cali_info error", kSourceName, kCalibrationLine);
}

void DNGImageProducer::setDemosaicKeys(mlt_properties frame_properties)
{
    // A producer whose first request asked for the second view has no record: its vectors are empty.
    const DNGMetaCollector empty;
    const DNGMetaCollector& record = collector_ ? *collector_ : empty;
    setVector(frame_properties, "demosaic.cfa_pattern", cfa_pattern_);
    setVector(frame_properties, "demosaic.awb1", record.asShotNeutral);
    setVector(frame_properties, "demosaic.awb2", record.rawMetadata.secAsShotNeutral);
    setVector(frame_properties, "demosaic.wl", record.whiteLevel);
    setVector(frame_properties, "demosaic.bl", record.blackLevel);
    const DeviceType device = reader_->deviceType();
    if (const auto width = ConfigExportSize::lookup(ConfigExportSize::map_width_size(device),
                                                    mlt_properties_get_int(properties(), "width")))
        mlt_properties_set_int(frame_properties, "demosaic.dst_width", *width);
    if (const auto height = ConfigExportSize::lookup(ConfigExportSize::map_height_size(device),
                                                     mlt_properties_get_int(properties(), "height")))
        mlt_properties_set_int(frame_properties, "demosaic.dst_height", *height);
}

void DNGImageProducer::processImage()
{
    textures_[kSrgbLeft] = DNGTextureMaker::fromJpeg(reader_->readCustomTag(kTagLeftLensJpeg).payload);
    textures_[kSrgbRight] = DNGTextureMaker::fromJpeg(reader_->readCustomTag(kTagRightLensJpeg).payload);
    bool raw_made = false;
    if (dng_export_)
    {
        // One strip per lens.
        const std::vector<RawStripData> strips = reader_->readRawStrips(0, 0);
        if (strips.size() == 2)
        {
            textures_[kRawLeft] =
                DNGTextureMaker::fromPackedRaw(strips[0].bytes.get(), strips[0].size, strips[0].width, strips[0].rows);
            textures_[kRawRight] =
                DNGTextureMaker::fromPackedRaw(strips[1].bytes.get(), strips[1].size, strips[1].width, strips[1].rows);
            raw_made = true;
        }
    }
    publishTextureSize(texture(raw_made ? kRawLeft : kSrgbLeft));
}

void DNGImageProducer::publishTextureSize(glsl_texture_s* sizing)
{
    if (!sizing)
        return;
    mlt_properties props = properties();
    mlt_properties_set_int(props, "meta.media.width", sizing->width);
    mlt_properties_set_int(props, "meta.media.height", sizing->height);
    mlt_properties_set_int(props, "width", sizing->width);
    mlt_properties_set_int(props, "height", sizing->height);
    mlt_properties_set_int(props, "meta.media.rotate", 0);
}

glsl_texture_s* DNGImageProducer::exportedImage(mlt_frame frame)
{
    if (first_)
    {
        first_ = false;
        makeExportedTexture(frame);
    }
    if (view_index_ == 0)
    {
        mlt_properties frame_properties = mlt_frame_properties(frame);
        mlt_properties_set_int(frame_properties, "is_dng_pano", dng_export_ ? 1 : 0);
        mlt_properties_set_int(frame_properties, "input_cylinder_image", dual_fisheye_ ? 1 : 0);
    }
    return texture(kMain);
}

void DNGImageProducer::makeExportedTexture(mlt_frame frame)
{
    if (!dng_export_)
    {
        textures_[kMain] = DNGTextureMaker::fromJpeg(reader_->readThumbnail(ImageType::FullSizePreview).bytes);
        publishTextureSize(texture(kMain));
        return;
    }
    const std::vector<RawStripData> strips = reader_->readRawStrips(0, 0);
    collector_ = std::make_shared<DNGMetaCollector>();
    collector_->panoType = static_cast<int32_t>(reader_->getDNGPanoType());
    collector_->deviceType = static_cast<int32_t>(DeviceType::DualFisheyeCamera);
    collector_->sourcePath = resource_;
    collector_->dngExport = dng_export_;
    putCollector(frame, true);
    mlt_properties_set_int(profile_properties_, "out_tex_format", kOutTexFormatRgba16ui);
    if (strips.empty() || strips.front().size == 0)
        return;
    // Strips hold whole rows; the last one may be shorter than the others, and only its rows
    // belong to the picture.
    const uint64_t row_bytes = uint64_t{strips.front().width} * 6;
    std::vector<uint8_t> joined;
    uint32_t rows = 0;
    for (const RawStripData& strip : strips)
    {
        const uint64_t bytes = std::min<uint64_t>(strip.size, row_bytes * strip.rows);
        joined.insert(joined.end(), strip.bytes.get(), strip.bytes.get() + bytes);
        rows += strip.rows;
    }
    textures_[kMain] = DNGTextureMaker::fromRgb16(joined.data(), joined.size(), strips.front().width, rows);
    publishTextureSize(texture(kMain));
}

// ---- close -----------------------------------------------------------------------------------

void DNGImageProducer::producer_destroy(mlt_producer producer)
{
    if (DNGImageProducer* self = childOf(producer))
        self->destroy();
}

void DNGImageProducer::destroy()
{
    {
        std::lock_guard guard(lock_);
        for (auto& [key, texture] : textures_)
            DNGTextureMaker::release(texture);
        textures_.clear();
    }
    parent.child = nullptr;
    this->~DNGImageProducer();
}

} // namespace dng

extern "C" {

void* producer_image_dng_init(mlt_profile profile, mlt_service_type, const char*, const void* resource)
{
    return dng::DNGImageProducer::create(profile, static_cast<const char*>(resource));
}

} // extern "C"
