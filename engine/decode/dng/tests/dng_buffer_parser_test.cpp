#include "DNGBufferParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Endian = DNGBufferParser::Endian;
using ReadError = DNGBufferParser::ReadError;

constexpr uint8_t kSentinel = 0x5A;

// A run of count values of size bytes at offset; size 1 covers byte blocks, which are copied
// unchanged in either byte order.
struct Field
{
    size_t offset;
    size_t size;
    size_t count;
};

const std::vector<Field> kLensFields = {
    {0, 1, 16},   {16, 1, 16},  {32, 1, 64},  {96, 8, 1},   {104, 8, 1},  {112, 8, 1},  {120, 8, 1},
    {128, 8, 1},  {136, 8, 10}, {216, 1, 1},  {224, 8, 2},  {240, 1, 1},  {242, 2, 1},  {244, 2, 1},
    {246, 2, 1},  {248, 4, 1},  {256, 8, 1},  {264, 8, 1},  {272, 8, 1},  {280, 8, 1},  {288, 8, 1},
    {296, 8, 4},  {328, 8, 4},  {360, 8, 14}, {472, 8, 14}, {584, 1, 1},  {585, 1, 1},  {592, 8, 1},
};
const std::vector<Field> kLensPadding = {{217, 1, 7}, {241, 1, 1}, {252, 1, 4}, {586, 1, 6}};
const std::vector<Field> kAttitudeFields = {{0, 4, 1}, {4, 4, 1}, {8, 4, 1}, {12, 4, 800}, {3212, 4, 1}};

std::vector<uint8_t> payload(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 + (i >> 8) + 1);
    return bytes;
}

template <typename Record>
Record sentinelRecord()
{
    Record record;
    std::memset(&record, kSentinel, sizeof record);
    return record;
}

// Host order is little-endian here, so a value read in the Little order has the payload's
// bytes and one read in the Big order has them reversed.
void expectLayout(const uint8_t* record, const uint8_t* source, const std::vector<Field>& fields, Endian endian)
{
    for (const Field& field : fields)
    {
        for (size_t element = 0; element < field.count; ++element)
        {
            const size_t at = field.offset + element * field.size;
            std::vector<uint8_t> expected(source + at, source + at + field.size);
            if (endian == Endian::Big)
                std::reverse(expected.begin(), expected.end());
            const std::vector<uint8_t> actual(record + at, record + at + field.size);
            ASSERT_EQ(actual, expected) << "field at " << field.offset << ", element " << element;
        }
    }
}

void expectUntouched(const uint8_t* record, const std::vector<Field>& ranges)
{
    for (const Field& range : ranges)
    {
        for (size_t i = 0; i < range.size * range.count; ++i)
            ASSERT_EQ(record[range.offset + i], kSentinel) << "padding byte " << range.offset + i;
    }
}

bool untouched(const void* record, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(record);
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == kSentinel; });
}

class DNGBufferParserEndianTest : public ::testing::TestWithParam<Endian>
{
};

TEST_P(DNGBufferParserEndianTest, LensRecordsFollowThePayloadLayout)
{
    const std::vector<uint8_t> bytes = payload(DNGBufferParser::kPanoCalibrationSize);
    auto record = sentinelRecord<pano_cali_info>();
    ASSERT_EQ(DNGBufferParser::parse_pano_cali_info(bytes.data(), bytes.size(), GetParam(), record), ReadError::Ok);
    for (size_t lens = 0; lens < 2; ++lens)
    {
        SCOPED_TRACE(lens);
        const auto* parsed = reinterpret_cast<const uint8_t*>(&record.lenses[lens]);
        expectLayout(parsed, bytes.data() + lens * 600, kLensFields, GetParam());
        expectUntouched(parsed, kLensPadding);
    }
}

TEST_P(DNGBufferParserEndianTest, AttitudeRecordFollowsThePayloadLayout)
{
    const std::vector<uint8_t> bytes = payload(DNGBufferParser::kDeviceAttitudeSize);
    auto record = sentinelRecord<device_attitude>();
    ASSERT_EQ(DNGBufferParser::parse_device_attitude(bytes.data(), bytes.size(), GetParam(), record), ReadError::Ok);
    expectLayout(reinterpret_cast<const uint8_t*>(&record), bytes.data(), kAttitudeFields, GetParam());
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, DNGBufferParserEndianTest, ::testing::Values(Endian::Big, Endian::Little),
                         [](const ::testing::TestParamInfo<Endian>& info) {
                             return info.param == Endian::Big ? std::string("Big") : std::string("Little");
                         });

TEST(DNGBufferParserTest, ReadsNumbersInEitherByteOrder)
{
    // 1.5 as a double, -2.0 as a float, 0xFFFE as a 16-bit value.
    const uint8_t big_double[] = {0x3F, 0xF8, 0, 0, 0, 0, 0, 0};
    const uint8_t little_float[] = {0, 0, 0, 0xC0};
    const uint8_t big_short[] = {0xFF, 0xFE};
    double d = 0;
    float f = 0;
    int16_t i = 0;
    uint16_t u = 0;
    uint32_t w = 0;
    EXPECT_EQ(DNGBufferParser::read_double(big_double, 8, 0, Endian::Big, d), ReadError::Ok);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(DNGBufferParser::read_float(little_float, 4, 0, Endian::Little, f), ReadError::Ok);
    EXPECT_EQ(f, -2.0f);
    EXPECT_EQ(DNGBufferParser::read_i16(big_short, 2, 0, Endian::Big, i), ReadError::Ok);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(DNGBufferParser::read_u16(big_short, 2, 0, Endian::Little, u), ReadError::Ok);
    EXPECT_EQ(u, 0xFEFF);
    EXPECT_EQ(DNGBufferParser::read_u32(big_double, 8, 0, Endian::Big, w), ReadError::Ok);
    EXPECT_EQ(w, 0x3FF80000u);
}

TEST(DNGBufferParserTest, PrimitiveReadsStopAtTheEnd)
{
    const std::vector<uint8_t> bytes = payload(16);
    const size_t n = bytes.size();
    const uint8_t* data = bytes.data();
    constexpr size_t kFar = std::numeric_limits<size_t>::max() - 1;
    for (size_t position : {n - 7, n + 1, kFar})
    {
        SCOPED_TRACE(position);
        double d = 7.0;
        float f = 7.0f;
        uint32_t w = 7;
        uint16_t u = 7;
        int16_t i = 7;
        uint8_t b = 7;
        uint8_t block[4] = {7, 7, 7, 7};
        EXPECT_EQ(DNGBufferParser::read_double(data, n, position, Endian::Big, d), ReadError::PastEnd);
        EXPECT_EQ(d, 7.0);
        if (position == n - 7)
            continue; // the narrower reads still fit there
        EXPECT_EQ(DNGBufferParser::read_float(data, n, position, Endian::Big, f), ReadError::PastEnd);
        EXPECT_EQ(DNGBufferParser::read_u32(data, n, position, Endian::Big, w), ReadError::PastEnd);
        EXPECT_EQ(DNGBufferParser::read_u16(data, n, position, Endian::Big, u), ReadError::PastEnd);
        EXPECT_EQ(DNGBufferParser::read_i16(data, n, position, Endian::Big, i), ReadError::PastEnd);
        EXPECT_EQ(DNGBufferParser::read_u8(data, n, position, b), ReadError::PastEnd);
        EXPECT_EQ(DNGBufferParser::read_bytes(data, n, position, 4, block), ReadError::PastEnd);
        EXPECT_TRUE(f == 7.0f && w == 7 && u == 7 && i == 7 && b == 7 && block[0] == 7);
    }
    uint8_t last = 0;
    EXPECT_EQ(DNGBufferParser::read_u8(data, n, n - 1, last), ReadError::Ok);
    EXPECT_EQ(last, bytes.back());
    EXPECT_EQ(DNGBufferParser::read_bytes(data, n, n, 0, &last), ReadError::Ok);
    EXPECT_EQ(DNGBufferParser::read_bytes(data, n, 1, kFar, &last), ReadError::PastEnd);
}

TEST(DNGBufferParserTest, ArrayReadKeepsWhatFitted)
{
    const std::vector<uint8_t> bytes = payload(16);
    double values[3] = {-1.0, -1.0, -1.0};
    EXPECT_EQ(DNGBufferParser::read_array<double>(bytes.data(), bytes.size(), 0, 3, Endian::Little, values),
              ReadError::PastEnd);
    double expected[2];
    std::memcpy(expected, bytes.data(), 16);
    EXPECT_EQ(values[0], expected[0]);
    EXPECT_EQ(values[1], expected[1]);
    EXPECT_EQ(values[2], -1.0);
    EXPECT_EQ(DNGBufferParser::read_double_array(bytes.data(), bytes.size(), 16, 0, Endian::Little, values),
              ReadError::Ok);
    float floats[2] = {};
    EXPECT_EQ(DNGBufferParser::read_float_array(bytes.data(), bytes.size(), 12, 2, Endian::Little, floats),
              ReadError::PastEnd);
    EXPECT_EQ(DNGBufferParser::read_float_array(bytes.data(), bytes.size(), 8, 2, Endian::Little, floats),
              ReadError::Ok);
    // A count so large that position + i * size would wrap.
    EXPECT_EQ(DNGBufferParser::read_float_array(bytes.data(), bytes.size(), 8, std::numeric_limits<size_t>::max(),
                                                Endian::Little, floats),
              ReadError::PastEnd);
}

TEST(DNGBufferParserTest, CalibrationNeedsAWholeLens)
{
    struct Case
    {
        size_t length;
        ReadError result;
        bool first;
        bool second;
    };
    const Case cases[] = {{0, ReadError::PastEnd, false, false},
                          {599, ReadError::PastEnd, false, false},
                          {600, ReadError::Ok, true, false},
                          {1199, ReadError::Ok, true, false},
                          {1200, ReadError::Ok, true, true}};
    const std::vector<uint8_t> bytes = payload(1200);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        auto record = sentinelRecord<pano_cali_info>();
        EXPECT_EQ(DNGBufferParser::parse_pano_cali_info(bytes.data(), c.length, Endian::Little, record), c.result);
        EXPECT_EQ(untouched(&record.lenses[0], 600), !c.first);
        EXPECT_EQ(untouched(&record.lenses[1], 600), !c.second);
    }
    auto lens = sentinelRecord<fcali_pano_cali_info>();
    EXPECT_EQ(DNGBufferParser::parse_fcali_pano_cali_info(bytes.data(), 1199, 600, Endian::Big, lens),
              ReadError::PastEnd);
    EXPECT_EQ(DNGBufferParser::parse_fcali_pano_cali_info(bytes.data(), 1200, std::numeric_limits<size_t>::max(),
                                                          Endian::Big, lens),
              ReadError::PastEnd);
    EXPECT_TRUE(untouched(&lens, sizeof lens));
}

TEST(DNGBufferParserTest, AttitudeNeedsTheWholeRecord)
{
    const std::vector<uint8_t> bytes = payload(3216);
    auto record = sentinelRecord<device_attitude>();
    EXPECT_EQ(DNGBufferParser::parse_device_attitude(bytes.data(), 3215, Endian::Little, record), ReadError::PastEnd);
    EXPECT_TRUE(untouched(&record, sizeof record));
    EXPECT_EQ(DNGBufferParser::parse_device_attitude(bytes.data(), 3216, Endian::Little, record), ReadError::Ok);
    EXPECT_EQ(std::memcmp(&record, bytes.data(), sizeof record), 0);
}

} // namespace
