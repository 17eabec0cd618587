#pragma once

#include "FilterModel.h"

// A LUT look applied to a clip at a strength in percent. It keeps an enable flag of its own,
// which is what its JSON "isEnable" carries.
class LutRevertModel : public FilterModel
{
public:
    LutRevertModel(const QString &slug, const QString &name, bool enable);
    // "slug", "name", "isEnable" into its own flag (false when missing), "strength" (0 when
    // missing).
    explicit LutRevertModel(const QJsonObject &json);
    LutRevertModel(const LutRevertModel &other);

    FilterModel *clone() const override;
    QString path() const override;
    // Sets "style_factor" from the strength on the new filter, whatever sync says.
    std::shared_ptr<ZKFilter> createZKFilter(std::shared_ptr<ZKProfile> profile, bool canCreate,
                                             bool sync) const override;
    std::shared_ptr<QJsonObject> toJsonObject() const override;

    QString slug() const { return m_slug; }
    QString name() const { return m_name; }
    void setName(QString name) { m_name = std::move(name); }
    int strength() const { return m_strength; }
    void setStrength(int strength);
    // Sets this kind's flag and the base one.
    void setEnable(bool enable);
    // This kind's own flag; hides the base one for callers holding a LutRevertModel.
    bool isEnable() const { return m_enable; }

private:
    void setIdentity();

    QString m_slug;
    QString m_name;
    bool m_enable = false;
    int m_strength = 100;
};
