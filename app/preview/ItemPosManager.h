#pragma once

#include <QObject>

class QQmlApplicationEngine;

// Finds the positions of user-interface items for the user-guide overlays.
class ItemPosManager : public QObject
{
    Q_OBJECT

public:
    static ItemPosManager *instance();

    void setEngine(QQmlApplicationEngine *engine);
    QQmlApplicationEngine *engine() const;

private:
    ItemPosManager() = default;

    QQmlApplicationEngine *m_engine = nullptr;
};
