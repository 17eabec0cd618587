// mlt_templat.cpp -- reading template files: finding them through the search folders, taking
// them plain or encrypted, and keeping the folders the template's own media are found in.
#include "mlt_templat.h"

#include "TemplatReader.h"

#include "mlt_crypt.h"
#include "mlt_directory.h"
#include "mlt_factory.h"
#include "mlt_properties.h"

#include <cjson/cJSON.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

// The slot of a search-folder table that holds the folder of the template being loaded.
constexpr int kTemplateSlot = 5;

void closeDirectory(void *directory)
{
    mlt_directory_close(static_cast<mlt_directory>(directory));
}

// A private copy of the global search folders with the template's folder in its slot, so that
// media named relative to the template are found beside it.
mlt_directory searchDirectory(const char *path)
{
    mlt_directory global = mlt_global_directory();
    mlt_directory directory = global ? mlt_directory_copy(global) : mlt_directory_new();
    if (!directory)
        return nullptr;
    if (const char *slash = std::strrchr(path, '/'))
        mlt_directory_set(directory, kTemplateSlot, std::string(path, slash).c_str());
    return directory;
}

// The whole file, as long as the file system says it is.
bool readWhole(const char *path, std::string &bytes)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.resize(size);
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    return static_cast<std::uintmax_t>(file.gcount()) == size;
}

// The JSON of the bytes, taken as they are or, when they are no JSON, as the cipher text of it.
cJSON *parseJson(const std::string &bytes)
{
    if (cJSON *json = cJSON_ParseWithLength(bytes.data(), bytes.size()))
        return json;
    std::string plain;
    if (decrypt_data(bytes, plain) != MLT_CRYPT_SUCCESS)
        return nullptr;
    return cJSON_ParseWithLength(plain.data(), plain.size());
}

mlt_properties readTree(mlt_directory directory, const char *path)
{
    char full[MLT_DIRECTORY_PATH_SIZE];
    std::string bytes;
    if (mlt_directory_fullname(directory, path, full, sizeof(full)) != 0 || !readWhole(full, bytes))
        return nullptr;
    cJSON *json = parseJson(bytes);
    if (!json)
        return nullptr;
    mlt_properties tree = TemplatReader::read(json);
    cJSON_Delete(json);
    return tree;
}

} // namespace

extern "C" {

mlt_properties templat_parse(const char *path)
{
    if (!path)
        return nullptr;
    mlt_directory directory = searchDirectory(path);
    if (!directory)
        return nullptr;
    mlt_properties tree = readTree(directory, path);
    if (!tree) {
        mlt_directory_close(directory);
        return nullptr;
    }
    mlt_properties_set_data(tree, "search_directory", directory, 0, closeDirectory, nullptr);
    return tree;
}

} // extern "C"
