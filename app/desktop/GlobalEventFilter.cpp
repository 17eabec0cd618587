#include "GlobalEventFilter.h"

#include "NimboSetting.h"

namespace {
const QString kOpenKey = QStringLiteral("open_global_event_filter");
} // namespace

GlobalEventFilter::GlobalEventFilter() = default;

GlobalEventFilter *GlobalEventFilter::getInstance()
{
    static GlobalEventFilter *instance = new GlobalEventFilter();
    return instance;
}

void GlobalEventFilter::open()
{
    NimboSetting::getInstance()->save(kOpenKey, true);
}

void GlobalEventFilter::close()
{
    NimboSetting::getInstance()->save(kOpenKey, false);
}

bool GlobalEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // No interceptor is registered yet, so even an open filter lets every event through.
    return QObject::eventFilter(watched, event);
}
