#pragma once

#include <QObject>

// The application-wide event filter. It is switched by the setting "open_global_event_filter";
// while switched off every event passes untouched.
class GlobalEventFilter : public QObject
{
    Q_OBJECT

public:
    static GlobalEventFilter *getInstance();

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GlobalEventFilter();
};
