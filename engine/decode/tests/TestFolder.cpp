#include "TestFolder.h"

#include <cstdlib>
#include <filesystem>

TestFolder::TestFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qelt-decode-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        root_ = pattern;
}

TestFolder::~TestFolder()
{
    std::error_code ignored;
    if (!root_.empty())
        std::filesystem::remove_all(root_, ignored);
}
