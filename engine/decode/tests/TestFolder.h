// A fresh folder under the system's temporary folder, removed with its files on destruction.
#ifndef ENGINE_DECODE_TESTS_TEST_FOLDER_H
#define ENGINE_DECODE_TESTS_TEST_FOLDER_H

#include <string>

class TestFolder
{
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    std::string path(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
};

#endif
