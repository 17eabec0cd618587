#include "FilterAdjust.h"

#include "FilterAdjustProperty.h"
#include "FilterModel.h"

FilterAdjust::FilterAdjust(QObject *parent)
    : QObject(parent)
{
}

FilterAdjust::~FilterAdjust()
{
    qDeleteAll(m_properties);
}

QString FilterAdjust::title() const
{
    return m_title;
}

void FilterAdjust::setTitle(const QString &title)
{
    m_title = title;
}

QString FilterAdjust::subTitle() const
{
    return m_subTitle;
}

QString FilterAdjust::icon() const
{
    return m_icon;
}

QString FilterAdjust::iconTips() const
{
    return m_iconTips;
}

QQmlListProperty<FilterAdjustProperty> FilterAdjust::allParameter()
{
    return QQmlListProperty<FilterAdjustProperty>(this, &m_properties);
}

const QList<FilterAdjustProperty *> &FilterAdjust::properties() const
{
    return m_properties;
}

void FilterAdjust::appendProperty(FilterAdjustProperty *property)
{
    m_properties.append(property);
}

void FilterAdjust::iconAction() { }

void FilterAdjust::updateDouble(double, QString, int) { }

std::shared_ptr<FilterModel> FilterAdjust::filterModelPtr() const
{
    return m_filterModel;
}

void FilterAdjust::setFilterModelPtr(std::shared_ptr<FilterModel> model)
{
    m_filterModel = std::move(model);
    for (FilterAdjustProperty *property : std::as_const(m_properties)) {
        if (property != nullptr) {
            emit property->valueChanged();
        }
    }
    m_subTitle = m_filterModel ? m_filterModel->getString(QStringLiteral("_filterName")) : QString();
    emit subTitleChanged();
}

void FilterAdjust::emitValueChangedFor(const QString &mltName) const
{
    for (FilterAdjustProperty *property : m_properties) {
        if (property != nullptr && property->mltName() == mltName) {
            emit property->valueChanged();
            return;
        }
    }
}
