#include "TarvoFFDemuxer.h"

#include "ConcatPacketReader.h"
#include "ConcatSources.h"
#include "MOVSampleIndexReader.h"
#include "MediaFileInfoBuilder.h"
#include "MovContainerAtoms.h"
#include "Mp4AnnexbBsf.h"
#include "TarvoMediaInfoCache.h"

#include "MP4BoxFileStream.h"
#include "TarvoErrors.h"
#include "base/tarvo_log.h"
#include "input/FFConcatList.h"
#include "input/IOContextBoxStream.h"
#include "input/tarvo_avformat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdlib>

namespace {

int readCallback(void* opaque, uint8_t* buffer, int size)
{
    const int64_t got = static_cast<tarvo::IOContext*>(opaque)->Read(buffer, size);
    // FFmpeg takes 0 for "nothing yet" rather than the end.
    return got == 0 ? AVERROR_EOF : int(got);
}

int64_t seekCallback(void* opaque, int64_t offset, int whence)
{
    auto* context = static_cast<tarvo::IOContext*>(opaque);
    if (whence & AVSEEK_SIZE)
        return context->Size();
    // A failed seek must reach FFmpeg: reporting the old position as the new one would make it
    // read the wrong bytes as if they were the ones it asked for.
    if (const int result = context->Seek(offset, whence & ~AVSEEK_FORCE); result < 0)
        return result;
    return context->Tell();
}

std::string concatListOf(const std::shared_ptr<tarvo::IOContext>& context)
{
    const std::string url = context ? context->GetUrl() : std::string();
    if (!tarvo::IOContext::IsConcatUrl(url.c_str()))
        return std::string();
    return url.substr(tarvo::IOContext::kConcatPrefixLength);
}

int metadataInt(const AVStream* stream, const char* key, int fallback)
{
    const AVDictionaryEntry* entry = av_dict_get(stream->metadata, key, nullptr, AV_DICT_MATCH_CASE);
    return entry != nullptr ? std::atoi(entry->value) : fallback;
}

bool hasSphericalData(const AVStream* stream)
{
    return av_stream_get_side_data(stream, AV_PKT_DATA_SPHERICAL, nullptr) != nullptr;
}

} // namespace

TarvoFFDemuxer::TarvoFFDemuxer(const std::string& fileId, const std::string& url) : url_(url), fileId_(fileId) {}

TarvoFFDemuxer::TarvoFFDemuxer(const std::string& fileId, std::shared_ptr<tarvo::IOContext> context)
    : ioContext_(std::move(context)), fileId_(fileId)
{
}

TarvoFFDemuxer::~TarvoFFDemuxer()
{
    close();
}

int TarvoFFDemuxer::open()
{
    formatContext_ = avformat_alloc_context();
    if (formatContext_ == nullptr)
        return -1;
    if (!ioContext_) {
        ioContext_ = tarvo::IOContext::CreateIOContext(url_);
        ioContext_->SetFileID(fileId_);
    }
    if (const int result = ioContext_->Open(false); result < 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_DEMUX, "open file failed!: %d", result);
        close();
        return result;
    }
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIOBufferSize));
    ioContextAV_ = buffer != nullptr ? avio_alloc_context(buffer, kIOBufferSize, 0, ioContext_.get(), readCallback,
                                                          nullptr, seekCallback)
                                     : nullptr;
    if (ioContextAV_ == nullptr) {
        av_free(buffer);
        close();
        return -1;
    }
    formatContext_->pb = ioContextAV_;
    // Ours to free, also when the open fails before FFmpeg has looked at it.
    formatContext_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (openFormatContext() != 0) {
        close();
        return -1;
    }
    getFileInfo();
    selectedIndex_ = -1;
    discardAllStreams();
    return 0;
}

int TarvoFFDemuxer::openFormatContext()
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "probesize", "128000", 0);
    av_dict_set(&options, "analyzeduration", "500000", 0);
    av_dict_set_int(&options, "export_all", 1, 0);
    const std::string list = concatListOf(ioContext_);
    if (!list.empty() && !tarvo::FFConcatList::addReaderOptions(list, &options)) {
        av_dict_free(&options);
        lastError_ = AVERROR_INVALIDDATA;
        return -1;
    }
    // The streams describe the packets as the files store them, which is how ConcatPacketReader
    // hands them out.
    if (!list.empty())
        av_dict_set(&options, "auto_convert", "0", 0);
    int result = tarvo_avformat_open_input(&formatContext_, nullptr, nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        lastError_ = tarvo_error_from_av(result);
        return -1;
    }
    if (avformat_find_stream_info(formatContext_, nullptr) < 0) {
        lastError_ = -1;
        return -1;
    }
    if (!list.empty()) {
        // Every listed file must match the first one's streams, as the clip is read as one.
        concat_ = ConcatSources::open(list);
        if (!concat_ || concat_->files().front().streams.size() != formatContext_->nb_streams) {
            lastError_ = AVERROR_BUG;
            return -1;
        }
        formatContext_->duration = concat_->totalDurationUs();
        concatReader_ = std::make_unique<ConcatPacketReader>(concat_);
    }
    return 0;
}

void TarvoFFDemuxer::discardAllStreams()
{
    for (unsigned i = 0; i < formatContext_->nb_streams; ++i)
        formatContext_->streams[i]->discard = AVDISCARD_ALL;
}

void TarvoFFDemuxer::close()
{
    concatReader_.reset();
    tarvo_avformat_close_input(&formatContext_);
    if (ioContextAV_ != nullptr) {
        av_freep(&ioContextAV_->buffer);
        avio_context_free(&ioContextAV_);
    }
    if (ioContext_) {
        ioContext_->Close();
        ioContext_.reset();
    }
    movIndex_.reset();
}

std::shared_ptr<tarvo::IOContext> TarvoFFDemuxer::openFork()
{
    std::shared_ptr<tarvo::IOContext> fork = ioContext_ ? ioContext_->Fork() : nullptr;
    return fork && fork->Open(false) == 0 ? fork : nullptr;
}

std::shared_ptr<MovContainerAtoms> TarvoFFDemuxer::readContainerAtoms()
{
    if (concat_)
        return MovContainerAtoms::read(
            std::make_shared<Mlt::MP4BoxFileStream>(concat_->files().front().path, Mlt::MP4BoxFileStream::kReadMode));
    if (!avformat_is_mov(formatContext_))
        return nullptr;
    std::shared_ptr<tarvo::IOContext> fork = openFork();
    return fork ? MovContainerAtoms::read(std::make_shared<tarvo::IOContextBoxStream>(fork)) : nullptr;
}

std::shared_ptr<tarvo::MOVSampleIndexReader> TarvoFFDemuxer::movIndexReader()
{
    if (!movIndex_) {
        std::shared_ptr<tarvo::IOContext> fork = openFork();
        auto reader = std::make_shared<tarvo::MOVSampleIndexReader>();
        if (fork && reader->open(std::make_shared<tarvo::IOContextBoxStream>(fork)) == 0)
            movIndex_ = reader;
    }
    return movIndex_;
}

std::shared_ptr<MltMediaFileInfo> TarvoFFDemuxer::getFileInfo()
{
    if (fileInfo_)
        return fileInfo_;
    if (formatContext_ == nullptr)
        return nullptr;
    const AVDictionary* metadata = concat_ ? concat_->firstMetadata() : formatContext_->metadata;
    MediaFileInfoBuilder builder(formatContext_, metadata, readContainerAtoms(), [this](AVStream* stream) {
        auto context = std::make_shared<tarvo::MOVEntryContext>();
        return genMOVEntryContext(*context, stream) == 0 ? context : nullptr;
    });
    std::shared_ptr<MltMediaFileInfo> info = builder.build();
    if (concat_)
        fixConcatDurations(*info);
    fileInfo_ = info;
    if (!fileId_.empty())
        TarvoMediaInfoCache::getInstance().add(fileId_, info);
    return info;
}

void TarvoFFDemuxer::fixConcatDurations(MltMediaFileInfo& info) const
{
    const auto fix = [this](MltStreamFormat& format) {
        format.duration = concat_->streamDuration(format.streamIndex);
        format.durationSeconds = double(format.duration) * double(format.timeBase.num) / double(format.timeBase.den);
        formatContext_->streams[format.streamIndex]->duration = format.duration;
        formatContext_->streams[format.streamIndex]->nb_frames = concat_->streamFrameCount(format.streamIndex);
    };
    for (const auto& format : info.videoFormats)
        fix(*format);
    for (const auto& format : info.audioFormats)
        fix(*format);
}

int TarvoFFDemuxer::getDefaultVideoTrackId()
{
    return formatContext_ ? av_find_best_stream(formatContext_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
}

int TarvoFFDemuxer::getDefaultAudioTrackId()
{
    return formatContext_ ? av_find_best_stream(formatContext_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
}

void TarvoFFDemuxer::setParam(const TarvoDemuxerParam* param)
{
    if (param != nullptr)
        annexBOutput_ = param->annexBOutput;
}

int TarvoFFDemuxer::selectTrack(int index)
{
    if (formatContext_ == nullptr || index < 0 || unsigned(index) >= formatContext_->nb_streams)
        return -1;
    if (selectedIndex_ >= 0 && selectedIndex_ != index) {
        streamFilter_.reset();
        formatContext_->streams[selectedIndex_]->discard = AVDISCARD_ALL;
    }
    AVStream* stream = formatContext_->streams[index];
    stream->discard = AVDISCARD_DEFAULT;
    if (stream->codecpar->codec_id == AV_CODEC_ID_H264 || stream->codecpar->codec_id == AV_CODEC_ID_HEVC) {
        auto filter = std::make_shared<Mp4AnnexbBsf>();
        filter->init(stream->codecpar); // a filter that failed to set up passes packets through
        streamFilter_ = filter;
    }
    selectedFormat_.reset();
    if (fileInfo_) {
        for (const auto& format : fileInfo_->videoFormats)
            if (!selectedFormat_ && format->streamIndex == index)
                selectedFormat_ = format;
        for (const auto& format : fileInfo_->audioFormats)
            if (!selectedFormat_ && format->streamIndex == index)
                selectedFormat_ = format;
    }
    selectedIndex_ = index;
    sampleIndex_.reset();
    positionLookup_.clear();
    return 0;
}

AVCodecParameters* TarvoFFDemuxer::getStreamNativePtr()
{
    if (formatContext_ == nullptr || selectedIndex_ < 0)
        return nullptr;
    if (streamFilter_ && annexBOutput_) {
        if (AVCodecParameters* filtered = streamFilter_->getOutCodecPar())
            return filtered;
    }
    return formatContext_->streams[selectedIndex_]->codecpar;
}

int TarvoFFDemuxer::seek(TarvoRational time, int flags)
{
    if (formatContext_ == nullptr || selectedIndex_ < 0 || time.den == 0)
        return -1;
    AVStream* stream = formatContext_->streams[selectedIndex_];
    const int64_t timestamp = av_rescale_q_rnd(time.num, AVRational{1, time.den}, stream->time_base, AV_ROUND_DOWN);
    if (streamFilter_)
        streamFilter_->flush();
    const int result =
        concatReader_ ? concatReader_->seek(formatContext_, selectedIndex_, timestamp, flags | AVSEEK_FLAG_BACKWARD)
                      : av_seek_frame(formatContext_, selectedIndex_, timestamp, flags | AVSEEK_FLAG_BACKWARD);
    if (result < 0) {
        lastError_ = tarvo_error_from_av(result);
        return -1;
    }
    endOfFile_ = false;
    return 0;
}

int TarvoFFDemuxer::getNextPacketRaw(AVPacket* packet)
{
    if (formatContext_ == nullptr || selectedIndex_ < 0 || packet == nullptr)
        return -1;
    for (;;) {
        av_packet_unref(packet);
        const int result =
            concatReader_ ? concatReader_->read(formatContext_, packet) : av_read_frame(formatContext_, packet);
        if (result < 0) {
            lastError_ = tarvo_error_from_av(result);
            endOfFile_ = result == AVERROR_EOF;
            return lastError_;
        }
        if (packet->stream_index != selectedIndex_)
            continue;
        if (!positionLookup_.empty()) {
            const int sample = sampleIndexOfPacket(packet);
            if (sample >= 0 && sampleIndex_.isDropped(sample)) {
                TARVO_LOGI(TARVO_LOG_MODULE_DEMUX, "sdtp drop happened : %lld drop %x", (long long)packet->pts,
                           unsigned(sampleIndex_.items()[size_t(sample)]->dropMark));
                continue;
            }
        }
        if (packet->time_base.num == 0 && selectedFormat_)
            packet->time_base = AVRational{int(selectedFormat_->timeBase.num), selectedFormat_->timeBase.den};
        return 0;
    }
}

const AVFormatContext* TarvoFFDemuxer::concatFileBeingRead() const
{
    return concatReader_ ? concatReader_->currentFile() : nullptr;
}

int TarvoFFDemuxer::getNextPacket(AVPacket* packet)
{
    if (!annexBOutput_)
        streamFilter_.reset();
    if (!streamFilter_)
        return getNextPacketRaw(packet);
    for (;;) {
        av_packet_unref(packet);
        const int received = streamFilter_->receive(packet);
        if (received != TARVO_EAGAIN)
            return received;
        const int result = getNextPacketRaw(packet);
        if (result == AVERROR_EOF) {
            if (const int sent = streamFilter_->send(nullptr); sent < 0) {
                TARVO_LOGE(TARVO_LOG_MODULE_DEMUX, "bsf send eos fatal error");
                return sent;
            }
        } else if (result != 0) {
            TARVO_LOGE(TARVO_LOG_MODULE_DEMUX, "get next packet fatal error");
            return result;
        } else if (const int sent = streamFilter_->send(packet); sent < 0) {
            TARVO_LOGE(TARVO_LOG_MODULE_DEMUX, "bsf send fatal error");
            return sent;
        }
    }
}

std::shared_ptr<tarvo::MOVEntryContext> TarvoFFDemuxer::getStreamEntryContext()
{
    if (formatContext_ == nullptr || selectedIndex_ < 0 || unsigned(selectedIndex_) >= formatContext_->nb_streams)
        return nullptr;
    if (streamEntryContext_)
        return streamEntryContext_;
    auto context = std::make_shared<tarvo::MOVEntryContext>();
    if (genMOVEntryContext(*context, formatContext_->streams[selectedIndex_]) == 0)
        streamEntryContext_ = context;
    return streamEntryContext_;
}

std::vector<std::shared_ptr<tarvo::MOVEntryContext>> TarvoFFDemuxer::getMetaEntryContext()
{
    if (formatContext_ == nullptr)
        return {};
    if (metaEntryContexts_.empty()) {
        for (unsigned i = 0; i < formatContext_->nb_streams; ++i) {
            AVStream* stream = formatContext_->streams[i];
            if (stream->codecpar->codec_type != AVMEDIA_TYPE_DATA || stream->id <= 0)
                continue;
            auto context = std::make_shared<tarvo::MOVEntryContext>();
            if (genMOVEntryContext(*context, stream) == 0)
                metaEntryContexts_.push_back(context);
        }
    }
    return metaEntryContexts_;
}

int TarvoFFDemuxer::genMOVEntryContext(tarvo::MOVEntryContext& context, AVStream* stream)
{
    context.clear();
    context.fileId = fileId_;
    if (stream == nullptr || formatContext_ == nullptr)
        return -1;
    const bool mov = avformat_is_mov(formatContext_) != 0;
    if (!mov && !concat_)
        return -1;
    int built = -1;
    if (mov) {
        const std::shared_ptr<tarvo::MOVSampleIndexReader> reader = movIndexReader();
        built = reader ? reader->build(uint32_t(stream->id), context) : -1;
    } else {
        built = concat_->buildEntryContext(stream->index, context);
    }
    if (built != 0 || context.records.empty()) {
        TARVO_LOGE(TARVO_LOG_MODULE_DEMUX, "bad stream, no index_entries");
        context.records.clear();
        context.sampleCount = 0;
        return -1;
    }
    context.sampleCount = int(context.records.size());
    context.timeBase = tarvo::MOVTimeBase{stream->time_base.num, stream->time_base.den};
    context.codecId = uint32_t(stream->codecpar->codec_id);
    context.hasSphericalData = hasSphericalData(stream);
    if (!mov) {
        context.hasDependencyFlags = false;
        context.timeScale = metadataInt(stream, "time_scale", context.timeScale);
        context.ptsTimeScale = metadataInt(stream, "pts_time_scale", context.ptsTimeScale);
    }
    return 0;
}

void TarvoFFDemuxer::ensureSampleIndexSelected()
{
    if (sampleIndex_.hasSelection() || formatContext_ == nullptr || selectedIndex_ < 0)
        return;
    const AVStream* stream = formatContext_->streams[selectedIndex_];
    TarvoRational frameRate{0, 1};
    if (auto video = std::dynamic_pointer_cast<MltVideoStreamFormat>(selectedFormat_))
        frameRate = video->frameRate;
    sampleIndex_.select(getStreamEntryContext(), TarvoRational{stream->time_base.num, stream->time_base.den},
                        frameRate);
}

int TarvoFFDemuxer::getSampleIndexFromPts(int64_t time, TarvoRational timeBase, bool nearest)
{
    ensureSampleIndexSelected();
    return sampleIndex_.getSampleIndexFromPts(time, timeBase, nearest);
}

int TarvoFFDemuxer::getSampleIndexByTimestamp(TarvoRational time)
{
    ensureSampleIndexSelected();
    return sampleIndex_.getSampleIndexByTimestamp(time);
}

void TarvoFFDemuxer::buildKeyframePtsList()
{
    ensureSampleIndexSelected();
    sampleIndex_.buildKeyframePtsList();
}

int TarvoFFDemuxer::getPrevKeyframeTimestamp(TarvoRational time, TarvoRational& result)
{
    if (formatContext_ == nullptr)
        return TARVO_EBADF;
    ensureSampleIndexSelected();
    return sampleIndex_.getPrevKeyframeTimestamp(time, result);
}

void TarvoFFDemuxer::recomposite(const std::vector<tarvo::TarvoTimeMapping>& mappings, TarvoRational frameDuration,
                                 bool dropDisposable)
{
    ensureSampleIndexSelected();
    const TarvoRational fileDuration =
        formatContext_ != nullptr && formatContext_->duration != AV_NOPTS_VALUE
            ? tarvo_rational_make(formatContext_->duration, AV_TIME_BASE)
            : TarvoRational{0, 1};
    sampleIndex_.recomposite(mappings, frameDuration, fileDuration, dropDisposable);
    buildPositionLookup();
}

void TarvoFFDemuxer::buildPositionLookup()
{
    positionLookup_.clear();
    const auto& items = sampleIndex_.items();
    const bool anyDropped =
        std::any_of(items.begin(), items.end(), [](const auto& item) { return item && item->dropMark != 0; });
    if (!anyDropped || !streamEntryContext_)
        return;
    const auto& records = streamEntryContext_->records;
    positionLookup_.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        positionLookup_.emplace_back(records[i].position(), int(i));
    std::sort(positionLookup_.begin(), positionLookup_.end());
}

int TarvoFFDemuxer::sampleIndexOfPacket(const AVPacket* packet) const
{
    if (packet->pos < 0 || !streamEntryContext_)
        return -1;
    auto it = std::lower_bound(positionLookup_.begin(), positionLookup_.end(), std::make_pair(packet->pos, -1));
    int found = -1;
    // Files of a concatenation share positions; the decode time tells their samples apart.
    for (; it != positionLookup_.end() && it->first == packet->pos; ++it) {
        if (found < 0)
            found = it->second;
        if (streamEntryContext_->records[size_t(it->second)].timestamp == packet->dts)
            return it->second;
    }
    return found;
}
