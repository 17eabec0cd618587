#include "ColorspaceShader.h"

#include "ColorspaceShaderLibrary.h"

#include "IGLContextProvider.h"
#include "GLFactory.h"
#include "base/tarvo_log.h"

#include <mutex>

#define COLORSPACE_SHADER_LOGE(format, ...)                                                                   \
    tarvo_log_c(TARVO_LOG_LEVEL_ERROR, TARVO_LOG_TAG, TARVO_LOG_PREFIX format, tarvo_log_get_instance(),       \
                tarvo_log_module_name(TARVO_LOG_MODULE_RENDER), "colorspace_shader", __LINE__, ##__VA_ARGS__)

bool ColorspaceShader::sChecked = false;
bool ColorspaceShader::sSupport = false;

namespace {

constexpr int kMatrixBt709 = 1;
constexpr int kMatrixBt2020 = 9;
constexpr int kRangeFull = 2;
constexpr int kTransferPq = 16;
constexpr int kTransferHlg = 18;
constexpr int kPrimariesBt709 = 1;
constexpr int kPrimariesBt2020 = 9;

std::mutex& extensionMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string define(const char* name)
{
    return std::string("\n#define ") + name + "\n";
}

const char* transferSwitch(const char* prefix, int transfer, std::string& storage)
{
    storage = prefix;
    storage += transfer == kTransferPq ? "PQ" : transfer == kTransferHlg ? "HLG" : "SDR";
    return storage.c_str();
}

bool isYuvInput(ColTexFormat format)
{
    return format == COL_TEX_YUV_OES || format == COL_TEX_YUV420P || format == COL_TEX_NV12;
}

} // namespace

ColorspaceShader::ColorspaceShader(ColorSpaceSetting in, ColorSpaceSetting out, ColTexFormat fmt,
                                   ColOutputFormat outFmt, bool texMatrix, bool mvpMatrix, bool gamutMatrix)
    : in_(in)
    , out_(out)
    , texFormat_(fmt)
    , outFormat_(outFmt)
    , texMatrix_(texMatrix)
    , mvpMatrix_(mvpMatrix)
    , gamutMatrix_(gamutMatrix)
{
    buildShader();
}

bool ColorspaceShader::supportYUVTarget()
{
    std::lock_guard<std::mutex> lock(extensionMutex());
    if (!sChecked) {
        IGLContextProvider* provider = *GLFactory::get_instance();
        sSupport = provider && provider->get_gl_extension().find("GL_EXT_YUV_target") != std::string::npos;
        sChecked = true;
    }
    return sSupport;
}

void ColorspaceShader::setYUVTargetSupportForTesting(bool supported)
{
    std::lock_guard<std::mutex> lock(extensionMutex());
    sSupport = supported;
    sChecked = true;
}

void ColorspaceShader::fallbackTexFormat()
{
    if (texFormat_ == COL_TEX_YUV_OES)
        texFormat_ = COL_TEX_OES;
}

std::string ColorspaceShader::getVersionString() const
{
    if (texFormat_ == COL_TEX_YUV_OES || outFormat_ == COL_OUT_YUV)
        return "#version 310 es\n";
    return "#version 330 core\n";
}

std::string ColorspaceShader::buildMacros()
{
    std::string m;
    std::string storage;
    if (in_.range == kRangeFull) {
        m += define("INPUT_RANGE_FULL");
        fallbackTexFormat();
    } else {
        m += define("INPUT_RANGE_LIMITED");
    }

    if (in_.bitDepth == 10) {
        m += define("INPUT_YUV_DEPTH_10_BIT");
    } else {
        m += define("INPUT_YUV_DEPTH_8_BIT");
        if (in_.bitDepth != 8) {
            COLORSPACE_SHADER_LOGE("unsupported bit depth %d", in_.bitDepth);
            fallbackTexFormat();
        }
    }
    if (out_.bitDepth == 10) {
        m += define("OUTPUT_YUV_DEPTH_10_BIT");
    } else {
        m += define("OUTPUT_YUV_DEPTH_8_BIT");
        if (out_.bitDepth != 8)
            COLORSPACE_SHADER_LOGE("unsupported bit depth %d", out_.bitDepth);
    }

    if (isYuvInput(texFormat_)) {
        if (in_.matrix == kMatrixBt2020) {
            m += define("INPUT_CSC_2020");
        } else if (in_.matrix == kMatrixBt709) {
            m += define("INPUT_CSC_709");
        } else {
            fallbackTexFormat();
            // Unspecified matrices on decoded planes are taken as BT.709.
            if (texFormat_ == COL_TEX_YUV420P || texFormat_ == COL_TEX_NV12)
                m += define("INPUT_CSC_709");
        }
    }
    m += define(transferSwitch("INPUT_TRC_", in_.transfer, storage));

    if (out_.matrix == kMatrixBt2020)
        m += define("OUTPUT_CSC_2020");
    else if (out_.matrix == kMatrixBt709)
        m += define("OUTPUT_CSC_709");
    else
        fallbackTexFormat();
    m += define(transferSwitch("OUTPUT_TRC_", out_.transfer, storage));

    if (in_.primaries == kPrimariesBt2020)
        m += define("INPUT_PRI_2020");
    else if (in_.primaries == kPrimariesBt709)
        m += define("INPUT_PRI_709");
    if (out_.primaries == kPrimariesBt2020)
        m += define("OUTPUT_PRI_2020");
    else if (out_.primaries == kPrimariesBt709)
        m += define("OUTPUT_PRI_709");

    static const char* const kTexFormats[] = {"INPUT_FMT_OES", "INPUT_FMT_YUV_OES", "INPUT_FMT_2D",
                                              "INPUT_FMT_YUV420P", "INPUT_FMT_NV12"};
    const int tex = int(texFormat_);
    m += define(tex >= 0 && tex <= 4 ? kTexFormats[tex] : "INPUT_FMT_2D");

    switch (outFormat_) {
    case COL_OUT_YUV: m += define("OUTPUT_FMT_YUV"); break;
    case COL_OUT_YUVA444: m += define("OUTPUT_FMT_YUVA444"); break;
    case COL_OUT_YUVA444_10BIT: m += define("OUTPUT_FMT_YUVA444_10BIT"); break;
    default: m += define("OUTPUT_FMT_RGBA"); break;
    }

    if (texMatrix_)
        m += define("ENABLE_TEX_MATRIX");
    if (mvpMatrix_)
        m += define("ENABLE_MVP_MATRIX");
    if (gamutMatrix_)
        m += define("ENABLE_GAMUT_MATRIX");
    if (in_.transfer == out_.transfer)
        m += define("HINT_TRC_EQUAL");
    if (in_.primaries == out_.primaries)
        m += define("HINT_PRI_EQUAL");
    return m;
}

std::string ColorspaceShader::fragmentPreamble() const
{
    std::string p;
    if (texFormat_ == COL_TEX_OES) {
        p += "#ifdef GL_ES\n#extension GL_OES_EGL_image_external : require\n"
             "#extension GL_OES_EGL_image_external_essl3 : require\n#endif\n";
    } else if (texFormat_ == COL_TEX_YUV_OES) {
        p += "#ifdef GL_ES\n#extension GL_OES_EGL_image_external : require\n"
             "#extension GL_OES_EGL_image_external_essl3 : require\n"
             "#extension GL_EXT_YUV_target : require\n#endif\n";
    }
    if (outFormat_ == COL_OUT_YUV && texFormat_ != COL_TEX_YUV_OES)
        p += "#ifdef GL_ES\n#extension GL_EXT_YUV_target : require\n#endif\n";
    return p;
}

void ColorspaceShader::buildShader()
{
    if (!supportYUVTarget())
        fallbackTexFormat();
    macros_ = buildMacros();
    const std::string version = getVersionString();
    vertex_ = version + macros_ + gVertexBody;
    fragment_ = version + fragmentPreamble() + macros_ + gShaderDeclarations + gColorMatrixLibrary +
                gTransferLibrary + gShaderMain;
}
