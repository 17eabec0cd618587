#include "demux/TarvoFFDemuxer.h"

#include "FFmpegDeleters.h"
#include "TestClips.h"
#include "TestVideoClip.h"
#include "wrappers/MltProducer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

std::string twoFileList()
{
    const std::string second = TestClips::scratch("concat second 'part'.mp4");
    std::filesystem::copy_file(TestClips::path("va.mp4"), second, std::filesystem::copy_options::overwrite_existing);
    return Mlt::Producer::concatProducerPath({TestClips::path("va.mp4"), second});
}

} // namespace

TEST(DemuxerConcat, TwoRecordingsReadAsOneClip)
{
    TarvoFFDemuxer single("", TestClips::path("va.mp4"));
    ASSERT_EQ(single.open(), 0);
    const std::shared_ptr<MltMediaFileInfo> one = single.getFileInfo();
    ASSERT_EQ(single.selectTrack(0), 0);
    const std::shared_ptr<tarvo::MOVEntryContext> oneEntry = single.getStreamEntryContext();
    ASSERT_TRUE(oneEntry);

    TarvoFFDemuxer demuxer("concat-id", twoFileList());
    ASSERT_EQ(demuxer.open(), 0);
    const std::shared_ptr<MltMediaFileInfo> info = demuxer.getFileInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->videoStreamCount, 1);
    EXPECT_EQ(info->audioStreamCount, 1);
    // The first file's container values stand for the whole clip.
    EXPECT_EQ(info->properties.GetString("meta.media.model"), one->properties.GetString("meta.media.model"));
    EXPECT_NEAR(info->videoFormats[0]->durationSeconds, 2 * one->videoFormats[0]->durationSeconds, 1e-6);
    EXPECT_NEAR(info->audioFormats[0]->durationSeconds, 2 * one->audioFormats[0]->durationSeconds, 1e-6);
    EXPECT_EQ(demuxer.getFileNativePtr()->duration, 2 * single.getFileNativePtr()->duration);

    ASSERT_EQ(demuxer.selectTrack(0), 0);
    const std::shared_ptr<tarvo::MOVEntryContext> entry = demuxer.getStreamEntryContext();
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->sampleCount, 2 * oneEntry->sampleCount);
    EXPECT_FALSE(entry->hasDependencyFlags);
    EXPECT_EQ(entry->fileId, "concat-id");
    const int n = oneEntry->sampleCount;
    const int64_t shift = av_rescale_q(single.getFileNativePtr()->duration, AV_TIME_BASE_Q,
                                       demuxer.getFileNativePtr()->streams[0]->time_base);
    for (int i = 0; i < n; ++i) {
        const tarvo::SampleIndexRecord& first = entry->records[size_t(i)];
        const tarvo::SampleIndexRecord& second = entry->records[size_t(n + i)];
        EXPECT_EQ(second.timestamp, first.timestamp + shift) << i;
        EXPECT_EQ(second.position(), first.position()) << i;
        EXPECT_EQ(second.sampleNumber, first.sampleNumber + n) << i;
        EXPECT_GT(second.pts, first.pts) << i;
    }

    // What the concatenation reader hands out lines up with the combined index.
    AVPacket* packet = av_packet_alloc();
    int count = 0;
    while (demuxer.getNextPacket(packet) == 0) {
        ASSERT_LT(count, entry->sampleCount);
        EXPECT_EQ(packet->dts, entry->records[size_t(count)].timestamp) << count;
        ++count;
    }
    av_packet_free(&packet);
    EXPECT_EQ(count, entry->sampleCount);
}

TEST(DemuxerConcat, FilesWithOtherStreamsAreRefused)
{
    const std::string url = Mlt::Producer::concatProducerPath({TestClips::path("va.mp4"), TestClips::path("v.mp4")});
    TarvoFFDemuxer demuxer("", url);
    EXPECT_EQ(demuxer.open(), -1);
    EXPECT_EQ(demuxer.lastError(), AVERROR_BUG);
    EXPECT_EQ(demuxer.getFileNativePtr(), nullptr);
}

TEST(DemuxerConcat, ListOfAnotherFormIsRefused)
{
    TarvoFFDemuxer demuxer("", "fileConcat:ffconcat version 1.0\nfile '" + TestClips::path("va.mp4") +
                                   "'\nfile '" + TestClips::path("va.mp4") + "'\noption safe 1\n");
    EXPECT_EQ(demuxer.open(), -1);
    EXPECT_EQ(demuxer.getFileNativePtr(), nullptr);
}

// A list comes from a project: every file it names is opened as a local file, and an entry that
// names a network address, a pipe or another protocol around a local file makes the whole list
// fail, before anything is read from it.
TEST(DemuxerConcat, ListedEntriesReachLocalFilesOnly)
{
    const std::string clip = TestClips::path("va.mp4");
    const std::string entries[] = {"http://127.0.0.1:9/clip.mp4", "pipe:0", "subfile,,start,0,end,0,,:" + clip,
                                   "cache:" + clip, "async:file:" + clip};
    for (const std::string& entry : entries) {
        TarvoFFDemuxer demuxer("", Mlt::Producer::concatProducerPath({clip, entry}));
        EXPECT_EQ(demuxer.open(), -1) << entry;
        EXPECT_EQ(demuxer.getFileNativePtr(), nullptr) << entry;
    }
    // A local file named by its protocol is a local file.
    TarvoFFDemuxer local("", Mlt::Producer::concatProducerPath({clip, "file:" + clip}));
    EXPECT_EQ(local.open(), 0);
}

namespace {

using ffmpeg::PacketPtr;

// The discard settings of the listed file being read, stream by stream.
std::vector<AVDiscard> fileDiscards(const TarvoFFDemuxer& demuxer)
{
    std::vector<AVDiscard> discards;
    if (const AVFormatContext* file = demuxer.concatFileBeingRead())
        for (unsigned i = 0; i < file->nb_streams; ++i)
            discards.push_back(file->streams[i]->discard);
    return discards;
}

} // namespace

// Streams the caller discards are not read from the listed files either: each file's streams
// take the combined streams' settings before every read, also after a change of selection and in
// the second file.
TEST(DemuxerConcat, ListedFilesSkipTheDiscardedStreams)
{
    // The sound packets of one file read whole, and after a seek to its start (which passes over
    // the encoder's priming packet).
    TarvoFFDemuxer single("", TestClips::path("va.mp4"));
    ASSERT_EQ(single.open(), 0);
    ASSERT_EQ(single.selectTrack(1), 0);
    PacketPtr packet(av_packet_alloc());
    int audioPerFile[2] = {};
    for (int& count : audioPerFile) {
        while (single.getNextPacket(packet.get()) == 0)
            ++count;
        ASSERT_EQ(single.seek(TarvoRational{0, 1}, 0), 0);
    }
    ASSERT_GT(audioPerFile[1], 0);

    TarvoFFDemuxer demuxer("", twoFileList());
    ASSERT_EQ(demuxer.open(), 0);
    const AVFormatContext* combined = demuxer.getFileNativePtr();
    const AVRational videoBase = combined->streams[0]->time_base;
    const int64_t secondFileStart = av_rescale_q(combined->duration / 2, AV_TIME_BASE_Q, videoBase);
    for (const int selected : {0, 1}) {
        ASSERT_EQ(demuxer.selectTrack(selected), 0);
        ASSERT_EQ(demuxer.seek(TarvoRational{0, 1}, 0), 0);
        const std::vector<AVDiscard> expected = {selected == 0 ? AVDISCARD_DEFAULT : AVDISCARD_ALL,
                                                 selected == 1 ? AVDISCARD_DEFAULT : AVDISCARD_ALL};
        int packets = 0;
        bool secondFileSeen = false;
        while (demuxer.getNextPacket(packet.get()) == 0) {
            ++packets;
            EXPECT_EQ(packet->stream_index, selected);
            EXPECT_EQ(fileDiscards(demuxer), expected) << "packet " << packets;
            secondFileSeen =
                secondFileSeen || av_rescale_q(packet->dts, packet->time_base, videoBase) >= secondFileStart;
        }
        EXPECT_TRUE(secondFileSeen);
        if (selected == 1)
            EXPECT_EQ(packets, audioPerFile[1] + audioPerFile[0]);
    }
}

// A seek lands in the file that holds the time, where a seek of that file alone lands, with the
// times of the combined clip; back into the first file too.
TEST(DemuxerConcat, SeeksReachEitherFile)
{
    const std::string url = twoFileList();
    TarvoFFDemuxer demuxer("", url);
    ASSERT_EQ(demuxer.open(), 0);
    ASSERT_EQ(demuxer.selectTrack(0), 0);
    const AVRational base = demuxer.getFileNativePtr()->streams[0]->time_base;
    const int64_t fileDuration = demuxer.getFileNativePtr()->duration / 2; // microseconds
    const auto firstDtsAfterSeek = [](TarvoFFDemuxer& reader, TarvoRational time) {
        PacketPtr packet(av_packet_alloc());
        EXPECT_EQ(reader.seek(time, 0), 0);
        EXPECT_EQ(reader.getNextPacket(packet.get()), 0);
        return packet->dts;
    };
    // Seconds in thousandths: inside the first file, the second file's start, inside the second.
    for (const int64_t milliseconds : {1500, 520, 1000, 1960, 200}) {
        const bool second = milliseconds * 1000 >= fileDuration;
        TarvoFFDemuxer alone("", TestClips::path("va.mp4"));
        ASSERT_EQ(alone.open(), 0);
        ASSERT_EQ(alone.selectTrack(0), 0);
        const int64_t localMs = milliseconds - (second ? fileDuration / 1000 : 0);
        const int64_t expected = firstDtsAfterSeek(alone, TarvoRational{localMs, 1000}) +
                                 (second ? av_rescale_q(fileDuration, AV_TIME_BASE_Q, base) : 0);
        EXPECT_EQ(firstDtsAfterSeek(demuxer, TarvoRational{milliseconds, 1000}), expected) << milliseconds << " ms";
    }
}

// Files of one clip whose encoder settings differ (here the entropy coder) still decode: a
// decoder set up with the first file's configuration gets each file's own with its packets.
TEST(DemuxerConcat, FilesWithTheirOwnCodecConfigurationDecode)
{
    VideoClipSpec spec;
    spec.bFrames = 0;
    spec.frames = 12;
    const std::string first = TestClips::scratch("concat_cavlc.mp4");
    const std::string second = TestClips::scratch("concat_cabac.mp4");
    ASSERT_EQ(writeVideoClip(first, spec), "");
    spec.x264Params = "cabac=1";
    ASSERT_EQ(writeVideoClip(second, spec), "");

    // The second file's pictures as FFmpeg decodes that file alone.
    auto decodeAll = [](TarvoFFDemuxer& demuxer, int* errors) {
        std::vector<std::vector<uint8_t>> lumas;
        const AVCodecParameters* parameters = demuxer.getStreamNativePtr();
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, parameters);
        EXPECT_EQ(avcodec_open2(decoder, codec, nullptr), 0);
        PacketPtr packet(av_packet_alloc());
        AVFrame* frame = av_frame_alloc();
        auto take = [&] {
            while (avcodec_receive_frame(decoder, frame) == 0) {
                lumas.emplace_back(frame->data[0], frame->data[0] + frame->linesize[0] * frame->height);
                *errors += frame->decode_error_flags != 0 ? 1 : 0;
            }
        };
        while (demuxer.getNextPacket(packet.get()) == 0) {
            *errors += avcodec_send_packet(decoder, packet.get()) < 0 ? 1 : 0;
            take();
        }
        avcodec_send_packet(decoder, nullptr);
        take();
        av_frame_free(&frame);
        avcodec_free_context(&decoder);
        return lumas;
    };
    int errors = 0;
    TarvoFFDemuxer alone("", second);
    ASSERT_EQ(alone.open(), 0);
    ASSERT_EQ(alone.selectTrack(0), 0);
    const std::vector<std::vector<uint8_t>> secondPictures = decodeAll(alone, &errors);
    ASSERT_EQ(secondPictures.size(), 12u);

    TarvoFFDemuxer demuxer("", Mlt::Producer::concatProducerPath({first, second}));
    ASSERT_EQ(demuxer.open(), 0);
    ASSERT_EQ(demuxer.selectTrack(0), 0);
    const std::vector<std::vector<uint8_t>> pictures = decodeAll(demuxer, &errors);
    EXPECT_EQ(errors, 0);
    ASSERT_EQ(pictures.size(), 24u);
    for (size_t k = 0; k < secondPictures.size(); ++k)
        EXPECT_EQ(pictures[12 + k], secondPictures[k]) << "picture " << k << " of the second file";
}
