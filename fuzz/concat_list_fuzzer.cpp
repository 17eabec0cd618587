// Feeds arbitrary bytes to the reader of "fileConcat:" lists. A list it accepts must come back
// unchanged through the writer of such lists: the paths are what FFmpeg is told to open.
#include "input/FFConcatList.h"
#include "input/IOContext.h"
#include "wrappers/MltProducer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const auto paths = tarvo::FFConcatList::parse(text);
    if (!paths)
        return 0;
    const std::string written = Mlt::Producer::concatProducerPath(*paths);
    const std::string prefix = tarvo::IOContext::kConcatPrefix;
    if (written.compare(0, prefix.size(), prefix) != 0)
        std::abort();
    const auto again = tarvo::FFConcatList::parse(written.substr(prefix.size()));
    if (!again || *again != *paths)
        std::abort();
    return 0;
}
