#pragma once

#include <QObject>

class QSocketNotifier;

// Turns a request of the system to end the program (SIGTERM, or SIGINT from a terminal) into
// the same orderly quit that the user interface starts: quitApp(false) on the signal bus,
// emitted on the main thread. The signal handler only writes a byte into a pipe; everything
// else happens when the event loop reads it.
class TerminateRequestHandler : public QObject
{
    Q_OBJECT

public:
    // Installs the signal handlers the first time; must be first called on the main thread
    // once the application object exists.
    static TerminateRequestHandler *getInstance();

private:
    TerminateRequestHandler();

    void onRequest();
    static void handleSignal(int signalNumber);

    QSocketNotifier *m_notifier = nullptr;

    // [0] is written by the signal handler, [1] read by the event loop.
    static int s_pipe[2];
};
