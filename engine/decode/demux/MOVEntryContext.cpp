#include "MOVEntryContext.h"

namespace tarvo {

void MOVEntryContext::resize(int count)
{
    records.assign(count > 0 ? size_t(count) : 0, SampleIndexRecord{});
    sampleCount = int(records.size());
}

void MOVEntryContext::clear()
{
    std::string().swap(fileId);
    std::vector<SampleIndexRecord>().swap(records);
    sampleCount = 0;
}

const SampleIndexRecord* MOVEntryContext::record(int index) const
{
    if (index < 0 || size_t(index) >= records.size())
        return nullptr;
    return &records[size_t(index)];
}

} // namespace tarvo
