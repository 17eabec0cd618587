#include "DecoderTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class DecoderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { startTestEngine(); }
    void TearDown() override { stopTestEngine(); }
};

const auto *g_environment = ::testing::AddGlobalTestEnvironment(new DecoderEnvironment);

} // namespace

// libx265, which writes the HEVC clips, keeps per-encoder buffers it never frees.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libx265.so\n";
}
