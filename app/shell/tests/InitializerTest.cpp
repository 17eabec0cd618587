#include "Initializer.h"
#include "BusinessLogger.h"
#include "EngineInitialItem.h"
#include "EventTrackInitialItem.h"
#include "GuiTestApp.h"
#include "ItemPosManager.h"
#include "MltInitialItem.h"
#include "SentryInitialItem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QQmlApplicationEngine>

#include <typeinfo>

namespace {

QList<BusinessLog::Events> launchEvents()
{
    QList<BusinessLog::Events> events;
    for (const BusinessLogInfo &info : BusinessLogger::getInstance()->events(QStringLiteral("APP_LAUNCH"))) {
        events.append(info.event());
    }
    return events;
}

TEST(InitializerTest, StartsEmptyAndInitBuildsTheFourItemsInOrder)
{
    Initializer initializer;
    EXPECT_TRUE(initializer.items().isEmpty());
    initializer.Init(nullptr, nullptr);
    const QList<std::shared_ptr<InitialItem>> &items = initializer.items();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(typeid(*items[0]), typeid(EngineInitialItem));
    EXPECT_EQ(typeid(*items[1]), typeid(SentryInitialItem));
    EXPECT_EQ(typeid(*items[2]), typeid(EventTrackInitialItem));
    EXPECT_EQ(typeid(*items[3]), typeid(MltInitialItem));
}

TEST(InitializerTest, RunDoesTheMainThreadWorkAndLeavesTwoPoolTasksToWaitFor)
{
    testing_support::ensureGuiApplication();
    QQmlApplicationEngine engine;
    const QList<BusinessLog::Events> before = launchEvents();

    Initializer initializer;
    initializer.Init(nullptr, &engine);
    QFutureSynchronizer<void> sync;
    initializer.Run(nullptr, &engine, &sync);

    EXPECT_EQ(ItemPosManager::instance()->engine(), &engine);
    EXPECT_TRUE(engine.importPathList().contains(QStringLiteral("qrc:/")));
    // Crash reporting and the engine registration are the only work left on the pool.
    EXPECT_EQ(sync.futures().size(), 2);
    sync.waitForFinished();
    for (const QFuture<void> &future : sync.futures()) {
        EXPECT_TRUE(future.isFinished());
    }

    const QList<BusinessLog::Events> logged = launchEvents().mid(before.size());
    EXPECT_EQ(logged,
              (QList<BusinessLog::Events>{BusinessLog::Events::INIT_ENGINE, BusinessLog::Events::INIT_EVENT_TRACKER}));
    ItemPosManager::instance()->setEngine(nullptr);
}

} // namespace
