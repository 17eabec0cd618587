#include "CrashTrackHelper.h"
#include "GlobalSignal.h"
#include "MessageCapture.h"

#include <gtest/gtest.h>

namespace {

using pc_editor::CrashTrackHelper;

TEST(CrashTrackHelperTest, OutOfMemoryHooksOnlyLog)
{
    CrashTrackHelper::getInstance();
    testing_support::MessageCapture capture;
    emit GlobalSignal::getInstance()->mockExplicitOomCrash();
    emit GlobalSignal::getInstance()->mockImplicitOomCrash();
    EXPECT_EQ(capture.messages(),
              (QStringList{QStringLiteral("CrashTrackHelper::onMockExplicitOomCrash()"),
                           QStringLiteral("CrashTrackHelper::onMockImplicitOomCrash()")}));
}

struct FaultCase
{
    void (GlobalSignalBase::*signal)();
    const char *report;
};

// Each hook is reached through its bus signal; a build with the sanitizers stops at the fault
// (the undefined-behaviour checks may see an out-of-bounds index first), any other build must
// survive the signal untouched.
TEST(CrashTrackHelperTest, MemoryFaultHooksFaultOnlyWhereTheSanitizerStopsThem)
{
    const FaultCase cases[] = {
        {&GlobalSignalBase::testAsanHeapBufferOverflow, "heap-buffer-overflow|runtime error"},
        {&GlobalSignalBase::testAsanStackBufferOverflow, "stack-buffer-overflow|runtime error"},
        {&GlobalSignalBase::testAsanUseAfterFree, "heap-use-after-free"},
        {&GlobalSignalBase::testAsanDoubleFree, "double-free"},
        {&GlobalSignalBase::testAsanGlobalBufferOverflow, "global-buffer-overflow|runtime error"},
        {&GlobalSignalBase::testAsanUseAfterScope, "stack-use-after-scope"},
    };
    CrashTrackHelper::getInstance();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const FaultCase &c : cases) {
        if (CrashTrackHelper::memoryFaultHooksBuilt()) {
            EXPECT_DEATH((GlobalSignal::getInstance()->*c.signal)(), c.report) << c.report;
        } else {
            testing_support::MessageCapture capture;
            (GlobalSignal::getInstance()->*c.signal)();
            EXPECT_EQ(capture.count(QStringLiteral("memory-fault test not built into this build")), 1) << c.report;
        }
    }
}

} // namespace
