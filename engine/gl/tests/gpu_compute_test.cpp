// The GPU layer: kernels of the default library dispatched on a command queue, writing textures
// that GL reads in other contexts of the engine's share group.

#include "MltContext.h"
#include "MltGpuCommandBuffer.h"
#include "MltGpuCommandQueue.h"
#include "MltGpuComputePipeline.h"
#include "MltGpuDevice.h"
#include "MltGpuLibrary.h"
#include "lumo_gl.h"
#include "../../core/base/tests/tarvo_log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Status = MltGpuCommandBuffer::Status;

// Fills the image with the colour of the uniform block.
const char *kFillKernel = R"(#version 430
layout(local_size_x = 4, local_size_y = 4) in;
layout(rgba8, binding = 0) uniform writeonly image2D destination;
layout(std140, binding = 0) uniform Fill { vec4 colour; };
void main()
{
    imageStore(destination, ivec2(gl_GlobalInvocationID.xy), colour);
}
)";

// destination = 1 - source, per channel.
const char *kInvertKernel = R"(#version 430
layout(local_size_x = 4, local_size_y = 4) in;
layout(rgba8, binding = 0) uniform readonly image2D source;
layout(rgba8, binding = 1) uniform writeonly image2D destination;
void main()
{
    ivec2 at = ivec2(gl_GlobalInvocationID.xy);
    imageStore(destination, at, vec4(1.0) - imageLoad(source, at));
}
)";

constexpr int kWidth = 8;
constexpr int kHeight = 4;

// The test thread plays a render thread: a context of the group is current on it throughout.
class GpuComputeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MltGpuLibrary::registerDefaultFunction("test_fill", kFillKernel);
        MltGpuLibrary::registerDefaultFunction("test_invert", kInvertKernel);
        MltGpuLibrary::registerDefaultFunction("test_broken", "#version 430\nvoid main() { undefined_call(); }\n");
        // Compiles, but a compute program without a work-group size does not link.
        MltGpuLibrary::registerDefaultFunction("test_unlinkable", "#version 430\nvoid main() {}\n");
    }

    void SetUp() override
    {
        render.useSharegroup(MltContext::sharedMltContext()->context());
        ASSERT_TRUE(render.useAsCurrentContext());
        device = MltGpuDevice::createSystemDefaultDevice();
        ASSERT_NE(device, nullptr);
        library = device->newDefaultLibrary();
        queue = device->newCommandQueue();
        ASSERT_TRUE(library && queue);
    }
    void TearDown() override
    {
        for (GLuint texture : textures)
            glDeleteTextures(1, &texture);
        MltContext::clearCurrentContext();
    }

    std::shared_ptr<MltGpuComputePipeline> pipeline(const char *name)
    {
        std::string error;
        auto made = library->newComputePipeline(name, &error);
        EXPECT_NE(made, nullptr) << error;
        return made;
    }

    // An RGBA8 texture, finished so that the queue's context sees it.
    GLuint makeTexture(uint8_t fill)
    {
        const std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4, fill);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kWidth, kHeight);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glFinish();
        textures.push_back(texture);
        return texture;
    }

    static std::vector<uint8_t> read(GLuint texture)
    {
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        glBindTexture(GL_TEXTURE_2D, texture); // binding again picks up the other context's writes
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }

    static std::vector<uint8_t> uniform(std::vector<uint8_t> rgba)
    {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < kWidth * kHeight; ++i)
            pixels.insert(pixels.end(), rgba.begin(), rgba.end());
        return pixels;
    }

    // Records a fill of the whole texture with the colour.
    void recordFill(MltGpuCommandBuffer &buffer, GLuint texture, const float (&colour)[4])
    {
        buffer.setComputePipeline(pipeline("test_fill"));
        buffer.setTexture(texture, GL_RGBA8, GL_WRITE_ONLY, 0);
        buffer.setBytes(colour, sizeof colour, 0);
        EXPECT_TRUE(buffer.dispatchThreadgroups(kWidth / 4, kHeight / 4, 1));
    }

    MltContext render;
    std::shared_ptr<MltGpuDevice> device;
    std::shared_ptr<MltGpuLibrary> library;
    std::shared_ptr<MltGpuCommandQueue> queue;
    std::vector<GLuint> textures;
    TarvoLogCapture log; // GL failures are reported through the base library's log
};

TEST_F(GpuComputeTest, ADispatchWritesATextureThatGLReadsInAnotherContext)
{
    EXPECT_FALSE(device->name().empty());
    EXPECT_EQ(device->shareContext(), MltContext::sharedMltContext()->context());
    const GLuint texture = makeTexture(0);
    auto buffer = queue->commandBuffer();
    const float colour[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    recordFill(*buffer, texture, colour);
    EXPECT_EQ(buffer->status(), Status::NotEnqueued);
    ASSERT_TRUE(buffer->commit());
    buffer->waitUntilCompleted();
    ASSERT_EQ(buffer->status(), Status::Completed) << buffer->error();
    EXPECT_EQ(read(texture), uniform({255, 0, 255, 0}));
}

TEST_F(GpuComputeTest, DispatchesRunInOrderEachWithTheStateItWasRecordedWith)
{
    const GLuint first = makeTexture(7);
    const GLuint inverted = makeTexture(7);
    const GLuint second = makeTexture(7);
    auto buffer = queue->commandBuffer();
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    recordFill(*buffer, first, red);
    // Reads what the fill wrote: dispatches see the writes of those before them.
    buffer->setComputePipeline(pipeline("test_invert"));
    buffer->setTexture(first, GL_RGBA8, GL_READ_ONLY, 0);
    buffer->setTexture(inverted, GL_RGBA8, GL_WRITE_ONLY, 1);
    ASSERT_TRUE(buffer->dispatchThreadgroups(kWidth / 4, kHeight / 4, 1));
    // Changing the bytes after recording leaves the first fill's copy alone.
    recordFill(*buffer, second, green);
    ASSERT_TRUE(buffer->commit());
    buffer->waitUntilCompleted();
    ASSERT_EQ(buffer->status(), Status::Completed) << buffer->error();
    EXPECT_EQ(read(first), uniform({255, 0, 0, 255}));
    EXPECT_EQ(read(inverted), uniform({0, 255, 255, 0}));
    EXPECT_EQ(read(second), uniform({0, 255, 0, 255}));
}

TEST_F(GpuComputeTest, BuffersRunInCommitOrderAndStillRunWhenTheQueueGoesRightAfter)
{
    const GLuint texture = makeTexture(0);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    auto earlier = queue->commandBuffer();
    auto later = queue->commandBuffer();
    recordFill(*later, texture, blue);
    recordFill(*earlier, texture, white);
    ASSERT_TRUE(earlier->commit());
    ASSERT_TRUE(later->commit());
    queue.reset(); // runs what was committed, then ends
    EXPECT_EQ(earlier->status(), Status::Completed);
    EXPECT_EQ(later->status(), Status::Completed);
    EXPECT_EQ(read(texture), uniform({0, 0, 255, 255}));

    // A buffer of a queue that is gone cannot be committed.
    auto orphan = device->newCommandQueue()->commandBuffer();
    EXPECT_FALSE(orphan->commit());
    EXPECT_EQ(orphan->status(), Status::Error);
    EXPECT_FALSE(orphan->error().empty());
}

TEST_F(GpuComputeTest, RecordingRulesAndEmptyBuffers)
{
    auto buffer = queue->commandBuffer();
    EXPECT_FALSE(buffer->dispatchThreadgroups(1, 1, 1)); // no pipeline yet
    buffer->setComputePipeline(pipeline("test_fill"));
    EXPECT_FALSE(buffer->dispatchThreadgroups(0, 1, 1));
    EXPECT_FALSE(buffer->dispatchThreadgroups(1, 1, 0));
    buffer->waitUntilCompleted(); // never committed: returns at once
    EXPECT_EQ(buffer->status(), Status::NotEnqueued);

    ASSERT_TRUE(buffer->commit()); // nothing recorded: completes all the same
    EXPECT_FALSE(buffer->commit());
    EXPECT_FALSE(buffer->dispatchThreadgroups(1, 1, 1));
    buffer->waitUntilCompleted();
    EXPECT_EQ(buffer->status(), Status::Completed);
}

TEST_F(GpuComputeTest, AGLErrorInADispatchEndsTheBufferInError)
{
    auto buffer = queue->commandBuffer();
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    recordFill(*buffer, 0x7fff0000u, colour); // no such texture
    ASSERT_TRUE(buffer->commit());
    buffer->waitUntilCompleted();
    EXPECT_EQ(buffer->status(), Status::Error);
    EXPECT_NE(buffer->error().find("GL error 0x"), std::string::npos) << buffer->error();

    // The queue goes on with the next buffer.
    const GLuint texture = makeTexture(0);
    auto next = queue->commandBuffer();
    recordFill(*next, texture, colour);
    ASSERT_TRUE(next->commit());
    next->waitUntilCompleted();
    EXPECT_EQ(next->status(), Status::Completed) << next->error();
}

// A kernel that does not build is reported, never the end of the process.
TEST_F(GpuComputeTest, KernelsThatDoNotBuildGiveNoPipelineAndSayWhy)
{
    struct Case
    {
        const char *name;
        const char *reason;
    };
    const Case cases[] = {
        {"test_broken", "does not compile"},
        {"test_unlinkable", "does not link"},
        {"test_never_registered", "no kernel"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_EQ(library->newComputePipeline(c.name, &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(log.contains(c.reason, TARVO_LOG_LEVEL_ERROR)) << c.name;
        EXPECT_EQ(library->newComputePipeline(c.name, nullptr), nullptr) << c.name;
    }
    EXPECT_TRUE(log.contains("compute program link log", TARVO_LOG_LEVEL_ERROR));
}

TEST_F(GpuComputeTest, ALibraryHoldsTheKernelsRegisteredBeforeItWasMade)
{
    EXPECT_FALSE(MltGpuLibrary::registerDefaultFunction("", kFillKernel));
    EXPECT_FALSE(MltGpuLibrary::registerDefaultFunction("test_empty", ""));
    static int run = 0; // registrations last for the process: a new name each run
    const std::string late = "test_late_" + std::to_string(run++);
    ASSERT_TRUE(MltGpuLibrary::registerDefaultFunction(late, kFillKernel));
    auto names = library->functionNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "test_fill"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), late), names.end());
    names = device->newDefaultLibrary()->functionNames();
    EXPECT_NE(std::find(names.begin(), names.end(), late), names.end());
}

} // namespace
