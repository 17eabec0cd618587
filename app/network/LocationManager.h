#pragma once

#include <QObject>
#include <QString>

#include <atomic>

// Where the user is, as far as consent rules go: whether the last known country lies in the EU.
class LocationManager : public QObject
{
    Q_OBJECT

public:
    static LocationManager *getInstance();

    bool isInEURegion() const;

    // An unknown (empty) country counts as EU, so consent rules err on the strict side.
    static bool isEUCountry(const QString &countryCode);

private:
    LocationManager();

    std::atomic<bool> m_inEURegion;
};
