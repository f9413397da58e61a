#pragma once
// Tests of the state folder: the run log on unit 40 written to a file of the test's
// folder, and the standard dimensions put back after a test.
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/channels.h"
#include "state/dimensions.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane::testing {

inline void open_test_log(const std::string& file) {
    rt::open_write(40, file);
    Output_Unit = 40;
}

inline void close_test_log() {
    rt::close(40);
    Output_Unit = 6;
}

// Closes the log and returns what was written to it.
inline std::string test_log_text(const std::string& file) {
    rt::close(40);
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void restore_standard_dimensions() {
    MaxPOINT = Standard_MaxPOINT;
    MaxREFLX = Standard_MaxREFLX;
    MaxPARAM = Standard_MaxPARAM;
    MaxOVERL = Standard_MaxOVERL;
    Run_Flags.NPATT = 1;
}

}  // namespace korvane::testing
