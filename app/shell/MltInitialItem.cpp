#include "MltInitialItem.h"

#include "NimboSetting.h"
#include "Startup.h"

#include <QtConcurrent>

int MltInitialItem::Init(QApplication *, QQmlApplicationEngine *, QFutureSynchronizer<void> *sync)
{
    const QString performanceSettings =
        NimboSetting::getInstance()->getString(QStringLiteral("PerformanceSettings"), QString());
    QFuture<void> future = QtConcurrent::run(QThreadPool::globalInstance(), [this, performanceSettings] {
        registerEngineServices(performanceSettings, [this] { registerDeflicker(); });
    });
    if (sync != nullptr) {
        sync->addFuture(future);
    }
    return 0;
}

int MltInitialItem::purge()
{
    return 0;
}

void MltInitialItem::registerDeflicker()
{
    ::registerDeflicker();
}
