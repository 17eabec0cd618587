/*
 * tarvo_avformat.h -- how every component of the system opens and closes an FFmpeg input.
 *
 * tarvo_avformat_open_input adds the engine's fixed demuxer options and accepts, in place of a
 * file name, an ffconcat list held in memory: a URL "fileConcat:" followed by the list (a first
 * line "ffconcat version 1.0", then one line "file '<path>'" per file, single quotes inside a
 * path written as '\''). Such a list opens as one continuous clip. Because the concatenation
 * reader is then allowed arbitrary absolute paths, only lists of exactly that form are accepted;
 * any other directive, an unquoted path or a control character fails with AVERROR_INVALIDDATA.
 */
#ifndef ENGINE_DECODE_INPUT_TARVO_AVFORMAT_H
#define ENGINE_DECODE_INPUT_TARVO_AVFORMAT_H

#ifdef __cplusplus
extern "C" {
#endif

#include <libavformat/avformat.h>

/* As avformat_open_input: 0 or an FFmpeg error code; on failure *context is null. The URL may
 * be null when the caller installed its own I/O context. "safe" = 0 and "forceConcat" = 1 are
 * added to the options (left unused by every reader but the concatenation one). */
int tarvo_avformat_open_input(AVFormatContext** context, const char* url, const AVInputFormat* format,
                              AVDictionary** options);

/* The only correct way to close a context opened by tarvo_avformat_open_input; frees the
 * in-memory list reader and then closes as avformat_close_input. Null is ignored. */
void tarvo_avformat_close_input(AVFormatContext** context);

/* 1 when the context was opened by FFmpeg's MP4/MOV reader (input format name beginning with
 * "mov"), else 0. */
int avformat_is_mov(AVFormatContext* context);

#ifdef __cplusplus
}
#endif

#endif
