#pragma once

#include "FilterModel.h"

// The colour correction of footage shot under water; off until the user turns it on.
class UnderWaterFilterModel : public FilterModel
{
public:
    UnderWaterFilterModel();
    // "isEnable", false when missing.
    explicit UnderWaterFilterModel(const QJsonObject &json);
    UnderWaterFilterModel(const UnderWaterFilterModel &other);

    FilterModel *clone() const override;
    QString path() const override;
    std::shared_ptr<QJsonObject> toJsonObject() const override;
};
