#include "FFmpegInfos.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/macros.h>
}

#include <cassert>
#include <mutex>
#include <set>

namespace ffmpeg {

namespace infos {

namespace {

const std::set<std::string>& input_protocols()
{
    static std::set<std::string> names;
    static std::once_flag once;
    std::call_once(once, [] {
        void* cursor = nullptr;
        while (const char* name = avio_enum_protocols(&cursor, 0))
            names.insert(name);
    });
    return names;
}

} // namespace

bool isInputProtocolSupported(const std::string& protocol)
{
    return input_protocols().count(protocol) != 0;
}

} // namespace infos

uint32_t get_FourCC(const std::string& code)
{
    assert(code.size() == 4);
    char c[4] = {};
    for (size_t i = 0; i < 4 && i < code.size(); ++i)
        c[i] = code[i];
    return MKTAG(c[0], c[1], c[2], c[3]);
}

} // namespace ffmpeg
