#include "ImageQualityFilterModel.h"

ImageQualityFilterModel::ImageQualityFilterModel()
{
    setFilterId(QStringLiteral("lumo.json"));
    setFilterType(FilterType::ImageQuality);
}

ImageQualityFilterModel::ImageQualityFilterModel(const QJsonObject &json)
    : FilterModel(json)
{
    setIsEnable(json.value(QStringLiteral("isEnable")).toBool(false));
}

ImageQualityFilterModel::ImageQualityFilterModel(const ImageQualityFilterModel &other)
    : FilterModel(other)
{
    setIsEnable(other.isEnable());
}

FilterModel *ImageQualityFilterModel::clone() const
{
    return new ImageQualityFilterModel(*this);
}

QString ImageQualityFilterModel::path() const
{
    return QStringLiteral("filter/") + QStringLiteral("FT_ImageQuality") + QStringLiteral("/config.json");
}
