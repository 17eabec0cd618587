/*
 * mlt_parser.h -- walks a tree of services and reports each one entered and left.
 *
 * The owner of a parser replaces the callbacks it needs and keeps its own state in the
 * parser's property bag. Each callback returns 0 to go on; a start callback that returns
 * non-zero skips the children of that service, but its end callback still runs.
 */
#ifndef MLT_PARSER_H
#define MLT_PARSER_H

#include "mlt_types.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mlt_parser_s *mlt_parser;

struct mlt_parser_s
{
    /* The parser's properties; the owner's state lives here. */
    struct mlt_properties_s parent;
    int (*on_invalid)(mlt_parser self, mlt_service object);
    int (*on_unknown)(mlt_parser self, mlt_service object);
    int (*on_start_producer)(mlt_parser self, mlt_service object);
    int (*on_end_producer)(mlt_parser self, mlt_service object);
    int (*on_start_playlist)(mlt_parser self, mlt_service object);
    int (*on_end_playlist)(mlt_parser self, mlt_service object);
    int (*on_start_tractor)(mlt_parser self, mlt_service object);
    int (*on_end_tractor)(mlt_parser self, mlt_service object);
    int (*on_start_multitrack)(mlt_parser self, mlt_service object);
    int (*on_end_multitrack)(mlt_parser self, mlt_service object);
    int (*on_start_track)(mlt_parser self);
    int (*on_end_track)(mlt_parser self);
    int (*on_start_filter)(mlt_parser self, mlt_service object);
    int (*on_end_filter)(mlt_parser self, mlt_service object);
    int (*on_start_transition)(mlt_parser self, mlt_service object);
    int (*on_end_transition)(mlt_parser self, mlt_service object);
};

/* A parser whose callbacks do nothing and return 0; null on failure. */
extern mlt_parser mlt_parser_new(void);
extern mlt_properties mlt_parser_properties(mlt_parser self);

/* Visits service and everything below it; the result of the last end callback, or of the
 * single callback for an invalid or unknown service, 0 for other kinds. */
extern int mlt_parser_start(mlt_parser self, mlt_service service);

extern void mlt_parser_close(mlt_parser self);

#ifdef __cplusplus
}
#endif

#endif
