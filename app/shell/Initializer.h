#pragma once

#include <QFutureSynchronizer>
#include <QList>
#include <QObject>

#include <memory>

class InitialItem;
class QApplication;
class QQmlApplicationEngine;

// Runs the start-up items in their fixed order; items that work concurrently leave their
// futures in the synchroniser the caller waits on.
class Initializer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void Init(QApplication *app, QQmlApplicationEngine *engine);
    void Run(QApplication *app, QQmlApplicationEngine *engine, QFutureSynchronizer<void> *sync);

    const QList<std::shared_ptr<InitialItem>> &items() const;

private:
    QList<std::shared_ptr<InitialItem>> m_items;
};
