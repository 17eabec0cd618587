// The proxy's metadata step through the engine's remuxer, on generated clips: a proxy without
// camera metadata and the camera clip it was made from.

#include "FileProcessor.h"
#include "Finder.h"
#include "GlobalSignal.h"
#include "GuiTestApp.h"
#include "MP4BoxFile.h"
#include "MP4BoxFileStream.h"
#include "MessageCapture.h"
#include "ProxyMetadataRemuxer.h"
#include "TestClips.h"
#include "TestDataHome.h"
#include "Tools.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

using testing_support::processEventsUntil;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The boxes of that type anywhere in the file, as the engine's MP4 box reader finds them.
size_t countBoxes(const QString &path, const char *type)
{
    Mlt::MP4BoxFile root;
    if (root.Parse(std::make_shared<Mlt::MP4BoxFileStream>(path.toStdString(), Mlt::MP4BoxFileStream::kReadMode)) != 0) {
        return 0;
    }
    std::vector<std::shared_ptr<Mlt::MP4Box>> boxes;
    root.FindBox(boxes, type);
    return boxes.size();
}

// The kinds of the file's streams in order ('v', 'a', 'd' for data), read by FFmpeg itself.
std::string streamKinds(const QString &path)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) != 0) {
        return "unreadable";
    }
    std::string kinds;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            switch (format->streams[i]->codecpar->codec_type) {
            case AVMEDIA_TYPE_VIDEO: kinds += 'v'; break;
            case AVMEDIA_TYPE_AUDIO: kinds += 'a'; break;
            case AVMEDIA_TYPE_DATA: kinds += 'd'; break;
            default: kinds += '?'; break;
            }
        }
    }
    avformat_close_input(&format);
    return kinds;
}

class FileProcessorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { testing_support::ensureGuiApplication(); }

    void SetUp() override
    {
        // The composed proxy: picture and sound, no camera metadata.
        m_composed = m_folder.filePath(QStringLiteral("clip.tmp_agency"));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(TestClips::path("va.mp4")), m_composed));
        // The camera clip: the same streams and a camera-metadata track.
        m_source = m_folder.filePath(QStringLiteral("clip.mov"));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(TestClips::path("vam.mov")), m_source));
        m_composedBytes = readFile(m_composed);
        QObject::connect(GlobalSignal::getInstance(), &GlobalSignalBase::metaComplete, &m_listener, [this] {
            ++m_metaCompletes;
            m_resultWhenAnnounced = m_processor.result();
        });
        QObject::connect(&m_processor, &FileProcessor::finished, &m_listener,
                         [this](const QString &path) { m_finished.append(path); });
    }

    QString expectedOutput() const
    {
        return Finder::path(Finder::Agency, false) + QDir::separator() + Tools::calFileMD5Segmental(m_composed)
            + QStringLiteral(".mp4");
    }

    QTemporaryDir m_folder;
    QString m_composed;
    QString m_source;
    QByteArray m_composedBytes;
    ProxyMetadataRemuxer m_remuxer;
    FileProcessor m_processor;
    QObject m_listener;
    int m_metaCompletes = 0;
    int m_resultWhenAnnounced = FileProcessor::kNoResult;
    QStringList m_finished;
};

TEST_F(FileProcessorTest, WithoutARemuxerNothingHappensButTheLogLine)
{
    testing_support::MessageCapture capture;
    m_processor.init(m_composed, m_source, QStringLiteral(".mp4"), nullptr);
    m_processor.process();
    EXPECT_EQ(capture.count(QStringLiteral("path or pmr none!")), 1);
    EXPECT_EQ(m_metaCompletes, 0);
    EXPECT_EQ(m_processor.outputPath(), QString());
}

TEST_F(FileProcessorTest, TheProxyGetsTheCameraMetadataOfItsOriginalBack)
{
    ASSERT_EQ(countBoxes(m_composed, "pzrx"), 0u);
    m_processor.init(m_composed, m_source, QStringLiteral(".mp4"), &m_remuxer);
    QThread thread;
    thread.setObjectName(QStringLiteral("FileProcessor"));
    m_processor.moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, &m_processor, &FileProcessor::process);
    thread.start();

    // The announcement crosses to this thread queued, with the result already recorded.
    ASSERT_TRUE(processEventsUntil([this] { return m_metaCompletes == 1; }));
    thread.quit();
    thread.wait();
    EXPECT_EQ(m_resultWhenAnnounced, 0);
    // Named after the composed proxy's content, not the camera clip's.
    EXPECT_EQ(m_processor.outputPath(), expectedOutput());
    EXPECT_EQ(countBoxes(expectedOutput(), "pzrx"), 1u);

    m_processor.complete();
    EXPECT_EQ(m_finished, QStringList{m_composed});
    EXPECT_FALSE(QFile::exists(expectedOutput()));
    // The proxy in its place keeps its picture and sound and carries the camera's track.
    EXPECT_EQ(countBoxes(m_composed, "pzrx"), 1u);
    EXPECT_EQ(streamKinds(m_composed), "vad");
}

TEST_F(FileProcessorTest, AFailedRemuxKeepsTheComposedProxy)
{
    // Not a movie: the remux cannot read its picture.
    writeFile(m_composed, "not a movie");
    m_composedBytes = readFile(m_composed);
    m_processor.init(m_composed, m_source, QStringLiteral(".mp4"), &m_remuxer);
    m_processor.process();
    EXPECT_LT(m_processor.result(), 0);
    // A failure is announced like a success; complete() tells them apart.
    ASSERT_TRUE(processEventsUntil([this] { return m_metaCompletes == 1; }));

    m_processor.complete();
    EXPECT_EQ(readFile(m_composed), m_composedBytes);
    EXPECT_FALSE(QFile::exists(expectedOutput()));
    EXPECT_EQ(m_finished, QStringList{m_composed});
}

TEST_F(FileProcessorTest, AVanishedSourceClipGivesAnEmptyOutputPathAndKeepsTheProxy)
{
    ASSERT_TRUE(QFile::remove(m_source));
    m_processor.init(m_composed, m_source, QStringLiteral(".mp4"), &m_remuxer);
    m_processor.process();
    EXPECT_EQ(m_processor.outputPath(), QString());
    EXPECT_NE(m_processor.result(), 0);

    m_processor.complete();
    EXPECT_EQ(readFile(m_composed), m_composedBytes);
    EXPECT_EQ(m_finished, QStringList{m_composed});
}

} // namespace
