// A least-recently-used map: a list of (key, value) pairs from most to least recently used and
// an ordered map from key to list position. No lock of its own.
#ifndef ENGINE_DECODE_DEMUX_ORDERED_LRU_CACHE_H
#define ENGINE_DECODE_DEMUX_ORDERED_LRU_CACHE_H

#include <cassert>
#include <cstddef>
#include <list>
#include <map>
#include <utility>

namespace tarvo {

template <class Key, class Value>
class OrderedLRUCache
{
public:
    explicit OrderedLRUCache(size_t capacity) : capacity_(capacity) {}

    // A present key gets the new value and becomes the most recent; nothing is evicted then.
    void Put(const Key& key, const Value& value)
    {
        const auto found = index_.find(key);
        if (found != index_.end()) {
            found->second->second = value;
            entries_.splice(entries_.begin(), entries_, found->second);
            return;
        }
        entries_.emplace_front(key, value);
        index_.emplace(key, entries_.begin());
        Evict();
    }

    // The key must be present (test with Contains first); it becomes the most recent.
    Value Get(const Key& key)
    {
        const auto found = index_.find(key);
        assert(found != index_.end() && "OrderedLRUCache::Get: key not found");
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->second;
    }

    bool Contains(const Key& key) const { return index_.count(key) != 0; }

    // Drops the least recently used pairs beyond the capacity.
    void Evict()
    {
        while (entries_.size() > capacity_) {
            index_.erase(entries_.back().first);
            entries_.pop_back();
        }
    }

    size_t Size() const { return entries_.size(); }
    size_t Capacity() const { return capacity_; }

private:
    using Entries = std::list<std::pair<Key, Value>>;

    Entries entries_;
    std::map<Key, typename Entries::iterator> index_;
    size_t capacity_;
};

} // namespace tarvo

#endif
