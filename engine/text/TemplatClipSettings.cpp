// TemplatClipSettings.cpp -- template settings of clips, filters and transitions.
#include "TemplatClipSettings.h"

#include "TemplatConfigPath.h"
#include "TemplatTree.h"
#include "mlt_templat.h"

#include "mlt_drama.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_transition.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
int disable_template_config_json = 1;
}

namespace {

constexpr int kParaInteger = 1;
constexpr int kParaDouble = 2;
// A content mode that lays the picture out by its own output rectangle and crop.
constexpr int kContentModeCustom = 3;
constexpr int kStillImage = 0x1;
// Fitting a curve to its length changes its fastest point a little at a time.
constexpr int kCurveFitIterations = 16;
// Buffer size of one printed item of a converted keyframe.
constexpr size_t kItemSize = 256;

// Rounds to the nearest multiple of 1/steps.
double roundTo(double value, double steps)
{
    return std::round(value * steps) / steps;
}

// A rectangle text read as the engine reads rectangle properties; false when it gives none.
bool parseRect(const char *text, mlt_rect *rect)
{
    mlt_properties scratch = mlt_properties_new();
    if (!scratch)
        return false;
    mlt_properties_set(scratch, "rect", text);
    *rect = mlt_properties_get_rect(scratch, "rect");
    mlt_properties_close(scratch);
    return rect->x != DBL_MIN;
}

std::string printed(const char *format, double a, double b)
{
    char item[kItemSize];
    std::snprintf(item, sizeof(item), format, a, b);
    return item;
}

// Calls each(key, rest) for each "key=rest" of a keyframed text split at ';', the key kept
// with its '='.
template <typename Each>
void forEachKeyframe(const std::string &text, Each each)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string token = text.substr(start, end - start);
        const size_t equals = token.find('=');
        if (!token.empty() && equals != std::string::npos)
            each(token.substr(0, equals + 1), token.substr(equals + 1));
        start = end + 1;
    }
}

struct CurvePoint
{
    long long position;
    double speed;
};

std::vector<CurvePoint> parseCurve(const char *text)
{
    std::vector<CurvePoint> points;
    if (!text)
        return points;
    forEachKeyframe(text, [&](const std::string &key, const std::string &value) {
        points.push_back({std::strtoll(key.c_str(), nullptr, 10), std::strtod(value.c_str(), nullptr)});
    });
    return points;
}

std::string printCurve(const std::vector<CurvePoint> &points)
{
    std::string text;
    char item[kItemSize];
    for (const CurvePoint &point : points) {
        std::snprintf(item, sizeof(item), "%lld=%f;", point.position, point.speed);
        text += item;
    }
    return text;
}

mlt_profile profileOf(mlt_drama drama)
{
    return mlt_service_profile(mlt_drama_service(drama));
}

// Template services are made by their own ids, or as "lumo.json" with the configuration that
// the element names when the host asked for that.
template <typename Make>
auto createService(mlt_properties element, Make make, std::string (*configPath)(mlt_properties))
{
    const char *id = mlt_properties_get(element, "id");
    const char *input = mlt_properties_get(element, "input");
    if (disable_template_config_json || std::strcmp(id, "lumo.json") == 0)
        return make(id, input);
    const std::string config = configPath(element);
    return make("lumo.json", config.c_str());
}

} // namespace

int TemplatClipSettings::setPara(mlt_properties element, mlt_properties target, const char *id)
{
    if (!target)
        return 6;
    mlt_properties para = TemplatTree::child(element, "para");
    for (int index = 0; mlt_properties item = TemplatTree::elementAt(para, index); ++index) {
        const char *name = mlt_properties_get(item, "name");
        if (!name || !*name)
            continue;
        const int kind = mlt_properties_get_int(item, "value_type");
        if (kind & kParaInteger) {
            mlt_properties_set_int(target, name, mlt_properties_get_int(item, "value"));
            continue;
        }
        if (kind & kParaDouble) {
            mlt_properties_set_double(target, name, mlt_properties_get_double(item, "value"));
            continue;
        }
        const char *value = mlt_properties_get(item, "value");
        if (!value || !*value)
            continue;
        const bool keepRect = (id && std::strcmp(id, "lumo.geometry") == 0) ||
                              mlt_properties_get_int(target, "content_mode") == kContentModeCustom;
        if (std::strcmp(name, "output_rect") != 0 || keepRect)
            mlt_properties_set(target, name, value);
        else
            setOutputRect(target, value);
    }
    return 0;
}

void TemplatClipSettings::setOutputRect(mlt_properties target, const char *value)
{
    // The picture is placed by a uniform scale and the offset of its centre from the canvas's.
    auto convert = [](const std::string &text, double *scale, double *tx, double *ty) {
        mlt_rect rect;
        *scale = 1;
        *tx = *ty = 0;
        if (parseRect(text.c_str(), &rect)) {
            *scale = std::min(rect.w, rect.h);
            *tx = rect.x + rect.w * 0.5 - 0.5;
            *ty = rect.y + rect.h * 0.5 - 0.5;
        }
    };
    double scale, tx, ty;
    if (!std::strchr(value, '=')) {
        convert(value, &scale, &tx, &ty);
        mlt_properties_set(target, "scale", printed("%g, %g", scale, scale).c_str());
        mlt_properties_set(target, "translate", printed("%g,%g;", tx, ty).c_str());
        return;
    }
    std::string scales, translations;
    forEachKeyframe(value, [&](const std::string &key, const std::string &rect) {
        convert(rect, &scale, &tx, &ty);
        scales += key + printed("%g, %g;", scale, scale);
        translations += key + printed("%g,%g;", tx, ty);
    });
    mlt_properties_set(target, "scale", scales.c_str());
    mlt_properties_set(target, "translate", translations.c_str());
}

mlt_rect TemplatClipSettings::normalizeCrop(mlt_properties properties, mlt_profile profile, int width, int height)
{
    mlt_rect crop = {0, 0, 1, 1, DBL_MIN};
    if (const char *text = mlt_properties_get(properties, "crop_rect"))
        parseRect(text, &crop);
    const int rotate = mlt_properties_get_int(properties, "meta.media.rotate");
    if (rotate == 90 || rotate == 270)
        std::swap(width, height);
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (mlt_properties_get_int(properties, "add_mask_hor"))
        height >>= 1;
    if (mlt_properties_get_int(properties, "add_mask_ver"))
        width >>= 1;
    const double w = width, h = height;
    const double scale = std::min(h / profile->height, w / profile->width);
    const double fw = profile->width * scale, fh = profile->height * scale;
    const double x0 = w >= h ? (w - fw) * 0.5 : 0;
    const double y0 = w >= h ? 0 : (h - fh) * 0.5;
    return {(crop.x * fw + x0) / w, (crop.y * fh + y0) / h, fw * crop.w / w, fh * crop.h / h, DBL_MIN};
}

void TemplatClipSettings::normalizeCropProperty(mlt_producer producer, mlt_profile profile)
{
    mlt_properties properties = mlt_producer_properties(producer);
    const char *crop = mlt_properties_get(properties, "crop_rect");
    if (!profile || !crop || mlt_properties_get_int(properties, "content_mode") != kContentModeCustom)
        return;
    const int width = static_cast<int>(mlt_properties_get_double(properties, "width"));
    const int height = static_cast<int>(mlt_properties_get_double(properties, "height"));
    char item[kItemSize];
    auto print = [&](const mlt_rect &rect, const char *format) {
        std::snprintf(item, sizeof(item), format, rect.x, rect.y, rect.w, rect.h);
        return std::string(item);
    };
    if (!std::strchr(crop, '=')) {
        const mlt_rect rect = normalizeCrop(properties, profile, width, height);
        mlt_properties_set(properties, "crop_rect", print(rect, "%g,%g,%g,%g").c_str());
        return;
    }
    // Each keyframe is normalised like a single crop, through a scratch bag that carries the
    // producer's own rotation and masks.
    mlt_properties scratch = mlt_properties_new();
    if (!scratch)
        return;
    for (const char *name : {"meta.media.rotate", "add_mask_hor", "add_mask_ver"})
        mlt_properties_pass_property(scratch, properties, name);
    std::string text;
    forEachKeyframe(crop, [&](const std::string &key, const std::string &rect) {
        mlt_properties_set(scratch, "crop_rect", rect.c_str());
        text += key + print(normalizeCrop(scratch, profile, width, height), "%g,%g,%g,%g;");
    });
    mlt_properties_close(scratch);
    mlt_properties_set(properties, "crop_rect", text.c_str());
}

int TemplatClipSettings::setProducer(mlt_properties fragment, mlt_producer producer, mlt_profile profile,
                                     mlt_drama_tractor_type type)
{
    if (!fragment || !producer)
        return 6;
    mlt_properties properties = mlt_producer_properties(producer);
    const int result = setPara(fragment, properties, nullptr);
    if (result != 0 || type != mlt_drama_tractor_video)
        return result;
    normalizeCropProperty(producer, profile);
    if (!mlt_properties_get_int(properties, "no_length_limit"))
        fitLength(fragment, producer);
    return 0;
}

void TemplatClipSettings::fitLength(mlt_properties fragment, mlt_producer producer)
{
    mlt_properties properties = mlt_producer_properties(producer);
    const mlt_position playtime = mlt_producer_get_playtime(producer);
    mlt_position length = mlt_properties_get_position(fragment, "length");
    if (length == 0)
        length = playtime;
    if (mlt_properties_get_int(properties, "producer_subtype") & kStillImage) {
        const mlt_position in = mlt_properties_get_position(fragment, "in");
        if (mlt_producer_get_length(producer) < in + length)
            mlt_properties_set_position(properties, "length", in + length);
        mlt_producer_set_in_and_out(producer, in, in + length - 1);
        return;
    }
    const double ratio = static_cast<double>(playtime) / (static_cast<double>(length) + 0.001);
    if (mlt_properties_get(fragment, "speed")) {
        const double speed = mlt_properties_get_double(fragment, "speed");
        mlt_properties_set_double(properties, "speed", speed * length == playtime ? speed : ratio);
        return;
    }
    if (!TemplatTree::child(fragment, "speed_array") || !setCurveSpeed(fragment, producer)) {
        mlt_properties_set_double(properties, "speed", length == playtime ? 1.0 : ratio);
        return;
    }
    if (mlt_properties_get_int(properties, "is_curve_speed"))
        fitCurveToLength(producer, mlt_properties_get_position(fragment, "length"));
}

// The template's curve rescaled from the source length it was made for to the clip's play
// time; false when the clip is too short for a curve (or the template names no source length)
// and a constant speed is to be used.
bool TemplatClipSettings::setCurveSpeed(mlt_properties fragment, mlt_producer producer)
{
    const mlt_position source = mlt_properties_get_position(fragment, "speed_src_length");
    if (source <= 0)
        return false;
    const double ratio = static_cast<double>(mlt_producer_get_playtime(producer)) / static_cast<double>(source);
    if (ratio < 0.1)
        return false;
    mlt_properties points = TemplatTree::child(fragment, "speed_array");
    std::vector<CurvePoint> curve;
    long long previous = -1;
    for (int index = 0; mlt_properties point = TemplatTree::elementAt(points, index); ++index) {
        long long key = std::llround(static_cast<double>(mlt_properties_get_position(point, "position")) * ratio);
        if (key == previous)
            key += 1;
        previous = key;
        const double speed = mlt_properties_get_double(point, "speed") * ratio;
        curve.push_back({key, speed < 1 ? roundTo(speed, 32) : roundTo(speed, 8)});
    }
    setSpeedText(producer, printCurve(curve).c_str(), false);
    return true;
}

void TemplatClipSettings::setSpeedText(mlt_producer producer, const char *text, bool quiet)
{
    // The curve is switched off and on around the change so that the producer rebuilds its
    // time map from the new text.
    mlt_properties properties = mlt_producer_properties(producer);
    auto setCurveFlag = [&](int value) {
        if (quiet)
            mlt_events_block(properties, producer);
        mlt_properties_set_int(properties, "is_curve_speed", value);
        if (quiet)
            mlt_events_unblock(properties, producer);
    };
    setCurveFlag(0);
    mlt_properties_set(properties, "speed", "1.0");
    setCurveFlag(1);
    mlt_properties_set(properties, "speed", text);
}

void TemplatClipSettings::fitCurveToLength(mlt_producer producer, mlt_position target)
{
    if (target <= 0)
        return;
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_position shortfall = 0;
    for (int iteration = 0; iteration < kCurveFitIterations; ++iteration) {
        const mlt_position playtime = mlt_producer_get_playtime(producer);
        shortfall = target - playtime;
        if (playtime >= target)
            break;
        std::vector<CurvePoint> curve = parseCurve(mlt_properties_get(properties, "speed"));
        if (curve.empty())
            break;
        auto fastest = std::max_element(curve.begin(), curve.end(),
                                        [](const CurvePoint &a, const CurvePoint &b) { return a.speed < b.speed; });
        const double top = fastest->speed;
        const double wanted = static_cast<double>(playtime) / static_cast<double>(target) * top;
        double speed;
        if (wanted < 1) {
            speed = roundTo(wanted, 32);
            if (speed == top)
                speed -= 1.0 / 32;
        } else {
            speed = roundTo(wanted, 8);
            if (top / 48 > std::fabs(speed - top))
                speed = roundTo(speed * 7 / 8, 8);
        }
        fastest->speed = speed;
        setSpeedText(producer, printCurve(curve).c_str(), true);
    }
    mlt_producer_set_in_and_out(producer, mlt_producer_get_in(producer), mlt_producer_get_out(producer) + shortfall);
}

void TemplatClipSettings::narrowRange(mlt_properties element, mlt_position *in, mlt_position *out)
{
    const mlt_position first = mlt_properties_get_position(element, "in");
    const mlt_position last = mlt_properties_get_position(element, "out");
    if (first < 0 || first >= last)
        return;
    if (*in < 0 || *in >= *out) {
        *in = first;
        *out = last;
        return;
    }
    *in = std::max(*in, first);
    *out = std::min(*out, last);
}

mlt_filter TemplatClipSettings::createFilter(mlt_properties element, mlt_profile profile, mlt_position in,
                                             mlt_position out)
{
    if (!element || !mlt_properties_get(element, "id"))
        return nullptr;
    mlt_filter filter = createService(
        element, [&](const char *id, const char *input) { return mlt_factory_filter(profile, id, input); },
        TemplatConfigPath::forFilter);
    if (!filter)
        return nullptr;
    narrowRange(element, &in, &out);
    mlt_filter_set_in_and_out(filter, in, out);
    mlt_properties properties = mlt_filter_properties(filter);
    if (setPara(element, properties, mlt_properties_get(element, "id")) != 0) {
        mlt_filter_close(filter);
        return nullptr;
    }
    const char *usefortype = mlt_properties_get(element, "usefortype");
    mlt_properties_set_int(properties, "usefortype", usefortype ? std::atoi(usefortype) : -1);
    mlt_properties_set_int(properties, "index", mlt_properties_get_int(element, "index"));
    return filter;
}

int TemplatClipSettings::attachFilters(mlt_properties fragment, mlt_producer producer, mlt_profile profile)
{
    if (!fragment || !producer)
        return 6;
    mlt_properties filters = TemplatTree::child(fragment, "filters");
    const int subtype = mlt_properties_get_int(mlt_producer_properties(producer), "producer_subtype");
    bool geometryTaken = false;
    for (int index = 0; mlt_properties element = TemplatTree::elementAt(filters, index); ++index) {
        const char *id = mlt_properties_get(element, "id");
        const int usefortype = mlt_properties_get_int(element, "usefortype");
        if (!id || !(usefortype & subtype))
            continue;
        // A still image is laid out by one geometry filter only.
        const bool imageGeometry =
            usefortype == kStillImage &&
            (std::strcmp(id, "lumo.normalize_geometry") == 0 || std::strcmp(id, "lumo.geometry") == 0);
        if (imageGeometry && geometryTaken)
            continue;
        geometryTaken = geometryTaken || imageGeometry;
        mlt_filter filter = createFilter(element, profile, 0, 0);
        if (filter && imageGeometry)
            mlt_properties_set_int(mlt_filter_properties(filter), "useForImageEffect", 1);
        const int result = mlt_producer_attach(producer, filter);
        mlt_filter_close(filter);
        if (result != 0)
            return result;
    }
    return 0;
}

int TemplatClipSettings::plantTransition(mlt_properties fragment, mlt_drama drama, int clip)
{
    if (!fragment)
        return 6;
    mlt_properties element = TemplatTree::child(fragment, "transitions");
    if (!element || !mlt_properties_get(element, "id"))
        return 0;
    mlt_profile profile = profileOf(drama);
    mlt_transition transition = createService(
        element, [&](const char *id, const char *input) { return mlt_factory_transition(profile, id, input); },
        TemplatConfigPath::forTransition);
    if (!transition)
        return 0;
    setPara(element, mlt_transition_properties(transition), mlt_properties_get(element, "id"));
    mlt_transition_set_in_and_out(transition, 0, mlt_properties_get_position(element, "length") - 1);
    const int result = mlt_drama_track_plant_transition(drama, mlt_transition_service(transition),
                                                        mlt_drama_tractor_video, 0, clip);
    mlt_transition_close(transition);
    return result;
}

void TemplatClipSettings::mainRangeWithoutCurtain(mlt_drama drama, mlt_position *in, mlt_position *out)
{
    *in = 0;
    *out = mlt_drama_track_playtime(drama, mlt_drama_tractor_video, 0) - 1;
    const int clips = mlt_drama_track_producer_count(drama, mlt_drama_tractor_video, 0);
    for (int clip = 0; clip < clips; ++clip) {
        mlt_producer producer = mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_video, 0, clip);
        const int curtain = mlt_properties_get_int(mlt_producer_properties(producer), "curtain_type");
        if (curtain == mlt_curtain_ending)
            *out -= mlt_producer_get_playtime(producer);
        else if (curtain == mlt_curtain_opening)
            *in = mlt_producer_get_playtime(producer);
    }
}
