// A camera's segmentation mask of regions of the picture, as stored in an "rmsk" atom: a header
// with the mask size and depth, then one entry per region (an identifier and width x height
// pixels of bits-per-pixel bits each).
#ifndef ENGINE_EFFECTS_SINGLE_MASK_H
#define ENGINE_EFFECTS_SINGLE_MASK_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct SingleMaskEntry
{
    uint32_t id = 0;
    std::vector<uint8_t> data;
};

struct SingleMask
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    // The header byte after the depth, kept as it is.
    int flags = 0;
    uint32_t entryCount = 0;
    std::vector<SingleMaskEntry> entries;
};

// Nothing for a payload of 13 bytes or fewer, an entry whose length is not width x height x
// bits per pixel / 8, or entries that run past the payload.
std::optional<SingleMask> parseSingleMask(const uint8_t* data, size_t size);

#endif
