#include "TestClips.h"

#include "TestFolder.h"
#include "TestRemux.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace {

TestFolder& folder()
{
    static TestFolder instance;
    return instance;
}

} // namespace

std::string TestClips::path(const std::string& name)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> written;
    std::lock_guard<std::mutex> guard(mutex);
    auto found = written.find(name);
    if (found != written.end())
        return found->second;
    TestClipSpec spec;
    spec.streams = name.substr(0, name.find('.'));
    const std::string file = folder().path(name);
    const std::string error = TestClipWriter::write(file, spec);
    EXPECT_EQ(error, "") << name;
    written[name] = file;
    return file;
}

std::string TestClips::scratch(const std::string& name)
{
    return folder().path(name);
}

std::string TestClips::damagedVideo(int64_t* damagedPts)
{
    const std::string whole = folder().path("v30_whole.mp4");
    TestClipSpec spec;
    spec.streams = "v";
    spec.videoFrames = 30;
    EXPECT_EQ(TestClipWriter::write(whole, spec), "");
    const std::string damaged = folder().path("v30_damaged.mp4");
    EXPECT_EQ(TestRemux::truncateEndOfFirstGroup(whole, damaged, 8, damagedPts), "");
    return damaged;
}
