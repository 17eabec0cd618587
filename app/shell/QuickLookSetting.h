#pragma once

#include <QObject>

// Reports and toggles the file manager's preview and thumbnail extensions for the user
// interface. This system installs none, so both properties read false and nothing is stored.
class QuickLookSetting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool installed READ installed CONSTANT)
    Q_PROPERTY(bool enable READ enable WRITE setEnable NOTIFY enableChanged)

public:
    explicit QuickLookSetting(QObject *parent = nullptr);

    bool installed() const;
    bool enable() const;
    void setEnable(bool enable);

    Q_INVOKABLE void startQuickLookIfNeeded();

signals:
    void enableChanged();
};
