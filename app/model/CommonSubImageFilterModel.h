#pragma once

#include "FilterModel.h"

// Renders a small flat view of a 360-degree clip (the multi-angle preview).
class CommonSubImageFilterModel : public FilterModel
{
public:
    CommonSubImageFilterModel();
    explicit CommonSubImageFilterModel(const QJsonObject &json);
    CommonSubImageFilterModel(const CommonSubImageFilterModel &other);

    FilterModel *clone() const override;
    void syncData(std::shared_ptr<ZKFilter> filter, std::shared_ptr<ZKProfile> profile) const override;

    // A width of 320 and the height that keeps the source's ratio; 180 for sizes that give none.
    void initResolution(int width, int height);
};
