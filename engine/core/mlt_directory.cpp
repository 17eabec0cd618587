// The search-folder table. Slots are fixed-size text buffers so that a copy is a plain copy
// and no lookup allocates.

#include "mlt_directory.h"

#include "mlt_file.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <unistd.h>

struct mlt_directory_s
{
    std::mutex mutex;
    char slots[MLT_DIRECTORY_SLOTS][MLT_DIRECTORY_PATH_SIZE] = {};
};

namespace {

constexpr size_t kLongestPath = MLT_DIRECTORY_PATH_SIZE - 1;

bool isSlot(int slot)
{
    return slot >= 0 && slot < MLT_DIRECTORY_SLOTS;
}

bool exists(const char *path)
{
    return mlt_access(path, F_OK) == 0;
}

// Writes folder + name into path when it fits; false when it does not.
bool join(char (&path)[MLT_DIRECTORY_PATH_SIZE], std::string_view folder, std::string_view name)
{
    if (folder.size() + name.size() > kLongestPath)
        return false;
    std::memcpy(path, folder.data(), folder.size());
    std::memcpy(path + folder.size(), name.data(), name.size());
    path[folder.size() + name.size()] = '\0';
    return true;
}

// The first slot under which name exists, as a full path in found; false when none.
bool searchSlots(mlt_directory directory, std::string_view name, char (&found)[MLT_DIRECTORY_PATH_SIZE])
{
    std::lock_guard lock(directory->mutex);
    for (const char *folder : directory->slots) {
        if (*folder && join(found, folder, name) && exists(found))
            return true;
    }
    return false;
}

int deliver(const char *path, char *out, size_t out_size)
{
    size_t length = std::strlen(path);
    if (out && length < out_size) {
        std::memcpy(out, path, length + 1);
        return 0;
    }
    // A caller must not mistake a stale buffer for the answer.
    if (out && out_size > 0)
        out[0] = '\0';
    return -1;
}

} // namespace

extern "C" {

mlt_directory mlt_directory_new(void)
{
    return new (std::nothrow) mlt_directory_s;
}

mlt_directory mlt_directory_copy(mlt_directory source)
{
    if (!source)
        return nullptr;
    mlt_directory copy = mlt_directory_new();
    if (copy) {
        // Under the source's lock, so that a slot being set elsewhere is not copied half-written.
        std::lock_guard lock(source->mutex);
        std::memcpy(copy->slots, source->slots, sizeof copy->slots);
    }
    return copy;
}

void mlt_directory_close(mlt_directory directory)
{
    delete directory;
}

void mlt_directory_set(mlt_directory directory, int slot, const char *path)
{
    if (!directory || !isSlot(slot))
        return;
    std::lock_guard lock(directory->mutex);
    if (!path) {
        directory->slots[slot][0] = '\0';
        return;
    }
    std::string_view text(path);
    std::string_view slash = !text.empty() && text.back() != '/' ? "/" : "";
    if (!text.empty())
        join(directory->slots[slot], text, slash);
}

int mlt_directory_fullname(mlt_directory directory, const char *name, char *out, size_t out_size)
{
    if (!name)
        return -1;
    std::string_view text(name);
    if (text.size() <= kLongestPath && exists(name))
        return deliver(name, out, out_size);
    char found[MLT_DIRECTORY_PATH_SIZE];
    if (directory && searchSlots(directory, text, found))
        return deliver(found, out, out_size);
    return -1;
}

const char *mlt_directory_shortname(mlt_directory directory, const char *name)
{
    if (!directory || !name)
        return name;
    std::lock_guard lock(directory->mutex);
    std::string_view text(name);
    for (int slot = MLT_DIRECTORY_SLOTS - 1; slot >= 0; --slot) {
        std::string_view folder(directory->slots[slot]);
        if (!folder.empty() && text.starts_with(folder))
            return name + folder.size();
    }
    return name;
}

} // extern "C"
