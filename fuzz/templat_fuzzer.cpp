// Feeds arbitrary bytes to the template reader, through a file as it reads paths: plain JSON or
// the cipher text of it.
#include "FuzzInputFile.h"
#include "base/tarvo_log.h"
#include "mlt_log.h"
#include "mlt_properties.h"
#include "mlt_templat.h"

#include <cstddef>
#include <cstdint>

// Quiet: the reader logs what it falls back to, once per input, which would bury the fuzzer's
// own output.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Below every level a line can have: the engine log writes nothing.
    mlt_log_set_level(-1);
    tarvo_log_set_callback(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInputFile file(data, size);
    if (!file.path().empty())
        mlt_properties_close(templat_parse(file.path().c_str()));
    return 0;
}
