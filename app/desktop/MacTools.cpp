#include "MacTools.h"

#include "GlobalSignal.h"
#include "MountTableWatcher.h"
#include "StreamLogger.h"

#include <QDBusConnection>
#include <QDir>

#include <mutex>

namespace {
const char *const kLoginService = "org.freedesktop.login1";
const char *const kLoginPath = "/org/freedesktop/login1";
const char *const kLoginManager = "org.freedesktop.login1.Manager";
} // namespace

MacTools *MacTools::getInstance()
{
    static std::once_flag once;
    static MacTools *instance = nullptr;
    std::call_once(once, [] { instance = new MacTools(); });
    return instance;
}

MacTools::MacTools()
    : m_mountTableWatcher(new MountTableWatcher(QStringLiteral("/proc/self/mountinfo"), this))
{
    connect(m_mountTableWatcher, &MountTableWatcher::mountPointsRemoved, this, &MacTools::onMountPointsRemoved);

    // Without a system bus (a container, a minimal session) sleep and wake go unreported; the
    // rest of the program does not depend on them.
    const bool connected = QDBusConnection::systemBus().connect(
        QString::fromLatin1(kLoginService), QString::fromLatin1(kLoginPath), QString::fromLatin1(kLoginManager),
        QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
    if (!connected) {
        pc_editor::InfoLogger() << "[AppState] no login manager on the system bus: sleep and wake are not reported";
    }
}

void MacTools::onPrepareForSleep(bool start)
{
    if (start) {
        pc_editor::InfoLogger() << "[AppState] WillSleep";
        emit GlobalSignal::getInstance()->appWillSleep();
    } else {
        pc_editor::InfoLogger() << "[AppState] DidWake";
        emit GlobalSignal::getInstance()->appDidWake();
    }
}

void MacTools::onMountPointsRemoved(const QStringList &mountPoints)
{
    for (const QString &mountPoint : mountPoints) {
        emit GlobalSignal::getInstance()->deviceDetachedNotify(QDir::cleanPath(mountPoint));
    }
}
