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

#include <cstdint>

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
};

class MltPixelTransfer
{
public:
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
    MltEncoderColorSpace colorspace_;
    SwsContext *scaler_ = nullptr;
};

#endif
