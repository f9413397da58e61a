#pragma once
// A folder of its own for a test whose code writes into the current directory.
#include <filesystem>
#include <string>

namespace odx_test {

struct Test_Folder {
    std::filesystem::path old, dir;
    // Makes <temp>/<prefix><test name>-<pid> afresh and makes it the current directory.
    void enter(const std::string& prefix);
    // Back to the directory the test started in; the folder is removed unless the test failed.
    void leave();
};

// Sets or clears the immutable flag of a file (which stops even the super-user from replacing
// it); false where the file system or the program's rights do not allow it.
bool set_immutable(const std::string& path, bool on);

}  // namespace odx_test
