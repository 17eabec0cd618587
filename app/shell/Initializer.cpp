#include "Initializer.h"

#include "EngineInitialItem.h"
#include "EventTrackInitialItem.h"
#include "MltInitialItem.h"
#include "SentryInitialItem.h"

void Initializer::Init(QApplication *, QQmlApplicationEngine *)
{
    m_items.append(std::make_shared<EngineInitialItem>());
    m_items.append(std::make_shared<SentryInitialItem>());
    m_items.append(std::make_shared<EventTrackInitialItem>());
    m_items.append(std::make_shared<MltInitialItem>());
}

void Initializer::Run(QApplication *app, QQmlApplicationEngine *engine, QFutureSynchronizer<void> *sync)
{
    for (const std::shared_ptr<InitialItem> &item : std::as_const(m_items)) {
        if (item) {
            item->Init(app, engine, sync);
        }
    }
}

const QList<std::shared_ptr<InitialItem>> &Initializer::items() const
{
    return m_items;
}
