#include "QsgRenderCheck.h"

QsgRenderCheck *QsgRenderCheck::getInstance()
{
    static QsgRenderCheck *instance = new QsgRenderCheck();
    return instance;
}

bool QsgRenderCheck::set_engine(QQmlApplicationEngine *engine)
{
    if (engine == nullptr) {
        return false;
    }
    m_engine = engine;
    return true;
}

QQmlApplicationEngine *QsgRenderCheck::engine() const
{
    return m_engine;
}
