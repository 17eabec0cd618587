#include "TerminateRequestHandler.h"

#include "GlobalSignal.h"
#include "StreamLogger.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

int TerminateRequestHandler::s_pipe[2] = {-1, -1};

TerminateRequestHandler *TerminateRequestHandler::getInstance()
{
    static std::once_flag once;
    static TerminateRequestHandler *instance = nullptr;
    std::call_once(once, [] { instance = new TerminateRequestHandler(); });
    return instance;
}

TerminateRequestHandler::TerminateRequestHandler()
{
    // Non-blocking both ways: the handler must never wait, and the reader drains what is there.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, s_pipe) != 0) {
        pc_editor::ErrorLogger() << "[AppState] cannot create the terminate request pipe, errno:" << errno;
        return;
    }
    m_notifier = new QSocketNotifier(s_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminateRequestHandler::onRequest);

    struct sigaction action
    {
    };
    action.sa_handler = &TerminateRequestHandler::handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        if (::sigaction(signalNumber, &action, nullptr) != 0) {
            pc_editor::ErrorLogger() << "[AppState] cannot handle signal" << signalNumber << "errno:" << errno;
        }
    }
}

void TerminateRequestHandler::handleSignal(int signalNumber)
{
    // Only async-signal-safe calls here; errno belongs to the interrupted code.
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[0], &byte, 1);
    errno = savedErrno;
}

void TerminateRequestHandler::onRequest()
{
    // Several requests may have arrived before the loop got here; they make one quit.
    char bytes[16];
    ssize_t count = 0;
    int lastSignal = 0;
    while ((count = ::read(s_pipe[1], bytes, sizeof bytes)) > 0) {
        lastSignal = bytes[count - 1];
    }
    if (lastSignal == 0) {
        return;
    }
    pc_editor::InfoLogger() << "[AppState] terminate request, signal" << lastSignal;
    emit GlobalSignal::getInstance()->quitApp(false);
}
