#pragma once

#include "FilterModel.h"

// The picture-quality enhancement of a video clip.
class ImageQualityFilterModel : public FilterModel
{
public:
    ImageQualityFilterModel();
    // "isEnable", false when missing.
    explicit ImageQualityFilterModel(const QJsonObject &json);
    ImageQualityFilterModel(const ImageQualityFilterModel &other);

    FilterModel *clone() const override;
    QString path() const override;

    void setEnable(bool enable) { setIsEnable(enable); }
};
