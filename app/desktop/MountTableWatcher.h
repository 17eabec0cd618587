#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QSocketNotifier;

// Watches the process's mount table and reports the mount points that went away. The kernel
// marks the table's file as changed (an exceptional condition for poll()) whenever something
// is mounted or unmounted, so no polling timer is needed.
class MountTableWatcher : public QObject
{
    Q_OBJECT

public:
    explicit MountTableWatcher(const QString &mountInfoPath = QStringLiteral("/proc/self/mountinfo"),
                               QObject *parent = nullptr);
    ~MountTableWatcher() override;

    // Reads the table again and reports what disappeared since the last reading.
    void rescan();

    // The mount points of a mountinfo text, with the kernel's octal escapes undone.
    static QSet<QString> parseMountPoints(const QByteArray &mountInfo);

signals:
    void mountPointsRemoved(const QStringList &mountPoints);

private:
    QSet<QString> readMountPoints() const;

    const QString m_path;
    QSet<QString> m_mountPoints;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
