/*
 * mlt_properties.h -- the named-value bag that starts every engine object.
 */
#ifndef MLT_PROPERTIES_H
#define MLT_PROPERTIES_H

#include "mlt_types.h"

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Embedded first in every engine object, so a pointer to the object is a pointer to its bag.
 * The embedding object is one block from the standard allocator: the bag releases it on the
 * last close, after calling the close hook (which must not release the block itself).
 */
struct mlt_properties_s
{
    void *child;          /* the object that embeds this bag */
    void *local;          /* owned store (mlt::internal::Properties) */
    mlt_destructor close; /* the owner's close hook, called with the bag */
};

/* Creation and life. */
extern int mlt_properties_init(mlt_properties self, void *child);
extern mlt_properties mlt_properties_new(void);
extern int mlt_properties_inc_ref(mlt_properties self);
extern int mlt_properties_dec_ref(mlt_properties self);
extern int mlt_properties_ref_count(mlt_properties self);
extern void mlt_properties_close(mlt_properties self);
extern void mlt_properties_lock(mlt_properties self);
extern void mlt_properties_unlock(mlt_properties self);

/* Typed writes: 0 on success, 1 for a null bag or name. Each fires "property-changed". */
extern int mlt_properties_set(mlt_properties self, const char *name, const char *value);
extern int mlt_properties_set_or_default(mlt_properties self, const char *name, const char *value, const char *def);
extern int mlt_properties_set_int(mlt_properties self, const char *name, int value);
extern int mlt_properties_set_int64(mlt_properties self, const char *name, int64_t value);
extern int mlt_properties_set_double(mlt_properties self, const char *name, double value);
extern int mlt_properties_set_position(mlt_properties self, const char *name, mlt_position value);
extern int mlt_properties_set_color(mlt_properties self, const char *name, mlt_color value);
extern int mlt_properties_set_rect(mlt_properties self, const char *name, mlt_rect value);
extern int mlt_properties_set_data(mlt_properties self, const char *name, void *value, int length,
                                   mlt_destructor destroy, mlt_serialiser serialise);
extern int mlt_properties_anim_set(mlt_properties self, const char *name, const char *value,
                                   mlt_position position, mlt_position length);
extern int mlt_properties_anim_set_int(mlt_properties self, const char *name, int value, mlt_position position,
                                       mlt_position length, mlt_keyframe_type keyframe_type);
extern int mlt_properties_anim_set_double(mlt_properties self, const char *name, double value,
                                          mlt_position position, mlt_position length,
                                          mlt_keyframe_type keyframe_type);
extern int mlt_properties_anim_set_rect(mlt_properties self, const char *name, mlt_rect value,
                                        mlt_position position, mlt_position length,
                                        mlt_keyframe_type keyframe_type);

/* Reads: 0, null or unset for a missing bag, name or value. */
extern char *mlt_properties_get(mlt_properties self, const char *name);
extern int mlt_properties_get_int(mlt_properties self, const char *name);
extern int64_t mlt_properties_get_int64(mlt_properties self, const char *name);
extern double mlt_properties_get_double(mlt_properties self, const char *name);
extern mlt_position mlt_properties_get_position(mlt_properties self, const char *name);
extern void *mlt_properties_get_data(mlt_properties self, const char *name, int *length);
extern mlt_rect mlt_properties_get_rect(mlt_properties self, const char *name);
extern mlt_color mlt_properties_get_color(mlt_properties self, const char *name);
extern char *mlt_properties_get_time(mlt_properties self, const char *name, mlt_time_format format);
extern char *mlt_properties_anim_get(mlt_properties self, const char *name, mlt_position position,
                                     mlt_position length);
extern int mlt_properties_anim_get_int(mlt_properties self, const char *name, mlt_position position,
                                       mlt_position length);
extern double mlt_properties_anim_get_double(mlt_properties self, const char *name, mlt_position position,
                                             mlt_position length);
extern mlt_rect mlt_properties_anim_get_rect(mlt_properties self, const char *name, mlt_position position,
                                             mlt_position length);
extern int mlt_properties_animatable(mlt_properties self, const char *name);
extern mlt_animation mlt_properties_get_animation(mlt_properties self, const char *name);
extern mlt_property mlt_properties_get_property(mlt_properties self, const char *name);
extern int mlt_properties_count(mlt_properties self);
extern char *mlt_properties_get_name(mlt_properties self, int index);
extern char *mlt_properties_get_value(mlt_properties self, int index);
extern void *mlt_properties_get_data_at(mlt_properties self, int index, int *length);
extern int mlt_properties_is_sequence(mlt_properties self);

/* Per-bag numeric locales are not kept: the getter returns null, the setter changes nothing. */
extern int mlt_properties_set_lcnumeric(mlt_properties self, const char *locale);
extern void *mlt_properties_get_lcnumeric(mlt_properties self);

/* Copying between bags. */
extern int mlt_properties_inherit(mlt_properties self, mlt_properties that);
extern int mlt_properties_pass(mlt_properties self, mlt_properties that, const char *prefix);
extern void mlt_properties_pass_property(mlt_properties self, mlt_properties that, const char *name);
extern int mlt_properties_pass_list(mlt_properties self, mlt_properties that, const char *list);
extern void mlt_properties_mirror(mlt_properties self, mlt_properties that);
extern int mlt_properties_rename(mlt_properties self, const char *source, const char *dest);

/* One name=value line. */
extern int mlt_properties_parse(mlt_properties self, const char *namevalue);

/* Files, presets, directory listings and YAML. */
extern mlt_properties mlt_properties_load(const char *path);
extern int mlt_properties_preset(mlt_properties self, const char *name);
extern int mlt_properties_save(mlt_properties self, const char *path);
extern void mlt_properties_dump(mlt_properties self, FILE *output);
extern void mlt_properties_debug(mlt_properties self, const char *title, FILE *output);
extern int mlt_properties_dir_list(mlt_properties self, const char *directory, const char *pattern, int sort);
extern mlt_properties mlt_properties_parse_yaml(const char *path);
extern mlt_properties mlt_properties_parse_yaml_string(const char *text);
extern char *mlt_properties_serialise_yaml(mlt_properties self);

/* A zeroed block from the standard allocator, for modules that allocate engine objects. */
extern void *mlt_zero_alloc(size_t size);

#ifdef __cplusplus
}
#endif

#endif
