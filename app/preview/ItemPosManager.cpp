#include "ItemPosManager.h"

ItemPosManager *ItemPosManager::instance()
{
    static ItemPosManager *manager = new ItemPosManager();
    return manager;
}

void ItemPosManager::setEngine(QQmlApplicationEngine *engine)
{
    m_engine = engine;
}

QQmlApplicationEngine *ItemPosManager::engine() const
{
    return m_engine;
}
