// Turns MP4 length-prefixed H.264/HEVC packets into Annex-B byte streams with FFmpeg's
// "h264_mp4toannexb"/"hevc_mp4toannexb" filters. Other codecs (and a filter that could not be
// set up) pass packets through one at a time.
#ifndef ENGINE_DECODE_DEMUX_MP4_ANNEXB_BSF_H
#define ENGINE_DECODE_DEMUX_MP4_ANNEXB_BSF_H

#include "reader/ITarvoStreamFilter.h"

struct AVBSFContext;

class Mp4AnnexbBsf : public ITarvoStreamFilter
{
public:
    Mp4AnnexbBsf() = default;
    ~Mp4AnnexbBsf() override;
    Mp4AnnexbBsf(const Mp4AnnexbBsf&) = delete;
    Mp4AnnexbBsf& operator=(const Mp4AnnexbBsf&) = delete;

    // -22 for null parameters; FFmpeg's code when the filter cannot be set up.
    int32_t init(const AVCodecParameters* parameters) override;
    // The filter's output parameters; null in pass-through mode.
    AVCodecParameters* getOutCodecPar() override;
    int32_t send(AVPacket* packet) override;
    int32_t receive(AVPacket* packet) override;
    void flush() override;
    void close() override;

    bool passThrough() const { return bsf_ == nullptr; }

private:
    AVBSFContext* bsf_ = nullptr;
    int codecId_ = 0;
    AVPacket* held_ = nullptr;
    AVCodecParameters* outParameters_ = nullptr;
    bool ended_ = false;
};

#endif
