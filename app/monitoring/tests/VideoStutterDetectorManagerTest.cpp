#include "VideoStutterDetectorManager.h"
#include "GuiTestApp.h"
#include "MessageCapture.h"
#include "PreviewTracker.h"
#include "ZKConsumer.h"
#include "ZKDisplayView.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using testing_support::processEventsUntil;

const QString kSeekReport = QStringLiteral("[PreviewTracker] seek spend_time:");
const QString kFirstFrameReport = QStringLiteral("[PreviewTracker] first frame spend_time:");
const QString kFirstShowReport = QStringLiteral("[PreviewTracker] first show spend_time:");

class VideoStutterDetectorManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { testing_support::ensureGuiApplication(); }

    void TearDown() override { manager()->setTarget(nullptr); }

    static VideoStutterDetectorManager *manager() { return VideoStutterDetectorManager::getInstance(); }
};

TEST_F(VideoStutterDetectorManagerTest, OnlyAUserSeekIsTimedUntilItsFirstFrame)
{
    ZKDisplayView view;
    manager()->setTarget(&view);
    ZKConsumer *consumer = view.consumer().get();
    testing_support::MessageCapture capture;

    emit consumer->seekChanged(2, 1);
    EXPECT_EQ(manager()->seekStartTime(), 0);
    emit consumer->frameShowed(100, false);
    EXPECT_EQ(capture.count(kSeekReport), 0);

    emit consumer->seekChanged(1, 0);
    EXPECT_GT(manager()->seekStartTime(), 0);
    emit consumer->frameShowed(200, true);
    emit consumer->frameShowed(201, false);
    EXPECT_EQ(capture.count(kSeekReport), 1);
    EXPECT_EQ(manager()->seekStartTime(), 0);
    EXPECT_EQ(PreviewTracker::getInstance()->seekCount(), 2);
}

TEST_F(VideoStutterDetectorManagerTest, ConsumerSignalsFromItsOwnThreadAreHandledHere)
{
    ZKDisplayView view;
    manager()->setTarget(&view);
    testing_support::MessageCapture capture;
    std::thread engineThread([consumer = view.consumer()] {
        emit consumer->seekChanged(1, 0);
        emit consumer->frameShowed(10, true);
        emit consumer->consumerFrameRenderCost(12.5);
    });
    engineThread.join();
    EXPECT_EQ(capture.count(kSeekReport), 0);
    ASSERT_TRUE(processEventsUntil([&] { return capture.count(kFirstFrameReport) == 1; }));
    EXPECT_EQ(capture.count(kSeekReport), 1);
}

TEST_F(VideoStutterDetectorManagerTest, SettingATargetAgainReplacesTheEarlierConnections)
{
    ZKDisplayView first;
    ZKDisplayView second;
    QObject listener;
    int targetChanges = 0;
    QObject::connect(manager(), &VideoStutterDetectorManager::targetChanged, &listener, [&] { ++targetChanges; });
    manager()->setTarget(&first);
    manager()->setTarget(&first);
    manager()->setTarget(&second);
    manager()->setTarget(&second);
    EXPECT_EQ(targetChanges, 4);
    EXPECT_EQ(manager()->target(), &second);
    EXPECT_EQ(PreviewTracker::getInstance()->displayView(), &second);

    testing_support::MessageCapture capture;
    emit first.firstShowCost(40);
    emit first.consumer()->consumerFrameRenderCost(5);
    EXPECT_EQ(capture.count(kFirstShowReport), 0);
    EXPECT_EQ(capture.count(kFirstFrameReport), 0);
    emit second.firstShowCost(40);
    emit second.consumer()->consumerFrameRenderCost(5);
    EXPECT_EQ(capture.count(kFirstShowReport), 1);
    EXPECT_EQ(capture.count(kFirstFrameReport), 1);
}

TEST_F(VideoStutterDetectorManagerTest, NullTargetIsStoredWithoutConnections)
{
    ZKDisplayView view;
    manager()->setTarget(&view);
    QObject listener;
    int targetChanges = 0;
    QObject::connect(manager(), &VideoStutterDetectorManager::targetChanged, &listener, [&] { ++targetChanges; });
    manager()->setTarget(nullptr);
    EXPECT_EQ(targetChanges, 1);
    EXPECT_EQ(manager()->target(), nullptr);
    EXPECT_EQ(PreviewTracker::getInstance()->displayView(), nullptr);

    testing_support::MessageCapture capture;
    emit view.consumer()->seekChanged(1, 0);
    EXPECT_EQ(manager()->seekStartTime(), 0);
}

} // namespace
