// The storage behind pooled GL textures; see MltFramebuffer.h.

#include "MltFramebuffer.h"

#include "MltContext.h"
#include "MltPixelBuffer.h"
#include "gl_utils.h"
#include "lumo_gl.h"
#include "base/tarvo_log.h"

#include <cmath>

namespace {

// Searched from the top: the first match wins, so a 'BGRA' buffer is plain GL_RGBA, not sRGB,
// and GL_RGBA is the 8-bit row, not the half-float one.
const MltInteropFormatInfo kInteropFormatTable[] = {
    {kMltPixelFormat_32BGRA, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {kMltPixelFormat_64RGBAHalf, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
    {kMltPixelFormat_128RGBAFloat, GL_RGBA32F, GL_RGBA, GL_FLOAT},
    {kMltPixelFormat_OneComponent8, GL_R8, GL_RED, GL_UNSIGNED_BYTE},
    // Planes of decoded pictures: luma and interleaved chroma, 8 and 16 bits a sample.
    {kMltPixelFormat_OneComponent16, GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
    {kMltPixelFormat_TwoComponent8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
    {kMltPixelFormat_TwoComponent16, GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT},
    {kMltPixelFormat_64RGBALE, GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},
    {kMltPixelFormat_30RGBLEPacked, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV},
    {kMltPixelFormat_32BGRA, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {kMltPixelFormat_64RGBAHalf, GL_RGBA, GL_RGBA, GL_HALF_FLOAT},
};

// Larger than any GL implementation's texture limit.
constexpr double kMaximumSide = 65536.0;

// Binds the texture and sets up a pixel transfer in one direction (pack: GL -> memory, unpack:
// memory -> GL) for rows of rowLength pixels in client memory; puts back what the caller's
// context had bound and set when it goes. A pixel buffer object left bound by an effect would
// otherwise turn the client pointer into an offset into that buffer.
class PixelTransferScope
{
public:
    PixelTransferScope(GLuint texture, bool pack, GLint rowLength)
        : bufferTarget_(pack ? GL_PIXEL_PACK_BUFFER : GL_PIXEL_UNPACK_BUFFER),
          alignmentName_(pack ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT),
          rowLengthName_(pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH)
    {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetIntegerv(pack ? GL_PIXEL_PACK_BUFFER_BINDING : GL_PIXEL_UNPACK_BUFFER_BINDING, &buffer_);
        glGetIntegerv(alignmentName_, &alignment_);
        glGetIntegerv(rowLengthName_, &rowLength_);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindBuffer(bufferTarget_, 0);
        glPixelStorei(alignmentName_, 1);
        glPixelStorei(rowLengthName_, rowLength);
    }
    ~PixelTransferScope()
    {
        glPixelStorei(rowLengthName_, rowLength_);
        glPixelStorei(alignmentName_, alignment_);
        glBindBuffer(bufferTarget_, GLuint(buffer_));
        glBindTexture(GL_TEXTURE_2D, GLuint(texture_));
    }

private:
    const GLenum bufferTarget_;
    const GLenum alignmentName_;
    const GLenum rowLengthName_;
    GLint texture_ = 0;
    GLint buffer_ = 0;
    GLint alignment_ = 4;
    GLint rowLength_ = 0;
};

bool isIntegerFormat(GLenum format)
{
    return format == GL_RED_INTEGER || format == GL_RG_INTEGER || format == GL_RGB_INTEGER ||
           format == GL_RGBA_INTEGER;
}

bool isTextureSide(double side)
{
    return std::isfinite(side) && side >= 1.0 && side <= kMaximumSide;
}

} // namespace

const MltInteropFormatInfo *textureFormatInfoFromPixelbufferFormat(int pixelFormat)
{
    for (const MltInteropFormatInfo &row : kInteropFormatTable)
        if (row.pixelFormat == uint32_t(pixelFormat))
            return &row;
    return nullptr;
}

const MltInteropFormatInfo *textureFormatInfoFromOpenGLFormat(int internalFormat)
{
    for (const MltInteropFormatInfo &row : kInteropFormatTable)
        if (row.glInternalFormat == uint32_t(internalFormat))
            return &row;
    return nullptr;
}

std::shared_ptr<MltFramebuffer> MltFramebuffer::createWithSize(MltSize size, const MltTextureOptions &options,
                                                               const void *colorAttachment)
{
    const MltInteropFormatInfo *formatInfo = textureFormatInfoFromOpenGLFormat(int(options.internalFormat));
    if (!formatInfo || !isTextureSide(size.width) || !isTextureSide(size.height))
        return nullptr;
    std::shared_ptr<MltFramebuffer> framebuffer(new MltFramebuffer(size, options, formatInfo));
    if (!framebuffer->generateFramebuffer())
        return nullptr;
    return framebuffer;
}

std::shared_ptr<MltFramebuffer> MltFramebuffer::createWithPixelBuffer(std::shared_ptr<MltPixelBuffer> pixelBuffer)
{
    const MltInteropFormatInfo *formatInfo =
        pixelBuffer ? textureFormatInfoFromPixelbufferFormat(int(pixelBuffer->pixelFormat())) : nullptr;
    if (!formatInfo)
        return nullptr;
    // Integer textures cannot be filtered: sampled with linear filters they read as zero.
    const GLenum filter = isIntegerFormat(formatInfo->glFormat) ? GL_NEAREST : GL_LINEAR;
    const MltTextureOptions options = {filter,
                                       filter,
                                       GL_CLAMP_TO_EDGE,
                                       GL_CLAMP_TO_EDGE,
                                       formatInfo->glInternalFormat,
                                       formatInfo->glFormat,
                                       formatInfo->glType};
    const MltSize size{double(pixelBuffer->width()), double(pixelBuffer->height())};
    std::shared_ptr<MltFramebuffer> framebuffer(new MltFramebuffer(size, options, formatInfo));
    framebuffer->pixelBuffer_ = std::move(pixelBuffer);
    framebuffer->glslTexture_.permanent = 1;
    if (!framebuffer->generateFramebuffer() || !framebuffer->updateOpenGLTexture2D())
        return nullptr;
    return framebuffer;
}

MltFramebuffer::MltFramebuffer(MltSize size, const MltTextureOptions &options, const MltInteropFormatInfo *formatInfo)
    : formatInfo_(formatInfo), size_(size), textureOptions_(options)
{
}

MltFramebuffer::~MltFramebuffer()
{
    releaseGLResource();
}

bool MltFramebuffer::generateFramebuffer()
{
    const int width = int(size_.width);
    const int height = int(size_.height);
    if (!pixelBuffer_)
        pixelBuffer_ = MltPixelBuffer::create(formatInfo_->pixelFormat, width, height);
    if (!pixelBuffer_) {
        TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "pixel buffer cannot be made, size: %f, %f\n", size_.width,
                   size_.height);
        return false;
    }
    bool made = false;
    MltContext::runWithGLContext([&] { made = generateTexture(); });
    if (!made)
        return false;
    glslTexture_.texture = texture_;
    glslTexture_.internal_format = int(formatInfo_->glInternalFormat);
    glslTexture_.width = width;
    glslTexture_.height = height;
    glslTexture_.typeRef = this;
    glslTexture_.texture_rectangle = 0;
    return true;
}

bool MltFramebuffer::generateTexture()
{
    CHECK_GL_ERROR(); // what the caller left pending is not this texture's failure
    glGenTextures(1, &texture_);
    if (texture_ == 0)
        return false;
    PixelTransferScope scope(texture_, false, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(textureOptions_.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(textureOptions_.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(textureOptions_.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(textureOptions_.wrapT));
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(formatInfo_->glInternalFormat), pixelBuffer_->width(),
                 pixelBuffer_->height(), 0, formatInfo_->glFormat, formatInfo_->glType, nullptr);
    if (CHECK_GL_ERROR() == GL_NO_ERROR)
        return true;
    glDeleteTextures(1, &texture_);
    texture_ = 0;
    return false;
}

void MltFramebuffer::releaseGLResource()
{
    if (texture_ == 0)
        return;
    MltContext::runWithGLContext([&] { glDeleteTextures(1, &texture_); });
    texture_ = 0;
}

void MltFramebuffer::cycleRetainTexture()
{
    selfReference_ = shared_from_this();
}

std::shared_ptr<MltFramebuffer> MltFramebuffer::cycleRelieveTexture()
{
    return std::move(selfReference_);
}

bool MltFramebuffer::updateOpenGLTexture2D()
{
    if (texture_ == 0)
        return false;
    bool copied = false;
    MltContext::runWithGLContext([&] {
        MltPixelBuffer &buffer = *pixelBuffer_;
        buffer.lockBaseAddress(kMltPixelBufferLock_ReadOnly);
        {
            const int pixelSize = MltPixelBuffer::bytesPerPixelOfFormat(buffer.pixelFormat());
            PixelTransferScope scope(texture_, false, GLint(buffer.bytesPerRow() / size_t(pixelSize)));
            CHECK_GL_ERROR();
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, buffer.width(), buffer.height(), formatInfo_->glFormat,
                            formatInfo_->glType, buffer.baseAddress());
            copied = CHECK_GL_ERROR() == GL_NO_ERROR;
        }
        buffer.unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
        glFinish();
    });
    return copied;
}

bool MltFramebuffer::updateOpenGLTextureRectangle()
{
    if (texture_ == 0)
        return false;
    bool copied = false;
    MltContext::runWithGLContext([&] {
        MltPixelBuffer &buffer = *pixelBuffer_;
        buffer.lockBaseAddress(0);
        {
            const int pixelSize = MltPixelBuffer::bytesPerPixelOfFormat(buffer.pixelFormat());
            PixelTransferScope scope(texture_, true, GLint(buffer.bytesPerRow() / size_t(pixelSize)));
            CHECK_GL_ERROR();
            glGetTexImage(GL_TEXTURE_2D, 0, formatInfo_->glFormat, formatInfo_->glType, buffer.baseAddress());
            copied = CHECK_GL_ERROR() == GL_NO_ERROR;
        }
        buffer.unlockBaseAddress(0);
    });
    return copied;
}
