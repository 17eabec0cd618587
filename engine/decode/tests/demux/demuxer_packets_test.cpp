#include "demux/TarvoAVPacketWrapper.h"
#include "demux/TarvoFFDemuxer.h"

#include "TarvoErrors.h"
#include "TestClips.h"
#include "TestDemuxClips.h"
#include "TestMp4Edit.h"
#include "input/FileIOContext.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

struct PacketDeleter
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;

struct ReadPacket
{
    int64_t pos;
    int64_t dts;
    int64_t pts;
    int size;
    bool key;
    std::vector<uint8_t> head;
};

// Every packet up to the end; the code that ended the reading goes to *end.
std::vector<ReadPacket> readAll(TarvoFFDemuxer& demuxer, int* end)
{
    std::vector<ReadPacket> packets;
    Packet packet(av_packet_alloc());
    int result = 0;
    while ((result = demuxer.getNextPacket(packet.get())) == 0) {
        packets.push_back(ReadPacket{packet->pos, packet->dts, packet->pts, packet->size,
                                     (packet->flags & AV_PKT_FLAG_KEY) != 0,
                                     std::vector<uint8_t>(packet->data, packet->data + std::min(packet->size, 4))});
        EXPECT_NE(packet->time_base.num, 0);
    }
    *end = result;
    return packets;
}

bool startsWithStartCode(const std::vector<uint8_t>& head)
{
    return head.size() == 4 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || (head[2] == 0 && head[3] == 1));
}

std::string hevcClip()
{
    static const std::string path = [] {
        const std::string file = TestClips::scratch("packets_hevc.mp4");
        EXPECT_EQ(TestDemuxClips::writeHevc(file, 20, 30), "");
        return file;
    }();
    return path;
}

} // namespace

TEST(DemuxerPackets, DecodeOrderPacketsMatchTheSampleIndex)
{
    TarvoFFDemuxer demuxer("", TestClips::path("va.mp4"));
    ASSERT_EQ(demuxer.open(), 0);
    ASSERT_EQ(demuxer.selectTrack(0), 0);
    const std::shared_ptr<tarvo::MOVEntryContext> entry = demuxer.getStreamEntryContext();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->sampleCount, 25);
    EXPECT_EQ(entry->codecId, uint32_t(AV_CODEC_ID_H264));
    EXPECT_FALSE(entry->hasDependencyFlags);
    int end = 0;
    const std::vector<ReadPacket> packets = readAll(demuxer, &end);
    EXPECT_EQ(end, AVERROR_EOF);
    EXPECT_TRUE(demuxer.endOfFile());
    ASSERT_EQ(packets.size(), 25u);
    bool reordered = false;
    for (size_t i = 0; i < packets.size(); ++i) {
        const tarvo::SampleIndexRecord& record = entry->records[i];
        EXPECT_EQ(packets[i].pos, record.position()) << i;
        EXPECT_EQ(packets[i].dts, record.timestamp) << i;
        EXPECT_EQ(packets[i].size, int(record.size())) << i;
        EXPECT_EQ(packets[i].key, record.isKeyframe()) << i;
        reordered |= i > 0 && packets[i].pts < packets[i - 1].pts;
        // MP4 keeps NAL units length-prefixed.
        EXPECT_FALSE(startsWithStartCode(packets[i].head)) << i;
    }
    EXPECT_TRUE(reordered) << "the clip should have B-frames";
}

TEST(DemuxerPackets, AnnexBOutputForH264AndHevc)
{
    for (const std::string& path : {TestClips::path("va.mp4"), hevcClip()}) {
        TarvoFFDemuxer raw("", path);
        ASSERT_EQ(raw.open(), 0);
        ASSERT_EQ(raw.selectTrack(0), 0);
        int rawEnd = 0;
        const size_t rawCount = readAll(raw, &rawEnd).size();

        TarvoFFDemuxer demuxer("", path);
        TarvoDemuxerParam param;
        param.annexBOutput = true;
        demuxer.setParam(&param);
        ASSERT_EQ(demuxer.open(), 0);
        ASSERT_EQ(demuxer.selectTrack(0), 0);
        AVCodecParameters* streamParameters = demuxer.getFileNativePtr()->streams[0]->codecpar;
        EXPECT_NE(demuxer.getStreamNativePtr(), streamParameters) << path;
        EXPECT_EQ(demuxer.getStreamNativePtr()->codec_id, streamParameters->codec_id);
        int end = 0;
        const std::vector<ReadPacket> packets = readAll(demuxer, &end);
        // The filter is drained before the end is reported.
        EXPECT_EQ(end, AVERROR_EOF) << path;
        EXPECT_EQ(packets.size(), rawCount) << path;
        for (const ReadPacket& packet : packets)
            EXPECT_TRUE(startsWithStartCode(packet.head)) << path;
    }
}

TEST(DemuxerPackets, AudioPassesUnfilteredAndWithoutParamAnnexBIsOff)
{
    TarvoFFDemuxer demuxer("", TestClips::path("va.mp4"));
    TarvoDemuxerParam param;
    param.annexBOutput = true;
    demuxer.setParam(&param);
    ASSERT_EQ(demuxer.open(), 0);
    ASSERT_EQ(demuxer.selectTrack(1), 0);
    EXPECT_EQ(demuxer.getStreamNativePtr(), demuxer.getFileNativePtr()->streams[1]->codecpar);
    const std::shared_ptr<tarvo::MOVEntryContext> entry = demuxer.getStreamEntryContext();
    ASSERT_TRUE(entry);
    int end = 0;
    EXPECT_EQ(readAll(demuxer, &end).size(), size_t(entry->sampleCount));

    TarvoFFDemuxer plain("", TestClips::path("va.mp4"));
    plain.setParam(nullptr);
    ASSERT_EQ(plain.open(), 0);
    ASSERT_EQ(plain.selectTrack(0), 0);
    EXPECT_EQ(plain.getStreamNativePtr(), plain.getFileNativePtr()->streams[0]->codecpar);
}

TEST(DemuxerPackets, BadSelectionsChangeNothing)
{
    TarvoFFDemuxer demuxer("", TestClips::path("va.mp4"));
    Packet packet(av_packet_alloc());
    EXPECT_EQ(demuxer.selectTrack(0), -1); // not open
    ASSERT_EQ(demuxer.open(), 0);
    EXPECT_EQ(demuxer.getNextPacket(packet.get()), -1); // nothing selected yet
    EXPECT_EQ(demuxer.getStreamNativePtr(), nullptr);
    EXPECT_EQ(demuxer.seek(TarvoRational{1, 2}, 0), -1);
    ASSERT_EQ(demuxer.selectTrack(1), 0);
    for (int index : {-1, 2, 100}) {
        EXPECT_EQ(demuxer.selectTrack(index), -1) << index;
        EXPECT_EQ(demuxer.selectedStreamIndex(), 1);
    }
    ASSERT_EQ(demuxer.getNextPacket(packet.get()), 0);
    EXPECT_EQ(packet->stream_index, 1);
    EXPECT_EQ(demuxer.getFileNativePtr()->streams[0]->discard, AVDISCARD_ALL);
}

TEST(DemuxerPackets, SeekLandsOnAKeyframeAtOrBeforeTheTarget)
{
    TarvoFFDemuxer demuxer("", TestClips::path("va.mp4"));
    ASSERT_EQ(demuxer.open(), 0);
    ASSERT_EQ(demuxer.selectTrack(0), 0);
    const AVRational timeBase = demuxer.getFileNativePtr()->streams[0]->time_base;
    for (const TarvoRational target : {TarvoRational{3, 5}, TarvoRational{0, 1}, TarvoRational{1, 2}}) {
        ASSERT_EQ(demuxer.seek(target, 0), 0);
        Packet packet(av_packet_alloc());
        ASSERT_EQ(demuxer.getNextPacket(packet.get()), 0);
        EXPECT_TRUE(packet->flags & AV_PKT_FLAG_KEY);
        EXPECT_LE(av_rescale_q(packet->pts, timeBase, AVRational{1, 1000}), target.num * 1000 / target.den);
        EXPECT_GT(av_rescale_q(packet->pts, timeBase, AVRational{1, 1000}), target.num * 1000 / target.den - 400);
    }
}

TEST(DemuxerPackets, OtherContainersHaveNoSampleIndex)
{
    TarvoFFDemuxer demuxer("", TestClips::path("va.mkv"));
    ASSERT_EQ(demuxer.open(), 0);
    ASSERT_EQ(demuxer.selectTrack(0), 0);
    EXPECT_EQ(demuxer.getStreamEntryContext(), nullptr);
    tarvo::MOVEntryContext context;
    EXPECT_EQ(demuxer.genMOVEntryContext(context, demuxer.getFileNativePtr()->streams[0]), -1);
    EXPECT_EQ(demuxer.genMOVEntryContext(context, nullptr), -1);
    // Frame numbers are then estimated from the frame rate.
    EXPECT_EQ(demuxer.getSampleIndexFromPts(400, TarvoRational{1, 1000}, false), 10);
    int end = 0;
    EXPECT_EQ(readAll(demuxer, &end).size(), 25u);
}

namespace {

// A copy of the H.264 clip whose sample table says which samples nothing refers to.
std::string clipWithDependencyFlags(std::set<int>& disposable)
{
    const std::string path = TestClips::scratch("sdtp.mp4");
    std::filesystem::copy_file(TestClips::path("va.mp4"), path, std::filesystem::copy_options::overwrite_existing);
    TarvoFFDemuxer probe("", path);
    EXPECT_EQ(probe.open(), 0);
    probe.selectTrack(0);
    const auto entry = probe.getStreamEntryContext();
    std::vector<uint8_t> payload(4, 0);
    for (int i = 0; i < entry->sampleCount; ++i) {
        const bool drop = !entry->records[size_t(i)].isKeyframe() && i % 2 == 1;
        if (drop)
            disposable.insert(i);
        payload.push_back(drop ? 0x08 : 0x04); // sample_is_depended_on: 2 none, 1 some
    }
    EXPECT_EQ(TestMp4Edit::addSampleTableBox(path, 0, TestMp4Edit::box("sdtp", payload)), "");
    return path;
}

} // namespace

TEST(DemuxerPackets, DisposableSamplesDroppedByRecompositionNeverArrive)
{
    std::set<int> disposable;
    const std::string path = clipWithDependencyFlags(disposable);
    ASSERT_FALSE(disposable.empty());
    // Twice the speed: one second of source onto half a second of output at 25 frames per second.
    const std::vector<tarvo::TarvoTimeMapping> doubleSpeed = {
        {tarvo_rationalrange_make(TarvoRational{0, 1}, TarvoRational{1, 1}),
         tarvo_rationalrange_make(TarvoRational{0, 1}, TarvoRational{1, 2})}};
    for (const bool dropDisposable : {false, true}) {
        TarvoFFDemuxer demuxer("", path);
        ASSERT_EQ(demuxer.open(), 0);
        ASSERT_EQ(demuxer.selectTrack(0), 0);
        const auto entry = demuxer.getStreamEntryContext();
        ASSERT_TRUE(entry->hasDependencyFlags);
        demuxer.recomposite(doubleSpeed, TarvoRational{1, 25}, dropDisposable);
        std::set<int64_t> droppedPositions;
        const auto& items = demuxer.sampleIndex().items();
        ASSERT_EQ(items.size(), size_t(entry->sampleCount));
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i]->dropMark != 0) {
                EXPECT_TRUE(disposable.count(int(i))) << i;
                droppedPositions.insert(entry->records[i].position());
            }
        }
        EXPECT_EQ(droppedPositions.empty(), !dropDisposable);
        int end = 0;
        const std::vector<ReadPacket> packets = readAll(demuxer, &end);
        EXPECT_EQ(end, AVERROR_EOF);
        EXPECT_EQ(packets.size(), size_t(entry->sampleCount) - droppedPositions.size());
        for (const ReadPacket& packet : packets)
            EXPECT_FALSE(droppedPositions.count(packet.pos)) << packet.pos;
    }
}

namespace {

// A file whose seeks can be made to fail, as on a source that went away.
class FailingSeekFile : public tarvo::FileIOContext
{
public:
    using FileIOContext::FileIOContext;
    int Seek(int64_t offset, int whence) override
    {
        return failSeeks ? TARVO_EIO : FileIOContext::Seek(offset, whence);
    }
    bool failSeeks = false;
};

} // namespace

TEST(DemuxerPackets, FailedSeekOfTheSourceReachesFFmpeg)
{
    auto source = std::make_shared<FailingSeekFile>(TestClips::path("va.mp4"));
    TarvoFFDemuxer demuxer("", source);
    ASSERT_EQ(demuxer.open(), 0);
    AVIOContext* io = demuxer.getFileNativePtr()->pb;
    ASSERT_NE(io, nullptr);
    source->failSeeks = true;
    // Reporting the unchanged position as success would make FFmpeg take the wrong bytes for
    // the ones it asked for.
    EXPECT_EQ(io->seek(io->opaque, 100, SEEK_SET), TARVO_EIO);
    EXPECT_LT(avio_seek(io, 1 << 20, SEEK_SET), 0);
    source->failSeeks = false;
    EXPECT_EQ(io->seek(io->opaque, 100, SEEK_SET), 100);
    EXPECT_EQ(io->seek(io->opaque, 0, AVSEEK_SIZE), source->Size());
}

TEST(DemuxerPackets, SampleSearchesUseTheSelectedStream)
{
    TarvoFFDemuxer demuxer("", TestClips::path("va.mp4"));
    TarvoRational keyframe{0, 1};
    EXPECT_EQ(demuxer.getPrevKeyframeTimestamp(TarvoRational{1, 2}, keyframe), TARVO_EBADF);
    ASSERT_EQ(demuxer.open(), 0);
    ASSERT_EQ(demuxer.selectTrack(0), 0);
    const auto entry = demuxer.getStreamEntryContext();
    const TarvoRational timeBase{entry->timeBase.num, entry->timeBase.den};
    for (int i : {0, 5, 24})
        EXPECT_EQ(demuxer.getSampleIndexFromPts(entry->records[size_t(i)].timestamp, timeBase, false), i);
    demuxer.buildKeyframePtsList();
    ASSERT_FALSE(demuxer.sampleIndex().keyframePtsList().empty());
    ASSERT_EQ(demuxer.getPrevKeyframeTimestamp(TarvoRational{9, 10}, keyframe), 0);
    EXPECT_LE(tarvo_rational_compare(keyframe, TarvoRational{9, 10}), 0);
    EXPECT_GT(tarvo_rational_compare(keyframe, TarvoRational{0, 1}), 0); // the clip has a keyframe every 10 frames
}

TEST(TarvoAVPacketWrapper, HoldsItsOwnReference)
{
    Packet source(av_packet_alloc());
    ASSERT_EQ(av_new_packet(source.get(), 16), 0);
    source->pts = 42;
    TarvoAVPacketWrapper marker(source.get(), true);
    EXPECT_TRUE(marker.isEndOfStream());
    EXPECT_EQ(marker.get(), nullptr);
    marker.set(source.get()); // a packet turns the marker into an ordinary entry
    EXPECT_FALSE(marker.isEndOfStream());
    ASSERT_NE(marker.get(), nullptr);

    TarvoAVPacketWrapper wrapper(source.get(), false);
    ASSERT_NE(wrapper.get(), nullptr);
    EXPECT_EQ(wrapper.get()->pts, 42);
    EXPECT_EQ(wrapper.get()->data, source->data); // shared, not copied
    av_packet_unref(source.get());
    EXPECT_EQ(wrapper.get()->size, 16);
    wrapper.set(wrapper.get()); // itself: nothing happens
    EXPECT_EQ(wrapper.get()->size, 16);
    wrapper.unref();
    EXPECT_EQ(wrapper.get()->size, 0);
    wrapper.clear();
    EXPECT_EQ(wrapper.get(), nullptr);
}
