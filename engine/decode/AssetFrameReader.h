// Reads the decoded pictures of one video track of a media file for the asset utilities, in
// presentation order and as planar 4:2:0 (yuv420p) frames, which is what their encoder takes.
// One thread at a time.
#ifndef ENGINE_DECODE_ASSET_FRAME_READER_H
#define ENGINE_DECODE_ASSET_FRAME_READER_H

#include "AssetError.h"
#include "FFmpegDecoder.h"
#include "FFmpegDemuxer.h"
#include "ZKAffineTransform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct SwsContext;

class AssetFrameReader
{
public:
    enum class Track
    {
        First,
        Last
    };
    // Receives each frame; a returned error ends the reading with that error.
    using FrameSink = std::function<AssetResult(const AVFrame* frame)>;

    AssetFrameReader();
    ~AssetFrameReader();
    AssetFrameReader(const AssetFrameReader&) = delete;
    AssetFrameReader& operator=(const AssetFrameReader&) = delete;

    // An FFmpeg error when the file cannot be opened, the Global error -1 when it has no video
    // track.
    AssetResult open(const std::string& path, Track track);

    // The rest requires an open reader.

    // The track's stream: its time base is the one of every time of this class.
    const AVStream* stream() const;
    // The track's display transform; identity when it has none.
    ZKAffineTransform transform() const;
    // The presentation time of the track's start (0 when the file does not say).
    int64_t trackStart() const;
    // The track's length, or -1 when the file does not say.
    int64_t trackDuration() const;
    // Bits per second of the track's data; 0 when unknown.
    int64_t estimatedDataRate() const;
    // Scales the frames to that size from now on; the track's own size is the default.
    void setOutputSize(int width, int height);

    // Calls sink with every frame that starts in [start, end), in presentation order. The frame
    // is valid during the call only; its pts is its start, pkt_duration its length (never 0).
    AssetResult read(int64_t start, int64_t end, const FrameSink& sink);

private:
    struct SwsContextDeleter
    {
        void operator()(SwsContext* ctx) const;
    };

    // One pass of read from a seek position.
    struct Pass
    {
        int64_t seekTarget;
        int64_t start;
        int64_t end;
        const FrameSink& sink;
        bool firstFrame = true;
        bool done = false;
        // The seek landed after start: frames of the range would be missing.
        bool overshot = false;
    };

    int videoTrack(Track track) const;
    AssetResult readPass(Pass& pass);
    AssetResult decodeAvailable(ffmpeg::FFmpegDecoder& decoder, Pass& pass);
    AssetResult deliver(const AVFrame* decoded, const FrameSink& sink);
    AssetResult convert(const AVFrame* decoded);
    int64_t defaultFrameDuration() const;

    ffmpeg::FFmpegDemuxer demuxer_;
    std::string path_;
    AVStream* stream_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<SwsContext, SwsContextDeleter> scaler_;
    ffmpeg::FramePtr converted_;
};

#endif
