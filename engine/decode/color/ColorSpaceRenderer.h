// Draws one input picture (RGBA, planar or semi-planar YCbCr, 8 or 10 bits) into one output
// texture or framebuffer while converting matrix, range, primaries and transfer function,
// HDR (HLG, PQ) to SDR and SDR to HDR included.
//
// A renderer is built for one conversion. Call order: construct, init(), then per picture
// setInputTextures(), setOutputTexture() or setOutputFrameBuffer(), render(); finally
// uninit() before destruction. Every call needs the engine's GL context current; a renderer
// is used by one thread at a time. Input and output textures belong to the caller.
#ifndef ENGINE_DECODE_COLOR_COLOR_SPACE_RENDERER_H
#define ENGINE_DECODE_COLOR_COLOR_SPACE_RENDERER_H

#include "ColTexFormat.h"
#include "ColorSpaceSetting.h"
#include "ZKMatrix.h"

#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct glsl_texture_s;
struct glsl_fbo_s;

class ColorSpaceRenderer
{
public:
    ColorSpaceRenderer(ColorSpaceSetting in, ColorSpaceSetting out, ColTexFormat fmt = COL_TEX_2D,
                       ColOutputFormat outFmt = COL_OUT_RGBA);
    ColorSpaceRenderer(ColorSpaceSetting in, ColorSpaceSetting out, AVPixelFormat pixFmt,
                       ColOutputFormat outFmt = COL_OUT_RGBA);
    ~ColorSpaceRenderer();
    ColorSpaceRenderer(const ColorSpaceRenderer&) = delete;
    ColorSpaceRenderer& operator=(const ColorSpaceRenderer&) = delete;

    // yuv420p, yuvj420p, yuv420p10le: planar; nv12, p010le: semi-planar; rgba: 2D; anything
    // else is logged and drawn as RGBA.
    static ColTexFormat avPixFmt2TexFormat(AVPixelFormat format);

    // Builds the program, the quad and the gamut matrices. A non-null fbo becomes the output
    // framebuffer and stays the caller's (uninit does not give it back to the pool).
    void init(glsl_fbo_s* fbo = nullptr);
    // Releases every GL object of the renderer; safe to call again.
    void uninit();
    // Whether init built a program: a renderer without one draws nothing.
    bool ready() const { return program_ != 0; }

    void setInputTextures(unsigned y, unsigned u, unsigned v);
    void setInputTextures(const std::vector<unsigned>& textures);
    void setInputTextures(const std::vector<glsl_texture_s*>& textures);
    // Draw into that texture through a framebuffer of the renderer's.
    void setOutputTexture(unsigned texture, int width, int height);
    // Draw into the caller's framebuffer.
    void setOutputFrameBuffer(unsigned framebuffer, int width, int height);

    void setMvpMatrix(const _ZKMatrix4& matrix);
    void setTexMatrix(const _ZKMatrix4& matrix);
    // Makes the unit square sample the sub-rectangle (x, y, width, height) of a
    // texWidth x texHeight texture.
    void setTexMatrixByTexSize(int texWidth, int texHeight, int width, int height, int x, int y);
    void setTime(float time);
    _ZKMatrix4 getTexMatrix() const { return texMatrix_; }
    _ZKMatrix3 getGamutMatrix() const { return gamutMatrix_; }
    _ZKMatrix3 getInTo2020Matrix() const { return inTo2020Matrix_; }
    _ZKMatrix3 getOutFrom2020Matrix() const { return outFrom2020Matrix_; }
    // MVP, texture and gamut matrices back to identity.
    void setDefaultValue();

    void render();

    // Pooled input textures for a decoded frame, in plane order (chroma at half size, rounded
    // up); empty for other formats or when a texture cannot be had. The caller releases them
    // through the GL provider.
    static std::vector<glsl_texture_s*> allocTexForYuvFrame(const AVFrame* frame);
    // Uploads the frame's planes into textures from allocTexForYuvFrame (glTexSubImage2D).
    static void updateTexFromYuvframe(const AVFrame* frame, const std::vector<glsl_texture_s*>& textures);
    // Reads a COL_OUT_YUVA444(_10BIT) result back into an allocated yuv420p or yuv420p10le
    // frame. 0; -22 for another format or a frame without buffers; -12 when the scratch
    // objects cannot be created.
    int yuva4444Tex2Avframe(unsigned texture, AVFrame* frame, int width, int height);

private:
    void buildProgram();
    void buildQuad();
    void computeGamutMatrices();
    bool bindOutput();
    void bindInputs();
    void uploadUniforms();
    int location(const std::map<std::string, int>& table, const std::string& name) const;
    int prepareReadback(int width, int height, bool tenBit);

    ColorSpaceSetting in_;
    ColorSpaceSetting out_;
    ColTexFormat texFormat_;
    ColOutputFormat outFormat_;
    _ZKMatrix4 mvpMatrix_ = _ZKMatrix4::identity();
    _ZKMatrix4 texMatrix_ = _ZKMatrix4::identity();
    _ZKMatrix3 gamutMatrix_ = _ZKMatrix3::identity();
    _ZKMatrix3 inTo2020Matrix_ = _ZKMatrix3::identity();
    _ZKMatrix3 outFrom2020Matrix_ = _ZKMatrix3::identity();
    unsigned vertexArray_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned program_ = 0;
    std::map<std::string, int> attributes_;
    std::map<std::string, int> uniforms_;
    bool renderToCallerFramebuffer_ = true;
    bool fboFromInit_ = false;
    unsigned outTexture_ = 0;
    unsigned outFramebuffer_ = 0;
    int outWidth_ = 0;
    int outHeight_ = 0;
    unsigned inTextures_[3] = {0, 0, 0};
    glsl_fbo_s* outFbo_ = nullptr;
    unsigned scratchTexture_ = 0;
    int scratchWidth_ = 0;
    int scratchHeight_ = 0;
    int scratchFormat_ = 0;
    unsigned readFramebuffers_[2] = {0, 0};
    float time_ = 0.0f;
};

#endif
