#include "NimboSetting.h"
#include "QuickLookSetting.h"
#include "TestDataHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <functional>
#include <thread>
#include <vector>

namespace {

NimboSetting *settings()
{
    return NimboSetting::getInstance();
}

QString fileText()
{
    QFile file(settings()->fileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(NimboSettingTest, LivesInTheDataFolder)
{
    EXPECT_EQ(settings()->fileName(), testing_support::dataFolder() + QStringLiteral("/setting.ini"));
}

TEST(NimboSettingTest, DefaultUntilSavedThenSavedValueIsOnDisk)
{
    const QString key = QStringLiteral("_showHoverPreview");
    EXPECT_TRUE(settings()->getBool(key, true));
    EXPECT_FALSE(settings()->contains(key));

    settings()->save(key, false);

    EXPECT_TRUE(fileText().contains(QStringLiteral("_showHoverPreview=false"))) << fileText().toStdString();
    EXPECT_FALSE(settings()->getBool(key, true));
    EXPECT_TRUE(settings()->contains(key));
}

TEST(NimboSettingTest, SaveIsVisibleToAnotherReaderAtOnce)
{
    settings()->save(QStringLiteral("key_export_folder"), QStringLiteral("/exports/here"));
    settings()->save(QStringLiteral("ShortcutConfigTypeKey"), 2);

    QSettings other(settings()->fileName(), QSettings::IniFormat);
    EXPECT_EQ(other.value(QStringLiteral("key_export_folder")).toString(), QStringLiteral("/exports/here"));
    EXPECT_EQ(other.value(QStringLiteral("ShortcutConfigTypeKey")).toInt(), 2);
}

struct TypedRead {
    const char *name;
    QVariant stored;  // invalid: the key is never saved
    std::function<QVariant(const QString &)> read;
    QVariant expected;
};

TEST(NimboSettingTest, TypedReadsConvertStoredValuesAndDefaultOnlyWhenAbsent)
{
    const TypedRead cases[] = {
        {"int from text", QStringLiteral("42"), [](const QString &k) { return settings()->getInt(k, 7); }, 42},
        {"int from non-number", QStringLiteral("abc"), [](const QString &k) { return settings()->getInt(k, 7); }, 0},
        {"int absent", QVariant(), [](const QString &k) { return settings()->getInt(k, 7); }, 7},
        {"long long", QStringLiteral("8589934592"),
         [](const QString &k) { return settings()->getLongLong(k, 1); }, qlonglong(8589934592LL)},
        {"double from non-number", QStringLiteral("abc"),
         [](const QString &k) { return settings()->getDouble(k, 1.5); }, 0.0},
        {"double absent", QVariant(), [](const QString &k) { return settings()->getDouble(k, 1.5); }, 1.5},
        {"real", QStringLiteral("2.25"), [](const QString &k) { return settings()->getReal(k, 0); }, 2.25},
        {"float", QStringLiteral("0.5"), [](const QString &k) { return QVariant(settings()->getFloat(k, 0)); },
         QVariant(0.5f)},
        {"bool", true, [](const QString &k) { return settings()->getBool(k, false); }, true},
        {"bool absent", QVariant(), [](const QString &k) { return settings()->getBool(k, true); }, true},
        {"string absent", QVariant(), [](const QString &k) { return settings()->getString(k, QStringLiteral("d")); },
         QStringLiteral("d")},
        {"get absent", QVariant(), [](const QString &k) { return settings()->get(k, QStringLiteral("def")); },
         QStringLiteral("def")},
        {"get stored", QStringLiteral("v"), [](const QString &k) { return settings()->get(k, QStringLiteral("def")); },
         QStringLiteral("v")},
    };
    int index = 0;
    for (const TypedRead &c : cases) {
        const QString key = QStringLiteral("typed_read_%1").arg(index++);
        if (c.stored.isValid()) {
            settings()->save(key, c.stored);
        }
        EXPECT_EQ(c.read(key), c.expected) << c.name;
        EXPECT_EQ(settings()->contains(key), c.stored.isValid()) << c.name;
    }
}

TEST(NimboSettingTest, ConcurrentSavesAndReadsAllReachTheFile)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            const QString key = QStringLiteral("worker_%1").arg(t);
            for (int round = 0; round < kRounds; ++round) {
                settings()->save(key, round);
                settings()->save(QStringLiteral("shared"), t);
                settings()->getInt(QStringLiteral("shared"), -1);
                settings()->contains(key);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    QSettings other(settings()->fileName(), QSettings::IniFormat);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(other.value(QStringLiteral("worker_%1").arg(t)).toInt(), kRounds - 1);
        EXPECT_EQ(settings()->getInt(QStringLiteral("worker_%1").arg(t), -1), kRounds - 1);
    }
    const int shared = other.value(QStringLiteral("shared")).toInt();
    EXPECT_TRUE(shared >= 0 && shared < kThreads);
}

TEST(QuickLookSettingTest, ReportsNothingInstalledAndIgnoresEnabling)
{
    QuickLookSetting setting;
    int changes = 0;
    QObject::connect(&setting, &QuickLookSetting::enableChanged, [&changes] { ++changes; });

    EXPECT_TRUE(setting.setProperty("enable", true));

    EXPECT_FALSE(setting.property("enable").toBool());
    EXPECT_FALSE(setting.property("installed").toBool());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(fileText().contains(QStringLiteral("enable")));
}

} // namespace
