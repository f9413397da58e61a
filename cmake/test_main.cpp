// Main of every test executable. Each test process runs in a scratch folder of its
// own (also handed to GoogleTest as TEST_TMPDIR, and as TMPDIR), because ctest runs the tests of one
// executable as parallel processes and many tests write listing files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/odx-test-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    std::string dir;
    if (::mkdtemp(buf.data()) != nullptr) {
        dir = buf.data();
        ::setenv("TEST_TMPDIR", dir.c_str(), 1);
        // Scratch files named through temp_directory_path() land here as well.
        ::setenv("TMPDIR", dir.c_str(), 1);
        if (::chdir(dir.c_str()) != 0) dir.clear();
    }
    testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(dir, ec);
    }
    return rc;
}
