// The service repository. Tables and entries are property bags, so registration from a host
// thread may run while start-up registers the built-in services; lookups hold the table's
// lock while they read an entry so that a replacing registration cannot close it under them.

#include "mlt_repository.h"

#include "internal/PresetFolders.h"
#include "internal/Repository.h"
#include "mlt_deque.h"
#include "mlt_file.h"
#include "mlt_log.h"
#include "mlt_properties.h"
#include "mlt_tokeniser.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <string>
#include <string_view>

using mlt::internal::repositoryTable;

namespace {

// Deeper folders than this are not walked: a symbolic link back to a parent must not recurse
// without end.
constexpr int kMaxPresetDepth = 32;

void closeBag(void *bag)
{
    mlt_properties_close(static_cast<mlt_properties>(bag));
}

void closeLibrary(void *library)
{
    dlclose(library);
}

char *serialiseBag(void *bag, int)
{
    return mlt_properties_serialise_yaml(static_cast<mlt_properties>(bag));
}

void loadModule(mlt_repository repository, const char *path)
{
    mlt_log(nullptr, MLT_LOG_INFO, "dlopening \"%s\"\n", path);
    if (!std::strstr(path, "libmtmd")) {
        mlt_log(nullptr, MLT_LOG_ERROR, "skipping lib %s", path);
        return;
    }
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        mlt_log(nullptr, MLT_LOG_ERROR, "failed to dlopen %s\n", path);
        return;
    }
    auto registerServices = reinterpret_cast<mlt_module_register>(dlsym(library, "mlt_register"));
    if (!registerServices) {
        dlclose(library);
        return;
    }
    registerServices(repository);
    mlt_properties_set_data(&repository->parent, path, library, 0, closeLibrary, nullptr);
}

// Runs use(entry) on the entry of (kind, id) under its table's lock; false when there is none.
template <typename Use>
bool withEntry(mlt_repository repository, mlt_service_type kind, const char *id, Use &&use)
{
    mlt_properties table = repositoryTable(repository, kind);
    if (!table || !id)
        return false;
    mlt_properties_lock(table);
    auto entry = static_cast<mlt_properties>(mlt_properties_get_data(table, id, nullptr));
    if (entry)
        use(entry);
    mlt_properties_unlock(table);
    return entry != nullptr;
}

const char *languageVariable()
{
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return nullptr;
}

std::string languageCode(std::string_view locale)
{
    if (locale == "C" || locale == "POSIX")
        return "en";
    return std::string(locale.substr(0, 2));
}

mlt_properties buildLanguages()
{
    mlt_properties languages = mlt_properties_new();
    mlt_tokeniser tokeniser = mlt_tokeniser_init();
    if (const char *variable = languageVariable())
        mlt_tokeniser_parse_new(tokeniser, variable, ":");
    int count = mlt_tokeniser_count(tokeniser);
    for (int index = 0; index < count; ++index) {
        const char *piece = mlt_tokeniser_get_string(tokeniser, index);
        mlt_properties_set(languages, std::to_string(index).c_str(), languageCode(piece ? piece : "").c_str());
    }
    if (count <= 0)
        mlt_properties_set(languages, "0", "en");
    mlt_tokeniser_close(tokeniser);
    return languages;
}

bool isFolder(const std::string &path)
{
    struct stat info;
    return mlt_stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isListedPreset(std::string_view name)
{
    return !name.empty() && name.front() != '.' && name.back() != '~';
}

// Adds the preset files below folder to presets under prefix + file name.
void collectPresets(mlt_properties presets, const std::string &folder, const std::string &prefix, int depth)
{
    DIR *listing = depth < kMaxPresetDepth ? opendir(folder.c_str()) : nullptr;
    if (!listing)
        return;
    while (const dirent *entry = readdir(listing)) {
        std::string_view name = entry->d_name;
        if (!isListedPreset(name))
            continue;
        std::string path = folder + "/" + entry->d_name;
        std::string key = prefix + entry->d_name;
        if (isFolder(path)) {
            collectPresets(presets, path, key + "/", depth + 1);
            continue;
        }
        mlt_properties preset = mlt_properties_load(path.c_str());
        if (mlt_properties_count(preset) > 0)
            mlt_properties_set_data(presets, key.c_str(), preset, 0, closeBag, nullptr);
        else
            mlt_properties_close(preset);
    }
    closedir(listing);
}

} // namespace

extern "C" {

mlt_repository mlt_repository_init(const char *folder)
{
    if (!folder || !*folder)
        return nullptr;
    mlt_repository repository = mlt::internal::newRepository();
    if (!repository)
        return nullptr;
    mlt_properties files = mlt_properties_new();
    int count = mlt_properties_dir_list(files, folder, nullptr, 0);
    if (count <= 0)
        mlt_log(nullptr, MLT_LOG_ERROR, "lib directory \"%s\" is empty!!!", folder);
    for (int index = 0; index < count; ++index) {
        if (const char *path = mlt_properties_get_value(files, index))
            loadModule(repository, path);
    }
    mlt_properties_close(files);
    return repository;
}

void mlt_repository_load_library(mlt_repository repository, mlt_deque paths)
{
    if (!repository || !paths)
        return;
    int count = mlt_deque_count(paths);
    if (count == 0)
        mlt_log(nullptr, MLT_LOG_ERROR, "lib queue is empty!!!");
    for (int index = 0; index < count; ++index) {
        if (auto path = static_cast<const char *>(mlt_deque_peek(paths, index)))
            loadModule(repository, path);
    }
}

void mlt_repository_register(mlt_repository repository, mlt_service_type kind, const char *id,
                             mlt_service_creator init)
{
    mlt_properties table = repositoryTable(repository, kind);
    if (!table || !id)
        return;
    mlt_properties entry = mlt_properties_new();
    mlt_properties_set_data(entry, "symbol", reinterpret_cast<void *>(init), 0, nullptr, nullptr);
    mlt_properties_set_data(table, id, entry, 0, closeBag, nullptr);
}

void *mlt_repository_create(mlt_repository repository, mlt_profile profile, mlt_service_type kind, const char *id,
                            const void *input)
{
    mlt_service_creator init = nullptr;
    withEntry(repository, kind, id, [&](mlt_properties entry) {
        init = reinterpret_cast<mlt_service_creator>(mlt_properties_get_data(entry, "symbol", nullptr));
    });
    return init ? init(profile, kind, id, input) : nullptr;
}

mlt_properties mlt_repository_consumers(mlt_repository repository)
{
    return repositoryTable(repository, mlt_service_consumer_type);
}

mlt_properties mlt_repository_filters(mlt_repository repository)
{
    return repositoryTable(repository, mlt_service_filter_type);
}

mlt_properties mlt_repository_producers(mlt_repository repository)
{
    return repositoryTable(repository, mlt_service_producer_type);
}

mlt_properties mlt_repository_transitions(mlt_repository repository)
{
    return repositoryTable(repository, mlt_service_transition_type);
}

void mlt_repository_register_metadata(mlt_repository repository, mlt_service_type kind, const char *id,
                                      mlt_metadata_callback callback, void *data)
{
    withEntry(repository, kind, id, [&](mlt_properties entry) {
        mlt_properties_set_data(entry, "metadata_cb", reinterpret_cast<void *>(callback), 0, nullptr, nullptr);
        mlt_properties_set_data(entry, "metadata_cb_data", data, 0, nullptr, nullptr);
    });
}

mlt_properties mlt_repository_metadata(mlt_repository repository, mlt_service_type kind, const char *id)
{
    mlt_properties metadata = nullptr;
    withEntry(repository, kind, id, [&](mlt_properties entry) {
        metadata = static_cast<mlt_properties>(mlt_properties_get_data(entry, "metadata", nullptr));
        auto callback = reinterpret_cast<mlt_metadata_callback>(mlt_properties_get_data(entry, "metadata_cb", nullptr));
        if (metadata || !callback)
            return;
        metadata = callback(kind, id, mlt_properties_get_data(entry, "metadata_cb_data", nullptr));
        if (metadata)
            mlt_properties_set_data(entry, "metadata", metadata, 0, closeBag, serialiseBag);
    });
    return metadata;
}

mlt_properties mlt_repository_languages(mlt_repository repository)
{
    if (!repository)
        return nullptr;
    mlt_properties bag = &repository->parent;
    mlt_properties_lock(bag);
    auto languages = static_cast<mlt_properties>(mlt_properties_get_data(bag, "languages", nullptr));
    if (!languages) {
        languages = buildLanguages();
        mlt_properties_set_data(bag, "languages", languages, 0, closeBag, nullptr);
    }
    mlt_properties_unlock(bag);
    return languages;
}

mlt_properties mlt_repository_presets(void)
{
    mlt_properties presets = mlt_properties_new();
    std::string root = mlt::internal::presetsFolder();
    if (presets && !root.empty())
        collectPresets(presets, root, "", 0);
    return presets;
}

void mlt_repository_close(mlt_repository repository)
{
    if (repository)
        mlt_properties_close(&repository->parent);
}

} // extern "C"
