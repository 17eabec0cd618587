// The "avasset" producer: creation, opening and media properties, the frame getter, chain
// notifications and destruction. The video path is in producer_avformat_video.cpp, the audio
// path and the speed events in producer_avformat_audio.cpp.

#include "producer_avformat.h"

#include "AssetInput.h"
#include "AssetMetadata.h"
#include "CameraSerialSearch.h"
#include "ProducerAvformatRecord.h"

#include "MP4BoxFileStream.h"
#include "MltContextWrapper.h"
#include "MltPlatformUtils.h"
#include "ProductName.h"
#include "SingleMask.h"
#include "base/TaskQueue.h"
#include "base/tarvo_log.h"
#include "demux/MOVSampleIndexReader.h"
#include "demux/MovContainerAtoms.h"
#include "mlt_events.h"
#include "mlt_log.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "platform_producer_utils.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#define AVF_LOG(level, format, ...) TARVO_LOG(level, TARVO_LOG_MODULE_PRODUCER, format, ##__VA_ARGS__)

namespace {

constexpr int kFirstDataTracks = 2;
constexpr int kCheckSamples = 4;
constexpr int kSubtypeAudio = 0x100;
constexpr int kSubtypeVideo = 0x10000;

template <typename T>
void setSharedData(mlt_properties properties, const char* name, std::shared_ptr<T> value)
{
    auto* copy = new std::shared_ptr<T>(std::move(value));
    mlt_properties_set_data(properties, name, copy, 0, [](void* data) { delete static_cast<std::shared_ptr<T>*>(data); },
                            nullptr);
}

std::string fourCharText(uint32_t tag)
{
    if (tag == 0)
        return {};
    // FFmpeg keeps the first character in the low byte.
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += char((tag >> (8 * i)) & 0xff);
    return text;
}

std::vector<int> streamsOf(AVFormatContext* context, AVMediaType type)
{
    std::vector<int> streams;
    for (unsigned i = 0; context && i < context->nb_streams; ++i) {
        if (context->streams[i]->codecpar->codec_type == type)
            streams.push_back(int(i));
    }
    return streams;
}

double streamSeconds(const AVStream* stream, const AVFormatContext* context)
{
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return double(stream->duration) * av_q2d(stream->time_base);
    return context->duration > 0 ? double(context->duration) / AV_TIME_BASE : 0.0;
}

struct Orientation
{
    int rotation = 0;
    int scaleX = 1;
    int scaleY = 1;
};

// The display matrix holds the track's preferred transform (a b; c d) in 16.16 fixed point.
Orientation orientationOf(const AVStream* stream)
{
    Orientation orientation;
    const auto* matrix =
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return orientation;
    auto unit = [](int32_t value) { return value == 0x10000 ? 1 : value == -0x10000 ? -1 : value == 0 ? 0 : 2; };
    const int a = unit(matrix[0]), b = unit(matrix[1]), c = unit(matrix[3]), d = unit(matrix[4]);
    auto isUnit = [](int v) { return v == 1 || v == -1; };
    if (b == 0 && c == 0 && isUnit(a) && isUnit(d)) {
        orientation.rotation = (1 - a) * 90;
        orientation.scaleY = a * d;
    } else if (a == 0 && d == 0 && isUnit(b) && isUnit(c)) {
        orientation.rotation = (2 - b) * 90;
        orientation.scaleX = -b * c;
    }
    return orientation;
}

// The first samples of the first data track, as read from the file.
std::shared_ptr<std::vector<std::string>> checkSamplesOf(const tarvo::MOVEntryContext& entry)
{
    auto list = std::make_shared<std::vector<std::string>>();
    std::FILE* file = std::fopen(entry.fileId.c_str(), "rb");
    const int count = std::min(entry.sampleCount, kCheckSamples);
    for (int i = 0; i < count; ++i) {
        const tarvo::SampleIndexRecord& record = entry.records[size_t(i)];
        std::string bytes(record.size(), '\0');
        if (record.size() == 0) {
            list->push_back(bytes);
            continue;
        }
        if (!file || (record.position() != 0 && fseeko(file, record.position(), SEEK_SET) != 0))
            continue;
        if (std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size())
            list->push_back(std::move(bytes));
    }
    if (file)
        std::fclose(file);
    return list;
}

bool hasTracks(const AssetInput& input)
{
    return !streamsOf(input.context(), AVMEDIA_TYPE_VIDEO).empty() ||
           !streamsOf(input.context(), AVMEDIA_TYPE_AUDIO).empty();
}

// Opens the clip; a clip on a removable or external volume that shows no tracks is retried
// through a temporary link.
void openAsset(producer_avformat self, AssetInput& input, const std::string& path)
{
    self->asset_path = path;
    if (input.open(path) >= 0 && hasTracks(input))
        return;
    std::optional<AssetVolumeFlags> flags = AssetVolumeLink::flagsFor(path);
    if (!flags || !flags->wantsLink() || !self->volume_link.create(path))
        return;
    self->asset_path = self->volume_link.path();
    input.open(self->asset_path);
}

void publishVideo(producer_avformat self, AVFormatContext* context, const std::vector<int>& videos)
{
    mlt_properties properties = avformat_properties(self);
    const AVStream* stream = context->streams[videos.front()];
    self->video_index = 0;
    self->video_count = int(videos.size());
    mlt_properties_set_int(properties, "meta.media.video_index", 0);
    mlt_properties_set_int(properties, "meta.media.video_count", self->video_count);
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    mlt_properties_set_double(properties, "meta.media.fps", rate.den > 0 ? av_q2d(rate) : 0.0);
    const double seconds = streamSeconds(stream, context);
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "video track[0] duration=%f", seconds);

    const Orientation orientation = orientationOf(stream);
    char scale[100];
    std::snprintf(scale, sizeof scale, "%d,%d", orientation.scaleX, orientation.scaleY);
    mlt_properties_set(properties, "meta.media.scale", scale);
    mlt_properties_set_int(properties, "meta.media.rotate", orientation.rotation);
    self->rotation = orientation.rotation;

    self->natural_width = stream->codecpar->width;
    self->natural_height = stream->codecpar->height;
    mlt_properties_set_int(properties, "meta.media.width", int(self->natural_width));
    mlt_properties_set_int(properties, "meta.media.height", int(self->natural_height));
    mlt_properties_set_int(properties, "_width", int(self->natural_width));
    mlt_properties_set_int(properties, "_height", int(self->natural_height));
    const MltContextWrapper::Size decode =
        MltContextWrapper::sizeThatFitsWithinCodecSizeForSize({self->natural_width, self->natural_height});
    self->decode_width = decode.width;
    self->decode_height = decode.height;
    const bool turned = self->rotation == 90 || self->rotation == 270;
    mlt_properties_set_int(properties, "width", int(turned ? decode.height : decode.width));
    mlt_properties_set_int(properties, "height", int(turned ? decode.width : decode.height));
    mlt_properties_set_double(properties, "meta.media.video_duration", seconds);

    const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(AVPixelFormat(stream->codecpar->format));
    self->bits_per_component = pixels && pixels->comp[0].depth > 0 ? pixels->comp[0].depth : 8;
    const std::string codec = fourCharText(stream->codecpar->codec_tag);
    mlt_properties_set_int(properties, "meta.media.color_depth", self->bits_per_component);
    mlt_properties_set(properties, "meta.media.codec", codec.c_str());
    mlt_properties_set(properties, "meta.media.video_codec", codec.c_str());
}

void indexTracks(producer_avformat self, AVFormatContext* context, const std::vector<int>& videos)
{
    tarvo::MOVSampleIndexReader reader;
    if (reader.open(self->asset_path) != 0)
        return;
    if (!videos.empty()) {
        if (auto entry = AssetSampleIndex::entryFor(reader, context->streams[videos.front()], self->asset_path)) {
            if (entry->hasSphericalData)
                mlt_properties_set_int(avformat_properties(self), "sidedata.spherical", 1);
            self->index_context = std::make_shared<AssetSampleIndex>(std::move(entry));
        }
    }
    const std::vector<int> data = streamsOf(context, AVMEDIA_TYPE_DATA);
    for (int i = 0; i < kFirstDataTracks && i < int(data.size()); ++i) {
        if (auto entry = AssetSampleIndex::entryFor(reader, context->streams[data[size_t(i)]], self->asset_path))
            self->data_entries.push_back(std::move(entry));
    }
}

void publishMask(producer_avformat self, AVFormatContext* context, const std::vector<int>& videos)
{
    mlt_properties properties = avformat_properties(self);
    auto atoms = MovContainerAtoms::read(
        std::make_shared<Mlt::MP4BoxFileStream>(self->asset_path, Mlt::MP4BoxFileStream::kReadMode));
    if (!atoms || !atoms->hasMask())
        return;
    for (int index : videos) {
        if (mlt_properties_get_data(properties, "meta.media.rmsk", nullptr))
            break;
        AVF_LOG(TARVO_LOG_LEVEL_WARN, "[rmsk] Have Mask data");
        const std::vector<uint8_t>& payload = atoms->maskForTrack(uint32_t(context->streams[index]->id));
        if (payload.empty()) {
            AVF_LOG(TARVO_LOG_LEVEL_ERROR, "[rmsk] Can not get mask data from AVPacketSideData");
            continue;
        }
        std::optional<SingleMask> mask = parseSingleMask(payload.data(), payload.size());
        if (mask && mask->entries.size() > 1) {
            setSharedData(properties, "meta.media.rmsk", std::make_shared<SingleMask>(std::move(*mask)));
            AVF_LOG(TARVO_LOG_LEVEL_INFO, "[rmsk] Get mask data ok");
        } else {
            AVF_LOG(TARVO_LOG_LEVEL_ERROR, "[rmsk] Mask data parse err");
        }
    }
}

void publishMetadata(producer_avformat self, AVFormatContext* context)
{
    mlt_properties properties = avformat_properties(self);
    AssetMetadata metadata = AssetMetadata::fromItems(AssetMetadataReader::read(self->asset_path, context->metadata));
    if (metadata.mediaType)
        mlt_properties_set_int(properties, "meta.media.media_type", *metadata.mediaType);
    if (metadata.lapseRatio)
        mlt_properties_set_int(properties, "meta.media.lapse_ratio", *metadata.lapseRatio);
    std::optional<std::string> serial;
    if (metadata.searchSerialNumber) {
        if (std::optional<CameraSerial> found = CameraSerialSearch::searchFile(self->asset_path)) {
            metadata.model = found->model;
            if (!found->serialNumber.empty())
                serial = found->serialNumber;
        }
    }
    if (metadata.model)
        mlt_properties_set(properties, "meta.media.serial_number", serial ? serial->c_str() : nullptr);
    if (metadata.colorMode > 0)
        mlt_properties_set_int(properties, "meta.media.color_mode", metadata.colorMode);
    if (metadata.model)
        mlt_properties_set(properties, "meta.media.model", metadata.model->c_str());
    if (metadata.make)
        mlt_properties_set(properties, "meta.media.make", metadata.make->c_str());
    mlt_properties_set(properties, "meta.media.creationTime",
                       metadata.creationDate ? metadata.creationDate->c_str() : nullptr);
    if (metadata.location)
        mlt_properties_set(properties, "meta.media.location", metadata.location->c_str());
}

void publishAudio(producer_avformat self, AVFormatContext* context, const std::vector<int>& audios)
{
    mlt_properties properties = avformat_properties(self);
    const AVStream* stream = context->streams[audios.front()];
    self->audio_index = 0;
    self->audio_count = int(audios.size());
    mlt_properties_set_int(properties, "meta.media.audio_index", 0);
    mlt_properties_set_int(properties, "meta.media.audio_count", self->audio_count);
    const double seconds = streamSeconds(stream, context);
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "audioTrack track[0] duration=%f", seconds);
    mlt_properties_set_double(properties, "meta.media.audio_duration", seconds);
    mlt_properties_set(properties, "meta.media.audio_codec", fourCharText(stream->codecpar->codec_tag).c_str());
    mlt_properties_set_double(properties, "meta.media.audio_sample_rate", stream->codecpar->sample_rate);
    mlt_properties_set_int(properties, "meta.media.audio_channels", stream->codecpar->ch_layout.nb_channels);
}

void publishLength(producer_avformat self, mlt_profile profile, double seconds)
{
    mlt_properties properties = avformat_properties(self);
    const mlt_position length = mlt_profile_position_for_time(profile, seconds);
    if (length == 0 || mlt_properties_get_int(properties, "_length_computed"))
        return;
    mlt_properties_set_position(properties, "out", length - 1);
    mlt_properties_set_position(properties, "length", length);
    mlt_properties_set_position(properties, "segments_length", length);
    mlt_properties_set_position(properties, "_length", length);
    mlt_properties_set_position(properties, "frame_count", length);
    mlt_properties_set_int(properties, "_length_computed", 1);
}

int producer_avformat_open(producer_avformat self, mlt_profile profile, const char* resource)
{
    mlt_properties properties = avformat_properties(self);
    char* url = avasset_url(resource);
    char* path = trimURLSchemeWithUTF8String(resource);
    const std::string filePath = path ? path : "";
    std::free(path);
    if (filePath.empty()) {
        AVF_LOG(TARVO_LOG_LEVEL_ERROR, "producer_avformat_open URL %s, assetURL %s", resource, url ? url : "(nil)");
        std::free(url);
        return -1;
    }
    std::free(url);
    mlt_events_block(properties, properties);
    self->time_remapping = mlt_timeremapping_new();
    mlt_properties_set_data(properties, "mlt_timeremapping", self->time_remapping, 0,
                            reinterpret_cast<mlt_destructor>(mlt_timeremapping_close), nullptr);

    AssetInput input;
    openAsset(self, input, filePath);
    AVFormatContext* context = input.context();
    const double duration = context && context->duration > 0 ? double(context->duration) / AV_TIME_BASE : 0.0;
    self->output_duration = std::llround(duration * AssetFrameDecoder::kTicksPerSecond);
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "%p, %s, duration=%f", static_cast<void*>(self), resource, duration);
    const std::vector<int> videos = streamsOf(context, AVMEDIA_TYPE_VIDEO);
    const std::vector<int> audios = streamsOf(context, AVMEDIA_TYPE_AUDIO);
    if (context) {
        if (!videos.empty())
            publishVideo(self, context, videos);
        indexTracks(self, context, videos);
        publishMetadata(self, context);
        publishMask(self, context, videos);
        if (!audios.empty())
            publishAudio(self, context, audios);
    }
    const char* model = mlt_properties_get(properties, "meta.media.model");
    if (ProductName::isPanoramaProduct(model) && !self->data_entries.empty() &&
        self->data_entries.front()->sampleCount > 0)
        setSharedData(properties, "frame_metadata_check_valid", checkSamplesOf(*self->data_entries.front()));
    mlt_properties_set_double(properties, "meta.media.frame_rate_num", 30.0);
    mlt_properties_set_double(properties, "meta.media.frame_rate_den", 1.0);
    publishLength(self, profile, duration);
    mlt_properties_set_int(properties, "producer_subtype",
                           (audios.empty() ? 0 : kSubtypeAudio) | (videos.empty() ? 0 : kSubtypeVideo));
    mlt_events_unblock(properties, properties);
    if (videos.empty() && audios.empty())
        return 1;
    return self->index_context ? 0 : 1;
}

int producer_get_frame(mlt_producer producer, mlt_frame_s** frame, int)
{
    producer_avformat self = avformat_of(producer);
    if (!self)
        AVF_LOG(TARVO_LOG_LEVEL_INFO, "producer_get_frame producer->child is NULL");
    *frame = mlt_frame_init(mlt_producer_service(producer));
    if (!*frame)
        return 1;
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties frame_properties = mlt_frame_properties(*frame);
    mlt_frame_set_position(*frame, mlt_producer_position(producer));
    std::error_code error;
    if (self && std::filesystem::exists(self->asset_path, error)) {
        if (self->video_index >= 0 && !mlt_properties_get_int(properties, "video_off")) {
            mlt_properties_set_int(frame_properties, "width", int(self->decode_width));
            mlt_properties_set_int(frame_properties, "height", int(self->decode_height));
            const double forced = mlt_properties_get_double(properties, "force_aspect_ratio");
            mlt_properties_set_double(frame_properties, "aspect_ratio",
                                      forced > 0 ? forced : mlt_properties_get_double(properties, "aspect_ratio"));
            if (mlt_properties_get_int(properties, "force_primary_color") ||
                mlt_properties_get_int(properties, "output_colorspace"))
                mlt_properties_set_int(frame_properties, "disable_csc", 1);
            mlt_frame_push_service(*frame, producer);
            mlt_frame_push_get_image(*frame, producer_get_image);
        }
        if (self->audio_index >= 0 && !mlt_properties_get_int(properties, "audio_off")) {
            mlt_properties_set_int(frame_properties, "audio_frequency", AssetAudioReader::kFrequency);
            mlt_properties_set_int(frame_properties, "audio_channels", AssetAudioReader::kChannels);
            mlt_frame_push_audio(*frame, producer);
            mlt_frame_push_audio(*frame, reinterpret_cast<void*>(producer_get_audio));
        }
    }
    mlt_properties_set_position(frame_properties, "original_position", mlt_producer_frame(producer));
    pass_frame_producer_properites(producer, *frame);
    mlt_producer_prepare_next(producer);
    return 0;
}

void purge(producer_avformat self)
{
    mlt_properties properties = avformat_properties(self);
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "enter producer_avformat on_producer_next, self(%p)", static_cast<void*>(self));
    mlt_properties_inc_ref(properties);
    for (int i = 0; i < 3 && self->yield_flag && self->audio_reading; ++i)
        producer_avformat_audioreader_mark_finished(self);
    if (self->frameDecoder)
        self->frameDecoder->cancelSession();
    {
        std::lock_guard<std::mutex> lock(self->video_mutex);
        producer_avformat_videoreader_close(self);
        opengl_texture_cleanup(self);
        self->sample_pts = kAvformatUnsetTime;
    }
    {
        std::lock_guard<std::mutex> lock(self->audio_mutex);
        producer_avformat_audioreader_close(self);
        self->audio_time = kAvformatUnsetTime;
    }
    mlt_producer_close(&self->parent);
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "exit block of producer_avformat on_producer_next");
}

tarvo::base::TaskQueue& prepareQueue()
{
    static tarvo::base::TaskQueue* queue = [] {
        auto* made = new tarvo::base::TaskQueue("avasset-prepare");
        made->Start();
        return made;
    }();
    return *queue;
}

void prepare(producer_avformat self)
{
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "enter producer_avformat on_producer_prepare");
    mlt_properties_inc_ref(avformat_properties(self));
    prepareQueue().RunAsyncTask(
        [self] {
            {
                std::lock_guard<std::mutex> lock(self->video_mutex);
                producer_get_first_texture(self, mlt_producer_get_in(&self->parent));
            }
            mlt_producer_close(&self->parent);
            AVF_LOG(TARVO_LOG_LEVEL_INFO, "exit block of producer_avformat on_producer_prepare");
            return 0;
        },
        0);
}

void producer_chain_notify(mlt_producer producer, mlt_service_event event, void* value, void*)
{
    producer_avformat self = avformat_of(producer);
    if (!self)
        return;
    if (event == mlt_service_yield_event) {
        const int yield = value ? *static_cast<int*>(value) : 0;
        self->yield_flag.exchange(yield);
        if (yield && self->video_reading && self->frameDecoder)
            self->frameDecoder->cancelSession();
    } else if (event == mlt_service_purge_event) {
        purge(self);
    } else if (event == mlt_service_prepare_event) {
        prepare(self);
    } else if (event == mlt_service_reset_event) {
        purge(self);
        prepare(self);
    }
}

void producer_destroy(mlt_producer producer)
{
    producer_avformat self = avformat_of(producer);
    if (!self)
        return;
    AVF_LOG(TARVO_LOG_LEVEL_DEBUG, "producer_avformat_close");
    {
        std::lock_guard<std::mutex> lock(self->audio_mutex);
        producer_avformat_audioreader_close(self);
    }
    {
        std::lock_guard<std::mutex> lock(self->video_mutex);
        producer_avformat_videoreader_close(self);
        opengl_texture_cleanup(self);
    }
    // The engine producer (a plain C record) stays: the core closes its bag and frees the block
    // afterwards.
    self->~producer_avformat_s();
}

} // namespace

mlt_properties avformat_properties(producer_avformat self)
{
    return mlt_producer_properties(&self->parent);
}

mlt_profile avformat_profile(producer_avformat self)
{
    return mlt_service_profile(mlt_producer_service(&self->parent));
}

extern "C" void* producer_avformat_init(mlt_profile profile, mlt_service_type, const char*, const void* argument)
{
    const auto* resource = static_cast<const char*>(argument);
    if (!resource)
        return nullptr;
    void* block = std::calloc(1, sizeof(producer_avformat_s));
    if (!block)
        return nullptr;
    producer_avformat self = new (block) producer_avformat_s;
    mlt_producer producer = &self->parent;
    if (mlt_producer_init(producer, self) != 0) {
        self->~producer_avformat_s();
        std::free(block);
        return nullptr;
    }
    mlt_service_set_profile(mlt_producer_service(producer), profile);
    if (profile) {
        self->texture_width = profile->width;
        self->texture_height = profile->height;
    }
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set(properties, "resource", resource);
    mlt_properties_set_int(properties, "filter_policy", 1);
    mlt_properties_set_int(properties, "audio_off", 0);
    mlt_properties_set_int(properties, "video_off", 0);
    mlt_properties_set_double(properties, "volume", 1.0);
    apply_opengl_common_properties(producer);
    producer_avformat_listen(self);
    producer->get_frame = producer_get_frame;
    producer->chain_notify = producer_chain_notify;
    producer->close = producer_destroy;
    if (producer_avformat_open(self, profile, resource) == 0)
        return producer;
    mlt_producer_close(producer);
    return nullptr;
}
