#include "ResourceImageCheck.h"

#include <QList>

#include <vector>

namespace {
// Layout of the binary resource format written by Qt's resource compiler (big-endian):
// "qres", version, tree offset, data offset, names offset, and from version 3 a flags word.
constexpr int kMagicSize = 4;
constexpr qint64 kHeaderSizeV1 = 20;
constexpr qint64 kHeaderSizeV3 = 24;
constexpr quint32 kMaxVersion = 3;
// A tree node: name offset (4), flags (2), then either a child count (4) and the first child's
// index (4) for a directory, or territory (2), language (2) and data offset (4) for a file;
// from version 2 a last-modified time (8) follows.
constexpr qint64 kNodeSizeV1 = 14;
constexpr qint64 kNodeSizeV2 = 22;
constexpr quint16 kDirectoryFlag = 0x02;
constexpr quint16 kZlibFlag = 0x01;
// A name: length in UTF-16 units (2), hash (4), the units.
constexpr qint64 kNameHeaderSize = 6;
// A data block: its length (4), the bytes; a zlib block starts with its unpacked length (4).
constexpr qint64 kDataHeaderSize = 4;

class ImageReader
{
public:
    explicit ImageReader(const QByteArray &image)
        : m_data(reinterpret_cast<const uchar *>(image.constData()))
        , m_size(image.size())
    {
    }

    qint64 size() const { return m_size; }

    bool fits(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
    }

    quint32 u32(qint64 offset) const
    {
        return (quint32(m_data[offset]) << 24) | (quint32(m_data[offset + 1]) << 16) | (quint32(m_data[offset + 2]) << 8)
            | quint32(m_data[offset + 3]);
    }

    quint16 u16(qint64 offset) const { return quint16((quint16(m_data[offset]) << 8) | quint16(m_data[offset + 1])); }

private:
    const uchar *m_data;
    qint64 m_size;
};

struct Sections {
    qint64 tree = 0;
    qint64 data = 0;
    qint64 names = 0;
    qint64 nodeSize = 0;
};

bool readHeader(const ImageReader &reader, const QByteArray &image, Sections &sections)
{
    if (!reader.fits(0, kHeaderSizeV1) || !image.startsWith("qres")) {
        return false;
    }
    const quint32 version = reader.u32(kMagicSize);
    if (version < 1 || version > kMaxVersion) {
        return false;
    }
    const qint64 headerSize = version >= 3 ? kHeaderSizeV3 : kHeaderSizeV1;
    if (!reader.fits(0, headerSize)) {
        return false;
    }
    sections.tree = reader.u32(8);
    sections.data = reader.u32(12);
    sections.names = reader.u32(16);
    sections.nodeSize = version >= 2 ? kNodeSizeV2 : kNodeSizeV1;
    return sections.tree >= headerSize && sections.data >= headerSize && sections.names >= headerSize
        && reader.fits(sections.tree, sections.nodeSize);
}

bool nameIsSound(const ImageReader &reader, const Sections &sections, qint64 node)
{
    const qint64 name = sections.names + reader.u32(node);
    if (!reader.fits(name, kNameHeaderSize)) {
        return false;
    }
    return reader.fits(name + kNameHeaderSize, qint64(reader.u16(name)) * 2);
}

bool dataIsSound(const ImageReader &reader, const Sections &sections, qint64 node, quint16 flags)
{
    const qint64 block = sections.data + reader.u32(node + 10);
    if (!reader.fits(block, kDataHeaderSize)) {
        return false;
    }
    const qint64 length = reader.u32(block);
    if ((flags & kZlibFlag) != 0 && length < kDataHeaderSize) {
        return false;
    }
    return reader.fits(block + kDataHeaderSize, length);
}
} // namespace

bool ResourceImageCheck::isSound(const QByteArray &image)
{
    const ImageReader reader(image);
    Sections sections;
    if (!readHeader(reader, image, sections)) {
        return false;
    }
    const qint64 nodeCapacity = (reader.size() - sections.tree) / sections.nodeSize;
    std::vector<bool> visited(static_cast<size_t>(nodeCapacity), false);
    QList<qint64> pending{0};
    while (!pending.isEmpty()) {
        const qint64 index = pending.takeLast();
        if (index >= nodeCapacity || visited[static_cast<size_t>(index)]) {
            return false;
        }
        visited[static_cast<size_t>(index)] = true;
        const qint64 node = sections.tree + index * sections.nodeSize;
        // The root's name is never read.
        if (index != 0 && !nameIsSound(reader, sections, node)) {
            return false;
        }
        const quint16 flags = reader.u16(node + 4);
        if ((flags & kDirectoryFlag) == 0) {
            if (!dataIsSound(reader, sections, node, flags)) {
                return false;
            }
            continue;
        }
        const qint64 count = reader.u32(node + 6);
        const qint64 first = reader.u32(node + 10);
        if (count == 0) {
            continue;
        }
        // Children always follow their parent, which also rules out cycles.
        if (first <= index || first > nodeCapacity || count > nodeCapacity - first) {
            return false;
        }
        for (qint64 child = first; child < first + count; ++child) {
            pending.append(child);
        }
    }
    return true;
}
