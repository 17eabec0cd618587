// The store behind a property bag: named slots in insertion order, a recursive lock, a
// reference count and mirror observers. Every member function takes the lock for its own
// duration; callers that need several operations to be seen together hold lock() around them.
#pragma once

#include "internal/PropertySlot.h"

#include <functional>
#include <locale.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mlt::internal {

class Properties
{
public:
    using Observer = std::function<void(const std::string &name, const SlotValue &value)>;

    Properties();
    virtual ~Properties();
    Properties(const Properties &) = delete;
    Properties &operator=(const Properties &) = delete;

    void lock();
    void unlock();

    // A null text is stored as the empty text.
    void set(std::string_view name, const char *text);
    void set(std::string_view name, mlt_property cell);
    // Appends the name when new and replaces its value; observers are not called.
    void setInternal(std::string_view name, SlotValue value);

    std::optional<SlotValue> getPropertyValue(std::string_view name) const;
    // The slot value at an index in insertion order, or s_emptyValue.
    SlotValue getAt(int index) const;
    // The stored name, valid until that name is renamed; null out of range.
    const char *getName(int index) const;
    // The slot's text copy, empty when absent.
    std::string getString(std::string_view name) const;
    bool exists(std::string_view name) const;
    int count() const;

    // The cell stored under a name or at an index, or null for any other slot kind.
    mlt_property cell(std::string_view name) const;
    mlt_property cellAt(int index) const;
    // The cell of a name, made and stored when the slot holds none; null when it cannot be made.
    mlt_property findOrMakeCell(std::string_view name);
    // Empties the slot at an index and hands its cell to the caller (null when it held none).
    mlt_property releaseCellAt(int index);

    // Re-keys old to new in place (same index, same value) when new is absent and old present.
    bool reName(std::string_view oldName, std::string_view newName);
    // Copies every name of other that this store lacks; existing names are left alone.
    void inheritFrom(Properties &other);
    // Copies every name of other that begins with prefix, under the name without the prefix.
    void passFrom(Properties &other, std::string_view prefix);

    void setMirror(Properties &other);
    void addObserver(Observer observer);
    void doMirror(const std::string &name, const SlotValue &value);
    bool hasMirror() const;

    int incRef();
    int decRef();
    int refCount() const;

    // Replaces the numeric locale by a new one of that name; null leaves none.
    void setLocale(const char *name);
    locale_t getLocale() const;

private:
    struct Impl;
    const std::unique_ptr<Impl> d;
};

} // namespace mlt::internal
