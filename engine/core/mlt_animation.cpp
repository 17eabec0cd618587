/*
 * mlt_animation.cpp -- keyframe animations of property values.
 */
#include "mlt_animation.h"

#include "mlt_property.h"
#include "mlt_tokeniser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

struct AnimationNode
{
    mlt_animation_item_s item;
    AnimationNode *next;
    AnimationNode *prev;
};

} // namespace

struct mlt_animation_s
{
    char *data;          // the keyframe string last parsed or serialised
    mlt_position length; // for negative and per-cent positions; 0 when unknown
    mlt_profile profile;
    void *locale;
    AnimationNode *nodes; // first keyframe
    AnimationNode *last;
};

namespace {

// ---- Node list -------------------------------------------------------------------------------

void free_node(AnimationNode *node)
{
    mlt_property_close(node->item.property);
    free(node);
}

void clear_nodes(mlt_animation self)
{
    AnimationNode *node = self->nodes;
    while (node) {
        AnimationNode *next = node->next;
        free_node(node);
        node = next;
    }
    self->nodes = nullptr;
    self->last = nullptr;
}

// The last node whose position is not after position, or null when position lies before all.
AnimationNode *node_at_or_before(mlt_animation self, mlt_position position)
{
    AnimationNode *node = self->nodes;
    if (!node || node->item.position > position)
        return nullptr;
    while (node->next && node->next->item.position <= position)
        node = node->next;
    return node;
}

AnimationNode *node_searched_backwards(mlt_animation self, mlt_position position)
{
    AnimationNode *node = self->last;
    while (node && node->item.position > position)
        node = node->prev;
    return node;
}

// Makes a keyframe from item at the place found: onto the node at the same position, or after
// the given node (at the front when there is none).
int place_keyframe(mlt_animation self, mlt_animation_item item, AnimationNode *at_or_before)
{
    mlt_property value = mlt_property_init();
    if (!value)
        return 1;
    if (item->property)
        mlt_property_pass(value, item->property);

    if (at_or_before && at_or_before->item.position == item->position) {
        mlt_property_close(at_or_before->item.property);
        at_or_before->item = mlt_animation_item_s{1, item->position, value, item->keyframe_type};
        return 0;
    }

    AnimationNode *node = static_cast<AnimationNode *>(calloc(1, sizeof(AnimationNode)));
    if (!node) {
        mlt_property_close(value);
        return 1;
    }
    node->item = mlt_animation_item_s{1, item->position, value, item->keyframe_type};
    node->prev = at_or_before;
    node->next = at_or_before ? at_or_before->next : self->nodes;
    if (node->next)
        node->next->prev = node;
    else
        self->last = node;
    if (at_or_before)
        at_or_before->next = node;
    else
        self->nodes = node;
    return 0;
}

// Copies a keyframe into item (the value only when the item has a cell for it).
void fill_item(mlt_animation_item item, const AnimationNode *node)
{
    item->is_key = node->item.is_key;
    item->position = node->item.position;
    item->keyframe_type = node->item.keyframe_type;
    if (item->property)
        mlt_property_pass_nolock(item->property, node->item.property);
}

// Writes into destination the value at position between the keys from and to.
void interpolate_between(mlt_animation self, const AnimationNode *from, const AnimationNode *to,
                         mlt_position position, mlt_property destination)
{
    const AnimationNode *before = from->prev ? from->prev : from;
    const AnimationNode *after = to->next ? to->next : to;
    mlt_property points[4] = {before->item.property, from->item.property, to->item.property,
                              after->item.property};
    const mlt_keyframe_type type = from->item.keyframe_type;
    if (type == mlt_keyframe_smooth_loose || type == mlt_keyframe_smooth_natural) {
        mlt_position positions[4] = {before->item.position, from->item.position, to->item.position,
                                     after->item.position};
        mlt_property_hermite_interpolate(destination, points, positions, position, self->profile, self->locale);
    } else if (type == mlt_keyframe_linear_eased_ends) {
        mlt_property_linear_ease_in_out_interpolate(destination, points, from->item.position, to->item.position,
                                                    position, self->profile, self->locale, type);
    } else {
        const double progress = (static_cast<double>(position) - static_cast<double>(from->item.position)) /
                                (static_cast<double>(to->item.position) - static_cast<double>(from->item.position));
        mlt_property_interpolate(destination, points, self->profile, self->locale, type, progress);
    }
}

// ---- Keyframe strings ------------------------------------------------------------------------

// Sum that stays inside the 64-bit range.
mlt_position saturating_add(mlt_position a, mlt_position b)
{
    mlt_position sum;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<mlt_position>::max() : std::numeric_limits<mlt_position>::min();
}

// Difference that wraps instead of overflowing.
long long wrapping_difference(mlt_position a, mlt_position b)
{
    return static_cast<long long>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// The mark right before "=": "|" or "!" discrete, "~" smooth, "~N~" type N, none linear.
mlt_keyframe_type type_from_mark(const char *text, const char *equals)
{
    if (equals == text)
        return mlt_keyframe_linear;
    const char mark = equals[-1];
    if (mark == '|' || mark == '!')
        return mlt_keyframe_discrete;
    if (mark != '~')
        return mlt_keyframe_linear;
    const char *first_tilde = static_cast<const char *>(memchr(text, '~', static_cast<size_t>(equals - text)));
    if (first_tilde == equals - 1)
        return mlt_keyframe_smooth;
    const long type = strtol(first_tilde + 1, nullptr, 10);
    if (type < std::numeric_limits<int>::min() || type > std::numeric_limits<int>::max())
        return mlt_keyframe_smooth_step;
    return static_cast<mlt_keyframe_type>(type);
}

// Reads the position text before "=" as ticks (or time text); "N%" is a share of the length and
// a negative position counts back from the end.
mlt_position parse_position(mlt_animation self, const std::string &text)
{
    mlt_property cell = mlt_property_init();
    if (!cell)
        return 0;
    mlt_property_set_string(cell, text.c_str());
    mlt_position position;
    if (text.find('%') != std::string::npos) {
        const double share = mlt_property_get_double(cell, self->profile, self->locale);
        // The cell truncates toward zero and keeps the result inside the position range.
        mlt_property_set_double(cell, share * static_cast<double>(mlt_animation_get_length(self)));
    }
    position = mlt_property_get_position(cell, self->profile, self->locale);
    mlt_property_close(cell);
    if (position < 0)
        position = saturating_add(position, mlt_animation_get_length(self));
    return position;
}

void append_item(std::string &out, mlt_animation_item item, mlt_position in)
{
    char position[32];
    snprintf(position, sizeof(position), "%lld", wrapping_difference(item->position, in));
    if (!out.empty())
        out += ';';
    out += position;
    if (item->keyframe_type == mlt_keyframe_discrete)
        out += '|';
    else if (item->keyframe_type == mlt_keyframe_smooth)
        out += '~';
    out += '=';
    if (item->is_key) {
        const char *value = mlt_property_get_string_nolock(item->property);
        if (value)
            out += value;
    }
}

} // namespace

extern "C" {

mlt_animation mlt_animation_new(void)
{
    return static_cast<mlt_animation>(calloc(1, sizeof(mlt_animation_s)));
}

int mlt_animation_parse(mlt_animation self, const char *data, mlt_position length, mlt_profile profile,
                        void *locale)
{
    if (!self)
        return 1;
    // data may be the text this animation holds: copy it before releasing the old one.
    char *text = data ? strdup(data) : nullptr;
    clear_nodes(self);
    free(self->data);
    self->data = text;
    self->length = length;
    self->profile = profile;
    self->locale = locale;
    if (!text)
        return 0;

    mlt_tokeniser tokens = mlt_tokeniser_init();
    mlt_property value = mlt_property_init();
    if (tokens && value) {
        mlt_tokeniser_parse_new(tokens, text, ";");
        // A first token without "=" interpolates linearly, as a token with "=" and no mark.
        mlt_animation_item_s item{0, 0, value, mlt_keyframe_linear};
        const int count = mlt_tokeniser_count(tokens);
        for (int i = 0; i < count; ++i) {
            const char *token = mlt_tokeniser_get_string(tokens, i);
            item.is_key = 0;
            item.position = 0;
            if (mlt_animation_parse_item(self, &item, token) == 0)
                mlt_animation_insert(self, &item);
        }
    }
    mlt_property_close(value);
    mlt_tokeniser_close(tokens);
    mlt_animation_interpolate(self);
    return 0;
}

int mlt_animation_refresh(mlt_animation self, const char *data, mlt_position length)
{
    if (!self)
        return 1;
    const bool same_length = length == 0 || length == self->length;
    const bool same_text = !data || (self->data && strcmp(data, self->data) == 0);
    if (same_length && same_text)
        return 0;
    return mlt_animation_parse(self, data ? data : self->data, length, self->profile, self->locale);
}

int mlt_animation_parse_item(mlt_animation self, mlt_animation_item item, const char *data)
{
    if (!self || !item || !data || !*data)
        return 1;
    const char *equals = strchr(data, '=');
    const char *value = data;
    if (equals) {
        item->keyframe_type = type_from_mark(data, equals);
        item->position = parse_position(self, std::string(data, equals));
        value = equals + 1;
    }
    if (item->property)
        mlt_property_set_string(item->property, value);
    item->is_key = 1;
    return 0;
}

int mlt_animation_insert(mlt_animation self, mlt_animation_item item)
{
    if (!self || !item)
        return 1;
    return place_keyframe(self, item, node_searched_backwards(self, item->position));
}

int mlt_animation_insert_v0(mlt_animation self, mlt_animation_item item)
{
    if (!self || !item)
        return 1;
    return place_keyframe(self, item, node_at_or_before(self, item->position));
}

int mlt_animation_remove(mlt_animation self, mlt_position position)
{
    if (!self)
        return 1;
    AnimationNode *node = node_at_or_before(self, position);
    if (!node || node->item.position != position)
        return 1;
    if (node->prev)
        node->prev->next = node->next;
    else
        self->nodes = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        self->last = node->prev;
    if (self->nodes)
        self->nodes->item.is_key = 1;
    free_node(node);
    return 0;
}

int mlt_animation_get_item(mlt_animation self, mlt_animation_item item, mlt_position position)
{
    if (!item)
        return 1;
    if (!self || !self->nodes) {
        item->is_key = 0;
        return 1;
    }
    AnimationNode *node = node_at_or_before(self, position);
    if (!node)
        node = self->nodes;
    item->keyframe_type = node->item.keyframe_type;
    item->position = position;
    if (node->item.position == position) {
        item->is_key = 1;
        if (item->property)
            mlt_property_pass_nolock(item->property, node->item.property);
        return 0;
    }
    item->is_key = 0;
    if (item->property) {
        if (position < node->item.position || !node->next)
            mlt_property_pass_nolock(item->property, node->item.property);
        else
            interpolate_between(self, node, node->next, position, item->property);
    }
    return 0;
}

int mlt_animation_next_key(mlt_animation self, mlt_animation_item item, mlt_position position)
{
    if (!self || !item)
        return 1;
    const AnimationNode *node = self->nodes;
    while (node && node->item.position < position)
        node = node->next;
    if (!node)
        return 1;
    fill_item(item, node);
    return 0;
}

int mlt_animation_prev_key(mlt_animation self, mlt_animation_item item, mlt_position position)
{
    if (!self || !item || !self->nodes)
        return 1;
    const AnimationNode *node = node_at_or_before(self, position);
    fill_item(item, node ? node : self->nodes);
    return 0;
}

int mlt_animation_interpolate(mlt_animation self)
{
    if (!self)
        return 1;
    // A computed node takes its value from the keys around it; an outer one copies the nearest.
    for (AnimationNode *node = self->nodes; node; node = node->next) {
        if (node->item.is_key)
            continue;
        const AnimationNode *from = node->prev;
        while (from && !from->item.is_key)
            from = from->prev;
        const AnimationNode *to = node->next;
        while (to && !to->item.is_key)
            to = to->next;
        if (from && to)
            interpolate_between(self, from, to, node->item.position, node->item.property);
        else if (from || to)
            mlt_property_pass_nolock(node->item.property, (from ? from : to)->item.property);
    }
    return 0;
}

mlt_position mlt_animation_get_length(mlt_animation self)
{
    if (!self)
        return 0;
    if (self->length > 0)
        return self->length;
    return self->last ? self->last->item.position : 0;
}

void mlt_animation_set_length(mlt_animation self, mlt_position length)
{
    if (self)
        self->length = length;
}

char *mlt_animation_serialize_cut(mlt_animation self, mlt_position in, mlt_position out)
{
    if (!self)
        return nullptr;
    if (in == -1)
        in = 0;
    if (out == -1)
        out = mlt_animation_get_length(self);
    std::string text;
    mlt_animation_item_s item{0, 0, mlt_property_init(), mlt_keyframe_discrete};
    if (!item.property)
        return nullptr;

    if (self->nodes && in >= self->nodes->item.position) {
        mlt_animation_get_item(self, &item, in);
        item.is_key = 1;
        append_item(text, &item, in);
    }
    mlt_position position = in;
    while (position < out && mlt_animation_next_key(self, &item, position + 1) == 0) {
        if (item.position > out) {
            // The cut ends between keyframes: close it with the value reached at out, so that
            // the cut text plays the same as the range it was cut from.
            mlt_animation_get_item(self, &item, out);
            item.is_key = 1;
        }
        append_item(text, &item, in);
        position = item.position;
    }
    mlt_property_close(item.property);
    return strdup(text.c_str());
}

char *mlt_animation_serialize(mlt_animation self)
{
    char *text = mlt_animation_serialize_cut(self, -1, -1);
    if (!text)
        return nullptr;
    free(self->data);
    self->data = text;
    return strdup(text);
}

void mlt_animation_close(mlt_animation self)
{
    if (!self)
        return;
    clear_nodes(self);
    free(self->data);
    free(self);
}

} // extern "C"
