#include "EngineLibraryPath.h"

#include <QCoreApplication>
#include <QFileInfo>

QString EngineLibraryPath::mediaFile(const QString &fileName)
{
    if (!QCoreApplication::instance())
        return QString();
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/Media/") + fileName;
    return QFileInfo(path).canonicalFilePath();
}
