/*
 * TarvoGLFrameConverter.h -- decoded pictures in memory (FFmpeg frames) into the caller's GL
 * texture, in the requested output colour space, converted on the GPU by the colour renderer.
 *
 * Planar and semi-planar 4:2:0 pictures (yuv420p, yuvj420p, nv12, yuv420p10le, p010le) take the
 * plane path: their planes are uploaded into pooled textures and the renderer's shader does the
 * whole conversion. Every other pixel format, and a 4:2:0 picture whose planes the pool cannot
 * hold, takes the scaler path: swscale turns it into RGBA (16 bits a channel for pictures deeper
 * than 8 bits) with the picture's own matrix and range, and the renderer converts transfer and
 * primaries. The target texture's size is the output size: the draw scales.
 *
 * The GL objects are built by the first conversion and kept while the pixel format, the size,
 * both colour settings and the current GL context stay the same; invalidate() makes the next
 * conversion build them anew. Every call needs a GL context of the engine current on the calling
 * thread; one thread at a time. A conversion returns only once the GPU has finished the picture,
 * so the texture can be read from any context of the share group.
 */
#ifndef TARVO_GL_FRAME_CONVERTER_H
#define TARVO_GL_FRAME_CONVERTER_H

#include "base/tarvo_log.h"
#include "color/ColorSpaceSetting.h"

#include <cstdint>
#include <memory>
#include <vector>

struct AVFrame;
struct SwsContext;
struct glsl_texture_s;
class ColorSpaceRenderer;

class TarvoGLFrameConverter
{
public:
    // A renderer set-up is routine, once per stream and size.
    static constexpr int kDefaultSetUpLogLevel = TARVO_LOG_LEVEL_DEBUG;

    enum class Path
    {
        None,
        Planes,
        Scaler
    };

    // setUpLogLevel: the base-library log level of the line that announces a plane renderer's
    // set-up ("Decoder init swopengl renderer!").
    explicit TarvoGLFrameConverter(int setUpLogLevel = kDefaultSetUpLogLevel) : setUpLogLevel_(setUpLogLevel) {}
    ~TarvoGLFrameConverter();
    TarvoGLFrameConverter(const TarvoGLFrameConverter &) = delete;
    TarvoGLFrameConverter &operator=(const TarvoGLFrameConverter &) = delete;

    // Draws the picture, described by source, into the target texture in the output setting.
    // 0, or a negative code: -22 for a missing picture or target, -14 without a current GL
    // context, -12 when the GL objects or the scaler cannot be made, FFmpeg's code when swscale
    // fails on the picture.
    int32_t convert(const AVFrame *frame, const ColorSpaceSetting &source, const ColorSpaceSetting &output,
                    glsl_texture_s *target);
    void invalidate() { invalidated_ = true; }
    // Gives up every GL object; the next conversion builds them anew.
    void release();
    // The path of the last conversion (None before the first or after release).
    Path path() const { return path_; }

    // Whether pictures of that pixel format are uploaded plane by plane.
    static bool usesPlanePath(int pixelFormat);

private:
    bool needsRebuild(const AVFrame *frame, const ColorSpaceSetting &source, const ColorSpaceSetting &output) const;
    int32_t build(const AVFrame *frame, const ColorSpaceSetting &source, const ColorSpaceSetting &output);
    int32_t initPlanes(const AVFrame *frame, const ColorSpaceSetting &source, const ColorSpaceSetting &output);
    int32_t initScaler(const AVFrame *frame, const ColorSpaceSetting &source, const ColorSpaceSetting &output);
    int32_t uploadPlanes(const AVFrame *frame);
    int32_t uploadScaled(const AVFrame *frame);
    void draw(glsl_texture_s *target);

    int setUpLogLevel_ = kDefaultSetUpLogLevel;
    Path path_ = Path::None;
    bool invalidated_ = false;
    void *context_ = nullptr;
    int format_ = -1;
    int width_ = 0;
    int height_ = 0;
    ColorSpaceSetting source_{1, 1, 1, 1, 8};
    ColorSpaceSetting output_{0, 2, 1, 1, 8};
    std::shared_ptr<ColorSpaceRenderer> renderer_;
    std::vector<glsl_texture_s *> planeTextures_;
    unsigned rgbaTexture_ = 0;
    bool deepRgba_ = false;
    SwsContext *scaler_ = nullptr;
    AVFrame *rgbaFrame_ = nullptr;
};

#endif
