#include "demux/OrderedLRUCache.h"
#include "demux/TarvoMediaInfoCache.h"

#include "TestClips.h"
#include "input/FileIOContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(OrderedLRUCache, EvictsTheLeastRecentlyUsed)
{
    tarvo::OrderedLRUCache<std::string, int> cache(3);
    cache.Put("a", 1);
    cache.Put("b", 2);
    cache.Put("c", 3);
    EXPECT_EQ(cache.Get("a"), 1); // a is now the most recent
    cache.Put("b", 20);           // replaced in place, nothing evicted
    EXPECT_EQ(cache.Size(), 3u);
    cache.Put("d", 4); // c is the least recent now
    EXPECT_FALSE(cache.Contains("c"));
    EXPECT_TRUE(cache.Contains("a"));
    EXPECT_EQ(cache.Get("b"), 20);
    cache.Put("e", 5); // a
    EXPECT_FALSE(cache.Contains("a"));
    EXPECT_EQ(cache.Size(), 3u);
}

TEST(TarvoMediaInfoCache, ByFileId)
{
    TarvoMediaInfoCache& cache = TarvoMediaInfoCache::getInstance();
    EXPECT_EQ(&cache, &TarvoMediaInfoCache::getInstance());
    EXPECT_EQ(cache.get("cache-never-stored"), nullptr);
    EXPECT_EQ(cache.get("cache-never-stored"), nullptr);
    auto first = std::make_shared<MltMediaFileInfo>();
    auto second = std::make_shared<MltMediaFileInfo>();
    cache.add("cache-by-id", first);
    EXPECT_EQ(cache.get("cache-by-id"), first);
    cache.add("cache-by-id", second);
    EXPECT_EQ(cache.get("cache-by-id"), second);
}

TEST(TarvoMediaInfoCache, FiveHundredRecordsThenTheLeastRecentGoes)
{
    TarvoMediaInfoCache& cache = TarvoMediaInfoCache::getInstance();
    const auto id = [](int i) { return "cache-lru-" + std::to_string(i); };
    for (size_t i = 0; i < TarvoMediaInfoCache::kCapacity; ++i)
        cache.add(id(int(i)), std::make_shared<MltMediaFileInfo>());
    const std::shared_ptr<MltMediaFileInfo> kept = cache.get(id(0)); // refreshed: protected
    ASSERT_TRUE(kept);
    cache.add(id(500), std::make_shared<MltMediaFileInfo>());
    EXPECT_EQ(cache.get(id(0)), kept);
    EXPECT_EQ(cache.get(id(1)), nullptr);
    EXPECT_NE(cache.get(id(2)), nullptr);
    cache.add(id(501), std::make_shared<MltMediaFileInfo>());
    EXPECT_EQ(cache.get(id(3)), nullptr); // 2 was just read
    EXPECT_NE(kept, nullptr);             // an evicted record stays valid for its holders
}

namespace {

// Counts how often the cache had to probe the source.
class CountingFile : public tarvo::FileIOContext
{
public:
    explicit CountingFile(const std::string& path, std::shared_ptr<std::atomic<int>> forks = nullptr)
        : FileIOContext(path), forks_(forks ? forks : std::make_shared<std::atomic<int>>(0))
    {
    }
    std::shared_ptr<tarvo::IOContext> Fork() override
    {
        ++*forks_;
        auto fork = std::make_shared<CountingFile>(path(), forks_);
        fork->SetFileID(GetFileID());
        return fork;
    }
    int forks() const { return *forks_; }

private:
    std::shared_ptr<std::atomic<int>> forks_;
};

} // namespace

TEST(TarvoMediaInfoCache, ProbesOnceWithTheCacheAndAgainWithout)
{
    TarvoMediaInfoCache& cache = TarvoMediaInfoCache::getInstance();
    auto source = std::make_shared<CountingFile>(TestClips::path("va.mp4"));
    source->SetFileID("cache-probe-id");
    ASSERT_EQ(source->Open(false), 0);
    ASSERT_EQ(source->Seek(7, SEEK_SET), 0);

    const std::shared_ptr<MltMediaFileInfo> probed = cache.get(source, true);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->videoStreamCount, 1);
    EXPECT_GE(source->forks(), 1);
    const int forksAfterProbe = source->forks();
    EXPECT_EQ(cache.get(source, true), probed);
    EXPECT_EQ(source->forks(), forksAfterProbe);
    EXPECT_EQ(cache.get("cache-probe-id"), probed);

    const std::shared_ptr<MltMediaFileInfo> again = cache.get(source, false);
    ASSERT_TRUE(again);
    EXPECT_NE(again, probed);
    EXPECT_GT(source->forks(), forksAfterProbe);
    EXPECT_EQ(cache.get("cache-probe-id"), again);
    EXPECT_EQ(source->Tell(), 7); // the caller's context is untouched
}

TEST(TarvoMediaInfoCache, UnreadableSourcesAndEmptyIdsAreNotStored)
{
    TarvoMediaInfoCache& cache = TarvoMediaInfoCache::getInstance();
    EXPECT_EQ(cache.get(std::shared_ptr<tarvo::IOContext>(), true), nullptr);

    auto missing = std::make_shared<tarvo::FileIOContext>(TestClips::scratch("cache-missing.mp4"));
    missing->SetFileID("cache-missing-id");
    EXPECT_EQ(cache.get(missing, true), nullptr);
    EXPECT_EQ(cache.get("cache-missing-id"), nullptr);

    auto anonymous = std::make_shared<CountingFile>(TestClips::path("va.mp4"));
    anonymous->SetFileID("");
    ASSERT_TRUE(cache.get(anonymous, true));
    const int forks = anonymous->forks();
    ASSERT_TRUE(cache.get(anonymous, true));
    EXPECT_GT(anonymous->forks(), forks); // probed again: nothing was stored
    EXPECT_EQ(cache.get(""), nullptr);
}

TEST(TarvoMediaInfoCache, ConcurrentProbesOfOneSourceAllGetARecord)
{
    TarvoMediaInfoCache& cache = TarvoMediaInfoCache::getInstance();
    std::atomic<int> valid{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            auto source = std::make_shared<tarvo::FileIOContext>(TestClips::path("va.mp4"));
            source->SetFileID("cache-concurrent-id");
            if (auto info = cache.get(source, true); info && info->videoStreamCount == 1)
                ++valid;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(valid.load(), 4);
    EXPECT_NE(cache.get("cache-concurrent-id"), nullptr);
}
