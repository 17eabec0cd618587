#pragma once

#include "FilterModel.h"

// The flicker removal the export adds to the drama it builds; never read back from a project.
class DeflickerModel : public FilterModel
{
public:
    DeflickerModel();
    // "isEnabled", false when missing; service id and kind are always this kind's.
    explicit DeflickerModel(const QJsonObject &json);
    DeflickerModel(const DeflickerModel &other);

    FilterModel *clone() const override;
    // Always created and filled, whatever the flags; then pointed at the shader library.
    std::shared_ptr<ZKFilter> createZKFilter(std::shared_ptr<ZKProfile> profile, bool canCreate,
                                             bool sync) const override;
    std::shared_ptr<QJsonObject> toJsonObject() const override;

    void setEnable(bool enable) { setIsEnable(enable); }
    bool enable() const { return isEnable(); }

private:
    void setIdentity();
};
