#include "MediaFileInfoBuilder.h"

#include "MovContainerAtoms.h"
#include "StreamOrientation.h"

#include "SingleMask.h"
#include "base/tarvo_log.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kProbeEntries = 3;

void fillCommon(MltStreamFormat& format, const AVStream* stream)
{
    format.streamIndex = stream->index;
    if (stream->time_base.den != 0)
        format.timeBase = TarvoRational{stream->time_base.num, stream->time_base.den};
    format.duration = stream->duration == AV_NOPTS_VALUE ? 0 : stream->duration;
    format.startTime = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    format.durationSeconds = format.timeBase.den != 0
                                 ? double(format.duration) * double(format.timeBase.num) / double(format.timeBase.den)
                                 : 0.0;
}

int bitDepthOf(int pixelFormat)
{
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(pixelFormat));
    if (descriptor == nullptr || descriptor->nb_components == 0 || descriptor->comp[0].depth == 0)
        return 8;
    return descriptor->comp[0].depth;
}

} // namespace

MediaFileInfoBuilder::MediaFileInfoBuilder(AVFormatContext* context, const AVDictionary* metadata,
                                           std::shared_ptr<MovContainerAtoms> atoms, IndexSource indexSource)
    : context_(context), metadata_(metadata), atoms_(std::move(atoms)), indexSource_(std::move(indexSource))
{
}

int32_t MediaFileInfoBuilder::parseHex32(const std::string& text)
{
    size_t i = 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        i = 2;
    uint64_t value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = char(std::tolower(static_cast<unsigned char>(text[i])));
        value = (value << 4) | uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::shared_ptr<MltMediaFileInfo> MediaFileInfoBuilder::build() const
{
    auto info = std::make_shared<MltMediaFileInfo>();
    for (unsigned i = 0; i < context_->nb_streams; ++i) {
        AVStream* stream = context_->streams[i];
        switch (stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                addVideo(*info, stream);
            break;
        case AVMEDIA_TYPE_AUDIO: addAudio(*info, stream); break;
        case AVMEDIA_TYPE_DATA: addData(*info, stream); break;
        default: break;
        }
    }
    addContainerValues(*info);
    info->defaultAudioTrackId = av_find_best_stream(context_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    info->defaultVideoTrackId = av_find_best_stream(context_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    return info;
}

void MediaFileInfoBuilder::addVideo(MltMediaFileInfo& info, AVStream* stream) const
{
    ++info.videoStreamCount;
    auto format = std::make_shared<MltVideoStreamFormat>();
    fillCommon(*format, stream);
    format->width = stream->codecpar->width;
    format->height = stream->codecpar->height;
    format->codecId = int(stream->codecpar->codec_id);
    const AVRational rate = av_guess_frame_rate(context_, stream, nullptr);
    if (rate.num > 0 && rate.den > 0)
        format->frameRate = TarvoRational{rate.num, rate.den};
    format->rotation = StreamOrientation::getRotationFromStream(stream);
    format->properties.SetString("meta.media.scale", StreamOrientation::getScaleFromStream(stream));
    format->bitDepth = bitDepthOf(stream->codecpar->format);
    if (av_stream_get_side_data(stream, AV_PKT_DATA_SPHERICAL, nullptr) != nullptr)
        info.hasSphericalData = true;
    info.videoFormats.push_back(std::move(format));
    addMask(info, stream);
}

void MediaFileInfoBuilder::addAudio(MltMediaFileInfo& info, AVStream* stream) const
{
    ++info.audioStreamCount;
    auto format = std::make_shared<MltAudioStreamFormat>();
    fillCommon(*format, stream);
    format->channels = stream->codecpar->ch_layout.nb_channels;
    format->sampleRate = stream->codecpar->sample_rate;
    format->sampleFormat = stream->codecpar->format;
    format->codecId = int(stream->codecpar->codec_id);
    info.audioFormats.push_back(std::move(format));
}

void MediaFileInfoBuilder::addData(MltMediaFileInfo& info, AVStream* stream) const
{
    auto format = std::make_shared<MltDataStreamFormat>();
    format->streamIndex = stream->index;
    format->codecTag = stream->codecpar->codec_tag;
    const std::shared_ptr<tarvo::MOVEntryContext> index = indexSource_ ? indexSource_(stream) : nullptr;
    format->sampleCount = index ? index->sampleCount : 0;
    if (format->sampleCount < 1 || stream->index <= 0)
        return;
    for (int i = 0; i < std::min(format->sampleCount, kProbeEntries); ++i) {
        const tarvo::SampleIndexRecord& record = index->records[size_t(i)];
        format->metaProbeEntries.emplace_back(record.position(), int(record.size()));
    }
    info.dataFormats.push_back(std::move(format));
}

void MediaFileInfoBuilder::addMask(MltMediaFileInfo& info, AVStream* stream) const
{
    if (info.properties.Contains("rmsk") || atoms_ == nullptr || !atoms_->hasMask())
        return;
    TARVO_LOGW(TARVO_LOG_MODULE_DEMUX, "[rmsk] Have Mask data");
    const std::vector<uint8_t>& payload = atoms_->maskForTrack(uint32_t(stream->id));
    if (payload.empty()) {
        TARVO_LOGE(TARVO_LOG_MODULE_DEMUX, "[rmsk] Can not get mask data from AVPacketSideData");
        return;
    }
    std::optional<SingleMask> mask = parseSingleMask(payload.data(), payload.size());
    if (!mask || mask->entryCount < 2) {
        TARVO_LOGE(TARVO_LOG_MODULE_DEMUX, "[rmsk] Mask data parse err");
        return;
    }
    // Held by the record itself, so the mask lives exactly as long as the file information.
    info.properties.Set<SingleMask>("rmsk", std::make_shared<SingleMask>(std::move(*mask)));
    TARVO_LOGW(TARVO_LOG_MODULE_DEMUX, "[rmsk] Get mask data ok");
}

const char* MediaFileInfoBuilder::lookup(const char* key) const
{
    // The cameras' atoms come first: FFmpeg exports an unknown atom as text of its own reading,
    // not as the hexadecimal form the values are parsed from.
    if (atoms_ != nullptr) {
        const auto found = atoms_->values().find(key);
        if (found != atoms_->values().end())
            return found->second.c_str();
    }
    if (const AVDictionaryEntry* entry = av_dict_get(metadata_, key, nullptr, AV_DICT_MATCH_CASE))
        return entry->value;
    return nullptr;
}

void MediaFileInfoBuilder::addContainerValues(MltMediaFileInfo& info) const
{
    tarvo::Bundle& properties = info.properties;
    const char* encoder = lookup("encoder");
    properties.SetString("meta.media.model", encoder != nullptr ? encoder : "");
    if (const char* dbpm = lookup("dbpm"))
        properties.SetInt("dbpm", parseHex32(dbpm));
    if (const char* dbcm = lookup("dbcm"); dbcm != nullptr && std::strlen(dbcm) >= 8)
        properties.SetInt("dbcm", parseHex32(std::string(dbcm, 8)));
    const char* dbpa = lookup("dbpa");
    properties.SetInt("dbpa", dbpa != nullptr ? parseHex32(dbpa) : 0);
    struct Alias
    {
        const char* target;
        const char* first;
        const char* second;
    };
    static const Alias kAliases[] = {
        {"meta.media.make", "make", "com.apple.quicktime.make"},
        {"meta.media.creation_time", "creation_time", "com.apple.quicktime.creationdate"},
        {"meta.media.location", "location", "com.apple.quicktime.location.ISO6709"},
    };
    for (const Alias& alias : kAliases) {
        const char* value = lookup(alias.first);
        if (value == nullptr)
            value = lookup(alias.second);
        if (value != nullptr)
            properties.SetString(alias.target, value);
    }
    const char* fsid = lookup("fsid");
    properties.SetString("meta.media.fsid", fsid != nullptr ? fsid : "");
    const char* gpid = lookup("gpid");
    properties.SetInt("meta.media.gpid", gpid != nullptr ? parseHex32(gpid) : -1);
}
