#include "MessageCapture.h"
#include "StreamLogger.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamLoggerTest, OneStatementIsOneLineWithQuotedValuesAndBareLabels)
{
    testing_support::MessageCapture capture;
    pc_editor::DebugLogger() << "[Startup] registerEncRcc start, encFile:" << QStringLiteral("/r/qml.enc");
    pc_editor::ErrorLogger() << "[Startup] exec result:" << -1 << true;

    const QStringList messages = capture.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0), QStringLiteral("[Startup] registerEncRcc start, encFile: \"/r/qml.enc\""));
    EXPECT_EQ(messages.at(1), QStringLiteral("[Startup] exec result: -1 true"));
}

} // namespace
