#include "VideoInfoUtils.h"

#include "wrappers/MltProducer.h"
#include "wrappers/MltProfile.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Durations closer than this are taken to belong to the same recording.
constexpr double kSameRecordingTolerance = 0.5;

struct InputCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};

// The number of audio streams the engine finds in the file; 0 when it cannot open it.
int engineAudioStreamCount(const QString &path)
{
    Mlt::Profile profile;
    Mlt::Producer producer(profile, "loader", path.toUtf8().constData());
    return producer.is_valid() ? producer.get_int("meta.media.audio_count") : 0;
}

// The ".aac" file named after the video's base name in the video's folder.
QString separateAudioCandidate(const QString &path)
{
    const QFileInfo video(path);
    return QDir(video.path()).filePath(video.baseName() + QStringLiteral(".aac"));
}

} // namespace

double VideoInfoUtils::getVideoDuration(const std::string &path)
{
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return -1.0;
    // avformat_open_input frees the context itself when it fails.
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return -1.0;
    std::unique_ptr<AVFormatContext, InputCloser> context(raw);
    if (avformat_find_stream_info(context.get(), nullptr) < 0)
        return -1.0;
    if (context->duration == AV_NOPTS_VALUE)
        return -1.0;
    return static_cast<double>(context->duration) / AV_TIME_BASE;
}

std::vector<VideoExtraAudioItem> VideoInfoUtils::getVideoExtraAudioInfo(const QString &path)
{
    std::vector<VideoExtraAudioItem> items;
    if (path.isEmpty())
        return items;
    const int audioCount = engineAudioStreamCount(path);
    if (audioCount > 1) {
        for (int stream = 1; stream < audioCount; ++stream)
            items.emplace_back(VideoExtraAudioItem::EmbeddedStream, QString());
        return items;
    }
    const QString candidate = separateAudioCandidate(path);
    if (!QFileInfo::exists(candidate))
        return items;
    const double videoDuration = getVideoDuration(path.toStdString());
    const double audioDuration = getVideoDuration(candidate.toStdString());
    if (videoDuration > 0 && audioDuration > 0 && std::abs(audioDuration - videoDuration) < kSameRecordingTolerance)
        items.emplace_back(VideoExtraAudioItem::SeparateFile, candidate);
    return items;
}
