#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Collects the Qt messages logged while it exists (from any thread) instead of printing them.
namespace testing_support {

class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();

    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList messages() const;
    // How many captured messages contain text.
    int count(const QString &text) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous;
};

} // namespace testing_support
