// The "encoder_event" reports of the export: a dictionary of texts handed to the host's report
// callback. Nothing happens without a callback.
#ifndef MLT_ENCODER_REPORT_H
#define MLT_ENCODER_REPORT_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace MltEncoderReport {

using Entry = std::pair<const char *, std::string>;

void send(std::initializer_list<Entry> entries);

// The process's resident memory in MiB, as the reports give it.
std::string appUsedMemory();

} // namespace MltEncoderReport

#endif
