#include "DmfMetadataFallback.h"

#include "FFmpegLog.h"
#include "FFmpegMuxer.h"
#include "MP4BoxFile.h"
#include "MP4BoxFileStream.h"
#include "MP4MetadataAppender.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <array>
#include <memory>

namespace ffmpeg {

namespace {

// The sample entry the MP4 muxer writes for binary-data tracks.
constexpr const char* kDataEntryType = "gpmd";

constexpr std::array<const char*, 3> kFileTypeKeys = {"major_brand", "minor_version", "compatible_brands"};

bool needsBinaryForm(const AVCodecParameters* par)
{
    return par->codec_type == AVMEDIA_TYPE_DATA && par->codec_id == AV_CODEC_ID_NONE && par->codec_tag != 0;
}

std::string fourCC(uint32_t tag)
{
    std::string text(4, '\0');
    for (int i = 0; i < 4; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>((tag >> (8 * i)) & 0xFF);
    return text;
}

bool isFileTypeKey(const char* key)
{
    for (const char* fileTypeKey : kFileTypeKeys)
        if (std::string(key) == fileTypeKey)
            return true;
    return false;
}

} // namespace

bool DmfMetadataFallback::isFlagSupported()
{
    const AVOutputFormat* mp4 = av_guess_format("mp4", nullptr, nullptr);
    if (!mp4 || !mp4->priv_class)
        return false;
    const AVClass* mp4Class = mp4->priv_class;
    return av_opt_find(&mp4Class, "use_dmf_metadata_tags", "movflags", 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr;
}

DmfMetadataFallback::DmfMetadataFallback() = default;
DmfMetadataFallback::~DmfMetadataFallback() = default;

int DmfMetadataFallback::addStream(FFmpegMuxer& muxer, const AVStream* in, int& outIdx)
{
    if (!needsBinaryForm(in->codecpar))
        return muxer.addStream(in, outIdx);
    if (!scratch_)
        scratch_.reset(avformat_alloc_context());
    AVStream* copy = scratch_ ? avformat_new_stream(scratch_.get(), nullptr) : nullptr;
    if (!copy) {
        FFMPEG_LOG_ERROR("failed to make a muxable copy of a data track");
        return AVERROR(ENOMEM);
    }
    int ret = avcodec_parameters_copy(copy->codecpar, in->codecpar);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("failed to copy codec parameters", ret);
        return ret;
    }
    copy->codecpar->codec_id = AV_CODEC_ID_BIN_DATA;
    copy->codecpar->codec_tag = 0;
    copy->time_base = in->time_base;
    if ((ret = muxer.addStream(copy, outIdx)) < 0)
        return ret;
    restoredTags_.emplace_back(outIdx, in->codecpar->codec_tag);
    return 0;
}

int DmfMetadataFallback::finish(const std::string& path, const AVDictionary* metadata)
{
    const int ret = restoreCodecTags(path);
    return ret < 0 ? ret : addMetadata(path, metadata);
}

int DmfMetadataFallback::restoreCodecTags(const std::string& path) const
{
    if (restoredTags_.empty())
        return 0;
    auto reader = std::make_shared<Mlt::MP4BoxFileStream>(path, Mlt::MP4BoxFileStream::kReadMode);
    Mlt::MP4BoxFile root;
    if (root.Parse(reader) != 0) {
        FFMPEG_LOG_ERROR("failed to read the boxes of " + path);
        return -1;
    }
    reader->Close();
    // The data tracks are the ones written with the muxer's binary-data entry. The muxer leaves
    // out tracks that got no samples, so tracks are matched by that entry, never by index:
    // a video or sound track is never retagged.
    std::vector<const Mlt::MP4Box*> dataEntries;
    std::vector<std::shared_ptr<Mlt::MP4Box>> descriptions;
    root.FindBox(descriptions, "stsd");
    for (const auto& description : descriptions)
        if (!description->GetSubBoxes().empty() && description->GetSubBoxes().front()->GetType() == kDataEntryType)
            dataEntries.push_back(description->GetSubBoxes().front().get());
    const bool oneTag = std::all_of(restoredTags_.begin(), restoredTags_.end(),
                                    [&](const auto& entry) { return entry.second == restoredTags_.front().second; });
    if (dataEntries.size() != restoredTags_.size() && !(oneTag && !dataEntries.empty())) {
        FFMPEG_LOG_ERROR("the data tracks of " + path + " cannot be matched to their codec tags");
        return -1;
    }
    // The type follows the entry's 32-bit size field, whatever the header's length.
    std::vector<std::pair<int64_t, std::string>> typeFields;
    for (size_t index = 0; index < dataEntries.size(); ++index) {
        const Mlt::MP4Box& entry = *dataEntries[index];
        const uint32_t tag = restoredTags_[oneTag ? 0 : index].second;
        typeFields.emplace_back(entry.GetPayloadOffset() - entry.GetHeaderSize() + 4, fourCC(tag));
    }

    auto writer = std::make_shared<Mlt::MP4BoxFileStream>(path, Mlt::MP4BoxFileStream::kReadWriteMode);
    bool written = true;
    for (const auto& [offset, type] : typeFields)
        written = written && writer->OnSeek(offset) == 0 &&
                  writer->WriteAll(reinterpret_cast<const uint8_t*>(type.data()), 4);
    written = writer->Close() == 0 && written;
    if (!written) {
        FFMPEG_LOG_ERROR("failed to write the codec tags of the data tracks of " + path);
        return -2;
    }
    return 0;
}

int DmfMetadataFallback::addMetadata(const std::string& path, const AVDictionary* metadata)
{
    Mlt::MP4MetadataAppender appender(path);
    bool any = false;
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        if (isFileTypeKey(entry->key))
            continue;
        if (!any && appender.Open() != 0) {
            FFMPEG_LOG_ERROR("failed to read the boxes of " + path);
            return -1;
        }
        any = true;
        appender.AddTag(entry->key, entry->value);
    }
    if (any && appender.Finish() != 0) {
        FFMPEG_LOG_ERROR("failed to write the container metadata into " + path);
        return -2;
    }
    return 0;
}

} // namespace ffmpeg
