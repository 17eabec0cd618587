#include "MP4FragmentedMovie.h"

#include "MP4Box.h"
#include "MP4BoxFileStream.h"
#include "SiblingTempFile.h"
#include "demux/MP4PayloadReader.h"

#include <filesystem>
#include <functional>
#include <system_error>

namespace Mlt {

namespace {

constexpr uint32_t kBaseDataOffsetPresent = 0x000001;

using BoxVisitor = std::function<bool(const std::string& type, const uint8_t* payload, size_t size)>;

// Calls visit for each box of a payload made of boxes; false when a box is malformed or visit
// says stop.
bool ForEachBox(const uint8_t* data, size_t size, const BoxVisitor& visit)
{
    tarvo::MP4PayloadReader reader(data, size);
    while (reader.remaining() > 0) {
        uint32_t size32 = 0;
        if (!reader.u32(size32) || reader.remaining() < 4)
            return false;
        const std::string type(reinterpret_cast<const char*>(reader.current()), 4);
        reader.skip(4);
        uint64_t box_size = size32;
        size_t header = 8;
        if (size32 == 1) {
            if (!reader.u64(box_size))
                return false;
            header = 16;
        }
        if (box_size < header || box_size - header > reader.remaining())
            return false;
        const size_t payload = static_cast<size_t>(box_size - header);
        if (!visit(type, reader.current(), payload))
            return false;
        reader.skip(payload);
    }
    return true;
}

// Every track fragment of the fragment addresses its data relative to the fragment.
bool FragmentIsRelative(const MP4Box& moof)
{
    const std::vector<uint8_t>& payload = moof.GetPayload();
    return ForEachBox(payload.data(), payload.size(), [](const std::string& type, const uint8_t* data, size_t size) {
        if (type != "traf")
            return true;
        return ForEachBox(data, size, [](const std::string& inner, const uint8_t* fields, size_t length) {
            if (inner != "tfhd")
                return true;
            tarvo::MP4PayloadReader reader(fields, length);
            uint8_t version = 0;
            uint32_t flags = 0;
            return reader.versionAndFlags(version, flags) && (flags & kBaseDataOffsetPresent) == 0;
        });
    });
}

// Every chunk offset of the movie's own tracks lies before limit.
bool ChunkOffsetsBefore(const MP4Box& moov, int64_t limit)
{
    for (const char* type : {"stco", "co64"}) {
        std::vector<std::shared_ptr<MP4Box>> tables;
        moov.FindBox(tables, type);
        const bool large = type[1] == 'o';
        for (const auto& table : tables) {
            tarvo::MP4PayloadReader reader(table->GetPayload());
            uint8_t version = 0;
            uint32_t flags = 0;
            uint32_t count = 0;
            if (!reader.versionAndFlags(version, flags) || !reader.u32(count) || !reader.fits(count, large ? 8 : 4))
                return false;
            for (uint32_t i = 0; i < count; ++i) {
                uint64_t offset = 0;
                uint32_t offset32 = 0;
                if (large ? !reader.u64(offset) : !reader.u32(offset32))
                    return false;
                if ((large ? offset : offset32) >= static_cast<uint64_t>(limit))
                    return false;
            }
        }
    }
    return true;
}

} // namespace

bool MP4FragmentedMovie::IsRelocatable(const MP4Box& root)
{
    const int moov_index = root.FindMoovIndex();
    if (moov_index < 0)
        return false;
    const auto& top = root.GetSubBoxes();
    const MP4Box& moov = *top[static_cast<size_t>(moov_index)];
    bool fragments = false;
    for (size_t i = static_cast<size_t>(moov_index) + 1; i < top.size(); ++i) {
        const std::string& type = top[i]->GetType();
        if (type == "mfra" || (type == "moof" && !FragmentIsRelative(*top[i])))
            return false;
        fragments = fragments || type == "moof";
    }
    return fragments && ChunkOffsetsBefore(moov, moov.GetPayloadOffset() - moov.GetHeaderSize());
}

int MP4FragmentedMovie::Rewrite(const std::string& path, const MP4Box& root, const std::shared_ptr<MP4Box>& moov,
                                const std::vector<std::shared_ptr<MP4Box>>& before_moov)
{
    const int moov_index = root.FindMoovIndex();
    if (moov_index < 0 || !moov)
        return -1;
    SiblingTempFile copy(path);
    if (!copy.Create())
        return -1;
    auto stream = std::make_shared<MP4BoxFileStream>(copy.GetPath(), MP4BoxFileStream::kReadWriteMode);
    bool ok = stream->OnSeek(0) == 0;
    const auto& top = root.GetSubBoxes();
    for (size_t i = 0; ok && i < top.size(); ++i) {
        if (static_cast<int>(i) != moov_index) {
            ok = top[i]->Serialize(stream) == 0;
            continue;
        }
        for (const auto& box : before_moov)
            ok = ok && box->Serialize(stream) == 0;
        ok = ok && moov->Serialize(stream) == 0;
    }
    const int64_t end = stream->OnTell();
    ok = stream->Close() == 0 && ok && end > 0;
    std::error_code error;
    if (ok)
        std::filesystem::resize_file(copy.GetPath(), static_cast<uintmax_t>(end), error);
    return ok && !error && copy.Commit() ? 0 : -1;
}

} // namespace Mlt
