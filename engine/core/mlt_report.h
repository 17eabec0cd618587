/*
 * mlt_report.h -- diagnostic events for a host: decoder, encoder and memory incidents and
 * producer, filter, transition and virtual-flight events.
 *
 * The engine raises the events; nothing in the engine listens. A host that wants them installs
 * one callback with SetReportEventPtr after loading the engine, before media work starts. The
 * info object is a property bag of texts and numbers owned by the caller of the report
 * function: a callback that keeps it takes its own reference.
 */
#ifndef MLT_REPORT_H
#define MLT_REPORT_H

#include "mlt_types.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MT_REPORT_DECODER_EVENT "decoder_event"
#define MT_REPORT_ENCODER_EVENT "encoder_event"
#define MT_REPORT_MALLOC_EVENT "malloc_event"
#define MT_REPORT_PRODUCER_EVENT "producer_event"
#define MT_REPORT_FILTER_EVENT "filter_event"
#define MT_REPORT_TRANSITION_EVENT "transition_event"
#define MT_REPORT_VIRTUAL_FLIGHT_EVENT "virtual_flight_event"

typedef int64_t (*mt_report_event_callback)(const char *name, mlt_properties info, int64_t a, int64_t b,
                                            int64_t c, int64_t d);

/* Installs the callback; null removes it. */
extern void SetReportEventPtr(mt_report_event_callback callback);

/* Each returns the callback's result, 0 when none is installed. */
extern int64_t MTReportEvent(const char *name, mlt_properties info, int64_t a, int64_t b, int64_t c, int64_t d);
/* The four values are passed as 0. */
extern int64_t MTReportDecoderEvent(mlt_properties info);
extern int64_t MTReportEncoderEvent(mlt_properties info);
extern int64_t MTReportMallocEvent(mlt_properties info);
/* The second argument is not passed on. */
extern int64_t MTReportProducerEvent(mlt_properties info, void *unused, int64_t a, int64_t b, int64_t c, int64_t d);
extern int64_t MTReportFilterEvent(mlt_properties info, void *unused, int64_t a, int64_t b, int64_t c, int64_t d);
extern int64_t MTReportTransitionEvent(mlt_properties info, void *unused, int64_t a, int64_t b, int64_t c, int64_t d);
extern int64_t MTReportVirtualFlightEvent(mlt_properties info, void *unused, int64_t a, int64_t b, int64_t c,
                                          int64_t d);

#ifdef __cplusplus
}
#endif

#endif
