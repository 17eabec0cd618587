#include "MP4Util.h"

#include "MP4BoxFile.h"
#include "MP4BoxFileStream.h"
#include "MP4BoxSV3D.h"
#include "MP4BoxUUID.h"
#include "SiblingTempFile.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace Mlt {

namespace {

constexpr int kUnreadable = -1;
constexpr int kWriteFailed = -2;
constexpr uint8_t kFreeType[4] = {'f', 'r', 'e', 'e'};

// Writes moov into the copy: over the old one when it ends the file, else at the end after
// turning the old one into a free box and giving a last box that ran to the end of the file its
// real size. The old payload stays, so nothing else moves.
bool WriteMoovInto(const std::string& copy, MP4Box& moov, const MP4Box& last, bool in_place, int64_t file_size)
{
    auto stream = std::make_shared<MP4BoxFileStream>(copy, MP4BoxFileStream::kReadWriteMode);
    if (stream->GetSize() != file_size)
        return false;
    const int64_t moov_start = moov.GetPayloadOffset() - moov.GetHeaderSize();
    bool ok = in_place ? stream->OnSeek(moov_start) == 0
                       : stream->OnSeek(moov_start + 4) == 0 && stream->WriteAll(kFreeType, sizeof kFreeType) &&
                             last.WriteSizeOfBoxToEnd(stream) == 0 && stream->OnSeek(file_size) == 0;
    ok = ok && moov.Serialize(stream) == 0;
    const int64_t end = stream->OnTell();
    ok = stream->Close() == 0 && ok && end > 0;
    std::error_code error;
    if (ok)
        fs::resize_file(copy, static_cast<uintmax_t>(end), error);
    return ok && !error;
}

} // namespace

MP4Util::MP4Util(const std::string& path, const std::string& xml, const AVSphericalMapping& projection)
    : path_(path), xml_(xml), projection_(projection)
{
}

MP4Util::~MP4Util()
{
    Wait();
}

int MP4Util::WriteInfoSync()
{
    auto stream = std::make_shared<MP4BoxFileStream>(path_, MP4BoxFileStream::kReadMode);
    MP4BoxFile root;
    // Writing back a tree that does not describe the whole file would lose or garble data.
    const bool complete = root.Parse(stream) == 0;
    std::vector<std::shared_ptr<MP4Box>> moovs;
    root.FindBox(moovs, "moov");
    if (!complete || moovs.empty())
        return kUnreadable;
    const std::shared_ptr<MP4Box>& moov = moovs.front();
    AddSphericalBoxes(*moov);
    return WriteChangedFile(root, moov, stream->GetSize());
}

void MP4Util::AddSphericalBoxes(MP4Box& moov) const
{
    std::vector<std::shared_ptr<MP4Box>> tracks;
    moov.FindBox(tracks, "trak");
    for (const auto& track : tracks)
        track->AddSubBox(std::make_shared<MP4BoxUUID>(xml_));

    std::vector<std::shared_ptr<MP4Box>> entries;
    moov.FindBox(entries, "hvc1");
    for (const auto& entry : entries)
        entry->AddSubBox(std::make_shared<MP4BoxSV3D>(projection_));
}

int MP4Util::WriteChangedFile(const MP4BoxFile& root, const std::shared_ptr<MP4Box>& moov, int64_t file_size) const
{
    // Rewriting in place is safe only when nothing follows the moov; the tree covers the whole
    // file, so the last top-level box ends it.
    const int moov_index = root.FindMoovIndex();
    const auto& top = root.GetSubBoxes();
    const bool in_place = moov_index >= 0 && static_cast<size_t>(moov_index) + 1 == top.size() &&
                          top[static_cast<size_t>(moov_index)] == moov && root.FindMdatIndex() < moov_index;

    SiblingTempFile copy(path_);
    if (!copy.Create() || !WriteMoovInto(copy.GetPath(), *moov, *top.back(), in_place, file_size) || !copy.Commit())
        return kWriteFailed;
    return 0;
}

int MP4Util::WriteInfoAsync(std::shared_ptr<MP4UtilCallback> callback)
{
    Wait();
    callback_ = std::move(callback);
    std::lock_guard<std::mutex> lock(worker_mutex_);
    try {
        worker_ = std::make_unique<std::thread>(&MP4Util::Run, this);
    } catch (const std::system_error&) {
        return -1;
    }
    return 0;
}

void MP4Util::Run()
{
    // The callback may destroy this object; keep it alive through its own call.
    std::shared_ptr<MP4UtilCallback> callback = callback_;
    const int result = WriteInfoSync();
    if (!callback)
        return;
    if (result != 0)
        callback->OnWriteFailed(result);
    else
        callback->OnWriteSucceeded();
}

int MP4Util::Wait()
{
    std::unique_ptr<std::thread> worker;
    {
        std::lock_guard<std::mutex> lock(worker_mutex_);
        worker = std::move(worker_);
    }
    if (!worker)
        return 0;
    // Called from the callback on the worker itself, which cannot join itself.
    if (worker->get_id() == std::this_thread::get_id())
        worker->detach();
    else if (worker->joinable())
        worker->join();
    return 0;
}

} // namespace Mlt
