#include "DeNoiseFilterModel.h"

#include "StreamLogger.h"

DeNoiseFilterModel::DeNoiseFilterModel()
{
    setFilterId(QStringLiteral("lumo.json"));
    setFilterType(FilterType::Denoise);
}

DeNoiseFilterModel::DeNoiseFilterModel(const QJsonObject &json)
    : FilterModel(json)
{
}

DeNoiseFilterModel::DeNoiseFilterModel(const DeNoiseFilterModel &other)
    : FilterModel(other)
    , m_denoiseType(other.m_denoiseType)
{
}

FilterModel *DeNoiseFilterModel::clone() const
{
    return new DeNoiseFilterModel(*this);
}

QString DeNoiseFilterModel::path() const
{
    return QStringLiteral("filter/FT_DeNoise/config.json");
}

void DeNoiseFilterModel::setDenoiseType(int type)
{
    m_denoiseType = type;
    const QString method = type != 0 ? QStringLiteral("basic") : QStringLiteral("light");
    pc_editor::InfoLogger() << "[Compose] denoise_method: " << method;
    set(QStringLiteral("denoise_method"), method);
}
