#include "internal/Properties.h"

#include "mlt_property.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace mlt::internal {

struct Properties::Impl
{
    mutable std::recursive_mutex lock;
    std::map<std::string, PropertySlot, std::less<>> slots;
    // A deque keeps the characters of earlier names in place when a name is added, so a
    // name handed out by getName survives later writes to the same bag.
    std::deque<std::string> names;
    std::vector<Observer> observers;
    std::atomic<int32_t> referenceCount{1};
    locale_t numericLocale = static_cast<locale_t>(nullptr);

    const PropertySlot *find(std::string_view name) const
    {
        auto it = slots.find(name);
        return it == slots.end() ? nullptr : &it->second;
    }

    const PropertySlot *at(int index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= names.size())
            return nullptr;
        return find(names[static_cast<size_t>(index)]);
    }

    PropertySlot &entry(std::string_view name)
    {
        auto it = slots.find(name);
        if (it != slots.end())
            return it->second;
        names.emplace_back(name);
        return slots.emplace(std::string(name), PropertySlot{}).first->second;
    }
};

using Guard = std::lock_guard<std::recursive_mutex>;

Properties::Properties() : d(std::make_unique<Impl>()) {}

Properties::~Properties()
{
    if (d->numericLocale)
        freelocale(d->numericLocale);
}

void Properties::lock()
{
    d->lock.lock();
}

void Properties::unlock()
{
    d->lock.unlock();
}

void Properties::set(std::string_view name, const char *text)
{
    setInternal(name, std::string(text ? text : ""));
}

void Properties::set(std::string_view name, mlt_property cell)
{
    setInternal(name, cell);
}

void Properties::setInternal(std::string_view name, SlotValue value)
{
    Guard guard(d->lock);
    d->entry(name).setValue(std::move(value));
}

std::optional<SlotValue> Properties::getPropertyValue(std::string_view name) const
{
    Guard guard(d->lock);
    const PropertySlot *slot = d->find(name);
    if (!slot)
        return std::nullopt;
    return slot->value();
}

SlotValue Properties::getAt(int index) const
{
    Guard guard(d->lock);
    const PropertySlot *slot = d->at(index);
    return slot ? slot->value() : s_emptyValue;
}

const char *Properties::getName(int index) const
{
    Guard guard(d->lock);
    if (index < 0 || static_cast<size_t>(index) >= d->names.size())
        return nullptr;
    return d->names[static_cast<size_t>(index)].c_str();
}

std::string Properties::getString(std::string_view name) const
{
    Guard guard(d->lock);
    const PropertySlot *slot = d->find(name);
    return slot ? slot->text() : std::string();
}

bool Properties::exists(std::string_view name) const
{
    Guard guard(d->lock);
    return d->find(name) != nullptr;
}

int Properties::count() const
{
    Guard guard(d->lock);
    return static_cast<int>(d->slots.size());
}

mlt_property Properties::cell(std::string_view name) const
{
    Guard guard(d->lock);
    const PropertySlot *slot = d->find(name);
    return slot ? slot->cell() : nullptr;
}

mlt_property Properties::cellAt(int index) const
{
    Guard guard(d->lock);
    const PropertySlot *slot = d->at(index);
    return slot ? slot->cell() : nullptr;
}

mlt_property Properties::findOrMakeCell(std::string_view name)
{
    Guard guard(d->lock);
    PropertySlot &slot = d->entry(name);
    if (mlt_property existing = slot.cell())
        return existing;
    mlt_property made = mlt_property_init();
    if (made)
        slot.setValue(made);
    return made;
}

mlt_property Properties::releaseCellAt(int index)
{
    Guard guard(d->lock);
    if (index < 0 || static_cast<size_t>(index) >= d->names.size())
        return nullptr;
    PropertySlot &slot = d->entry(d->names[static_cast<size_t>(index)]);
    mlt_property released = slot.cell();
    if (released)
        slot.setValue(std::monostate{});
    return released;
}

bool Properties::reName(std::string_view oldName, std::string_view newName)
{
    Guard guard(d->lock);
    if (d->slots.find(newName) != d->slots.end())
        return false;
    auto it = d->slots.find(oldName);
    if (it == d->slots.end())
        return false;
    for (std::string &name : d->names) {
        if (name == oldName) {
            name = newName;
            break;
        }
    }
    auto node = d->slots.extract(it);
    node.key() = std::string(newName);
    d->slots.insert(std::move(node));
    return true;
}

void Properties::inheritFrom(Properties &other)
{
    Guard self(d->lock);
    Guard guard(other.d->lock);
    for (const std::string &name : other.d->names) {
        if (d->slots.find(name) != d->slots.end())
            continue;
        if (const PropertySlot *slot = other.d->find(name)) {
            d->names.push_back(name);
            d->slots.emplace(name, *slot);
        }
    }
}

void Properties::passFrom(Properties &other, std::string_view prefix)
{
    Guard self(d->lock);
    Guard guard(other.d->lock);
    // Collected first: when other is this store, writing would grow the list being walked.
    std::vector<std::pair<std::string, SlotValue>> passed;
    for (const std::string &name : other.d->names) {
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (const PropertySlot *slot = other.d->find(name))
            passed.emplace_back(name.substr(prefix.size()), slot->value());
    }
    for (auto &[name, value] : passed)
        setInternal(name, std::move(value));
}

void Properties::setMirror(Properties &other)
{
    addObserver([&other](const std::string &name, const SlotValue &value) { other.setInternal(name, value); });
}

void Properties::addObserver(Observer observer)
{
    Guard guard(d->lock);
    d->observers.push_back(std::move(observer));
}

void Properties::doMirror(const std::string &name, const SlotValue &value)
{
    Guard guard(d->lock);
    for (const Observer &observer : d->observers)
        observer(name, value);
}

bool Properties::hasMirror() const
{
    Guard guard(d->lock);
    return !d->observers.empty();
}

int Properties::incRef()
{
    return d->referenceCount.fetch_add(1) + 1;
}

int Properties::decRef()
{
    return d->referenceCount.fetch_sub(1) - 1;
}

int Properties::refCount() const
{
    return d->referenceCount.load();
}

void Properties::setLocale(const char *name)
{
    Guard guard(d->lock);
    locale_t made = name ? newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr)) : nullptr;
    if (d->numericLocale)
        freelocale(d->numericLocale);
    d->numericLocale = made;
}

locale_t Properties::getLocale() const
{
    Guard guard(d->lock);
    return d->numericLocale;
}

} // namespace mlt::internal
