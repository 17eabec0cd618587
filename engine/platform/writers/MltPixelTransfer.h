// Converts rendered pictures (packed RGB from the GL textures, or the CPU formats a producer
// answered with) into the encoder's planar Y'CbCr frames, tagging them with the colour standard
// of the movie. A picture that cannot be converted leaves the destination black, never with
// whatever the buffer held before.
#ifndef MLT_PIXEL_TRANSFER_H
#define MLT_PIXEL_TRANSFER_H

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <cstddef>
#include <cstdint>
#include <vector>

struct SwsContext;

// The colour standards an export writes: BT.709 throughout, or BT.2020 primaries and matrix
// with the HLG transfer.
enum class MltEncoderColorSpace
{
    ITUR_709,
    ITUR_2020,
};

// One picture in CPU memory, not owned: up to four planes with their row strides.
struct MltImageView
{
    const uint8_t *planes[4] = {};
    int strides[4] = {};
    AVPixelFormat format = AV_PIX_FMT_NONE;
    int width = 0;
    int height = 0;
    // RGBA of four half floats (the rendered pictures of deep projects), which FFmpeg has no
    // format for; format is then AV_PIX_FMT_NONE.
    bool halfFloatRgba = false;
};

class MltPixelTransfer
{
public:
    // A view of a rendered picture read back from its GL texture into a pixel buffer of that
    // format (kMltPixelFormat_*); its format stays AV_PIX_FMT_NONE for a format it cannot take.
    static MltImageView viewOfPixelBuffer(const uint8_t *data, size_t bytesPerRow, uint32_t pixelFormat, int width,
                                          int height);

    explicit MltPixelTransfer(MltEncoderColorSpace colorspace);
    ~MltPixelTransfer();
    MltPixelTransfer(const MltPixelTransfer &) = delete;
    MltPixelTransfer &operator=(const MltPixelTransfer &) = delete;

    // Scales and converts source into destination (an allocated frame of its own format and
    // size) and sets destination's colour tags. 0, or a negative error with destination black.
    int transfer(const MltImageView &source, AVFrame *destination);

    // Fills the frame with video-range black and sets its colour tags.
    void fillBlack(AVFrame *destination) const;
    void tag(AVFrame *destination) const;

private:
    // The half floats widened to 16-bit RGBA in widened_; the view of that.
    MltImageView widenHalfFloats(const MltImageView &source);

    MltEncoderColorSpace colorspace_;
    SwsContext *scaler_ = nullptr;
    std::vector<uint16_t> widened_;
};

#endif
