#include "Tools.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <pthread.h>

#include <thread>

namespace {

struct NameCase {
    const char *name;
    QString input;
    QByteArray expected;
};

TEST(ToolsTest, ThreadNamesAreCutToFifteenBytesOnACharacterBoundary)
{
    const NameCase cases[] = {
        {"short", QStringLiteral("main"), QByteArray("main")},
        {"exactly fifteen", QStringLiteral("project.prepare"), QByteArray("project.prepare")},
        {"long ascii", QStringLiteral("project.prepare.worker"), QByteArray("project.prepare")},
        // 14 ASCII bytes, then a three-byte character that would end at byte 17.
        {"multi-byte across the limit", QStringLiteral("abcdefghijklmn") + QChar(0x4E2D),
         QByteArray("abcdefghijklmn")},
        // Five three-byte characters fill exactly fifteen bytes.
        {"multi-byte exactly", QString(5, QChar(0x4E2D)) + QStringLiteral("x"), QString(5, QChar(0x4E2D)).toUtf8()},
    };
    for (const NameCase &c : cases) {
        const QByteArray bytes = Tools::threadNameBytes(c.input);
        EXPECT_EQ(bytes, c.expected) << c.name;
        EXPECT_LE(bytes.size(), 15) << c.name;
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << c.name;
    }
}

TEST(ToolsTest, SetThreadNameNamesTheCallingThread)
{
    char name[16] = {};
    std::thread worker([&name] {
        Tools::setThreadName(QStringLiteral("project.prepare.worker"));
        pthread_getname_np(pthread_self(), name, sizeof name);
    });
    worker.join();
    EXPECT_STREQ(name, "project.prepare");
}

struct SegmentCase {
    qint64 size;
    // Offsets and lengths of the samples that make up the key, in order.
    QList<std::pair<qint64, qint64>> samples;
};

TEST(ToolsTest, SegmentalMd5HashesTheStartMiddleAndEndSamples)
{
    const SegmentCase cases[] = {
        {0, {{0, 0}}},
        {700, {{0, 700}}},
        {2048, {{0, 1024}}},
        {2049, {{0, 1024}, {1023, 1024}}},
        {3072, {{0, 1024}, {1535, 1024}}},
        {3073, {{0, 1024}, {1535, 1024}, {2048, 1024}}},
        {100000, {{0, 1024}, {49999, 1024}, {98975, 1024}}},
    };
    QTemporaryDir folder;
    for (const SegmentCase &c : cases) {
        QByteArray content(c.size, Qt::Uninitialized);
        for (qint64 i = 0; i < c.size; ++i) {
            content[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
        }
        const QString path = folder.filePath(QStringLiteral("clip%1").arg(c.size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        QCryptographicHash expected(QCryptographicHash::Md5);
        for (const auto &[offset, length] : c.samples) {
            expected.addData(content.mid(offset, length));
        }
        EXPECT_EQ(Tools::calFileMD5Segmental(path), QString::fromLatin1(expected.result().toHex())) << c.size;
    }
    EXPECT_EQ(Tools::calFileMD5Segmental(folder.filePath(QStringLiteral("missing"))), QString());
}

} // namespace
