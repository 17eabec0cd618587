// How much picture quality an export loses next to FFmpeg's own transcode of the same source
// with the same encoder settings.
//
// For each source layout it makes a noisy 1080p clip with the ffmpeg command, exports it through
// "loader" and the "avasset" consumer, transcodes it with ffmpeg (same encoder, bit rate, key
// frame distance and colour tags) and prints the SSIM of both against the source, measured by
// FFmpeg's ssim filter. A very high bit rate (the default list has one) shows what the
// conversions alone lose.
//
// Usage: export_quality_bench [work folder] [bit rates in bit/s, comma-separated]
//                             [case name fragment] [output name fragment]
// Outputs: H.264 and HEVC at 8 bits, and for a deep source HEVC at 10 bits (a 10-bit export).
// Needs the ffmpeg command on the path. Run by hand; never part of CI.
#include "mlt_consumer.h"
#include "mlt_factory.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_register_all.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 30;
constexpr double kSeconds = 2.0;

struct SourceCase
{
    const char *name;
    const char *encoder;     // of the source
    const char *pixelFormat; // of the source
    bool fullRange;
};

const SourceCase kSources[] = {
    {"h264-420-8bit", "libx264", "yuv420p", false},
    {"h264-420-10bit", "libx264", "yuv420p10le", false},
    {"h264-422-8bit", "libx264", "yuv422p", false},
    {"h264-420-full-range", "libx264", "yuv420p", true},
    {"hevc-420-8bit", "libx265", "yuv420p", false},
    {"hevc-420-10bit", "libx265", "yuv420p10le", false},
};

struct Output
{
    const char *name;
    bool hevc;
    int depth;
    bool deepSourceOnly;
};

const Output kOutputs[] = {
    {"h264", false, 8, false},
    {"hevc", true, 8, false},
    {"hevc-10bit", true, 10, true},
};

bool isDeep(const SourceCase &c)
{
    return std::string(c.pixelFormat).find("10") != std::string::npos;
}

struct Ssim
{
    double y = 0, u = 0, v = 0, all = 0;
    bool ok = false;
};

std::string quoted(const std::string &text)
{
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

bool run(const std::string &command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    if (status != 0)
        std::fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
    return status == 0;
}

std::string output(const std::string &command)
{
    std::string text;
    if (FILE *pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

// A moving test picture of camera-like colours with grain in every frame (strong in luma, weaker
// in chroma), slightly softened so that a deep source has values between the 8-bit steps. Its
// colours stay inside the RGB gamut, as a camera's do: out-of-gamut grain would be clipped by any
// pipeline that renders in RGB and measure that instead.
bool makeSource(const SourceCase &c, const std::string &path)
{
    const std::string range = c.fullRange ? ",scale=out_range=pc" : "";
    const std::string params = std::string(c.encoder) == "libx265" ? " -x265-params log-level=error" : "";
    return run("ffmpeg -y -f lavfi -i testsrc2=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
               ":rate=" + std::to_string(kFps) + " -t " + std::to_string(kSeconds) +
               " -vf hue=s=0.7,noise=c0s=12:c1s=6:c2s=6:allf=t,format=yuv444p10le,gblur=sigma=0.5" + range +
               ",format=" + c.pixelFormat +
               " -c:v " + c.encoder + " -preset veryfast -crf 8" + params +
               " -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range " +
               (c.fullRange ? "pc" : "tv") + " " + quoted(path));
}

bool exportWithEngine(const std::string &source, const std::string &target, const Output &out, int64_t bitrate)
{
    mlt_profile profile = mlt_profile_new();
    profile->width = kWidth;
    profile->height = kHeight;
    mlt_profile_set_frame_rate(profile, kFps * 1000, 1000);
    profile->colorspace = 0x010101;
    profile->color_depth = out.depth;
    bool ok = false;
    mlt_producer producer = mlt_factory_producer(profile, "loader", source.c_str());
    mlt_consumer consumer = mlt_factory_consumer(profile, "avasset", target.c_str());
    if (producer && consumer) {
        mlt_properties properties = mlt_consumer_properties(consumer);
        mlt_properties_set_int(properties, "h265", out.hevc ? 1 : 0);
        mlt_properties_set_int(properties, "color_depth", out.depth);
        mlt_properties_set_int64(properties, "bitrate", bitrate);
        mlt_properties_set_int(properties, "audio_off", 1);
        mlt_consumer_connect(consumer, mlt_producer_service(producer));
        if (mlt_consumer_start(consumer) == 0) {
            while (!mlt_consumer_is_stopped(consumer))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ok = mlt_properties_get_data(properties, "error", nullptr) == nullptr;
        }
    }
    if (consumer)
        mlt_consumer_close(consumer);
    if (producer)
        mlt_producer_close(producer);
    mlt_profile_close(profile);
    return ok && std::filesystem::exists(target);
}

// The same encoder with the settings the export gives it: average bit rate, one key frame per
// second, BT.709 video range, 4:2:0 of the output's depth.
bool transcodeWithFFmpeg(const SourceCase &c, const std::string &source, const std::string &target,
                         const Output &out, int64_t bitrate)
{
    const std::string range = c.fullRange ? " -vf scale=in_range=pc:out_range=tv" : "";
    const std::string params = out.hevc ? " -x265-params log-level=error" : "";
    return run("ffmpeg -y -i " + quoted(source) + range + " -an -c:v " + (out.hevc ? "libx265" : "libx264") +
               " -b:v " + std::to_string(bitrate) + " -g " + std::to_string(kFps) + params + " -pix_fmt " +
               (out.depth > 8 ? "yuv420p10le" : "yuv420p") +
               " -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv " +
               quoted(target));
}

double valueAfter(const std::string &text, const std::string &key)
{
    const size_t at = text.rfind(key);
    return at == std::string::npos ? 0 : std::atof(text.c_str() + at + key.size());
}

// Both pictures brought to 4:2:0 video range the same way, then compared; at 10 bits for a deep
// source, so that its own reduction to 8 bits (which FFmpeg's transcode shares) is no reference.
Ssim measure(const SourceCase &c, const std::string &source, const std::string &movie)
{
    const std::string sourceRange = c.fullRange ? "pc" : "tv";
    const std::string format = isDeep(c) ? "yuv420p10le" : "yuv420p";
    const std::string text =
        output("ffmpeg -i " + quoted(movie) + " -i " + quoted(source) +
               " -lavfi \"[0:v]scale=in_range=tv:out_range=tv,format=" + format + "[a];[1:v]scale=in_range=" +
               sourceRange + ":out_range=tv,format=" + format + "[b];[a][b]ssim\" -f null -");
    Ssim ssim;
    const size_t line = text.rfind("SSIM Y:");
    if (line == std::string::npos)
        return ssim;
    const std::string tail = text.substr(line);
    ssim.y = valueAfter(tail, "Y:");
    ssim.u = valueAfter(tail, "U:");
    ssim.v = valueAfter(tail, "V:");
    ssim.all = valueAfter(tail, "All:");
    ssim.ok = true;
    return ssim;
}

void print(const char *who, const Ssim &ssim)
{
    std::printf("    %-7s SSIM all %.5f  Y %.5f  U %.5f  V %.5f\n", who, ssim.all, ssim.y, ssim.u, ssim.v);
}

} // namespace

int main(int argc, char **argv)
{
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp/export_quality";
    std::vector<int64_t> bitrates;
    for (const char *rate = argc > 2 ? argv[2] : "8000000,200000000"; *rate;) {
        bitrates.push_back(std::atoll(rate));
        const char *comma = std::strchr(rate, ',');
        rate = comma ? comma + 1 : rate + std::strlen(rate);
    }
    const std::string only = argc > 3 ? argv[3] : "";
    const std::string outputs = argc > 4 ? argv[4] : "";
    std::filesystem::create_directories(folder);
    mlt_register_all();
    if (mlt_register_all_wait() != 0) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    for (const SourceCase &c : kSources) {
        if (!only.empty() && std::string(c.name).find(only) == std::string::npos)
            continue;
        const std::string source = (folder / (std::string(c.name) + ".mp4")).string();
        if (!std::filesystem::exists(source) && !makeSource(c, source))
            continue;
        for (const Output &out : kOutputs) {
            if ((out.deepSourceOnly && !isDeep(c)) ||
                (!outputs.empty() && std::string(out.name).find(outputs) == std::string::npos))
                continue;
            for (const int64_t rate : bitrates) {
                const std::string tag = std::string(c.name) + "-to-" + out.name + "-" + std::to_string(rate);
                const std::string exported = (folder / (tag + "-engine.mp4")).string();
                const std::string reference = (folder / (tag + "-ffmpeg.mp4")).string();
                if (!exportWithEngine(source, exported, out, rate) ||
                    !transcodeWithFFmpeg(c, source, reference, out, rate))
                    continue;
                const Ssim engine = measure(c, source, exported);
                const Ssim ffmpeg = measure(c, source, reference);
                std::printf("%s -> %s at %.1f Mbit/s: engine - ffmpeg = %+.5f\n", c.name, out.name,
                            double(rate) / 1e6, engine.all - ffmpeg.all);
                print("engine", engine);
                print("ffmpeg", ffmpeg);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
