#include "TarvoGLFrameConverter.h"

#include "GLFactory.h"
#include "IGLContextProvider.h"
#include "MltContext.h"
#include "TarvoErrors.h"
#include "base/tarvo_log.h"
#include "color/ColorSpaceRenderer.h"
#include "gl/gl_utils.h"
#include "gl/glsl_texture.h"
#include "gl/lumo_gl.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#define CHECK_DECODER_GL_ERROR() check_gl_error("TarvoFFVideoDecoder", __LINE__)

namespace {

// Long enough for any picture; a GPU that takes longer has failed and the picture goes as it is.
constexpr GLuint64 kDrawTimeoutNs = 2000000000;
// The picture keeps its size, so the filter only places chroma on every pixel: each pixel takes
// its nearest chroma sample, as on the plane path, which an export's averaging of the same blocks
// undoes exactly. Exact rounding: nothing is lost on the way to RGB beyond the rounding of the
// RGB samples.
constexpr int kScalerFlags = SWS_POINT | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND;

bool isDeep(int pixelFormat)
{
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(AVPixelFormat(pixelFormat));
    return descriptor && descriptor->comp[0].depth > 8;
}

// Waits until the GPU has drawn what was asked so far: the texture is read next from other
// contexts, which see only finished work.
void waitForDraw()
{
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence)
        return;
    glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kDrawTimeoutNs);
    glDeleteSync(fence);
}

} // namespace

TarvoGLFrameConverter::~TarvoGLFrameConverter()
{
    release();
}

bool TarvoGLFrameConverter::usesPlanePath(int pixelFormat)
{
    switch (pixelFormat) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_YUV420P10LE:
    case AV_PIX_FMT_P010LE:
        return true;
    default:
        return false;
    }
}

int32_t TarvoGLFrameConverter::convert(const AVFrame *frame, const ColorSpaceSetting &source,
                                       const ColorSpaceSetting &output, glsl_texture_s *target)
{
    if (!frame || !target || frame->width <= 0 || frame->height <= 0)
        return TARVO_EINVAL;
    if (!MltContext::currentContextIdentity())
        return TARVO_EMISSING;
    if (needsRebuild(frame, source, output)) {
        release();
        if (int32_t result = build(frame, source, output); result != 0) {
            release();
            return result;
        }
    }
    const int32_t uploaded = path_ == Path::Planes ? uploadPlanes(frame) : uploadScaled(frame);
    if (uploaded != 0)
        return uploaded;
    draw(target);
    return 0;
}

bool TarvoGLFrameConverter::needsRebuild(const AVFrame *frame, const ColorSpaceSetting &source,
                                         const ColorSpaceSetting &output) const
{
    return invalidated_ || !renderer_ || context_ != MltContext::currentContextIdentity() ||
           format_ != frame->format || width_ != frame->width || height_ != frame->height || source_ != source ||
           output_ != output;
}

int32_t TarvoGLFrameConverter::build(const AVFrame *frame, const ColorSpaceSetting &source,
                                     const ColorSpaceSetting &output)
{
    invalidated_ = false;
    context_ = MltContext::currentContextIdentity();
    format_ = frame->format;
    width_ = frame->width;
    height_ = frame->height;
    source_ = source;
    output_ = output;
    if (usesPlanePath(frame->format)) {
        TARVO_LOG(setUpLogLevel_, TARVO_LOG_MODULE_DECODER, "Decoder init swopengl renderer!");
        if (initPlanes(frame, source, output) == 0) {
            path_ = Path::Planes;
            return 0;
        }
        // The picture still reaches the renderer, converted to RGB first: slower, not wrong.
        TARVO_LOGI(TARVO_LOG_MODULE_DECODER, "plane path unavailable for %s, converting through swscale",
                   av_get_pix_fmt_name(AVPixelFormat(frame->format)));
        release();
        context_ = MltContext::currentContextIdentity();
    }
    const int32_t result = initScaler(frame, source, output);
    if (result == 0)
        path_ = Path::Scaler;
    return result;
}

int32_t TarvoGLFrameConverter::initPlanes(const AVFrame *frame, const ColorSpaceSetting &source,
                                          const ColorSpaceSetting &output)
{
    planeTextures_ = ColorSpaceRenderer::allocTexForYuvFrame(frame);
    if (planeTextures_.empty()) {
        TARVO_LOGE(TARVO_LOG_MODULE_DECODER,
                   "initSwFrameOpengl: allocTexForYuvFrame failed, texture allocation returned empty");
        return TARVO_ENOMEM;
    }
    renderer_ = std::make_shared<ColorSpaceRenderer>(source, output, AVPixelFormat(frame->format), COL_OUT_RGBA);
    renderer_->init(nullptr);
    return renderer_->ready() ? 0 : TARVO_ENOTSUP;
}

int32_t TarvoGLFrameConverter::initScaler(const AVFrame *frame, const ColorSpaceSetting &source,
                                          const ColorSpaceSetting &output)
{
    deepRgba_ = isDeep(frame->format);
    const AVPixelFormat rgbaFormat = deepRgba_ ? AV_PIX_FMT_RGBA64LE : AV_PIX_FMT_RGBA;
    scaler_ = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width, frame->height,
                             rgbaFormat, kScalerFlags, nullptr, nullptr, nullptr);
    if (!scaler_) {
        TARVO_LOGE(TARVO_LOG_MODULE_DECODER, "no conversion of %s pictures to RGB",
                   av_get_pix_fmt_name(AVPixelFormat(frame->format)));
        return TARVO_ENOTSUP;
    }
    const int *coefficients = sws_getCoefficients(source.matrix);
    sws_setColorspaceDetails(scaler_, coefficients, source.range == AVCOL_RANGE_JPEG ? 1 : 0, coefficients, 1, 0,
                             1 << 16, 1 << 16);

    rgbaFrame_ = av_frame_alloc();
    if (!rgbaFrame_)
        return TARVO_ENOMEM;
    rgbaFrame_->format = rgbaFormat;
    rgbaFrame_->width = frame->width;
    rgbaFrame_->height = frame->height;
    if (av_frame_get_buffer(rgbaFrame_, 0) < 0)
        return TARVO_ENOMEM;

    glGenTextures(1, &rgbaTexture_);
    if (!rgbaTexture_)
        return TARVO_ENOMEM;
    glBindTexture(GL_TEXTURE_2D, rgbaTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, deepRgba_ ? GL_RGBA16 : GL_RGBA8, frame->width, frame->height, 0, GL_RGBA,
                 deepRgba_ ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    CHECK_DECODER_GL_ERROR();

    ColorSpaceSetting rgb = source;
    rgb.matrix = AVCOL_SPC_RGB;
    rgb.range = AVCOL_RANGE_JPEG;
    // The renderer reads normalised RGB here: the source's sample depth no longer applies.
    rgb.bitDepth = 8;
    renderer_ = std::make_shared<ColorSpaceRenderer>(rgb, output, COL_TEX_2D, COL_OUT_RGBA);
    renderer_->init(nullptr);
    return renderer_->ready() ? 0 : TARVO_ENOTSUP;
}

int32_t TarvoGLFrameConverter::uploadPlanes(const AVFrame *frame)
{
    ColorSpaceRenderer::updateTexFromYuvframe(frame, planeTextures_);
    CHECK_DECODER_GL_ERROR();
    renderer_->setInputTextures(planeTextures_);
    return 0;
}

int32_t TarvoGLFrameConverter::uploadScaled(const AVFrame *frame)
{
    if (int result = sws_scale_frame(scaler_, rgbaFrame_, frame); result < 0)
        return tarvo_error_from_av(result);
    const int pixelBytes = deepRgba_ ? 8 : 4;
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, rgbaTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgbaFrame_->linesize[0] / pixelBytes);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, deepRgba_ ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE,
                    rgbaFrame_->data[0]);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    CHECK_DECODER_GL_ERROR();
    renderer_->setInputTextures(rgbaTexture_, 0, 0);
    return 0;
}

void TarvoGLFrameConverter::draw(glsl_texture_s *target)
{
    renderer_->setOutputTexture(target->texture, target->width, target->height);
    renderer_->render();
    CHECK_DECODER_GL_ERROR();
    target->dirty = 0; // every pixel is drawn
    waitForDraw();
}

void TarvoGLFrameConverter::release()
{
    const bool ownContext = context_ != nullptr && context_ == MltContext::currentContextIdentity();
    if (renderer_) {
        // Vertex arrays and framebuffers belong to the context that made them: from another
        // context the renderer's names would hit that context's own objects, so they are left.
        if (ownContext)
            renderer_->uninit();
        renderer_.reset();
    }
    if (IGLContextProvider *provider = *GLFactory::get_instance())
        for (glsl_texture_s *texture : planeTextures_)
            provider->release_texture(texture);
    planeTextures_.clear();
    if (rgbaTexture_ && ownContext)
        glDeleteTextures(1, &rgbaTexture_);
    rgbaTexture_ = 0;
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    av_frame_free(&rgbaFrame_);
    path_ = Path::None;
    context_ = nullptr;
}
