#include "StartupState.h"

#include <chrono>

namespace startup {

QApplication *application = nullptr;
QQmlApplicationEngine *engine = nullptr;
PerformanceMonitor *performanceMonitor = nullptr;
QObject *windowSizeManager = nullptr;
QObject *popupManager = nullptr;
SingleInstanceChannel *singleInstanceChannel = nullptr;

const QUrl mainDocumentUrl(QStringLiteral("qrc:/qml/Main.qml"));

QFutureSynchronizer<void> futureSynchronizer;
Initializer initializer;

QByteArray qmlBundleBuffer;
QByteArray qmlConfigBundleBuffer;
QByteArray qmlControlsBundleBuffer;

const qint64 startupClockMs =
    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();

} // namespace startup
