// A window that shows pictures through SDL2: a renderer (accelerated when the driver offers one,
// else SDL's software renderer) and a streaming texture the size of the pictures. Where there is
// no screen SDL's dummy video driver (SDL_VIDEODRIVER=dummy) gives a window all the same.
//
// SDL wants a window used from the thread that made it: one thread makes, uses and destroys it.
#ifndef MLT_SDL_WINDOW_H
#define MLT_SDL_WINDOW_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
class MltPixelBuffer;

class MltSdlWindow
{
public:
    // Null when SDL has no video or the window cannot be made.
    static std::unique_ptr<MltSdlWindow> open(const std::string &title, int width, int height);
    ~MltSdlWindow();
    MltSdlWindow(const MltSdlWindow &) = delete;
    MltSdlWindow &operator=(const MltSdlWindow &) = delete;

    // Shows the picture (8-bit BGRA or 16-bit RGBA pixels), scaled to the window; false when
    // the format is not one of those or SDL failed.
    bool show(MltPixelBuffer &pixels);
    // Shows rows of 8-bit B, G, R, A bytes.
    bool showBGRA(const uint8_t *pixels, int stride, int width, int height);
    // Handles the window's pending events (SDL wants them taken); false once it was closed.
    bool pollEvents();
    uint32_t windowId() const;

private:
    MltSdlWindow() = default;
    bool ensureTexture(int width, int height);

    SDL_Window *window_ = nullptr;
    SDL_Renderer *renderer_ = nullptr;
    SDL_Texture *texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    std::vector<uint8_t> converted_; // 16-bit pictures brought down to 8 bits
};

#endif
