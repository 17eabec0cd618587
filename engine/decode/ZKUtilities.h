// Media jobs that hosts run outside the engine's graph: reversing a time range of a clip,
// joining numbered movie pieces into one movie, encrypting a file with the engine's data key,
// and reading the highlight list a camera writes into a clip. Every call blocks its thread until
// the work is done, so none belongs on a thread that must stay responsive.
#ifndef ENGINE_DECODE_ZK_UTILITIES_H
#define ENGINE_DECODE_ZK_UTILITIES_H

#include "AssetError.h"
#include "ZKAffineTransform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The display transform of the last reversed piece's video track, applied to the movie a join
// writes. One value for the whole process: a reversal holds it from its first piece to its join,
// so reversals run one after another.
extern ZKAffineTransform preferredTransform;

extern "C" {
// Starts the engine for a host: the result of mlt_register_all.
int ZKMediaEditorInit(void);
}

// One entry of a camera's highlight list.
struct ZKHighlightEntry
{
    int32_t naturalTimeScale = 0; // of the clip's first video track; 0 without one
    uint32_t duration = 0;
    uint32_t offset = 0;
    uint16_t rateInteger = 0;
    uint16_t rateFraction = 0;
};

class ZKUtilities
{
public:
    // After each piece of a reversal: the piece's error (null when it was written), the stop
    // flag (set it to end the reversal; nothing is written then), a reserved argument that is
    // always null, and the share of the range done so far (0 to 1).
    using ProgressHandler = std::function<void(const AssetError* error, bool* stop, void* reserved, double progress)>;
    // Once at the end of a reversal: the output's path and a null error when the movie was
    // written; a null path and the error when it was not; two nulls when it was stopped.
    using ResultHandler = std::function<void(const std::string* output, const AssetError* error)>;

    // Writes the range [from, to) seconds of url's last video track, played backwards, to
    // outputURL (an existing file there is removed first). "to" is limited to the clip's
    // duration and a negative "from" counts as 0. The range is reversed in one-second pieces,
    // which bounds the decoded pictures held at once.
    static void reverseAssetWithURL(const std::string& url, double from, double to, const std::string& outputURL,
                                    const ProgressHandler& progressHandler, const ResultHandler& resultHandler);

    // Writes the pictures of asset's last video track in [inSeconds, outSeconds) in reverse
    // order to outputURL as H.264 at 1.5 times the track's data rate, and stores the track's
    // display transform in preferredTransform. No error and no file when the range holds no
    // picture; the Global error -1 when the asset has no video track, -2 when its first
    // picture has no time.
    static AssetResult assetByReversingAsset(const std::string& asset, const std::string& outputURL,
                                             double inSeconds, double outSeconds);

    // Joins the video tracks of folder's "0.mp4" ... "<fileCnt - 1>.mp4" into outputURL, the
    // highest number first (each piece goes before the ones numbered below it), re-encoded as
    // H.264 with preferredTransform as the display transform. Missing pieces and pieces
    // without video are left out; the Global error -1 when none is left.
    static AssetResult combVideos(const std::string& folder, unsigned fileCnt, const std::string& outputURL);

    // The result of encry_file: 0 on success, -1 on failure (the target is then untouched).
    static int encryptSourceFile(const std::string& sourceFile, const std::string& targetFile);

    // Gets the entries, in order, of the highlight list in the first raw user-data item
    // "uiso/%A9hlt" of the movie; null when the movie has no such item (or cannot be read), an
    // empty list when the item's layout is not that of a highlight list ("hlst", a count and
    // twelve bytes per entry, all there).
    using HighlightCompletion = std::function<void(const std::vector<ZKHighlightEntry>* entries)>;
    static void extractMetadataForAsset(const std::string& asset, const HighlightCompletion& completion);

private:
    // The entries of a highlight list item's value; empty when its layout does not hold one.
    static std::vector<ZKHighlightEntry> parseHighlightList(const std::vector<uint8_t>& value,
                                                            int32_t naturalTimeScale);
};

#endif
