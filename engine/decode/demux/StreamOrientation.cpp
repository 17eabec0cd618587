#include "StreamOrientation.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cmath>
#include <cstdlib>

namespace {

const int32_t* displayMatrix(const AVStream* stream)
{
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    return data != nullptr && size >= 9 * sizeof(int32_t) ? reinterpret_cast<const int32_t*>(data) : nullptr;
}

// -1, 0 or 1 for a 16.16 value that is exactly that; anything else is 2.
int unitValue(int32_t fixed)
{
    switch (fixed) {
    case 0: return 0;
    case 1 << 16: return 1;
    case -(1 << 16): return -1;
    default: return 2;
    }
}

} // namespace

int StreamOrientation::getRotationFromStream(const AVStream* stream)
{
    if (stream == nullptr)
        return 0;
    if (const AVDictionaryEntry* rotate = av_dict_get(stream->metadata, "rotate", nullptr, AV_DICT_MATCH_CASE))
        return std::atoi(rotate->value);
    const int32_t* matrix = displayMatrix(stream);
    if (matrix == nullptr)
        return 0;
    const double r = av_display_rotation_get(matrix); // counter-clockwise
    if (std::isnan(r))
        return 0;
    const double x = r > 0 ? 360 - r : -r;
    for (int angle : {0, 90, 180, 270})
        if (std::fabs(x - angle) < 1)
            return angle;
    return 0;
}

std::string StreamOrientation::getScaleFromStream(const AVStream* stream)
{
    int x = 1;
    int y = 1;
    if (const int32_t* matrix = stream != nullptr ? displayMatrix(stream) : nullptr) {
        const int a = unitValue(matrix[0]);
        const int b = unitValue(matrix[1]);
        const int c = unitValue(matrix[3]);
        const int d = unitValue(matrix[4]);
        const auto isSign = [](int v) { return v == 1 || v == -1; };
        if (b == 0 && c == 0 && isSign(a) && isSign(d))
            y = a * d;
        else if (a == 0 && d == 0 && isSign(b) && isSign(c))
            x = -b * c;
    }
    return std::to_string(x) + "," + std::to_string(y);
}
