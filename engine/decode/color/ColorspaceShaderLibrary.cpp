#include "ColorspaceShaderLibrary.h"

#include "ColorPrimaries.h"

#include <cstdio>

namespace {

struct Matrix3d
{
    double m[3][3]; // [row][column]
};

struct LumaWeights
{
    double kr, kb;
};

constexpr LumaWeights kBt709{0.2126, 0.0722};
constexpr LumaWeights kBt2020{0.2627, 0.0593};

// YCbCr (Y in 0..1, chroma centred on 0) to RGB.
Matrix3d yuvToRgb(LumaWeights w)
{
    const double kg = 1.0 - w.kr - w.kb;
    return Matrix3d{{{1.0, 0.0, 2.0 * (1.0 - w.kr)},
                     {1.0, -2.0 * w.kb * (1.0 - w.kb) / kg, -2.0 * w.kr * (1.0 - w.kr) / kg},
                     {1.0, 2.0 * (1.0 - w.kb), 0.0}}};
}

Matrix3d rgbToYuv(LumaWeights w)
{
    const double kg = 1.0 - w.kr - w.kb;
    const double cb = 0.5 / (1.0 - w.kb);
    const double cr = 0.5 / (1.0 - w.kr);
    return Matrix3d{{{w.kr, kg, w.kb},
                     {-w.kr * cb, -kg * cb, (1.0 - w.kb) * cb},
                     {(1.0 - w.kr) * cr, -kg * cr, -w.kb * cr}}};
}

// Columns of a scaled by (luma, chroma, chroma): the range expansion folded into the matrix.
Matrix3d scaleColumns(Matrix3d a, double luma, double chroma)
{
    for (int r = 0; r < 3; ++r) {
        a.m[r][0] *= luma;
        a.m[r][1] *= chroma;
        a.m[r][2] *= chroma;
    }
    return a;
}

Matrix3d scaleRows(Matrix3d a, double luma, double chroma)
{
    for (int c = 0; c < 3; ++c) {
        a.m[0][c] *= luma;
        a.m[1][c] *= chroma;
        a.m[2][c] *= chroma;
    }
    return a;
}

Matrix3d fromFloat(const _ZKMatrix3& f)
{
    Matrix3d out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = f.at(r, c);
    return out;
}

std::string number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

// GLSL's mat3 constructor takes columns.
std::string mat3(const char* name, const Matrix3d& a)
{
    std::string s = "const mat3 " + std::string(name) + " = mat3(";
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            s += number(a.m[r][c]) + (c == 2 && r == 2 ? ");\n" : ", ");
    return s;
}

std::string vec3(const char* name, double x, double y, double z)
{
    return "const vec3 " + std::string(name) + " = vec3(" + number(x) + ", " + number(y) + ", " + number(z) + ");\n";
}

Matrix3d multiply(const Matrix3d& a, const Matrix3d& b)
{
    Matrix3d out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                out.m[r][c] += a.m[r][k] * b.m[k][c];
    return out;
}

std::string buildMatrixLibrary()
{
    std::string s;
    struct Standard
    {
        const char* suffix;
        LumaWeights weights;
    };
    for (const Standard& standard : {Standard{"709", kBt709}, Standard{"2020", kBt2020}}) {
        const std::string sfx = standard.suffix;
        const Matrix3d toRgb = yuvToRgb(standard.weights);
        const Matrix3d toYuv = rgbToYuv(standard.weights);
        s += mat3(("kYuv2RgbFull" + sfx).c_str(), toRgb);
        s += mat3(("kYuv2RgbLimited8_" + sfx).c_str(), scaleColumns(toRgb, 255.0 / 219.0, 255.0 / 224.0));
        s += mat3(("kYuv2RgbLimited10_" + sfx).c_str(), scaleColumns(toRgb, 1023.0 / 876.0, 1023.0 / 896.0));
        s += mat3(("kRgb2YuvFull" + sfx).c_str(), toYuv);
        s += mat3(("kRgb2YuvLimited8_" + sfx).c_str(), scaleRows(toYuv, 219.0 / 255.0, 224.0 / 255.0));
        s += mat3(("kRgb2YuvLimited10_" + sfx).c_str(), scaleRows(toYuv, 876.0 / 1023.0, 896.0 / 1023.0));
    }
    s += mat3("RgbRec709xyzRec2020", multiply(fromFloat(xyzToPrimary(9)), fromFloat(primaryToXyz(1))));
    s += mat3("RgbRec2020xyzRec709", multiply(fromFloat(xyzToPrimary(1)), fromFloat(primaryToXyz(9))));
    s += vec3("kOffsetLimited8", 16.0 / 255.0, 128.0 / 255.0, 128.0 / 255.0);
    s += vec3("kOffsetLimited10", 64.0 / 1023.0, 512.0 / 1023.0, 512.0 / 1023.0);
    s += vec3("kOffsetFull8", 0.0, 128.0 / 255.0, 128.0 / 255.0);
    s += vec3("kOffsetFull10", 0.0, 512.0 / 1023.0, 512.0 / 1023.0);
    s += R"GLSL(
#if defined(INPUT_CSC_2020)
#define ICSC_STD 2020
#elif defined(INPUT_CSC_709)
#define ICSC_STD 709
#endif

#if defined(INPUT_YUV_DEPTH_10_BIT)
#if defined(INPUT_RANGE_FULL)
#define ICSC_OFFSET kOffsetFull10
#else
#define ICSC_OFFSET kOffsetLimited10
#endif
#else
#if defined(INPUT_RANGE_FULL)
#define ICSC_OFFSET kOffsetFull8
#else
#define ICSC_OFFSET kOffsetLimited8
#endif
#endif

vec3 icsc(vec3 yuv)
{
#if defined(ICSC_STD)
#if defined(INPUT_RANGE_FULL)
#if ICSC_STD == 2020
    vec3 rgb = kYuv2RgbFull2020 * (yuv - ICSC_OFFSET);
#else
    vec3 rgb = kYuv2RgbFull709 * (yuv - ICSC_OFFSET);
#endif
#elif defined(INPUT_YUV_DEPTH_10_BIT)
#if ICSC_STD == 2020
    vec3 rgb = kYuv2RgbLimited10_2020 * (yuv - ICSC_OFFSET);
#else
    vec3 rgb = kYuv2RgbLimited10_709 * (yuv - ICSC_OFFSET);
#endif
#else
#if ICSC_STD == 2020
    vec3 rgb = kYuv2RgbLimited8_2020 * (yuv - ICSC_OFFSET);
#else
    vec3 rgb = kYuv2RgbLimited8_709 * (yuv - ICSC_OFFSET);
#endif
#endif
    return clamp(rgb, 0.0, 1.0);
#else
    return clamp(yuv, 0.0, 1.0);
#endif
}

// Always limited range; BT.709 unless the output is BT.2020.
vec3 ocsc(vec3 rgb)
{
#if defined(OUTPUT_YUV_DEPTH_10_BIT)
#if defined(OUTPUT_CSC_2020)
    vec3 yuv = kRgb2YuvLimited10_2020 * rgb + kOffsetLimited10;
#else
    vec3 yuv = kRgb2YuvLimited10_709 * rgb + kOffsetLimited10;
#endif
#else
#if defined(OUTPUT_CSC_2020)
    vec3 yuv = kRgb2YuvLimited8_2020 * rgb + kOffsetLimited8;
#else
    vec3 yuv = kRgb2YuvLimited8_709 * rgb + kOffsetLimited8;
#endif
#endif
    return clamp(yuv, 0.0, 1.0);
}
)GLSL";
    return s;
}

} // namespace

const std::string gShaderDeclarations = R"GLSL(
#ifdef GL_ES
precision mediump int;
precision highp float;
#endif
#ifdef INPUT_FMT_P010
#define INPUT_FMT_NV12
#endif
#ifdef INPUT_FMT_YUV420P10
#define INPUT_FMT_YUV420P
#endif

in vec2 v_texCoord;
#ifdef OUTPUT_FMT_YUV
layout(yuv) out vec4 fragColor;
#else
out vec4 fragColor;
#endif

#if defined(INPUT_FMT_OES)
uniform samplerExternalOES s_texture;
#elif defined(INPUT_FMT_YUV_OES)
uniform __samplerExternal2DY2YEXT s_texture;
#elif defined(INPUT_FMT_YUV420P)
#ifdef INPUT_YUV_DEPTH_10_BIT
uniform usampler2D s_textureY;
uniform usampler2D s_textureU;
uniform usampler2D s_textureV;
#else
uniform sampler2D s_textureY;
uniform sampler2D s_textureU;
uniform sampler2D s_textureV;
#endif
#elif defined(INPUT_FMT_NV12)
#ifdef INPUT_YUV_DEPTH_10_BIT
uniform usampler2D s_textureY;
uniform usampler2D s_textureUV;
#else
uniform sampler2D s_textureY;
uniform sampler2D s_textureUV;
#endif
#else
uniform sampler2D s_texture;
#endif

#ifdef ENABLE_GAMUT_MATRIX
uniform mat3 u_gamut_matrix;
uniform mat3 u_gamut_in_to_2020_matrix;
uniform mat3 u_gamut_out_from_2020_matrix;
#endif
uniform float u_time;
)GLSL";

const std::string gColorMatrixLibrary = buildMatrixLibrary();

const std::string gTransferLibrary = R"GLSL(
// Linear light is normalised so that 1.0 is 1000 cd/m2 for HDR.
const float HLG_A = 0.17883277;
const float HLG_B = 0.28466892;
const float HLG_C = 0.55991073;
const vec3 kLuma2020 = vec3(0.2627, 0.6780, 0.0593);

float hlgOetf1(float e)
{
    return e <= 1.0 / 12.0 ? sqrt(3.0 * max(e, 0.0)) : HLG_A * log(max(12.0 * e - HLG_B, 0.0001)) + HLG_C;
}

float hlgInvOetf1(float x)
{
    return x <= 0.5 ? x * x / 3.0 : (exp((x - HLG_C) / HLG_A) + HLG_B) / 12.0;
}

vec3 HLGOETF(vec3 e) { return vec3(hlgOetf1(e.r), hlgOetf1(e.g), hlgOetf1(e.b)); }
vec3 HLGInvOETF(vec3 x) { return vec3(hlgInvOetf1(x.r), hlgInvOetf1(x.g), hlgInvOetf1(x.b)); }

// System gamma 1.2 at a nominal peak of 1000 cd/m2, black level 0.
vec3 HLGOOTF(vec3 rgb)
{
    float ys = max(dot(kLuma2020, rgb), 0.0);
    return pow(ys, 0.2) * rgb;
}

vec3 HLGInvOOTF(vec3 rgb)
{
    float yd = dot(kLuma2020, rgb);
    return yd > 0.0 ? pow(yd, -0.2 / 1.2) * rgb : vec3(0.0);
}

vec3 HLGEOTF(vec3 x) { return HLGOOTF(HLGInvOETF(x)); }
vec3 HLGInvEOTF(vec3 x) { return HLGOETF(HLGInvOOTF(x)); }

const float PQ_M1 = 0.1593017578125;
const float PQ_M2 = 78.84375;
const float PQ_C1 = 0.8359375;
const float PQ_C2 = 18.8515625;
const float PQ_C3 = 18.6875;

// Content above 1000 cd/m2 clips.
vec3 PQEOTF(vec3 x)
{
    vec3 xp = pow(max(x, 0.0), vec3(1.0 / PQ_M2));
    vec3 l = pow(max(xp - PQ_C1, 0.0) / (PQ_C2 - PQ_C3 * xp), vec3(1.0 / PQ_M1));
    return clamp(l * 10.0, 0.0, 1.0);
}

vec3 PQInvEOTF(vec3 l)
{
    vec3 y = pow(clamp(l / 10.0, 0.0, 1.0), vec3(PQ_M1));
    return pow((PQ_C1 + PQ_C2 * y) / (1.0 + PQ_C3 * y), vec3(PQ_M2));
}

vec3 SDREOTF(vec3 x) { return pow(max(x, 0.0), vec3(2.4)); }
vec3 SDRInvEOTF(vec3 x) { return pow(max(x, 0.0), vec3(1.0 / 2.4)); }

vec3 yuvEnhance(vec3 yuv)
{
    return vec3(yuv.x, yuv.yz * 1.1);
}

// ITU-R BT.2446 Method A: linear BT.2020 HDR in, linear BT.2020 SDR out.
vec3 HDR2SDR_BT2446a(vec3 rgb)
{
    const float rhoHdr = 13.2597979186;
    const float rhoSdr = 5.69695765639;
    vec3 p = pow(max(rgb, 0.0), vec3(1.0 / 1.3));
    float y = dot(kLuma2020, p);
    float yp = log(1.0 + (rhoHdr - 1.0) * y) / log(rhoHdr);
    float yc;
    if (yp <= 0.7399)
        yc = 1.077 * yp;
    else if (yp <= 0.9909)
        yc = -1.1510 * yp * yp + 2.7811 * yp - 0.6302;
    else
        yc = 0.5 * yp + 0.5;
    float ysdr = (pow(rhoSdr, yc) - 1.0) / (rhoSdr - 1.0);
    float s = y > 0.0 ? ysdr / (1.1 * y) : 0.0;
    float cb = s * (p.b - y) * 0.53151908;
    float cr = s * (p.r - y) * 0.67815001;
    vec3 yuv = yuvEnhance(vec3(ysdr - max(0.1 * cr, 0.0), cb, cr));
    vec3 sdr = clamp(kYuv2RgbFull2020 * yuv, 0.0, 1.0);
    return pow(sdr, vec3(1.3));
}

// The inverse mapping of BT.2446 Method A: linear SDR in, linear HDR out.
vec3 SDR2HDR_BT2446a(vec3 rgb)
{
    vec3 p = pow(max(rgb, 0.0), vec3(1.0 / 2.4));
    vec3 yuv = kRgb2YuvFull2020 * p;
    float y2 = 255.0 * yuv.x;
    float e = y2 <= 70.0 ? 1.8712e-5 * y2 * y2 - 2.7334e-3 * y2 + 1.3141
                         : 2.8305e-6 * y2 * y2 - 7.4622e-4 * y2 + 1.2528;
    float y = y2 > 0.0 ? pow(y2, e) : 0.0;
    float sc = yuv.x > 0.0 ? 1.075 * y / yuv.x : 1.0;
    float cb = yuv.y * sc;
    float cr = yuv.z * sc;
    vec3 hdr = vec3(y + 1.4746 * cr, y - 0.16455 * cb - 0.57135 * cr, y + 1.8814 * cb);
    return pow(clamp(hdr, 0.0, 1000.0) / 1000.0, vec3(2.4));
}

#if defined(ENABLE_GAMUT_MATRIX) && !defined(HINT_PRI_EQUAL)
#define GAMUT_CONVERT(c) clamp(u_gamut_matrix * (c), 0.0, 1.0)
#else
#define GAMUT_CONVERT(c) (c)
#endif

#if defined(ENABLE_GAMUT_MATRIX) && !defined(INPUT_PRI_2020)
#define TO_2020_FROM_HDR(c) clamp(u_gamut_in_to_2020_matrix * (c), 0.0, 1.0)
#else
#define TO_2020_FROM_HDR(c) (c)
#endif

#if defined(ENABLE_GAMUT_MATRIX)
#define TO_2020_FROM_SDR(c) clamp(u_gamut_in_to_2020_matrix * (c), 0.0, 1.0)
#define FROM_2020_TO_SDR(c) clamp(u_gamut_out_from_2020_matrix * (c), 0.0, 1.0)
#else
#define TO_2020_FROM_SDR(c) clamp(RgbRec709xyzRec2020 * (c), 0.0, 1.0)
#define FROM_2020_TO_SDR(c) clamp(RgbRec2020xyzRec709 * (c), 0.0, 1.0)
#endif

#if defined(ENABLE_GAMUT_MATRIX) && !defined(OUTPUT_PRI_2020)
#define FROM_2020_TO_HDR(c) clamp(u_gamut_out_from_2020_matrix * (c), 0.0, 1.0)
#else
#define FROM_2020_TO_HDR(c) (c)
#endif

#if defined(INPUT_TRC_HLG)
vec4 hlg2sdr(vec4 pix)
{
    vec3 c = TO_2020_FROM_HDR(HLGEOTF(pix.rgb));
    c = FROM_2020_TO_SDR(HDR2SDR_BT2446a(c));
    return vec4(SDRInvEOTF(c), 1.0);
}

vec4 hlg2pq(vec4 pix)
{
    vec3 c = GAMUT_CONVERT(HLGEOTF(pix.rgb));
    return vec4(PQInvEOTF(c), pix.a);
}
#endif

#if defined(INPUT_TRC_PQ)
vec4 pq2sdr(vec4 pix)
{
    vec3 c = TO_2020_FROM_HDR(PQEOTF(pix.rgb));
    c = FROM_2020_TO_SDR(HDR2SDR_BT2446a(c));
    return vec4(SDRInvEOTF(c), 1.0);
}

vec4 pq2hlg(vec4 pix)
{
    vec3 c = GAMUT_CONVERT(PQEOTF(pix.rgb));
    return vec4(HLGInvEOTF(c), pix.a);
}
#endif

vec4 sdr2pq(vec4 pix)
{
    vec3 c = SDR2HDR_BT2446a(TO_2020_FROM_SDR(SDREOTF(pix.rgb)));
    return vec4(PQInvEOTF(FROM_2020_TO_HDR(c)), pix.a);
}

vec4 sdr2hlg(vec4 pix)
{
    vec3 c = SDR2HDR_BT2446a(TO_2020_FROM_SDR(SDREOTF(pix.rgb)));
    return vec4(HLGInvEOTF(FROM_2020_TO_HDR(c)), pix.a);
}

vec4 sdr2sdr(vec4 pix)
{
#if defined(ENABLE_GAMUT_MATRIX) && !defined(HINT_PRI_EQUAL)
    return vec4(SDRInvEOTF(clamp(u_gamut_matrix * SDREOTF(pix.rgb), 0.0, 1.0)), pix.a);
#else
    return pix;
#endif
}
)GLSL";

const std::string gShaderMain = R"GLSL(
vec4 getInputRgb()
{
#if defined(INPUT_FMT_YUV420P)
#ifdef INPUT_YUV_DEPTH_10_BIT
    vec3 yuv = vec3(float(texture(s_textureY, v_texCoord).r & 0x3FFu),
                    float(texture(s_textureU, v_texCoord).r & 0x3FFu),
                    float(texture(s_textureV, v_texCoord).r & 0x3FFu)) / 1023.0;
#else
    vec3 yuv = vec3(texture(s_textureY, v_texCoord).r, texture(s_textureU, v_texCoord).r,
                    texture(s_textureV, v_texCoord).r);
#endif
    return vec4(icsc(yuv), 1.0);
#elif defined(INPUT_FMT_NV12)
#ifdef INPUT_YUV_DEPTH_10_BIT
    uvec2 uv = texture(s_textureUV, v_texCoord).rg >> 6u;
    vec3 yuv = vec3(float(texture(s_textureY, v_texCoord).r >> 6u), float(uv.x), float(uv.y)) / 1023.0;
#else
    vec3 yuv = vec3(texture(s_textureY, v_texCoord).r, texture(s_textureUV, v_texCoord).rg);
#endif
    return vec4(icsc(yuv), 1.0);
#elif defined(INPUT_FMT_YUV_OES)
    return vec4(icsc(texture(s_texture, v_texCoord).xyz), 1.0);
#else
    return texture(s_texture, v_texCoord);
#endif
}

vec4 rgbColorSpaceConvert(vec4 pix)
{
#if defined(HINT_TRC_EQUAL) && defined(HINT_PRI_EQUAL)
    return pix;
#elif defined(INPUT_TRC_HLG) && defined(OUTPUT_TRC_SDR)
    return hlg2sdr(pix);
#elif defined(INPUT_TRC_PQ) && defined(OUTPUT_TRC_SDR)
    return pq2sdr(pix);
#elif defined(INPUT_TRC_HLG) && defined(OUTPUT_TRC_PQ)
    return hlg2pq(pix);
#elif defined(INPUT_TRC_SDR) && defined(OUTPUT_TRC_PQ)
    return sdr2pq(pix);
#elif defined(INPUT_TRC_PQ) && defined(OUTPUT_TRC_HLG)
    return pq2hlg(pix);
#elif defined(INPUT_TRC_SDR) && defined(OUTPUT_TRC_HLG)
    return sdr2hlg(pix);
#elif defined(INPUT_TRC_SDR) && defined(OUTPUT_TRC_SDR)
    return sdr2sdr(pix);
#else
    return pix;
#endif
}

void main()
{
    vec4 rgb = rgbColorSpaceConvert(getInputRgb());
#if defined(OUTPUT_FMT_YUV) || defined(OUTPUT_FMT_YUVA444)
    fragColor = vec4(ocsc(rgb.rgb), 1.0);
#elif defined(OUTPUT_FMT_YUVA444_10BIT)
    fragColor = vec4(ocsc(rgb.rgb) / 64.0, 1.0);
#else
    fragColor = vec4(rgb.rgb, 1.0);
#endif
}
)GLSL";

const std::string gVertexBody = R"GLSL(
in vec4 a_position;
in vec4 a_normal;
in vec2 a_texCoord;
out vec2 v_texCoord;
#ifdef ENABLE_MVP_MATRIX
uniform mat4 u_mvpMatrix;
#endif
#ifdef ENABLE_TEX_MATRIX
uniform mat4 u_texMatrix;
#endif

void main()
{
#ifdef ENABLE_MVP_MATRIX
    gl_Position = u_mvpMatrix * a_position;
#else
    gl_Position = a_position;
#endif
#ifdef ENABLE_TEX_MATRIX
    v_texCoord = (u_texMatrix * vec4(a_texCoord, 0.0, 1.0)).xy;
#else
    v_texCoord = a_texCoord;
#endif
}
)GLSL";
