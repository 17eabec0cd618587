#pragma once

#include "FilterModel.h"

// The frame interpolation that slows a clip down beyond its recorded rate.
class SuperSlowFilterModel : public FilterModel
{
public:
    SuperSlowFilterModel();
    // "isEnabled" (false when missing); the top-level speed and range replace what "para" held
    // for them, 0 when missing.
    explicit SuperSlowFilterModel(const QJsonObject &json);
    SuperSlowFilterModel(const SuperSlowFilterModel &other);

    FilterModel *clone() const override;
    std::shared_ptr<QJsonObject> toJsonObject() const override;

    void setSpeed(double speed);
    double speed() const;
    void setRange(qint64 range);
    qint64 range() const;

private:
    void setIdentity();

    const QString m_speedName = QStringLiteral("super_slow_filter.speed");
    const QString m_rangeName = QStringLiteral("super_slow_filter.range");
};
