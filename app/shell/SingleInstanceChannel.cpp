#include "SingleInstanceChannel.h"

#include "StreamLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int kBacklog = 8;
constexpr qint64 kReadChunk = 64 * 1024;

// The address of path; false when the path does not fit a socket address.
bool socketAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray bytes = QFile::encodeName(path);
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || std::size_t(bytes.size()) >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    return true;
}

// A connected stream socket to path, or -1 when nobody listens there.
int connectTo(const QString &path)
{
    sockaddr_un address {};
    if (!socketAddress(path, address)) {
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const QByteArray &data)
{
    qint64 written = 0;
    while (written < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + written, std::size_t(data.size() - written), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += n;
    }
    return true;
}
} // namespace

SingleInstanceChannel::SingleInstanceChannel(const QString &socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(socketPath)
{
}

SingleInstanceChannel::~SingleInstanceChannel()
{
    const QList<int> fds = m_connections.keys();
    for (int fd : fds) {
        closeConnection(fd);
    }
    if (m_listenFd >= 0) {
        delete m_listenNotifier;
        ::close(m_listenFd);
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
}

QString SingleInstanceChannel::defaultSocketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder + QStringLiteral("/qelt-studio.socket");
}

QStringList SingleInstanceChannel::filesFromArguments(const QStringList &arguments)
{
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) {
            continue;
        }
        const QFileInfo info(argument);
        if (info.isFile()) {
            files.append(info.absoluteFilePath());
        }
    }
    return files;
}

QByteArray SingleInstanceChannel::encode(const QStringList &paths)
{
    return QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact);
}

QStringList SingleInstanceChannel::decode(const QByteArray &message)
{
    QStringList paths;
    const QJsonDocument document = QJsonDocument::fromJson(message);
    for (const QJsonValue &value : document.array()) {
        if (value.isString() && !value.toString().isEmpty()) {
            paths.append(value.toString());
        }
    }
    return paths;
}

bool SingleInstanceChannel::handOver(const QString &socketPath, const QStringList &paths)
{
    const int fd = connectTo(socketPath);
    if (fd < 0) {
        return false;
    }
    // The message ends where the connection does.
    const bool sent = writeAll(fd, encode(paths));
    const int error = errno;
    ::close(fd);
    if (!sent) {
        // This start keeps its files then, rather than ending without having handed them on.
        pc_editor::WarnLogger() << "[SingleInstance] hand-over failed:" << QString::fromLocal8Bit(std::strerror(error));
    }
    return sent;
}

bool SingleInstanceChannel::listen()
{
    if (m_listenFd >= 0) {
        return true;
    }
    if (bindAndListen()) {
        return true;
    }
    // A socket file that nobody serves was left by a program that ended without removing it.
    if (errno == EADDRINUSE) {
        const int live = connectTo(m_socketPath);
        if (live >= 0) {
            ::close(live);
        } else {
            ::unlink(QFile::encodeName(m_socketPath).constData());
            if (bindAndListen()) {
                return true;
            }
        }
    }
    pc_editor::WarnLogger() << "[SingleInstance] listen failed:" << QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool SingleInstanceChannel::bindAndListen()
{
    sockaddr_un address {};
    if (!socketAddress(m_socketPath, address)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        // Only the user may connect, also where the folder is shared.
        || ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, kBacklog) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    m_listenFd = fd;
    m_listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &SingleInstanceChannel::onNewConnection);
    return true;
}

bool SingleInstanceChannel::isListening() const
{
    return m_listenFd >= 0;
}

void SingleInstanceChannel::onNewConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;
        }
        auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        m_connections.insert(fd, Connection{notifier, QByteArray()});
        connect(notifier, &QSocketNotifier::activated, this, [this, fd] { onReadable(fd); });
    }
}

void SingleInstanceChannel::onReadable(int fd)
{
    const auto connection = m_connections.find(fd);
    if (connection == m_connections.end()) {
        return;
    }
    char buffer[kReadChunk];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (n <= 0) {
            // The end of the message, or a broken connection whose message is not trusted.
            const QByteArray message = n == 0 ? connection->message : QByteArray();
            closeConnection(fd);
            const QStringList paths = decode(message);
            if (!paths.isEmpty()) {
                receive(paths);
            }
            return;
        }
        connection->message.append(buffer, n);
        if (connection->message.size() > kMaxMessageBytes) {
            pc_editor::WarnLogger() << "[SingleInstance] hand-over too long, dropped";
            closeConnection(fd);
            return;
        }
    }
}

void SingleInstanceChannel::closeConnection(int fd)
{
    const Connection connection = m_connections.take(fd);
    if (connection.notifier != nullptr) {
        connection.notifier->setEnabled(false);
        connection.notifier->deleteLater();
    }
    ::close(fd);
}

void SingleInstanceChannel::receive(const QStringList &paths)
{
    QStringList added;
    for (const QString &path : paths) {
        if (!m_pending.contains(path) && !added.contains(path)) {
            added.append(path);
        }
    }
    if (added.isEmpty()) {
        return;
    }
    m_pending.append(added);
    for (const QString &path : std::as_const(added)) {
        pc_editor::InfoLogger() << "[SingleInstance] file to open:" << path;
    }
    emit openRequested(added);
}

QStringList SingleInstanceChannel::takePending()
{
    return std::exchange(m_pending, {});
}
