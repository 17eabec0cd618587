#include "MltPlatformUtils.h"
#include "internal/Ticks.h"
#include "base/PlatformUtils.h"

#include "MltContext.h"
#include "base/tarvo_log.h"
#include "gl/gl_utils.h"
#include "gl/lumo_gl.h"
#include "internal/ImageOrientation.h"
#include "internal/MltUrl.h"
#include "mlt_log.h"
#include "gl/MltSafeQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <pwd.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The lowest relative priority a queue may ask for.
constexpr int kLowestRelativePriority = -15;

constexpr size_t kShortestAssetPath = 21;
constexpr size_t kLongestAssetPath = 1024;
constexpr double kBytesPerMiB = 1048576.0;
constexpr int kColourBt2020Pq = 0x091009;
constexpr int kColourBt2020Hlg = 0x091209;
constexpr int kColourP3HlgBt709Matrix = 0x01120C;
constexpr int kShaderLogSize = 4096;

bool isValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        char32_t minimum = 0;
        char32_t value = lead;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, minimum = 0x80, value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, minimum = 0x800, value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, minimum = 0x10000, value = lead & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = value << 6 | (next & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Whether the text begins with a URL scheme: a letter, then letters, digits, '+', '-' or '.',
// then ':'.
bool hasScheme(std::string_view text)
{
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (size_t i = 1; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ':')
            return true;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

std::optional<MltUrl> resourceUrl(const char *resource)
{
    if (!resource || !*resource || !isValidUtf8(resource))
        return std::nullopt;
    if (resource[0] == '/')
        return MltUrl::fileUrl(resource);
    if (!hasScheme(resource)) {
        // A path relative to the working folder, as on any program's command line: left as a
        // relative URL it would name no file at all.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(resource, error);
        if (error)
            return std::nullopt;
        return MltUrl::fileUrl(absolute.lexically_normal().string());
    }
    if (std::optional<MltUrl> url = MltUrl::parse(resource))
        return url;
    return MltUrl::parse(MltUrl::encodeForUrl(resource));
}

char *copyText(const std::string &text)
{
    return strdup(text.c_str());
}

// The bit-rate curve: bits per pixel and frame for a picture of width x height.
double bitrateFactor(int width, int height)
{
    const double megapixels = double(width) * double(height) / kBytesPerMiB;
    return (megapixels - 1.9775) * 0.009102494083379 + 0.0267;
}

// The folder itself, or the nearest folder above it that exists: where it would be made.
std::filesystem::path existingFolderOf(std::filesystem::path folder)
{
    std::error_code error;
    while (!std::filesystem::exists(folder, error) && folder.has_parent_path() && folder != folder.parent_path())
        folder = folder.parent_path();
    return folder;
}

} // namespace

bool is_avasset(const char *resource)
{
    if (!resource)
        return true;
    const size_t length = strlen(resource);
    return length < kShortestAssetPath || length > kLongestAssetPath || !isValidUtf8(resource);
}

char *avasset_url(const char *resource)
{
    const std::optional<MltUrl> url = resourceUrl(resource);
    return url ? copyText(url->absoluteString()) : nullptr;
}

char *urlWithUTF8String(const char *text)
{
    return avasset_url(text);
}

char *trimURLSchemeWithUTF8String(const char *text)
{
    const std::optional<MltUrl> url = resourceUrl(text);
    return url ? copyText(url->path()) : nullptr;
}

int GetImageOrientationRotateFromURL(const char *url)
{
    if (!url || !*url)
        return 0;
    std::string path = url;
    if (url[0] != '/') {
        const std::optional<MltUrl> parsed = MltUrl::parse(url);
        if (!parsed || parsed->scheme() != "file")
            return 0;
        path = parsed->path();
    }
    switch (readImageOrientation(path)) {
    case 3:
        return 180;
    case 6:
        return 90;
    case 8:
        return 270;
    default:
        return 0;
    }
}

unsigned int glsl_compile_shader(const char *source, int kind)
{
    return source ? compile_shader(source, unsigned(kind)) : 0;
}

unsigned int glsl_compile_program(const char *vertex_source, const char *fragment_source)
{
    const GLuint vertex = glsl_compile_shader(vertex_source, GL_VERTEX_SHADER);
    const GLuint fragment = vertex ? glsl_compile_shader(fragment_source, GL_FRAGMENT_SHADER) : 0;
    GLuint program = vertex && fragment ? glCreateProgram() : 0;
    CHECK_GL_ERROR();
    if (program) {
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        CHECK_GL_ERROR();
    }
    // Attached shaders live on with the program; the names are not needed any more.
    if (vertex)
        glDeleteShader(vertex);
    if (fragment)
        glDeleteShader(fragment);
    CHECK_GL_ERROR();
    if (!program)
        return 0;

    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[kShaderLogSize] = {};
        glGetProgramInfoLog(program, kShaderLogSize - 1, nullptr, log);
        mlt_log(nullptr, MLT_LOG_ERROR, "shader link log:\n%s\n", log);
        glDeleteProgram(program);
        CHECK_GL_ERROR();
        return 0;
    }
    return program;
}

int64_t recommended_video_bitrate(int width, int height)
{
    return mlt::internal::truncTicks(bitrateFactor(width, height) * 75 * kBytesPerMiB * 8);
}

int64_t default_video_bitrate(int width, int height, int hevc, int, double fps)
{
    return mlt::internal::truncTicks((fps + 45) * bitrateFactor(width, height) * (hevc ? 0.8 : 1.0) * kBytesPerMiB * 8);
}

bool MLTSupportHEVCEncoder(void)
{
    // The engine encodes HEVC with x265 through libavcodec: the question is whether this
    // libavcodec was built with that encoder.
    static const bool supported = avcodec_find_encoder_by_name("libx265") != nullptr;
    return supported;
}

uint64_t MLTPhysicalMemory(void)
{
    static const uint64_t bytes = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
    }();
    return bytes;
}

int64_t MLTAppUsedMemory(void)
{
    FILE *status = fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long long kibibytes = -1;
    while (fgets(line, sizeof line, status))
        if (sscanf(line, "VmRSS: %lld kB", &kibibytes) == 1)
            break;
    fclose(status);
    return kibibytes >= 0 ? int64_t(kibibytes) * 1024 : -1;
}

uint64_t MLTFreeDiskSpace(void)
{
    struct statvfs info = {};
    if (statvfs(existingFolderOf(std::filesystem::path(tarvo::DocumentsFolder())).c_str(), &info) != 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_GENERAL, "Error Obtaining System Memory Info: Domain = %s, Code = %ld", "POSIX",
                   long(errno));
        return 0;
    }
    const uint64_t total = uint64_t(info.f_blocks) * info.f_frsize;
    const uint64_t available = uint64_t(info.f_bavail) * info.f_frsize;
    TARVO_LOGI(TARVO_LOG_MODULE_GENERAL, "Memory Capacity of %llu MiB with %llu MiB Free memory available.",
               (unsigned long long)(total >> 20), (unsigned long long)(available >> 20));
    return available;
}

bool MLTColorspaceHDR(int code)
{
    return code == kColourBt2020Pq || code == kColourBt2020Hlg || code == kColourP3HlgBt709Matrix;
}

int MLTSuggestBufferForDecoder(double a, double b, double c)
{
    const double bytes = std::trunc(a * b * c);
    if (bytes >= 72000000)
        return MltContext::deviceSupports3GMemoryForAppliaction() ? 2 : 1;
    if (bytes < 8388609)
        return 2;
    return MLTPhysicalMemory() >= 3500000000ULL ? 2 : 1;
}

MltSize producer_image_size_fit(double width, double height, double max_width, double max_height)
{
    if ((max_width > 1 || max_height > 1) && width > max_width && height > max_height) {
        const double scale = std::min(width / max_width, height / max_height);
        const float fitted_width = std::round(float(width / scale));
        const float fitted_height = std::round(float(height / scale));
        return MltSize{2 * std::round(fitted_width / 2), 2 * std::round(fitted_height / 2)};
    }
    return MltSize{width, height};
}

std::string NSStringFromCMTime(TarvoRational time)
{
    char text[96];
    std::snprintf(text, sizeof text, "{%lld/%d = %.3f}", static_cast<long long>(time.num), time.den,
                  tarvo_rational_to_double(time));
    return text;
}

std::string NSStringFromCMTimeRange(TarvoRationalRange range)
{
    return NSStringFromCMTime(range.start) + " - " + NSStringFromCMTime(range.duration);
}

std::string NSStringFromCGVector(MltVector vector)
{
    char text[128];
    std::snprintf(text, sizeof text, "{%f, %f}", vector.dx, vector.dy);
    return text;
}

MltVector CGVectorFromString(const std::string &text)
{
    std::string numbers = text;
    for (char &c : numbers)
        if (c == '{' || c == ',' || c == '}')
            c = ' ';
    MltVector vector;
    if (std::sscanf(numbers.c_str(), "%lf %lf", &vector.dx, &vector.dy) != 2)
        return MltVector{};
    return vector;
}

MltQueueAttribute MLTDefaultQueueAttribute()
{
    return MltQueueAttribute{};
}

std::shared_ptr<MltSafeQueue> mlt_dispatch_queue_create(const std::string &label, const MltQueueAttribute &attribute)
{
    auto queue = std::make_shared<MltSafeQueue>(label);
    // The worker is lowered once, from its own thread: a thread's nice value is its own.
    const int lower = -std::clamp(attribute.relativePriority, kLowestRelativePriority, 0);
    if (lower > 0)
        queue->runSynchronously([lower] {
            errno = 0;
            const int current = getpriority(PRIO_PROCESS, id_t(gettid()));
            if (errno == 0 && setpriority(PRIO_PROCESS, id_t(gettid()), current + lower) != 0)
                mlt_log(nullptr, MLT_LOG_WARNING, "queue priority not lowered: %s\n", std::strerror(errno));
        });
    return queue;
}

void mlt_dispatch_sync_safe(MltSafeQueue &queue, std::function<void()> block)
{
    queue.runAsynchronously(std::move(block));
}
