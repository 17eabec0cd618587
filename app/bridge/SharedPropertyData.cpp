#include "SharedPropertyData.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Entry
{
    mlt_destructor destructor = nullptr;
    int shares = 0;
};

struct Registry
{
    // Producers close on any thread (a consumer may drop the last reference).
    std::mutex mutex;
    std::unordered_map<void *, Entry> entries;
};

Registry &registry()
{
    static auto *instance = new Registry; // outlives producers closed while the program exits
    return *instance;
}

// Takes one share; the destructor to run when that was the last one, else null.
mlt_destructor dropShare(void *value)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto found = r.entries.find(value);
    if (found == r.entries.end() || --found->second.shares > 0)
        return nullptr;
    const mlt_destructor destructor = found->second.destructor;
    r.entries.erase(found);
    return destructor;
}

} // namespace

void SharedPropertyData::addShare(void *value, mlt_destructor destructor)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Entry &entry = r.entries[value];
    entry.destructor = destructor;
    ++entry.shares;
}

void SharedPropertyData::withdrawShare(void *value)
{
    dropShare(value);
}

void SharedPropertyData::release(void *value)
{
    if (const mlt_destructor destructor = dropShare(value))
        destructor(value);
}

int SharedPropertyData::shares(void *value)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto found = r.entries.find(value);
    return found == r.entries.end() ? 0 : found->second.shares;
}
