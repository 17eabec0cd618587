// Decodes the packets of one stream with FFmpeg. One thread at a time.
#ifndef ENGINE_DECODE_FFMPEG_DECODER_H
#define ENGINE_DECODE_FFMPEG_DECODER_H

#include "FFmpegDeleters.h"

namespace ffmpeg {

class FFmpegDecoder
{
public:
    FFmpegDecoder();
    ~FFmpegDecoder();
    FFmpegDecoder(const FFmpegDecoder&) = delete;
    FFmpegDecoder& operator=(const FFmpegDecoder&) = delete;

    // 0, -12 when no frame can be allocated, -22 when no decoder could be opened.
    int init(const AVCodecParameters* par);
    // The avcodec_send_packet code; a null packet starts draining.
    int sendPacket(AVPacket* pkt);
    // The avcodec_receive_frame code; on 0, *out is the internal frame, valid until the next call.
    int receiveFrame(AVFrame** out);
    void flush();

private:
    int getCodecCtx(const AVCodecParameters* par);

    CodecContextPtr codecCtx_;
    FramePtr frame_;
};

} // namespace ffmpeg

#endif
