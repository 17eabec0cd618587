#include "MountTableWatcher.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Field 5 of a mountinfo line is the mount point.
constexpr int kMountPointField = 4;

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// Blanks, tabs, line breaks and backslashes in paths are written as a backslash and three
// octal digits.
QString unescapeMountPath(const QByteArray &field)
{
    QByteArray path;
    path.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size() && isOctalDigit(field.at(i + 1)) && isOctalDigit(field.at(i + 2))
            && isOctalDigit(field.at(i + 3))) {
            const int value = (field.at(i + 1) - '0') * 64 + (field.at(i + 2) - '0') * 8 + (field.at(i + 3) - '0');
            if (value < 256) {
                path.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        path.append(c);
    }
    return QString::fromUtf8(path);
}
} // namespace

MountTableWatcher::MountTableWatcher(const QString &mountInfoPath, QObject *parent)
    : QObject(parent)
    , m_path(mountInfoPath)
{
    m_mountPoints = readMountPoints();
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &MountTableWatcher::rescan);
    }
}

MountTableWatcher::~MountTableWatcher()
{
    delete m_notifier;
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void MountTableWatcher::rescan()
{
    const QSet<QString> current = readMountPoints();
    QStringList removed;
    for (const QString &mountPoint : std::as_const(m_mountPoints)) {
        if (!current.contains(mountPoint)) {
            removed.append(mountPoint);
        }
    }
    m_mountPoints = current;
    if (!removed.isEmpty()) {
        removed.sort();
        emit mountPointsRemoved(removed);
    }
}

QSet<QString> MountTableWatcher::readMountPoints() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return parseMountPoints(file.readAll());
}

QSet<QString> MountTableWatcher::parseMountPoints(const QByteArray &mountInfo)
{
    QSet<QString> mountPoints;
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > kMountPointField && !fields.at(kMountPointField).isEmpty()) {
            mountPoints.insert(unescapeMountPath(fields.at(kMountPointField)));
        }
    }
    return mountPoints;
}
