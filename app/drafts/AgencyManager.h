#pragma once

#include <QObject>
#include <QString>

// The proxy manager: low-resolution copies ("proxies") of camera clips that editing plays
// instead of the originals.
class AgencyManager : public QObject
{
    Q_OBJECT

public:
    static AgencyManager *getInstance();

    // Where the proxy of file is kept: the proxy folder, then md5 (the file's segmental MD5 when
    // md5 is empty), then suffix. Empty when file is empty or missing or suffix is empty.
    static QString generateAgencyPathFor(const QString &file, const QString &md5, const QString &suffix);

private:
    AgencyManager() = default;
};
