/*
 * TarvoPixelBufferConverter.h -- decoded pictures into the engine's pixel buffers: scaled to the
 * output size, converted to the output pixel format, through a pool of reused buffers.
 *
 * The YCbCr-to-RGB step uses the picture's own matrix and range (BT.709 limited when untagged);
 * transfer and primaries are carried as tags and not converted here. Scaling is bilinear and
 * deterministic, so two decoders of the same stream give byte-identical buffers.
 */
#ifndef TARVO_PIXEL_BUFFER_CONVERTER_H
#define TARVO_PIXEL_BUFFER_CONVERTER_H

#include <cstdint>
#include <memory>

struct AVFrame;
struct SwsContext;
class MltPixelBuffer;
class MltPixelBufferPool;

class TarvoPixelBufferConverter
{
public:
    // width/height 0: each picture's own size.
    TarvoPixelBufferConverter(uint32_t pixelFormat, int width, int height);
    ~TarvoPixelBufferConverter();
    TarvoPixelBufferConverter(const TarvoPixelBufferConverter &) = delete;
    TarvoPixelBufferConverter &operator=(const TarvoPixelBufferConverter &) = delete;

    // Null when the picture cannot be converted (unsupported output format, allocation failure).
    std::shared_ptr<MltPixelBuffer> convert(const AVFrame *frame);
    // Whether pictures can be made in that pixel format.
    static bool supportsPixelFormat(uint32_t pixelFormat);

private:
    bool prepare(const AVFrame *frame, int width, int height);
    static int outputAVPixelFormat(uint32_t pixelFormat);

    const uint32_t pixelFormat_;
    const int width_;
    const int height_;
    SwsContext *scaler_ = nullptr;
    std::shared_ptr<MltPixelBufferPool> pool_;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    int sourceFormat_ = -1;
    int sourceMatrix_ = -1;
    int sourceRange_ = -1;
};

#endif
