#include "TestColourReference.h"

#include "gl/lumo_gl.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>; // rows

DecodedPicture newPicture()
{
    return DecodedPicture(av_frame_alloc(), [](AVFrame *frame) { av_frame_free(&frame); });
}

// ---- matrices -------------------------------------------------------------------------------

Vec3 times(const Mat3 &m, const Vec3 &v)
{
    Vec3 out{};
    for (int r = 0; r < 3; ++r)
        out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
    return out;
}

Mat3 multiply(const Mat3 &a, const Mat3 &b)
{
    Mat3 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    return out;
}

Mat3 inverse(const Mat3 &m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cofactor of the transposed position, with the sign of a checkerboard.
            const int r0 = (c + 1) % 3, r1 = (c + 2) % 3, c0 = (r + 1) % 3, c1 = (r + 2) % 3;
            out[r][c] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    return out;
}

struct Chromaticities
{
    double rx, ry, gx, gy, bx, by;
};

constexpr Chromaticities kPrimaries709{0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
constexpr Chromaticities kPrimaries2020{0.708, 0.292, 0.170, 0.797, 0.131, 0.046};
constexpr double kWhiteX = 0.3127, kWhiteY = 0.3290; // D65

// Linear RGB to CIE XYZ: the primaries' XYZ columns scaled so that RGB 1, 1, 1 is the white.
Mat3 rgbToXyz(const Chromaticities &p)
{
    auto column = [](double x, double y) { return Vec3{x / y, 1.0, (1.0 - x - y) / y}; };
    const Vec3 r = column(p.rx, p.ry), g = column(p.gx, p.gy), b = column(p.bx, p.by);
    const Mat3 primaries{{{r[0], g[0], b[0]}, {r[1], g[1], b[1]}, {r[2], g[2], b[2]}}};
    const Vec3 scale = times(inverse(primaries), column(kWhiteX, kWhiteY));
    Mat3 out = primaries;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            out[row][c] *= scale[c];
    return out;
}

Mat3 gamut(const Chromaticities &from, const Chromaticities &to)
{
    return multiply(inverse(rgbToXyz(to)), rgbToXyz(from));
}

Vec3 clamp01(Vec3 v)
{
    for (double &c : v)
        c = std::clamp(c, 0.0, 1.0);
    return v;
}

Vec3 power(Vec3 v, double exponent)
{
    for (double &c : v)
        c = std::pow(std::max(c, 0.0), exponent);
    return v;
}

// ---- transfer functions ----------------------------------------------------------------------

constexpr double kHlgA = 0.17883277, kHlgB = 0.28466892, kHlgC = 0.55991073;
constexpr Vec3 kLuma2020{0.2627, 0.6780, 0.0593};

double dot(const Vec3 &a, const Vec3 &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// BT.2100 HLG: signal to scene light, then the display's OOTF (system gamma 1.2, peak 1000
// cd/m2 as 1.0, black 0).
Vec3 hlgToDisplayLight(const Vec3 &signal)
{
    Vec3 scene{};
    for (int i = 0; i < 3; ++i) {
        const double x = signal[i];
        scene[i] = x <= 0.5 ? x * x / 3.0 : (std::exp((x - kHlgC) / kHlgA) + kHlgB) / 12.0;
    }
    const double ys = std::max(dot(kLuma2020, scene), 0.0);
    const double gain = std::pow(ys, 0.2);
    return Vec3{scene[0] * gain, scene[1] * gain, scene[2] * gain};
}

Vec3 displayLightToHlg(const Vec3 &light)
{
    const double yd = dot(kLuma2020, light);
    const double gain = yd > 0.0 ? std::pow(yd, -0.2 / 1.2) : 0.0;
    Vec3 signal{};
    for (int i = 0; i < 3; ++i) {
        const double e = light[i] * gain;
        signal[i] = e <= 1.0 / 12.0 ? std::sqrt(3.0 * std::max(e, 0.0))
                                    : kHlgA * std::log(std::max(12.0 * e - kHlgB, 0.0001)) + kHlgC;
    }
    return signal;
}

// SMPTE ST 2084: signal to cd/m2, expressed with 1000 cd/m2 as 1.0 and clipped there.
Vec3 pqToDisplayLight(const Vec3 &signal)
{
    constexpr double m1 = 2610.0 / 16384.0, m2 = 2523.0 / 4096.0 * 128.0;
    constexpr double c1 = 3424.0 / 4096.0, c2 = 2413.0 / 4096.0 * 32.0, c3 = 2392.0 / 4096.0 * 32.0;
    Vec3 light{};
    for (int i = 0; i < 3; ++i) {
        const double p = std::pow(std::max(signal[i], 0.0), 1.0 / m2);
        const double nits = 10000.0 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1.0 / m1);
        light[i] = std::clamp(nits / 1000.0, 0.0, 1.0);
    }
    return light;
}

// Full-range BT.2020 Y'CbCr (chroma centred on 0) to R'G'B'.
Vec3 bt2020YcbcrToRgb(double y, double cb, double cr)
{
    return Vec3{y + 1.4746 * cr, y - 0.16455 * cb - 0.57135 * cr, y + 1.8814 * cb};
}

// ITU-R BT.2446 Method A, HDR to SDR, on linear BT.2020 light.
Vec3 bt2446aHdrToSdr(const Vec3 &light)
{
    constexpr double rhoHdr = 13.2597979186, rhoSdr = 5.69695765639;
    const Vec3 p = power(light, 1.0 / 1.3);
    const double y = dot(kLuma2020, p);
    const double yp = std::log(1.0 + (rhoHdr - 1.0) * y) / std::log(rhoHdr);
    const double yc = yp <= 0.7399 ? 1.077 * yp : yp <= 0.9909 ? -1.1510 * yp * yp + 2.7811 * yp - 0.6302
                                                                : 0.5 * yp + 0.5;
    const double ysdr = (std::pow(rhoSdr, yc) - 1.0) / (rhoSdr - 1.0);
    const double s = y > 0.0 ? ysdr / (1.1 * y) : 0.0;
    const double cb = s * (p[2] - y) / 1.8814;
    const double cr = s * (p[0] - y) / 1.4746;
    const double luma = ysdr - std::max(0.1 * cr, 0.0);
    return power(clamp01(bt2020YcbcrToRgb(luma, 1.1 * cb, 1.1 * cr)), 1.3);
}

// The inverse mapping of Method A, SDR to HDR, on linear BT.2020 light.
Vec3 bt2446aSdrToHdr(const Vec3 &light)
{
    const Vec3 p = power(light, 1.0 / 2.4);
    const double y = dot(kLuma2020, p);
    double cb = (p[2] - y) / 1.8814;
    double cr = (p[0] - y) / 1.4746;
    const double y8 = 255.0 * y;
    const double e = y8 <= 70.0 ? 1.8712e-5 * y8 * y8 - 2.7334e-3 * y8 + 1.3141
                                : 2.8305e-6 * y8 * y8 - 7.4622e-4 * y8 + 1.2528;
    const double yHdr = y8 > 0.0 ? std::pow(y8, e) : 0.0;
    const double sc = y > 0.0 ? 1.075 * yHdr / y : 1.0;
    cb *= sc;
    cr *= sc;
    Vec3 hdr = bt2020YcbcrToRgb(yHdr, cb, cr);
    for (double &c : hdr)
        c = std::clamp(c, 0.0, 1000.0) / 1000.0;
    return power(hdr, 2.4);
}

// ---- one pixel -------------------------------------------------------------------------------

struct PictureFormat
{
    const AVPixFmtDescriptor *descriptor;
    int depth;
    bool fullRange;
    double kr, kb;
    int transfer;
    bool primaries2020;
};

PictureFormat formatOf(const AVFrame *picture)
{
    PictureFormat f{};
    f.descriptor = av_pix_fmt_desc_get(AVPixelFormat(picture->format));
    f.depth = f.descriptor->comp[0].depth;
    const auto format = AVPixelFormat(picture->format);
    f.fullRange = picture->color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
                  format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
    const bool matrix2020 = picture->colorspace == AVCOL_SPC_BT2020_NCL || picture->colorspace == AVCOL_SPC_BT2020_CL;
    f.kr = matrix2020 ? 0.2627 : 0.2126;
    f.kb = matrix2020 ? 0.0593 : 0.0722;
    f.transfer = picture->color_trc;
    f.primaries2020 = picture->color_primaries == AVCOL_PRI_BT2020;
    return f;
}

double sampleOf(const AVFrame *picture, const PictureFormat &f, int plane, int x, int y)
{
    const uint8_t *row = picture->data[plane] + size_t(y) * size_t(picture->linesize[plane]);
    if (f.depth > 8) {
        uint16_t value = 0;
        std::memcpy(&value, row + 2 * x, 2);
        return value;
    }
    return row[x];
}

// R'G'B' of the pixel in the picture's own primaries and transfer.
Vec3 signalAt(const AVFrame *picture, const PictureFormat &f, int x, int y)
{
    const int cx = x >> f.descriptor->log2_chroma_w, cy = y >> f.descriptor->log2_chroma_h;
    const double yv = sampleOf(picture, f, 0, x, y);
    const double cbv = sampleOf(picture, f, 1, cx, cy);
    const double crv = sampleOf(picture, f, 2, cx, cy);
    const double scale = std::ldexp(1.0, f.depth - 8); // code values of 8-bit meaning
    double luma, cb, cr;
    if (f.fullRange) {
        const double maximum = std::ldexp(1.0, f.depth) - 1.0;
        const double middle = std::ldexp(1.0, f.depth - 1);
        luma = yv / maximum;
        cb = (cbv - middle) / maximum;
        cr = (crv - middle) / maximum;
    } else {
        luma = (yv / scale - 16.0) / 219.0;
        cb = (cbv / scale - 128.0) / 224.0;
        cr = (crv / scale - 128.0) / 224.0;
    }
    const double kg = 1.0 - f.kr - f.kb;
    return clamp01(Vec3{luma + 2.0 * (1.0 - f.kr) * cr,
                        luma - 2.0 * f.kb * (1.0 - f.kb) / kg * cb - 2.0 * f.kr * (1.0 - f.kr) / kg * cr,
                        luma + 2.0 * (1.0 - f.kb) * cb});
}

Vec3 toSdr709(const Vec3 &signal, const PictureFormat &f)
{
    const Mat3 toBt709 = gamut(kPrimaries2020, kPrimaries709);
    if (f.transfer == AVCOL_TRC_ARIB_STD_B67 || f.transfer == AVCOL_TRC_SMPTE2084) {
        Vec3 light = f.transfer == AVCOL_TRC_ARIB_STD_B67 ? hlgToDisplayLight(signal) : pqToDisplayLight(signal);
        if (!f.primaries2020)
            light = clamp01(times(gamut(kPrimaries709, kPrimaries2020), light));
        return power(clamp01(times(toBt709, bt2446aHdrToSdr(light))), 1.0 / 2.4);
    }
    if (!f.primaries2020)
        return signal;
    return power(clamp01(times(toBt709, power(signal, 2.4))), 1.0 / 2.4);
}

Vec3 toHlg2020(const Vec3 &signal, const PictureFormat &f)
{
    if (f.transfer == AVCOL_TRC_ARIB_STD_B67 && f.primaries2020)
        return signal;
    Vec3 light = power(signal, 2.4);
    if (!f.primaries2020)
        light = clamp01(times(gamut(kPrimaries709, kPrimaries2020), light));
    return displayLightToHlg(bt2446aSdrToHdr(light));
}

} // namespace

std::vector<DecodedPicture> decodeWithFFmpeg(const std::string &path)
{
    std::vector<DecodedPicture> pictures;
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0)
        return pictures;
    const AVCodec *codec = nullptr;
    const int stream = avformat_find_stream_info(input, nullptr) >= 0
                           ? av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)
                           : -1;
    AVCodecContext *decoder = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    if (decoder && avcodec_parameters_to_context(decoder, input->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        AVPacket *packet = av_packet_alloc();
        auto receive = [&] {
            for (DecodedPicture picture = newPicture(); avcodec_receive_frame(decoder, picture.get()) == 0;
                 picture = newPicture())
                pictures.push_back(picture);
        };
        while (av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0)
                receive();
            av_packet_unref(packet);
        }
        avcodec_send_packet(decoder, nullptr);
        receive();
        av_packet_free(&packet);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    std::sort(pictures.begin(), pictures.end(), [](const DecodedPicture &a, const DecodedPicture &b) {
        return a->best_effort_timestamp < b->best_effort_timestamp;
    });
    return pictures;
}

DecodedPicture repackSemiPlanar(const AVFrame *planar)
{
    const bool deep = planar->format == AV_PIX_FMT_YUV420P10LE;
    DecodedPicture packed = newPicture();
    packed->format = deep ? AV_PIX_FMT_P010LE : AV_PIX_FMT_NV12;
    packed->width = planar->width;
    packed->height = planar->height;
    if (av_frame_get_buffer(packed.get(), 0) < 0)
        return nullptr;
    av_frame_copy_props(packed.get(), planar);
    const int shift = deep ? 6 : 0;
    auto copySample = [&](uint8_t *to, const uint8_t *from) {
        if (deep) {
            uint16_t value = 0;
            std::memcpy(&value, from, 2);
            value = uint16_t(value << shift);
            std::memcpy(to, &value, 2);
        } else {
            *to = *from;
        }
    };
    const int bytes = deep ? 2 : 1;
    for (int y = 0; y < planar->height; ++y)
        for (int x = 0; x < planar->width; ++x)
            copySample(packed->data[0] + y * packed->linesize[0] + x * bytes,
                       planar->data[0] + y * planar->linesize[0] + x * bytes);
    for (int y = 0; y < (planar->height + 1) / 2; ++y)
        for (int x = 0; x < (planar->width + 1) / 2; ++x)
            for (int c = 0; c < 2; ++c)
                copySample(packed->data[1] + y * packed->linesize[1] + (2 * x + c) * bytes,
                           planar->data[1 + c] + y * planar->linesize[1 + c] + x * bytes);
    return packed;
}

RgbPicture referencePicture(const AVFrame *picture, ReferenceTarget target)
{
    RgbPicture out{picture->width, picture->height, {}};
    const PictureFormat f = formatOf(picture);
    out.samples.reserve(size_t(picture->width) * size_t(picture->height) * 3);
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x) {
            const Vec3 signal = signalAt(picture, f, x, y);
            const Vec3 shown = target == ReferenceTarget::Sdr709 ? toSdr709(signal, f) : toHlg2020(signal, f);
            out.samples.insert(out.samples.end(), shown.begin(), shown.end());
        }
    return out;
}

RgbPicture readTexture(unsigned texture, int width, int height)
{
    RgbPicture out{width, height, {}};
    std::vector<float> rgba(size_t(width) * size_t(height) * 4);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    out.samples.reserve(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < rgba.size(); i += 4)
        out.samples.insert(out.samples.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return out;
}

double meanAbsoluteError(const RgbPicture &a, const RgbPicture &b)
{
    if (a.width != b.width || a.height != b.height || a.samples.size() != b.samples.size() || a.samples.empty())
        return -1.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.samples.size(); ++i)
        sum += std::fabs(a.samples[i] - b.samples[i]);
    return sum * 255.0 / double(a.samples.size());
}
