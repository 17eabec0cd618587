// Adds what this FFmpeg's MP4 muxer cannot write to a file it has finished: data tracks that
// keep the cameras' own sample entries ("pzrx", "qlrx"), timed-metadata tracks of QuickTime
// metadata items ("mebx"), and container tags under keys of their own (an "mdta" metadata box,
// as QuickTime and the cameras write them).
//
// The new samples go into a new "mdat" where the old "moov" began (or at the end of the file
// when something follows the "moov"), and the rewritten "moov" follows them. The existing media
// data never moves, so the chunk offsets of the existing tracks stay valid. A fragmented movie
// (MP4FragmentedMovie) is written anew instead: the new samples before its movie box, which
// grows where it is, the fragments after it. The file is changed in place: after a failure it
// is unusable, and the caller deletes it. One thread at a time.
#ifndef ENGINE_DECODE_MP4_METADATA_APPENDER_H
#define ENGINE_DECODE_MP4_METADATA_APPENDER_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mlt {

class MP4Box;
class MP4BoxFile;
class MP4BoxFileStream;

class MP4MetadataAppender
{
public:
    explicit MP4MetadataAppender(std::string path);
    ~MP4MetadataAppender();
    MP4MetadataAppender(const MP4MetadataAppender&) = delete;
    MP4MetadataAppender& operator=(const MP4MetadataAppender&) = delete;

    // The "trak" of a parsed file whose track header carries that track ID, or null.
    static std::shared_ptr<MP4Box> FindTrack(const MP4Box& root, uint32_t track_id);

    // Reads the file's boxes. 0, or -1 when the file cannot be read and written, is damaged or
    // has no "moov".
    int Open();
    // A new, empty track with the handler, media information and sample description of
    // source_trak, counting time in 1/timescale. Its index for AddSample, or -1 when
    // source_trak lacks one of those boxes.
    int AddTrack(const MP4Box& source_trak, uint32_t timescale);
    // One key of a timed-metadata track: a QuickTime metadata key ("mdta" namespace) and the
    // well-known data type of its values (65: signed 8-bit integer, 1: UTF-8 text, ...).
    struct MetadataKey
    {
        std::string key;
        uint32_t wellKnownType = 0;
    };
    // A new, empty timed-metadata track whose samples hold items of the keys (local key IDs 1,
    // 2, ... in order), counting time in 1/timescale. Its index for AddSample, or -1.
    int AddMetadataTrack(const std::vector<MetadataKey>& keys, uint32_t timescale);
    // The bytes of one sample of such a track holding one item: the key's local ID and value.
    static std::vector<uint8_t> MetadataItem(uint32_t local_key_id, const std::vector<uint8_t>& value);

    // Appends one sample; samples come in decode order. time is where the sample starts on the
    // output timeline in the track's timescale (a first sample after 0 is delayed with an empty
    // edit); duration 0 means unknown. 0, or -1 when writing failed.
    int AddSample(int track, const uint8_t* data, int size, int64_t time, int64_t duration);
    // A container tag. The keys FFmpeg makes up from a file's "ftyp" ("major_brand",
    // "minor_version", "compatible_brands") describe that file, not the clip: they are ignored.
    void AddTag(const std::string& key, const std::string& value);
    // Writes the tracks and tags into the file and closes it; with neither, the file is left
    // alone. 0 or -1.
    int Finish();

private:
    struct Track;

    int StartMediaData();
    int FinishRelocated();
    std::vector<uint8_t> BuildMvex(const MP4Box& old_mvex, uint32_t first_new_track_id) const;
    int FinishMediaData();
    std::shared_ptr<MP4Box> BuildMoov() const;
    std::shared_ptr<MP4Box> BuildMvhd(const MP4Box& old_mvhd) const;
    std::shared_ptr<MP4Box> BuildTrak(const Track& track, uint32_t track_id) const;
    std::shared_ptr<MP4Box> BuildStbl(const Track& track) const;
    std::shared_ptr<MP4Box> BuildMeta() const;
    uint32_t NextTrackId() const;
    int64_t MovieDuration(const Track& track) const;

    std::string path_;
    std::unique_ptr<MP4BoxFile> root_;
    std::shared_ptr<MP4Box> moov_;
    std::shared_ptr<MP4BoxFileStream> out_;
    int64_t moov_start_ = 0;
    bool moov_last_ = false;
    int64_t write_start_ = 0;
    bool media_data_started_ = false;
    // A fragmented movie: new samples are held here until the file is written anew, their
    // offsets counting from the start of this data.
    bool relocate_ = false;
    std::vector<uint8_t> pending_data_;
    uint32_t movie_timescale_ = 0;
    std::vector<std::unique_ptr<Track>> tracks_;
    std::vector<std::pair<std::string, std::string>> tags_;
};

} // namespace Mlt

#endif
