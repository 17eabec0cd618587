#pragma once

#include <QObject>
#include <QStringList>

class MountTableWatcher;

// The program's link to the desktop session: it passes the system's sleep and wake and the
// unmounting of volumes on to the signal bus. Sleep and wake come from the login manager
// (logind's PrepareForSleep on the system bus), unmounts from the process's mount table.
// Every notification is handled on the main thread.
class MacTools : public QObject
{
    Q_OBJECT

public:
    // Created on first use (start-up does it on the main thread) and never destroyed.
    static MacTools *getInstance();

public slots:
    // start is true just before the system sleeps and false once it has woken.
    void onPrepareForSleep(bool start);
    void onMountPointsRemoved(const QStringList &mountPoints);

private:
    MacTools();

    MountTableWatcher *m_mountTableWatcher = nullptr;
};
