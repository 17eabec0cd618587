#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The super-slow-motion settings of one video clip, a plain value, with its JSON form.
// Positions are ticks of 1/30000 s.
class SuperSlowInfo
{
public:
    bool enable = false;
    // Length of the slowed part in whole seconds (1, 2, 3, 5, 8; 10000 the whole clip); -1 unset.
    int range = -1;
    // 0 is 0.5, 1 is 0.25, 2 is 0.125; -1 unset.
    int speedLevel = -1;
    // The applied curve as text ("0=1.00;15000=0.25;"); empty when none was applied.
    QString curve;
    // The applied curve: source positions and the speed from there on.
    std::vector<std::pair<qint64, double>> superSlowCurve;
    // The slowed part in clip positions.
    std::pair<qint64, qint64> superSlowRange{0, 0};
    // The anchor the slowed part is centred on; -1 unset.
    qint64 highNightPos = -1;

    // Writes the record into the object, replacing its keys; nothing for a null pointer.
    void fillJsonObject(QJsonObject *json) const;
    // A record from the defaults and the keys present; a missing or unusable key keeps the default.
    static std::shared_ptr<SuperSlowInfo> loadFromJsonObject(const QJsonObject &json);
};
