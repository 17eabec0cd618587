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
