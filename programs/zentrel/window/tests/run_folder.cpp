// Every run of these tests works in a folder of its own below the build folder, named after
// its process: two runs at once (the suite's and a developer's) share no file, neither the
// sessions' folders nor the engine's profile files nor the recent-files list. The folder of
// a run that passed is removed at its end; a failed one keeps it to be looked at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

class Run_Folder : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = fs::current_path();
        dir_ = home_ / ("run_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(home_);
        std::error_code ec;
        if (!::testing::UnitTest::GetInstance()->Failed()) fs::remove_all(dir_, ec);
    }

private:
    fs::path home_, dir_;
};

[[maybe_unused]] ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new Run_Folder);

}  // namespace
