#pragma once
// Fixture of the phase-block reader tests: a control-file text on unit 1, the records
// at their starting values, the run log captured in a file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "text/findfmt.h"

namespace korvane::testing {

class Phase_Reading_Test : public ::testing::Test {
protected:
    static constexpr int Log_Unit = 77;

    void SetUp() override {
        Run_Flags = Run_Flags_Record{};
        Reset_Pattern_Records();
        Reset_Phase_Records();
        Reset_Atom_Records();
        odx::FindFMT_Status = 0;
        odx::Reset_FindFMT(0);
        rt::close(1);
        rt::open_write(Log_Unit, "run_log.txt");
        saved_output = Output_Unit;
        Output_Unit = Log_Unit;
    }
    void TearDown() override {
        rt::close(1);
        rt::close(Log_Unit);
        Output_Unit = saved_output;
    }

    // Puts the text on unit 1 as the control file.
    void Open_Text(const std::string& text) {
        rt::close(1);
        {
            std::ofstream out("input.pcr");
            out << text;
        }
        ASSERT_TRUE(rt::open_read(1, "input.pcr").ok());
        odx::FindFMT_Status = 0;
        odx::Reset_FindFMT(0);
    }

    // The lines written to the run log so far.
    std::vector<std::string> Log_Lines() {
        rt::flush(Log_Unit);
        std::ifstream in("run_log.txt");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    // The next record left on unit 1 (what the reader did not consume).
    std::string Next_Record() {
        std::string r;
        if (!rt::read_record(1, r).ok()) return "<eof>";
        return r;
    }

    std::string Message(int k) const { return odx::FindFMT_Message_Lines.line[static_cast<std::size_t>(k)]; }

    Phase_Record& Phase(int p) { return Phase_Records[static_cast<std::size_t>(p - 1)]; }
    Phase_Pattern_Slots& Slots(int p, int k = 1) {
        return Phase_Pattern_Parameters[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(k - 1)];
    }
    static float Value(Phase_Pattern_Slots& s, int slot) { return s.Value[static_cast<std::size_t>(slot - 1)]; }
    static float Code(Phase_Pattern_Slots& s, int slot) { return s.Code[static_cast<std::size_t>(slot - 1)]; }
    static Atom_Record& Atom(int n) { return Atom_Records[static_cast<std::size_t>(n - 1)]; }

    int saved_output = 6;
};

}  // namespace korvane::testing
