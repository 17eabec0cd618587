// Mlt::Properties -- the property bag wrapper at the root of the Mlt:: classes.
//
// Ownership, for every Mlt:: wrapper: each part of a wrapper (the most derived class and each
// base) holds one reference for each object pointer it stores. A constructor that wraps or
// creates stores the object only in the most derived part, so the base parts hold nothing; a
// copy constructor lets every part take the other wrapper's view of the object, each adding its
// own reference. Destruction releases the references of all parts. Raw engine pointers returned
// by wrapper operations carry no reference; returned wrappers are heap objects the caller
// deletes. Operations go through the virtual get_properties of the most derived class.
#ifndef MLT_WRAPPERS_PROPERTIES_H
#define MLT_WRAPPERS_PROPERTIES_H

#include "mlt_types.h"

#include <cstdint>
#include <cstdio>

namespace Mlt {

class Event;

class Properties
{
public:
    // A new empty bag.
    Properties();
    // Holds nothing; the base part of the derived wrappers.
    explicit Properties(bool dummy);
    Properties(Properties &properties);
    Properties(mlt_properties properties);
    Properties(void *properties);
    // Loads a property file.
    Properties(const char *file);
    Properties &operator=(const Properties &) = delete;
    virtual ~Properties();

    virtual mlt_properties get_properties();
    bool is_valid();

    int inc_ref();
    int dec_ref();
    int ref_count();
    void lock();
    void unlock();

    // Blocks or unblocks the listeners registered for object, or for the bag itself when null.
    void block(void *object = nullptr);
    void unblock(void *object = nullptr);
    int fire_event(const char *event, void *a = nullptr, void *b = nullptr, void *c = nullptr, void *d = nullptr);

    int count();
    char *get(const char *name);
    int get_int(const char *name);
    int64_t get_int64(const char *name);
    double get_double(const char *name);
    void *get_data(const char *name, int &size);
    void *get_data(const char *name);
    char *get_name(int index);
    char *get(int index);
    void *get_data(int index, int &size);
    char *get_time(const char *name, mlt_time_format format);
    mlt_color get_color(const char *name);
    mlt_rect get_rect(const char *name);

    int set(const char *name, const char *value);
    int set(const char *name, int value);
    int set(const char *name, int64_t value);
    int set(const char *name, double value);
    int set(const char *name, void *value, int size, mlt_destructor destroy = nullptr,
            mlt_serialiser serialise = nullptr);
    int set(const char *name, mlt_color value);
    int set(const char *name, mlt_rect value);
    int set(const char *name, double x, double y, double w, double h, double opacity);

    void pass_property(Properties &that, const char *name);
    int pass_values(Properties &that, const char *prefix);
    int pass_list(Properties &that, const char *list);
    int parse(const char *namevalue);
    void mirror(Properties &that);
    int inherit(Properties &that);
    int rename(const char *source, const char *dest);
    bool is_sequence();

    // Passes the values of the file into this bag; 1 and no change when it cannot be loaded.
    int load(const char *file);
    // 1 when the file cannot be opened for writing, else 0.
    int save(const char *file);
    void dump(FILE *output);
    void debug(const char *title, FILE *output);
    char *serialise_yaml();
    int preset(const char *name);
    int set_lcnumeric(const char *locale);
    void *get_lcnumeric();

    // True when a connection was made.
    bool listen(const char *id, void *object, mlt_listener listener);
    // A new wrapper of the connection (holding nothing when none was made); the caller deletes it.
    Event *listen_event(const char *id, void *object, mlt_listener listener);
    void disconnect_event(void *object);
    static void delete_event(Event *event);
    // A new wrapper of a wait for id; wait on the thread that set it up.
    Event *setup_wait_for(const char *id);
    // Waits for the event; destroy also ends the wait.
    void wait_for(Event *event, bool destroy);
    void wait_for(const char *id);

    // New wrappers owning the parsed bag; the caller deletes them.
    static Properties *parse_yaml(const char *file);
    static Properties *parse_yaml_string(const char *text);

    char *anim_get(const char *name, mlt_position position, mlt_position length);
    int anim_set(const char *name, const char *value, mlt_position position, mlt_position length);
    int anim_get_int(const char *name, mlt_position position, mlt_position length);
    int anim_set(const char *name, int value, mlt_position position, mlt_position length,
                 mlt_keyframe_type keyframe_type);
    double anim_get_double(const char *name, mlt_position position, mlt_position length);
    int anim_set(const char *name, double value, mlt_position position, mlt_position length,
                 mlt_keyframe_type keyframe_type);
    mlt_rect anim_get_rect(const char *name, mlt_position position, mlt_position length);
    int anim_set(const char *name, mlt_rect value, mlt_position position, mlt_position length,
                 mlt_keyframe_type keyframe_type);

    // name mixed with second_name by the animated weight weight_name (clamped to [0, 1], 0 when
    // absent); only one of the two set gives that one, neither gives 0.
    double anim_get_double_mult_data(const char *name, const char *second_name, const char *weight_name,
                                     mlt_position position, mlt_position length);
    mlt_rect anim_get_rect_mult_data(const char *name, const char *second_name, const char *weight_name,
                                     mlt_position position, mlt_position length);

private:
    // Wraps a bag made by the engine, keeping its creation reference as this wrapper's one.
    static Properties *adopt(mlt_properties properties);

    mlt_properties instance;
};

} // namespace Mlt

#endif
