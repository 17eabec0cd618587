// A working copy of a file, made next to it (tarvo::CreateSiblingFile) so that a rename can put
// the edited copy in the file's place in one step: an edit that fails half-way leaves the
// original untouched. The copy is removed unless it was committed.
#ifndef ENGINE_DECODE_SIBLING_TEMP_FILE_H
#define ENGINE_DECODE_SIBLING_TEMP_FILE_H

#include <string>

namespace Mlt {

class SiblingTempFile
{
public:
    explicit SiblingTempFile(std::string target);
    ~SiblingTempFile();
    SiblingTempFile(const SiblingTempFile&) = delete;
    SiblingTempFile& operator=(const SiblingTempFile&) = delete;

    // Makes the copy, with the target's contents and permissions; false when it cannot.
    bool Create();
    // Empty until Create succeeded.
    const std::string& GetPath() const { return path_; }
    // Renames the copy over the target; false (and the copy removed) when that fails.
    bool Commit();

private:
    void Remove();

    std::string target_;
    std::string path_;
};

} // namespace Mlt

#endif
