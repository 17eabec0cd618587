/*
 * mlt_parser.cpp -- walks a tree of services and reports each one entered and left.
 */
#include "mlt_parser.h"

#include "internal/FieldStack.h"
#include "mlt_filter.h"
#include "mlt_multitrack.h"
#include "mlt_playlist.h"
#include "mlt_producer.h"
#include "mlt_tractor.h"

#include <cstdlib>

namespace {

int ignoreService(mlt_parser, mlt_service)
{
    return 0;
}

int ignoreTrack(mlt_parser)
{
    return 0;
}

void visitFilters(mlt_parser self, mlt_service service)
{
    const int count = mlt_service_filter_count(service);
    for (int index = 0; index < count; ++index)
        mlt_parser_start(self, mlt_filter_service(mlt_service_filter(service, index)));
}

// Calls start; when it lets the walk go on, visits the children; always calls end.
template <typename Children>
int visit(mlt_parser self, mlt_service service, int (*start)(mlt_parser, mlt_service),
          int (*end)(mlt_parser, mlt_service), Children &&children)
{
    if (start(self, service) == 0)
        children();
    return end(self, service);
}

int visitProducer(mlt_parser self, mlt_service service)
{
    auto producer = reinterpret_cast<mlt_producer>(service);
    if (mlt_producer_is_cut(producer))
        mlt_parser_start(self, mlt_producer_service(mlt_producer_cut_parent(producer)));
    return visit(self, service, self->on_start_producer, self->on_end_producer,
                 [&] { visitFilters(self, service); });
}

int visitPlaylist(mlt_parser self, mlt_service service)
{
    auto playlist = static_cast<mlt_playlist>(reinterpret_cast<mlt_producer>(service)->child);
    return visit(self, service, self->on_start_playlist, self->on_end_playlist, [&] {
        for (int index = 0; index < mlt_playlist_count(playlist); ++index)
            mlt_parser_start(self, mlt_producer_service(mlt_playlist_get_clip(playlist, index)));
        visitFilters(self, service);
    });
}

int visitTractor(mlt_parser self, mlt_service service)
{
    auto tractor = static_cast<mlt_tractor>(reinterpret_cast<mlt_producer>(service)->child);
    return visit(self, service, self->on_start_tractor, self->on_end_tractor, [&] {
        if (mlt_multitrack multitrack = mlt_tractor_multitrack(tractor))
            mlt_parser_start(self, mlt_multitrack_service(multitrack));
        for (mlt_service planted : mlt::internal::fieldStackFromBottom(mlt_tractor_field(tractor)))
            mlt_parser_start(self, planted);
        visitFilters(self, service);
    });
}

int visitMultitrack(mlt_parser self, mlt_service service)
{
    auto multitrack = static_cast<mlt_multitrack>(reinterpret_cast<mlt_producer>(service)->child);
    return visit(self, service, self->on_start_multitrack, self->on_end_multitrack, [&] {
        for (int index = 0; index < mlt_multitrack_count(multitrack); ++index) {
            self->on_start_track(self);
            mlt_parser_start(self, mlt_producer_service(mlt_multitrack_track(multitrack, index)));
            self->on_end_track(self);
        }
        visitFilters(self, service);
    });
}

} // namespace

extern "C" {

mlt_parser mlt_parser_new(void)
{
    auto self = static_cast<mlt_parser>(mlt_zero_alloc(sizeof(struct mlt_parser_s)));
    if (!self)
        return nullptr;
    if (mlt_properties_init(&self->parent, self) != 0) {
        std::free(self);
        return nullptr;
    }
    self->on_invalid = ignoreService;
    self->on_unknown = ignoreService;
    self->on_start_producer = ignoreService;
    self->on_end_producer = ignoreService;
    self->on_start_playlist = ignoreService;
    self->on_end_playlist = ignoreService;
    self->on_start_tractor = ignoreService;
    self->on_end_tractor = ignoreService;
    self->on_start_multitrack = ignoreService;
    self->on_end_multitrack = ignoreService;
    self->on_start_track = ignoreTrack;
    self->on_end_track = ignoreTrack;
    self->on_start_filter = ignoreService;
    self->on_end_filter = ignoreService;
    self->on_start_transition = ignoreService;
    self->on_end_transition = ignoreService;
    return self;
}

mlt_properties mlt_parser_properties(mlt_parser self)
{
    return self ? &self->parent : nullptr;
}

int mlt_parser_start(mlt_parser self, mlt_service service)
{
    if (!self)
        return 0;
    switch (mlt_service_identify(service)) {
    case mlt_service_invalid_type:
        return self->on_invalid(self, service);
    case mlt_service_unknown_type:
        return self->on_unknown(self, service);
    case mlt_service_producer_type:
        return visitProducer(self, service);
    case mlt_service_playlist_type:
        return visitPlaylist(self, service);
    case mlt_service_tractor_type:
        return visitTractor(self, service);
    case mlt_service_multitrack_type:
        return visitMultitrack(self, service);
    case mlt_service_filter_type:
        return visit(self, service, self->on_start_filter, self->on_end_filter,
                     [&] { visitFilters(self, service); });
    case mlt_service_transition_type:
        return visit(self, service, self->on_start_transition, self->on_end_transition,
                     [&] { visitFilters(self, service); });
    default:
        return 0;
    }
}

void mlt_parser_close(mlt_parser self)
{
    if (self)
        mlt_properties_close(&self->parent);
}

} // extern "C"
