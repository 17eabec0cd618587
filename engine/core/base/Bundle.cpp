#include "Bundle.h"

#include <functional>

namespace tarvo {

namespace {
constexpr float kMaxLoadFactor = 1.0f;
}

Bundle::Bundle()
{
    map_.max_load_factor(kMaxLoadFactor);
}

Bundle::Bundle(const Bundle& other)
    : map_(other.CopyMap())
{
}

Bundle& Bundle::operator=(const Bundle& other)
{
    // Copy first, then swap in under our own lock: the two locks are never held together.
    Map copy = other.CopyMap();
    std::lock_guard<std::mutex> lock(mutex_);
    map_.swap(copy);
    return *this;
}

Bundle::Map Bundle::CopyMap() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return map_;
}

void Bundle::SetInt(const std::string& key, int64_t value)
{
    Store(key, value);
}

void Bundle::SetDouble(const std::string& key, double value)
{
    Store(key, value);
}

void Bundle::SetString(const std::string& key, const std::string& value)
{
    Store(key, value);
}

void Bundle::SetVoidPtr(const std::string& key, void* value)
{
    Store(key, value);
}

void Bundle::SetRational(const std::string& key, TarvoRational value)
{
    Store(key, value);
}

void Bundle::Store(const std::string& key, std::any value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    map_[key] = std::move(value);
}

int64_t Bundle::GetInt(const std::string& key) const
{
    return Load<int64_t>(key, 0);
}

double Bundle::GetDouble(const std::string& key) const
{
    return Load<double>(key, 0.0);
}

std::string Bundle::GetString(const std::string& key) const
{
    return Load<std::string>(key, std::string());
}

void* Bundle::GetVoidPtr(const std::string& key) const
{
    return Load<void*>(key, nullptr);
}

TarvoRational Bundle::GetRational(const std::string& key) const
{
    return Load<TarvoRational>(key, TarvoRational{0, 1});
}

bool Bundle::Contains(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return map_.count(key) != 0;
}

const std::type_info& Bundle::Type(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = map_.find(key);
    return found != map_.end() ? found->second.type() : typeid(void);
}

void Bundle::Remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    map_.erase(key);
}

void Bundle::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    map_.clear();
}

std::vector<std::string> Bundle::Keys() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> keys;
    keys.reserve(map_.size());
    for (const auto& entry : map_)
        keys.push_back(entry.first);
    return keys;
}

size_t Bundle::Size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return map_.size();
}

int Bundle::Merge(Bundle* other)
{
    if (other == nullptr || other == this)
        return 0;
    // Address order, so two bundles merged into each other from two threads cannot deadlock.
    const bool this_first = std::less<Bundle*>()(this, other);
    std::lock_guard<std::mutex> first(this_first ? mutex_ : other->mutex_);
    std::lock_guard<std::mutex> second(this_first ? other->mutex_ : mutex_);
    int copied = 0;
    for (const auto& entry : other->map_) {
        map_[entry.first] = entry.second;
        ++copied;
    }
    return copied;
}

} // namespace tarvo
