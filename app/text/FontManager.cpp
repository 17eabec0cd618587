#include "FontManager.h"

#include "Finder.h"
#include "StreamLogger.h"

#include <QDir>
#include <QFontDatabase>

FontManager *FontManager::getInstance()
{
    static FontManager *manager = new FontManager();
    return manager;
}

void FontManager::init()
{
    querySystemFonts();
    // The preset fonts are fetched from the online catalogue, whose client this build does
    // not have yet; the local files are what a previous run downloaded.
    registerLocalFonts();
}

void FontManager::querySystemFonts()
{
    m_systemFamilies = QFontDatabase::families();
}

void FontManager::registerLocalFonts()
{
    const QDir folder(Finder::path(Finder::Font, true));
    const QStringList files = folder.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"),
                                                QStringLiteral("*.ttc"), QStringLiteral("*.otc")},
                                               QDir::Files);
    for (const QString &file : files) {
        const int id = QFontDatabase::addApplicationFont(folder.filePath(file));
        if (id < 0) {
            pc_editor::WarnLogger() << "[FontManager] cannot register font file" << file;
            continue;
        }
        m_localFamilies += QFontDatabase::applicationFontFamilies(id);
    }
}

QStringList FontManager::systemFamilies() const
{
    return m_systemFamilies;
}

QStringList FontManager::localFamilies() const
{
    return m_localFamilies;
}
