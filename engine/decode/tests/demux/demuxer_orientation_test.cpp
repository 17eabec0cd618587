#include "demux/StreamOrientation.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Orientation
{
    const char* name;
    const char* rotateTag;          // null: none
    std::optional<double> clockwise; // the matrix of av_display_rotation_set, none without
    bool flip;
    int rotation;
    const char* scale;
};

} // namespace

TEST(StreamOrientation, RotationAndMirroringFromTagOrMatrix)
{
    const Orientation cases[] = {
        {"nothing", nullptr, std::nullopt, false, 0, "1,1"},
        {"tag wins", "90", 180.0, false, 90, "1,1"},
        {"tag only", "270", std::nullopt, false, 270, "1,1"},
        {"counter-clockwise quarter", nullptr, -90.0, false, 270, "1,1"},
        {"clockwise quarter", nullptr, 90.0, false, 90, "1,1"},
        {"half", nullptr, 180.0, false, 180, "1,1"},
        {"slanted", nullptr, 45.0, false, 0, "1,1"},
        {"almost a quarter", nullptr, 90.5, false, 90, "1,1"},
        {"mirrored", nullptr, 0.0, true, 180, "1,-1"},
        {"mirrored quarter", nullptr, 90.0, true, 90, "-1,1"},
    };
    for (const Orientation& c : cases) {
        AVFormatContext* context = avformat_alloc_context();
        AVStream* stream = avformat_new_stream(context, nullptr);
        ASSERT_NE(stream, nullptr);
        if (c.rotateTag != nullptr)
            av_dict_set(&stream->metadata, "rotate", c.rotateTag, 0);
        if (c.clockwise) {
            auto* matrix = reinterpret_cast<int32_t*>(
                av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            ASSERT_NE(matrix, nullptr);
            av_display_rotation_set(matrix, *c.clockwise);
            av_display_matrix_flip(matrix, c.flip ? 1 : 0, 0);
        }
        EXPECT_EQ(StreamOrientation::getRotationFromStream(stream), c.rotation) << c.name;
        EXPECT_EQ(StreamOrientation::getScaleFromStream(stream), c.scale) << c.name;
        avformat_free_context(context);
    }
}
