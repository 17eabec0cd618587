#pragma once

class QQmlApplicationEngine;

// Finds out which scene-graph back end and render loop the user interface runs on.
class QsgRenderCheck
{
public:
    static QsgRenderCheck *getInstance();

    // False for a null engine, which is not stored.
    bool set_engine(QQmlApplicationEngine *engine);
    QQmlApplicationEngine *engine() const;

private:
    QsgRenderCheck() = default;

    QQmlApplicationEngine *m_engine = nullptr;
};
