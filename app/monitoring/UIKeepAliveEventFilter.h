#pragma once

#include <QObject>

// The application event filter through which the performance monitor sees that the user
// interface is alive. It never consumes an event.
class UIKeepAliveEventFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
