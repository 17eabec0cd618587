/*
 * MltPlatformUtils.h -- small helpers of the engine's producers, consumers and encoders:
 * resource strings as URLs, the orientation of still images, GL programs, suggested video bit
 * rates, questions about the machine and fitting image sizes.
 *
 * Strings returned by the URL helpers are new; the caller frees them with free().
 */
#ifndef MLT_PLATFORM_UTILS_H
#define MLT_PLATFORM_UTILS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* False only for a string of 21 to 1024 bytes that is valid UTF-8: producers make a URL of a
 * resource only then. */
extern bool is_avasset(const char *resource);
/* The URL text of a resource: null for null, empty or invalid UTF-8; a file URL for a string
 * starting with "/", and for a string without a scheme ("name:"), which is a path relative to
 * the process's working folder; otherwise the string when it is a valid URL, else the string
 * with the characters a URL may not hold percent-encoded (null when that is still not a URL). */
extern char *avasset_url(const char *resource);
/* The same as avasset_url. */
extern char *urlWithUTF8String(const char *text);
/* The decoded path of avasset_url's URL; null when there is no URL. */
extern char *trimURLSchemeWithUTF8String(const char *text);

/* The rotation in degrees that the orientation tag of the still image at url (a file URL or
 * an absolute path) asks for: 3 -> 180, 6 -> 90, 8 -> 270; 0 for any other value, no tag or a
 * file that cannot be read. JPEG and TIFF (DNG) files carry the tag. */
extern int GetImageOrientationRotateFromURL(const char *url);

/* A compiled shader of the GL kind (GL_VERTEX_SHADER ...) in the current context, or 0 when
 * it does not compile (the compiler's log is logged). */
extern unsigned int glsl_compile_shader(const char *source, int kind);
/* A linked program of the two shaders, or 0 when either does not compile or the program does
 * not link (logged). The shader objects are released either way. */
extern unsigned int glsl_compile_program(const char *vertex_source, const char *fragment_source);

/* Bits per second for a picture of width x height, truncated. */
extern int64_t recommended_video_bitrate(int width, int height);
/* The export's default bits per second; depth does not enter the result. */
extern int64_t default_video_bitrate(int width, int height, int hevc, int depth, double fps);

/* Whether HEVC can be encoded here (the x265 encoder library is installed); asked once. */
extern bool MLTSupportHEVCEncoder(void);
/* The machine's physical memory in bytes; asked once. */
extern uint64_t MLTPhysicalMemory(void);
/* The process's resident memory in bytes, -1 when it cannot be read. */
extern int64_t MLTAppUsedMemory(void);
/* Free bytes on the file system of the user's documents folder (logged with the capacity);
 * 0, logged, when it cannot be examined. */
extern uint64_t MLTFreeDiskSpace(void);
/* Whether a packed colour description is HDR: BT.2020 with PQ, BT.2020 with HLG, or P3
 * primaries with HLG and the BT.709 matrix. */
extern bool MLTColorspaceHDR(int code);
/* How many decoded pictures of a*b*c bytes a decoder should buffer: 1 or 2. */
extern int MLTSuggestBufferForDecoder(double a, double b, double c);

#ifdef __cplusplus
}

#include "base/TarvoRational.h"
#include "base/TarvoRationalRange.h"
#include "gl/MltFramebuffer.h"

#include <functional>
#include <memory>
#include <string>

class MltSafeQueue;

// An image larger than the maximum in both directions (with a maximum side above 1) scaled
// down to just cover the maximum box, both sides even; any other size as it is.
MltSize producer_image_size_fit(double width, double height, double max_width, double max_height);

// Media times as the logs print them: "{value/timescale = seconds}" (seconds to three places),
// and a range as "start - duration".
std::string NSStringFromCMTime(TarvoRational time);
std::string NSStringFromCMTimeRange(TarvoRationalRange range);

// A two-dimensional offset and its text "{dx, dy}".
struct MltVector
{
    double dx = 0;
    double dy = 0;
};
std::string NSStringFromCGVector(MltVector vector);
// Two numbers read from the text, the characters "{", "," and "}" skipped; (0, 0) unless both
// are there.
MltVector CGVectorFromString(const std::string &text);

// How the engine's own serial queues run: their worker's priority relative to the process's, 0
// or lower down to -15 (a lower value runs the queue's blocks at a lower priority).
struct MltQueueAttribute
{
    int relativePriority = 0;
};
// A serial queue at the process's own priority.
MltQueueAttribute MLTDefaultQueueAttribute();
// A serial queue under the label, its worker at the attribute's priority; a block it runs that
// hands another block to it runs that one inline.
std::shared_ptr<MltSafeQueue> mlt_dispatch_queue_create(const std::string &label, const MltQueueAttribute &attribute);
// Runs the block at once when the caller is one of the queue's blocks, else queues it and
// returns without waiting.
void mlt_dispatch_sync_safe(MltSafeQueue &queue, std::function<void()> block);
#endif

#endif
