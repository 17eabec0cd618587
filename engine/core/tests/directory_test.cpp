// The search-folder table: storing folders, resolving relative names and shortening full ones.
#include "mlt_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DirectoryTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("qelt-directory-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "a");
        fs::create_directories(root_ / "b");
        fs::create_directories(root_ / "c");
        std::ofstream(root_ / "b" / "f") << "b";
        std::ofstream(root_ / "c" / "f") << "c";
        directory_ = mlt_directory_new();
        ASSERT_NE(directory_, nullptr);
    }

    void TearDown() override
    {
        mlt_directory_close(directory_);
        fs::remove_all(root_);
    }

    std::string Folder(const char *name) const { return (root_ / name).string() + "/"; }

    // What a slot holds, seen through the short name of a path below it.
    std::string SlotSeenBy(const std::string &path) const
    {
        const char *rest = mlt_directory_shortname(directory_, path.c_str());
        return path.substr(0, rest - path.c_str());
    }

    fs::path root_;
    mlt_directory directory_ = nullptr;
};

TEST_F(DirectoryTest, SetStoresFoldersThatFit)
{
    const std::string fits(1022, 'x');    // 1023 with the slash
    const std::string tooLong(1023, 'y'); // 1024 with the slash
    const struct
    {
        int slot;
        const char *path;
        const char *probe;   // a path whose folder part shows what the slot holds
        const char *visible; // the folder the probe finds afterwards ("" for none)
    } cases[] = {
        {2, "/x", "/x/f", "/x/"},
        {2, "/x/", "/x/f", "/x/"},
        {7, "/seven", "/seven/f", ""},
        {-1, "/minus", "/minus/f", ""},
        {3, "", "/f", ""},
        {4, fits.c_str(), nullptr, nullptr},
        {5, tooLong.c_str(), nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slot);
        mlt_directory_set(directory_, c.slot, c.path);
        if (c.probe) {
            EXPECT_EQ(SlotSeenBy(c.probe), c.visible);
        }
    }
    EXPECT_EQ(SlotSeenBy(fits + "/f"), fits + "/");
    EXPECT_EQ(SlotSeenBy(tooLong + "/f"), "");

    mlt_directory_set(directory_, 2, nullptr);
    EXPECT_EQ(SlotSeenBy("/x/f"), "") << "null clears the slot";
    mlt_directory_set(nullptr, 2, "/x");
}

TEST_F(DirectoryTest, FullnameSearchesTheSlotsInOrder)
{
    mlt_directory_set(directory_, 0, Folder("a").c_str());
    mlt_directory_set(directory_, 3, Folder("b").c_str());
    mlt_directory_set(directory_, 6, Folder("c").c_str());
    char out[1024] = "stale";

    EXPECT_EQ(mlt_directory_fullname(directory_, "f", out, sizeof out), 0);
    EXPECT_EQ(std::string(out), Folder("b") + "f") << "slot 3 comes before slot 6";
    EXPECT_STREQ(mlt_directory_shortname(directory_, out), "f");

    const std::string absolute = Folder("c") + "f";
    EXPECT_EQ(mlt_directory_fullname(directory_, absolute.c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), absolute) << "an existing name is taken as given";

    EXPECT_EQ(mlt_directory_fullname(directory_, "missing", out, sizeof out), -1);
    EXPECT_EQ(mlt_directory_fullname(directory_, nullptr, out, sizeof out), -1);
    EXPECT_EQ(mlt_directory_fullname(nullptr, "f", out, sizeof out), -1);
    EXPECT_STREQ(mlt_directory_shortname(directory_, "elsewhere/f"), "elsewhere/f");
    EXPECT_EQ(mlt_directory_shortname(directory_, nullptr), nullptr);
}

TEST_F(DirectoryTest, ShortnameTriesTheLastSlotFirst)
{
    mlt_directory_set(directory_, 0, root_.c_str());
    mlt_directory_set(directory_, 5, Folder("b").c_str());
    const std::string path = Folder("b") + "f";
    EXPECT_STREQ(mlt_directory_shortname(directory_, path.c_str()), "f");
}

TEST_F(DirectoryTest, FullnameThatDoesNotFitIsAFailure)
{
    mlt_directory_set(directory_, 1, Folder("b").c_str());
    const std::string full = Folder("b") + "f";
    const struct
    {
        size_t size;
        int result;
    } cases[] = {{full.size() + 1, 0}, {full.size(), -1}, {1, -1}, {0, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        char out[1024];
        std::memset(out, 'z', sizeof out);
        EXPECT_EQ(mlt_directory_fullname(directory_, "f", out, c.size), c.result);
        if (c.result == 0)
            EXPECT_EQ(std::string(out), full);
        else if (c.size > 0)
            EXPECT_STREQ(out, "") << "no stale text is left behind";
        else
            EXPECT_EQ(out[0], 'z') << "a zero-sized buffer is not written";
    }
    EXPECT_EQ(mlt_directory_fullname(directory_, "f", nullptr, 1024), -1);
}

TEST_F(DirectoryTest, CombinationsLongerThanAPathAreSkipped)
{
    // The file exists under slot 0, but slot 0 plus the name is 1024 characters: only the
    // shorter combination under slot 1 may answer.
    fs::path deep = root_ / "deep";
    while (deep.string().size() < 990)
        deep /= std::string(std::min<size_t>(200, 990 - deep.string().size() + 1), 'd');
    fs::create_directories(deep);
    const std::string deepFolder = deep.string() + "/";
    const std::string name(1024 - deepFolder.size(), 'n');
    std::ofstream(deep / name) << "x";
    ASSERT_TRUE(fs::exists(deep / name));
    std::ofstream(root_ / "b" / name) << "x";
    mlt_directory_set(directory_, 0, deepFolder.c_str());
    mlt_directory_set(directory_, 1, Folder("b").c_str());
    char out[1024];
    EXPECT_EQ(mlt_directory_fullname(directory_, name.c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), Folder("b") + name);
}

TEST_F(DirectoryTest, CopyIsIndependent)
{
    mlt_directory_set(directory_, 5, Folder("b").c_str());
    mlt_directory copy = mlt_directory_copy(directory_);
    ASSERT_NE(copy, nullptr);
    mlt_directory_set(copy, 5, Folder("c").c_str());
    char out[1024];
    EXPECT_EQ(mlt_directory_fullname(directory_, "f", out, sizeof out), 0);
    EXPECT_EQ(std::string(out), Folder("b") + "f");
    EXPECT_EQ(mlt_directory_fullname(copy, "f", out, sizeof out), 0);
    EXPECT_EQ(std::string(out), Folder("c") + "f");
    mlt_directory_close(copy);
    EXPECT_EQ(mlt_directory_copy(nullptr), nullptr);
    mlt_directory_close(nullptr);
}

} // namespace
