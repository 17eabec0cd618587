/*
 * MltFramebuffer.h -- the storage behind every pooled GL texture: a CPU pixel buffer and a GL 2D
 * texture of the same size and format, with copies between them.
 *
 * Effects sample from and draw into the 2D texture. When CPU code needs the pixels (encoders,
 * still writers) updateOpenGLTextureRectangle() copies the texture into the pixel buffer; after
 * CPU code has written the pixel buffer, updateOpenGLTexture2D() copies it into the texture.
 * Both run with a GL context of the engine's share group current (the caller's, or one the
 * engine makes current for the copy).
 *
 * The texture pool lends out the embedded glsl_texture_s; while it is lent, the framebuffer keeps
 * itself alive (cycleRetainTexture / cycleRelieveTexture), while idle the framebuffer cache holds
 * it.
 */
#ifndef MLT_FRAMEBUFFER_H
#define MLT_FRAMEBUFFER_H

#include "glsl_texture.h"

#include <cstdint>
#include <memory>
#include <string>

class MltPixelBuffer;

struct MltSize
{
    double width;
    double height;
};

using MltTextureOptions = texture_option_s;

// One row of the table that pairs pixel-buffer formats with GL texture formats.
struct MltInteropFormatInfo
{
    uint32_t pixelFormat; // MltPixelFormat
    uint32_t glInternalFormat;
    uint32_t glFormat;
    uint32_t glType;
};

// The first row with that pixel-buffer format or GL internal format; null when none has it.
const MltInteropFormatInfo *textureFormatInfoFromPixelbufferFormat(int pixelFormat);
const MltInteropFormatInfo *textureFormatInfoFromOpenGLFormat(int internalFormat);

class MltFramebuffer : public std::enable_shared_from_this<MltFramebuffer>
{
public:
    // A framebuffer of that size whose texture has the options' filters, wrap modes and internal
    // format; null when the internal format is in no row, the size is not a positive texture
    // size, or the buffer or texture cannot be made. The colour attachment is not used here.
    static std::shared_ptr<MltFramebuffer> createWithSize(MltSize size, const MltTextureOptions &options,
                                                          const void *colorAttachment);
    // A framebuffer over a pixel buffer someone else made (a decoder's picture, a buffer of a
    // pool): the texture gets the buffer's size and the format row of its pixel format, linear
    // filters (nearest for integer formats) and clamp-to-edge wrapping, and starts with the
    // buffer's pixels. Its pooled texture
    // is marked permanent, so it never goes to the framebuffer cache. Null for a null buffer, a
    // format in no row, or when the texture cannot be made.
    static std::shared_ptr<MltFramebuffer> createWithPixelBuffer(std::shared_ptr<MltPixelBuffer> pixelBuffer);
    ~MltFramebuffer();
    MltFramebuffer(const MltFramebuffer &) = delete;
    MltFramebuffer &operator=(const MltFramebuffer &) = delete;

    MltSize size() const { return size_; }
    const MltTextureOptions &textureOptions() const { return textureOptions_; }
    glsl_texture_s *glslTexture() { return &glslTexture_; }
    unsigned texture() const { return texture_; }
    MltPixelBuffer *pixelBuffer() const { return pixelBuffer_.get(); }
    const std::string &label() const { return label_; }
    void setLabel(const std::string &label) { label_ = label; }

    // Keeps the framebuffer alive while its texture is lent out.
    void cycleRetainTexture();
    // Gives that up; returns the reference it held (empty when it held none), so the caller
    // decides whether the framebuffer goes back to a cache or ends with it.
    std::shared_ptr<MltFramebuffer> cycleRelieveTexture();

    // Pixel buffer -> 2D texture; waits until GL has finished. False when no copy was made.
    bool updateOpenGLTexture2D();
    // 2D texture -> pixel buffer. False when no copy was made.
    bool updateOpenGLTextureRectangle();

private:
    MltFramebuffer(MltSize size, const MltTextureOptions &options, const MltInteropFormatInfo *formatInfo);
    bool generateFramebuffer();
    bool generateTexture();
    void releaseGLResource();

    const MltInteropFormatInfo *formatInfo_;
    std::shared_ptr<MltPixelBuffer> pixelBuffer_;
    glsl_texture_s glslTexture_{};
    unsigned texture_ = 0;
    std::string label_;
    MltSize size_;
    MltTextureOptions textureOptions_;
    std::shared_ptr<MltFramebuffer> selfReference_;
};

#endif
