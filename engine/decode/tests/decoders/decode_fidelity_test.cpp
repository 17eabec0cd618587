// Decoded pictures as textures, on the session path (VideoDecoderVT) and the software path
// (TarvoFFVideoDecoder), against FFmpeg's own decode of the same pictures converted on the
// processor with the formulas written out in TestColourReference: 8-bit H.264, 10-bit HEVC, the
// semi-planar NV12 and P010 layouts a hardware decoder hands over, HLG and PQ tone-mapped to
// SDR, SDR expanded to HLG, and every output pixel type of the session path.
#include "DecodeLoop.h"
#include "DecoderTestClips.h"
#include "DecoderTestEnvironment.h"
#include "TestColourReference.h"

#include "GLFactory.h"
#include "GLProviderApple.h"
#include "base/tarvo_log.h"
#include "TarvoErrors.h"
#include "decoders/TarvoFFVideoDecoder.h"
#include "decoders/TarvoFFVideoFrame.h"
#include "decoders/TarvoGlslFrame.h"
#include "decoders/TarvoVTVideoFrame.h"
#include "decoders/VideoDecoderVT.h"
#include "effects/GlslManager.h"
#include "gl/MltPixelBuffer.h"
#include "gl/glsl_texture.h"
#include "gl/lumo_gl.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <map>

namespace {

// Levels of 255: rounding, chroma upsampling and half floats stay well below it; a wrong
// matrix, range, transfer or a black picture are far above.
constexpr double kMaximumError = 3.0;

const ColorSpaceSetting kSdr709{1, 1, 1, 1, 8};
const ColorSpaceSetting kHlg2020{9, 1, 9, 18, 10};

enum class Source
{
    H264,    // 8-bit 4:2:0, BT.709
    Checker, // the same with a chroma checker of one-sample detail: chroma must not move or blur
    Hevc10,  // 10-bit 4:2:0, BT.709
    Nv12,    // the H.264 pictures as a hardware decoder hands them over
    P010,    // the HEVC pictures likewise
    Hlg,     // 10-bit HEVC, BT.2020 HLG
    Pq,      // 10-bit HEVC, BT.2020 PQ
};

VideoClipSpec clipOf(Source source)
{
    VideoClipSpec spec;
    spec.width = 96;
    spec.height = 64;
    spec.frames = 6;
    spec.smooth = true;
    spec.primaries = spec.transfer = spec.matrix = 1;
    spec.chromaChecker = source == Source::Checker;
    if (source == Source::H264 || source == Source::Nv12 || source == Source::Checker)
        return spec;
    spec.encoder = "libx265";
    spec.pixelFormat = AV_PIX_FMT_YUV420P10LE;
    if (source == Source::Hlg || source == Source::Pq) {
        spec.primaries = spec.matrix = 9;
        spec.transfer = source == Source::Hlg ? 18 : 16;
    }
    return spec;
}

bool semiPlanar(Source source)
{
    return source == Source::Nv12 || source == Source::P010;
}

struct FidelityCase
{
    const char *name;
    Source source;
    bool session;
    uint32_t pixelType; // texture asked for
    bool hlgOutput;     // BT.2020 HLG asked for instead of BT.709 SDR
};

using FramePtr = std::shared_ptr<TarvoFrameBase>;

class DecodeFidelityTest : public VideoClipTest, public ::testing::WithParamInterface<FidelityCase>
{
protected:
    // The decoder's pictures, ready to be finalised; the decoder is configured for the clip.
    std::vector<FramePtr> picturesOf(ITarvoDecoder &decoder, OpenedInput &input, const FidelityCase &c,
                                     const std::vector<DecodedPicture> &reference)
    {
        const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
        TarvoDecoderParam param = input.paramFor(index);
        param.pixelType = int32_t(c.pixelType);
        decoder.setOutputColorspace(c.hlgOutput ? kHlg2020 : kSdr709);
        EXPECT_EQ(decoder.configure(&param), 0);
        EXPECT_EQ(decoder.start(), 0);
        if (!semiPlanar(c.source)) {
            DecodeResult result = decodeAll(decoder, input.packetsOf(index));
            EXPECT_EQ(result.failure, 0);
            return result.frames;
        }
        std::vector<FramePtr> frames;
        for (const DecodedPicture &planar : reference) {
            DecodedPicture packed = repackSemiPlanar(planar.get());
            if (c.session) {
                DecodeContext context;
                context.pts = planar->pts;
                frames.push_back(std::make_shared<TarvoVTVideoFrame>(packed, context));
            } else {
                frames.push_back(std::make_shared<TarvoFFVideoFrame>(packed.get()));
            }
        }
        return frames;
    }

    // The target the reader hands a decoder: empty for the session path, which makes its own
    // texture, a pooled texture of the picture's size for the software path.
    static std::shared_ptr<TarvoGlslFrame> targetFor(const FidelityCase &c, const FramePtr &picture)
    {
        if (c.session)
            return std::make_shared<TarvoGlslFrame>();
        auto *video = static_cast<ITarvoVideoFrame *>(picture.get());
        glsl_texture_s *texture = GlslManager::get_instance()->get_texture(
            video->getWidth(), video->getHeight(), VideoDecoderVT::textureFormatForPixelType(c.pixelType),
            GL_CLAMP_TO_EDGE, nullptr);
        auto target = std::make_shared<TarvoGlslFrame>(texture);
        GlslManager::release_texture(texture);
        return target;
    }
};

TEST_P(DecodeFidelityTest, EveryPictureShowsTheColoursOfTheReferenceDecode)
{
    const FidelityCase &c = GetParam();
    const std::string path = clip(std::string(c.name) + ".mp4", clipOf(c.source));
    const std::vector<DecodedPicture> reference = decodeWithFFmpeg(path);
    ASSERT_EQ(reference.size(), 6u);
    std::map<int64_t, const AVFrame *> byPts;
    for (const DecodedPicture &picture : reference)
        byPts[picture->pts] = picture.get();

    OpenedInput input(path);
    ASSERT_TRUE(input.ok());
    VideoDecoderVT session;
    TarvoFFVideoDecoder software;
    ITarvoDecoder &decoder = c.session ? static_cast<ITarvoDecoder &>(session) : software;
    const std::vector<FramePtr> pictures = picturesOf(decoder, input, c, reference);
    ASSERT_EQ(pictures.size(), reference.size());

    GLCurrent gl;
    ASSERT_TRUE(gl.ok());
    const ReferenceTarget shownAs = c.hlgOutput ? ReferenceTarget::Hlg2020 : ReferenceTarget::Sdr709;
    for (const FramePtr &picture : pictures) {
        const int64_t pts = picture->getPtsInStreamTimeBase();
        ASSERT_EQ(byPts.count(pts), 1u) << pts;
        std::shared_ptr<TarvoGlslFrame> target = targetFor(c, picture);
        ASSERT_EQ(decoder.finalizeFrame(picture, target, 1), 0) << pts;
        const glsl_texture_s *texture = target->getGlsl();
        ASSERT_NE(texture, nullptr) << pts;
        EXPECT_EQ(texture->internal_format, VideoDecoderVT::textureFormatForPixelType(c.pixelType));
        EXPECT_EQ(target->getPtsInStreamTimeBase(), pts);
        const ColorSpaceSetting carried = target->getColorspaceSetting();
        EXPECT_EQ(carried.transfer, c.hlgOutput ? 18 : 1) << "the frame says what it shows";
        EXPECT_EQ(carried.primaries, c.hlgOutput ? 9 : 1);
        const double error = meanAbsoluteError(readTexture(texture->texture, texture->width, texture->height),
                                               referencePicture(byPts[pts], shownAs));
        EXPECT_GE(error, 0.0) << "pts " << pts << ": sizes differ";
        EXPECT_LE(error, kMaximumError) << "pts " << pts;
    }
}

constexpr uint32_t kBgra = kMltPixelFormat_32BGRA;
constexpr uint32_t kL10r = kMltPixelFormat_30RGBLEPacked;
constexpr uint32_t kRgha = kMltPixelFormat_64RGBAHalf;

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeFidelityTest,
    ::testing::Values(FidelityCase{"h264_session", Source::H264, true, kBgra, false},
                      FidelityCase{"h264_software", Source::H264, false, kBgra, false},
                      FidelityCase{"chroma_checker_session", Source::Checker, true, kBgra, false},
                      FidelityCase{"chroma_checker_software", Source::Checker, false, kBgra, false},
                      FidelityCase{"hevc10_session", Source::Hevc10, true, kBgra, false},
                      FidelityCase{"hevc10_software", Source::Hevc10, false, kBgra, false},
                      FidelityCase{"nv12_session", Source::Nv12, true, kBgra, false},
                      FidelityCase{"nv12_software", Source::Nv12, false, kBgra, false},
                      FidelityCase{"p010_session", Source::P010, true, kBgra, false},
                      FidelityCase{"p010_software", Source::P010, false, kBgra, false},
                      FidelityCase{"hlg_session", Source::Hlg, true, kBgra, false},
                      FidelityCase{"hlg_software", Source::Hlg, false, kBgra, false},
                      FidelityCase{"pq_session", Source::Pq, true, kBgra, false},
                      FidelityCase{"pq_software", Source::Pq, false, kBgra, false},
                      // the session path's other output types, and HLG output
                      FidelityCase{"hevc10_session_l10r", Source::Hevc10, true, kL10r, false},
                      FidelityCase{"p010_session_rgha", Source::P010, true, kRgha, false},
                      FidelityCase{"hlg_session_kept_as_hlg", Source::Hlg, true, kRgha, true},
                      FidelityCase{"h264_session_to_hlg", Source::H264, true, kL10r, true},
                      FidelityCase{"h264_software_to_hlg", Source::H264, false, kRgha, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A GL provider whose pool holds no 16-bit integer textures, as an implementation without them
// would: 10-bit planes cannot be uploaded.
class ProviderWithoutIntegerTextures : public GLProviderApple
{
public:
    glsl_texture_s *get_texture(int width, int height, const texture_option_s *options) override
    {
        if (options && (options->internalFormat == GL_R16UI || options->internalFormat == GL_RG16UI))
            return nullptr;
        return GLProviderApple::get_texture(width, height, options);
    }
};

class PlaneFallbackTest : public VideoClipTest
{
protected:
    void SetUp() override
    {
        saved_ = *GLFactory::get_instance();
        *GLFactory::get_instance() = &standIn_;
    }
    void TearDown() override { *GLFactory::get_instance() = saved_; }

    IGLContextProvider *saved_ = nullptr;
    ProviderWithoutIntegerTextures standIn_;
};

// Planes the pool cannot hold go through swscale instead: still the right picture, not black.
TEST_F(PlaneFallbackTest, PicturesWhosePlanesCannotBeUploadedTakeTheScalerPath)
{
    const std::string path = clip("fallback.mp4", clipOf(Source::Hevc10));
    const std::vector<DecodedPicture> reference = decodeWithFFmpeg(path);
    ASSERT_FALSE(reference.empty());
    OpenedInput input(path);
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    GLCurrent gl;
    ASSERT_TRUE(gl.ok());
    for (bool session : {true, false}) {
        clearTarvoLog();
        VideoDecoderVT vt;
        TarvoFFVideoDecoder ff;
        ITarvoDecoder &decoder = session ? static_cast<ITarvoDecoder &>(vt) : ff;
        ASSERT_EQ(startFor(decoder, input, index), 0);
        // The planar picture as decoded, and the next one as a hardware decoder would hand it over.
        const std::pair<DecodedPicture, const AVFrame *> inputs[] = {
            {reference[0], reference[0].get()}, {repackSemiPlanar(reference[1].get()), reference[1].get()}};
        for (const auto &[picture, planar] : inputs) {
            FramePtr frame;
            if (session) {
                DecodeContext context;
                context.pts = picture->pts;
                frame = std::make_shared<TarvoVTVideoFrame>(picture, context);
            } else {
                DecodedPicture copy(av_frame_clone(picture.get()), [](AVFrame *f) { av_frame_free(&f); });
                frame = std::make_shared<TarvoFFVideoFrame>(copy.get());
            }
            glsl_texture_s *texture =
                GlslManager::get_instance()->get_texture(picture->width, picture->height, GL_RGBA, GL_CLAMP_TO_EDGE, nullptr);
            auto target = std::make_shared<TarvoGlslFrame>(session ? nullptr : texture);
            GlslManager::release_texture(texture);
            ASSERT_EQ(decoder.finalizeFrame(frame, target, 1), 0) << (session ? "session" : "software");
            const glsl_texture_s *drawn = target->getGlsl();
            ASSERT_NE(drawn, nullptr);
            const double error = meanAbsoluteError(readTexture(drawn->texture, drawn->width, drawn->height),
                                                   referencePicture(planar, ReferenceTarget::Sdr709));
            EXPECT_GE(error, 0.0);
            EXPECT_LE(error, kMaximumError) << av_get_pix_fmt_name(AVPixelFormat(picture->format));
        }
        EXPECT_EQ(countTarvoLog("converting through swscale"), 2) << (session ? "session" : "software");
        // A slower path, not a failure.
        EXPECT_EQ(countTarvoLog("converting through swscale", TARVO_LOG_LEVEL_WARN), 0);
    }
}

using UnconvertiblePictureTest = VideoClipTest;

// A picture no path can convert is a failure of finalizeFrame, never a texture left black.
TEST_F(UnconvertiblePictureTest, IsAnErrorOfFinalizeFrame)
{
    const std::string path = clip("unconvertible.mp4", clipOf(Source::H264));
    OpenedInput input(path);
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    GLCurrent gl;
    ASSERT_TRUE(gl.ok());
    // A hardware surface that was never copied down holds no planes to read.
    DecodedPicture surface(av_frame_alloc(), [](AVFrame *f) { av_frame_free(&f); });
    surface->format = AV_PIX_FMT_VAAPI;
    surface->width = 96;
    surface->height = 64;

    VideoDecoderVT vt;
    ASSERT_EQ(startFor(vt, input, index), 0);
    auto target = std::make_shared<TarvoGlslFrame>();
    EXPECT_LT(vt.finalizeFrame(std::make_shared<TarvoVTVideoFrame>(surface, DecodeContext{}), target, 1), 0);
    EXPECT_EQ(target->getGlsl(), nullptr);

    TarvoFFVideoDecoder ff;
    ASSERT_EQ(startFor(ff, input, index), 0);
    glsl_texture_s *texture = GlslManager::get_instance()->get_texture(96, 64, GL_RGBA, GL_CLAMP_TO_EDGE, nullptr);
    target = std::make_shared<TarvoGlslFrame>(texture);
    GlslManager::release_texture(texture);
    const int32_t result = ff.finalizeFrame(std::make_shared<TarvoFFVideoFrame>(surface.get()), target, 1);
    EXPECT_LT(result, 0);
    EXPECT_EQ(ff.getErrorState(), result) << "the reader sees it";
}

} // namespace
