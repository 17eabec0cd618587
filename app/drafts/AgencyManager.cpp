#include "AgencyManager.h"

#include "Finder.h"
#include "Tools.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

AgencyManager *AgencyManager::getInstance()
{
    static std::once_flag once;
    static AgencyManager *instance = nullptr;
    std::call_once(once, [] { instance = new AgencyManager(); });
    return instance;
}

QString AgencyManager::generateAgencyPathFor(const QString &file, const QString &md5, const QString &suffix)
{
    if (file.isEmpty() || !QFileInfo::exists(file) || suffix.isEmpty()) {
        return QString();
    }
    const QString key = md5.isEmpty() ? Tools::calFileMD5Segmental(file) : md5;
    return Finder::path(Finder::Agency, true) + QDir::separator() + key + suffix;
}
