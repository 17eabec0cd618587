#ifndef TARVO_BUNDLE_H
#define TARVO_BUNDLE_H

#include "TarvoRational.h"

#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace tarvo {

// A thread-safe bag of typed values by key. Values keep their exact type: a getter of
// another type than the stored one returns its default (0, 0.0, "", null, {0, 1}).
// Everything is copied in and out, except the shared pointers of Set, whose objects are
// shared, and the raw pointers of SetVoidPtr, which the caller keeps alive.
class Bundle
{
public:
    Bundle();
    Bundle(const Bundle& other);
    Bundle& operator=(const Bundle& other);

    void SetInt(const std::string& key, int64_t value);
    void SetDouble(const std::string& key, double value);
    void SetString(const std::string& key, const std::string& value);
    void SetVoidPtr(const std::string& key, void* value);
    void SetRational(const std::string& key, TarvoRational value);
    template <class T>
    void Set(const std::string& key, std::shared_ptr<T> value)
    {
        Store(key, std::any(std::move(value)));
    }

    int64_t GetInt(const std::string& key) const;
    double GetDouble(const std::string& key) const;
    std::string GetString(const std::string& key) const;
    void* GetVoidPtr(const std::string& key) const;
    TarvoRational GetRational(const std::string& key) const;
    template <class T>
    std::shared_ptr<T> Get(const std::string& key) const
    {
        return Load<std::shared_ptr<T>>(key, nullptr);
    }

    bool Contains(const std::string& key) const;
    // typeid(void) for a missing key.
    const std::type_info& Type(const std::string& key) const;
    void Remove(const std::string& key);
    void Clear();
    // In the map's own (unsorted) order.
    std::vector<std::string> Keys() const;
    size_t Size() const;
    // Copies every entry of other over this bundle's; the number copied, 0 for itself.
    int Merge(Bundle* other);

private:
    using Map = std::unordered_map<std::string, std::any>;

    void Store(const std::string& key, std::any value);
    template <class T>
    T Load(const std::string& key, T fallback) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = map_.find(key);
        if (found == map_.end())
            return fallback;
        const T* value = std::any_cast<T>(&found->second);
        return value != nullptr ? *value : fallback;
    }
    Map CopyMap() const;

    mutable std::mutex mutex_;
    Map map_;
};

} // namespace tarvo

#endif
