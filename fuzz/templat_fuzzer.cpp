// Feeds arbitrary bytes to the template reader, through a file as it reads paths: plain JSON or
// the cipher text of it.
#include "FuzzInputFile.h"
#include "mlt_properties.h"
#include "mlt_templat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInputFile file(data, size);
    if (!file.path().empty())
        mlt_properties_close(templat_parse(file.path().c_str()));
    return 0;
}
