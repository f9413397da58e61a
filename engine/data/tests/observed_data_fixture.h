/*
 * Puts the global state that the profile reader works on into a known condition before each test,
 * and drops the stop handler and the open units afterwards. A test names or writes its data files,
 * fills the pattern record through pat(), calls the reader, then checks points, log and listing
 * through the accessors. The state is process-wide, so two such tests cannot run side by side in
 * one process.
 */
#pragma once
// Run state for one reader call: point columns, pattern records, a log and a
// listing file, and a stop that throws instead of ending the program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "data/observed_data.h"
#include "files/run_files.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane::testing {

struct Stopped {};

template <class T>
inline void allocate_points(Dyn_Array<T>& a, int rows, int columns) {
    a.allocated = true;
    a.rank = 2;
    a.n1 = rows;
    a.n2 = columns;
    a.data.assign(static_cast<std::size_t>(rows) * columns, T{});
}

// A file that cannot be opened gives an empty string, not an error.
inline std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class ObservedDataTest : public ::testing::Test {
protected:
    // Some tests call this again for each row of a table, so it starts by closing the units and
    // clearing what the row before left.
    void SetUp() override {
        rt::close_all();
        Reset_Observed_Data_Reader();
        Run_Flags = Run_Flags_Record{};
        Pattern_Records = {};
        Resolution_Records = {};
        CODFIL = {};
        Data_Extension = {};
        Engine_Error_Flag = false;
        set_points(200, 2);
        Run_Flags.NPATT = 1;
        ASSERT_TRUE(rt::open_write(34, "run.log").ok());
        ASSERT_TRUE(rt::open_write(7, "run.out").ok());
        saved_unit_ = Output_Unit;
        Output_Unit = 34;
        rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    }
    void TearDown() override {
        rt::set_stop_handler({});
        Output_Unit = saved_unit_;
        rt::close_all();
        Reset_Observed_Data_Reader();
    }

    // MaxPOINT and the columns have to change together; points already stored are lost.
    void set_points(int rows, int columns) {
        MaxPOINT = rows;
        for (auto* a : {&TXV, &Y, &VAR, &YC, &BK}) allocate_points(*a, rows, columns);
        allocate_points(IWW, rows, columns);
    }
    // A data file of pattern n written in the scratch folder.
    void data_file(int n, const std::string& name, const std::string& ext, const std::string& text) {
        // The temporary stream dies at the end of this statement, which closes the file before the
        // reader opens it.
        std::ofstream(name + ext, std::ios::binary) << text;
        CODFIL[n] = name;
        Data_Extension[n - 1] = ext;
    }
    // One of the committed data files.
    void fixture_file(int n, const std::string& name, const std::string& ext) {
        CODFIL[n] = std::string(TEST_DATA_DIR) + "/" + name;
        Data_Extension[n - 1] = ext;
    }
    std::string log() {
        // Buffered lines must reach the file before a second stream reads it.
        rt::flush(34);
        return slurp("run.log");
    }
    std::string listing() {
        rt::flush(7);
        return slurp("run.out");
    }
    // Reads pattern n and expects a stop whose last log line holds the text.
    void expect_stop(int n, const std::string& text) {
        EXPECT_THROW(Read_Profile_Data(n), Stopped);
        EXPECT_NE(log().find(text), std::string::npos) << "log:\n" << log();
    }

    // Points and patterns are numbered from 1 here and stored from 0.
    static float y(int i, int n = 1) { return Y(i - 1, n - 1); }
    static float var(int i, int n = 1) { return VAR(i - 1, n - 1); }
    static float x(int i, int n = 1) { return TXV(i - 1, n - 1); }
    static int iww(int i, int n = 1) { return IWW(i - 1, n - 1); }
    static Observed_Pattern& obs(int n = 1) { return Observed_Patterns[n - 1]; }
    static Pattern_Record& pat(int n = 1) { return Pattern_Records[n - 1]; }

private:
    int saved_unit_ = 6;
};

}  // namespace korvane::testing
