#include "LocationManager.h"

#include "NimboSetting.h"

#include <QStringList>

#include <mutex>

namespace {
const QStringList kEUCountryCodes = {
    QStringLiteral("AT"), QStringLiteral("BE"), QStringLiteral("BG"), QStringLiteral("HR"), QStringLiteral("CY"),
    QStringLiteral("CZ"), QStringLiteral("DK"), QStringLiteral("EE"), QStringLiteral("FI"), QStringLiteral("FR"),
    QStringLiteral("DE"), QStringLiteral("GR"), QStringLiteral("HU"), QStringLiteral("IE"), QStringLiteral("IT"),
    QStringLiteral("LV"), QStringLiteral("LT"), QStringLiteral("LU"), QStringLiteral("MT"), QStringLiteral("NL"),
    QStringLiteral("PL"), QStringLiteral("PT"), QStringLiteral("RO"), QStringLiteral("SK"), QStringLiteral("SI"),
    QStringLiteral("ES"), QStringLiteral("SE"),
};
} // namespace

LocationManager::LocationManager()
    : m_inEURegion(isEUCountry(NimboSetting::getInstance()->getString(QStringLiteral("countryCode"), QString())))
{
}

LocationManager *LocationManager::getInstance()
{
    static std::once_flag once;
    static LocationManager *instance = nullptr;
    std::call_once(once, [] { instance = new LocationManager(); });
    return instance;
}

bool LocationManager::isInEURegion() const
{
    return m_inEURegion.load();
}

bool LocationManager::isEUCountry(const QString &countryCode)
{
    return countryCode.isEmpty() || kEUCountryCodes.contains(countryCode);
}
