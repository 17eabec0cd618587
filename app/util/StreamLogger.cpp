#include "StreamLogger.h"

namespace pc_editor {

QDebug openLogStream(QtMsgType level)
{
    const QMessageLogger logger(nullptr, 0, nullptr, "default");
    switch (level) {
    case QtInfoMsg:
        return logger.info();
    case QtWarningMsg:
        return logger.warning();
    case QtCriticalMsg:
    case QtFatalMsg:
        return logger.critical();
    case QtDebugMsg:
        break;
    }
    return logger.debug();
}

} // namespace pc_editor
