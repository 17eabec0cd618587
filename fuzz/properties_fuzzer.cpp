// Feeds arbitrary bytes to the name=value file reader and writes back what it accepted.
#include "FuzzInputFile.h"
#include "mlt_properties.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInputFile file(data, size);
    if (file.path().empty())
        return 0;
    if (mlt_properties bag = mlt_properties_load(file.path().c_str())) {
        if (FILE *sink = std::fopen("/dev/null", "w")) {
            mlt_properties_dump(bag, sink);
            std::fclose(sink);
        }
        mlt_properties_close(bag);
    }
    return 0;
}
