// Cutting a time range out of camera files without re-encoding: packets and times of the range,
// the camera-metadata tracks and their first samples, container metadata, the metadata-only
// mode and the refusals.
#include "FFmpegDemuxer.h"
#include "PanoExtractRemuxer.h"
#include "TestClipWriter.h"
#include "TestClips.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

using ffmpeg::FFmpegDemuxer;
using ffmpeg::FormatContextPtr;
using ffmpeg::PacketPtr;

namespace {

constexpr uint32_t kPzrx = MKTAG('p', 'z', 'r', 'x');
constexpr int kClipSeconds = 4;

struct Packet
{
    int64_t pts;
    int size;
    uint8_t first; // the first payload byte
};
using StreamPackets = std::map<int, std::vector<Packet>>;

std::string describe(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Rewrites a generated clip as a camera file: its "pzrx" tracks get a sample every second whose
// first byte is that second, and the container gets the cameras' kind of metadata.
std::string makeCameraFile(const std::string& source, const std::string& target)
{
    AVFormatContext* raw = nullptr;
    int ret = avformat_open_input(&raw, source.c_str(), nullptr, nullptr);
    if (ret < 0)
        return "open " + describe(ret);
    FormatContextPtr in(raw);
    if ((ret = avformat_find_stream_info(in.get(), nullptr)) < 0)
        return "probe " + describe(ret);
    raw = nullptr;
    if ((ret = avformat_alloc_output_context2(&raw, nullptr, "mov", target.c_str())) < 0)
        return "alloc " + describe(ret);
    FormatContextPtr out(raw);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(out.get(), nullptr);
        avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar);
        stream->time_base = in->streams[i]->time_base;
        // The timecode track needs the video's frame rate.
        stream->avg_frame_rate = in->streams[i]->avg_frame_rate;
        if (stream->codecpar->codec_tag == kPzrx) {
            // As the clip writer makes them: the MOV muxer writes a sample entry of that tag
            // only for a codec it knows.
            stream->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
            stream->codecpar->codec_id = AV_CODEC_ID_MOV_TEXT;
            out->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
        }
    }
    av_dict_set(&out->metadata, "com.qelt.camera", "QX1", 0);
    av_dict_set(&out->metadata, "title", "pano", 0);
    av_dict_set(&out->metadata, "timecode", "00:00:01:00", 0);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "use_metadata_tags", 0);
    if ((ret = avio_open(&out->pb, target.c_str(), AVIO_FLAG_WRITE)) >= 0)
        ret = avformat_write_header(out.get(), &options);
    av_dict_free(&options);
    if (ret < 0)
        return "header " + describe(ret);
    PacketPtr packet(av_packet_alloc());
    while (ret >= 0 && av_read_frame(in.get(), packet.get()) >= 0) {
        const AVStream* stream = in->streams[packet->stream_index];
        if (stream->codecpar->codec_tag != kPzrx) {
            av_packet_rescale_ts(packet.get(), stream->time_base, out->streams[packet->stream_index]->time_base);
            ret = av_interleaved_write_frame(out.get(), packet.get());
            continue;
        }
        const int index = packet->stream_index;
        const AVRational timeBase = out->streams[index]->time_base;
        for (int second = 0; ret >= 0 && second < kClipSeconds; ++second) {
            PacketPtr sample(av_packet_alloc());
            av_new_packet(sample.get(), 5);
            const uint8_t payload[5] = {static_cast<uint8_t>(second), 'q', 'e', 'l', 't'};
            std::copy(std::begin(payload), std::end(payload), sample->data);
            sample->pts = sample->dts = av_rescale_q(second, AVRational{1, 1}, timeBase);
            sample->duration = av_rescale_q(1, AVRational{1, 1}, timeBase);
            sample->stream_index = index;
            ret = av_interleaved_write_frame(out.get(), sample.get());
        }
        av_packet_unref(packet.get());
    }
    if (ret < 0)
        return "write " + describe(ret);
    return (ret = av_write_trailer(out.get())) < 0 ? "trailer " + describe(ret) : std::string();
}

std::string writeClip(const std::string& name, const std::string& streams, bool camera)
{
    TestClipSpec spec;
    spec.streams = streams;
    spec.videoFrames = kClipSeconds * spec.frameRate;
    spec.audioSamples = kClipSeconds * spec.sampleRate;
    const std::string path = TestClips::scratch(name);
    const std::string base = camera ? TestClips::scratch("base-" + name) : path;
    std::string error = TestClipWriter::write(base, spec);
    if (error.empty() && camera)
        error = makeCameraFile(base, path);
    EXPECT_EQ(error, "") << name;
    return path;
}

// Every packet of every stream, in file order; with a range, only those whose presentation
// time lies in [startUs, endUs).
StreamPackets readPackets(const std::string& path, int64_t startUs = INT64_MIN, int64_t endUs = INT64_MAX)
{
    FFmpegDemuxer demuxer;
    EXPECT_EQ(demuxer.open(path), 0) << path;
    StreamPackets packets;
    if (!demuxer.isOpened())
        return packets;
    AVPacket* packet = nullptr;
    while (demuxer.readPacket(&packet) == 0) {
        const AVRational timeBase = demuxer.getStream(packet->stream_index)->time_base;
        const int64_t us = av_rescale_q(packet->pts, timeBase, AV_TIME_BASE_Q);
        if (packet->pts == AV_NOPTS_VALUE || us < startUs || us >= endUs)
            continue;
        packets[packet->stream_index].push_back(
            {packet->pts, packet->size, packet->size > 0 ? packet->data[0] : uint8_t{0}});
    }
    return packets;
}

std::vector<int> sizes(const std::vector<Packet>& packets)
{
    std::vector<int> out;
    for (const Packet& packet : packets)
        out.push_back(packet.size);
    return out;
}

std::vector<int> firstBytes(const std::vector<Packet>& packets)
{
    std::vector<int> out;
    for (const Packet& packet : packets)
        out.push_back(packet.first);
    return out;
}

class PanoExtractRemuxerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        cameraFile = writeClip("pano-camera.mov", "vvamm", true);
        singleFile = writeClip("pano-single.mp4", "va", false);
        noMetadataFile = writeClip("pano-no-metadata.mov", "vva", false);
    }

    static std::string output(const std::string& name) { return TestClips::scratch(name); }

    static inline std::string cameraFile;
    static inline std::string singleFile;
    static inline std::string noMetadataFile;
};

// The input streams map onto the output in order; the camera file's "timecode" made the muxer
// add a "tmcd" track, which is not copied.
std::vector<int> copiedStreams(const std::string& path)
{
    FFmpegDemuxer demuxer;
    EXPECT_EQ(demuxer.open(path), 0);
    std::vector<int> copied;
    for (int i = 0; demuxer.isOpened() && i < demuxer.getStreamsNb(); ++i)
        if (demuxer.getStream(i)->codecpar->codec_tag != MKTAG('t', 'm', 'c', 'd'))
            copied.push_back(i);
    return copied;
}

} // namespace

TEST_F(PanoExtractRemuxerTest, CopiesThePacketsOfTheRange)
{
    const struct
    {
        const char* name;
        std::string* file;
        int64_t startSec;
        int64_t endSec;
    } cases[] = {
        {"dual camera file, key frame at the start", &cameraFile, 2, 3},
        {"dual camera file from 0", &cameraFile, 0, 1},
        {"dual camera file to the end", &cameraFile, 1, -1},
        {"single video, start between key frames", &singleFile, 1, 3},
    };
    for (const auto& cut : cases) {
        SCOPED_TRACE(cut.name);
        const std::string target = output("cut.mp4");
        PanoExtractRemuxer remuxer;
        ASSERT_EQ(remuxer.init(*cut.file), 0);
        ASSERT_EQ(remuxer.start(target, cut.startSec, cut.endSec), 0);

        const int64_t startUs = cut.startSec * 1000000;
        const int64_t endUs = cut.endSec < 0 ? INT64_MAX : cut.endSec * 1000000;
        const StreamPackets expected = readPackets(*cut.file, startUs, endUs);
        const StreamPackets copied = readPackets(target);
        const std::vector<int> inputs = copiedStreams(*cut.file);
        FFmpegDemuxer in;
        ASSERT_EQ(in.open(*cut.file), 0);
        FFmpegDemuxer out;
        ASSERT_EQ(out.open(target), 0);
        ASSERT_EQ(out.getStreamsNb(), static_cast<int>(inputs.size()));
        for (size_t o = 0; o < inputs.size(); ++o) {
            SCOPED_TRACE("output stream " + std::to_string(o));
            const int i = inputs[o];
            const AVCodecParameters* source = in.getStream(i)->codecpar;
            EXPECT_EQ(out.getStream(static_cast<int>(o))->codecpar->codec_type, source->codec_type);
            EXPECT_EQ(out.getStream(static_cast<int>(o))->codecpar->codec_tag == kPzrx, source->codec_tag == kPzrx);
            const std::vector<Packet>& got = copied.count(static_cast<int>(o)) ? copied.at(static_cast<int>(o))
                                                                              : std::vector<Packet>();
            const std::vector<Packet>& want = expected.count(i) ? expected.at(i) : std::vector<Packet>();
            if (source->codec_tag != kPzrx) {
                EXPECT_EQ(sizes(got), sizes(want));
                ASSERT_FALSE(got.empty());
                const int64_t firstUs = av_rescale_q(want.front().pts, in.getStream(i)->time_base, AV_TIME_BASE_Q);
                const AVRational outBase = out.getStream(static_cast<int>(o))->time_base;
                EXPECT_NEAR(av_rescale_q(got.front().pts, outBase, AV_TIME_BASE_Q), firstUs - startUs, 1000);
                continue;
            }
            // A dual file cut at a later start gets each metadata track's first sample (of
            // second 0) at time 0, ahead of the range.
            std::vector<Packet> wanted = want;
            if (cut.startSec > 0 && in.getMediaType() == 1)
                wanted.insert(wanted.begin(), readPackets(*cut.file).at(i).front());
            EXPECT_EQ(firstBytes(got), firstBytes(wanted));
            EXPECT_EQ(sizes(got), sizes(wanted));
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.front().pts, 0);
            EXPECT_EQ(got.front().first, cut.startSec > 0 && in.getMediaType() == 1 ? 0 : cut.startSec);
        }
        const int64_t rangeUs = (cut.endSec < 0 ? in.getDuration() : endUs) - startUs;
        EXPECT_NEAR(static_cast<double>(out.getDuration()), static_cast<double>(rangeUs), 100000.0);
    }
}

TEST_F(PanoExtractRemuxerTest, KeepsTheContainerMetadataButTheTimecode)
{
    FFmpegDemuxer in;
    ASSERT_EQ(in.open(cameraFile), 0);
    ASSERT_EQ(in.getMetadata("com.qelt.camera"), "QX1");
    ASSERT_EQ(in.getMetadata("timecode"), "00:00:01:00");

    const std::string target = output("metadata.mp4");
    PanoExtractRemuxer remuxer;
    ASSERT_EQ(remuxer.init(cameraFile), 0);
    ASSERT_EQ(remuxer.start(target, 1, 2), 0);
    FFmpegDemuxer out;
    ASSERT_EQ(out.open(target), 0);
    EXPECT_EQ(out.getMetadata("com.qelt.camera"), "QX1");
    EXPECT_EQ(out.getMetadata("title"), "pano");
    EXPECT_EQ(out.getMetadata("timecode"), "");
    EXPECT_EQ(out.getMetaStreamIdxs(kPzrx).size(), 2u);
}

TEST_F(PanoExtractRemuxerTest, MetadataOnlyCopiesTheOtherTracks)
{
    const std::string target = output("metadata-only.mp4");
    PanoExtractRemuxer remuxer;
    ASSERT_EQ(remuxer.init(cameraFile), 0);
    ASSERT_EQ(remuxer.startMetadataOnly(target, 1, 3), 0);

    FFmpegDemuxer out;
    ASSERT_EQ(out.open(target), 0);
    ASSERT_EQ(out.getStreamsNb(), 2);
    EXPECT_EQ(out.getMetaStreamIdxs(kPzrx), (std::vector<int>{0, 1}));
    const StreamPackets copied = readPackets(target);
    const StreamPackets expected = readPackets(cameraFile, 1000000, 3000000);
    FFmpegDemuxer in;
    ASSERT_EQ(in.open(cameraFile), 0);
    const std::vector<int> tracks = in.getMetaStreamIdxs(kPzrx);
    ASSERT_EQ(tracks.size(), 2u);
    for (int stream = 0; stream < 2; ++stream) {
        const std::vector<Packet>& want = expected.at(tracks[static_cast<size_t>(stream)]);
        EXPECT_EQ(firstBytes(copied.at(stream)), firstBytes(want)) << stream;
        EXPECT_EQ(sizes(copied.at(stream)), sizes(want)) << stream;
        EXPECT_EQ(copied.at(stream).front().pts, 0);
    }
    EXPECT_EQ(out.getMetadata("com.qelt.camera"), "QX1");
}

TEST_F(PanoExtractRemuxerTest, RefusesWhatCannotBeCut)
{
    const std::string target = output("refused.mp4");
    std::filesystem::remove(target);
    {
        PanoExtractRemuxer remuxer;
        ASSERT_EQ(remuxer.init(cameraFile), 0);
        EXPECT_EQ(remuxer.start(target, 3, 3), -22);
        EXPECT_EQ(remuxer.start(target, 3, 2), -22);
        EXPECT_EQ(remuxer.startMetadataOnly(target, 5, 5), -22);
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    {
        PanoExtractRemuxer remuxer;
        EXPECT_EQ(remuxer.start(target, 0, 1), -22); // not initialised
        EXPECT_EQ(remuxer.init(TestClips::path("a.mp4")), -22);
        EXPECT_LT(remuxer.init(TestClips::scratch("no-such-file.mp4")), 0);
    }
    {
        // Dual video at a later start needs two camera-metadata tracks.
        PanoExtractRemuxer remuxer;
        ASSERT_EQ(remuxer.init(noMetadataFile), 0);
        EXPECT_EQ(remuxer.start(target, 1, 2), -22);
        EXPECT_EQ(remuxer.start(target, 0, 1), 0);
    }
}

TEST_F(PanoExtractRemuxerTest, TimeRangeInMicroseconds)
{
    PanoExtractRemuxer remuxer;
    ASSERT_EQ(remuxer.init(singleFile), 0);
    FFmpegDemuxer in;
    ASSERT_EQ(in.open(singleFile), 0);
    const struct
    {
        int64_t start, end;
        int result;
        int64_t startUs, endUs;
    } cases[] = {
        {0, 2, 0, 0, 2000000},
        {-5, 1, 0, 0, 1000000},
        {1, -1, 0, 1000000, in.getDuration()},
        {2, 2, -22, 2000000, 2000000},
        {INT64_MAX, -1, -22, INT64_MAX / 1000000 * 1000000, in.getDuration()},
    };
    for (const auto& range : cases) {
        int64_t start = range.start;
        int64_t end = range.end;
        EXPECT_EQ(remuxer.checkTimeRange(start, end), range.result) << range.start << " " << range.end;
        EXPECT_EQ(start, range.startUs);
        EXPECT_EQ(end, range.endUs);
    }
}
