// Builds the 360 camera's maker-note directory for test files. Entries point at absolute file
// offsets, so the payloads are laid out one after another from a base offset: either a
// payload file of their own (base 0) or the end of a written DNG, where patch() appends them
// and rewrites the maker note in place.
#ifndef ENGINE_DECODE_DNG_TESTS_MAKER_NOTE_BUILDER_H
#define ENGINE_DECODE_DNG_TESTS_MAKER_NOTE_BUILDER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class MakerNoteBuilder
{
public:
    MakerNoteBuilder(bool big_endian, bool nikon_header);

    // An entry whose payload is laid out with the others.
    MakerNoteBuilder& add(uint16_t tag, uint16_t type, uint32_t count, const std::vector<uint8_t>& payload);
    // An entry with a 4-byte inline value or an absolute offset taken as it is.
    MakerNoteBuilder& addRaw(uint16_t tag, uint16_t type, uint32_t count, uint32_t value);
    // Writes a different entry count than the number of entries added.
    MakerNoteBuilder& claimCount(uint16_t count);

    // The maker note with payloads placed from base on.
    std::vector<uint8_t> bytes(uint64_t base = 0) const;
    // All payloads, in the order they were added.
    std::vector<uint8_t> payloads() const;
    // Appends the payloads to the written file and points the maker note's entries at them.
    bool patch(const std::string& path) const;

private:
    struct Entry
    {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        uint32_t value;
        std::optional<size_t> payload; // index into payloads_
    };

    size_t headerSize() const;
    size_t entryPosition(size_t index) const;
    void put(std::vector<uint8_t>& bytes, size_t position, uint64_t value, size_t size) const;

    bool big_endian_;
    bool nikon_header_;
    std::optional<uint16_t> claimed_count_;
    std::vector<Entry> entries_;
    std::vector<std::vector<uint8_t>> payloads_;
};

#endif
