#include "TarvoVideoFormatDescription.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

constexpr uint32_t fourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

// FFmpeg keeps container tags with the first character in the lowest byte.
uint32_t fromCodecTag(uint32_t tag)
{
    return ((tag & 0xFF) << 24) | ((tag & 0xFF00) << 8) | ((tag >> 8) & 0xFF00) | (tag >> 24);
}

} // namespace

std::shared_ptr<TarvoVideoFormatDescription> TarvoVideoFormatDescription::createFromCodecParameters(
    const AVCodecParameters *parameters)
{
    if (!parameters || parameters->codec_id == AV_CODEC_ID_NONE || parameters->width <= 0 || parameters->height <= 0)
        return nullptr;
    auto description = std::make_shared<TarvoVideoFormatDescription>();
    description->codecId = parameters->codec_id;
    description->codecType = fromCodecTag(parameters->codec_tag);
    description->width = parameters->width;
    description->height = parameters->height;
    if (parameters->extradata && parameters->extradata_size > 0)
        description->configuration.assign(parameters->extradata, parameters->extradata + parameters->extradata_size);
    description->colorPrimaries = parameters->color_primaries;
    description->transferFunction = parameters->color_trc;
    description->yCbCrMatrix = parameters->color_space;
    description->colorRange = parameters->color_range;
    return description;
}

std::shared_ptr<TarvoVideoFormatDescription> TarvoVideoFormatDescription::create(uint32_t codecType, int width,
                                                                                 int height,
                                                                                 const uint8_t *configuration,
                                                                                 size_t size)
{
    int codecId = AV_CODEC_ID_NONE;
    if (codecType == fourCC('a', 'v', 'c', '1'))
        codecId = AV_CODEC_ID_H264;
    else if (codecType == fourCC('h', 'v', 'c', '1'))
        codecId = AV_CODEC_ID_HEVC;
    if (codecId == AV_CODEC_ID_NONE || !configuration || size == 0 || width <= 0 || height <= 0)
        return nullptr;
    auto description = std::make_shared<TarvoVideoFormatDescription>();
    description->codecId = codecId;
    description->codecType = codecType;
    description->width = width;
    description->height = height;
    description->configuration.assign(configuration, configuration + size);
    return description;
}
