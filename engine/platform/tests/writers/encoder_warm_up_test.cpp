// The start-up warm-up of the movie writer: engines starting together each warm up with a movie
// of their own and leave the temporary folder as they found it.
#include "MovieProbe.h"

#include "writers/MltEncoderWarmUp.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

TEST(EncoderWarmUp, ConcurrentWarmUpsEachStartAndLeaveTheFolderAlone)
{
    ScratchFolder folder;
    // A file of the user's under the name an older engine took for itself.
    writeFileBytes(folder.path("init.mp4"), "the user's");

    for (int round = 0; round < 3; ++round) {
        std::vector<std::future<bool>> warmUps;
        for (int i = 0; i < 2; ++i)
            warmUps.push_back(std::async(std::launch::async, [&folder] { return MltEncoderWarmUp::run(folder.path("")); }));
        for (auto &warmUp : warmUps)
            EXPECT_TRUE(warmUp.get()) << "round " << round;
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"init.mp4"});
    EXPECT_EQ(readFileBytes(folder.path("init.mp4")), "the user's");
}

} // namespace
