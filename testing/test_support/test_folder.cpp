#include "test_support/test_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace odx_test {

namespace fs = std::filesystem;

void Test_Folder::enter(const std::string& prefix) {
    old = fs::current_path();
    dir = fs::temp_directory_path() /
          (prefix + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
}

void Test_Folder::leave() {
    fs::current_path(old);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace odx_test
