#pragma once

#include <QDebug>

namespace pc_editor {

// The message stream a log statement writes into: no source position (the program's lines
// carry their own bracketed tags), category "default".
QDebug openLogStream(QtMsgType level);

// A log statement: everything streamed into one temporary becomes one line, handed to the
// installed Qt message handler when the statement ends. Items are separated by blanks; string
// values are quoted, literal labels are not.
template <QtMsgType Level>
class StreamLogger
{
public:
    StreamLogger()
        : m_stream(openLogStream(Level))
    {
    }

    template <typename T>
    StreamLogger &operator<<(const T &value)
    {
        m_stream << value;
        return *this;
    }

private:
    QDebug m_stream;
};

using DebugLogger = StreamLogger<QtDebugMsg>;
using InfoLogger = StreamLogger<QtInfoMsg>;
using WarnLogger = StreamLogger<QtWarningMsg>;
using ErrorLogger = StreamLogger<QtCriticalMsg>;

} // namespace pc_editor
