#pragma once

#include <QMutex>
#include <QString>

// The program's local database "data.db" in the media database folder.
class NimboDB
{
public:
    static NimboDB *getInstance();

    // True when the database is, or becomes, open.
    bool open();

    static QString connectionName();
    static QString databasePath();

private:
    NimboDB() = default;

    QMutex m_mutex;
};
