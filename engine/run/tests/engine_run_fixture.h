#pragma once
// A fixture of tests that run the engine in a folder of their own (named after the
// test): the run's log on unit 34, a stop of the engine thrown as Stopped, and the run
// state given back at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "cycles/normal_matrix_builder.h"
#include "files/run_files.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/run_log.h"

namespace korvane::run_test {

namespace fs = std::filesystem;

struct Stopped {};

inline const fs::path examples = fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "examples" / "korvcon";

inline std::string contents(const fs::path& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Engine_Run_Test : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const fs::path dir = std::string(info->test_suite_name()) + "_" + info->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        Pattern_Suffix_On = false;
        Engine_Error_Flag = false;
        CODFIL = {};
        Data_Extension = {};
        rt::open_write(34, "run.log");
        Output_Unit = 34;
        previous_ = rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    }
    void TearDown() override {
        Set_Engine_Threads(0);
        rt::set_stop_handler(previous_);
        rt::close_all();
        Output_Unit = 6;
        Deallocate_Refinement_Arrays();
        Pattern_Suffix_On = false;
        fs::current_path(home_);
    }
    fs::path home_;
    rt::StopHandler previous_;
};

}  // namespace korvane::run_test
