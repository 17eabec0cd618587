#include "CommonSignal.h"

#include "InstanceRecord.h"

namespace pc_editor {

namespace {
InstanceRecord<CommonSignal> g_record;
} // namespace

CommonSignal *CommonSignal::getInstance()
{
    return g_record.obtain([] { return new CommonSignal(); });
}

void CommonSignal::refreshDataWhenNoNetwork(const QString &network_request_type)
{
    emit onRefreshDataWhenNoNetwork(network_request_type);
}

} // namespace pc_editor
