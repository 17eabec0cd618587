// Quit and the window-readiness handlers. A quit ends the process with SIGKILL, so it runs in a
// child process of the test.

#include "GuiTestApp.h"
#include "MessageCapture.h"
#include "NimboDB.h"
#include "NormalCloseMarker.h"
#include "StartupHandlers.h"
#include "StartupState.h"
#include "TestDataHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QSqlDatabase>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

QByteArray readMarker()
{
    QFile file(NormalCloseMarker::path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeMarkerFile(const QByteArray &content)
{
    QDir().mkpath(QFileInfo(NormalCloseMarker::path()).absolutePath());
    QFile file(NormalCloseMarker::path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

const QByteArray kDraftManagerContent =
    R"({"isNormalClosed": false, "openedProject": [{"id": 1, "path": "/drafts/one"}, {"id": 2, "path": "/drafts/two"}]})";

// What a quit from the user interface does in the program: the application and the engine
// exist, the handlers are connected to the bus. With outputLost, what the program printed cannot
// be written out (standard output is a full device).
[[noreturn]] void quitLikeTheProgram(bool isExiting, int trackingState, bool outputLost)
{
    if (outputLost) {
        if (std::freopen("/dev/full", "w", stdout) == nullptr) {
            std::_Exit(4);
        }
        std::fputs("printed before the quit\n", stdout);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int argc = 1;
    char name[] = "qelt-quit-tests";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QQmlApplicationEngine engine;
    startup::application = &app;
    startup::engine = &engine;
    onTrackingStateChanged(trackingState);
    onTriggerQuit(isExiting);
    std::_Exit(3);
}

TEST(NormalCloseMarkerTest, TheMarkerIsExactlyOneIndentedMember)
{
    EXPECT_EQ(NormalCloseMarker::content(), QByteArray("{\n    \"isNormalClosed\": true\n}\n"));
}

TEST(NormalCloseMarkerTest, WritingReplacesTheWholeFile)
{
    writeMarkerFile(kDraftManagerContent);
    ASSERT_TRUE(NormalCloseMarker::write());
    EXPECT_EQ(readMarker(), NormalCloseMarker::content());
    // No temporary file is left beside it.
    const QStringList left = QDir(QFileInfo(NormalCloseMarker::path()).absolutePath())
                                 .entryList({QStringLiteral("project_json.json*")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QStringLiteral("project_json.json")});
}

TEST(NormalCloseMarkerTest, AMarkerThatCannotBeWrittenIsReportedAndChangesNothing)
{
    // A folder in the marker's place cannot be replaced by a file.
    QFile::remove(NormalCloseMarker::path());
    ASSERT_TRUE(QDir().mkpath(NormalCloseMarker::path() + QStringLiteral("/inside")));
    EXPECT_FALSE(NormalCloseMarker::write());
    EXPECT_TRUE(QFileInfo(NormalCloseMarker::path() + QStringLiteral("/inside")).isDir());
    QDir(NormalCloseMarker::path()).removeRecursively();
}

struct QuitCase {
    const char *name;
    bool isExiting;
    int trackingState;
    bool outputLost;
    bool markerWritten;
};

class QuitDeathTest : public ::testing::TestWithParam<QuitCase>
{
};

TEST_P(QuitDeathTest, AQuitKillsTheProcessAndMarksOnlyACleanClose)
{
    // Forked, not started afresh: the child must see this program's data folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    writeMarkerFile(kDraftManagerContent);
    const QuitCase c = GetParam();
    EXPECT_EXIT(quitLikeTheProgram(c.isExiting, c.trackingState, c.outputLost), ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(readMarker(), c.markerWritten ? NormalCloseMarker::content() : kDraftManagerContent);
}

// Subject-tracking mode keeps the draft unsaved but not the marker unwritten; output that could
// not be written out leaves the run marked as not closed normally.
INSTANTIATE_TEST_SUITE_P(Quits, QuitDeathTest,
                         ::testing::Values(QuitCase{"FromTheUserInterface", false, 0, false, true},
                                           QuitCase{"WhileExiting", true, 0, false, true},
                                           QuitCase{"InTrackingMode", false, 1, false, true},
                                           QuitCase{"WithOutputThatCannotBeWritten", false, 0, true, false}),
                         [](const ::testing::TestParamInfo<QuitCase> &info) { return std::string(info.param.name); });

TEST(ReleaseBeforeKillTest, TheLocalDatabaseIsClosedBeforeTheProcessEnds)
{
    testing_support::ensureGuiApplication();
    ASSERT_TRUE(NimboDB::getInstance()->open());
    EXPECT_TRUE(releaseBeforeKill());
    EXPECT_FALSE(QSqlDatabase::database(NimboDB::connectionName(), false).isOpen());
    // Closing twice, or with no connection at all, is harmless.
    EXPECT_TRUE(releaseBeforeKill());
}

TEST(TrackingStateTest, OnlyEnterAndExitSwitchTheDraftSaving)
{
    const std::pair<int, bool> steps[] = {{1, false}, {4, false}, {0, false}, {3, false}, {2, true}, {5, true}, {7, true}, {1, false}, {2, true}};
    for (const auto &[state, saves] : steps) {
        onTrackingStateChanged(state);
        EXPECT_EQ(needSaveDraft(), saves) << state;
    }
}

TEST(MainWindowReadyTest, AnObjectThatIsNoWindowOnlyLogs)
{
    testing_support::ensureGuiApplication();
    testing_support::MessageCapture capture;
    QObject item;
    onMainQMLRootReady(&item, QUrl(QStringLiteral("qrc:/other.qml")));
    onMainQMLRootReady(nullptr, QUrl(QStringLiteral("qrc:/other.qml")));
    EXPECT_EQ(capture.count(QStringLiteral("[Startup] onMainQMLRootReady window is nullptr")), 2);
    EXPECT_EQ(capture.count(QStringLiteral("[Startup] onMainQMLRootReady start")), 0);
}

TEST(MainWindowReadyTest, AMainDocumentWithoutRootLeavesTheEventLoopWithMinusOne)
{
    testing_support::ensureGuiApplication();
    QTimer::singleShot(0, [] { onMainQMLRootReady(nullptr, startup::mainDocumentUrl); });
    EXPECT_EQ(QCoreApplication::exec(), -1);
}

TEST(ClearFocusTest, FocusIsTakenFromEveryItemOfTheTree)
{
    testing_support::ensureGuiApplication();
    QObject holder;
    auto *scope = new QQuickItem();
    scope->setParent(&holder);
    scope->setFlag(QQuickItem::ItemIsFocusScope);
    auto *inner = new QQuickItem(scope);
    inner->setFocus(true);
    ASSERT_EQ(scope->scopedFocusItem(), inner);

    clearAllFocus(&holder);
    EXPECT_FALSE(inner->hasFocus());
    EXPECT_EQ(scope->scopedFocusItem(), nullptr);
    clearAllFocus(nullptr);
}

} // namespace
