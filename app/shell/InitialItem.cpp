#include "InitialItem.h"

int InitialItem::Init(QApplication *, QQmlApplicationEngine *, QFutureSynchronizer<void> *)
{
    return 0;
}

int InitialItem::purge()
{
    return 0;
}
