#include "SiblingTempFile.h"

#include "base/PlatformUtils.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Mlt {

SiblingTempFile::SiblingTempFile(std::string target) : target_(std::move(target))
{
}

SiblingTempFile::~SiblingTempFile()
{
    Remove();
}

bool SiblingTempFile::Create()
{
    Remove();
    // Same folder as the target: a rename across file systems would not be atomic.
    std::string name;
    const int fd = tarvo::CreateSiblingFile(target_, name);
    if (fd < 0)
        return false;
    close(fd);
    path_ = name;
    // The copy takes the target's permissions, since it is going to replace it.
    std::error_code error;
    fs::copy_file(target_, path_, fs::copy_options::overwrite_existing, error);
    const fs::file_status status = error ? fs::file_status() : fs::status(target_, error);
    if (!error)
        fs::permissions(path_, status.permissions(), error);
    if (error) {
        Remove();
        return false;
    }
    return true;
}

bool SiblingTempFile::Commit()
{
    if (path_.empty())
        return false;
    std::error_code error;
    fs::rename(path_, target_, error);
    if (error) {
        Remove();
        return false;
    }
    path_.clear();
    return true;
}

void SiblingTempFile::Remove()
{
    if (path_.empty())
        return;
    std::error_code ignored;
    fs::remove(path_, ignored);
    path_.clear();
}

} // namespace Mlt
