#include "ConcatSources.h"

#include "MOVSampleIndexReader.h"

#include "input/FFConcatList.h"

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

int64_t orZero(int64_t value)
{
    return value == AV_NOPTS_VALUE ? 0 : value;
}

int64_t rescale(int64_t value, int64_t fromScale, int64_t toScale)
{
    return fromScale == toScale || fromScale <= 0 ? value : av_rescale(value, toScale, fromScale);
}

// Appends part's records to out, moved to start at shiftUs within the list and expressed in
// out's time bases.
void appendShifted(tarvo::MOVEntryContext& out, const tarvo::MOVEntryContext& part, int64_t shiftUs)
{
    const AVRational outBase{out.timeBase.num, out.timeBase.den};
    const AVRational partBase{part.timeBase.num, part.timeBase.den};
    const int64_t shiftTs = av_rescale_q(shiftUs, AV_TIME_BASE_Q, outBase);
    const int64_t shiftTrack = av_rescale(shiftUs, out.timeScale, AV_TIME_BASE);
    const int64_t shiftPts = av_rescale(shiftUs, out.ptsTimeScale, AV_TIME_BASE);
    const int32_t numberShift = int32_t(out.records.size());
    for (tarvo::SampleIndexRecord record : part.records) {
        record.timestamp = av_rescale_q(record.timestamp, partBase, outBase) + shiftTs;
        record.trackTime = rescale(record.trackTime, part.timeScale, out.timeScale) + shiftTrack;
        record.pts = rescale(record.pts, part.ptsTimeScale, out.ptsTimeScale) + shiftPts;
        record.dtsInPtsScale = rescale(record.dtsInPtsScale, part.ptsTimeScale, out.ptsTimeScale) + shiftPts;
        record.sampleNumber += numberShift;
        record.presentationNumber += numberShift;
        // A concatenation carries no dependency flags.
        record.setDependencyByte(0);
        out.records.push_back(record);
    }
    out.sampleCount = int(out.records.size());
}

} // namespace

ConcatSources::~ConcatSources()
{
    av_dict_free(&firstMetadata_);
}

std::shared_ptr<ConcatSources> ConcatSources::open(const std::string& listText)
{
    const auto paths = tarvo::FFConcatList::parse(listText);
    if (!paths || paths->empty())
        return nullptr;
    std::shared_ptr<ConcatSources> sources(new ConcatSources());
    int64_t start = 0;
    for (const std::string& path : *paths) {
        AVFormatContext* context = nullptr;
        AVDictionary* options = nullptr;
        tarvo::FFConcatList::addListedFileOptions(&options);
        const int opened = avformat_open_input(&context, path.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (opened < 0)
            return nullptr;
        File file;
        file.path = path;
        file.durationUs = orZero(context->duration);
        file.startTimeUs = orZero(context->start_time);
        file.startUs = start;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream* stream = context->streams[i];
            const uint8_t* extra = stream->codecpar->extradata;
            file.streams.push_back(StreamInfo{stream->id, orZero(stream->duration), stream->time_base.num,
                                              stream->time_base.den, stream->nb_frames,
                                              std::vector<uint8_t>(extra, extra + stream->codecpar->extradata_size)});
        }
        if (sources->files_.empty())
            av_dict_copy(&sources->firstMetadata_, context->metadata, 0);
        avformat_close_input(&context);
        if (!sources->files_.empty() && file.streams.size() != sources->files_.front().streams.size())
            return nullptr;
        start += file.durationUs;
        sources->files_.push_back(std::move(file));
    }
    return sources;
}

int64_t ConcatSources::totalDurationUs() const
{
    int64_t total = 0;
    for (const File& file : files_)
        total += file.durationUs;
    return total;
}

int64_t ConcatSources::streamDuration(int index) const
{
    if (files_.empty() || index < 0 || size_t(index) >= files_.front().streams.size())
        return 0;
    const StreamInfo& first = files_.front().streams[size_t(index)];
    int64_t total = 0;
    for (const File& file : files_) {
        const StreamInfo& stream = file.streams[size_t(index)];
        total += av_rescale_q(stream.duration, AVRational{stream.timeBaseNum, stream.timeBaseDen},
                              AVRational{first.timeBaseNum, first.timeBaseDen});
    }
    return total;
}

int64_t ConcatSources::streamFrameCount(int index) const
{
    int64_t total = 0;
    for (const File& file : files_)
        if (index >= 0 && size_t(index) < file.streams.size())
            total += file.streams[size_t(index)].frameCount;
    return total;
}

bool ConcatSources::configurationsDiffer(int index) const
{
    if (files_.empty() || index < 0 || size_t(index) >= files_.front().streams.size())
        return false;
    const std::vector<uint8_t>& first = files_.front().streams[size_t(index)].configuration;
    return std::any_of(files_.begin(), files_.end(),
                       [&](const File& file) { return file.streams[size_t(index)].configuration != first; });
}

int ConcatSources::buildEntryContext(int index, tarvo::MOVEntryContext& out) const
{
    out.records.clear();
    out.sampleCount = 0;
    if (files_.empty() || index < 0 || size_t(index) >= files_.front().streams.size())
        return -1;
    for (size_t k = 0; k < files_.size(); ++k) {
        const File& file = files_[k];
        tarvo::MOVSampleIndexReader reader;
        tarvo::MOVEntryContext part;
        if (reader.open(file.path) != 0 || reader.build(uint32_t(file.streams[size_t(index)].id), part) != 0) {
            out.records.clear();
            out.sampleCount = 0;
            return -1;
        }
        if (k == 0) {
            out.timeScale = part.timeScale;
            out.ptsTimeScale = part.ptsTimeScale;
            out.timeBase = tarvo::MOVTimeBase{file.streams[size_t(index)].timeBaseNum,
                                              file.streams[size_t(index)].timeBaseDen};
        }
        part.timeBase = tarvo::MOVTimeBase{file.streams[size_t(index)].timeBaseNum,
                                           file.streams[size_t(index)].timeBaseDen};
        appendShifted(out, part, file.startUs - file.startTimeUs);
    }
    out.hasDependencyFlags = false;
    return 0;
}
