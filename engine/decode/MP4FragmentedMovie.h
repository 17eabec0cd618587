// A fragmented movie: a movie box without samples of its own, followed by fragments ("moof" and
// their media data). When every fragment addresses its samples relative to itself, the movie
// box can grow where it is and the fragments simply move along; that is how the writers that
// finish such a movie (spherical metadata, added tracks) change it, since a movie box placed
// after the fragments would not be read.
#ifndef ENGINE_DECODE_MP4_FRAGMENTED_MOVIE_H
#define ENGINE_DECODE_MP4_FRAGMENTED_MOVIE_H

#include <memory>
#include <string>
#include <vector>

namespace Mlt {

class MP4Box;

class MP4FragmentedMovie
{
public:
    // Whether the parsed file holds fragments after its movie box and nothing after the movie
    // box is addressed by an absolute position: the movie's own chunk offsets all point before
    // it, no fragment carries a base data offset and there is no index of fragment positions.
    static bool IsRelocatable(const MP4Box& root);

    // Writes the file at path anew from its parsed tree (root, parsed from that file): before
    // the old movie box go the boxes of before_moov, then moov takes its place, and every other
    // box follows in its order. Done on a copy that replaces the file, so a failure leaves it as
    // it was. 0, or -1.
    static int Rewrite(const std::string& path, const MP4Box& root, const std::shared_ptr<MP4Box>& moov,
                       const std::vector<std::shared_ptr<MP4Box>>& before_moov);
};

} // namespace Mlt

#endif
