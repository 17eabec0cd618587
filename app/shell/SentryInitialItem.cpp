#include "SentryInitialItem.h"

#include "CrashTrack.h"
#include "LocationManager.h"
#include "NimboSetting.h"

#include <QtConcurrent>

int SentryInitialItem::Init(QApplication *, QQmlApplicationEngine *, QFutureSynchronizer<void> *sync)
{
    const bool needReport = NimboSetting::getInstance()->getBool(QStringLiteral("needReport"), false);
    const bool inEURegion = LocationManager::getInstance()->isInEURegion();
    QFuture<void> future = QtConcurrent::run(QThreadPool::globalInstance(), [needReport, inEURegion] {
        CrashTrack::setupSentry(needReport && !inEURegion, false);
    });
    if (sync != nullptr) {
        sync->addFuture(future);
    }
    return 0;
}
