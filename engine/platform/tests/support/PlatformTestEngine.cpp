// Linked into every platform test program: the engine registered as a host starts it, once,
// before the first test.

#include "mlt_register_all.h"

#include <gtest/gtest.h>

// x265 3.5 loses a block on every encoder it opens, x264 one when it refuses to open,
// Fontconfig a few bytes while it reads the system's configuration (the marker's time code), and
// SDL the per-thread and video state it keeps until SDL_Quit, which the engine never calls (its
// audio and video stay up for the process); the leak checker is told to ignore what those
// libraries allocate.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libx264.so\nleak:libx265.so\nleak:libfontconfig.so\nleak:libSDL2\n";
}

namespace {

class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mlt_register_all();
        ASSERT_EQ(mlt_register_all_wait(), 0);
    }
};

const auto *g_environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace
