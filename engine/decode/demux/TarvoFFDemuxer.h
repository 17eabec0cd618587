// The container reader of the decode stack, over FFmpeg. It opens one source through an input
// context, describes it once as an MltMediaFileInfo (also stored in the media information
// cache), lets its owner select one stream and hands out that stream's packets, optionally as
// Annex-B byte streams. It also exposes copies of the sample index of the selected stream and
// of the timed-metadata streams, read from the MP4 sample tables.
//
// Used by one thread at a time. Errors are return values, FFmpeg codes of reads and seeks are
// also kept as the last error.
#ifndef ENGINE_DECODE_DEMUX_TARVO_FF_DEMUXER_H
#define ENGINE_DECODE_DEMUX_TARVO_FF_DEMUXER_H

#include "ITarvoDemuxer.h"

#include "input/IOContext.h"
#include "reader/ITarvoStreamFilter.h"

#include <string>

struct AVIOContext;
struct AVStream;

class ConcatPacketReader;
class ConcatSources;
class MovContainerAtoms;
namespace tarvo {
class MOVSampleIndexReader;
}

class TarvoFFDemuxer : public ITarvoDemuxer
{
public:
    // Size of the buffer through which FFmpeg reads the input context.
    static constexpr int kIOBufferSize = 0x20000;

    // open() creates the input context from the URL and gives it the file ID.
    TarvoFFDemuxer(const std::string& fileId, const std::string& url);
    // open() uses the context as it is (its file ID is not changed).
    TarvoFFDemuxer(const std::string& fileId, std::shared_ptr<tarvo::IOContext> context);
    ~TarvoFFDemuxer() override;
    TarvoFFDemuxer(const TarvoFFDemuxer&) = delete;
    TarvoFFDemuxer& operator=(const TarvoFFDemuxer&) = delete;

    int open() override;
    std::shared_ptr<MltMediaFileInfo> getFileInfo() override;
    int getDefaultVideoTrackId() override;
    int getDefaultAudioTrackId() override;
    void setParam(const TarvoDemuxerParam* param) override;
    int selectTrack(int index) override;
    std::shared_ptr<tarvo::MOVEntryContext> getStreamEntryContext() override;
    std::vector<std::shared_ptr<tarvo::MOVEntryContext>> getMetaEntryContext() override;
    int getSampleIndexFromPts(int64_t time, TarvoRational timeBase, bool nearest) override;
    int getSampleIndexByTimestamp(TarvoRational time) override;
    int seek(TarvoRational time, int flags) override;
    int getNextPacket(AVPacket* packet) override;
    // Closes the input; the file information, the selection and the caches stay.
    void close() override;
    AVFormatContext* getFileNativePtr() override { return formatContext_; }
    AVCodecParameters* getStreamNativePtr() override;
    void recomposite(const std::vector<tarvo::TarvoTimeMapping>& mappings, TarvoRational frameDuration,
                     bool dropDisposable) override;
    int getPrevKeyframeTimestamp(TarvoRational time, TarvoRational& result) override;

    AVFormatContext* getAVFormatContext() { return formatContext_; }
    // The selected stream's packets without the Annex-B filter, drop marks applied.
    int getNextPacketRaw(AVPacket* packet);
    void buildKeyframePtsList();
    // Fills context from the stream's sample index; 0, or -1 for a null stream, an input that
    // is neither MP4 nor a concatenation of MP4 files, or a stream without samples.
    int genMOVEntryContext(tarvo::MOVEntryContext& context, AVStream* stream);

    int lastError() const { return lastError_; }
    bool endOfFile() const { return endOfFile_; }
    int selectedStreamIndex() const { return selectedIndex_; }
    const tarvo::VideoSampleIndex& sampleIndex() const { return sampleIndex_; }
    // The listed file a concatenation is reading; null otherwise.
    const AVFormatContext* concatFileBeingRead() const;

private:
    int openFormatContext();
    void discardAllStreams();
    // A second, opened reader of the source, for reading its boxes beside FFmpeg.
    std::shared_ptr<tarvo::IOContext> openFork();
    std::shared_ptr<MovContainerAtoms> readContainerAtoms();
    std::shared_ptr<tarvo::MOVSampleIndexReader> movIndexReader();
    void fixConcatDurations(MltMediaFileInfo& info) const;
    // Points the sample searches at the selected stream's entry context on first use.
    void ensureSampleIndexSelected();
    // The record index of a packet of the selected stream, or -1.
    int sampleIndexOfPacket(const AVPacket* packet) const;
    void buildPositionLookup();

    std::shared_ptr<tarvo::IOContext> ioContext_;
    std::string url_;
    std::string fileId_;
    std::shared_ptr<tarvo::MOVEntryContext> streamEntryContext_;
    std::vector<std::shared_ptr<tarvo::MOVEntryContext>> metaEntryContexts_;
    AVFormatContext* formatContext_ = nullptr;
    AVIOContext* ioContextAV_ = nullptr;
    int lastError_ = 0;
    bool endOfFile_ = false;
    std::shared_ptr<MltMediaFileInfo> fileInfo_;
    std::shared_ptr<MltStreamFormat> selectedFormat_;
    int selectedIndex_ = -1;
    std::shared_ptr<ITarvoStreamFilter> streamFilter_;
    bool annexBOutput_ = false;
    // The recomposition items and the keyframe list of the selected stream.
    tarvo::VideoSampleIndex sampleIndex_;
    // (file position, record index) of the selected stream's samples, sorted; filled when
    // recomposition may mark packets to drop.
    std::vector<std::pair<int64_t, int>> positionLookup_;
    // The MP4 sample tables, read on first use; the listed files of a concatenation.
    std::shared_ptr<tarvo::MOVSampleIndexReader> movIndex_;
    std::shared_ptr<ConcatSources> concat_;
    // Reads the packets of a concatenation in place of FFmpeg's reader.
    std::unique_ptr<ConcatPacketReader> concatReader_;
};

#endif
