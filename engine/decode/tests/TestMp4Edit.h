// Small in-place edits of a generated MP4/MOV file for the tests: boxes FFmpeg's muxer does not
// write (the cameras' own atoms, masks) are added, and a track's handler can be changed. The
// "moov" box must end the file (FFmpeg's default), so the media data never moves.
#ifndef ENGINE_DECODE_TESTS_TEST_MP4_EDIT_H
#define ENGINE_DECODE_TESTS_TEST_MP4_EDIT_H

#include <cstdint>
#include <string>
#include <vector>

class TestMp4Edit
{
public:
    // A box of that type around the payload.
    static std::vector<uint8_t> box(const std::string& type, const std::vector<uint8_t>& payload);

    // Appends a "udta" box with the given child boxes (concatenated) to the movie
    // (track < 0) or to the track-th "trak". Empty on success, else what went wrong.
    static std::string addUserData(const std::string& path, int track, const std::vector<uint8_t>& children);
    // Appends a box to the sample table ("stbl") of the track-th "trak".
    static std::string addSampleTableBox(const std::string& path, int track, const std::vector<uint8_t>& box);
    // Sets the handler type ("vide", "soun", "meta", ...) of the track-th "trak".
    static std::string setHandler(const std::string& path, int track, const std::string& handler);
};

#endif
