#pragma once
// The set-up listings write to the fixed channels of a run (.out 7, .sum 8, .sym 3,
// .rpa 2): this opens them on scratch files of the test's own folder, resets the run
// records to their starting values and hands back the lines written.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "control_file/read_control_file.h"
#include "report/setup_listing.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "state/setup_state.h"
#include "test_support/text_files.h"
#include "text/findfmt.h"

namespace korvane::setup_test {

struct Stopped {};

struct Listing {
    std::map<int, std::string> names;
    rt::StopHandler previous{};

    explicit Listing(std::initializer_list<int> units = {Out_Unit, Sum_Unit}) {
        // Element by element: the whole arrays are too large for a temporary on the stack.
        Run_Flags = Run_Flags_Record{};
        for (auto& p : Pattern_Records) p = Pattern_Record{};
        for (auto& r : Phase_Records) r = Phase_Record{};
        for (auto& phase : Phase_Pattern_Parameters)
            for (auto& s : phase) {
                s.Value.fill(0.0f);
                s.Code.fill(0.0f);
            }
        for (auto& a : Atom_Records) a = Atom_Record{};
        Rigid_Body_Angles_In_Radians = {};
        Layer_Coordinates_Fractional = {};
        CODFIL = {};
        Data_Extension = {};
        Reset_Setup_State();
        for (int u : units) {
            const std::string name = std::to_string(::getpid()) + "_unit" + std::to_string(u) + ".txt";
            names[u] = name;
            EXPECT_TRUE(rt::open_write(u, name).ok());
        }
        previous = rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    }
    ~Listing() {
        rt::set_stop_handler(previous);
        for (auto& [u, name] : names) {
            rt::close(u);
            std::remove(name.c_str());
        }
    }
    // Everything written so far on unit u (the unit is closed).
    std::vector<std::string> lines(int u) {
        rt::close(u);
        return odx_test::file_lines(names[u]);
    }
};

// Reads a control file of tests/data through the reader; true when it was read.
inline bool read_control_fixture(const std::string& name) {
    rt::close(1);
    const std::string code = name.substr(0, name.find('.'));
    CODFIL[0] = code;
    CODFIL[1] = code;
    Data_Extension[0] = ".dat";
    if (!rt::open_read(1, std::string(TEST_DATA_DIR) + "/" + name).ok()) return false;
    Read_Control_File();
    rt::close(1);
    return odx::FindFMT_Status == 0;
}

}  // namespace korvane::setup_test
