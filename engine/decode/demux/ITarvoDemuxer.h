// The container reader interface of the decode stack. One demuxer serves one reader at a time.
#ifndef ENGINE_DECODE_DEMUX_I_TARVO_DEMUXER_H
#define ENGINE_DECODE_DEMUX_I_TARVO_DEMUXER_H

#include "MOVEntryContext.h"
#include "MltMediaFileInfo.h"
#include "VideoSampleIndex.h"

#include "base/TarvoRational.h"

#include <memory>
#include <vector>

struct AVCodecParameters;
struct AVFormatContext;
struct AVPacket;

struct TarvoDemuxerParam
{
    // Hand out H.264/HEVC packets as Annex-B byte streams.
    bool annexBOutput = false;
};

class ITarvoDemuxer
{
public:
    virtual ~ITarvoDemuxer() = default;

    // 0, a negative input-context code, or -1.
    virtual int open() = 0;
    // Empty when not open.
    virtual std::shared_ptr<MltMediaFileInfo> getFileInfo() = 0;
    // Stream index, or negative.
    virtual int getDefaultVideoTrackId() = 0;
    virtual int getDefaultAudioTrackId() = 0;
    virtual void setParam(const TarvoDemuxerParam* param) = 0;
    // A stream index of the file information; 0 or -1.
    virtual int selectTrack(int index) = 0;
    // The selected stream's sample index; empty for containers without one.
    virtual std::shared_ptr<tarvo::MOVEntryContext> getStreamEntryContext() = 0;
    // One per timed-metadata stream.
    virtual std::vector<std::shared_ptr<tarvo::MOVEntryContext>> getMetaEntryContext() = 0;
    virtual int getSampleIndexFromPts(int64_t time, TarvoRational timeBase, bool nearest) = 0;
    virtual int getSampleIndexByTimestamp(TarvoRational time) = 0;
    // time in seconds; flags as av_seek_frame's (backwards is always added). 0 or -1.
    virtual int seek(TarvoRational time, int flags) = 0;
    // 0 with a packet of the selected stream, AVERROR_EOF at the end, else a negative code.
    virtual int getNextPacket(AVPacket* packet) = 0;
    virtual void close() = 0;
    virtual AVFormatContext* getFileNativePtr() = 0;
    // The selected stream's codec parameters (the Annex-B filter's output ones with
    // annexBOutput); null without a selection.
    virtual AVCodecParameters* getStreamNativePtr() = 0;
    virtual void recomposite(const std::vector<tarvo::TarvoTimeMapping>& mappings, TarvoRational frameDuration,
                             bool dropDisposable) = 0;
    virtual int getPrevKeyframeTimestamp(TarvoRational time, TarvoRational& result) = 0;
};

#endif
