// Runs the built program on a private X server and reads the order of its start-up lines.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Generous: the program runs under the sanitizers and renders in software.
constexpr int kStartupWaitMs = 180000;
constexpr int kPollMs = 100;

const QString kLoadEnd = QStringLiteral("[Startup] load main.qml end");

// A private X server on a free display, ended with the test.
class PrivateXServer
{
public:
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            return false;
        }
        // -displayfd 1: the server picks a free display and writes its number to standard output.
        m_process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        if (!m_process.waitForStarted()) {
            return false;
        }
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kStartupWaitMs)) {
                return false;
            }
        }
        m_display = QStringLiteral(":") + QString::fromLatin1(m_process.readLine().trimmed());
        return true;
    }

    ~PrivateXServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

struct StartupRun {
    QString stderrText;
    QString logText;
    bool reachedLoadEnd = false;
};

QString readLogs(const QString &folder)
{
    QString text;
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile log(file.filePath());
        if (log.open(QIODevice::ReadOnly)) {
            text += QString::fromUtf8(log.readAll());
        }
    }
    return text;
}

// Starts the program with its own data folder and settings, waits until it has loaded its main
// document (or ended), then ends it.
StartupRun runProgram(const QString &display, const QString &settingsText)
{
    QTemporaryDir home;
    const QString dataFolder = home.path() + QStringLiteral("/qelt-studio");
    QDir().mkpath(dataFolder);
    QFile settings(dataFolder + QStringLiteral("/setting.ini"));
    if (settings.open(QIODevice::WriteOnly)) {
        settings.write(settingsText.toUtf8());
        settings.close();
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    // libxkbcommon hands strndup() a buffer that is not zero-terminated, which is valid but
    // trips the sanitizer's strict string checks; every other check stays on.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (sanitizer.isEmpty() ? QString() : sanitizer + QLatin1Char(':')) + QStringLiteral("strict_string_checks=0"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QELT_STUDIO_PROGRAM), {});
    StartupRun run;
    if (!program.waitForStarted()) {
        return run;
    }
    const QString logFolder = dataFolder + QStringLiteral("/log");
    for (int waited = 0; waited < kStartupWaitMs; waited += kPollMs) {
        if (readLogs(logFolder).contains(kLoadEnd) || program.waitForFinished(kPollMs)) {
            break;
        }
    }
    program.kill();
    program.waitForFinished();
    run.stderrText = QString::fromUtf8(program.readAllStandardError());
    run.logText = readLogs(logFolder);
    run.reachedLoadEnd = run.logText.contains(kLoadEnd);
    return run;
}

// Each line must appear in text, in the given order.
void expectInOrder(const QString &text, const QStringList &lines, const char *where)
{
    qsizetype from = 0;
    for (const QString &line : lines) {
        const qsizetype at = text.indexOf(line, from);
        EXPECT_GE(at, 0) << where << ": missing or out of order: " << line.toStdString();
        if (at >= 0) {
            from = at + line.size();
        }
    }
}

qsizetype positionOf(const QString &text, const QString &line)
{
    return text.indexOf(line);
}

class StartupLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_server.start()) {
            GTEST_SKIP() << "no Xvfb to run the program on";
        }
    }

    void expectCommonStart(const StartupRun &run)
    {
        ASSERT_TRUE(run.reachedLoadEnd) << "stderr:\n" << run.stderrText.toStdString() << "\nlog:\n"
                                        << run.logText.toStdString();
        // Lines written before the program's message handler exists go to Qt's default handler.
        const QStringList early = {
            QStringLiteral("[Startup] preConfigure start"),
            QStringLiteral("[Startup] preConfigure end"),
            QStringLiteral("[Startup] preSetSurfaceFormat start"),
            QStringLiteral("[Startup] preSetSurfaceFormat end"),
            QStringLiteral("[Startup] configureABTestManager init start"),
            QStringLiteral("[Startup] configureABTestManager init end"),
            QStringLiteral("[Startup] registerQMLQrc start"),
            QStringLiteral("[Startup] registerEncRcc end"),
            QStringLiteral("[Startup] registerEncRcc end"),
            QStringLiteral("[Startup] registerEncRcc end"),
            QStringLiteral("[Startup] registerQMLQrc end"),
        };
        expectInOrder(run.stderrText, early, "standard error");
        for (const QString &line : early) {
            EXPECT_FALSE(run.logText.contains(line)) << line.toStdString();
        }
        EXPECT_FALSE(run.stderrText.contains(QStringLiteral("[Startup] initapp start")));
        EXPECT_FALSE(run.stderrText.contains(QStringLiteral("registerEncRcc failed")));
        EXPECT_FALSE(run.logText.contains(QStringLiteral("PopupManager Create failed")));
        EXPECT_FALSE(run.logText.contains(QStringLiteral("failed to load component")));
        expectInOrder(run.logText,
                      {QStringLiteral("[Startup] initapp start"), QStringLiteral("[Startup] initapp end"),
                       QStringLiteral("[Startup] load main.qml start"), kLoadEnd},
                      "log");
    }

    PrivateXServer m_server;
};

TEST_F(StartupLogTest, InlineStartRunsEveryStepInOrder)
{
    const StartupRun run = runProgram(m_server.display(), QString());
    expectCommonStart(run);
    expectInOrder(run.logText,
                  {
                      QStringLiteral("[Startup] initapp end"),
                      QStringLiteral("[Startup] initEngine start"),
                      QStringLiteral("[Startup] configureMlt EventTracker init start"),
                      QStringLiteral("[Startup] configureMlt EventTracker init end"),
                      QStringLiteral("[Startup] configureMlt register start"),
                      QStringLiteral("[Startup] configureMlt register end"),
                      QStringLiteral("[Startup] load main.qml start"),
                  },
                  "log");
}

TEST_F(StartupLogTest, StartUpItemsFinishBeforeTheMainDocumentLoads)
{
    const StartupRun run = runProgram(m_server.display(), QStringLiteral("[General]\nstart_by_initial_item=true\n"));
    expectCommonStart(run);
    const qsizetype initEnd = positionOf(run.logText, QStringLiteral("[Startup] initapp end"));
    const qsizetype loadStart = positionOf(run.logText, QStringLiteral("[Startup] load main.qml start"));
    // The engine registration runs on a pool thread beside the main thread's items, so only
    // each item's own lines have a fixed order.
    expectInOrder(run.logText,
                  {QStringLiteral("[Startup] initEngine start"), QStringLiteral("[Startup] configureMlt EventTracker init start"),
                   QStringLiteral("[Startup] configureMlt EventTracker init end")},
                  "log");
    expectInOrder(run.logText,
                  {QStringLiteral("[Startup] configureMlt register start"), QStringLiteral("[Startup] configureMlt register end")},
                  "log");
    for (const char *line : {"[Startup] initEngine start", "[Startup] configureMlt EventTracker init end",
                             "[Startup] configureMlt register end"}) {
        const qsizetype at = positionOf(run.logText, QString::fromLatin1(line));
        EXPECT_GT(at, initEnd) << line;
        EXPECT_LT(at, loadStart) << line;
    }
}

} // namespace
