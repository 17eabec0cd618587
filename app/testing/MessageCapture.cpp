#include "MessageCapture.h"

#include <QMutexLocker>

namespace testing_support {

namespace {
QMutex g_mutex;
QStringList g_messages;
} // namespace

MessageCapture::MessageCapture()
{
    QMutexLocker locker(&g_mutex);
    g_messages.clear();
    m_previous = qInstallMessageHandler(&MessageCapture::handler);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
}

void MessageCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker locker(&g_mutex);
    g_messages.append(message);
}

QStringList MessageCapture::messages() const
{
    QMutexLocker locker(&g_mutex);
    return g_messages;
}

int MessageCapture::count(const QString &text) const
{
    int found = 0;
    for (const QString &message : messages()) {
        if (message.contains(text)) {
            ++found;
        }
    }
    return found;
}

} // namespace testing_support
