// Opens a media input with FFmpeg, lists its streams and reads its packets.
// One thread at a time.
#ifndef ENGINE_DECODE_FFMPEG_DEMUXER_H
#define ENGINE_DECODE_FFMPEG_DEMUXER_H

#include "FFmpegDeleters.h"
#include "InputUrl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ffmpeg {

// The payload of one top-level box.
struct BoxBufferData
{
    uint8_t* data = nullptr; // from av_malloc; the owner releases it with av_free
    int64_t size = 0;
};
using BoxBuffer = std::unique_ptr<BoxBufferData>;

class FFmpegDemuxer
{
public:
    FFmpegDemuxer();
    ~FFmpegDemuxer();
    FFmpegDemuxer(const FFmpegDemuxer&) = delete;
    FFmpegDemuxer& operator=(const FFmpegDemuxer&) = delete;

    // A local path or an http(s) URL. 0, -2 when the input cannot be opened, or the negative
    // code of stream probing; a failed probe leaves the demuxer closed.
    int open(const std::string& path);
    // Reads through the caller's IO context, which stays the caller's. 0, -22 when it cannot be
    // opened, or the probing code.
    int open(AVIOContext* io);
    bool isOpened() const;

    // The rest requires an open demuxer.

    // The av_read_frame code; on 0, *out is the internal packet, valid until the next call.
    int readPacket(AVPacket** out);
    std::vector<int> getAudioStreamIdxs() const;
    std::vector<int> getVideoStreamIdxs() const;
    // The streams with that codec tag, when it is one of the camera-metadata tags.
    std::vector<int> getMetaStreamIdxs(uint32_t tag) const;
    int getAudioBestStreamIdx() const;
    int getVideoBestStreamIdx() const;
    // idx -1 is the best stream of the kind; null when there is none or idx is not of the kind.
    AVStream* getVideoStream(int idx) const;
    AVStream* getAudioStream(int idx) const;
    AVStream* getStream(int idx) const;
    int getStreamsNb() const;
    // Microseconds.
    int64_t getDuration() const;
    // time in microseconds, clamped to the input; streamIdx -1 seeks on the default stream.
    int seek(int64_t time, int streamIdx);
    std::string getDeviceName() const;
    AVDictionary* getMetadata() const;
    // Case-sensitive; empty when the key is missing.
    std::string getMetadata(const std::string& key) const;
    // The payload of the first top-level box of that four-character type, or null.
    BoxBuffer getBoxBuffer(const std::string& type);
    // 1: stereo pair in streams 0 and 1; 2: no video; 0: otherwise.
    int getMediaType() const;
    // Reads only that stream from now on; -22 for an index outside the input.
    int setActiveStream(int idx);

private:
    void reset(std::string path);
    int getFmtCtx(const InputUrl& url);
    int finishOpen();
    int detectStreamInfo();
    AVStream* streamOfKind(const std::vector<int>& idxs, int bestIdx, int idx) const;
    bool readBoxHeader(int64_t fileSize, uint32_t& type, int64_t& payloadSize);

    std::string path_;
    FormatContextPtr fmtCtx_;
    std::vector<int> audioStreamIdxs_;
    std::vector<int> videoStreamIdxs_;
    std::unordered_map<uint32_t, std::vector<int>> metaStreamIdxs_;
    int audioBestStreamIdx_;
    int videoBestStreamIdx_;
    PacketPtr packet_;
};

} // namespace ffmpeg

#endif
