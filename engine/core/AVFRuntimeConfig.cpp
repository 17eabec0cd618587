#include "AVFRuntimeConfig.h"

#include "base/tarvo_log.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

constexpr const char kForce4K1x1SoftwareDecoder[] = "force_4k_1:1_sw_decoder";
constexpr const char kForce4K1x1SoftwareDecoderStatic[] = "force_4k_1:1_sw_decoder_static";
constexpr const char kWithheld[] = "<withheld>";

struct JsonDelete
{
    void operator()(cJSON *json) const { cJSON_Delete(json); }
};
using Json = std::unique_ptr<cJSON, JsonDelete>;

bool isInteger32(double value)
{
    return value >= double(std::numeric_limits<int32_t>::min()) &&
           value <= double(std::numeric_limits<int32_t>::max()) && value == std::trunc(value);
}

// The item of a JSON member, or none for the kinds the table does not hold.
std::optional<ABConfigItem> itemOf(const cJSON *member)
{
    if (cJSON_IsString(member))
        return ABConfigItem::fromString(member->valuestring);
    if (cJSON_IsBool(member))
        return ABConfigItem::fromBoolean(cJSON_IsTrue(member));
    if (cJSON_IsNumber(member)) {
        const double value = member->valuedouble;
        return isInteger32(value) ? ABConfigItem::fromInteger(int32_t(value)) : ABConfigItem::fromReal(value);
    }
    return std::nullopt;
}

// The settings text as it may be logged: the data key's value is replaced.
std::string loggableSettings(const std::string &json, const cJSON *root)
{
    if (json.find(AVFRuntimeConfig::kDataKeySetting) == std::string::npos)
        return json;
    if (!cJSON_IsObject(root))
        return kWithheld;
    Json copy(cJSON_Duplicate(root, true));
    if (!copy)
        return kWithheld;
    bool found = false;
    while (cJSON_GetObjectItemCaseSensitive(copy.get(), AVFRuntimeConfig::kDataKeySetting)) {
        cJSON_DeleteItemFromObjectCaseSensitive(copy.get(), AVFRuntimeConfig::kDataKeySetting);
        found = true;
    }
    if (found)
        cJSON_AddStringToObject(copy.get(), AVFRuntimeConfig::kDataKeySetting, kWithheld);
    char *printed = cJSON_PrintUnformatted(copy.get());
    std::string text = printed ? printed : kWithheld;
    cJSON_free(printed);
    return text;
}

void logMissingKey(const std::string &key)
{
    TARVO_LOGD(TARVO_LOG_MODULE_GENERAL, "ab config no key:%s，use default value", key.c_str());
}

} // namespace

AVFRuntimeConfig *AVFRuntimeConfig::instance()
{
    static AVFRuntimeConfig *const config = new AVFRuntimeConfig();
    return config;
}

AVFRuntimeConfig::AVFRuntimeConfig()
{
    items_.max_load_factor(1.0f);
    items_.emplace(kForce4K1x1SoftwareDecoder, ABConfigItem());
    items_.emplace(kForce4K1x1SoftwareDecoderStatic, ABConfigItem());
}

void AVFRuntimeConfig::setABConfig(const std::string &json)
{
    std::lock_guard<std::mutex> guard(lock_);
    Json root(cJSON_Parse(json.c_str()));
    TARVO_LOG(TARVO_LOG_LEVEL_ERROR, TARVO_LOG_MODULE_GENERAL, "setABConfig:%s",
              loggableSettings(json, root.get()).c_str());
    if (!cJSON_IsObject(root.get()))
        return;
    for (const cJSON *member = root->child; member; member = member->next) {
        if (!member->string)
            continue;
        if (std::optional<ABConfigItem> item = itemOf(member))
            items_[member->string] = std::move(*item);
    }
}

std::optional<ABConfigItem> AVFRuntimeConfig::find(const std::string &key) const
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = items_.find(key);
    if (found == items_.end())
        return std::nullopt;
    return found->second;
}

template <>
int AVFRuntimeConfig::getABConfig<int>(const std::string &key, const int &defaultValue) const
{
    const std::optional<ABConfigItem> item = find(key);
    if (!item) {
        logMissingKey(key);
        return defaultValue;
    }
    return item->asInteger();
}

template <>
std::string AVFRuntimeConfig::getABConfig<std::string>(const std::string &key, const std::string &defaultValue) const
{
    const std::optional<ABConfigItem> item = find(key);
    if (!item) {
        logMissingKey(key);
        return defaultValue;
    }
    return item->asString();
}

bool AVFRuntimeConfig::get(const std::string &key, int *out) const
{
    const std::optional<ABConfigItem> item = find(key);
    if (item && out)
        *out = item->asInteger();
    return item.has_value();
}

void AVFRuntimeConfig::set(const std::string &key, int value)
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = items_.find(key);
    if (found != items_.end())
        found->second = ABConfigItem::fromInteger(value);
}

int AVFRuntimeConfig::get_default(const std::string &key, int value) const
{
    return getABConfig<int>(key, value);
}

void AVFRuntimeConfig::setDeviceModel(const std::string &model)
{
    std::lock_guard<std::mutex> guard(lock_);
    device_model_ = model;
}

void AVFRuntimeConfig::setSocModel(const std::string &model)
{
    std::lock_guard<std::mutex> guard(lock_);
    soc_model_ = model;
}

std::string AVFRuntimeConfig::getDeviceModel() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return device_model_;
}

std::string AVFRuntimeConfig::getSocModel() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return soc_model_;
}

bool AVFRuntimeConfig::is4K1x1HwBroken() const
{
    return getABConfig<int>(kForce4K1x1SoftwareDecoder, 0) > 0 ||
           getABConfig<int>(kForce4K1x1SoftwareDecoderStatic, 0) > 0;
}
