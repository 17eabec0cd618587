// ProducerSerializer.cpp -- a clip as a template fragment.
#include "ProducerSerializer.h"

#include "mlt_templat_serialize.h"

#include "mlt_events.h"
#include "mlt_producer.h"
#include "mlt_properties.h"

#include <cjson/cJSON.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kStillImage = 0x1;
constexpr int kVideo = 0x10000;
constexpr int kText = 0x1000000;
// The query of "producer-curvespeed-info" for the source position of a sped-up timeline
// position.
constexpr int kSourceOfTimelinePosition = 6;

// "value_type" of a para entry as the template reader reads it back; 0 writes none.
enum ParaType
{
    kBare = 0,
    kInteger = 1,
    kDouble = 2,
    kString = 4
};

struct ParaEntry
{
    const char *name;
    ParaType type;
};

// The producer settings in the order they are written, after "loop", "curtain_type" and
// "audio_off".
constexpr ParaEntry kParaEntries[] = {
    {"volume", kDouble},       {"add_mask_hor", kString}, {"add_mask_ver", kString}, {"alpha_format", kString},
    {"content_mode", kString}, {"crop_rect", kString},    {"output_rect", kString},  {"rotate", kBare},
    {"translate", kBare},      {"scale", kBare},          {"blend_mode", kBare},     {"opacity", kDouble},
};

constexpr const char *kTextKeys[] = {
    "text.title",           "text.font_slug",          "text.font",
    "text.font_path",       "text.font_size",          "text.alpha",
    "text.color",           "text.stroke.color",       "text.stroke.width",
    "text.background.color", "text.shadow.color",      "text.shadow.blur_radius",
    "text.shadow.offset",   "text.shadow.angle",       "text.align",
    "text.spacing.percent", "text.line.spacing.percent", "text.bold",
    "text.italic",          "text.animation.in",       "text.animation.in_length",
    "text.animation.out",   "text.animation.out_length", "text.animation.repeat",
    "text.animation.repeat_length",
};

void addParaEntry(cJSON *array, const char *name, mlt_properties properties, ParaType type)
{
    cJSON *item = cJSON_CreateObject();
    cJSON_AddStringToObject(item, "name", name);
    switch (type) {
    case kInteger:
        cJSON_AddNumberToObject(item, "value", mlt_properties_get_int(properties, name));
        break;
    case kDouble:
        cJSON_AddNumberToObject(item, "value", mlt_properties_get_double(properties, name));
        break;
    default:
        cJSON_AddStringToObject(item, "value", mlt_properties_get(properties, name));
        break;
    }
    if (type != kBare)
        cJSON_AddNumberToObject(item, "value_type", type);
    cJSON_AddItemToArray(array, item);
}

void addIntegerEntry(cJSON *array, const char *name, int value)
{
    cJSON *item = cJSON_CreateObject();
    cJSON_AddStringToObject(item, "name", name);
    cJSON_AddNumberToObject(item, "value", value);
    cJSON_AddNumberToObject(item, "value_type", kInteger);
    cJSON_AddItemToArray(array, item);
}

} // namespace

bool ProducerSerializer::written(const char *name) const
{
    return filtered_.count(name) == 0 && mlt_properties_get(mlt_producer_properties(producer_), name);
}

void ProducerSerializer::addSource(cJSON *object) const
{
    mlt_properties properties = mlt_producer_properties(producer_);
    if (const char *input = mlt_properties_get(properties, "input")) {
        addRelativePath(object, "input", input);
        return;
    }
    const char *path = mlt_properties_get(properties, "substitute_path");
    addRelativePath(object, "path", path ? path : mlt_properties_get(properties, "resource"));
}

mlt_position ProducerSerializer::sourcePosition(mlt_position position) const
{
    int64_t timeline = position;
    int kind = kSourceOfTimelinePosition;
    // A producer that does not answer maps positions one to one.
    int64_t source = position;
    mlt_events_fire(mlt_producer_properties(producer_), "producer-curvespeed-info", &timeline, &kind, &source,
                    nullptr);
    return source;
}

void ProducerSerializer::addSourcePositions(cJSON *object) const
{
    const mlt_position in = mlt_producer_get_in(producer_);
    const mlt_position out = mlt_producer_get_out(producer_);
    cJSON_AddNumberToObject(object, "speed_src_in", static_cast<double>(sourcePosition(in)));
    cJSON_AddNumberToObject(object, "speed_src_out", static_cast<double>(sourcePosition(out + 1) - 1));
}

void ProducerSerializer::addSpeed(cJSON *object) const
{
    mlt_properties properties = mlt_producer_properties(producer_);
    const char *speed = mlt_properties_get(properties, "speed");
    if (!speed)
        return;
    if (!mlt_properties_get_int(properties, "is_curve_speed")) {
        cJSON_AddNumberToObject(object, "speed", mlt_properties_get_double(properties, "speed"));
        return;
    }
    cJSON *points = cJSON_AddArrayToObject(cJSON_AddObjectToObject(object, "speed"), "speed_array");
    const std::string curve = speed;
    for (size_t start = 0; start < curve.size();) {
        size_t end = curve.find(';', start);
        if (end == std::string::npos)
            end = curve.size();
        const std::string token = curve.substr(start, end - start);
        const size_t equals = token.find('=');
        if (equals != std::string::npos) {
            cJSON *point = cJSON_CreateObject();
            cJSON_AddNumberToObject(point, "position", static_cast<double>(std::atoll(token.c_str())));
            cJSON_AddNumberToObject(point, "speed", std::strtod(token.c_str() + equals + 1, nullptr));
            cJSON_AddItemToArray(points, point);
        }
        start = end + 1;
    }
    cJSON_AddNumberToObject(object, "speed_src_length",
                            static_cast<double>(mlt_properties_get_position(properties, "speed_src_length")));
}

void ProducerSerializer::addSubPara(cJSON *object) const
{
    cJSON *array = cJSON_AddArrayToObject(object, "sub_para");
    auto texts = static_cast<mlt_properties>(
        mlt_properties_get_data(mlt_producer_properties(producer_), "text.text_properties", nullptr));
    const int count = mlt_properties_count(texts);
    for (int index = 0; index < count; ++index) {
        auto text = static_cast<mlt_properties>(mlt_properties_get_data(texts, std::to_string(index).c_str(), nullptr));
        cJSON *item = cJSON_CreateObject();
        for (const char *key : kTextKeys)
            if (const char *value = text ? mlt_properties_get(text, key) : nullptr)
                cJSON_AddStringToObject(item, key, value);
        cJSON_AddItemToArray(array, item);
    }
}

void ProducerSerializer::addPara(cJSON *object) const
{
    mlt_properties properties = mlt_producer_properties(producer_);
    cJSON *array = cJSON_AddArrayToObject(object, "para");
    if (mlt_properties_get(properties, "loop"))
        addParaEntry(array, "loop", properties, kInteger);
    if (written("curtain_type"))
        addParaEntry(array, "curtain_type", properties, kInteger);
    if (!filtered_.count("audio_off"))
        addIntegerEntry(array, "audio_off", forceAudioOff_ ? 1 : mlt_properties_get_int(properties, "audio_off"));
    const bool still = mlt_properties_get_int(properties, "producer_subtype") & kStillImage;
    for (const ParaEntry &entry : kParaEntries) {
        if (still && std::strcmp(entry.name, "alpha_format") == 0)
            continue;
        if (written(entry.name))
            addParaEntry(array, entry.name, properties, entry.type);
    }
}

cJSON *ProducerSerializer::serialize()
{
    mlt_properties properties = mlt_producer_properties(producer_);
    const int subtype = mlt_properties_get_int(properties, "producer_subtype");
    cJSON *object = cJSON_CreateObject();
    cJSON_AddNumberToObject(object, "type", subtype);
    addSource(object);
    if (const char *slug = mlt_properties_get(properties, "slug"))
        cJSON_AddStringToObject(object, "slug", slug);
    if (mlt_properties_get_int(properties, "full") == 1 && (subtype & kVideo))
        addSourcePositions(object);
    const mlt_position in = mlt_producer_get_in(producer_);
    const mlt_position out = mlt_producer_get_out(producer_);
    cJSON_AddNumberToObject(object, "in", static_cast<double>(in));
    cJSON_AddNumberToObject(object, "out", static_cast<double>(out));
    cJSON_AddNumberToObject(object, "length", static_cast<double>(out - in + 1));
    addSpeed(object);
    if (subtype & kText)
        addSubPara(object);
    addPara(object);
    serializeFiltersFromService(mlt_producer_service(producer_), object);
    return object;
}
