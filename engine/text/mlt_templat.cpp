// mlt_templat.cpp -- reading template files: finding them through the search folders, taking
// them plain or encrypted, and keeping the folders the template's own media are found in.
#include "mlt_templat.h"

#include "TemplatReader.h"

#include "mlt_crypt.h"
#include "mlt_directory.h"
#include "mlt_factory.h"
#include "mlt_log.h"
#include "mlt_properties.h"

#include <cjson/cJSON.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace {

// The slot of a search-folder table that holds the folder of the template being loaded.
constexpr int kTemplateSlot = 5;
// Templates are a few kilobytes of JSON; a file far larger is no template, and reading it whole
// (then decrypting a copy of it) could take all the memory there is.
constexpr std::uintmax_t kMaxTemplateBytes = std::uintmax_t{16} << 20;

struct DirectoryCloser
{
    void operator()(mlt_directory directory) const { mlt_directory_close(directory); }
};
using DirectoryPointer = std::unique_ptr<mlt_directory_s, DirectoryCloser>;

struct JsonDeleter
{
    void operator()(cJSON *json) const { cJSON_Delete(json); }
};
using JsonPointer = std::unique_ptr<cJSON, JsonDeleter>;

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

// The whole of a regular file no larger than a template can be, as long as the file system
// says it is.
bool readWhole(const char *path, std::string &bytes)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return false;
    if (size > kMaxTemplateBytes) {
        mlt_log(nullptr, MLT_LOG_ERROR, "template %s of %ju bytes is larger than %ju bytes\n", path, size,
                kMaxTemplateBytes);
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.resize(size);
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    return static_cast<std::uintmax_t>(file.gcount()) == size;
}

// The JSON of the bytes, taken as they are or, when they are no JSON, as the cipher text of it.
JsonPointer parseJson(const std::string &bytes)
{
    if (cJSON *json = cJSON_ParseWithLength(bytes.data(), bytes.size()))
        return JsonPointer(json);
    std::string plain;
    if (decrypt_data(bytes, plain) != MLT_CRYPT_SUCCESS)
        return nullptr;
    return JsonPointer(cJSON_ParseWithLength(plain.data(), plain.size()));
}

mlt_properties readTree(mlt_directory directory, const char *path)
{
    char full[MLT_DIRECTORY_PATH_SIZE];
    std::string bytes;
    if (mlt_directory_fullname(directory, path, full, sizeof(full)) != 0 || !readWhole(full, bytes))
        return nullptr;
    JsonPointer json = parseJson(bytes);
    return json ? TemplatReader::read(json.get()) : nullptr;
}

mlt_properties parseTemplate(const char *path)
{
    DirectoryPointer directory(searchDirectory(path));
    if (!directory)
        return nullptr;
    mlt_properties tree = readTree(directory.get(), path);
    if (tree)
        mlt_properties_set_data(tree, "search_directory", directory.release(), 0, closeDirectory, nullptr);
    return tree;
}

} // namespace

extern "C" {

mlt_properties templat_parse(const char *path)
{
    if (!path)
        return nullptr;
    // C callers cannot catch: running out of memory on a template is a template not read.
    try {
        return parseTemplate(path);
    } catch (const std::exception &error) {
        mlt_log(nullptr, MLT_LOG_ERROR, "template %s not read: %s\n", path, error.what());
        return nullptr;
    }
}

} // extern "C"
