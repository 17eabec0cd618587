// Feeds arbitrary bytes to the profile loader, as a file and as text, and uses what it
// accepted for the conversions every composition runs through.
#include "FuzzInputFile.h"
#include "mlt_profile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void use(mlt_profile profile)
{
    if (!profile)
        return;
    mlt_profile_fps(profile);
    mlt_profile_speed(profile);
    mlt_profile_sar(profile);
    mlt_profile_dar(profile);
    mlt_profile_frame_position_for_time(profile, 1.5);
    mlt_profile_position_for_frame(profile, 25);
    mlt_profile_close(mlt_profile_clone(profile));
    mlt_profile_close(profile);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    use(mlt_profile_load_string(text.c_str()));
    const FuzzInputFile file(data, size);
    if (!file.path().empty())
        use(mlt_profile_load_file(file.path().c_str()));
    return 0;
}
