#pragma once

#include "FilterModel.h"

// The neutral-density (long exposure) look of a video clip.
class NdFilterModel : public FilterModel
{
public:
    // Seeds length 85, strength 50 and motion type -1.
    NdFilterModel();
    // "isEnabled", false when missing; the values come from "para" only.
    explicit NdFilterModel(const QJsonObject &json);
    NdFilterModel(const NdFilterModel &other);

    FilterModel *clone() const override;
    QString path() const override;
    // Always filled with the model's values, then pointed at the shader library.
    std::shared_ptr<ZKFilter> createZKFilter(std::shared_ptr<ZKProfile> profile, bool canCreate,
                                             bool sync) const override;
    std::shared_ptr<QJsonObject> toJsonObject() const override;

    void setEnable(bool enable) { setIsEnable(enable); }
    bool enable() const { return isEnable(); }
    void setLength(int length);
    void setStrength(int strength);
    void setMotionType(int motionType);
    // 0 when missing.
    int length() const;
    int strength() const;
    int motionType() const;

private:
    void setIdentity();

    qint64 m_defaultLength = 85;
    qint64 m_defaultStrength = 50;
    qint64 m_defaultMotionType = -1;
};
