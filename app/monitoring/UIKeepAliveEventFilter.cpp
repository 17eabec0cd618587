#include "UIKeepAliveEventFilter.h"

bool UIKeepAliveEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}
