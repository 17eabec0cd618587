#include "AssetMetadata.h"

#include "MP4Box.h"
#include "MP4BoxFile.h"
#include "MP4BoxFileStream.h"
#include "demux/MP4PayloadReader.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

enum class Rule
{
    None,
    Model,
    RawModel,
    Make,
    CreationDate,
    Location,
    ColorMode,
    SerialMark,
    MediaType,
    LapseRatio,
};

struct RuleEntry
{
    const char* identifier;
    Rule rule;
};

// The tag keys under which FFmpeg's MOV/MP4 reader reports the items, and the user-data boxes.
constexpr RuleEntry kRules[] = {
    {"model", Rule::Model},
    {"com.apple.quicktime.model", Rule::Model},
    {"encoder", Rule::Model},
    {"uiso/%A9mdl", Rule::RawModel},
    {"make", Rule::Make},
    {"com.apple.quicktime.make", Rule::Make},
    {"creation_time", Rule::CreationDate},
    {"com.apple.quicktime.creationdate", Rule::CreationDate},
    {"location", Rule::Location},
    {"com.apple.quicktime.location.ISO6709", Rule::Location},
    {"uiso/dbcm", Rule::ColorMode},
    {"uiso/AMBA", Rule::SerialMark},
    {"uiso/dbpm", Rule::MediaType},
    {"uiso/dbpa", Rule::LapseRatio},
};

Rule ruleFor(const std::string& identifier)
{
    for (const RuleEntry& entry : kRules) {
        if (identifier == entry.identifier)
            return entry.rule;
    }
    return Rule::None;
}

// The cameras' numbers are 4-byte big-endian values; shorter payloads carry none.
std::optional<int> bigEndianInt(const AssetMetadataItem& item)
{
    if (item.isText || item.data.size() <= 3)
        return std::nullopt;
    const uint32_t value = (uint32_t(item.data[0]) << 24) | (uint32_t(item.data[1]) << 16) |
                           (uint32_t(item.data[2]) << 8) | uint32_t(item.data[3]);
    return int(int32_t(value));
}

std::string boxIdentifier(const uint8_t* type)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string identifier = "uiso/";
    for (int i = 0; i < 4; ++i) {
        if (type[i] >= 0x20 && type[i] < 0x7f && type[i] != '%') {
            identifier += char(type[i]);
        } else {
            identifier += '%';
            identifier += kDigits[type[i] >> 4];
            identifier += kDigits[type[i] & 0xf];
        }
    }
    return identifier;
}

void apply(AssetMetadata& metadata, const AssetMetadataItem& item)
{
    switch (ruleFor(item.identifier)) {
    case Rule::Model:
        if (item.isText)
            metadata.model = item.text;
        break;
    case Rule::RawModel:
        if (!item.isText) {
            const auto end = std::find(item.data.begin(), item.data.end(), uint8_t(0));
            metadata.model = std::string(item.data.begin(), end);
        }
        break;
    case Rule::Make:
        if (item.isText)
            metadata.make = item.text;
        break;
    case Rule::CreationDate:
        metadata.creationDate = item.isText ? item.text : std::string(item.data.begin(), item.data.end());
        break;
    case Rule::Location:
        if (item.isText)
            metadata.location = item.text;
        break;
    case Rule::ColorMode:
        if (auto value = bigEndianInt(item))
            metadata.colorMode = *value;
        break;
    case Rule::SerialMark:
        if (bigEndianInt(item))
            metadata.searchSerialNumber = true;
        break;
    case Rule::MediaType:
        if (auto value = bigEndianInt(item))
            metadata.mediaType = *value;
        break;
    case Rule::LapseRatio:
        if (auto value = bigEndianInt(item))
            metadata.lapseRatio = *value;
        break;
    case Rule::None:
        break;
    }
}

// The payloads of the movie's "udta" boxes; muxers may write more than one.
std::vector<std::vector<uint8_t>> movieUserData(const std::string& path)
{
    std::vector<std::vector<uint8_t>> payloads;
    auto stream = std::make_shared<Mlt::MP4BoxFileStream>(path, Mlt::MP4BoxFileStream::kReadMode);
    Mlt::MP4BoxFile root;
    root.Parse(stream);
    for (const auto& top : root.GetSubBoxes()) {
        if (top->GetType() != "moov")
            continue;
        for (const auto& child : top->GetSubBoxes()) {
            if (child->GetType() == "udta")
                payloads.push_back(child->GetPayload());
        }
    }
    return payloads;
}

} // namespace

AssetMetadata AssetMetadata::fromItems(const std::vector<AssetMetadataItem>& items)
{
    AssetMetadata metadata;
    for (const AssetMetadataItem& item : items)
        apply(metadata, item);
    return metadata;
}

std::vector<AssetMetadataItem> AssetMetadataReader::userDataItems(const std::vector<uint8_t>& payload)
{
    std::vector<AssetMetadataItem> items;
    tarvo::MP4PayloadReader reader(payload);
    while (reader.remaining() >= 8) {
        const size_t start = reader.position();
        uint32_t size32 = 0;
        reader.u32(size32);
        const uint8_t* type = reader.current();
        reader.skip(4);
        uint64_t size = size32;
        if (size32 == 1 && !reader.u64(size))
            break;
        const size_t header = reader.position() - start;
        if (size32 == 0)
            size = payload.size() - start;
        if (size < header || size > payload.size() - start)
            break;
        AssetMetadataItem item;
        item.identifier = boxIdentifier(type);
        item.data.assign(reader.current(), reader.current() + (size - header));
        items.push_back(std::move(item));
        reader.skip(size_t(size - header));
    }
    return items;
}

std::vector<AssetMetadataItem> AssetMetadataReader::read(const std::string& path, const AVDictionary* tags)
{
    std::vector<AssetMetadataItem> items;
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(tags, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        AssetMetadataItem item;
        item.identifier = entry->key;
        item.isText = true;
        item.text = entry->value;
        items.push_back(std::move(item));
    }
    // FFmpeg files all name their muxer as encoding tool: it stands for the model only when no
    // item names one, so it goes first and any model item overrides it.
    std::stable_partition(items.begin(), items.end(),
                          [](const AssetMetadataItem& item) { return item.identifier == "encoder"; });
    for (const std::vector<uint8_t>& payload : movieUserData(path)) {
        std::vector<AssetMetadataItem> userData = userDataItems(payload);
        items.insert(items.end(), std::make_move_iterator(userData.begin()), std::make_move_iterator(userData.end()));
    }
    return items;
}
