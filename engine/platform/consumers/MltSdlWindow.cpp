#include "MltSdlWindow.h"

#include "MltPixelBuffer.h"
#include "SdlSubsystem.h"
#include "base/tarvo_log.h"

#include <SDL.h>

std::unique_ptr<MltSdlWindow> MltSdlWindow::open(const std::string &title, int width, int height)
{
    if (width <= 0 || height <= 0 || !SdlSubsystem::startVideo())
        return nullptr;
    std::unique_ptr<MltSdlWindow> window(new MltSdlWindow());
    window->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                       SDL_WINDOW_RESIZABLE);
    if (window->window_)
        window->renderer_ = SDL_CreateRenderer(window->window_, -1, 0);
    if (window->window_ && !window->renderer_)
        window->renderer_ = SDL_CreateRenderer(window->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!window->renderer_) {
        TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "SDL window cannot be made: %s\n", SDL_GetError());
        return nullptr;
    }
    return window;
}

MltSdlWindow::~MltSdlWindow()
{
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
}

uint32_t MltSdlWindow::windowId() const
{
    return window_ ? SDL_GetWindowID(window_) : 0;
}

bool MltSdlWindow::ensureTexture(int width, int height)
{
    if (texture_ && width == textureWidth_ && height == textureHeight_)
        return true;
    if (texture_)
        SDL_DestroyTexture(texture_);
    // B, G, R, A bytes are one little-endian 32-bit ARGB word each.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    textureWidth_ = texture_ ? width : 0;
    textureHeight_ = texture_ ? height : 0;
    return texture_ != nullptr;
}

bool MltSdlWindow::showBGRA(const uint8_t *pixels, int stride, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0 || !ensureTexture(width, height))
        return false;
    if (SDL_UpdateTexture(texture_, nullptr, pixels, stride) != 0 || SDL_RenderClear(renderer_) != 0 ||
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0)
        return false;
    SDL_RenderPresent(renderer_);
    return true;
}

bool MltSdlWindow::show(MltPixelBuffer &pixels)
{
    if (pixels.lockBaseAddress(kMltPixelBufferLock_ReadOnly) != 0)
        return false;
    const uint8_t *base = pixels.baseAddress();
    const int width = pixels.width();
    const int height = pixels.height();
    bool shown = false;
    if (pixels.pixelFormat() == kMltPixelFormat_32BGRA) {
        shown = showBGRA(base, int(pixels.bytesPerRow()), width, height);
    } else if (pixels.pixelFormat() == kMltPixelFormat_64RGBALE) {
        // The high byte of each 16-bit sample, reordered to B, G, R, A.
        converted_.resize(size_t(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            const auto *row = reinterpret_cast<const uint16_t *>(base + size_t(y) * pixels.bytesPerRow());
            uint8_t *out = converted_.data() + size_t(y) * width * 4;
            for (int x = 0; x < width; ++x) {
                out[4 * x] = uint8_t(row[4 * x + 2] >> 8);
                out[4 * x + 1] = uint8_t(row[4 * x + 1] >> 8);
                out[4 * x + 2] = uint8_t(row[4 * x] >> 8);
                out[4 * x + 3] = uint8_t(row[4 * x + 3] >> 8);
            }
        }
        shown = showBGRA(converted_.data(), width * 4, width, height);
    }
    pixels.unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
    return shown;
}

bool MltSdlWindow::pollEvents()
{
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT && event.window.windowID == windowId() &&
            event.window.event == SDL_WINDOWEVENT_CLOSE)
            open = false;
    }
    return open;
}
