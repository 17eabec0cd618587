/*
 * ImageFileList.cpp -- sequence search and folder listing of the image producer.
 */
#include "ImageFileList.h"

#include "StillImageFile.h"
#include "mlt_properties.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaxMisses = 100;
constexpr size_t kMaxNameLength = 1023;

// The pattern is handed to the printf family, so only a text with exactly one conversion that
// takes an int may pass: any other conversion would read an argument that is not there.
bool isIntegerPattern(const char *pattern)
{
    int conversions = 0;
    for (const char *p = pattern; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        if (!*p || !std::strchr("diuxXo", *p))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

void append(mlt_properties files, const char *name)
{
    const std::string key = std::to_string(mlt_properties_count(files));
    mlt_properties_set(files, key.c_str(), name);
}

// The "begin" given after the last '?' of a numbered resource.
void readBegin(mlt_properties properties, const std::string &resource)
{
    for (const char *marker : {"begin=", "begin:"}) {
        const size_t at = resource.find(marker);
        if (at != std::string::npos) {
            mlt_properties_set_int(properties, "begin", std::atoi(resource.c_str() + at + std::strlen(marker)));
            return;
        }
    }
}

// Every file of the folder before "/.all." with the extension that ends the resource, sorted.
void loadFolder(mlt_properties files, const std::string &resource, size_t allAt)
{
    const std::string folder = resource.substr(0, allAt);
    const std::string pattern = "*" + resource.substr(resource.rfind('.'));
    mlt_properties listing = mlt_properties_new();
    mlt_properties_dir_list(listing, folder.c_str(), pattern.c_str(), 1);
    // The listing comes in the folder's own order: sort it here so that a sequence plays in
    // name order whatever the file system does.
    std::vector<std::string> names;
    for (int i = 0; i < mlt_properties_count(listing); ++i)
        if (const char *name = mlt_properties_get_value(listing, i))
            names.emplace_back(name);
    mlt_properties_close(listing);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names)
        append(files, name.c_str());
}

} // namespace

bool load_sequence_sprintf(mlt_properties properties, mlt_properties files, const char *pattern)
{
    if (!pattern || !std::strchr(pattern, '%') || !isIntegerPattern(pattern))
        return false;
    const int before = mlt_properties_count(files);
    int misses = 0;
    for (int number = mlt_properties_get_int(properties, "begin"); misses < kMaxMisses; ++number) {
        char name[kMaxNameLength + 1];
        std::snprintf(name, sizeof name, pattern, number);
        if (StillImageFile::exists(name)) {
            append(files, name);
            misses = 0;
        } else {
            ++misses;
        }
    }
    if (mlt_properties_count(files) == before)
        return false;
    mlt_properties_set_double(properties, "ttl", 1.0);
    return true;
}

int image_file_list_load(mlt_properties properties, mlt_properties files, const char *resource)
{
    if (!resource)
        return 0;
    const std::string text = resource;
    const size_t question = text.rfind('?');
    bool found = false;
    if (text.find('%') != std::string::npos && question != std::string::npos) {
        readBegin(properties, text);
        found = load_sequence_sprintf(properties, files, text.substr(0, question).c_str());
    }
    if (!found)
        found = load_sequence_sprintf(properties, files, resource);
    const size_t allAt = text.find("/.all.");
    if (!found && allAt != std::string::npos)
        loadFolder(files, text, allAt);
    else if (!found)
        append(files, resource);
    return mlt_properties_count(files);
}
