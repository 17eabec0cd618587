#include "MetaHelper.h"

#include "mlt_producer.h"
#include "mlt_properties.h"
#include "wrappers/MltProducer.h"

#include <memory>
#include <vector>

namespace {

constexpr const char *kErrorInfo = "metadata_error_info";
// The samples are held as a heap copy of a shared pointer to the serialised records.
using Samples = std::shared_ptr<std::vector<std::string>>;

} // namespace

int MetaHelper::fetchMetadata(Mlt::Producer *producer, char *)
{
    if (!producer || !producer->get_producer())
        return -1;
    const auto *samples = static_cast<const Samples *>(producer->get_data("frame_metadata_check_valid"));
    if (!samples || !*samples || (*samples)->empty()) {
        producer->set(kErrorInfo, "producer缺失metadata");
        return -1;
    }
    return 0;
}

std::string MetaHelper::getErrorInfo(Mlt::Producer *producer)
{
    return producer ? getErrorInfo(producer->get_producer()) : std::string("producer is nullptr");
}

std::string MetaHelper::getErrorInfo(mlt_producer producer)
{
    if (!producer)
        return "producer is nullptr";
    const char *text = mlt_properties_get(mlt_producer_properties(producer), kErrorInfo);
    return text ? std::string(text) : std::string();
}
