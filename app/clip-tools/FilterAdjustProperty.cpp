#include "FilterAdjustProperty.h"

#include "FilterAdjust.h"
#include "FilterModel.h"

#include <algorithm>
#include <cmath>

FilterAdjustProperty::FilterAdjustProperty(QObject *parent)
    : QObject(parent)
{
}

FilterAdjustProperty::FilterAdjustProperty(FilterAdjust *owner, QString title, QString mltName, int style,
                                           double defaultValue, QString trackEventName)
    : QObject(nullptr)
    , m_owner(owner)
    , m_title(std::move(title))
    , m_style(style)
    , m_mltName(std::move(mltName))
    , m_defaultValue(defaultValue)
    , m_trackEventName(std::move(trackEventName))
{
    if (m_owner != nullptr) {
        m_owner->appendProperty(this);
    }
}

QString FilterAdjustProperty::title() const
{
    return m_title;
}

double FilterAdjustProperty::value() const
{
    if (m_owner == nullptr) {
        return 0;
    }
    const std::shared_ptr<FilterModel> model = m_owner->filterModelPtr();
    if (!model) {
        return 0;
    }
    return std::trunc(std::clamp(model->getDouble(m_mltName, 0) * 100, -100.0, 100.0));
}

QString FilterAdjustProperty::mltName() const
{
    return m_mltName;
}

double FilterAdjustProperty::defaultValue() const
{
    return m_defaultValue;
}

QString FilterAdjustProperty::trackEventName() const
{
    return m_trackEventName;
}

int FilterAdjustProperty::style() const
{
    return m_style;
}

void FilterAdjustProperty::updateDouble(double newValue, int step)
{
    const double scaled = std::clamp(newValue / 100, -1.0, 1.0);
    if (m_owner == nullptr) {
        return;
    }
    m_owner->updateDouble(scaled, m_mltName, step);
}
