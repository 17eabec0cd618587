#include "NimboDB.h"

#include "Finder.h"
#include "StreamLogger.h"

#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>

#include <mutex>

NimboDB *NimboDB::getInstance()
{
    static std::once_flag once;
    static NimboDB *instance = nullptr;
    std::call_once(once, [] { instance = new NimboDB(); });
    return instance;
}

QString NimboDB::connectionName()
{
    return QStringLiteral("nimbo_data");
}

QString NimboDB::databasePath()
{
    return Finder::path(Finder::MediaDb, true) + QStringLiteral("/data.db");
}

bool NimboDB::open()
{
    QMutexLocker locker(&m_mutex);
    QSqlDatabase database = QSqlDatabase::contains(connectionName())
        ? QSqlDatabase::database(connectionName(), false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
    if (database.isOpen()) {
        return true;
    }
    database.setDatabaseName(databasePath());
    if (!database.open()) {
        pc_editor::ErrorLogger() << "[NimboDB] open failed:" << database.lastError().text();
        return false;
    }
    // The tables belong to the subsystems that own them; each creates its own when it is built.
    return true;
}
