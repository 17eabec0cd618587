#pragma once

#include "FilterModel.h"

// The fade in and out of an audio clip's sound; "fade_in" and "fade_out" are flags 0 or 1.
class AudioFadeInFilterModel : public FilterModel
{
public:
    AudioFadeInFilterModel();
    explicit AudioFadeInFilterModel(const QJsonObject &json);
    AudioFadeInFilterModel(const AudioFadeInFilterModel &other);

    FilterModel *clone() const override;
    void syncData(std::shared_ptr<ZKFilter> filter, std::shared_ptr<ZKProfile> profile) const override;

    // Made as 0 when missing; callers change the flag through the pointer.
    std::shared_ptr<FilterProperty> fadeIn();
    std::shared_ptr<FilterProperty> fadeOut();
};
