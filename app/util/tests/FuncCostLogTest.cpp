#include "FuncCostLog.h"
#include "MessageCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// The milliseconds the one cost line of the capture reports; -1 without exactly one such line.
qint64 loggedCost(const testing_support::MessageCapture &capture, const QString &label)
{
    const QRegularExpression line(QStringLiteral("^\\[FuncCostLog\\] %1 (\\d+) ms$").arg(QRegularExpression::escape(label)));
    const QStringList lines = capture.messages().filter(line);
    return lines.size() == 1 ? line.match(lines.front()).captured(1).toLongLong() : -1;
}

TEST(FuncCostLogTest, OneLineWithTheScopesTimeWhenTheScopeEnds)
{
    testing_support::MessageCapture capture;
    {
        const FuncCostLog cost("Clip.cpp:load");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_TRUE(capture.messages().isEmpty());
    }
    EXPECT_GE(loggedCost(capture, QStringLiteral("Clip.cpp:load")), 30);
    EXPECT_EQ(capture.messages().size(), 1);
}

TEST(FuncCostLogTest, AScopeLeftByAnExceptionIsTimedToo)
{
    testing_support::MessageCapture capture;
    const auto timed = [] {
        const FuncCostLog cost("Clip.cpp:fail");
        throw std::runtime_error("failed");
    };
    EXPECT_THROW(timed(), std::runtime_error);
    EXPECT_GE(loggedCost(capture, QStringLiteral("Clip.cpp:fail")), 0);
}

} // namespace
