#include "ColorSpaceRenderer.h"

#include "ColorPrimaries.h"
#include "ColorspaceShader.h"

#include "GLFactory.h"
#include "IGLContextProvider.h"
#include "base/tarvo_log.h"
#include "gl/gl_utils.h"
#include "gl/glsl_texture.h"
#include "gl/lumo_gl.h"

#include <cstddef>

#define COLORSPACE_RENDERER_LOGE(format, ...)                                                               \
    tarvo_log_c(TARVO_LOG_LEVEL_ERROR, TARVO_LOG_TAG, TARVO_LOG_PREFIX format, tarvo_log_get_instance(),     \
                tarvo_log_module_name(TARVO_LOG_MODULE_RENDER), "colorspace_renderer", __LINE__, ##__VA_ARGS__)

namespace {

// (x, y, u, v) per vertex, drawn as a triangle strip.
const float vVertices[] = {
    -1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f, 0.0f,
};

constexpr int kInvalidArgument = -22;
constexpr int kNoMemory = -12;

IGLContextProvider* provider()
{
    return *GLFactory::get_instance();
}

const texture_option_s kPlane8 = {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                  GL_R8, GL_RED, GL_UNSIGNED_BYTE};
// Chroma is read from its nearest sample, as from the 16-bit planes, which cannot be filtered:
// every pixel of a chroma sample's block gets that sample. An export subsamples the rendered
// picture again by averaging the same blocks, so an unchanged picture keeps its chroma exactly;
// interpolated chroma would come back blurred.
const texture_option_s kChroma8 = {GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                   GL_R8, GL_RED, GL_UNSIGNED_BYTE};
const texture_option_s kPlane16 = {GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                   GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT};
const texture_option_s kPairs8 = {GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                  GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
const texture_option_s kPairs16 = {GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                   GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT};

std::vector<glsl_texture_s*> takeTextures(const std::vector<std::pair<int, int>>& sizes,
                                          const std::vector<const texture_option_s*>& options)
{
    std::vector<glsl_texture_s*> textures;
    IGLContextProvider* gl = provider();
    bool complete = gl != nullptr;
    for (size_t i = 0; i < sizes.size(); ++i) {
        texture_option_s option = *options[i];
        glsl_texture_s* texture = gl ? gl->get_texture(sizes[i].first, sizes[i].second, &option) : nullptr;
        complete = complete && texture != nullptr;
        textures.push_back(texture);
    }
    if (complete)
        return textures;
    if (textures.size() == 3) {
        COLORSPACE_RENDERER_LOGE("allocTexForYuvFrame: get_texture failed for YUV420P (Y=%p U=%p V=%p)",
                                 static_cast<void*>(textures[0]), static_cast<void*>(textures[1]),
                                 static_cast<void*>(textures[2]));
    } else {
        COLORSPACE_RENDERER_LOGE("allocTexForYuvFrame: get_texture failed for NV12 (Y=%p UV=%p)",
                                 static_cast<void*>(textures[0]), static_cast<void*>(textures[1]));
    }
    for (glsl_texture_s* texture : textures) {
        if (texture && gl)
            gl->release_texture(texture);
    }
    return {};
}

// Replaces the content of the pooled texture, whose storage already has the plane's size and
// format; rows of the plane are rowLength samples apart.
void uploadPlane(const glsl_texture_s* texture, const uint8_t* data, int rowLength, GLenum format, GLenum type)
{
    if (!texture || !data)
        return;
    glBindTexture(GL_TEXTURE_2D, texture->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, format, type, data);
    CHECK_GL_ERROR();
}

} // namespace

ColorSpaceRenderer::ColorSpaceRenderer(ColorSpaceSetting in, ColorSpaceSetting out, ColTexFormat fmt,
                                       ColOutputFormat outFmt)
    : in_(in)
    , out_(out)
    , texFormat_(fmt)
    , outFormat_(outFmt)
{
}

ColorSpaceRenderer::ColorSpaceRenderer(ColorSpaceSetting in, ColorSpaceSetting out, AVPixelFormat pixFmt,
                                       ColOutputFormat outFmt)
    : ColorSpaceRenderer(in, out, avPixFmt2TexFormat(pixFmt), outFmt)
{
}

ColorSpaceRenderer::~ColorSpaceRenderer() = default;

ColTexFormat ColorSpaceRenderer::avPixFmt2TexFormat(AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV420P10LE:
        return COL_TEX_YUV420P;
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_P010LE:
        return COL_TEX_NV12;
    case AV_PIX_FMT_RGBA:
        return COL_TEX_2D;
    default:
        COLORSPACE_RENDERER_LOGE("pixel format not supported");
        return COL_TEX_2D;
    }
}

void ColorSpaceRenderer::init(glsl_fbo_s* fbo)
{
    buildProgram();
    buildQuad();
    computeGamutMatrices();
    if (fbo) {
        outFbo_ = fbo;
        fboFromInit_ = true;
    }
}

void ColorSpaceRenderer::buildProgram()
{
    const ColorspaceShader shader(in_, out_, texFormat_, outFormat_, true, true, true);
    IGLContextProvider* gl = provider();
    const int program = gl ? gl->compile_glsl_program(shader.getVertexShader(), shader.getFragShader(), false) : 0;
    if (program <= 0) {
        COLORSPACE_RENDERER_LOGE("failed");
        program_ = 0;
        return;
    }
    program_ = unsigned(program);
    for (const char* name : {"a_position", "a_normal", "a_texCoord"})
        attributes_[name] = glGetAttribLocation(program_, name);
    std::vector<const char*> uniforms = {"u_texMatrix", "u_mvpMatrix", "u_gamut_matrix",
                                         "u_gamut_in_to_2020_matrix", "u_gamut_out_from_2020_matrix", "u_time"};
    if (texFormat_ == COL_TEX_NV12)
        uniforms.insert(uniforms.end(), {"s_textureY", "s_textureUV"});
    else if (texFormat_ == COL_TEX_YUV420P)
        uniforms.insert(uniforms.end(), {"s_textureY", "s_textureU", "s_textureV"});
    else
        uniforms.push_back("s_texture");
    for (const char* name : uniforms)
        uniforms_[name] = glGetUniformLocation(program_, name);
}

void ColorSpaceRenderer::buildQuad()
{
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof vVertices, vVertices, GL_STATIC_DRAW);
    const GLsizei stride = 4 * sizeof(float);
    const int position = location(attributes_, "a_position");
    if (position >= 0) {
        glEnableVertexAttribArray(GLuint(position));
        glVertexAttribPointer(GLuint(position), 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    }
    const int texCoord = location(attributes_, "a_texCoord");
    if (texCoord >= 0) {
        glEnableVertexAttribArray(GLuint(texCoord));
        glVertexAttribPointer(GLuint(texCoord), 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(2 * sizeof(float)));
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    CHECK_GL_ERROR();
}

void ColorSpaceRenderer::computeGamutMatrices()
{
    const _ZKMatrix3 p = primaryToXyz(in_.primaries);
    const _ZKMatrix3 q = xyzToPrimary(out_.primaries);
    gamutMatrix_ = q * p;
    inTo2020Matrix_ = xyzToPrimary(9) * p;
    outFrom2020Matrix_ = q * primaryToXyz(9);
}

void ColorSpaceRenderer::uninit()
{
    IGLContextProvider* gl = provider();
    if (outFbo_ && !fboFromInit_ && gl)
        gl->release_fbo(outFbo_);
    outFbo_ = nullptr;
    fboFromInit_ = false;
    if (scratchTexture_)
        glDeleteTextures(1, &scratchTexture_);
    scratchTexture_ = 0;
    scratchWidth_ = scratchHeight_ = scratchFormat_ = 0;
    if (readFramebuffers_[0] || readFramebuffers_[1])
        glDeleteFramebuffers(2, readFramebuffers_);
    readFramebuffers_[0] = readFramebuffers_[1] = 0;
    if (vertexBuffer_)
        glDeleteBuffers(1, &vertexBuffer_);
    vertexBuffer_ = 0;
    if (vertexArray_)
        glDeleteVertexArrays(1, &vertexArray_);
    vertexArray_ = 0;
    if (program_)
        glDeleteProgram(program_);
    program_ = 0;
}

void ColorSpaceRenderer::setInputTextures(unsigned y, unsigned u, unsigned v)
{
    inTextures_[0] = y;
    inTextures_[1] = u;
    inTextures_[2] = v;
}

void ColorSpaceRenderer::setInputTextures(const std::vector<unsigned>& textures)
{
    for (size_t i = 0; i < 3; ++i)
        inTextures_[i] = i < textures.size() ? textures[i] : 0;
}

void ColorSpaceRenderer::setInputTextures(const std::vector<glsl_texture_s*>& textures)
{
    for (size_t i = 0; i < 3; ++i)
        inTextures_[i] = i < textures.size() && textures[i] ? textures[i]->texture : 0;
}

void ColorSpaceRenderer::setOutputTexture(unsigned texture, int width, int height)
{
    renderToCallerFramebuffer_ = false;
    outTexture_ = texture;
    outWidth_ = width;
    outHeight_ = height;
}

void ColorSpaceRenderer::setOutputFrameBuffer(unsigned framebuffer, int width, int height)
{
    renderToCallerFramebuffer_ = true;
    outFramebuffer_ = framebuffer;
    outWidth_ = width;
    outHeight_ = height;
}

void ColorSpaceRenderer::setMvpMatrix(const _ZKMatrix4& matrix)
{
    mvpMatrix_ = matrix;
}

void ColorSpaceRenderer::setTexMatrix(const _ZKMatrix4& matrix)
{
    texMatrix_ = matrix;
}

void ColorSpaceRenderer::setTexMatrixByTexSize(int texWidth, int texHeight, int width, int height, int x, int y)
{
    if (texWidth <= 0 || texHeight <= 0)
        return;
    const float w = float(texWidth);
    const float h = float(texHeight);
    texMatrix_ = _ZKMatrix4::translation(float(x) / w, float(y) / h, 0.0f) *
                 _ZKMatrix4::scale(float(width) / w, float(height) / h, 1.0f);
}

void ColorSpaceRenderer::setTime(float time)
{
    time_ = time;
}

void ColorSpaceRenderer::setDefaultValue()
{
    mvpMatrix_ = _ZKMatrix4::identity();
    texMatrix_ = _ZKMatrix4::identity();
    gamutMatrix_ = _ZKMatrix3::identity();
    inTo2020Matrix_ = _ZKMatrix3::identity();
    outFrom2020Matrix_ = _ZKMatrix3::identity();
}

int ColorSpaceRenderer::location(const std::map<std::string, int>& table, const std::string& name) const
{
    auto it = table.find(name);
    return it == table.end() ? -1 : it->second;
}

bool ColorSpaceRenderer::bindOutput()
{
    if (renderToCallerFramebuffer_) {
        glBindFramebuffer(GL_FRAMEBUFFER, outFramebuffer_);
        return true;
    }
    IGLContextProvider* gl = provider();
    if (!outFbo_ && gl)
        outFbo_ = gl->get_fbo(outWidth_, outHeight_);
    const unsigned fbo = outFbo_ ? outFbo_->fbo : 0;
    if (fbo == 0)
        COLORSPACE_RENDERER_LOGE("bad output framebuffer!");
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (outTexture_ == 0)
        COLORSPACE_RENDERER_LOGE("bad outTex");
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outTexture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        COLORSPACE_RENDERER_LOGE("framebuffer incomplete!");
    if (outFbo_) {
        outFbo_->width = outWidth_;
        outFbo_->height = outHeight_;
    }
    return fbo != 0;
}

void ColorSpaceRenderer::bindInputs()
{
    const int needed = texFormat_ == COL_TEX_NV12 ? 2 : texFormat_ == COL_TEX_YUV420P ? 3 : 1;
    bool zero = false;
    for (int unit = 0; unit < needed; ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, inTextures_[unit]);
        zero = zero || inTextures_[unit] == 0;
    }
    glActiveTexture(GL_TEXTURE0);
    if (zero)
        COLORSPACE_RENDERER_LOGE("inTex contains zero");
}

void ColorSpaceRenderer::uploadUniforms()
{
    auto setMat4 = [&](const char* name, const _ZKMatrix4& m) {
        const int loc = location(uniforms_, name);
        if (loc != -1)
            glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
    };
    auto setMat3 = [&](const char* name, const _ZKMatrix3& m) {
        const int loc = location(uniforms_, name);
        if (loc != -1)
            glUniformMatrix3fv(loc, 1, GL_FALSE, m.m);
    };
    setMat4("u_texMatrix", texMatrix_);
    setMat4("u_mvpMatrix", mvpMatrix_);
    setMat3("u_gamut_matrix", gamutMatrix_);
    setMat3("u_gamut_in_to_2020_matrix", inTo2020Matrix_);
    setMat3("u_gamut_out_from_2020_matrix", outFrom2020Matrix_);
    if (const int loc = location(uniforms_, "u_time"); loc != -1)
        glUniform1f(loc, time_);
    const char* const samplers[] = {"s_texture", "s_textureY", "s_textureU", "s_textureV", "s_textureUV"};
    const int units[] = {0, 0, 1, 2, 1};
    for (size_t i = 0; i < 5; ++i) {
        const int loc = location(uniforms_, samplers[i]);
        if (loc != -1)
            glUniform1i(loc, units[i]);
    }
    CHECK_GL_ERROR();
}

void ColorSpaceRenderer::render()
{
    bindOutput();
    if (program_ == 0)
        COLORSPACE_RENDERER_LOGE("mProgram is 0");
    glUseProgram(program_);
    glViewport(0, 0, outWidth_, outHeight_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    bindInputs();
    uploadUniforms();
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    CHECK_GL_ERROR();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

std::vector<glsl_texture_s*> ColorSpaceRenderer::allocTexForYuvFrame(const AVFrame* frame)
{
    if (!frame)
        return {};
    const int w = frame->width;
    const int h = frame->height;
    const std::pair<int, int> full{w, h};
    // An odd side keeps its last chroma sample, as the decoder stores it.
    const std::pair<int, int> half{(w + 1) / 2, (h + 1) / 2};
    switch (AVPixelFormat(frame->format)) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
        return takeTextures({full, half, half}, {&kPlane8, &kChroma8, &kChroma8});
    case AV_PIX_FMT_YUV420P10LE:
        return takeTextures({full, half, half}, {&kPlane16, &kPlane16, &kPlane16});
    case AV_PIX_FMT_NV12:
        return takeTextures({full, half}, {&kPlane8, &kPairs8});
    case AV_PIX_FMT_P010LE:
        return takeTextures({full, half}, {&kPlane16, &kPairs16});
    default:
        return {};
    }
}

void ColorSpaceRenderer::updateTexFromYuvframe(const AVFrame* frame, const std::vector<glsl_texture_s*>& textures)
{
    if (!frame)
        return;
    auto plane = [&](size_t i) { return i < textures.size() ? textures[i] : nullptr; };
    // Client memory, not a pixel buffer object someone left bound.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    switch (AVPixelFormat(frame->format)) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
        for (size_t i = 0; i < 3; ++i)
            uploadPlane(plane(i), frame->data[i], frame->linesize[i], GL_RED, GL_UNSIGNED_BYTE);
        break;
    case AV_PIX_FMT_YUV420P10LE:
        for (size_t i = 0; i < 3; ++i)
            uploadPlane(plane(i), frame->data[i], frame->linesize[i] / 2, GL_RED_INTEGER, GL_UNSIGNED_SHORT);
        break;
    case AV_PIX_FMT_NV12:
        uploadPlane(plane(0), frame->data[0], frame->linesize[0], GL_RED, GL_UNSIGNED_BYTE);
        uploadPlane(plane(1), frame->data[1], frame->linesize[1] / 2, GL_RG, GL_UNSIGNED_BYTE);
        break;
    case AV_PIX_FMT_P010LE:
        uploadPlane(plane(0), frame->data[0], frame->linesize[0] / 2, GL_RED_INTEGER, GL_UNSIGNED_SHORT);
        uploadPlane(plane(1), frame->data[1], frame->linesize[1] / 4, GL_RG_INTEGER, GL_UNSIGNED_SHORT);
        break;
    default:
        return;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

int ColorSpaceRenderer::prepareReadback(int width, int height, bool tenBit)
{
    const int format = tenBit ? GL_RGBA16F : GL_RGBA;
    if (scratchTexture_ && (scratchWidth_ != width || scratchHeight_ != height || scratchFormat_ != format)) {
        glDeleteTextures(1, &scratchTexture_);
        scratchTexture_ = 0;
    }
    if (!scratchTexture_) {
        glGenTextures(1, &scratchTexture_);
        if (!scratchTexture_)
            return kNoMemory;
        glBindTexture(GL_TEXTURE_2D, scratchTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GL_RGBA, tenBit ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE,
                     nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        CHECK_GL_ERROR();
        scratchWidth_ = width;
        scratchHeight_ = height;
        scratchFormat_ = format;
    }
    if (!readFramebuffers_[0] || !readFramebuffers_[1]) {
        glGenFramebuffers(2, readFramebuffers_);
        if (!readFramebuffers_[0] || !readFramebuffers_[1])
            return kNoMemory;
    }
    return 0;
}

int ColorSpaceRenderer::yuva4444Tex2Avframe(unsigned texture, AVFrame* frame, int width, int height)
{
    if (!frame)
        return kInvalidArgument;
    const auto format = AVPixelFormat(frame->format);
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUV420P10LE)
        return kInvalidArgument;
    if (!frame->data[0] || !frame->data[1] || !frame->data[2])
        return kInvalidArgument;
    const bool tenBit = format == AV_PIX_FMT_YUV420P10LE;
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    if (halfWidth <= 0 || halfHeight <= 0)
        return kInvalidArgument;
    // glReadPixels writes width x height samples: a frame smaller than that would overflow.
    const int sampleBytes = tenBit ? 2 : 1;
    if (width > frame->width || height > frame->height || frame->linesize[0] < width * sampleBytes ||
        frame->linesize[1] < halfWidth * sampleBytes || frame->linesize[2] < halfWidth * sampleBytes)
        return kInvalidArgument;
    if (const int ret = prepareReadback(halfWidth, halfHeight, tenBit); ret < 0)
        return ret;

    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffers_[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFramebuffers_[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratchTexture_, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, halfWidth, halfHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    CHECK_GL_ERROR();

    const GLenum type = tenBit ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffers_[0]);
    glPixelStorei(GL_PACK_ROW_LENGTH, frame->linesize[0] / sampleBytes);
    glReadPixels(0, 0, width, height, GL_RED, type, frame->data[0]);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffers_[1]);
    glPixelStorei(GL_PACK_ROW_LENGTH, frame->linesize[1] / sampleBytes);
    glReadPixels(0, 0, halfWidth, halfHeight, GL_GREEN, type, frame->data[1]);
    glPixelStorei(GL_PACK_ROW_LENGTH, frame->linesize[2] / sampleBytes);
    glReadPixels(0, 0, halfWidth, halfHeight, GL_BLUE, type, frame->data[2]);
    CHECK_GL_ERROR();
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    return 0;
}
