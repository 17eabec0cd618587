#include "Startup.h"
#include "TestDataHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>

namespace {

constexpr qint64 kHour = 3600000;

struct StartTimeCase {
    const char *name;
    qint64 offsetFromNow;  // start time minus now
    bool kept;
};

TEST(StartupTest, ProcessStartTimeOutsideTheLastDayBecomesNow)
{
    const qint64 now = 1700000000000;
    const StartTimeCase cases[] = {
        {"two days old", -48 * kHour, false},
        {"one second in the future", 1000, false},
        {"exactly now", 0, false},
        {"23 hours old", -23 * kHour, true},
        {"exactly one day old", -24 * kHour, true},
        {"one day and a millisecond old", -24 * kHour - 1, false},
        {"a millisecond ago", -1, true},
    };
    for (const StartTimeCase &c : cases) {
        const qint64 start = now + c.offsetFromNow;
        EXPECT_EQ(clampStartTime(start, now), c.kept ? start : now) << c.name;
    }
}

class FdLimitTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &m_saved), 0); }
    void TearDown() override { setrlimit(RLIMIT_NOFILE, &m_saved); }

    bool setSoftLimit(rlim_t soft)
    {
        if (m_saved.rlim_max != RLIM_INFINITY && m_saved.rlim_max < soft) {
            return false;
        }
        struct rlimit limits = m_saved;
        limits.rlim_cur = soft;
        return setrlimit(RLIMIT_NOFILE, &limits) == 0;
    }

    rlim_t softLimit() const
    {
        struct rlimit limits {};
        getrlimit(RLIMIT_NOFILE, &limits);
        return limits.rlim_cur;
    }

    struct rlimit m_saved {};
};

TEST_F(FdLimitTest, LowSoftLimitIsRaisedAndAHighOneKept)
{
    if (!setSoftLimit(256) || !setSoftLimit(kMinOpenFiles)) {
        GTEST_SKIP() << "hard open-file limit below " << kMinOpenFiles;
    }
    ASSERT_TRUE(setSoftLimit(256));
    configureFdLimits();
    EXPECT_EQ(softLimit(), kMinOpenFiles);

    if (!setSoftLimit(10240)) {
        GTEST_SKIP() << "hard open-file limit below 10240";
    }
    configureFdLimits();
    EXPECT_EQ(softLimit(), rlim_t(10240));
}

class OldDataFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(m_userData).removeRecursively();
        QDir(m_mediaDb).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_userData));
        QFile marker(m_userData + QStringLiteral("/data.db"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }

    const QString m_userData = testing_support::dataFolder() + QStringLiteral("/user_data");
    const QString m_mediaDb = testing_support::dataFolder() + QStringLiteral("/media_db");
};

TEST_F(OldDataFolderTest, UserDataIsRenamedToMediaDb)
{
    configureBeforeInit();
    EXPECT_FALSE(QFileInfo::exists(m_userData));
    EXPECT_TRUE(QFileInfo::exists(m_mediaDb + QStringLiteral("/data.db")));
}

TEST_F(OldDataFolderTest, BothFoldersStayWhenMediaDbExists)
{
    // Even an empty "media_db" is not replaced.
    ASSERT_TRUE(QDir().mkpath(m_mediaDb));
    configureBeforeInit();
    EXPECT_TRUE(QFileInfo::exists(m_userData + QStringLiteral("/data.db")));
    EXPECT_TRUE(QFileInfo(m_mediaDb).isDir());
    EXPECT_FALSE(QFileInfo::exists(m_mediaDb + QStringLiteral("/data.db")));
}

} // namespace
