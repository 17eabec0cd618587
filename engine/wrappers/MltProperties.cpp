#include "MltProperties.h"

#include "MltEvent.h"
#include "MltWeightedBlend.h"
#include "mlt_events.h"
#include "mlt_properties.h"
#include "mlt_properties_mult_data.h"

namespace Mlt {

Properties::Properties() : instance(mlt_properties_new())
{
}

Properties::Properties(bool) : instance(nullptr)
{
}

Properties::Properties(Properties &properties) : instance(properties.get_properties())
{
    inc_ref();
}

Properties::Properties(mlt_properties properties) : instance(properties)
{
    inc_ref();
}

Properties::Properties(void *properties) : instance(static_cast<mlt_properties>(properties))
{
    inc_ref();
}

Properties::Properties(const char *file) : instance(mlt_properties_load(file))
{
}

Properties::~Properties()
{
    mlt_properties_close(instance);
}

mlt_properties Properties::get_properties()
{
    return instance;
}

bool Properties::is_valid()
{
    return get_properties() != nullptr;
}

Properties *Properties::adopt(mlt_properties properties)
{
    if (!properties)
        return nullptr;
    auto *wrapper = new Properties(properties);
    mlt_properties_close(properties);
    return wrapper;
}

int Properties::inc_ref()
{
    return mlt_properties_inc_ref(get_properties());
}

int Properties::dec_ref()
{
    return mlt_properties_dec_ref(get_properties());
}

int Properties::ref_count()
{
    return mlt_properties_ref_count(get_properties());
}

void Properties::lock()
{
    mlt_properties_lock(get_properties());
}

void Properties::unlock()
{
    mlt_properties_unlock(get_properties());
}

void Properties::block(void *object)
{
    mlt_events_block(get_properties(), object ? object : get_properties());
}

void Properties::unblock(void *object)
{
    mlt_events_unblock(get_properties(), object ? object : get_properties());
}

int Properties::fire_event(const char *event, void *a, void *b, void *c, void *d)
{
    return mlt_events_fire(get_properties(), event, a, b, c, d, nullptr);
}

int Properties::count()
{
    return mlt_properties_count(get_properties());
}

char *Properties::get(const char *name)
{
    return mlt_properties_get(get_properties(), name);
}

int Properties::get_int(const char *name)
{
    return mlt_properties_get_int(get_properties(), name);
}

int64_t Properties::get_int64(const char *name)
{
    return mlt_properties_get_int64(get_properties(), name);
}

double Properties::get_double(const char *name)
{
    return mlt_properties_get_double(get_properties(), name);
}

void *Properties::get_data(const char *name, int &size)
{
    return mlt_properties_get_data(get_properties(), name, &size);
}

void *Properties::get_data(const char *name)
{
    return mlt_properties_get_data(get_properties(), name, nullptr);
}

char *Properties::get_name(int index)
{
    return mlt_properties_get_name(get_properties(), index);
}

char *Properties::get(int index)
{
    return mlt_properties_get_value(get_properties(), index);
}

void *Properties::get_data(int index, int &size)
{
    return mlt_properties_get_data_at(get_properties(), index, &size);
}

char *Properties::get_time(const char *name, mlt_time_format format)
{
    return mlt_properties_get_time(get_properties(), name, format);
}

mlt_color Properties::get_color(const char *name)
{
    return mlt_properties_get_color(get_properties(), name);
}

mlt_rect Properties::get_rect(const char *name)
{
    return mlt_properties_get_rect(get_properties(), name);
}

int Properties::set(const char *name, const char *value)
{
    return mlt_properties_set(get_properties(), name, value);
}

int Properties::set(const char *name, int value)
{
    return mlt_properties_set_int(get_properties(), name, value);
}

int Properties::set(const char *name, int64_t value)
{
    return mlt_properties_set_int64(get_properties(), name, value);
}

int Properties::set(const char *name, double value)
{
    return mlt_properties_set_double(get_properties(), name, value);
}

int Properties::set(const char *name, void *value, int size, mlt_destructor destroy, mlt_serialiser serialise)
{
    return mlt_properties_set_data(get_properties(), name, value, size, destroy, serialise);
}

int Properties::set(const char *name, mlt_color value)
{
    return mlt_properties_set_color(get_properties(), name, value);
}

int Properties::set(const char *name, mlt_rect value)
{
    return mlt_properties_set_rect(get_properties(), name, value);
}

int Properties::set(const char *name, double x, double y, double w, double h, double opacity)
{
    return set(name, mlt_rect{x, y, w, h, opacity});
}

void Properties::pass_property(Properties &that, const char *name)
{
    mlt_properties_pass_property(get_properties(), that.get_properties(), name);
}

int Properties::pass_values(Properties &that, const char *prefix)
{
    return mlt_properties_pass(get_properties(), that.get_properties(), prefix);
}

int Properties::pass_list(Properties &that, const char *list)
{
    return mlt_properties_pass_list(get_properties(), that.get_properties(), list);
}

int Properties::parse(const char *namevalue)
{
    return mlt_properties_parse(get_properties(), namevalue);
}

void Properties::mirror(Properties &that)
{
    mlt_properties_mirror(get_properties(), that.get_properties());
}

int Properties::inherit(Properties &that)
{
    return mlt_properties_inherit(get_properties(), that.get_properties());
}

int Properties::rename(const char *source, const char *dest)
{
    return mlt_properties_rename(get_properties(), source, dest);
}

bool Properties::is_sequence()
{
    return mlt_properties_is_sequence(get_properties()) != 0;
}

int Properties::load(const char *file)
{
    mlt_properties loaded = mlt_properties_load(file);
    if (!loaded)
        return 1;
    const int result = mlt_properties_pass(get_properties(), loaded, "");
    mlt_properties_close(loaded);
    return result;
}

int Properties::save(const char *file)
{
    return mlt_properties_save(get_properties(), file);
}

void Properties::dump(FILE *output)
{
    mlt_properties_dump(get_properties(), output);
}

void Properties::debug(const char *title, FILE *output)
{
    mlt_properties_debug(get_properties(), title, output);
}

char *Properties::serialise_yaml()
{
    return mlt_properties_serialise_yaml(get_properties());
}

int Properties::preset(const char *name)
{
    return mlt_properties_preset(get_properties(), name);
}

int Properties::set_lcnumeric(const char *locale)
{
    return mlt_properties_set_lcnumeric(get_properties(), locale);
}

void *Properties::get_lcnumeric()
{
    return mlt_properties_get_lcnumeric(get_properties());
}

bool Properties::listen(const char *id, void *object, mlt_listener listener)
{
    return mlt_events_listen(get_properties(), object, id, listener) != nullptr;
}

Event *Properties::listen_event(const char *id, void *object, mlt_listener listener)
{
    return new Event(mlt_events_listen(get_properties(), object, id, listener));
}

void Properties::disconnect_event(void *object)
{
    mlt_events_disconnect(get_properties(), object);
}

void Properties::delete_event(Event *event)
{
    delete event;
}

Event *Properties::setup_wait_for(const char *id)
{
    return new Event(mlt_events_setup_wait_for(get_properties(), id));
}

void Properties::wait_for(Event *event, bool destroy)
{
    if (!event)
        return;
    mlt_events_wait_for(get_properties(), event->get_event());
    if (destroy)
        mlt_events_close_wait_for(get_properties(), event->get_event());
}

void Properties::wait_for(const char *id)
{
    Event *event = setup_wait_for(id);
    wait_for(event, true);
    delete event;
}

Properties *Properties::parse_yaml(const char *file)
{
    return adopt(mlt_properties_parse_yaml(file));
}

Properties *Properties::parse_yaml_string(const char *text)
{
    return adopt(mlt_properties_parse_yaml_string(text));
}

char *Properties::anim_get(const char *name, mlt_position position, mlt_position length)
{
    return mlt_properties_anim_get(get_properties(), name, position, length);
}

int Properties::anim_set(const char *name, const char *value, mlt_position position, mlt_position length)
{
    return mlt_properties_anim_set(get_properties(), name, value, position, length);
}

int Properties::anim_get_int(const char *name, mlt_position position, mlt_position length)
{
    return mlt_properties_anim_get_int(get_properties(), name, position, length);
}

int Properties::anim_set(const char *name, int value, mlt_position position, mlt_position length,
                         mlt_keyframe_type keyframe_type)
{
    return mlt_properties_anim_set_int(get_properties(), name, value, position, length, keyframe_type);
}

double Properties::anim_get_double(const char *name, mlt_position position, mlt_position length)
{
    return mlt_properties_anim_get_double(get_properties(), name, position, length);
}

int Properties::anim_set(const char *name, double value, mlt_position position, mlt_position length,
                         mlt_keyframe_type keyframe_type)
{
    return mlt_properties_anim_set_double(get_properties(), name, value, position, length, keyframe_type);
}

mlt_rect Properties::anim_get_rect(const char *name, mlt_position position, mlt_position length)
{
    return mlt_properties_anim_get_rect(get_properties(), name, position, length);
}

int Properties::anim_set(const char *name, mlt_rect value, mlt_position position, mlt_position length,
                         mlt_keyframe_type keyframe_type)
{
    return mlt_properties_anim_set_rect(get_properties(), name, value, position, length, keyframe_type);
}

double Properties::anim_get_double_mult_data(const char *name, const char *second_name, const char *weight_name,
                                             mlt_position position, mlt_position length)
{
    mlt_properties properties = get_properties();
    const internal::WeightedBlend blend(properties, name, second_name, weight_name, position, length);
    const double first = blend.has_first() ? anim_get_double(name, position, length) : 0.0;
    const double second = blend.has_second() ? anim_get_double(second_name, position, length) : 0.0;
    return blend.mix(first, second);
}

mlt_rect Properties::anim_get_rect_mult_data(const char *name, const char *second_name, const char *weight_name,
                                             mlt_position position, mlt_position length)
{
    mlt_rect result = {0, 0, 0, 0, 0};
    mlt_properties_anim_get_rect_mult_data(&result, get_properties(), name, second_name, weight_name, position,
                                           position, length);
    return result;
}

} // namespace Mlt
