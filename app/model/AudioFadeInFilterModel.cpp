#include "AudioFadeInFilterModel.h"

#include "ZKFilter.h"

AudioFadeInFilterModel::AudioFadeInFilterModel()
{
    setFilterId(QStringLiteral("audiofadeinout"));
    setFilterType(FilterType::FadeInOut);
}

AudioFadeInFilterModel::AudioFadeInFilterModel(const QJsonObject &json)
    : FilterModel(json)
{
}

// The copy is enabled, as the base copy leaves it.
AudioFadeInFilterModel::AudioFadeInFilterModel(const AudioFadeInFilterModel &other) = default;

FilterModel *AudioFadeInFilterModel::clone() const
{
    return new AudioFadeInFilterModel(*this);
}

void AudioFadeInFilterModel::syncData(std::shared_ptr<ZKFilter> filter, std::shared_ptr<ZKProfile> profile) const
{
    FilterModel::syncData(filter, profile);
    if (filter)
        filter->set("deploy", 1000);
}

std::shared_ptr<FilterProperty> AudioFadeInFilterModel::fadeIn()
{
    return lazyProperty(QStringLiteral("fade_in"), FilterProperty::Int64, 0);
}

std::shared_ptr<FilterProperty> AudioFadeInFilterModel::fadeOut()
{
    return lazyProperty(QStringLiteral("fade_out"), FilterProperty::Int64, 0);
}
