// mlt_templat_serialize.cpp -- writing a drama as an encrypted template file, and the pieces
// of the drama JSON that several serializers share.
#include "mlt_templat_serialize.h"

#include "DramaSerializer.h"
#include "FilterSerializer.h"
#include "mlt_templat.h"

#include "base/tarvo_log.h"
#include "mlt_crypt.h"
#include "mlt_directory.h"
#include "mlt_drama.h"
#include "mlt_factory.h"
#include "mlt_file.h"
#include "mlt_filter.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The slot of a search-folder table that holds the template's folder.
constexpr int kTemplateSlot = 5;
// The version this engine writes; its reader takes 2.x and 3.0/3.1 only.
constexpr const char *kWrittenVersion = "3.2";

struct JsonDeleter
{
    void operator()(cJSON *json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// Filters that a full template leaves to the user's own adjustments: by service id, and by the
// configuration slug of a "lumo.json" filter.
constexpr const char *kAdjustmentFilters[][2] = {{"lumo.quality_adjust", "FT_ImageQuality"},
                                                 {"lumo.face_beauty", "FT_FaceBeauty"},
                                                 {"lumo.enhancement", "FT_Enhancement"}};

bool isAdjustmentFilter(mlt_filter filter)
{
    for (const auto &type : kAdjustmentFilters)
        if (isTypeOfFilter(filter, type[0], type[1]))
            return true;
    return false;
}

void updateRootPath(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    if (!slash)
        return;
    std::string root(path, slash);
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    getTemplateRootPath() = root;
    TARVO_LOGI(TARVO_LOG_MODULE_RENDER, ">>>>> template root path = %s", root.c_str());
}

cJSON *profileObject(mlt_profile profile)
{
    cJSON *object = cJSON_CreateObject();
    cJSON_AddNumberToObject(object, "width", profile ? profile->width : 0);
    cJSON_AddNumberToObject(object, "height", profile ? profile->height : 0);
    cJSON_AddNumberToObject(object, "framerate", profile ? mlt_profile_fps(profile) : 0);
    cJSON_AddNumberToObject(object, "frequency", profile ? profile->frequency : 0);
    cJSON_AddNumberToObject(object, "channels", profile ? profile->channels : 0);
    return object;
}

void writeEncrypted(const char *path, const cJSON *root)
{
    FILE *file = tarvo_fopen(path, "w");
    if (!file)
        return;
    std::unique_ptr<char, decltype(&cJSON_free)> text(cJSON_Print(root), cJSON_free);
    std::string cipher;
    if (text && encrypt_data(text.get(), cipher) == MLT_CRYPT_SUCCESS)
        std::fwrite(cipher.data(), 1, cipher.size(), file);
    std::fclose(file);
}

} // namespace

std::string &getTemplateRootPath()
{
    static std::string root;
    return root;
}

std::string getRelativeResourcePath(const std::string &path)
{
    mlt_directory global = mlt_global_directory();
    mlt_directory directory = global ? mlt_directory_copy(global) : mlt_directory_new();
    if (!directory)
        return path;
    const std::string &root = getTemplateRootPath();
    if (!root.empty())
        mlt_directory_set(directory, kTemplateSlot, root.c_str());
    std::string relative = mlt_directory_shortname(directory, path.c_str());
    mlt_directory_close(directory);
    return relative;
}

void addRelativePath(cJSON *object, const char *key, const char *path)
{
    if (path)
        cJSON_AddStringToObject(object, key, getRelativeResourcePath(path).c_str());
}

void serializeProperties2Json(mlt_properties properties, cJSON *array)
{
    const char *keys = mlt_properties_get(properties, "serialize_keys");
    if (!keys)
        return;
    const std::string list = keys;
    const char *separators = " ,\t\n";
    for (size_t start = list.find_first_not_of(separators); start != std::string::npos;) {
        const size_t end = list.find_first_of(separators, start);
        const std::string name = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (const char *value = mlt_properties_get(properties, name.c_str())) {
            cJSON *item = cJSON_CreateObject();
            cJSON_AddStringToObject(item, "name", name.c_str());
            cJSON_AddStringToObject(item, "value", value);
            cJSON_AddItemToArray(array, item);
        }
        start = end == std::string::npos ? end : list.find_first_not_of(separators, end);
    }
}

bool isTypeOfFilter(mlt_filter filter, const char *id, const char *slug)
{
    mlt_properties properties = mlt_filter_properties(filter);
    const char *service = mlt_properties_get(properties, "mlt_service");
    if (!service)
        return false;
    if (std::strcmp(service, id) == 0)
        return true;
    const char *filterSlug = mlt_properties_get(properties, "slug");
    return std::strcmp(service, "lumo.json") == 0 && filterSlug && std::strcmp(filterSlug, slug) == 0;
}

void serializeFiltersFromService(mlt_service service, cJSON *object)
{
    cJSON *array = cJSON_AddArrayToObject(object, "filters");
    const bool full = mlt_properties_get_int(mlt_service_properties(service), "full") != 0;
    const int count = mlt_service_filter_count(service);
    int written = 0;
    for (int index = 0; index < count; ++index) {
        mlt_filter filter = mlt_service_filter(service, index);
        if (!full && isAdjustmentFilter(filter))
            continue;
        cJSON *item = FilterSerializer(filter).serialize();
        if (!item)
            continue;
        cJSON_AddNumberToObject(item, "index", written++);
        cJSON_AddItemToArray(array, item);
    }
}

extern "C" void serializeToTemplate(mlt_drama drama, const char *path, const char *name)
{
    if (!drama || !path)
        return;
    updateRootPath(path);
    JsonPtr root(cJSON_CreateObject());
    cJSON *header = cJSON_AddObjectToObject(root.get(), "templat");
    cJSON_AddStringToObject(header, "version", kWrittenVersion);
    cJSON_AddStringToObject(header, "id", "---");
    cJSON_AddStringToObject(header, "name", name ? name : "");
    cJSON_AddItemToObject(header, "profile", profileObject(mlt_service_profile(mlt_drama_service(drama))));
    cJSON_AddItemToObject(header, "drama", DramaSerializer(drama).serialize());
    writeEncrypted(path, root.get());
}
