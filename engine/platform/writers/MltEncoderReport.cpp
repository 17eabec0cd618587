#include "MltEncoderReport.h"

#include "MltPlatformUtils.h"
#include "mlt_properties.h"
#include "mlt_report.h"

namespace MltEncoderReport {

void send(std::initializer_list<Entry> entries)
{
    mlt_properties info = mlt_properties_new();
    if (!info)
        return;
    for (const Entry &entry : entries)
        mlt_properties_set(info, entry.first, entry.second.c_str());
    MTReportEncoderEvent(info);
    mlt_properties_close(info);
}

std::string appUsedMemory()
{
    return std::to_string(MLTAppUsedMemory() / 1048576);
}

} // namespace MltEncoderReport
