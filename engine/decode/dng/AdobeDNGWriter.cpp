#include "AdobeDNGWriter.h"

#include "DNGImageFileWriter.h"
#include "DNGJpegPreview.h"
#include "DNGKitError.h"
#include "DNGLinearImage.h"
#include "DNGNegative.h"
#include "XmpNamespaceRegistry.h"
#include "mlt_log.h"

#include <functional>
#include <mutex>
#include <optional>
#include <typeindex>
#include <unordered_map>

namespace dng {

namespace {

constexpr char kApplicationName[] = "Studio";
constexpr char kThumbnailSettingsName[] = "Default";
constexpr char kFullSizeSettingsName[] = "full size";
constexpr char kTiffNamespace[] = "http://ns.adobe.com/tiff/1.0/";
constexpr char kPhotometricProperty[] = "PhotometricInterpretation";
constexpr char kPhotometricLinearRaw[] = "34892";

DNGJpegPreview makePreview(bool primary, const char* settings_name, const uint8_t* data, uint32_t width,
                           uint32_t height, uint32_t size)
{
    DNGJpegPreview preview;
    preview.primary = primary;
    preview.application_name = kApplicationName;
    preview.settings_name = settings_name;
    preview.width = width;
    preview.height = height;
    if (data)
        preview.jpeg.assign(data, data + size);
    return preview;
}

} // namespace

class AdobeDNGWriter::Impl
{
public:
    using Handler = std::function<void(const std::string&, const std::string&, const std::any&)>;

    int32_t init(const std::string& source_path);
    int32_t setThumbnail(const ThumbnailConfig& config);
    int32_t setBlackLevel(const std::vector<int32_t>& levels);
    int32_t setSrgbImage(const SrgbImageConfig& config);
    int32_t setRawData(const RawImageConfig& config);
    int32_t write(const std::string& target_path);
    int32_t registerNamespace(const std::string& uri, const std::string& prefix);
    int32_t setXmpData(const std::string& name_space, const std::string& path, const std::any& value);

private:
    void registerHandlers();
    void setXmpText(const std::string& name_space, const std::string& path, const std::string& text);

    bool initialised_ = false;
    bool raw_set_ = false;
    std::optional<DNGNegative> negative_;
    std::optional<DNGLinearImage> image_;
    std::vector<DNGJpegPreview> previews_;
    std::once_flag handlers_once_;
    std::unordered_map<std::type_index, Handler> handlers_;
    std::vector<int32_t> black_level_;
};

int32_t AdobeDNGWriter::Impl::init(const std::string& source_path)
{
    // A first call that failed stays failed: there is no source to write from.
    if (initialised_)
        return negative_ ? 0 : -1;
    initialised_ = true;
    try
    {
        negative_ = DNGNegative::parse(source_path);
        return 0;
    }
    catch (const DNGKitError& error)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] ADOBE DNG SDK Error : %d", error.code());
    }
    catch (...)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] ADOBE DNG SDK Unknown Error");
    }
    return -1;
}

// Only JPEG thumbnails with bytes are embedded; a preview without its image would be unreadable.
int32_t AdobeDNGWriter::Impl::setThumbnail(const ThumbnailConfig& config)
{
    if (config.encoding != ThumbnailConfig::kEncodingJpeg || !config.data || config.size == 0)
    {
        mlt_log(nullptr, MLT_LOG_DEBUG, "[dng-debug] thumbnail not embedded (encoding %d, %u bytes)",
                config.encoding, config.size);
        return 0;
    }
    previews_.push_back(makePreview(config.primary, kThumbnailSettingsName, config.data, config.width,
                                    config.height, config.size));
    return 0;
}

int32_t AdobeDNGWriter::Impl::setBlackLevel(const std::vector<int32_t>& levels)
{
    black_level_ = levels;
    return 0;
}

int32_t AdobeDNGWriter::Impl::setSrgbImage(const SrgbImageConfig& config)
{
    previews_.push_back(makePreview(false, kFullSizeSettingsName, config.data, config.width, config.height,
                                    config.size));
    return 0;
}

int32_t AdobeDNGWriter::Impl::setRawData(const RawImageConfig& config)
{
    try
    {
        if (!negative_)
            throw DNGKitError(DNGKitError::kNotReady, "no source");
        image_ = DNGLinearImage::fromRgba(config);
        negative_->xmp().setProperty(kTiffNamespace, kPhotometricProperty, kPhotometricLinearRaw);
        raw_set_ = true;
        return 0;
    }
    catch (const DNGKitError& error)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] DNG Error: %d", error.code());
    }
    catch (...)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] DNG Error: %d", static_cast<int32_t>(DNGKitError::kUnknown));
    }
    return -1;
}

int32_t AdobeDNGWriter::Impl::write(const std::string& target_path)
{
    if (!raw_set_ || !negative_ || !image_)
        return -1;
    try
    {
        DNGImageFileWriter::write(target_path, *negative_, *image_, previews_);
        return 0;
    }
    catch (const std::exception& error)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] ADOBE DNG SDK Error: %s", error.what());
    }
    catch (...)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] ADOBE DNG SDK Error: %s", "unknown");
    }
    return -1;
}

int32_t AdobeDNGWriter::Impl::registerNamespace(const std::string& uri, const std::string& prefix)
{
    std::string registered;
    return XmpNamespaceRegistry::global().registerNamespace(uri, prefix, registered) ? 0 : 1;
}

void AdobeDNGWriter::Impl::setXmpText(const std::string& name_space, const std::string& path, const std::string& text)
{
    if (!negative_)
        return;
    if (!negative_->xmp().setProperty(name_space, path, text))
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] XMP property %s of %s not set", path.c_str(), name_space.c_str());
}

void AdobeDNGWriter::Impl::registerHandlers()
{
    handlers_[typeid(int32_t)] = [this](const std::string& ns, const std::string& path, const std::any& value) {
        setXmpText(ns, path, std::to_string(std::any_cast<int32_t>(value)));
    };
    handlers_[typeid(std::string)] = [this](const std::string& ns, const std::string& path, const std::any& value) {
        setXmpText(ns, path, std::any_cast<const std::string&>(value));
    };
    handlers_[typeid(const char*)] = [this](const std::string& ns, const std::string& path, const std::any& value) {
        const char* text = std::any_cast<const char*>(value);
        setXmpText(ns, path, text ? text : "");
    };
    handlers_[typeid(bool)] = [this](const std::string& ns, const std::string& path, const std::any& value) {
        setXmpText(ns, path, std::any_cast<bool>(value) ? "True" : "False");
    };
}

int32_t AdobeDNGWriter::Impl::setXmpData(const std::string& name_space, const std::string& path, const std::any& value)
{
    std::call_once(handlers_once_, [this] { registerHandlers(); });
    const auto handler = handlers_.find(value.type());
    if (handler != handlers_.end())
        handler->second(name_space, path, value);
    return 0;
}

AdobeDNGWriter::AdobeDNGWriter() : impl_(std::make_unique<Impl>())
{
}

AdobeDNGWriter::~AdobeDNGWriter() = default;

int32_t AdobeDNGWriter::Init(const std::string& sourcePath)
{
    return impl_->init(sourcePath);
}

int32_t AdobeDNGWriter::SetThumbnail(const ThumbnailConfig& config)
{
    return impl_->setThumbnail(config);
}

int32_t AdobeDNGWriter::SetBlackLevel(const std::vector<int32_t>& levels)
{
    return impl_->setBlackLevel(levels);
}

int32_t AdobeDNGWriter::SetSrgbImage(const SrgbImageConfig& config)
{
    return impl_->setSrgbImage(config);
}

int32_t AdobeDNGWriter::SetRawData(const RawImageConfig& config)
{
    return impl_->setRawData(config);
}

int32_t AdobeDNGWriter::Write(const std::string& targetPath)
{
    return impl_->write(targetPath);
}

int32_t AdobeDNGWriter::RegisterXMPNamespace(const std::string& uri, const std::string& prefix)
{
    return impl_->registerNamespace(uri, prefix);
}

int32_t AdobeDNGWriter::SetXMPData(const std::string& nameSpace, const std::string& path, std::any value)
{
    return impl_->setXmpData(nameSpace, path, value);
}

} // namespace dng
