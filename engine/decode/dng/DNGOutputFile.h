// The TIFF file a DNG is written to: a temporary file next to the target that becomes the
// target by a rename only once everything was written and synced, so a failure leaves
// neither a partial file nor a damaged earlier one. libtiff's errors go to the engine log and
// the last one is kept for the failure's text.
#ifndef ENGINE_DECODE_DNG_DNG_OUTPUT_FILE_H
#define ENGINE_DECODE_DNG_DNG_OUTPUT_FILE_H

#include <tiffio.h>

#include <string>

namespace dng {

class DNGOutputFile
{
public:
    explicit DNGOutputFile(std::string target);
    // Removes the temporary file unless commit succeeded.
    ~DNGOutputFile();
    DNGOutputFile(const DNGOutputFile&) = delete;
    DNGOutputFile& operator=(const DNGOutputFile&) = delete;

    // Creates the temporary file; big_tiff selects the 64-bit offset format. Throws DNGKitError.
    TIFF* open(bool big_tiff);
    // Flushes, syncs and closes the file, then renames it to the target. Throws DNGKitError.
    void commit();
    // Throws DNGKitError with the text and libtiff's last error.
    [[noreturn]] void fail(const std::string& what) const;

private:
    static int onError(TIFF* tiff, void* data, const char* module, const char* format, va_list arguments);
    int createTemporary();
    void discard();

    std::string target_;
    std::string temporary_;
    std::string last_error_;
    TIFF* tiff_ = nullptr;
};

} // namespace dng

#endif
