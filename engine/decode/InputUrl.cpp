#include "InputUrl.h"

#include <unistd.h>

namespace ffmpeg {

namespace {

// Debian's bundle of the system's trusted authorities (package ca-certificates).
constexpr const char* kSystemCaFile = "/etc/ssl/certs/ca-certificates.crt";

std::string network_protocol_of(const std::string& text)
{
    for (const char* protocol : {"http", "https"})
        if (text.rfind(std::string(protocol) + "://", 0) == 0)
            return protocol;
    return {};
}

} // namespace

InputUrl::InputUrl(std::string text)
    : text_(std::move(text))
    , networkProtocol_(network_protocol_of(text_))
{
}

AVDictionary* InputUrl::openOptions() const
{
    if (!isNetwork())
        return nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "seekable", "1", 0);
    av_dict_set(&options, "timeout", "10000000", 0);
    av_dict_set(&options, "user_agent", "FFmpeg", 0);
    av_dict_set(&options, "multiple_requests", "1", 0);
    av_dict_set(&options, "reconnect", "1", 0);
    av_dict_set(&options, "reconnect_at_eof", "1", 0);
    av_dict_set(&options, "reconnect_streamed", "1", 0);
    av_dict_set(&options, "http_persistent", "1", 0);
    // FFmpeg's TLS layer accepts any certificate unless told to check it. Plain http inputs
    // carry the same options so that a redirect to https is checked as well.
    av_dict_set(&options, "tls_verify", "1", 0);
    if (access(kSystemCaFile, R_OK) == 0)
        av_dict_set(&options, "ca_file", kSystemCaFile, 0);
    return options;
}

} // namespace ffmpeg
