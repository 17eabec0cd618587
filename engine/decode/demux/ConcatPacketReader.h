// The packets of a concatenated input ("fileConcat:" list), read file after file as one clip.
// FFmpeg's concatenation reader hides the file it is reading, so the streams a caller discards
// would still be read from the underlying files; this reader opens the listed files itself and,
// before every read, copies the discard setting of each combined stream to the stream of the same
// index in the file being read (only indexes both have).
//
// Packet times are moved by the file's start within the list, as the combined sample index is
// (ConcatSources), and expressed in the combined streams' time bases. Packets stay as the files
// store them; where the files of a stream do not share one codec configuration, the first packet
// of the stream after every change of file or seek carries its file's configuration as side data,
// so a decoder set up for any of them follows. Used by one thread at a time.
#ifndef ENGINE_DECODE_DEMUX_CONCAT_PACKET_READER_H
#define ENGINE_DECODE_DEMUX_CONCAT_PACKET_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct AVFormatContext;
struct AVPacket;
class ConcatSources;

class ConcatPacketReader
{
public:
    explicit ConcatPacketReader(std::shared_ptr<ConcatSources> sources);
    ~ConcatPacketReader();
    ConcatPacketReader(const ConcatPacketReader&) = delete;
    ConcatPacketReader& operator=(const ConcatPacketReader&) = delete;

    // The next packet of any stream of the combined input; 0, AVERROR_EOF after the last file,
    // or FFmpeg's error.
    int read(AVFormatContext* combined, AVPacket* packet);
    // Makes the next read start at the key frame at or before timestamp (in the combined stream's
    // time base) of the stream, in the file that holds that time. 0 or FFmpeg's error.
    int seek(AVFormatContext* combined, int streamIndex, int64_t timestamp, int flags);
    // The file being read; null before the first read or seek.
    const AVFormatContext* currentFile() const { return file_; }

private:
    int open(size_t index);
    void copyDiscards(const AVFormatContext* combined);
    // The file's start within the list, minus its own first time, in microseconds.
    int64_t shiftUs(size_t index) const;
    void retime(const AVFormatContext* combined, AVPacket* packet) const;
    void handOverConfiguration(AVPacket* packet);

    std::shared_ptr<ConcatSources> sources_;
    AVFormatContext* file_ = nullptr;
    size_t index_ = 0;
    // Per stream of the file being read: its configuration still has to be handed over.
    std::vector<bool> configurationPending_;
};

#endif
