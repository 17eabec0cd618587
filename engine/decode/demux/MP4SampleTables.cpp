#include "MP4SampleTables.h"

#include "MP4PayloadReader.h"

#include "MP4Box.h"
#include "base/TarvoRational.h"

#include <algorithm>
#include <memory>
#include <string>

namespace tarvo {

namespace {

const Mlt::MP4Box* child(const Mlt::MP4Box& box, const char* type)
{
    for (const auto& sub : box.GetSubBoxes()) {
        if (sub->GetType() == type)
            return sub.get();
    }
    return nullptr;
}

// A full box's payload positioned after version and flags; false without the box.
bool openFullBox(const Mlt::MP4Box* box, MP4PayloadReader& reader, uint8_t& version)
{
    if (!box)
        return false;
    reader = MP4PayloadReader(box->GetPayload());
    uint32_t flags = 0;
    return reader.versionAndFlags(version, flags);
}

} // namespace

bool MP4SampleTables::readSizes(const Mlt::MP4Box& stbl)
{
    MP4PayloadReader r(nullptr, 0);
    uint8_t version = 0;
    uint32_t count = 0;
    if (openFullBox(child(stbl, "stsz"), r, version)) {
        uint32_t constant = 0;
        if (!r.u32(constant) || !r.u32(count) || count > kMaxSamples)
            return false;
        if (constant != 0) {
            sizes.assign(count, constant);
            return true;
        }
        if (!r.fits(count, 4))
            return false;
        sizes.resize(count);
        for (auto& size : sizes)
            r.u32(size);
        return true;
    }
    if (!openFullBox(child(stbl, "stz2"), r, version))
        return false;
    uint8_t fieldSize = 0;
    if (!r.skip(3) || !r.u8(fieldSize) || !r.u32(count) || count > kMaxSamples)
        return false;
    if (fieldSize != 4 && fieldSize != 8 && fieldSize != 16)
        return false;
    if (!r.fits((uint64_t(count) * fieldSize + 7) / 8, 1))
        return false;
    sizes.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (fieldSize == 16) {
            uint16_t v = 0;
            r.u16(v);
            sizes[i] = v;
        } else if (fieldSize == 8) {
            uint8_t v = 0;
            r.u8(v);
            sizes[i] = v;
        } else {
            const uint8_t byte = r.current()[0];
            sizes[i] = (i % 2 == 0) ? uint32_t(byte >> 4) : uint32_t(byte & 0x0f);
            if (i % 2 == 1 || i + 1 == count)
                r.skip(1);
        }
    }
    return !r.failed();
}

bool MP4SampleTables::readPositions(const Mlt::MP4Box& stbl)
{
    std::vector<uint64_t> chunks;
    MP4PayloadReader r(nullptr, 0);
    uint8_t version = 0;
    uint32_t count = 0;
    const bool large = child(stbl, "co64") != nullptr && child(stbl, "stco") == nullptr;
    if (!openFullBox(child(stbl, large ? "co64" : "stco"), r, version) || !r.u32(count) ||
        !r.fits(count, large ? 8 : 4))
        return false;
    chunks.resize(count);
    for (auto& offset : chunks) {
        if (large) {
            r.u64(offset);
        } else {
            uint32_t v = 0;
            r.u32(v);
            offset = v;
        }
    }

    MP4PayloadReader s(nullptr, 0);
    uint32_t entries = 0;
    if (!openFullBox(child(stbl, "stsc"), s, version) || !s.u32(entries) || !s.fits(entries, 12))
        return false;
    struct Run
    {
        uint32_t firstChunk, samplesPerChunk, descriptionIndex;
    };
    std::vector<Run> runs(entries);
    for (auto& run : runs) {
        s.u32(run.firstChunk);
        s.u32(run.samplesPerChunk);
        s.u32(run.descriptionIndex);
    }

    positions.assign(sizes.size(), 0);
    size_t sample = 0;
    for (size_t e = 0; e < runs.size() && sample < sizes.size(); ++e) {
        const uint64_t first = runs[e].firstChunk;
        const uint64_t last = e + 1 < runs.size() ? uint64_t(runs[e + 1].firstChunk) : uint64_t(chunks.size()) + 1;
        if (first == 0)
            return false;
        for (uint64_t chunk = first; chunk < last && chunk <= chunks.size() && sample < sizes.size(); ++chunk) {
            uint64_t offset = chunks[size_t(chunk - 1)];
            for (uint32_t k = 0; k < runs[e].samplesPerChunk && sample < sizes.size(); ++k) {
                positions[sample] = int64_t(offset & 0x7fffffffffffffffULL);
                offset += sizes[sample];
                ++sample;
            }
        }
    }
    return sample == sizes.size();
}

bool MP4SampleTables::readDecodeTimes(const Mlt::MP4Box& stbl)
{
    MP4PayloadReader r(nullptr, 0);
    uint8_t version = 0;
    uint32_t entries = 0;
    if (!openFullBox(child(stbl, "stts"), r, version) || !r.u32(entries) || !r.fits(entries, 8))
        return false;
    decodeTimes.assign(sizes.size(), 0);
    size_t sample = 0;
    int64_t time = 0;
    uint32_t delta = 0;
    for (uint32_t e = 0; e < entries && sample < sizes.size(); ++e) {
        uint32_t count = 0;
        r.u32(count);
        r.u32(delta);
        for (uint32_t k = 0; k < count && sample < sizes.size(); ++k) {
            decodeTimes[sample++] = time;
            time += delta;
        }
    }
    // A short table: the remaining samples keep the last duration, as readers commonly do.
    while (sample < sizes.size()) {
        decodeTimes[sample++] = time;
        time += delta;
    }
    return true;
}

void MP4SampleTables::readCompositionOffsets(const Mlt::MP4Box& stbl)
{
    compositionOffsets.assign(sizes.size(), 0);
    MP4PayloadReader r(nullptr, 0);
    uint8_t version = 0;
    uint32_t entries = 0;
    if (!openFullBox(child(stbl, "ctts"), r, version) || !r.u32(entries) || !r.fits(entries, 8))
        return;
    size_t sample = 0;
    for (uint32_t e = 0; e < entries && sample < sizes.size(); ++e) {
        uint32_t count = 0;
        uint32_t offset = 0;
        r.u32(count);
        r.u32(offset);
        // Version 0 offsets are unsigned by the letter of the format, but writers put
        // negative values there too; reading them as signed serves both.
        for (uint32_t k = 0; k < count && sample < sizes.size(); ++k)
            compositionOffsets[sample++] = int32_t(offset);
    }
}

void MP4SampleTables::readKeyframes(const Mlt::MP4Box& stbl)
{
    MP4PayloadReader r(nullptr, 0);
    uint8_t version = 0;
    uint32_t entries = 0;
    if (!openFullBox(child(stbl, "stss"), r, version) || !r.u32(entries) || !r.fits(entries, 4)) {
        // Without a sync-sample table every sample is a sync sample.
        keyframes.assign(sizes.size(), 1);
        return;
    }
    keyframes.assign(sizes.size(), 0);
    for (uint32_t e = 0; e < entries; ++e) {
        uint32_t number = 0;
        r.u32(number);
        if (number >= 1 && number <= keyframes.size())
            keyframes[number - 1] = 1;
    }
}

void MP4SampleTables::readDependencies(const Mlt::MP4Box& stbl)
{
    dependencies.clear();
    MP4PayloadReader r(nullptr, 0);
    uint8_t version = 0;
    if (!openFullBox(child(stbl, "sdtp"), r, version) || r.remaining() != sizes.size())
        return;
    dependencies.assign(r.current(), r.current() + r.remaining());
}

bool MP4SampleTables::read(const Mlt::MP4Box& stbl)
{
    *this = MP4SampleTables{};
    if (!readSizes(stbl) || sizes.empty() || !readPositions(stbl) || !readDecodeTimes(stbl))
        return false;
    readCompositionOffsets(stbl);
    readKeyframes(stbl);
    readDependencies(stbl);
    return true;
}

MP4EditShift MP4EditShift::read(const Mlt::MP4Box* edts, uint32_t movieTimeScale, uint32_t trackTimeScale)
{
    MP4EditShift shift;
    if (!edts || movieTimeScale == 0 || trackTimeScale == 0)
        return shift;
    // "edts" is kept as raw bytes: find the "elst" box inside it.
    MP4PayloadReader outer(edts->GetPayload());
    while (outer.remaining() >= 8) {
        uint32_t size = 0;
        uint32_t type = 0;
        outer.u32(size);
        outer.u32(type);
        if (size < 8 || size - 8 > outer.remaining())
            return shift;
        if (type != 0x656c7374) { // "elst"
            outer.skip(size - 8);
            continue;
        }
        MP4PayloadReader r(outer.current(), size - 8);
        uint8_t version = 0;
        uint32_t flags = 0;
        uint32_t entries = 0;
        if (!r.versionAndFlags(version, flags) || !r.u32(entries))
            return shift;
        const bool wide = version == 1;
        for (uint32_t e = 0; e < entries; ++e) {
            uint64_t duration = 0;
            int64_t mediaTime = 0;
            if (wide) {
                uint64_t t = 0;
                r.u64(duration);
                r.u64(t);
                mediaTime = int64_t(t);
            } else {
                uint32_t d = 0;
                uint32_t t = 0;
                r.u32(d);
                r.u32(t);
                duration = d;
                mediaTime = int32_t(t);
            }
            if (!r.skip(4)) // media rate
                return MP4EditShift{};
            const TarvoRational movie{1, int32_t(movieTimeScale > 0x7fffffffu ? 0x7fffffffu : movieTimeScale)};
            const TarvoRational track{1, int32_t(trackTimeScale > 0x7fffffffu ? 0x7fffffffu : trackTimeScale)};
            const int64_t inTrack = tarvo_rescale_q(int64_t(duration & 0x7fffffffffffffffULL), movie, track,
                                                    TarvoRoundNearest);
            // Damaged lists can hold any 64-bit value; held far below the int64 limits, the
            // sums made of them later cannot overflow.
            constexpr int64_t kLimit = int64_t(1) << 60;
            const int64_t span = std::min(inTrack, kLimit);
            if (mediaTime == -1) {
                shift.emptyOffset = std::min(shift.emptyOffset + span, kLimit);
                continue;
            }
            shift.mediaStart = std::clamp<int64_t>(mediaTime, 0, kLimit);
            shift.duration = span;
            return shift;
        }
        return shift;
    }
    return shift;
}

} // namespace tarvo
