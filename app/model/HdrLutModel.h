#pragma once

#include "FilterModel.h"

// One of the built-in LUTs that convert a log or SDR recording to HLG.
class HdrLutModel : public FilterModel
{
public:
    // The slugs of the built-in conversions.
    static const QString FT_StyleKE3logm2HLG;
    static const QString FT_StyleGeneralSDR2HLG;
    static const QString FT_StyleGenerallogm2HLG;

    HdrLutModel(const QString &slug, const QString &name, bool enable);
    // "slug", "name", "isEnable" (false when missing).
    explicit HdrLutModel(const QJsonObject &json);
    // The name is not copied.
    HdrLutModel(const HdrLutModel &other);

    FilterModel *clone() const override;
    QString path() const override;
    std::shared_ptr<QJsonObject> toJsonObject() const override;

    QString slug() const { return m_slug; }

private:
    void setIdentity();

    QString m_slug;
    QString m_name;
};
