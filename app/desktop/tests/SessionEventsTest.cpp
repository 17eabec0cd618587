#include "GlobalSignal.h"
#include "GuiTestApp.h"
#include "MacTools.h"
#include "TerminateRequestHandler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <csignal>

namespace {

using testing_support::processEventsUntil;

class SessionEventsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { testing_support::ensureGuiApplication(); }

    GlobalSignalBase *bus() const { return GlobalSignal::getInstance(); }

    QObject m_listener;
};

TEST_F(SessionEventsTest, SleepAndWakeReachTheBus)
{
    QStringList heard;
    QObject::connect(bus(), &GlobalSignalBase::appWillSleep, &m_listener,
                     [&] { heard.append(QStringLiteral("sleep")); });
    QObject::connect(bus(), &GlobalSignalBase::appDidWake, &m_listener, [&] { heard.append(QStringLiteral("wake")); });
    MacTools::getInstance()->onPrepareForSleep(true);
    MacTools::getInstance()->onPrepareForSleep(false);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("sleep"), QStringLiteral("wake")}));
}

TEST_F(SessionEventsTest, UnmountedVolumesAreAnnouncedByTheirCleanPath)
{
    QStringList detached;
    QObject::connect(bus(), &GlobalSignalBase::deviceDetachedNotify, &m_listener,
                     [&](const QString &device) { detached.append(device); });
    MacTools::getInstance()->onMountPointsRemoved(
        {QStringLiteral("/media/user//CAM/"), QStringLiteral("/run/media/user/STICK")});
    EXPECT_EQ(detached, (QStringList{QStringLiteral("/media/user/CAM"), QStringLiteral("/run/media/user/STICK")}));
}

TEST_F(SessionEventsTest, TerminateRequestsBecomeOneOrderlyQuitOnTheMainThread)
{
    TerminateRequestHandler::getInstance();
    QList<bool> quits;
    QObject::connect(bus(), &GlobalSignalBase::quitApp, &m_listener, [&](bool isExiting) { quits.append(isExiting); });

    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGINT), 0);
    // The handlers only queue the request; the quit happens when the event loop runs.
    EXPECT_TRUE(quits.isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return !quits.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, QList<bool>{false});

    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(processEventsUntil([&] { return quits.size() == 2; }));
    EXPECT_EQ(quits, (QList<bool>{false, false}));
}

} // namespace
