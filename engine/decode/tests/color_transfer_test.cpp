#include "ColorSpace.h"
#include "ColorTransfer.h"

#include "../../core/base/tests/tarvo_log_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPlanarUV = 19;
constexpr int kPlanarVU = 20;
constexpr int kInterleavedUV = 21;
constexpr int kInterleavedVU = 39;
constexpr int kBt709 = ColorSpace::COLOR_STANDARD_BT709;
constexpr int kBt2020 = ColorSpace::COLOR_STANDARD_BT2020;
constexpr int kPQ = ColorSpace::COLOR_TRANSFER_ST2084;
constexpr int kHLG = ColorSpace::COLOR_TRANSFER_HLG;

using Yuv = std::array<int, 3>;

// A 2x2 frame: four luma samples and one chroma pair, laid out in the given format.
std::vector<uint8_t> frame2x2(std::array<uint8_t, 4> luma, uint8_t u, uint8_t v, int format)
{
    std::vector<uint8_t> data(luma.begin(), luma.end());
    const bool uFirst = format == kPlanarUV || format == kInterleavedUV;
    data.push_back(uFirst ? u : v);
    data.push_back(uFirst ? v : u);
    return data;
}

Yuv chromaOf(const std::vector<uint8_t>& data, int format)
{
    const bool uFirst = format == kPlanarUV || format == kInterleavedUV;
    return {0, uFirst ? data[4] : data[5], uFirst ? data[5] : data[4]};
}

// One Y, U, V triple converted on its own (a uniform 2x2 frame).
Yuv convertTriple(const Yuv& in, int transfer)
{
    std::vector<uint8_t> data = frame2x2({uint8_t(in[0]), uint8_t(in[0]), uint8_t(in[0]), uint8_t(in[0])},
                                         uint8_t(in[1]), uint8_t(in[2]), kPlanarUV);
    doYuvColorTransfer(data.data(), 2, 2, kPlanarUV, kBt2020, transfer);
    return {data[3], data[4], data[5]};
}

void expectNear(const Yuv& actual, const Yuv& expected)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(actual[i] - expected[i]), 1) << "component " << i << ": " << actual[i] << " vs " << expected[i];
}

} // namespace

TEST(ColorSpace, RecognisesTheHdrPairs)
{
    EXPECT_TRUE(ColorSpace::isPQHDR(6, 6));
    EXPECT_TRUE(ColorSpace::isHLGHDR(6, 7));
    EXPECT_FALSE(ColorSpace::isPQHDR(1, 6));
    EXPECT_FALSE(ColorSpace::isHLGHDR(6, 6));
    EXPECT_FALSE(ColorSpace::isPQHDR(6, 7));
}

TEST(ColorTransfer, SdrAndUnsupportedFramesStayUntouched)
{
    struct Case
    {
        int width, height, format, standard, transfer;
    };
    const Case cases[] = {
        {4, 4, kPlanarUV, kBt709, kPQ},
        {4, 4, kInterleavedVU, kBt2020, ColorSpace::COLOR_TRANSFER_SDR_VIDEO},
        {4, 4, kPlanarVU, kBt709, ColorSpace::COLOR_TRANSFER_SDR_VIDEO},
        {4, 4, 22, kBt2020, kPQ},
        {3, 4, kPlanarUV, kBt2020, kHLG}, // an odd width has no whole chroma column
        {4, 3, kInterleavedUV, kBt2020, kPQ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        std::vector<uint8_t> data(64);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(30 + 3 * i);
        const std::vector<uint8_t> original = data;
        TarvoLogCapture capture;
        doYuvColorTransfer(data.data(), c.width, c.height, c.format, c.standard, c.transfer);
        EXPECT_EQ(data, original);
        EXPECT_TRUE(capture.taken().empty()) << capture.all();
    }
    std::vector<uint32_t> pixels = {0xFF102030u, 0x80FFFFFFu, 0x00000000u};
    const std::vector<uint32_t> originalPixels = pixels;
    doRgbColorTransfer(pixels.data(), 3, 1, kBt709, kHLG);
    doRgbColorTransfer(pixels.data(), 3, 1, kBt2020, ColorSpace::COLOR_TRANSFER_SDR_VIDEO);
    EXPECT_EQ(pixels, originalPixels);
}

TEST(ColorTransfer, YuvTriplesFollowTheToneCurves)
{
    struct Case
    {
        Yuv in;
        Yuv pq;
        Yuv hlg;
    };
    const Case cases[] = {
        {{16, 128, 128}, {16, 128, 128}, {16, 128, 128}},
        {{235, 128, 128}, {239, 128, 125}, {239, 128, 125}},
        {{128, 128, 128}, {120, 128, 126}, {97, 128, 127}},
        {{100, 90, 200}, {64, 102, 236}, {78, 99, 227}},
        {{180, 160, 70}, {192, 153, 16}, {163, 169, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in[0] << "," << c.in[1] << "," << c.in[2]);
        expectNear(convertTriple(c.in, kPQ), c.pq);
        expectNear(convertTriple(c.in, kHLG), c.hlg);
    }
}

TEST(ColorTransfer, BlockChromaComesFromItsBottomRightPixelInEveryLayout)
{
    const std::array<uint8_t, 4> luma = {40, 90, 150, 200};
    const uint8_t u = 100, v = 170;
    for (int transfer : {kPQ, kHLG}) {
        for (int format : {kPlanarUV, kPlanarVU, kInterleavedUV, kInterleavedVU}) {
            SCOPED_TRACE(testing::Message() << "transfer " << transfer << " format " << format);
            std::vector<uint8_t> data = frame2x2(luma, u, v, format);
            doYuvColorTransfer(data.data(), 2, 2, format, kBt2020, transfer);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(data[i], convertTriple({luma[i], u, v}, transfer)[0]) << "pixel " << i;
            Yuv bottomRight = convertTriple({luma[3], u, v}, transfer);
            Yuv chroma = chromaOf(data, format);
            EXPECT_EQ(chroma[1], bottomRight[1]);
            EXPECT_EQ(chroma[2], bottomRight[2]);
        }
    }
}

TEST(ColorTransfer, LargerFramesConvertEachBlockFromItsOwnChroma)
{
    // 4x2 planar frame: two blocks with different chroma must not mix.
    std::vector<uint8_t> data = {60, 60, 200, 200, 60, 60, 200, 200, /*U*/ 90, 160, /*V*/ 200, 70};
    doYuvColorTransfer(data.data(), 4, 2, kPlanarUV, kBt2020, kPQ);
    Yuv left = convertTriple({60, 90, 200}, kPQ);
    Yuv right = convertTriple({200, 160, 70}, kPQ);
    EXPECT_EQ(data[0], left[0]);
    EXPECT_EQ(data[6], right[0]);
    EXPECT_EQ(data[8], left[1]);
    EXPECT_EQ(data[9], right[1]);
    EXPECT_EQ(data[10], left[2]);
    EXPECT_EQ(data[11], right[2]);
}

TEST(ColorTransfer, YuvConversionLogsItsCurveOnce)
{
    for (int transfer : {kPQ, kHLG}) {
        TarvoLogCapture capture;
        std::vector<uint8_t> data(4 * 4 * 3 / 2, 128);
        doYuvColorTransfer(data.data(), 4, 4, kInterleavedUV, kBt2020, transfer);
        const auto lines = capture.taken();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, TARVO_LOG_LEVEL_INFO);
        EXPECT_NE(lines[0].text.find(transfer == kPQ ? "] PQHDR" : "] HLGHDR"), std::string::npos) << lines[0].text;
    }
}

TEST(ColorTransfer, PackedPixelsFollowTheToneCurvesAndKeepAlpha)
{
    struct Case
    {
        uint32_t in;
        uint32_t pq;
        uint32_t hlg;
    };
    const Case cases[] = {
        {0xFF000000u, 0xFF000000u, 0xFF000000u},
        {0xFFFFFFFFu, 0xFFFEFEFFu, 0xFFFFFFFFu},
        {0x80808080u, 0x80727272u, 0x805A5A5Au},
        {0xFF3366CCu, 0xFF0049FFu, 0xFF0247BEu},
        {0x10C04020u, 0x10FF0001u, 0x10F21A13u},
    };
    auto channelsNear = [](uint32_t actual, uint32_t expected) {
        if ((actual >> 24) != (expected >> 24))
            return false;
        for (int shift : {0, 8, 16})
            if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    std::vector<uint32_t> pq, hlg;
    for (const Case& c : cases) {
        pq.push_back(c.in);
        hlg.push_back(c.in);
    }
    doRgbColorTransfer(pq.data(), static_cast<int>(pq.size()), 1, kBt2020, kPQ);
    doRgbColorTransfer(hlg.data(), 1, static_cast<int>(hlg.size()), kBt2020, kHLG);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(channelsNear(pq[i], cases[i].pq)) << std::hex << cases[i].in << " -> " << pq[i];
        EXPECT_TRUE(channelsNear(hlg[i], cases[i].hlg)) << std::hex << cases[i].in << " -> " << hlg[i];
    }
}
