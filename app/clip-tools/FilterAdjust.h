#pragma once

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QString>

#include <memory>

class FilterAdjustProperty;
class FilterModel;

// A titled group of sliders over one filter model of a clip, behind the adjust panel. The rows
// are fixed by the constructors of the concrete groups and owned by the group.
class FilterAdjust : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString subTitle READ subTitle NOTIFY subTitleChanged)
    Q_PROPERTY(QQmlListProperty<FilterAdjustProperty> allParameter READ allParameter NOTIFY allParameterChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY iconChanged)
    Q_PROPERTY(QString iconTips READ iconTips NOTIFY iconTipsChanged)

public:
    explicit FilterAdjust(QObject *parent = nullptr);
    ~FilterAdjust() override;

    QString title() const;
    QString subTitle() const;
    QString icon() const;
    QString iconTips() const;
    QQmlListProperty<FilterAdjustProperty> allParameter();
    // The rows in the order they were made.
    const QList<FilterAdjustProperty *> &properties() const;

    Q_INVOKABLE virtual void iconAction();
    // A slider's new value, already scaled to [-1, 1]; step 2 commits, any other step is live.
    virtual void updateDouble(double value, QString mltName, int step);

    std::shared_ptr<FilterModel> filterModelPtr() const;
    // Every row shows the new model's values; the subtitle becomes its "_filterName".
    void setFilterModelPtr(std::shared_ptr<FilterModel> model);
    // Only the first row with that engine key is told.
    void emitValueChangedFor(const QString &mltName) const;

signals:
    void allParameterChanged();
    void titleChanged();
    void iconChanged();
    void subTitleChanged();
    void iconTipsChanged();

protected:
    void setTitle(const QString &title);

private:
    friend class FilterAdjustProperty;
    void appendProperty(FilterAdjustProperty *property);

    QList<FilterAdjustProperty *> m_properties;
    QString m_title;
    QString m_icon;
    QString m_iconTips;
    QString m_subTitle;
    std::shared_ptr<FilterModel> m_filterModel;
};
