#pragma once

#include "FilterModel.h"
#include "FrameCropParameter.h"

// The crop and framing of a clip's picture. Its values are kept twice: in the parameter the
// crop tools read, and as the properties the engine filter receives; the setters keep both.
class FrameCropFilterModel : public FilterModel
{
public:
    FrameCropFilterModel();
    explicit FrameCropFilterModel(FrameCropParameter parameter);
    // The properties come from "para" as stored; the parameter from the top-level keys, with
    // 0.0 for a missing "aspect" or "scale".
    explicit FrameCropFilterModel(const QJsonObject &json);
    FrameCropFilterModel(const FrameCropFilterModel &other);

    FilterModel *clone() const override;
    std::shared_ptr<QJsonObject> toJsonObject() const override;

    // The property becomes a text with two decimals.
    void setAspect(double aspect);
    void setScale(double scale);
    void setTranslate(const std::pair<double, double> &translate);
    double aspect() const { return m_parameter.aspect; }
    double scale() const { return m_parameter.scale; }
    std::pair<double, double> translate() const { return m_parameter.translate; }

private:
    FrameCropParameter m_parameter;
};
