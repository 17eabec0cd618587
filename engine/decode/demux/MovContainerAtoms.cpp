#include "MovContainerAtoms.h"

#include "MP4Box.h"
#include "MP4BoxFile.h"
#include "MP4PayloadReader.h"

#include <cstring>
#include <functional>

namespace {

// Calls visit(type, payload, size) for each box in bytes; stops at the first box whose size
// does not fit.
void forEachBox(const uint8_t* bytes, size_t size,
                const std::function<void(const std::string&, const uint8_t*, size_t)>& visit)
{
    tarvo::MP4PayloadReader reader(bytes, size);
    while (reader.remaining() >= 8) {
        const size_t start = reader.position();
        uint32_t size32 = 0;
        uint32_t fourcc = 0;
        reader.u32(size32);
        const std::string type(reinterpret_cast<const char*>(reader.current()), 4);
        reader.u32(fourcc);
        uint64_t boxSize = size32;
        if (size32 == 1 && !reader.u64(boxSize))
            return;
        const size_t header = reader.position() - start;
        if (size32 == 0)
            boxSize = size - start;
        if (boxSize < header || boxSize > size - start)
            return;
        visit(type, reader.current(), size_t(boxSize) - header);
        reader.skip(size_t(boxSize) - header);
    }
}

std::string hexText(const uint8_t* bytes, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xf];
    }
    return text;
}

// A "tkhd" payload's track ID; 0 when it is too short.
uint32_t trackId(const std::vector<uint8_t>& tkhd)
{
    tarvo::MP4PayloadReader reader(tkhd);
    uint32_t id = 0;
    return reader.u32AfterTimes(id) ? id : 0;
}

} // namespace

std::shared_ptr<MovContainerAtoms> MovContainerAtoms::read(const std::shared_ptr<Mlt::MP4BoxStream>& stream)
{
    auto atoms = std::shared_ptr<MovContainerAtoms>(new MovContainerAtoms());
    Mlt::MP4BoxFile root;
    root.Parse(stream); // a damaged tail still leaves what was read
    const int moovIndex = root.FindMoovIndex();
    if (moovIndex < 0)
        return atoms;
    const Mlt::MP4Box& moov = *root.GetSubBoxes()[size_t(moovIndex)];
    for (const auto& box : moov.GetSubBoxes()) {
        if (box->GetType() == "udta")
            atoms->readUserData(box->GetPayload(), 0, true);
        else if (box->GetType() == "trak")
            atoms->readTrack(*box);
    }
    return atoms;
}

void MovContainerAtoms::readTrack(const Mlt::MP4Box& trak)
{
    uint32_t id = 0;
    for (const auto& box : trak.GetSubBoxes())
        if (box->GetType() == "tkhd")
            id = trackId(box->GetPayload());
    for (const auto& box : trak.GetSubBoxes())
        if (box->GetType() == "udta")
            readUserData(box->GetPayload(), id, false);
}

void MovContainerAtoms::readUserData(const std::vector<uint8_t>& payload, uint32_t trackId, bool movieLevel)
{
    forEachBox(payload.data(), payload.size(), [&](const std::string& type, const uint8_t* data, size_t size) {
        if (type == "rmsk") {
            if (size == 0)
                return;
            if (movieLevel)
                movieMask_.assign(data, data + size);
            else
                trackMasks_[trackId].assign(data, data + size);
            return;
        }
        std::string value;
        if (type == "dbpm" || type == "dbcm" || type == "dbpa" || type == "gpid")
            value = hexText(data, size);
        else if (type == "fsid")
            value.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
        else
            return;
        // The movie's own atom wins over a track's.
        if (movieLevel)
            values_[type] = value;
        else
            values_.emplace(type, value);
    });
}

const std::vector<uint8_t>& MovContainerAtoms::maskForTrack(uint32_t trackId) const
{
    const auto found = trackMasks_.find(trackId);
    return found != trackMasks_.end() ? found->second : movieMask_;
}
