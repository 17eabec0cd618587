#include "FFConcatList.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <algorithm>

namespace tarvo {

namespace {

bool isControlCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The quoted argument of a "file" line: runs of '...' joined by \' (an escaped quote); nothing
// else may follow.
std::optional<std::string> unquote(const std::string& argument)
{
    std::string path;
    size_t i = 0;
    bool any = false;
    while (i < argument.size()) {
        if (argument[i] == '\'') {
            const size_t close = argument.find('\'', i + 1);
            if (close == std::string::npos)
                return std::nullopt;
            path.append(argument, i + 1, close - i - 1);
            i = close + 1;
            any = true;
        } else if (argument.compare(i, 2, "\\'") == 0) {
            path += '\'';
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    if (!any || path.empty() || std::any_of(path.begin(), path.end(), isControlCharacter))
        return std::nullopt;
    return path;
}

} // namespace

std::optional<std::vector<std::string>> FFConcatList::parse(const std::string& text)
{
    std::vector<std::string> lines = splitLines(text);
    if (lines.empty() || lines.front() != kHeader)
        return std::nullopt;
    std::vector<std::string> paths;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty())
            continue;
        static const std::string kFile = "file ";
        if (line.compare(0, kFile.size(), kFile) != 0)
            return std::nullopt;
        std::optional<std::string> path = unquote(line.substr(kFile.size()));
        if (!path)
            return std::nullopt;
        paths.push_back(std::move(*path));
    }
    return paths;
}

} // namespace tarvo

namespace tarvo {

bool FFConcatList::addReaderOptions(const std::string& text, AVDictionary** options)
{
    if (!parse(text))
        return false;
    av_dict_set_int(options, "safe", 0, 0);
    addListedFileOptions(options);
    return true;
}

void FFConcatList::addListedFileOptions(AVDictionary** options)
{
    av_dict_set(options, "protocol_whitelist", "file", 0);
}

} // namespace tarvo
