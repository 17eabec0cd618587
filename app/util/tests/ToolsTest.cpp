#include "Tools.h"

#include <gtest/gtest.h>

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

} // namespace
