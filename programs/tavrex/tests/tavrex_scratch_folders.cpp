// Every test of the calculator runs in a fresh folder of its own below the process's scratch
// folder, so files one test leaves (import.cif, .P4P, settings files) never reach another when
// the whole test binary runs in one process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class Scratch_Folders : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& info) override {
        base_ = std::filesystem::current_path();
        std::string name = std::string(info.test_suite_name()) + "." + info.name();
        for (char& c : name)
            if (c == '/') c = '_';
        const auto folder = base_ / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { std::filesystem::current_path(base_); }

private:
    std::filesystem::path base_;
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new Scratch_Folders);
    return true;
}();

}  // namespace
