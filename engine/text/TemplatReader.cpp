// TemplatReader.cpp -- the template tree from parsed JSON: objects become bags stored under
// their keys, arrays bags of element bags "0", "1", ..., scalars typed as the builder reads them.
#include "TemplatReader.h"

#include "mlt_properties.h"

#include <cjson/cJSON.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A fragment without a usable "type" is a video clip (the producer subtype bit).
constexpr int kVideoSubtype = 0x10000;
// Filter fields that are absent read as "unset" (a "usefortype" of -1 matches every clip).
constexpr int kUnset = -1;
// "value_type" of a para value as stored.
constexpr int kParaInteger = 1;
constexpr int kParaDouble = 2;
constexpr int kParaString = 4;

void closeBag(void *bag)
{
    mlt_properties_close(static_cast<mlt_properties>(bag));
}

void adopt(mlt_properties parent, const char *name, mlt_properties child)
{
    mlt_properties_set_data(parent, name, child, 0, closeBag, nullptr);
}

const cJSON *member(const cJSON *json, const char *key)
{
    return cJSON_IsObject(json) ? cJSON_GetObjectItemCaseSensitive(json, key) : nullptr;
}

const char *textOf(const cJSON *json, const char *key)
{
    const cJSON *item = member(json, key);
    return cJSON_IsString(item) ? item->valuestring : nullptr;
}

// Numbers are read as 32-bit integers, fractions truncated.
bool integerOf(const cJSON *json, const char *key, int *value)
{
    const cJSON *item = member(json, key);
    if (!cJSON_IsNumber(item))
        return false;
    *value = item->valueint;
    return true;
}

void copyText(const cJSON *json, const char *key, mlt_properties bag)
{
    if (const char *value = textOf(json, key))
        mlt_properties_set(bag, key, value);
}

void copyInteger(const cJSON *json, const char *key, mlt_properties bag)
{
    int value = 0;
    if (integerOf(json, key, &value))
        mlt_properties_set_int(bag, key, value);
}

void copyIntegerOr(const cJSON *json, const char *key, mlt_properties bag, int fallback)
{
    int value = fallback;
    integerOf(json, key, &value);
    mlt_properties_set_int(bag, key, value);
}

void copyPosition(const cJSON *json, const char *key, mlt_properties bag)
{
    int value = 0;
    if (integerOf(json, key, &value))
        mlt_properties_set_position(bag, key, value);
}

bool isVersion2(const char *version)
{
    return std::strcmp(version, "2.0") == 0 || std::strcmp(version, "2.1") == 0;
}

bool isVersion3(const char *version)
{
    return std::strcmp(version, "3.0") == 0 || std::strcmp(version, "3.1") == 0;
}

} // namespace

mlt_properties TemplatReader::read(const cJSON *root)
{
    // The layout of the drama depends on the version, so a header without one is refused too.
    const cJSON *header = member(root, "templat");
    if (!cJSON_IsObject(header))
        return nullptr;
    mlt_properties tree = mlt_properties_new();
    if (tree && !readObject(root, "templat", tree, readHeader)) {
        mlt_properties_close(tree);
        return nullptr;
    }
    return tree;
}

bool TemplatReader::readHeader(const cJSON *header, mlt_properties bag)
{
    const char *version = textOf(header, "version");
    if (!version || !(isVersion2(version) || isVersion3(version)))
        return false;
    mlt_properties_set(bag, "version", version);
    copyText(header, "id", bag);
    copyText(header, "name", bag);
    if (!cJSON_IsObject(member(header, "profile")) || !cJSON_IsObject(member(header, "drama")))
        return false;
    return readObject(header, "profile", bag, readProfile) &&
           readObject(header, "drama", bag, isVersion2(version) ? readDramaV2 : readDramaV3);
}

bool TemplatReader::readProfile(const cJSON *profile, mlt_properties bag)
{
    for (const char *key : {"width", "height", "framerate", "frequency", "channels"})
        copyInteger(profile, key, bag);
    return true;
}

bool TemplatReader::readDramaV3(const cJSON *drama, mlt_properties bag)
{
    for (const char *key : {"video", "audio", "overlay", "cover"})
        if (!readObject(drama, key, bag, readTractor))
            return false;
    return true;
}

bool TemplatReader::readDramaV2(const cJSON *drama, mlt_properties bag)
{
    for (const char *key : {"video", "audio", "mask", "sticker", "text", "watermark"})
        if (!readObject(drama, key, bag, readTrack))
            return false;
    return readObject(drama, "track_transition", bag, readTrackTransitions);
}

bool TemplatReader::readTractor(const cJSON *tractor, mlt_properties bag)
{
    return readArray(tractor, "tractor", bag, readTrack) && readArray(tractor, "filters", bag, readFilter);
}

bool TemplatReader::readTrack(const cJSON *track, mlt_properties bag)
{
    return readArray(track, "fragments", bag, readFragment) && readArray(track, "filters", bag, readFilter);
}

bool TemplatReader::readTrackTransitions(const cJSON *transitions, mlt_properties bag)
{
    return readArray(transitions, "transitions", bag, readTrackTransition);
}

bool TemplatReader::readTrackTransition(const cJSON *transition, mlt_properties bag)
{
    for (const char *key : {"a_track", "b_track", "in", "out"})
        copyInteger(transition, key, bag);
    copyText(transition, "id", bag);
    return readArray(transition, "para", bag, readPara);
}

bool TemplatReader::readFragment(const cJSON *fragment, mlt_properties bag)
{
    readFragmentType(fragment, bag);
    copyText(fragment, "path", bag);
    copyText(fragment, "input", bag);
    for (const char *key : {"in", "out", "length", "blankin", "blankout", "framein"})
        copyPosition(fragment, key, bag);
    if (!readArray(fragment, "para", bag, readPara))
        return false;
    readSpeed(fragment, bag);
    copyInteger(fragment, "speed_src_length", bag);
    copyInteger(fragment, "repeat", bag);
    if (!readArray(fragment, "filters", bag, readFilter))
        return false;
    readClipTransition(fragment, bag);
    return true;
}

void TemplatReader::readFragmentType(const cJSON *fragment, mlt_properties bag)
{
    const cJSON *type = member(fragment, "type");
    int value = kVideoSubtype;
    if (cJSON_IsNumber(type))
        value = type->valueint;
    else if (cJSON_IsString(type))
        value = static_cast<int>(std::strtol(type->valuestring, nullptr, 10));
    mlt_properties_set_int(bag, "type", value);
}

void TemplatReader::readSpeed(const cJSON *fragment, mlt_properties bag)
{
    const cJSON *speed = member(fragment, "speed");
    if (cJSON_IsNumber(speed))
        mlt_properties_set_double(bag, "speed", speed->valuedouble);
    else if (cJSON_IsObject(speed))
        readArray(speed, "speed_array", bag, readSpeedPoint);
}

bool TemplatReader::readSpeedPoint(const cJSON *point, mlt_properties bag)
{
    copyPosition(point, "position", bag);
    const cJSON *speed = member(point, "speed");
    if (cJSON_IsNumber(speed))
        mlt_properties_set_double(bag, "speed", speed->valuedouble);
    return true;
}

void TemplatReader::readClipTransition(const cJSON *fragment, mlt_properties bag)
{
    // A transition that does not name both its service and its kind cannot be built.
    const cJSON *transition = member(fragment, "transitions");
    if (textOf(transition, "id") && textOf(transition, "type"))
        readObject(fragment, "transitions", bag, readClipTransitionFields);
}

bool TemplatReader::readClipTransitionFields(const cJSON *transition, mlt_properties bag)
{
    copyText(transition, "id", bag);
    copyText(transition, "input", bag);
    if (!readArray(transition, "para", bag, readPara))
        return false;
    copyText(transition, "type", bag);
    copyInteger(transition, "length", bag);
    return true;
}

bool TemplatReader::readFilter(const cJSON *filter, mlt_properties bag)
{
    copyText(filter, "id", bag);
    copyIntegerOr(filter, "in", bag, kUnset);
    copyIntegerOr(filter, "out", bag, kUnset);
    copyText(filter, "input", bag);
    if (!readArray(filter, "para", bag, readPara))
        return false;
    copyInteger(filter, "index", bag);
    copyIntegerOr(filter, "usefortype", bag, kUnset);
    return true;
}

bool TemplatReader::readPara(const cJSON *para, mlt_properties bag)
{
    copyText(para, "name", bag);
    const cJSON *value = member(para, "value");
    if (cJSON_IsString(value)) {
        mlt_properties_set(bag, "value", value->valuestring);
        mlt_properties_set_int(bag, "value_type", kParaString);
    } else if (cJSON_IsNumber(value)) {
        // A number says through "value_type" whether it is an integer (odd) or not; a missing
        // one counts as 0.
        int kind = 0;
        integerOf(para, "value_type", &kind);
        if (kind & 1) {
            mlt_properties_set_int(bag, "value", value->valueint);
            mlt_properties_set_int(bag, "value_type", kParaInteger);
        } else {
            mlt_properties_set_double(bag, "value", value->valuedouble);
            mlt_properties_set_int(bag, "value_type", kParaDouble);
        }
    }
    return true;
}

bool TemplatReader::readObject(const cJSON *json, const char *key, mlt_properties parent, ElementReader reader)
{
    const cJSON *item = member(json, key);
    if (!cJSON_IsObject(item))
        return true;
    mlt_properties bag = mlt_properties_new();
    if (!bag)
        return false;
    if (!reader(item, bag)) {
        mlt_properties_close(bag);
        return false;
    }
    adopt(parent, key, bag);
    return true;
}

bool TemplatReader::readArray(const cJSON *json, const char *key, mlt_properties parent, ElementReader reader)
{
    const cJSON *array = member(json, key);
    if (!cJSON_IsArray(array) || cJSON_GetArraySize(array) == 0)
        return true;
    mlt_properties list = mlt_properties_new();
    if (!list)
        return false;
    int index = 0;
    const cJSON *element = nullptr;
    cJSON_ArrayForEach(element, array)
    {
        mlt_properties bag = mlt_properties_new();
        if (!bag || !reader(element, bag)) {
            mlt_properties_close(bag);
            // A refused first element fails the array; a later one ends it with what was read.
            if (index == 0) {
                mlt_properties_close(list);
                return false;
            }
            break;
        }
        adopt(list, std::to_string(index++).c_str(), bag);
    }
    adopt(parent, key, list);
    return true;
}
