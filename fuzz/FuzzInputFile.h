// The fuzz input as a file of its own, for the readers that take paths; removed when the object
// goes.
#ifndef FUZZ_FUZZ_INPUT_FILE_H
#define FUZZ_FUZZ_INPUT_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzInputFile
{
public:
    FuzzInputFile(const uint8_t *data, size_t size);
    ~FuzzInputFile();
    FuzzInputFile(const FuzzInputFile &) = delete;
    FuzzInputFile &operator=(const FuzzInputFile &) = delete;

    // Empty when the file could not be written.
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

#endif
