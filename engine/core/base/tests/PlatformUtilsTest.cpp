#include "base/PlatformUtils.h"
#include "base/ScopeGuard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

bool IsLowerHex(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
}

TEST(GenUUID, HexDigitsThenClockAndUnique)
{
    const std::string first = tarvo::GenUUID();
    const std::string second = tarvo::GenUUID();
    for (const std::string& id : {first, second}) {
        ASSERT_GT(id.size(), 48u) << id;
        EXPECT_TRUE(std::all_of(id.begin(), id.begin() + 48, IsLowerHex)) << id;
        EXPECT_TRUE(std::all_of(id.begin() + 48, id.end(), [](char c) { return std::isdigit(c) != 0; }))
            << id;
    }
    EXPECT_NE(first, second);
}

__int128 Nanoseconds(const timespec& t)
{
    return __int128(t.tv_sec) * 1000000000 + t.tv_nsec;
}

TEST(PthreadGetAbsTime, AddsRelativeTimeAndCarriesNanoseconds)
{
    const timespec relative{1, 999999999};
    timespec before{};
    timespec after{};
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &before);
    EXPECT_EQ(&deadline, pthread_getabstime(&deadline, &relative));
    clock_gettime(CLOCK_REALTIME, &after);

    EXPECT_GE(deadline.tv_nsec, 0);
    EXPECT_LT(deadline.tv_nsec, 1000000000);
    EXPECT_GE(Nanoseconds(deadline), Nanoseconds(before) + Nanoseconds(relative));
    EXPECT_LE(Nanoseconds(deadline), Nanoseconds(after) + Nanoseconds(relative));

    timespec now{};
    pthread_getabstime(&now, nullptr);
    EXPECT_LT(now.tv_nsec, 1000000000);
    EXPECT_EQ(nullptr, pthread_getabstime(nullptr, &relative));
}

TEST(PthreadHandles, NullHelpers)
{
    pthread_t thread = pthread_self();
    EXPECT_TRUE(pthread_is_not_null(thread));
    EXPECT_FALSE(pthread_is_null(thread));
    pthread_set_null(thread);
    EXPECT_TRUE(pthread_is_null(thread));
    EXPECT_FALSE(pthread_is_not_null(thread));
}

std::string KernelThreadName()
{
    char name[16] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(SetThreadName, KernelGetsFifteenBytesLogsKeepAll)
{
    const struct
    {
        std::string name;
        std::string kernel;
    } cases[] = {
        {"short", "short"},
        {"tarvo.decoder.worker-7", "tarvo.decoder.w"},
        // Byte 15 falls inside a two-byte character: the cut backs off before it.
        {"abcdefghijklmn\xc3\xa9x", "abcdefghijklmn"},
    };
    for (const auto& c : cases) {
        std::string kernel;
        std::string full;
        std::thread([&] {
            tarvo::SetThreadName(c.name);
            kernel = KernelThreadName();
            full = tarvo::GetThreadName();
        }).join();
        EXPECT_EQ(c.kernel, kernel);
        EXPECT_EQ(c.name, full);
    }
}

TEST(GetCurrentThreadId, StablePerThreadDistinctAcrossThreads)
{
    void* const main_id = tarvo::GetCurrentThreadId();
    EXPECT_NE(nullptr, main_id);
    EXPECT_EQ(main_id, tarvo::GetCurrentThreadId());

    // Both threads stay alive until both have read their ids, so ids cannot be reused.
    std::latch both_read(2);
    std::vector<void*> ids(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            ids[i] = tarvo::GetCurrentThreadId();
            both_read.arrive_and_wait();
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(main_id, ids[0]);
    EXPECT_NE(main_id, ids[1]);
}

// A file made beside its target is a normal file of the user's (0666 less the umask), under a
// name of its own for each call, and never one that exists already.
TEST(CreateSiblingFile, MakesANewFileBesideTheTargetWithTheUsersMode)
{
    char folderName[] = "/tmp/sibling-XXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const std::string folder = folderName;
    const std::string target = folder + "/movie.mp4";
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        const mode_t previous = ::umask(mask);
        std::string first;
        std::string second;
        const int a = tarvo::CreateSiblingFile(target, first);
        const int b = tarvo::CreateSiblingFile(target, second);
        ::umask(previous);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        EXPECT_NE(first, second);
        EXPECT_EQ(std::filesystem::path(first).parent_path(), std::filesystem::path(folder));
        EXPECT_EQ(first.rfind(target, 0), 0u) << first;
        struct stat status = {};
        ASSERT_EQ(::fstat(a, &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
        EXPECT_EQ(status.st_size, 0);
        ::close(a);
        ::close(b);
    }
    std::filesystem::remove_all(folder);
    std::string unused;
    EXPECT_EQ(tarvo::CreateSiblingFile(folder + "/gone/movie.mp4", unused), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(ScopeGuard, EntersAtOnceExitsAtScopeEndAlsoOnException)
{
    std::vector<std::string> events;
    {
        tarvo::ScopeGuard guard([&] { events.push_back("enter"); }, [&] { events.push_back("exit"); });
        events.push_back("body");
    }
    EXPECT_EQ((std::vector<std::string>{"enter", "body", "exit"}), events);

    events.clear();
    try {
        tarvo::ScopeGuard guard([&] { events.push_back("enter"); }, [&] { events.push_back("exit"); });
        throw std::runtime_error("fail");
    } catch (const std::runtime_error&) {
        events.push_back("caught");
    }
    EXPECT_EQ((std::vector<std::string>{"enter", "exit", "caught"}), events);
}

TEST(ScopeGuard, EmptyFunctionIsRejectedBeforeEntering)
{
    int entered = 0;
    EXPECT_THROW(tarvo::ScopeGuard([&] { ++entered; }, nullptr), std::invalid_argument);
    EXPECT_THROW(tarvo::ScopeGuard(nullptr, [] {}), std::invalid_argument);
    EXPECT_EQ(0, entered);
}

} // namespace
