// The GL context provider holder and the provider base that platforms derive from.

#include "GLContextProviderBase.h"
#include "GLFactory.h"
#include "lumo_gl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

const char *kEmptyShader = "#version 410 core\nvoid main() {}\n";

// Nothing in a fresh process stores a provider: that is engine registration's job.
int holderStartsEmpty()
{
    IGLContextProvider **holder = GLFactory::get_instance();
    if (!holder || *holder != nullptr)
        return 1;
    return GLFactory::get_instance() == holder ? 0 : 2;
}

TEST(GLFactoryTest, TheHolderIsOneAndItsPointerIsNullBeforeRegistration)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(holderStartsEmpty()), ::testing::ExitedWithCode(0), "");

    IGLContextProvider **holder = GLFactory::get_instance();
    IGLContextProvider **fromAnotherThread = nullptr;
    std::thread([&] { fromAnotherThread = GLFactory::get_instance(); }).join();
    EXPECT_EQ(holder, fromAnotherThread);
}

TEST(GLContextProviderBaseTest, TheOperationsLeftToAPlatformAnswerNothing)
{
    GLContextProviderBase base;
    IGLContextProvider &provider = base;
    int dummy = 0;
    EXPECT_EQ(provider.glInit(), nullptr);
    provider.glRelease(&dummy);
    EXPECT_FALSE(provider.attachContext(&dummy));
    EXPECT_FALSE(provider.detachContext(&dummy));
    EXPECT_EQ(provider.get_texture(4, 4, GL_RGBA, GL_REPEAT), nullptr);
    EXPECT_EQ(provider.get_texture(4, 4, nullptr), nullptr);
    EXPECT_EQ(provider.compile_glsl_program(kEmptyShader, kEmptyShader, true), 0);
    EXPECT_EQ(provider.get_fbo(4, 4), nullptr);
    EXPECT_TRUE(provider.getRgba16fSupport());
}

} // namespace
