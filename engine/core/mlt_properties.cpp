// The property bag: the C interface over mlt::internal::Properties. The bag stores only value
// cells; each typed write finds or makes the cell, stores the value, mirrors it, and then
// announces the change with "property-changed" while no lock is held.

#include "mlt_properties.h"

#include "internal/Properties.h"
#include "mlt_events.h"
#include "mlt_log.h"
#include "mlt_property.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

using mlt::internal::Properties;
using mlt::internal::PropertySlot;
using mlt::internal::SlotValue;

namespace {

Properties *storeOf(mlt_properties self)
{
    return self ? static_cast<Properties *>(self->local) : nullptr;
}

mlt_property cellOf(mlt_properties self, const char *name)
{
    Properties *store = storeOf(self);
    return store && name ? store->cell(name) : nullptr;
}

mlt_property cellAt(mlt_properties self, int index)
{
    Properties *store = storeOf(self);
    return store ? store->cellAt(index) : nullptr;
}

// Time text is read through the profile stored on the bag itself.
mlt_profile profileOf(mlt_properties self)
{
    mlt_property cell = cellOf(self, "_profile");
    return cell ? static_cast<mlt_profile>(mlt_property_get_data(cell, nullptr)) : nullptr;
}

void *localeOf(mlt_properties self)
{
    Properties *store = storeOf(self);
    return store ? static_cast<void *>(store->getLocale()) : nullptr;
}

mlt_rect unsetRect()
{
    return mlt_rect{DBL_MIN, DBL_MIN, DBL_MIN, DBL_MIN, DBL_MIN};
}

void mirrorCell(mlt_properties self, const char *name, mlt_property cell)
{
    Properties *store = storeOf(self);
    if (!store->hasMirror())
        return;
    if (const char *text = mlt_property_get_string_l(cell, localeOf(self)))
        store->doMirror(name, SlotValue(std::string(text)));
}

void fireChanged(mlt_properties self, const char *name)
{
    mlt_events_fire(self, "property-changed", const_cast<char *>(name), static_cast<void *>(nullptr));
}

// Steps 1 to 3 of a typed write; returns the cell, or null when it could not be made.
template <typename Store>
mlt_property storeValue(mlt_properties self, const char *name, Store &&store, bool mirror)
{
    Properties *properties = storeOf(self);
    mlt_property cell = properties ? properties->findOrMakeCell(name) : nullptr;
    if (cell) {
        store(cell);
        if (mirror)
            mirrorCell(self, name, cell);
    }
    return cell;
}

template <typename Store>
int typedWrite(mlt_properties self, const char *name, Store &&store, bool mirror = true)
{
    if (!self || !name)
        return 1;
    mlt_property cell = storeValue(self, name, store, mirror);
    fireChanged(self, name);
    return cell ? 0 : 1;
}

template <typename Read, typename Result>
Result typedRead(mlt_properties self, const char *name, Read &&read, Result missing)
{
    mlt_property cell = cellOf(self, name);
    return cell ? read(cell) : missing;
}

uint32_t packColor(mlt_color color)
{
    return (uint32_t(color.r) << 24) | (uint32_t(color.g) << 16) | (uint32_t(color.b) << 8) | uint32_t(color.a);
}

mlt_color unpackColor(uint32_t value)
{
    return mlt_color{uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

const mlt_color kWhite{0xff, 0xff, 0xff, 0xff};

bool namedColor(const char *text, mlt_color *color)
{
    static const struct
    {
        const char *name;
        mlt_color color;
    } names[] = {
        {"red", {255, 0, 0, 255}},     {"green", {0, 255, 0, 255}},       {"blue", {0, 0, 255, 255}},
        {"black", {0, 0, 0, 255}},     {"white", {255, 255, 255, 255}},
    };
    if (!text)
        return false;
    for (const auto &entry : names) {
        if (std::strcmp(text, entry.name) == 0) {
            *color = entry.color;
            return true;
        }
    }
    return false;
}

// A mirror target receives a readable cell (no event), so its C interface sees the value.
void copyIntoTarget(mlt_properties target, const std::string &name, const SlotValue &value)
{
    Properties *store = storeOf(target);
    mlt_property cell = store ? store->findOrMakeCell(name) : nullptr;
    if (cell)
        mlt_property_set_string(cell, PropertySlot::textOf(value).c_str());
}

void releaseCells(Properties *store)
{
    // Last added first, so data items are destroyed in reverse order of insertion. Each slot
    // is emptied before its cell closes: a destructor that reads the bag sees the name as absent.
    for (int index = store->count() - 1; index >= 0; --index) {
        if (mlt_property cell = store->releaseCellAt(index))
            mlt_property_close(cell);
    }
}

} // namespace

extern "C" {

int mlt_properties_init(mlt_properties self, void *child)
{
    if (!self)
        return 1;
    self->child = child;
    self->local = nullptr;
    self->close = nullptr;
    try {
        self->local = new Properties();
    } catch (const std::exception &error) {
        mlt_log(nullptr, MLT_LOG_ERROR, "Failed to initialize mlt::internal::Properties: %s\n", error.what());
        return 1;
    }
    return 0;
}

mlt_properties mlt_properties_new(void)
{
    auto self = static_cast<mlt_properties>(std::calloc(1, sizeof(struct mlt_properties_s)));
    if (self)
        mlt_properties_init(self, nullptr);
    return self;
}

int mlt_properties_inc_ref(mlt_properties self)
{
    Properties *store = storeOf(self);
    return store ? store->incRef() : 0;
}

int mlt_properties_dec_ref(mlt_properties self)
{
    Properties *store = storeOf(self);
    return store ? store->decRef() : 0;
}

int mlt_properties_ref_count(mlt_properties self)
{
    Properties *store = storeOf(self);
    return store ? store->refCount() : 0;
}

void mlt_properties_close(mlt_properties self)
{
    if (!self)
        return;
    Properties *store = storeOf(self);
    int count = store ? store->decRef() : 0;
    if (count > 0)
        return;
    if (count < 0) {
        mlt_log(nullptr, MLT_LOG_ERROR, ">>>>>  close properties exception! pointer: %p, count: %d",
                static_cast<void *>(self), count);
        return;
    }
    if (self->close)
        self->close(self);
    if (store) {
        releaseCells(store);
        delete store;
    }
    std::free(self);
}

void mlt_properties_lock(mlt_properties self)
{
    if (Properties *store = storeOf(self))
        store->lock();
}

void mlt_properties_unlock(mlt_properties self)
{
    if (Properties *store = storeOf(self))
        store->unlock();
}

int mlt_properties_set(mlt_properties self, const char *name, const char *value)
{
    if (!self || !name)
        return 1;
    mlt_property cell =
        storeValue(self, name, [value](mlt_property c) { mlt_property_set_string(c, value); }, true);
    if (!cell)
        mlt_log(nullptr, MLT_LOG_FATAL, "Whoops - %s not found (should never occur)\n", name);
    else if (value && std::strcmp(name, "properties") == 0)
        mlt_properties_preset(self, value);
    fireChanged(self, name);
    return cell ? 0 : 1;
}

int mlt_properties_set_or_default(mlt_properties self, const char *name, const char *value, const char *def)
{
    return mlt_properties_set(self, name, value ? value : def);
}

int mlt_properties_set_int(mlt_properties self, const char *name, int value)
{
    return typedWrite(self, name, [value](mlt_property c) { mlt_property_set_int(c, value); });
}

int mlt_properties_set_int64(mlt_properties self, const char *name, int64_t value)
{
    return typedWrite(self, name, [value](mlt_property c) { mlt_property_set_int64(c, value); });
}

int mlt_properties_set_double(mlt_properties self, const char *name, double value)
{
    return typedWrite(self, name, [value](mlt_property c) { mlt_property_set_double(c, value); });
}

int mlt_properties_set_position(mlt_properties self, const char *name, mlt_position value)
{
    return typedWrite(self, name, [value](mlt_property c) { mlt_property_set_position(c, value); });
}

int mlt_properties_set_color(mlt_properties self, const char *name, mlt_color value)
{
    return mlt_properties_set_int(self, name, static_cast<int>(packColor(value)));
}

int mlt_properties_set_rect(mlt_properties self, const char *name, mlt_rect value)
{
    return typedWrite(self, name, [value](mlt_property c) { mlt_property_set_rect(c, value); });
}

int mlt_properties_set_data(mlt_properties self, const char *name, void *value, int length,
                            mlt_destructor destroy, mlt_serialiser serialise)
{
    return typedWrite(
        self, name,
        [=](mlt_property c) { mlt_property_set_data(c, value, length, destroy, serialise); }, false);
}

int mlt_properties_anim_set(mlt_properties self, const char *name, const char *value, mlt_position position,
                            mlt_position length)
{
    return typedWrite(self, name, [=](mlt_property c) {
        mlt_property_anim_set_string(c, value, profileOf(self), localeOf(self), position, length);
    });
}

int mlt_properties_anim_set_int(mlt_properties self, const char *name, int value, mlt_position position,
                                mlt_position length, mlt_keyframe_type keyframe_type)
{
    return typedWrite(self, name, [=](mlt_property c) {
        mlt_property_anim_set_int(c, value, profileOf(self), localeOf(self), position, length, keyframe_type);
    });
}

int mlt_properties_anim_set_double(mlt_properties self, const char *name, double value, mlt_position position,
                                   mlt_position length, mlt_keyframe_type keyframe_type)
{
    return typedWrite(self, name, [=](mlt_property c) {
        mlt_property_anim_set_double(c, value, profileOf(self), localeOf(self), position, length, keyframe_type);
    });
}

int mlt_properties_anim_set_rect(mlt_properties self, const char *name, mlt_rect value, mlt_position position,
                                 mlt_position length, mlt_keyframe_type keyframe_type)
{
    return typedWrite(self, name, [=](mlt_property c) {
        mlt_property_anim_set_rect(c, value, profileOf(self), localeOf(self), position, length, keyframe_type);
    });
}

char *mlt_properties_get(mlt_properties self, const char *name)
{
    return typedRead(
        self, name, [self](mlt_property c) { return mlt_property_get_string_l(c, localeOf(self)); },
        static_cast<char *>(nullptr));
}

int mlt_properties_get_int(mlt_properties self, const char *name)
{
    return typedRead(
        self, name, [self](mlt_property c) { return mlt_property_get_int(c, profileOf(self), localeOf(self)); },
        0);
}

int64_t mlt_properties_get_int64(mlt_properties self, const char *name)
{
    return typedRead(self, name, [](mlt_property c) { return mlt_property_get_int64(c); }, int64_t(0));
}

double mlt_properties_get_double(mlt_properties self, const char *name)
{
    return typedRead(
        self, name,
        [self](mlt_property c) { return mlt_property_get_double(c, profileOf(self), localeOf(self)); }, 0.0);
}

mlt_position mlt_properties_get_position(mlt_properties self, const char *name)
{
    return typedRead(
        self, name,
        [self](mlt_property c) { return mlt_property_get_position(c, profileOf(self), localeOf(self)); },
        mlt_position(0));
}

void *mlt_properties_get_data(mlt_properties self, const char *name, int *length)
{
    mlt_property cell = cellOf(self, name);
    if (cell)
        return mlt_property_get_data(cell, length);
    if (length)
        *length = 0;
    return nullptr;
}

mlt_rect mlt_properties_get_rect(mlt_properties self, const char *name)
{
    return typedRead(self, name, [](mlt_property c) { return mlt_property_get_rect(c); }, unsetRect());
}

mlt_color mlt_properties_get_color(mlt_properties self, const char *name)
{
    mlt_property cell = cellOf(self, name);
    if (!cell)
        return kWhite;
    mlt_color color;
    if (namedColor(mlt_property_get_string_l(cell, localeOf(self)), &color))
        return color;
    return unpackColor(static_cast<uint32_t>(mlt_property_get_int(cell, profileOf(self), localeOf(self))));
}

char *mlt_properties_get_time(mlt_properties self, const char *name, mlt_time_format format)
{
    return typedRead(
        self, name,
        [=](mlt_property c) { return mlt_property_get_time(c, format, profileOf(self), localeOf(self)); },
        static_cast<char *>(nullptr));
}

char *mlt_properties_anim_get(mlt_properties self, const char *name, mlt_position position, mlt_position length)
{
    return typedRead(
        self, name,
        [=](mlt_property c) {
            return mlt_property_anim_get_string(c, profileOf(self), localeOf(self), position, length);
        },
        static_cast<char *>(nullptr));
}

int mlt_properties_anim_get_int(mlt_properties self, const char *name, mlt_position position, mlt_position length)
{
    return typedRead(
        self, name,
        [=](mlt_property c) {
            return mlt_property_anim_get_int(c, profileOf(self), localeOf(self), position, length);
        },
        0);
}

double mlt_properties_anim_get_double(mlt_properties self, const char *name, mlt_position position,
                                      mlt_position length)
{
    return typedRead(
        self, name,
        [=](mlt_property c) {
            return mlt_property_anim_get_double(c, profileOf(self), localeOf(self), position, length);
        },
        0.0);
}

mlt_rect mlt_properties_anim_get_rect(mlt_properties self, const char *name, mlt_position position,
                                      mlt_position length)
{
    return typedRead(
        self, name,
        [=](mlt_property c) {
            return mlt_property_anim_get_rect(c, profileOf(self), localeOf(self), position, length);
        },
        unsetRect());
}

int mlt_properties_animatable(mlt_properties self, const char *name)
{
    return typedRead(self, name, [](mlt_property c) { return mlt_property_animatable(c); }, 0);
}

mlt_animation mlt_properties_get_animation(mlt_properties self, const char *name)
{
    return typedRead(
        self, name, [](mlt_property c) { return mlt_property_get_animation(c); }, static_cast<mlt_animation>(nullptr));
}

mlt_property mlt_properties_get_property(mlt_properties self, const char *name)
{
    return cellOf(self, name);
}

int mlt_properties_count(mlt_properties self)
{
    if (!self)
        return -1;
    Properties *store = storeOf(self);
    return store ? store->count() : 0;
}

char *mlt_properties_get_name(mlt_properties self, int index)
{
    Properties *store = storeOf(self);
    return store ? const_cast<char *>(store->getName(index)) : nullptr;
}

char *mlt_properties_get_value(mlt_properties self, int index)
{
    mlt_property cell = cellAt(self, index);
    return cell ? mlt_property_get_string_l(cell, localeOf(self)) : nullptr;
}

void *mlt_properties_get_data_at(mlt_properties self, int index, int *length)
{
    mlt_property cell = cellAt(self, index);
    if (cell)
        return mlt_property_get_data(cell, length);
    if (length)
        *length = 0;
    return nullptr;
}

int mlt_properties_is_sequence(mlt_properties self)
{
    int count = mlt_properties_count(self);
    for (int index = 0; index < count; ++index) {
        const char *name = mlt_properties_get_name(self, index);
        if (!name || name[0] < '0' || name[0] > '9')
            return 0;
    }
    return 1;
}

int mlt_properties_set_lcnumeric(mlt_properties self, const char *locale)
{
    Properties *store = storeOf(self);
    if (!store || !locale)
        return 1;
    return store->getLocale() ? 0 : 1;
}

void *mlt_properties_get_lcnumeric(mlt_properties self)
{
    return nullptr;
}

int mlt_properties_inherit(mlt_properties self, mlt_properties that)
{
    if (!self || !that)
        return 1;
    int count = mlt_properties_count(that);
    for (int index = 0; index < count; ++index) {
        if (const char *value = mlt_properties_get_value(that, index))
            mlt_properties_set(self, mlt_properties_get_name(that, index), value);
    }
    return 0;
}

int mlt_properties_pass(mlt_properties self, mlt_properties that, const char *prefix)
{
    if (!self || !that || !prefix)
        return 1;
    const size_t length = std::strlen(prefix);
    int count = mlt_properties_count(that);
    for (int index = 0; index < count; ++index) {
        const char *name = mlt_properties_get_name(that, index);
        if (!name || std::strncmp(name, prefix, length) != 0)
            continue;
        if (const char *value = mlt_properties_get_value(that, index))
            mlt_properties_set(self, name + length, value);
    }
    return 0;
}

void mlt_properties_pass_property(mlt_properties self, mlt_properties that, const char *name)
{
    mlt_property source = cellOf(that, name);
    Properties *store = storeOf(self);
    if (!source || !store)
        return;
    mlt_property target = store->findOrMakeCell(name);
    // Passing a cell onto itself would take its non-recursive lock twice.
    if (target && target != source)
        mlt_property_pass(target, source);
}

int mlt_properties_pass_list(mlt_properties self, mlt_properties that, const char *list)
{
    if (!self || !that || !list)
        return 1;
    static constexpr std::string_view separators = " ,\t\n";
    std::string_view rest(list);
    while (!rest.empty()) {
        size_t start = rest.find_first_not_of(separators);
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        size_t end = rest.find_first_of(separators);
        std::string name(rest.substr(0, end));
        mlt_properties_pass_property(self, that, name.c_str());
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    return 0;
}

void mlt_properties_mirror(mlt_properties self, mlt_properties that)
{
    Properties *store = storeOf(self);
    if (!store || !that || self == that)
        return;
    store->addObserver(
        [that](const std::string &name, const SlotValue &value) { copyIntoTarget(that, name, value); });
}

int mlt_properties_rename(mlt_properties self, const char *source, const char *dest)
{
    Properties *store = storeOf(self);
    if (!store || !source || !dest)
        return 1;
    if (store->exists(dest))
        return 1;
    store->reName(source, dest);
    return 0;
}

int mlt_properties_parse(mlt_properties self, const char *namevalue)
{
    if (!self || !namevalue)
        return 1;
    std::string_view text(namevalue);
    size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return mlt_properties_set(self, namevalue, "");
    std::string name(text.substr(0, equals));
    std::string_view value = text.substr(equals + 1);
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        if (!value.empty() && value.back() == '"')
            value.remove_suffix(1);
    }
    return mlt_properties_set(self, name.c_str(), std::string(value).c_str());
}

void *mlt_zero_alloc(size_t size)
{
    return std::calloc(1, size);
}

} // extern "C"
