/*
 * Moves a test into a scratch directory by changing the current directory of the whole process,
 * and sets a file's immutable flag. leave depends on the paths that enter stored, so enter comes
 * first.
 */
#include "test_support/test_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace odx_test {

namespace fs = std::filesystem;

void Test_Folder::enter(const std::string& prefix) {
    old = fs::current_path();
    dir = fs::temp_directory_path() /
          (prefix + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    // Process ids are reused, so a folder kept after a failed run can already have this name.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
}

void Test_Folder::leave() {
    // Stepping out first keeps the removed folder from being the current directory.
    fs::current_path(old);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

bool set_immutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace odx_test
