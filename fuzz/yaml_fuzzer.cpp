// Feeds arbitrary bytes to the YAML reader, as text and as a file, and writes back what it
// accepted.
#include "FuzzInputFile.h"
#include "mlt_properties.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    if (mlt_properties bag = mlt_properties_parse_yaml_string(text.c_str())) {
        std::free(mlt_properties_serialise_yaml(bag));
        mlt_properties_close(bag);
    }
    const FuzzInputFile file(data, size);
    if (!file.path().empty())
        mlt_properties_close(mlt_properties_parse_yaml(file.path().c_str()));
    return 0;
}
