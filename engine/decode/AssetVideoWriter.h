// Writes an H.264 MP4 movie of one video track for the asset utilities, encoding with libx264.
// The movie is written into a temporary file beside the target and renamed over it only when
// it is complete, so the target is never a half-written movie; a writer destroyed before its
// movie was finished removes the temporary file. One thread at a time.
#ifndef ENGINE_DECODE_ASSET_VIDEO_WRITER_H
#define ENGINE_DECODE_ASSET_VIDEO_WRITER_H

#include "AssetError.h"
#include "FFmpegDeleters.h"
#include "ZKAffineTransform.h"

#include <cstdint>
#include <map>
#include <string>

struct AssetVideoSettings
{
    int width = 0;
    int height = 0;
    // The time base of the frames' times and lengths; the track keeps it where MP4 can.
    AVRational timeBase{1, 600};
    // {0, 1} when unknown.
    AVRational frameRate{0, 1};
    // Average bits per second; 0 asks for the encoder's best quality instead.
    int64_t bitRate = 0;
    AVColorRange colorRange = AVCOL_RANGE_UNSPECIFIED;
    AVColorPrimaries colorPrimaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic colorTransfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace colorSpace = AVCOL_SPC_UNSPECIFIED;
    // Stored as the track's display matrix when it is not the identity.
    ZKAffineTransform transform;
};

class AssetVideoWriter
{
public:
    explicit AssetVideoWriter(std::string target);
    ~AssetVideoWriter();
    AssetVideoWriter(const AssetVideoWriter&) = delete;
    AssetVideoWriter& operator=(const AssetVideoWriter&) = delete;

    AssetResult open(const AssetVideoSettings& settings);
    // frame: yuv420p of the opened size; its pts must grow from frame to frame; pkt_duration is
    // its length (0 takes one frame period). Both in the settings' time base.
    AssetResult write(const AVFrame* frame);
    // Drains the encoder, completes the movie and moves it to the target. After a failure of
    // any call the temporary file is gone and the target is as it was.
    AssetResult finish();

private:
    AssetResult openEncoder(const AssetVideoSettings& settings);
    AssetResult openOutput(const AssetVideoSettings& settings);
    AssetResult encode(const AVFrame* frame);
    AssetResult closeOutput();
    AssetResult fail(AssetError error);
    void discard();

    std::string target_;
    std::string temporary_;
    ffmpeg::CodecContextPtr encoder_;
    ffmpeg::FormatContextPtr output_;
    AVStream* stream_ = nullptr;
    ffmpeg::PacketPtr packet_;
    // Lengths of the frames inside the encoder, by pts: its packets do not carry them, and the
    // movie's last frame would end early without them.
    std::map<int64_t, int64_t> durations_;
    int64_t frameLength_ = 1;
    int64_t lastPts_ = AV_NOPTS_VALUE;
};

#endif
