#include "FuzzInputFile.h"

#include <cstdlib>
#include <unistd.h>

FuzzInputFile::FuzzInputFile(const uint8_t *data, size_t size)
{
    char path[] = "/tmp/qelt_fuzz_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return;
    size_t written = 0;
    while (written < size) {
        const ssize_t step = write(fd, data + written, size - written);
        if (step <= 0)
            break;
        written += static_cast<size_t>(step);
    }
    close(fd);
    if (written == size)
        path_ = path;
    else
        unlink(path);
}

FuzzInputFile::~FuzzInputFile()
{
    if (!path_.empty())
        unlink(path_.c_str());
}
