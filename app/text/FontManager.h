#pragma once

#include <QObject>
#include <QStringList>

// The fonts the program offers: the system's font families and the font files kept in the
// program's font folder.
class FontManager : public QObject
{
    Q_OBJECT

public:
    static FontManager *getInstance();

    void init();

    QStringList systemFamilies() const;
    QStringList localFamilies() const;

private:
    FontManager() = default;

    void querySystemFonts();
    void registerLocalFonts();

    QStringList m_systemFamilies;
    QStringList m_localFamilies;
};
