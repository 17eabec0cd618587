// Where a media input lives: a local path (or another FFmpeg URL) or an http(s) address, and
// the options FFmpeg needs to open it.
#ifndef ENGINE_DECODE_INPUT_URL_H
#define ENGINE_DECODE_INPUT_URL_H

extern "C" {
#include <libavutil/dict.h>
}

#include <string>

namespace ffmpeg {

class InputUrl
{
public:
    explicit InputUrl(std::string text);

    const std::string& text() const { return text_; }
    // "http" or "https" for network inputs, empty otherwise.
    const std::string& networkProtocol() const { return networkProtocol_; }
    bool isNetwork() const { return !networkProtocol_.empty(); }

    // Options for avformat_open_input, or null when the input needs none. The caller frees
    // them with av_dict_free.
    AVDictionary* openOptions() const;

private:
    std::string text_;
    std::string networkProtocol_;
};

} // namespace ffmpeg

#endif
