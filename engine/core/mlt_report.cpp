// The host's report callback. It is installed once but read on every report from any thread,
// so it is kept atomic.

#include "mlt_report.h"

#include <atomic>

namespace {

std::atomic<mt_report_event_callback> reportCallback{nullptr};

} // namespace

void SetReportEventPtr(mt_report_event_callback callback)
{
    reportCallback.store(callback, std::memory_order_release);
}

int64_t MTReportEvent(const char *name, mlt_properties info, int64_t a, int64_t b, int64_t c, int64_t d)
{
    const mt_report_event_callback callback = reportCallback.load(std::memory_order_acquire);
    return callback ? callback(name, info, a, b, c, d) : 0;
}

int64_t MTReportDecoderEvent(mlt_properties info)
{
    return MTReportEvent(MT_REPORT_DECODER_EVENT, info, 0, 0, 0, 0);
}

int64_t MTReportEncoderEvent(mlt_properties info)
{
    return MTReportEvent(MT_REPORT_ENCODER_EVENT, info, 0, 0, 0, 0);
}

int64_t MTReportMallocEvent(mlt_properties info)
{
    return MTReportEvent(MT_REPORT_MALLOC_EVENT, info, 0, 0, 0, 0);
}

int64_t MTReportProducerEvent(mlt_properties info, void *, int64_t a, int64_t b, int64_t c, int64_t d)
{
    return MTReportEvent(MT_REPORT_PRODUCER_EVENT, info, a, b, c, d);
}

int64_t MTReportFilterEvent(mlt_properties info, void *, int64_t a, int64_t b, int64_t c, int64_t d)
{
    return MTReportEvent(MT_REPORT_FILTER_EVENT, info, a, b, c, d);
}

int64_t MTReportTransitionEvent(mlt_properties info, void *, int64_t a, int64_t b, int64_t c, int64_t d)
{
    return MTReportEvent(MT_REPORT_TRANSITION_EVENT, info, a, b, c, d);
}

int64_t MTReportVirtualFlightEvent(mlt_properties info, void *, int64_t a, int64_t b, int64_t c, int64_t d)
{
    return MTReportEvent(MT_REPORT_VIRTUAL_FLIGHT_EVENT, info, a, b, c, d);
}
