#include "SuperSlowInfo.h"

#include <QJsonArray>
#include <QVariant>

namespace {

// A number or a string of digits, as Qt's variant conversion reads it.
qint64 toInt64(const QJsonValue &value)
{
    return value.toVariant().toLongLong();
}

} // namespace

void SuperSlowInfo::fillJsonObject(QJsonObject *json) const
{
    if (!json)
        return;
    json->insert(QStringLiteral("enable"), enable);
    json->insert(QStringLiteral("range"), range);
    json->insert(QStringLiteral("speedLevel"), speedLevel);
    json->insert(QStringLiteral("highNightPos"), highNightPos);
    json->insert(QStringLiteral("superSlowRange"),
                 QJsonObject{{QStringLiteral("start"), superSlowRange.first}, {QStringLiteral("end"), superSlowRange.second}});
    if (!curve.isEmpty())
        json->insert(QStringLiteral("curve"), curve);
    if (!superSlowCurve.empty()) {
        QJsonArray points;
        for (const auto &[position, value] : superSlowCurve)
            points.append(QJsonObject{{QStringLiteral("position"), position}, {QStringLiteral("value"), value}});
        json->insert(QStringLiteral("superSlowCurve"), points);
    }
}

std::shared_ptr<SuperSlowInfo> SuperSlowInfo::loadFromJsonObject(const QJsonObject &json)
{
    auto info = std::make_shared<SuperSlowInfo>();
    if (json.contains(QStringLiteral("enable")))
        info->enable = json.value(QStringLiteral("enable")).toBool();
    if (json.contains(QStringLiteral("range")))
        info->range = json.value(QStringLiteral("range")).toInt();
    if (json.contains(QStringLiteral("speedLevel")))
        info->speedLevel = static_cast<int>(json.value(QStringLiteral("speedLevel")).toDouble());
    if (json.contains(QStringLiteral("highNightPos")))
        info->highNightPos = toInt64(json.value(QStringLiteral("highNightPos")));
    const QJsonValue range = json.value(QStringLiteral("superSlowRange"));
    if (range.isObject()) {
        const QJsonObject ends = range.toObject();
        if (ends.contains(QStringLiteral("start")) && ends.contains(QStringLiteral("end")))
            info->superSlowRange = {toInt64(ends.value(QStringLiteral("start"))), toInt64(ends.value(QStringLiteral("end")))};
    }
    if (json.contains(QStringLiteral("curve")))
        info->curve = json.value(QStringLiteral("curve")).toString();
    for (const QJsonValue &element : json.value(QStringLiteral("superSlowCurve")).toArray()) {
        const QJsonObject point = element.toObject();
        if (!element.isObject() || !point.contains(QStringLiteral("position")) || !point.contains(QStringLiteral("value")))
            continue;
        info->superSlowCurve.emplace_back(toInt64(point.value(QStringLiteral("position"))),
                                          point.value(QStringLiteral("value")).toDouble());
    }
    return info;
}
