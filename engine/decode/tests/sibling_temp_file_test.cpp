// The working copy an in-place edit makes of a file: beside it, with its contents and mode, put
// in its place by a commit, and gone without one.
#include "SiblingTempFile.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

size_t filesIn(const std::string& folder)
{
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

struct ModeCase
{
    mode_t umask;
    fs::perms mode;
};

class SiblingTempFileTest : public ::testing::TestWithParam<ModeCase>
{
protected:
    TestFolder folder_;
};

// The edited file keeps the mode the user gave it, whatever the process's umask.
TEST_P(SiblingTempFileTest, ACommittedEditReplacesTheFileAndKeepsItsMode)
{
    const std::string target = folder_.path("clip.jpg");
    write(target, "original");
    fs::permissions(target, GetParam().mode);
    const mode_t previous = ::umask(GetParam().umask);
    {
        Mlt::SiblingTempFile copy(target);
        ASSERT_TRUE(copy.Create());
        EXPECT_EQ(fs::path(copy.GetPath()).parent_path(), fs::path(target).parent_path());
        EXPECT_EQ(contentsOf(copy.GetPath()), "original");
        write(copy.GetPath(), "edited");
        ASSERT_TRUE(copy.Commit());
    }
    ::umask(previous);
    EXPECT_EQ(contentsOf(target), "edited");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, GetParam().mode);
    EXPECT_EQ(filesIn(fs::path(target).parent_path()), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, SiblingTempFileTest,
                         ::testing::Values(ModeCase{022, fs::perms(0644)}, ModeCase{077, fs::perms(0644)},
                                           ModeCase{022, fs::perms(0600)}, ModeCase{022, fs::perms(0640)}));

TEST(SiblingTempFile, AnEditNotCommittedLeavesTheFileAsItWas)
{
    TestFolder folder;
    const std::string target = folder.path("movie.mp4");
    write(target, "original");
    {
        Mlt::SiblingTempFile copy(target);
        ASSERT_TRUE(copy.Create());
        write(copy.GetPath(), "half edited");
    }
    EXPECT_EQ(contentsOf(target), "original");
    EXPECT_EQ(filesIn(fs::path(target).parent_path()), 1u);

    Mlt::SiblingTempFile missing(folder.path("absent.mp4"));
    EXPECT_FALSE(missing.Create());
    EXPECT_TRUE(missing.GetPath().empty());
    EXPECT_EQ(filesIn(fs::path(target).parent_path()), 1u);
}

} // namespace
