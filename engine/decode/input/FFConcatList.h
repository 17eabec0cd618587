// Reads the ffconcat lists that the engine writes for clips recorded over several files
// (Mlt::Producer::concatProducerPath): a first line "ffconcat version 1.0", then one line
// "file '<path>'" per file, where a single quote inside the path is written '\''. The list is
// handed to FFmpeg's concatenation reader with its safety checks off, so only that exact form is
// accepted: any other directive, an unquoted path, an empty path or a control character inside
// a path makes the whole list invalid.
#ifndef ENGINE_DECODE_INPUT_FF_CONCAT_LIST_H
#define ENGINE_DECODE_INPUT_FF_CONCAT_LIST_H

#include <optional>
#include <string>
#include <vector>

struct AVDictionary;

namespace tarvo {

class FFConcatList
{
public:
    static constexpr const char* kHeader = "ffconcat version 1.0";

    // The paths of a list, unescaped and in order; nothing for a list of another form. The text
    // is the list itself, without the "fileConcat:" prefix. Line ends may be "\n" or "\r\n".
    static std::optional<std::vector<std::string>> parse(const std::string& text);
    // Adds what FFmpeg's concatenation reader needs to read the list as one clip (its path checks
    // off, only local files reachable) when the text is a valid list; false, adding nothing,
    // otherwise.
    static bool addReaderOptions(const std::string& text, AVDictionary** options);
    // Adds what every opening of a listed file needs: a list comes from a project, so its paths
    // may reach local files only, never a network address, a pipe or a device.
    static void addListedFileOptions(AVDictionary** options);
};

} // namespace tarvo

#endif
