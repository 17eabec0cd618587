#include "GuiTestApp.h"
#include "MessageCapture.h"
#include "SingleInstanceChannel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Every openRequested of a channel, in order.
class Requests
{
public:
    explicit Requests(SingleInstanceChannel *channel)
    {
        QObject::connect(channel, &SingleInstanceChannel::openRequested, channel,
                         [this](const QStringList &paths) { m_received.append(paths); });
    }
    qsizetype count() const { return m_received.size(); }
    const QStringList &at(qsizetype i) const { return m_received.at(i); }

private:
    QList<QStringList> m_received;
};

// A Unix stream socket bound to path, as another program would hold it.
int boundSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::ensureGuiApplication(); }

    QString socketPath() const { return m_dir.filePath(QStringLiteral("s.socket")); }

    QTemporaryDir m_dir;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsFilesToTheRunningOne)
{
    SingleInstanceChannel running(socketPath());
    ASSERT_TRUE(running.listen());
    Requests requested(&running);

    const QStringList files = {QStringLiteral("/media/clip one.mp4"), QStringLiteral("/media/照片.jpg")};
    ASSERT_TRUE(SingleInstanceChannel::handOver(socketPath(), files));
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return requested.count() == 1; }));
    EXPECT_EQ(requested.at(0), files);

    // A file already waiting is not handed on twice.
    ASSERT_TRUE(SingleInstanceChannel::handOver(socketPath(), {files.at(0), QStringLiteral("/media/new.mp4")}));
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return requested.count() == 2; }));
    EXPECT_EQ(requested.at(1), QStringList{QStringLiteral("/media/new.mp4")});
    EXPECT_EQ(running.takePending(), files + QStringList{QStringLiteral("/media/new.mp4")});
    EXPECT_TRUE(running.takePending().isEmpty());
}

TEST_F(SingleInstanceTest, ASecondStartOfTheProgramLeavesItsFilesQueuedInTheRunningOne)
{
    // The program finds the running one in its runtime folder.
    QTemporaryDir runtime;
    SingleInstanceChannel running(runtime.filePath(QStringLiteral("qelt-studio.socket")));
    ASSERT_TRUE(running.listen());
    Requests requested(&running);
    const QString clip = m_dir.filePath(QStringLiteral("clip one.mp4"));
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    testing_support::MessageCapture capture;
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(QELT_STUDIO_PROGRAM), {clip});
    // The second start ends by itself once its files are handed over; this loop serves it.
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    ASSERT_TRUE(testing_support::processEventsUntil([&] { return requested.count() == 1; }));
    EXPECT_EQ(capture.count(QStringLiteral("[SingleInstance] file to open:")), 1);
    // Kept until the program takes them, whether or not anything answered openRequested.
    EXPECT_EQ(running.takePending(), QStringList{clip});
}

TEST_F(SingleInstanceTest, AHandOverThatBreaksOffLeavesTheFilesWithTheStart)
{
    // A program that takes the connection and then goes away while the message is still coming.
    const int listener = boundSocket(socketPath());
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // More than the socket buffers hold, so the sender is still writing when the peer closes.
    const QStringList files(64, QStringLiteral("/") + QString(64 * 1024, QLatin1Char('b')));
    std::atomic<int> handedOver{-1};
    std::thread sender([&] { handedOver = SingleInstanceChannel::handOver(socketPath(), files) ? 1 : 0; });
    const int connection = ::accept(listener, nullptr, nullptr);
    char first = 0;
    EXPECT_EQ(::read(connection, &first, 1), 1);
    ::close(connection);
    sender.join();
    ::close(listener);
    EXPECT_EQ(handedOver.load(), 0);
}

TEST_F(SingleInstanceTest, NobodyListeningMeansThisStartIsTheFirst)
{
    EXPECT_FALSE(SingleInstanceChannel::handOver(socketPath(), {QStringLiteral("/a.mp4")}));
}

TEST_F(SingleInstanceTest, ASocketLeftByAKilledProgramIsReplaced)
{
    // Bound and closed without removing the file, as a killed program leaves it.
    const int fd = boundSocket(socketPath());
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(socketPath()));

    SingleInstanceChannel channel(socketPath());
    EXPECT_TRUE(channel.listen());
    EXPECT_TRUE(SingleInstanceChannel::handOver(socketPath(), {}));
}

TEST_F(SingleInstanceTest, ALiveSocketIsNeverTakenOver)
{
    SingleInstanceChannel first(socketPath());
    ASSERT_TRUE(first.listen());
    SingleInstanceChannel second(socketPath());
    EXPECT_FALSE(second.listen());
    Requests requested(&first);
    ASSERT_TRUE(SingleInstanceChannel::handOver(socketPath(), {QStringLiteral("/x.mp4")}));
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return requested.count() == 1; }));
}

TEST_F(SingleInstanceTest, AnOverlongHandOverIsDropped)
{
    SingleInstanceChannel running(socketPath());
    ASSERT_TRUE(running.listen());
    Requests requested(&running);
    const QString huge(int(SingleInstanceChannel::kMaxMessageBytes), QLatin1Char('a'));
    // Written from another thread: the listener reads in this thread's event loop. The writer
    // may see the connection cut; either way nothing arrives.
    std::atomic<bool> written{false};
    std::thread writer([&] {
        SingleInstanceChannel::handOver(socketPath(), {QStringLiteral("/") + huge});
        written = true;
    });
    const bool finished = testing_support::processEventsUntil([&] { return written.load(); });
    writer.join();
    ASSERT_TRUE(finished);
    ASSERT_TRUE(SingleInstanceChannel::handOver(socketPath(), {QStringLiteral("/after.mp4")}));
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return requested.count() >= 1; }));
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0), QStringList{QStringLiteral("/after.mp4")});
}

struct DecodeCase {
    const char *name;
    QByteArray message;
    QStringList paths;
};

TEST(SingleInstanceMessageTest, OnlyTextEntriesOfAnArrayCount)
{
    const DecodeCase cases[] = {
        {"paths", R"(["/a.mp4","/b c.mov"])", {QStringLiteral("/a.mp4"), QStringLiteral("/b c.mov")}},
        {"mixed entries", R"(["/a.mp4", 3, null, {"p": 1}, "", "/b.mp4"])", {QStringLiteral("/a.mp4"), QStringLiteral("/b.mp4")}},
        {"object", R"({"path": "/a.mp4"})", {}},
        {"cut", R"(["/a.mp4)", {}},
        {"empty", "", {}},
    };
    for (const DecodeCase &c : cases) {
        EXPECT_EQ(SingleInstanceChannel::decode(c.message), c.paths) << c.name;
    }
    const QStringList round = {QStringLiteral("/tmp/\"quoted\".mp4"), QStringLiteral("/tmp/ü.jpg")};
    EXPECT_EQ(SingleInstanceChannel::decode(SingleInstanceChannel::encode(round)), round);
}

TEST(SingleInstanceMessageTest, TheCommandLineGivesItsExistingFilesAsAbsolutePaths)
{
    QTemporaryDir dir;
    QFile clip(dir.filePath(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.close();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QStringList files = SingleInstanceChannel::filesFromArguments(
        {QStringLiteral("qelt-studio"), QStringLiteral("clip.mp4"), QStringLiteral("--verbose"), QStringLiteral("missing.mp4"),
         dir.path(), QStringLiteral("-")});
    QDir::setCurrent(previous);
    EXPECT_EQ(files, QStringList{QFileInfo(dir.filePath(QStringLiteral("clip.mp4"))).absoluteFilePath()});
    EXPECT_TRUE(SingleInstanceChannel::filesFromArguments({QStringLiteral("clip.mp4")}).isEmpty()) << "the program name";
}

} // namespace
