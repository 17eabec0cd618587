// Files the still-image and "photos" producer tests make for themselves: pictures written with
// libjpeg and FFmpeg's PNG encoder, a short H.264 movie, all inside a folder removed afterwards.
#ifndef ENGINE_PLATFORM_TESTS_PRODUCERS_STILL_PRODUCER_TEST_FILES_H
#define ENGINE_PLATFORM_TESTS_PRODUCERS_STILL_PRODUCER_TEST_FILES_H

#include <cstdint>
#include <functional>
#include <string>

struct Rgba
{
    uint8_t r, g, b, a;
};

// The colour of the pixel at (x, y).
using PixelFunction = std::function<Rgba(int x, int y)>;

class StillTestFolder
{
public:
    StillTestFolder();
    ~StillTestFolder();
    StillTestFolder(const StillTestFolder &) = delete;
    StillTestFolder &operator=(const StillTestFolder &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Each returns an empty text on success, else what went wrong.
std::string writeTestPng(const std::string &path, int width, int height, const PixelFunction &pixel);
std::string writeTestJpeg(const std::string &path, int width, int height, const PixelFunction &pixel);
std::string writeTestText(const std::string &path, const std::string &text);
// frames pictures of 64x64 at 25 per second, H.264 in an MP4 container.
std::string writeTestH264Movie(const std::string &path, int frames);

// The engine started once per test program (idempotent); false when it could not be.
bool startStillTestEngine();

#endif
