// The log bridge of the media tools: their own failures go out through FFmpeg's log, and
// FFmpeg's log (errors and worse) goes into the base log.
#ifndef ENGINE_DECODE_FFMPEG_LOG_H
#define ENGINE_DECODE_FFMPEG_LOG_H

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include "base/tarvo_log.h"

#include <cstdint>
#include <string>

namespace ffmpeg {

struct ErrorInfo
{
    const char* file;
    int32_t line;
    const char* function;
    std::string message;
    int32_t level;
    int32_t code;
};

// Installs the FFmpeg log callback once per process; loading the engine installs it too.
void register_log_callback();

// "[file:line in function()] message"
void print_log(const ErrorInfo& info);
// As print_log, followed by " (code: text of the code)".
void print_error_code(const ErrorInfo& info);

} // namespace ffmpeg

#define FFMPEG_LOG_ERROR(message)                                                                 \
    ::ffmpeg::print_log(::ffmpeg::ErrorInfo{TARVO_LOG_FILE, __LINE__, __func__, (message), AV_LOG_ERROR, 0})
#define FFMPEG_LOG_ERROR_CODE(message, code)                                                      \
    ::ffmpeg::print_error_code(                                                                   \
        ::ffmpeg::ErrorInfo{TARVO_LOG_FILE, __LINE__, __func__, (message), AV_LOG_ERROR, (code)})

#endif
