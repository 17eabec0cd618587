#include "AppStatusInfo.h"
#include "StartupHandlers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {

// The flag never goes back, so every test that sets it runs in a process of its own.
class AppStatusTest : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(AppStatusTest, QuitPreparationIsSeenByEveryThreadAfterwards)
{
    EXPECT_EXIT(
        {
            bool before = AppStatusInfo::getInstance()->isPreparingExit();
            cleanProvider();
            bool seenElsewhere = false;
            std::thread reader([&] { seenElsewhere = AppStatusInfo::getInstance()->isPreparingExit(); });
            reader.join();
            cleanProvider();
            const bool stillSet = AppStatusInfo::getInstance()->isPreparingExit();
            std::exit(!before && seenElsewhere && stillSet ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(AppStatusTest, QuitEndsTheProcessAtOnce)
{
    for (const bool isExiting : {false, true}) {
        EXPECT_EXIT(onTriggerQuit(isExiting), ::testing::KilledBySignal(SIGKILL), "") << isExiting;
    }
}

TEST(TrackingStateTest, OnlyEnterAndExitSwitchDraftSaving)
{
    struct Step
    {
        int status;
        bool saves;
    };
    const Step steps[] = {{0, true}, {1, false}, {4, false}, {0, false}, {1, false}, {2, true}, {3, true}, {2, true}};
    for (const Step &step : steps) {
        onTrackingStateChanged(step.status);
        EXPECT_EQ(needSaveDraft(), step.saves) << "after status " << step.status;
    }
}

} // namespace
