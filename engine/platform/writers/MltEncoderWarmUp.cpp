#include "MltEncoderWarmUp.h"

#include "MltMovieWriter.h"
#include "base/PlatformUtils.h"
#include "mlt_log.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int64_t kFrameRate = 30;
constexpr int64_t kBitrate = 7372800;

} // namespace

bool MltEncoderWarmUp::run(const std::string &folder)
{
    if (folder.empty()) {
        mlt_log(nullptr, MLT_LOG_WARNING, "start-up: no temporary folder for the encoder warm-up\n");
        return false;
    }
    // The writer removes whatever lies at its path: the name must be nobody else's.
    const std::string path = (std::filesystem::path(folder) / ("init-" + tarvo::GenUUID() + ".mp4")).string();
    std::error_code error;
    bool started = false;
    if (auto writer = MltMovieWriter::initWithMoviePath(path, MltSize{kWidth, kHeight}, kFrameRate, kBitrate)) {
        writer->startRecording();
        started = writer->isRecording();
        writer->cancelRecording();
    }
    // Cancelling leaves the movie unwritten; nothing of the warm-up stays behind.
    std::filesystem::remove(path, error);
    return started;
}
