// Feeds arbitrary bytes to the MP4 box reader and writes back whatever it accepted.
#include "MP4BoxFile.h"
#include "mp4_test_boxes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto input = std::make_shared<mp4test::MemoryStream>(mp4test::Bytes(data, data + size));
    Mlt::MP4BoxFile file;
    if (file.Parse(input) == 0) {
        auto output = std::make_shared<mp4test::MemoryStream>();
        file.Serialize(output);
    }
    return 0;
}
