#include "base/Bundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

using tarvo::Bundle;

struct ReaderState
{
    int frames = 0;
};

TEST(Bundle, ValuesKeepTheirExactType)
{
    Bundle bundle;
    bundle.SetInt("a", 5);
    EXPECT_EQ(5, bundle.GetInt("a"));
    EXPECT_EQ(0.0, bundle.GetDouble("a"));
    EXPECT_EQ(typeid(int64_t), bundle.Type("a"));

    bundle.SetDouble("a", 1.5);
    EXPECT_EQ(0, bundle.GetInt("a"));
    EXPECT_EQ(1.5, bundle.GetDouble("a"));
    EXPECT_EQ(typeid(double), bundle.Type("a"));
    EXPECT_EQ(1u, bundle.Size());
}

TEST(Bundle, EveryKindRoundTrips)
{
    Bundle bundle;
    int target = 0;
    auto state = std::make_shared<ReaderState>();
    bundle.SetString("path", "/clips/a.mp4");
    bundle.SetVoidPtr("context", &target);
    bundle.SetRational("rate", TarvoRational{30000, 1001});
    bundle.Set("state", state);

    EXPECT_EQ("/clips/a.mp4", bundle.GetString("path"));
    EXPECT_EQ(&target, bundle.GetVoidPtr("context"));
    EXPECT_EQ(30000, bundle.GetRational("rate").num);
    EXPECT_EQ(1001, bundle.GetRational("rate").den);
    // Shared, not copied.
    EXPECT_EQ(state, bundle.Get<ReaderState>("state"));
    EXPECT_EQ(nullptr, bundle.Get<int>("state"));
    EXPECT_EQ(typeid(std::shared_ptr<ReaderState>), bundle.Type("state"));
}

TEST(Bundle, MissingOrMismatchedKeysGiveDefaults)
{
    Bundle bundle;
    bundle.SetString("text", "x");
    for (const char* key : {"missing", "text"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(0, bundle.GetInt(key));
        EXPECT_EQ(0.0, bundle.GetDouble(key));
        EXPECT_EQ(nullptr, bundle.GetVoidPtr(key));
        EXPECT_EQ(0, bundle.GetRational(key).num);
        EXPECT_EQ(1, bundle.GetRational(key).den);
        EXPECT_EQ(nullptr, bundle.Get<ReaderState>(key));
    }
    EXPECT_EQ("", bundle.GetString("missing"));
    EXPECT_EQ(typeid(void), bundle.Type("missing"));
    EXPECT_FALSE(bundle.Contains("missing"));
    EXPECT_TRUE(bundle.Contains("text"));
}

TEST(Bundle, KeysRemoveAndClear)
{
    Bundle bundle;
    EXPECT_TRUE(bundle.Keys().empty());
    bundle.SetInt("is_preview", 1);
    bundle.SetInt("proxy_mode", 2);
    bundle.SetInt("max_width", 3840);
    std::vector<std::string> keys = bundle.Keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ((std::vector<std::string>{"is_preview", "max_width", "proxy_mode"}), keys);

    bundle.Remove("proxy_mode");
    bundle.Remove("never_set");
    EXPECT_EQ(2u, bundle.Size());
    EXPECT_FALSE(bundle.Contains("proxy_mode"));
    bundle.Clear();
    EXPECT_EQ(0u, bundle.Size());
    EXPECT_TRUE(bundle.Keys().empty());
}

TEST(Bundle, MergeCopiesAndReplaces)
{
    Bundle target;
    target.SetInt("shared", 1);
    target.SetInt("own", 2);
    Bundle source;
    source.SetDouble("shared", 2.5);
    source.SetString("b", "two");
    source.SetInt("c", 3);

    EXPECT_EQ(3, target.Merge(&source));
    EXPECT_EQ(4u, target.Size());
    EXPECT_EQ(2.5, target.GetDouble("shared"));
    EXPECT_EQ(0, target.GetInt("shared"));
    EXPECT_EQ(2, target.GetInt("own"));
    EXPECT_EQ("two", target.GetString("b"));
    EXPECT_EQ(3u, source.Size());

    EXPECT_EQ(0, target.Merge(&target));
    EXPECT_EQ(0, target.Merge(nullptr));
    EXPECT_EQ(4u, target.Size());
}

TEST(Bundle, CopiesAreIndependentButShareObjects)
{
    auto state = std::make_shared<ReaderState>();
    Bundle original;
    original.SetInt("output_track", 1);
    original.Set("state", state);

    Bundle copy(original);
    original.SetInt("output_track", 2);
    EXPECT_EQ(1, copy.GetInt("output_track"));
    EXPECT_EQ(state, copy.Get<ReaderState>("state"));

    Bundle assigned;
    assigned.SetInt("stale", 9);
    assigned = copy;
    EXPECT_FALSE(assigned.Contains("stale"));
    EXPECT_EQ(1, assigned.GetInt("output_track"));
    assigned = assigned;
    EXPECT_EQ(2u, assigned.Size());
}

TEST(Bundle, OppositeMergesFromTwoThreadsDoNotDeadlock)
{
    Bundle first;
    Bundle second;
    first.SetInt("a", 1);
    second.SetInt("b", 2);
    constexpr int kRounds = 2000;
    std::thread forward([&] {
        for (int i = 0; i < kRounds; ++i)
            first.Merge(&second);
    });
    std::thread backward([&] {
        for (int i = 0; i < kRounds; ++i)
            second.Merge(&first);
    });
    forward.join();
    backward.join();
    EXPECT_EQ(1, first.GetInt("a"));
    EXPECT_EQ(2, first.GetInt("b"));
    EXPECT_EQ(1, second.GetInt("a"));
    EXPECT_EQ(2, second.GetInt("b"));
}

} // namespace
