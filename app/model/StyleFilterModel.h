#pragma once

#include "FilterModel.h"

// A look from the filter catalogue applied to a clip, at a strength kept in "style_factor".
// The catalogue resource it was made from is not linked yet: the filter knows the look by its
// slug alone and is created with an empty argument.
class StyleFilterModel : public FilterModel
{
public:
    // A style without a resource: an empty "_filterName", then "style_factor" 0.8.
    StyleFilterModel();
    // "slug" and "isEnable" (false when missing).
    explicit StyleFilterModel(const QJsonObject &json);
    // The slug and the name are taken from the resource, so a copy without one has neither.
    StyleFilterModel(const StyleFilterModel &other);

    FilterModel *clone() const override;
    QString path() const override;
    std::shared_ptr<QJsonObject> toJsonObject() const override;

    // Made as 0.8 when missing; callers change the strength through the pointer.
    std::shared_ptr<FilterProperty> factor();
    QString slug() const { return m_slug; }

private:
    // The name and slug that a missing or incomplete resource leaves.
    void clearResource();

    QString m_slug;
};
