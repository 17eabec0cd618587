#include "TestDataHome.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace testing_support {

namespace {
const char *const kApplicationName = "qelt-tests";

QTemporaryDir &temporaryHome()
{
    static QTemporaryDir directory;
    return directory;
}

// Runs before main(), so before any settings object is created.
const bool g_prepared = [] {
    qputenv("XDG_DATA_HOME", temporaryHome().path().toLocal8Bit());
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    return true;
}();
} // namespace

QString dataHome()
{
    return temporaryHome().path();
}

QString dataFolder()
{
    return dataHome() + QLatin1Char('/') + QString::fromLatin1(kApplicationName);
}

} // namespace testing_support
