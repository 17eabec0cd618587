// Writes MP4 files from packets of other inputs with FFmpeg. One thread at a time.
// Order of use: open, addStream and the metadata setters, writeHeader, writePacket repeatedly,
// writeTrailer. Destroying the muxer closes the file.
#ifndef ENGINE_DECODE_FFMPEG_MUXER_H
#define ENGINE_DECODE_FFMPEG_MUXER_H

#include "FFmpegDeleters.h"

#include <string>
#include <vector>

namespace ffmpeg {

class FFmpegMuxer
{
public:
    FFmpegMuxer();
    ~FFmpegMuxer();
    FFmpegMuxer(const FFmpegMuxer&) = delete;
    FFmpegMuxer& operator=(const FFmpegMuxer&) = delete;

    // 0, -2 when no MP4 output can be made, or the avio_open code.
    int open(const std::string& path);
    // Adds a stream like in (codec parameters and time base); outIdx gets its index.
    // 0, -22 when no stream can be made, or the copy error.
    int addStream(const AVStream* in, int& outIdx);
    int setMetadata(const std::string& key, const std::string& value);
    int setMetadata(const AVDictionary* dict);
    // Asks the MP4 muxer to write the metadata as mdta entries ("use_dmf_metadata_tags");
    // FFmpeg builds without that flag answer with the option error.
    int setDmfOpt();
    int writeHeader();
    // pkt carries the times of the stream it was added from; the packet's data is taken over.
    int writePacket(AVPacket* pkt, int streamIdx);
    int writeTrailer();

private:
    int getFmtCtx(const std::string& path);

    FormatContextPtr fmtCtx_;
    // The time base of each added stream's source, which the packets arrive in; the MP4
    // muxer may pick another one for the output stream.
    std::vector<AVRational> srcTimeBases_;
};

} // namespace ffmpeg

#endif
