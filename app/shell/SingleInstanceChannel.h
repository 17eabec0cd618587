#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>

class QSocketNotifier;

// One program per user session. The first start listens on a Unix socket in the runtime
// folder; a later start hands the files of its command line to it and ends. The files of the
// first start's own command line arrive the same way, through openRequested(), once the event
// loop runs. Until something takes them they wait in the pending list, like files the desktop
// hands over before the main window exists.
class SingleInstanceChannel : public QObject
{
    Q_OBJECT

public:
    // The most a hand-over may carry; a longer message is dropped whole.
    static constexpr qint64 kMaxMessageBytes = 1 << 20;

    explicit SingleInstanceChannel(const QString &socketPath, QObject *parent = nullptr);
    // Stops listening and removes the socket file.
    ~SingleInstanceChannel() override;

    // The session's socket: "qelt-studio.socket" in the user's runtime folder.
    static QString defaultSocketPath();

    // The files among a command line's arguments (the program name first), as absolute paths
    // resolved against the current folder; options and missing files are left out.
    static QStringList filesFromArguments(const QStringList &arguments);

    // Sends paths to the program listening on socketPath. True when the whole message went to
    // one, in which case this process should end; false when nobody listens or the message could
    // not be sent, in which case this process keeps the paths.
    static bool handOver(const QString &socketPath, const QStringList &paths);

    // Starts listening, replacing a socket file that no program serves any more.
    bool listen();
    bool isListening() const;

    // Adds paths not already pending, logs each, and emits openRequested with the new ones.
    void receive(const QStringList &paths);
    // The files received so far and not yet taken, in arrival order; takes them.
    QStringList takePending();

    // The hand-over message: a JSON array of path strings, UTF-8.
    static QByteArray encode(const QStringList &paths);
    // The paths of a hand-over message; non-text entries are skipped, anything that is not an
    // array gives none.
    static QStringList decode(const QByteArray &message);

signals:
    void openRequested(const QStringList &paths);

private:
    struct Connection {
        QSocketNotifier *notifier;
        QByteArray message;
    };

    bool bindAndListen();
    void onNewConnection();
    void onReadable(int fd);
    void closeConnection(int fd);

    const QString m_socketPath;
    int m_listenFd = -1;
    QSocketNotifier *m_listenNotifier = nullptr;
    // What each open connection has sent so far, by its descriptor.
    QHash<int, Connection> m_connections;
    QStringList m_pending;
};
