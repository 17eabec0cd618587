#include "mlt_utils.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "mlt_profile.h"
#include "mlt_properties.h"

namespace {

enum ContentMode
{
    kFill = 0,
    kFit = 1,
    kStretch = 2
};

bool sizesArePositive(int frameWidth, int frameHeight, int width, int height)
{
    return frameWidth > 0 && frameHeight > 0 && width > 0 && height > 0;
}

void setRect(mlt_rect *rect, double x, double y, double w, double h)
{
    rect->x = x;
    rect->y = y;
    rect->w = w;
    rect->h = h;
}

// "%g" in the C locale whatever the process locale is: the texts are parsed back as numbers.
std::string formatNumber(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

} // namespace

extern "C" {

void mlt_calculate_output_rect_with_content_mode(int mode, int frame_width, int frame_height, int width,
                                                 int height, mlt_rect *input, mlt_rect *output)
{
    if (!output)
        return;
    if (input)
        setRect(input, 0, 0, 1, 1);
    // Without a usable size there is nothing to place: the picture takes the whole frame.
    if (!sizesArePositive(frame_width, frame_height, width, height)) {
        setRect(output, 0, 0, 1, 1);
        return;
    }
    double rx = double(width) / frame_width;
    double ry = double(height) / frame_height;
    double scale = 1.0;
    if (mode == kFill) {
        scale = std::min(rx, ry);
    } else if (mode == kFit) {
        scale = std::max(rx, ry);
    } else if (mode == kStretch) {
        rx = 1.0;
        ry = 1.0;
    }
    const double w = rx / scale;
    const double h = ry / scale;
    setRect(output, (1.0 - w) / 2.0, (1.0 - h) / 2.0, w, h);
}

void mlt_content_mode_rect(int mode, mlt_profile profile, int width, int height, mlt_rect *input,
                           mlt_rect *output)
{
    if (!profile)
        return;
    mlt_calculate_output_rect_with_content_mode(mode, profile->width, profile->height, width, height, input,
                                                output);
}

double mlt_content_mode_scale(int mode, int frame_width, int frame_height, int width, int height)
{
    if (!sizesArePositive(frame_width, frame_height, width, height))
        return 1.0;
    const double f = double(frame_width) / width;
    const double g = double(frame_height) / height;
    if (mode == kFill)
        return std::max(f, g);
    if (mode == kFit)
        return std::min(f, g);
    return 1.0;
}

void mlt_producer_set_scale_translate_by_output_rect(mlt_producer producer, mlt_rect rect)
{
    if (!producer)
        return;
    // A producer begins with its service, which begins with its property bag.
    mlt_properties properties = reinterpret_cast<mlt_properties>(producer);
    const std::string scale = formatNumber(rect.h);
    const std::string translate = formatNumber(rect.x + rect.w / 2.0 - 0.5) + ","
                                  + formatNumber(rect.y + rect.h / 2.0 - 0.5) + ";";
    mlt_properties_set(properties, "scale", scale.c_str());
    mlt_properties_set(properties, "translate", translate.c_str());
}

} // extern "C"
