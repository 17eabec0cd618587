#pragma once

#include "FilterModel.h"

// The tonal enhancement look of a video clip.
class TonalEnhanceFilterModel : public FilterModel
{
public:
    TonalEnhanceFilterModel();
    // "isEnabled", false when missing; service id and kind are always this kind's.
    explicit TonalEnhanceFilterModel(const QJsonObject &json);
    TonalEnhanceFilterModel(const TonalEnhanceFilterModel &other);

    FilterModel *clone() const override;
    QString path() const override;
    std::shared_ptr<QJsonObject> toJsonObject() const override;

private:
    void setIdentity();
};
