#pragma once

#include <QFutureSynchronizer>

class QApplication;
class QQmlApplicationEngine;

// One share of the start-up configuration. Items are created and destroyed through shared
// pointers made for their concrete class, so the destructor need not be virtual.
class InitialItem
{
public:
    virtual int Init(QApplication *app, QQmlApplicationEngine *engine, QFutureSynchronizer<void> *sync);
    virtual int purge();

protected:
    InitialItem() = default;
    ~InitialItem() = default;
};
