#pragma once

#include "FilterModel.h"

// The noise reduction the export adds to the drama it builds; never read back from a project.
class DeNoiseFilterModel : public FilterModel
{
public:
    DeNoiseFilterModel();
    // The type field stays 0; the method comes back with "para".
    explicit DeNoiseFilterModel(const QJsonObject &json);
    DeNoiseFilterModel(const DeNoiseFilterModel &other);

    FilterModel *clone() const override;
    QString path() const override;

    // 0 is the "light" method, every other value "basic".
    void setDenoiseType(int type);
    int denoiseType() const { return m_denoiseType; }

private:
    int m_denoiseType = 0;
};
