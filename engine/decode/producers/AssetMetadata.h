// What the "avasset" producer learns from a clip's metadata items: the camera's model, make,
// creation date and location from the container's tags, and the cameras' own user-data items
// ("uiso/…": colour mode, media type, time-lapse ratio, the mark that asks for the serial-number
// search).
#ifndef ENGINE_DECODE_PRODUCERS_ASSET_METADATA_H
#define ENGINE_DECODE_PRODUCERS_ASSET_METADATA_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AVDictionary;

// One item: a tag (text) or a user-data box (raw bytes). User-data identifiers are "uiso/" and
// the box type, with a non-ASCII byte written as "%XX" ("uiso/%A9mdl").
struct AssetMetadataItem
{
    std::string identifier;
    bool isText = false;
    std::string text;
    std::vector<uint8_t> data;
};

struct AssetMetadata
{
    std::optional<std::string> model;
    std::optional<std::string> make;
    std::optional<std::string> creationDate;
    std::optional<std::string> location;
    int colorMode = 0;
    std::optional<int> mediaType;
    std::optional<int> lapseRatio;
    // The clip carries the item that marks cameras writing their serial number behind the
    // movie box.
    bool searchSerialNumber = false;

    // Items in order; for each the first matching rule applies and a later item overrides an
    // earlier one. Items of the wrong kind or too short are skipped.
    static AssetMetadata fromItems(const std::vector<AssetMetadataItem>& items);
};

class AssetMetadataReader
{
public:
    // The container's tags, then the movie's user-data boxes of the file at path.
    static std::vector<AssetMetadataItem> read(const std::string& path, const AVDictionary* tags);
    // The boxes of a "udta" payload; stops at a box whose size is malformed.
    static std::vector<AssetMetadataItem> userDataItems(const std::vector<uint8_t>& payload);
};

#endif
