// The platform helpers: resource URLs, image orientation, bit rates, machine queries, image
// sizes and GL programs.

#include "MltContext.h"
#include "MltPlatformUtils.h"
#include "gl/MltSafeQueue.h"
#include "gl/lumo_gl.h"
#include "../base/tests/tarvo_log_capture.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::optional<std::string> owned(char *text)
{
    if (!text)
        return std::nullopt;
    std::string copy = text;
    free(text);
    return copy;
}

TEST(AssetResource, OnlyValidUtf8Of21To1024BytesIsNotAnAsset)
{
    struct Case
    {
        std::string resource;
        bool isAsset;
    };
    const Case cases[] = {
        {std::string(20, 'a'), true},
        {"/" + std::string(20, 'a'), false},
        {std::string(1024, 'b'), false},
        {std::string(1025, 'b'), true},
        {"/videos/\xE8\xA7\x86\xE9\xA2\x91/clip.mp4", false},           // two CJK characters
        {"/videos/clip-\xC3\x28-broken-utf8.mp4", true},                 // bad continuation byte
        {"/videos/clip-\xC0\xAF-overlong-utf8.mp4", true},               // overlong '/'
        {"/videos/clip-\xED\xA0\x80-surrogate.mp4", true},               // encoded surrogate
        {"/videos/clip-ends-inside-a-character-\xE8\xA7", true},
    };
    for (const Case &entry : cases)
        EXPECT_EQ(is_avasset(entry.resource.c_str()), entry.isAsset) << entry.resource;
    EXPECT_TRUE(is_avasset(nullptr));
}

TEST(AssetResource, ResourcesBecomeUrlsAndPathsComeBack)
{
    struct Case
    {
        const char *resource;
        const char *url;  // null: no URL
        const char *path;
    };
    const Case cases[] = {
        {"/tmp/a b.mp4", "file:///tmp/a%20b.mp4", "/tmp/a b.mp4"},
        {"/tmp/100%.mp4", "file:///tmp/100%25.mp4", "/tmp/100%.mp4"},
        {"/tmp/[x]#1?.mp4", "file:///tmp/%5Bx%5D%231%3F.mp4", "/tmp/[x]#1?.mp4"},
        {"/tmp/\xE8\xA7\x86.mp4", "file:///tmp/%E8%A7%86.mp4", "/tmp/\xE8\xA7\x86.mp4"},
        {"file:///tmp/a%20b.mp4", "file:///tmp/a%20b.mp4", "/tmp/a b.mp4"},
        {"https://example.com/clips/one.mp4?t=3#frag", "https://example.com/clips/one.mp4?t=3#frag", "/clips/one.mp4"},
        {"http://[::1]:8080/v.mp4", "http://[::1]:8080/v.mp4", "/v.mp4"},
        {"ph://8F1E0C22-L0-001", "ph://8F1E0C22-L0-001", ""},
        // Strings with a scheme that do not parse are percent-encoded and parsed again.
        {"ph:ABC def", "ph:ABC%20def", "ABC def"},
        {"ph://relative/%zz", "ph://relative/%25zz", "/%zz"},
        // Still not a URL after encoding: two fragments.
        {"ph://a#b#c", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"\xFF\xFE", nullptr, nullptr},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.resource);
        const std::optional<std::string> url = owned(avasset_url(entry.resource));
        const std::optional<std::string> same = owned(urlWithUTF8String(entry.resource));
        const std::optional<std::string> path = owned(trimURLSchemeWithUTF8String(entry.resource));
        EXPECT_EQ(url, entry.url ? std::optional<std::string>(entry.url) : std::nullopt);
        EXPECT_EQ(same, url);
        EXPECT_EQ(path, entry.path ? std::optional<std::string>(entry.path) : std::nullopt);
    }
    EXPECT_EQ(avasset_url(nullptr), nullptr);
    EXPECT_EQ(trimURLSchemeWithUTF8String(nullptr), nullptr);
}

// A resource without a scheme is a path relative to the working folder, as on any program's
// command line: it becomes the file URL of the file it names there.
TEST(AssetResource, PathsWithoutASchemeAreRelativeToTheWorkingFolder)
{
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path("/tmp");
    struct Case
    {
        const char *resource;
        const char *url;
        const char *path;
    };
    const Case cases[] = {
        {"clip.mp4", "file:///tmp/clip.mp4", "/tmp/clip.mp4"},
        {"photos/ABC def", "file:///tmp/photos/ABC%20def", "/tmp/photos/ABC def"},
        {"./relative/%zz", "file:///tmp/relative/%25zz", "/tmp/relative/%zz"},
        {"../tmp/a#b#c.mp4", "file:///tmp/a%23b%23c.mp4", "/tmp/a#b#c.mp4"},
        {"clip \xE8\xA7\x86", "file:///tmp/clip%20%E8%A7%86", "/tmp/clip \xE8\xA7\x86"},
        {"2024:06:01.mp4", "file:///tmp/2024:06:01.mp4", "/tmp/2024:06:01.mp4"},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.resource);
        EXPECT_EQ(owned(avasset_url(entry.resource)), std::optional<std::string>(entry.url));
        EXPECT_EQ(owned(trimURLSchemeWithUTF8String(entry.resource)), std::optional<std::string>(entry.path));
    }
    std::filesystem::current_path(before);
}

// Image files with an orientation tag, written by the tests.
class ImageOrientation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orientation test XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::vector<uint8_t> tiff(bool little, int orientation, uint32_t directoryOffset = 8)
    {
        auto u16 = [little](uint32_t v) {
            return little ? std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)}
                          : std::vector<uint8_t>{uint8_t(v >> 8), uint8_t(v)};
        };
        auto u32 = [little](uint32_t v) {
            return little ? std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}
                          : std::vector<uint8_t>{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        };
        std::vector<uint8_t> bytes = {uint8_t(little ? 'I' : 'M'), uint8_t(little ? 'I' : 'M')};
        for (const auto &part : {u16(42), u32(directoryOffset), u16(2),
                                 // image width, then the orientation (SHORT, one value)
                                 u16(0x0100), u16(3), u32(1), u16(640), u16(0),
                                 u16(0x0112), u16(3), u32(1), u16(uint32_t(orientation)), u16(0), u32(0)})
            bytes.insert(bytes.end(), part.begin(), part.end());
        return bytes;
    }

    static std::vector<uint8_t> jpeg(const std::vector<uint8_t> &exifTiff)
    {
        std::vector<uint8_t> bytes = {0xFF, 0xD8};
        const uint8_t jfif[] = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
        bytes.insert(bytes.end(), std::begin(jfif), std::end(jfif));
        if (!exifTiff.empty()) {
            const size_t length = exifTiff.size() + 8;
            const uint8_t header[] = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
            bytes.insert(bytes.end(), std::begin(header), std::end(header));
            bytes.insert(bytes.end(), exifTiff.begin(), exifTiff.end());
        }
        const uint8_t tail[] = {0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9};
        bytes.insert(bytes.end(), std::begin(tail), std::end(tail));
        return bytes;
    }

    std::string write(const std::string &name, const std::vector<uint8_t> &bytes) const
    {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        return path;
    }

    fs::path folder_;
};

TEST_F(ImageOrientation, TagValuesMapToRotations)
{
    const struct
    {
        int orientation;
        int degrees;
    } cases[] = {{1, 0}, {2, 0}, {3, 180}, {4, 0}, {6, 90}, {8, 270}, {9, 0}, {0, 0}};
    for (const auto &entry : cases) {
        for (bool little : {true, false}) {
            SCOPED_TRACE(testing::Message() << "orientation " << entry.orientation << (little ? " II" : " MM"));
            const std::string photo = write("photo.jpg", jpeg(tiff(little, entry.orientation)));
            EXPECT_EQ(GetImageOrientationRotateFromURL(photo.c_str()), entry.degrees);
            const std::string raw = write("still.dng", tiff(little, entry.orientation));
            EXPECT_EQ(GetImageOrientationRotateFromURL(raw.c_str()), entry.degrees);
        }
    }
}

TEST_F(ImageOrientation, FileUrlsAreReadAndEverythingElseIsZero)
{
    const std::string photo = write("photo one.jpg", jpeg(tiff(true, 6)));
    char *url = avasset_url(photo.c_str());
    ASSERT_NE(url, nullptr);
    EXPECT_NE(std::string(url).find("%20"), std::string::npos);
    EXPECT_EQ(GetImageOrientationRotateFromURL(url), 90);
    free(url);

    EXPECT_EQ(GetImageOrientationRotateFromURL(write("plain.jpg", jpeg({})).c_str()), 0);
    EXPECT_EQ(GetImageOrientationRotateFromURL(write("bad_offset.jpg", jpeg(tiff(true, 6, 4000))).c_str()), 0);
    std::vector<uint8_t> cut = jpeg(tiff(true, 6));
    cut.resize(40);
    EXPECT_EQ(GetImageOrientationRotateFromURL(write("cut.jpg", cut).c_str()), 0);
    EXPECT_EQ(GetImageOrientationRotateFromURL(write("text.png", {'h', 'e', 'l', 'l', 'o'}).c_str()), 0);
    EXPECT_EQ(GetImageOrientationRotateFromURL((folder_ / "absent.jpg").c_str()), 0);
    EXPECT_EQ(GetImageOrientationRotateFromURL("https://example.com/photo.jpg"), 0);
    EXPECT_EQ(GetImageOrientationRotateFromURL(nullptr), 0);
}

TEST(VideoBitrate, FollowsTheResolutionCurve)
{
    struct Case
    {
        int width, height;
        int64_t recommended;
        int64_t hevcAt30;
        int64_t hevcAt60;
        int64_t avcAt23976;
    };
    const Case cases[] = {
        {1920, 1080, 16798411, 13438728, 18814220, 15449162},
        {3840, 2160, 50773288, 40618630, 56866082, 46695177},
        {5760, 2880, 96073124, 76858499, 107601899, 88356531},
        {7680, 3840, 166539536, 133231629, 186524280, 153163080},
        {640, 360, 6731780, 5385424, 7539594, 6191084},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.width << "x" << entry.height);
        EXPECT_EQ(recommended_video_bitrate(entry.width, entry.height), entry.recommended);
        // 30 frames per second make the same 75 as the recommended rate.
        EXPECT_EQ(default_video_bitrate(entry.width, entry.height, 0, 8, 30.0), entry.recommended);
        EXPECT_EQ(default_video_bitrate(entry.width, entry.height, 1, 8, 30.0), entry.hevcAt30);
        EXPECT_EQ(default_video_bitrate(entry.width, entry.height, 1, 10, 60.0), entry.hevcAt60);
        EXPECT_EQ(default_video_bitrate(entry.width, entry.height, 0, 0, 23.976), entry.avcAt23976);
    }
    EXPECT_EQ(default_video_bitrate(1920, 1080, 0, 8, 1e300), INT64_MAX);
}

TEST(ColourDescription, OnlyThePqAndHlgCodesAreHdr)
{
    for (int code : {0x091009, 0x091209, 0x01120C})
        EXPECT_TRUE(MLTColorspaceHDR(code)) << std::hex << code;
    for (int code : {65793, 0x090909, 0x011209, 0x01100C, 0x0C1209, 0})
        EXPECT_FALSE(MLTColorspaceHDR(code)) << std::hex << code;
}

TEST(ImageSizeFit, ShrinksOnlyImagesLargerInBothDirections)
{
    struct Case
    {
        double width, height, maxWidth, maxHeight;
        double expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {4000, 3000, 1920, 1080, 1920, 1440},
        {1000, 3000, 1920, 1080, 1000, 3000},  // narrower than the box
        {3000, 1000, 1920, 1080, 3000, 1000},  // lower than the box
        {4001, 3001, 1000, 1000, 1334, 1000},  // 1333.2 rounds to 1333, then to the even 1334
        {6000, 3000, 1, 1, 6000, 3000},        // no maximum above 1
        {1921, 1081, 1920, 1080, 1920, 1080},
    };
    for (const Case &entry : cases) {
        const MltSize size = producer_image_size_fit(entry.width, entry.height, entry.maxWidth, entry.maxHeight);
        EXPECT_EQ(size.width, entry.expectedWidth) << entry.width << "x" << entry.height;
        EXPECT_EQ(size.height, entry.expectedHeight) << entry.width << "x" << entry.height;
    }
}

TEST(MachineQueries, DecoderBufferSuggestion)
{
    const int middle = MLTPhysicalMemory() >= 3500000000ULL ? 2 : 1;
    const struct
    {
        double a, b, c;
        int expected;
    } cases[] = {
        {1920, 1080, 1.5, 2},         // 3110400 bytes
        {8388608, 1, 1.9, 2},         // truncated to 8388608
        {8388609, 1, 1, middle},
        {3840, 2160, 4, middle},      // 33177600
        {71999999, 1, 1.5, 1},        // 107999998
        {7680, 7680, 4, 1},           // beyond 72000000: no desktop has the 3 GB tier
    };
    for (const auto &entry : cases)
        EXPECT_EQ(MLTSuggestBufferForDecoder(entry.a, entry.b, entry.c), entry.expected) << entry.a * entry.b * entry.c;
}

// Whether one HEVC picture can really be encoded here, by x265 through libavcodec.
bool x265EncodesAPicture()
{
    const AVCodec *codec = nullptr;
    void *iterator = nullptr;
    for (const AVCodec *candidate = av_codec_iterate(&iterator); candidate; candidate = av_codec_iterate(&iterator))
        if (av_codec_is_encoder(candidate) && candidate->id == AV_CODEC_ID_HEVC &&
            std::strcmp(candidate->name, "libx265") == 0)
            codec = candidate;
    AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return false;
    context->width = 64;
    context->height = 64;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = AVRational{1, 30};
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    bool encoded = avcodec_open2(context, codec, nullptr) == 0;
    if (encoded) {
        frame->width = 64;
        frame->height = 64;
        frame->format = AV_PIX_FMT_YUV420P;
        encoded = av_frame_get_buffer(frame, 0) == 0;
        for (int plane = 0; encoded && plane < 3; ++plane)
            std::memset(frame->data[plane], plane ? 128 : 16, size_t(frame->linesize[plane]) * (plane ? 32 : 64));
        encoded = encoded && avcodec_send_frame(context, frame) == 0 && avcodec_send_frame(context, nullptr) == 0 &&
                  avcodec_receive_packet(context, packet) == 0 && packet->size > 0;
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return encoded;
}

TEST(MachineQueries, HevcSupportIsWhatLibavcodecCanEncode)
{
    EXPECT_EQ(MLTSupportHEVCEncoder(), x265EncodesAPicture());
}

TEST(MachineQueries, MemoryFiguresComeFromTheSystem)
{
    EXPECT_EQ(MLTPhysicalMemory(), uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE)));
    const int64_t before = MLTAppUsedMemory();
    ASSERT_GT(before, 0);
    const size_t size = 96u << 20;
    std::unique_ptr<char[]> block(new char[size]);
    memset(block.get(), 1, size);
    const int64_t after = MLTAppUsedMemory();
    EXPECT_GT(after - before, int64_t(64) << 20) << "touched pages are resident";
    EXPECT_EQ(block[size - 1], 1);
}

class FreeDiskSpace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *old = getenv("XDG_DOCUMENTS_DIR");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        char pattern[] = "/tmp/free_space_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        if (saved_)
            setenv("XDG_DOCUMENTS_DIR", saved_->c_str(), 1);
        else
            unsetenv("XDG_DOCUMENTS_DIR");
        fs::remove_all(folder_);
    }

    std::optional<std::string> saved_;
    fs::path folder_;
};

TEST_F(FreeDiskSpace, MeasuresTheDocumentsFileSystem)
{
    for (const fs::path &documents : {folder_, folder_ / "not" / "made" / "yet"}) {
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        TarvoLogCapture log;
        const uint64_t available = MLTFreeDiskSpace();
        struct statvfs info = {};
        ASSERT_EQ(statvfs(folder_.c_str(), &info), 0);
        const uint64_t expected = uint64_t(info.f_bavail) * info.f_frsize;
        EXPECT_NEAR(double(available), double(expected), double(256u << 20)) << documents;
        EXPECT_TRUE(log.contains("Memory Capacity of ")) << log.all();
        EXPECT_TRUE(log.contains(" MiB Free memory available.")) << log.all();
    }
}

TEST_F(FreeDiskSpace, FolderThatCannotBeExaminedGivesZero)
{
    setenv("XDG_DOCUMENTS_DIR", "no-such-relative-folder/Documents", 1);
    TarvoLogCapture log;
    EXPECT_EQ(MLTFreeDiskSpace(), 0u);
    EXPECT_TRUE(log.contains("Error Obtaining System Memory Info: Domain = ")) << log.all();
}

// GL programs in the engine's shared context.
class GlslPrograms : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(MltContext::useSharedMltContext()); }
    void TearDown() override { MltContext::clearCurrentContext(); }

    static constexpr const char *kVertex = "#version 410\n"
                                           "in vec2 position;\n"
                                           "out vec2 uv;\n"
                                           "void main() { uv = position; gl_Position = vec4(position, 0.0, 1.0); }\n";
    static constexpr const char *kFragment = "#version 410\n"
                                             "in vec2 uv;\n"
                                             "out vec4 colour;\n"
                                             "void main() { colour = vec4(uv, 0.0, 1.0); }\n";
};

TEST_F(GlslPrograms, CompilesAndLinksAProgram)
{
    const unsigned program = glsl_compile_program(kVertex, kFragment);
    ASSERT_NE(program, 0u);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    GLint attached = -1;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 2);
    glDeleteProgram(program);

    const unsigned shader = glsl_compile_shader(kVertex, GL_VERTEX_SHADER);
    EXPECT_NE(shader, 0u);
    glDeleteShader(shader);
}

TEST_F(GlslPrograms, FailuresReturnZeroAndTheProcessCarriesOn)
{
    const char *broken = "#version 410\nvoid main() { this is not glsl; }\n";
    const char *noMain = "#version 410\nout vec4 colour;\nvoid helper() { colour = vec4(1.0); }\n";
    EXPECT_EQ(glsl_compile_shader(broken, GL_FRAGMENT_SHADER), 0u);
    EXPECT_EQ(glsl_compile_shader(nullptr, GL_FRAGMENT_SHADER), 0u);
    EXPECT_EQ(glsl_compile_program(kVertex, broken), 0u);
    EXPECT_EQ(glsl_compile_program(broken, kFragment), 0u);
    // Compiles, but a program without a fragment entry point does not link.
    EXPECT_EQ(glsl_compile_program(kVertex, noMain), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(TimeAndVectorTexts, DescribeTimesRangesAndVectors)
{
    EXPECT_EQ(NSStringFromCMTime(TarvoRational{1001, 30000}), "{1001/30000 = 0.033}");
    EXPECT_EQ(NSStringFromCMTime(TarvoRational{-3, 2}), "{-3/2 = -1.500}");
    EXPECT_EQ(NSStringFromCMTimeRange(tarvo_rationalrange_make(TarvoRational{1, 1}, TarvoRational{5, 2})),
              "{1/1 = 1.000} - {5/2 = 2.500}");
    EXPECT_EQ(NSStringFromCGVector(MltVector{1.5, -2}), "{1.500000, -2.000000}");
    const struct
    {
        const char *text;
        double dx, dy;
    } kVectors[] = {{"{3.5, -1}", 3.5, -1}, {"{1.500000, -2.000000}", 1.5, -2}, {"2,4", 2, 4},
                    {"{7}", 0, 0},          {"", 0, 0},                        {"{x, 1}", 0, 0}};
    for (const auto &c : kVectors) {
        const MltVector vector = CGVectorFromString(c.text);
        EXPECT_EQ(vector.dx, c.dx) << c.text;
        EXPECT_EQ(vector.dy, c.dy) << c.text;
    }
}

// A dispatch queue runs its blocks one after another on a thread of its own; handing it a block
// from one of its blocks runs that at once, from anywhere else it returns before the block runs.
TEST(DispatchQueue, RunsInOrderAndHandsBlocksOverSafely)
{
    std::shared_ptr<MltSafeQueue> queue = mlt_dispatch_queue_create("com.qelt.test.dispatch", MLTDefaultQueueAttribute());
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->queueLabel(), "com.qelt.test.dispatch");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<int> order;
    std::mutex orderLock;
    auto note = [&](int step) {
        std::lock_guard<std::mutex> lock(orderLock);
        order.push_back(step);
    };
    mlt_dispatch_sync_safe(*queue, [released] { released.wait(); });
    mlt_dispatch_sync_safe(*queue, [&] {
        note(1);
        mlt_dispatch_sync_safe(*queue, [&] { note(2); }); // inline, before the next line
        note(3);
    });
    mlt_dispatch_sync_safe(*queue, [&] { note(4); });
    {
        std::lock_guard<std::mutex> lock(orderLock);
        EXPECT_TRUE(order.empty()) << "handed over without waiting";
    }
    release.set_value();
    queue->runSynchronously([] {});
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(DispatchQueue, RelativePriorityLowersTheWorker)
{
    errno = 0;
    const int here = getpriority(PRIO_PROCESS, id_t(gettid()));
    ASSERT_EQ(errno, 0);
    const struct
    {
        int relativePriority;
        int lowered;
    } kCases[] = {{0, 0}, {-5, 5}, {-40, 15}, {3, 0}};
    for (const auto &c : kCases) {
        MltQueueAttribute attribute = MLTDefaultQueueAttribute();
        EXPECT_EQ(attribute.relativePriority, 0);
        attribute.relativePriority = c.relativePriority;
        std::shared_ptr<MltSafeQueue> queue = mlt_dispatch_queue_create("com.qelt.test.priority", attribute);
        int worker = 0;
        queue->runSynchronously([&] { worker = getpriority(PRIO_PROCESS, id_t(gettid())); });
        EXPECT_EQ(worker, std::min(here + c.lowered, 19)) << c.relativePriority;
    }
}

} // namespace
