#include "ZKUtilities.h"

#include "AssetFrameReader.h"
#include "AssetVideoWriter.h"
#include "FFmpegLog.h"
#include "mlt_crypt.h"
#include "mlt_register_all.h"
#include "producers/AssetMetadata.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <random>
#include <vector>

namespace fs = std::filesystem;

ZKAffineTransform preferredTransform;

int ZKMediaEditorInit(void)
{
    return mlt_register_all();
}

namespace {

// The time scale in which range ends are rounded before they meet a track's own time base.
constexpr AVRational kRangeTimeBase{1, 600};
// A joined movie counts in the usual video clock, fine enough for any pieces' frame times.
constexpr AVRational kJoinTimeBase{1, 90000};
constexpr double kPieceSeconds = 1.0;

std::mutex& reversalMutex()
{
    static std::mutex mutex;
    return mutex;
}

void logFailure(const AssetError& error)
{
    FFMPEG_LOG_ERROR(error.message);
}

// Removes the folder with its contents when the reversal ends, however it ends.
class FolderRemover
{
public:
    explicit FolderRemover(fs::path folder) : folder_(std::move(folder)) {}
    ~FolderRemover()
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    FolderRemover(const FolderRemover&) = delete;
    FolderRemover& operator=(const FolderRemover&) = delete;

private:
    fs::path folder_;
};

// "reverse<milliseconds>.<random>" in the temporary folder.
AssetResult reversalFolder(fs::path& folder)
{
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error)
        return AssetError::system(error.value(), "no temporary folder");
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
    std::random_device random;
    const uint32_t suffix = random();
    folder = temporary / ("reverse" + std::to_string(milliseconds) + "." + std::to_string(suffix));
    fs::remove_all(folder, error);
    if (!fs::create_directories(folder, error))
        return AssetError::system(error ? error.value() : EEXIST, "cannot create " + folder.string());
    return std::nullopt;
}

// A directory at path is no old output: it is left alone, and the write reports it.
void removeOldOutput(const std::string& path)
{
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error)) && !fs::is_directory(path, error))
        fs::remove(path, error);
}

AssetResult sourceDuration(const std::string& url, double& seconds)
{
    ffmpeg::FFmpegDemuxer demuxer;
    const int ret = demuxer.open(url);
    if (ret < 0)
        return AssetError::ffmpeg(ret, "cannot open " + url);
    seconds = static_cast<double>(demuxer.getDuration()) / AV_TIME_BASE;
    return std::nullopt;
}

int64_t rangeTime(double seconds)
{
    return std::llround(seconds * kRangeTimeBase.den);
}

AssetVideoSettings settingsOf(const AssetFrameReader& reader)
{
    const AVStream* stream = reader.stream();
    const AVCodecParameters* par = stream->codecpar;
    AssetVideoSettings settings;
    settings.width = par->width;
    settings.height = par->height;
    settings.timeBase = stream->time_base;
    settings.frameRate = stream->avg_frame_rate;
    settings.colorRange = par->format == AV_PIX_FMT_YUVJ420P ? AVCOL_RANGE_JPEG : par->color_range;
    settings.colorPrimaries = par->color_primaries;
    settings.colorTransfer = par->color_trc;
    settings.colorSpace = par->color_space;
    return settings;
}

// frames in presentation order; each is written with the time of its mirror image, counted from
// the first frame's time, and keeps its own length.
AssetResult writeReversed(const AssetFrameReader& reader, std::vector<ffmpeg::FramePtr>& frames,
                          const std::string& output)
{
    if (frames.front()->pts == AV_NOPTS_VALUE)
        return AssetError::global(-2, "the first picture has no time");
    AssetVideoSettings settings = settingsOf(reader);
    settings.bitRate = reader.estimatedDataRate() * 3 / 2;
    AssetVideoWriter writer(output);
    if (AssetResult error = writer.open(settings))
        return error;
    std::vector<int64_t> times;
    times.reserve(frames.size());
    for (const ffmpeg::FramePtr& frame : frames)
        times.push_back(frame->pts);
    const size_t count = frames.size();
    for (size_t i = 0; i < count; ++i) {
        AVFrame* frame = frames[count - 1 - i].get();
        frame->pts = times[i] - times.front();
        if (AssetResult error = writer.write(frame))
            return error;
    }
    return writer.finish();
}

// The join's writer and where the next piece starts on its timeline.
struct Join
{
    explicit Join(const std::string& output) : writer(output) {}

    AssetVideoWriter writer;
    bool opened = false;
    int width = 0;
    int height = 0;
    int64_t offset = 0;
};

AssetResult openJoin(Join& join, const AssetFrameReader& firstPiece)
{
    AssetVideoSettings settings = settingsOf(firstPiece);
    settings.timeBase = kJoinTimeBase;
    settings.transform = preferredTransform;
    if (AssetResult error = join.writer.open(settings))
        return error;
    join.opened = true;
    join.width = settings.width;
    join.height = settings.height;
    return std::nullopt;
}

// Appends the first video track of the piece at path after what is written so far.
AssetResult appendPiece(Join& join, const std::string& path)
{
    AssetFrameReader reader;
    if (reader.open(path, AssetFrameReader::Track::First))
        return std::nullopt; // a missing piece or one without video adds nothing
    if (!join.opened)
        if (AssetResult error = openJoin(join, reader))
            return error;
    reader.setOutputSize(join.width, join.height);
    const AVRational timeBase = reader.stream()->time_base;
    const int64_t start = reader.trackStart();
    ffmpeg::FramePtr retimed(av_frame_alloc());
    if (!retimed)
        return AssetError::ffmpeg(AVERROR(ENOMEM), "cannot allocate a frame");
    int64_t end = join.offset;
    AssetResult error = reader.read(start, std::numeric_limits<int64_t>::max(), [&](const AVFrame* frame) {
        av_frame_unref(retimed.get());
        const int ret = av_frame_ref(retimed.get(), frame);
        if (ret < 0)
            return AssetResult(AssetError::ffmpeg(ret, "cannot reference a frame"));
        retimed->pts = join.offset + av_rescale_q(frame->pts - start, timeBase, kJoinTimeBase);
        retimed->pkt_duration = std::max<int64_t>(1, av_rescale_q(frame->pkt_duration, timeBase, kJoinTimeBase));
        end = std::max(end, retimed->pts + retimed->pkt_duration);
        return join.writer.write(retimed.get());
    });
    if (error)
        return error;
    const int64_t duration = reader.trackDuration();
    const int64_t length = duration < 0 ? 0 : av_rescale_q(duration, timeBase, kJoinTimeBase);
    join.offset = std::max(join.offset + length, end);
    return std::nullopt;
}

AssetResult joinPieces(const std::string& folder, unsigned fileCnt, const std::string& outputURL)
{
    Join join(outputURL);
    for (unsigned i = fileCnt; i-- > 0;)
        if (AssetResult error = appendPiece(join, (fs::path(folder) / (std::to_string(i) + ".mp4")).string()))
            return error;
    if (!join.opened)
        return AssetError::global(-1, "no video track to join in " + folder);
    return join.writer.finish();
}

AssetResult reverseRange(const std::string& url, double from, double to, const std::string& outputURL,
                         const ZKUtilities::ProgressHandler& progressHandler, bool& stopped)
{
    fs::path folder;
    AssetResult error = reversalFolder(folder);
    FolderRemover remover(folder);
    removeOldOutput(outputURL);
    double duration = 0;
    if (!error)
        error = sourceDuration(url, duration);
    if (error) {
        logFailure(*error);
        return error;
    }
    const double end = std::min(duration, to);
    const double start = std::max(from, 0.0);
    unsigned written = 0;
    bool stop = false;
    for (int64_t k = 0; start + static_cast<double>(k) * kPieceSeconds < end; ++k) {
        const double pieceStart = start + static_cast<double>(k) * kPieceSeconds;
        const double pieceEnd = std::min(pieceStart + kPieceSeconds, end);
        const fs::path piece = folder / (std::to_string(written) + ".mp4");
        std::error_code ignored;
        fs::remove(piece, ignored);
        const AssetResult pieceError = ZKUtilities::assetByReversingAsset(url, piece.string(), pieceStart, pieceEnd);
        if (pieceError)
            logFailure(*pieceError);
        else if (fs::exists(piece, ignored))
            ++written;
        if (progressHandler)
            progressHandler(pieceError ? &*pieceError : nullptr, &stop, nullptr, (pieceEnd - start) / (end - start));
        if (stop) {
            stopped = true;
            return std::nullopt;
        }
    }
    return ZKUtilities::combVideos(folder.string(), written, outputURL);
}

} // namespace

void ZKUtilities::reverseAssetWithURL(const std::string& url, double from, double to, const std::string& outputURL,
                                      const ProgressHandler& progressHandler, const ResultHandler& resultHandler)
{
    std::lock_guard<std::mutex> lock(reversalMutex());
    bool stopped = false;
    const AssetResult error = reverseRange(url, from, to, outputURL, progressHandler, stopped);
    if (resultHandler)
        resultHandler(error || stopped ? nullptr : &outputURL, error ? &*error : nullptr);
}

AssetResult ZKUtilities::assetByReversingAsset(const std::string& asset, const std::string& outputURL,
                                               double inSeconds, double outSeconds)
{
    AssetFrameReader reader;
    if (AssetResult error = reader.open(asset, AssetFrameReader::Track::Last))
        return error;
    preferredTransform = reader.transform();
    const AVRational timeBase = reader.stream()->time_base;
    const int64_t in = rangeTime(inSeconds);
    const int64_t length = rangeTime(outSeconds - inSeconds);
    const int64_t start = reader.trackStart() + av_rescale_q(in, kRangeTimeBase, timeBase);
    const int64_t end = reader.trackStart() + av_rescale_q(in + length, kRangeTimeBase, timeBase);
    std::vector<ffmpeg::FramePtr> frames;
    AssetResult error = reader.read(start, end, [&frames](const AVFrame* frame) -> AssetResult {
        ffmpeg::FramePtr copy(av_frame_clone(frame));
        if (!copy)
            return AssetError::ffmpeg(AVERROR(ENOMEM), "cannot keep a picture");
        frames.push_back(std::move(copy));
        return std::nullopt;
    });
    if (error)
        return error;
    if (frames.empty())
        return std::nullopt;
    return writeReversed(reader, frames, outputURL);
}

AssetResult ZKUtilities::combVideos(const std::string& folder, unsigned fileCnt, const std::string& outputURL)
{
    const AssetResult error = joinPieces(folder, fileCnt, outputURL);
    if (error) {
        logFailure(*error);
        TARVO_LOGE(TARVO_LOG_MODULE_ENCODER, "%s", "exporter Failed");
    } else {
        TARVO_LOGI(TARVO_LOG_MODULE_ENCODER, "%s", "exporter Completed");
    }
    return error;
}

int ZKUtilities::encryptSourceFile(const std::string& sourceFile, const std::string& targetFile)
{
    return encry_file(sourceFile.c_str(), targetFile.c_str());
}

namespace {

constexpr const char* kHighlightItem = "uiso/%A9hlt";
constexpr size_t kHighlightHeaderSize = 16;
constexpr size_t kHighlightEntrySize = 12;

uint32_t bigEndian32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

uint16_t bigEndian16(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint16_t(bytes[at] << 8 | bytes[at + 1]);
}

// The time scale of the movie's first video track, 0 without one; the movie's metadata items
// (tags and user data) into items. False when the movie cannot be opened.
bool readMovie(const std::string& path, int32_t& timeScale, std::vector<AssetMetadataItem>& items)
{
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0)
        return false;
    timeScale = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            timeScale = input->streams[i]->time_base.den;
            break;
        }
    }
    items = AssetMetadataReader::read(path, input->metadata);
    avformat_close_input(&input);
    return true;
}

} // namespace

std::vector<ZKHighlightEntry> ZKUtilities::parseHighlightList(const std::vector<uint8_t>& value, int32_t naturalTimeScale)
{
    std::vector<ZKHighlightEntry> entries;
    if (value.size() < kHighlightHeaderSize || std::memcmp(value.data() + 4, "hlst", 4) != 0)
        return entries;
    const uint64_t count = bigEndian32(value, 12);
    // In 64 bits: a count near 2^32 cannot wrap the size the list needs.
    if (count == 0 || kHighlightHeaderSize + count * kHighlightEntrySize > value.size())
        return entries;
    entries.reserve(size_t(count));
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kHighlightHeaderSize + i * kHighlightEntrySize;
        ZKHighlightEntry entry;
        entry.naturalTimeScale = naturalTimeScale;
        entry.duration = bigEndian32(value, at);
        entry.offset = bigEndian32(value, at + 4);
        entry.rateInteger = bigEndian16(value, at + 8);
        entry.rateFraction = bigEndian16(value, at + 10);
        entries.push_back(entry);
    }
    return entries;
}

void ZKUtilities::extractMetadataForAsset(const std::string& asset, const HighlightCompletion& completion)
{
    if (!completion)
        return;
    int32_t timeScale = 0;
    std::vector<AssetMetadataItem> items;
    if (readMovie(asset, timeScale, items)) {
        for (const AssetMetadataItem& item : items) {
            if (item.isText || item.identifier != kHighlightItem)
                continue;
            const std::vector<ZKHighlightEntry> entries = parseHighlightList(item.data, timeScale);
            completion(&entries);
            return;
        }
    }
    completion(nullptr);
}
