/*
 * AVFRuntimeConfig.h -- the engine's run-time settings: one typed table filled from the JSON
 * object of experiment and performance settings that the host hands over after start-up
 * (ABConfig::setABConfig), consulted by the decoders, the panorama pipeline and MltConfig.
 *
 * The process-wide instance is made on first use and lives for the process. Every read and
 * write of the table holds its lock, so lookups are safe from any thread while the host loads
 * new settings.
 */
#ifndef AVF_RUNTIME_CONFIG_H
#define AVF_RUNTIME_CONFIG_H

#include "ABConfigItem.h"

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

class AVFRuntimeConfig
{
public:
    // The engine's data key (MltConfig::DataKey). Its value is a secret: it never reaches the
    // log, also not through the settings text that setABConfig logs.
    static constexpr const char kDataKeySetting[] = "data_key";

    static AVFRuntimeConfig *instance();

    AVFRuntimeConfig(const AVFRuntimeConfig &) = delete;
    AVFRuntimeConfig &operator=(const AVFRuntimeConfig &) = delete;

    // Takes the members of a JSON object: a string becomes a text, true and false a boolean,
    // a number that is a 32-bit integer an integer, any other number a real; null, arrays and
    // objects are skipped. A member replaces the earlier value of its key, keys not mentioned
    // keep theirs. Text that is not a JSON object changes nothing.
    void setABConfig(const std::string &json);

    // The key's value read as T (int or std::string), or defaultValue, logged, when the key is
    // absent. A value of another kind reads as 0 or the empty text.
    template <typename T>
    T getABConfig(const std::string &key, const T &defaultValue) const;

    // Whether the key exists; when it does and out is given, out receives its integer value.
    bool get(const std::string &key, int *out) const;
    // Makes an existing key an integer entry with value; absent keys are not added.
    void set(const std::string &key, int value);
    int get_default(const std::string &key, int value) const;

    void setDeviceModel(const std::string &model);
    void setSocModel(const std::string &model);
    std::string getDeviceModel() const;
    std::string getSocModel() const;

    // Whether frames of 4K 1:1 video must be decoded in software on this machine.
    bool is4K1x1HwBroken() const;

private:
    AVFRuntimeConfig();
    std::optional<ABConfigItem> find(const std::string &key) const;

    std::string device_model_;
    std::string soc_model_;
    mutable std::mutex lock_;
    std::unordered_map<std::string, ABConfigItem> items_;
};

template <>
int AVFRuntimeConfig::getABConfig<int>(const std::string &key, const int &defaultValue) const;
template <>
std::string AVFRuntimeConfig::getABConfig<std::string>(const std::string &key, const std::string &defaultValue) const;

#endif
