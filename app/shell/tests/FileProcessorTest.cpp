#include "FileProcessor.h"
#include "Finder.h"
#include "GlobalSignal.h"
#include "GuiTestApp.h"
#include "MessageCapture.h"
#include "ProxyMetadataRemuxerSeam.h"
#include "TestDataHome.h"
#include "Tools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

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

// Writes the output the way a remux would (the picture of the first file, the metadata of the
// second) and completes with the result it is given.
class FakeRemuxer : public ProxyMetadataRemuxerSeam
{
public:
    explicit FakeRemuxer(int result)
        : m_result(result)
    {
    }

    void setRemuxerMode(int mode) override { this->mode = mode; }
    void setRemuxerPath(std::string video, std::string metadata, std::string output) override
    {
        videoPath = QString::fromStdString(video);
        metadataPath = QString::fromStdString(metadata);
        outputPath = QString::fromStdString(output);
    }
    void startWithProgressAndCompletion(void (*progress)(double), void (*completion)(int)) override
    {
        ranOn = QThread::currentThread();
        if (!outputPath.isEmpty()) {
            writeFile(outputPath, readFile(videoPath) + "+" + readFile(metadataPath));
        }
        progress(1.0);
        completion(m_result);
    }

    int mode = 0;
    QString videoPath;
    QString metadataPath;
    QString outputPath;
    QThread *ranOn = nullptr;

private:
    const int m_result;
};

class FileProcessorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { testing_support::ensureGuiApplication(); }

    void SetUp() override
    {
        m_composed = m_folder.filePath(QStringLiteral("clip.tmp_agency"));
        m_source = m_folder.filePath(QStringLiteral("clip.mp4"));
        writeFile(m_composed, "proxy-picture");
        writeFile(m_source, "camera-metadata");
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

TEST_F(FileProcessorTest, RemuxOnItsOwnThreadReplacesTheProxyWhenItSucceeds)
{
    FakeRemuxer remuxer(0);
    m_processor.init(m_composed, m_source, QStringLiteral(".mp4"), &remuxer);
    QThread thread;
    thread.setObjectName(QStringLiteral("FileProcessor"));
    m_processor.moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, &m_processor, &FileProcessor::process);
    thread.start();

    // The announcement crosses to this thread queued, with the result already recorded.
    ASSERT_TRUE(processEventsUntil([this] { return m_metaCompletes == 1; }));
    thread.quit();
    thread.wait();
    EXPECT_EQ(remuxer.ranOn, &thread);
    EXPECT_EQ(m_resultWhenAnnounced, 0);
    EXPECT_EQ(remuxer.mode, 1);
    EXPECT_EQ(remuxer.videoPath, m_composed);
    EXPECT_EQ(remuxer.metadataPath, m_source);
    // Named after the composed proxy's content, not the camera clip's.
    EXPECT_EQ(remuxer.outputPath, expectedOutput());
    EXPECT_EQ(m_processor.outputPath(), expectedOutput());

    m_processor.complete();
    EXPECT_EQ(readFile(m_composed), QByteArray("proxy-picture+camera-metadata"));
    EXPECT_FALSE(QFile::exists(expectedOutput()));
    EXPECT_EQ(m_finished, QStringList{m_composed});
}

TEST_F(FileProcessorTest, FailedRemuxKeepsTheComposedProxy)
{
    struct FailureCase
    {
        const char *name;
        std::unique_ptr<ProxyMetadataRemuxerSeam> remuxer;
        int expectedResult;
    };
    FailureCase cases[] = {
        {"remux error", std::make_unique<FakeRemuxer>(-5), -5},
        {"remuxer not built", std::make_unique<ProxyMetadataRemuxerSeam>(), ProxyMetadataRemuxerSeam::kNotImplemented},
    };
    for (FailureCase &c : cases) {
        FileProcessor processor;
        QStringList finished;
        QObject::connect(&processor, &FileProcessor::finished, [&](const QString &path) { finished.append(path); });
        processor.init(m_composed, m_source, QStringLiteral(".mp4"), c.remuxer.get());
        processor.process();
        EXPECT_EQ(processor.result(), c.expectedResult) << c.name;

        processor.complete();
        EXPECT_EQ(readFile(m_composed), QByteArray("proxy-picture")) << c.name;
        EXPECT_FALSE(QFile::exists(expectedOutput())) << c.name;
        EXPECT_EQ(finished, QStringList{m_composed}) << c.name;
    }
}

TEST_F(FileProcessorTest, VanishedSourceClipGivesAnEmptyOutputPath)
{
    ASSERT_TRUE(QFile::remove(m_source));
    FakeRemuxer remuxer(0);
    m_processor.init(m_composed, m_source, QStringLiteral(".mp4"), &remuxer);
    m_processor.process();
    EXPECT_EQ(remuxer.outputPath, QString());
    EXPECT_EQ(remuxer.metadataPath, m_source);

    m_processor.complete();
    EXPECT_EQ(readFile(m_composed), QByteArray("proxy-picture"));
    EXPECT_EQ(m_finished, QStringList{m_composed});
}

} // namespace
