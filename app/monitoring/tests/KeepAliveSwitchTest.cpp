#include "MessageCapture.h"
#include "PerfMonitorManager.h"
#include "UIKeepAliveEventFilter.h"

#include <gtest/gtest.h>

namespace {

TEST(KeepAliveSwitchTest, RenderFreezeSwitchesSetAndClearTheMonitorsFlagAfterLogging)
{
    UIKeepAliveEventFilter filter;
    testing_support::MessageCapture capture;
    ASSERT_FALSE(PerfMonitorManager::instance()->isSimulateRenderFreezed());

    ASSERT_TRUE(QMetaObject::invokeMethod(&filter, "setSimulateRenderFreezed"));
    EXPECT_TRUE(PerfMonitorManager::instance()->isSimulateRenderFreezed());
    ASSERT_TRUE(QMetaObject::invokeMethod(&filter, "stopSimulateRenderFreezed"));
    EXPECT_FALSE(PerfMonitorManager::instance()->isSimulateRenderFreezed());

    EXPECT_EQ(capture.messages(),
              (QStringList{QStringLiteral("UIKeepAliveEventFilter setSimulateRenderFreezed..."),
                           QStringLiteral("UIKeepAliveEventFilter stopSimulateRenderFreezed...")}));
    // The blocking switches are reachable from QML too.
    for (const char *method : {"SetSimulateLag()", "SetSimulateFreezed()", "SetSimulateUnresponsive()"}) {
        EXPECT_GE(filter.metaObject()->indexOfMethod(method), 0) << method;
    }
}

} // namespace
