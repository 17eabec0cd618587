#include "input/BufferIOContext.h"
#include "input/FileIOContext.h"
#include "input/SimpleBufferIOContext.h"
#include "input/UrlOnlyIOContext.h"

#include "TarvoErrors.h"
#include "TestClips.h"

extern "C" {
#include <libavutil/error.h>
}

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

using tarvo::IOContext;

namespace {

// A remote source held in memory, with a size that may be unknown at first.
class MemoryAccessor : public tarvo::IOBufferAccessor
{
public:
    explicit MemoryAccessor(std::string bytes, bool readonly = true) : bytes_(std::move(bytes)), readonly_(readonly) {}

    bool IsReadonly() override { return readonly_; }
    int64_t Read(uint8_t* buffer, int64_t offset, uint64_t size) override
    {
        ++reads;
        if (failReads)
            return TARVO_EIO;
        std::memcpy(buffer, bytes_.data() + offset, size);
        return int64_t(size);
    }
    int64_t Write(const uint8_t* data, int64_t offset, uint64_t size) override
    {
        if (bytes_.size() < offset + size)
            bytes_.resize(offset + size);
        std::memcpy(bytes_.data() + offset, data, size);
        return int64_t(size);
    }
    int64_t Size() override { return sizeKnown ? int64_t(bytes_.size()) : -1; }
    std::string DefaultFileID() override { return "remote-id"; }

    bool sizeKnown = true;
    bool failReads = false;
    int reads = 0;
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    bool readonly_;
};

std::string readAll(IOContext& context, int64_t chunk)
{
    std::string out;
    std::vector<char> buffer(size_t(chunk), 0);
    for (;;) {
        const int64_t got = context.Read(buffer.data(), chunk);
        if (got <= 0)
            break;
        out.append(buffer.data(), size_t(got));
    }
    return out;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(CreateIOContext, PicksTheKindFromThePrefix)
{
    struct Case
    {
        std::string url;
        int type;
        std::string contentUrl; // GetUrl()
    };
    const Case cases[] = {
        {"fileConcat:ffconcat version 1.0\n", IOContext::kTypeBuffer, "fileConcat:ffconcat version 1.0\n"},
        {"fileConcat:", IOContext::kTypeBuffer, "fileConcat:"},
        {"fileConcat/abc.mp4", IOContext::kTypeFile, ""},
        {"fileConca", IOContext::kTypeFile, ""},
        {"/tmp/clip.mp4", IOContext::kTypeFile, ""},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<IOContext> context = IOContext::CreateIOContext(c.url);
        ASSERT_TRUE(context) << c.url;
        EXPECT_EQ(context->GetType(), c.type) << c.url;
        EXPECT_EQ(context->GetUrl(), c.contentUrl) << c.url;
    }
}

TEST(CreateIOContext, ConcatListIsReadWithoutThePrefix)
{
    const std::string list = "ffconcat version 1.0\nfile '/a.mp4'\n";
    const std::shared_ptr<IOContext> context = IOContext::CreateIOContext("fileConcat:" + list);
    ASSERT_EQ(context->Open(false), 0);
    EXPECT_EQ(context->Size(), int64_t(list.size()));
    EXPECT_EQ(readAll(*context, 7), list);
    EXPECT_EQ(context->Read(nullptr, 4), AVERROR_EOF);
}

TEST(IOContextBase, FileIdIsFreshUnlessSetAndForksKeepIt)
{
    tarvo::FileIOContext first("/nonexistent");
    tarvo::FileIOContext second("/nonexistent");
    ASSERT_GT(first.GetFileID().size(), 48u);
    EXPECT_EQ(first.GetFileID().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(first.GetFileID(), second.GetFileID());
    first.SetFileID("mine");
    EXPECT_EQ(first.Fork()->GetFileID(), "mine");
    EXPECT_EQ(first.Fork()->GetType(), IOContext::kTypeFile);
}

TEST(BufferIOContext, ReadsThroughTheAccessorUntilTheEnd)
{
    auto accessor = std::make_shared<MemoryAccessor>("0123456789");
    tarvo::BufferIOContext context(accessor);
    EXPECT_EQ(context.GetFileID(), "remote-id");
    EXPECT_EQ(context.GetUrl(), "");
    ASSERT_EQ(context.Open(false), 0);
    char buffer[16] = {};
    EXPECT_EQ(context.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(context.Read(buffer, 16), 6); // only what remains is asked for
    EXPECT_EQ(context.Eof(), 1);
    EXPECT_EQ(context.Read(buffer, 16), 0);
    EXPECT_EQ(accessor->reads, 2);
}

TEST(BufferIOContext, SeekClampsAndRecordsBadWhence)
{
    struct Case
    {
        int64_t offset;
        int whence;
        int64_t position;
        int eof;
    };
    const Case cases[] = {
        {-10, SEEK_SET, 0, 0}, {20, SEEK_SET, 10, 1}, {4, SEEK_SET, 4, 0},
        {-3, SEEK_END, 7, 0},  {0, SEEK_END, 10, 1},  {-100, SEEK_CUR, 0, 0},
    };
    for (const Case& c : cases) {
        tarvo::BufferIOContext context(std::make_shared<MemoryAccessor>("0123456789"));
        ASSERT_EQ(context.Open(false), 0);
        EXPECT_EQ(context.Seek(c.offset, c.whence), 0);
        EXPECT_EQ(context.Tell(), c.position) << c.offset << " " << c.whence;
        EXPECT_EQ(context.Eof(), c.eof) << c.offset << " " << c.whence;
    }
    tarvo::BufferIOContext context(std::make_shared<MemoryAccessor>("0123456789"));
    ASSERT_EQ(context.Open(false), 0);
    EXPECT_EQ(context.Seek(1, 3), TARVO_EINVAL);
    EXPECT_EQ(context.Error(), TARVO_EINVAL);
}

TEST(BufferIOContext, UnknownSizeCountsAsEmptyUntilLearned)
{
    auto accessor = std::make_shared<MemoryAccessor>("abcdef");
    accessor->sizeKnown = false;
    tarvo::BufferIOContext context(accessor);
    ASSERT_EQ(context.Open(false), 0);
    char buffer[8];
    EXPECT_EQ(context.Read(buffer, 8), 0);
    accessor->sizeKnown = true;
    EXPECT_EQ(context.Size(), 6);
    EXPECT_EQ(context.Read(buffer, 8), 6);
}

TEST(BufferIOContext, RefusesWhatTheAccessorForbids)
{
    tarvo::BufferIOContext none(nullptr);
    EXPECT_EQ(none.Open(false), TARVO_EBADF);
    char byte = 0;
    EXPECT_EQ(none.Read(&byte, 1), TARVO_EBADF);

    auto readonly = std::make_shared<MemoryAccessor>("abc");
    tarvo::BufferIOContext context(readonly);
    EXPECT_EQ(context.Open(true), TARVO_EACCES);
    ASSERT_EQ(context.Open(false), 0);
    EXPECT_EQ(context.Write("x", 1), TARVO_EBADF);

    readonly->failReads = true;
    EXPECT_EQ(context.Read(&byte, 1), TARVO_EIO);
    EXPECT_EQ(context.Error(), TARVO_EIO);
    EXPECT_EQ(context.Tell(), 0);
}

TEST(BufferIOContext, WritesGrowTheSource)
{
    auto accessor = std::make_shared<MemoryAccessor>("abc", false);
    tarvo::BufferIOContext context(accessor);
    ASSERT_EQ(context.Open(true), 0);
    ASSERT_EQ(context.Seek(2, SEEK_SET), 0);
    EXPECT_EQ(context.Write("XYZ", 3), 3);
    EXPECT_EQ(accessor->bytes(), "abXYZ");
    EXPECT_EQ(context.Size(), 5);
    EXPECT_EQ(context.Tell(), 5);
    auto fork = context.Fork();
    EXPECT_EQ(fork->GetFileID(), "remote-id");
    ASSERT_EQ(fork->Open(false), 0);
    EXPECT_EQ(readAll(*fork, 2), "abXYZ");
}

TEST(SimpleBufferIOContext, ReadSeekAndForkOnItsOwnCopy)
{
    std::string block = "hello world";
    tarvo::SimpleBufferIOContext context(block.data(), int64_t(block.size()));
    context.SetUrl("fileConcat:x");
    context.SetFileID("id-1");
    block[0] = 'J'; // the context keeps its copy
    EXPECT_EQ(context.Open(true), TARVO_EACCES);
    ASSERT_EQ(context.Open(false), 0);
    EXPECT_EQ(context.Seek(6, SEEK_SET), 6); // the new position
    EXPECT_EQ(readAll(context, 3), "world");
    EXPECT_EQ(context.Eof(), 1);
    char byte = 0;
    EXPECT_EQ(context.Read(&byte, 1), AVERROR_EOF);
    EXPECT_EQ(context.Seek(50, SEEK_SET), 11);
    EXPECT_EQ(context.Seek(0, 7), TARVO_EINVAL);
    EXPECT_EQ(context.Write("x", 1), 0);

    auto fork = context.Fork();
    EXPECT_EQ(fork->GetUrl(), "fileConcat:x");
    EXPECT_EQ(fork->GetFileID(), "id-1");
    ASSERT_EQ(fork->Open(false), 0);
    EXPECT_EQ(readAll(*fork, 4), "hello world");
}

TEST(UrlOnlyIOContext, CarriesOnlyItsUrlAndId)
{
    tarvo::UrlOnlyIOContext context("https://example.invalid/clip.mp4");
    EXPECT_EQ(context.GetType(), IOContext::kTypeUrlOnly);
    EXPECT_EQ(context.GetFileID(), "https://example.invalid/clip.mp4");
    char byte = 0;
    EXPECT_EQ(context.Open(false), TARVO_ENOSYS);
    EXPECT_EQ(context.Read(&byte, 1), TARVO_ENOSYS);
    EXPECT_EQ(context.Seek(0, SEEK_SET), TARVO_ENOSYS);
    EXPECT_EQ(context.Size(), TARVO_ENOSYS);
    context.SetFileID("other");
    auto fork = context.Fork();
    EXPECT_EQ(fork->GetUrl(), "https://example.invalid/clip.mp4");
    EXPECT_EQ(fork->GetFileID(), "other");
}

namespace {

// Counts the retries and can put the stream into its error state before a read.
class RetryCountingFile : public tarvo::FileIOContext
{
public:
    using FileIOContext::FileIOContext;

    int ReopenOnError(int64_t position) override
    {
        ++retries;
        lastRetryPosition = position;
        return FileIOContext::ReopenOnError(position);
    }
    // glibc's error indicator of the stream, as a failing device would leave it.
    void markStreamFailed() { stream()->_flags |= _IO_ERR_SEEN; }

    int retries = 0;
    int64_t lastRetryPosition = -1;
};

} // namespace

TEST(FileIOContext, ReadsSeeksAndMeasures)
{
    const std::string path = TestClips::scratch("io_plain.bin");
    writeFile(path, "0123456789");
    tarvo::FileIOContext context(path);
    char byte = 0;
    EXPECT_EQ(context.Read(&byte, 1), TARVO_EIO); // not open
    ASSERT_EQ(context.Open(false), 0);
    ASSERT_EQ(context.Seek(3, SEEK_SET), 0);
    EXPECT_EQ(context.Size(), 10);
    EXPECT_EQ(context.Tell(), 3); // measuring does not move
    EXPECT_EQ(readAll(context, 4), "3456789");
    EXPECT_EQ(context.Read(&byte, 1), AVERROR_EOF);
    EXPECT_EQ(context.Close(), 0);
    EXPECT_EQ(context.Close(), 0);

    tarvo::FileIOContext missing(TestClips::scratch("io_missing.bin"));
    EXPECT_EQ(missing.Open(false), tarvo_error_from_av(AVERROR(ENOENT)));
}

TEST(FileIOContext, ShortReadWithAnErrorReopensOnceAtTheStartOfTheRead)
{
    const std::string path = TestClips::scratch("io_retry.bin");
    writeFile(path, "0123456789");
    RetryCountingFile context(path);
    ASSERT_EQ(context.Open(false), 0);
    ASSERT_EQ(context.Seek(4, SEEK_SET), 0);
    context.markStreamFailed();
    char buffer[20] = {};
    EXPECT_EQ(context.Read(buffer, 20), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(context.retries, 1);
    EXPECT_EQ(context.lastRetryPosition, 4);
}

TEST(FileIOContext, SecondFailedReadIsAnIOError)
{
    // A folder opens as a stream on Linux, but every read of it fails.
    const std::string folder = TestClips::scratch("io_folder");
    ASSERT_EQ(::system(("mkdir -p '" + folder + "'").c_str()), 0);
    RetryCountingFile context(folder);
    ASSERT_EQ(context.Open(false), 0);
    char buffer[8];
    EXPECT_EQ(context.Read(buffer, 8), TARVO_EIO);
    EXPECT_EQ(context.retries, 1);
}
