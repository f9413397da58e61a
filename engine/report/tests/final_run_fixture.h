/*
 * Builds a complete run in the engine's global state, so report code can be tested without reading
 * input or refining. Constructing Final_Run switches to a scratch folder, opens the log, clears
 * the globals and then fills in the pattern, the phase and the point and reflection arrays. Tests
 * adjust those globals afterwards, because the constructor overwrites what was set before it. The
 * destructor closes the files and restores the stop handler and the folder. As the state is shared
 * by the whole process, two of these objects must not be alive at once.
 */
#pragma once
// A small finished run for the end-of-run report and the pattern files: one two-theta
// pattern of five points (10.0 to 12.0 in steps of 0.5) with a flat background of 10,
// one excluded region [10.0, 10.5], and one cubic phase with two reflections. The
// test runs in its own scratch folder; the control-file code is "t".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cycles/cycle_state.h"
#include "cycles/profile_update.h"
#include "data/observed_data.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "report/end_of_run.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/run_mode.h"
#include "test_support/text_files.h"

namespace korvane::final_test {

// Carries the message of an engine stop. The handler installed by Final_Run throws it, so a test
// can catch the stop instead of losing the process.
struct Stopped {
    std::string message;
};

// Gives an array new dimensions and value-initialised elements, dropping its former contents.
// Leaving n3 at 0 makes it rank 2 with a third extent of 1: (5, 1) holds 5 elements, while (4, 6,
// 1) is rank 3 and holds 24.
template <class T>
void shape(Dyn_Array<T>& a, int n1, int n2, int n3 = 0) {
    a.release();
    a.allocated = true;
    a.n1 = n1;
    a.n2 = n2;
    a.n3 = n3 > 0 ? n3 : 1;
    a.rank = n3 > 0 ? 3 : 2;
    a.data.assign(static_cast<std::size_t>(n1) * a.n2 * a.n3, T{});
}

struct Final_Run {
    rt::StopHandler previous{};
    std::filesystem::path home;
    static constexpr int Log_Unit = 41;

    Final_Run() {
        // Read before the folder changes, so that the destructor can go back.
        home = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name together keep the files of different tests apart. An existing folder
        // is reused with its contents.
        const std::filesystem::path dir = std::string("final_") + info->test_suite_name() + "_" + info->name();
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        previous = rt::set_stop_handler([](int, std::string_view m) { throw Stopped{std::string(m)}; });
        // Opened after the change of folder, since the name is relative.
        rt::open_write(Log_Unit, "run.log");
        Output_Unit = Log_Unit;

        // Globals outlive a test, so they are reset here before the values of this run are set;
        // otherwise results would depend on the order of the tests.
        Run_Flags = Run_Flags_Record{};
        Run_Flags.Title = "Test garnet";
        Run_Flags.Nph = 1;
        Run_Flags.NPATT = 1;
        Run_Flags.Pcr = 0;
        Pattern_Records = {};
        Phase_Records = {};
        for (auto& phase_slots : Phase_Pattern_Parameters)
            for (auto& slots : phase_slots) {
                slots.Value.fill(0.0f);
                slots.Code.fill(0.0f);
            }
        Observed_Patterns = {};
        Resolution_Records = {};
        NREFL = {};
        Cycle_Patterns = {};
        CODFIL = {};
        CODFIL[0] = "t";
        CODFIL[1] = "tdata";
        Sequential_Mode = 0;
        Pattern_Suffix_On = false;
        Engine_Error_Flag = false;
        Engine_Error_Text.clear();
        End_Of_Run_Writers = {};
        CHI2_INITIAL = 10.0f;
        GLOBAL_CHI_2 = 5.0f;

        Pattern_Record& p = Pattern_Records[0];
        p.Job = 0;
        p.Uni = 0;
        p.Prf = 3;
        p.Lambda1 = 1.54056f;
        p.Lambda2 = 1.54439f;
        p.Thmin = 10.0f;
        p.Step = 0.5f;
        p.Thmax = 12.0f;
        p.Nex = 1;
        // The first two points, 10.0 and 10.5, lie on the limits of this region; both reflections,
        // at 10.6 and 11.4, are outside it.
        p.Excluded_Low[0] = 10.0f;
        p.Excluded_High[0] = 10.5f;
        p.Global_Parameters[0] = 0.05f;  // zero
        Observed_Patterns[0].Tsample = 295.0f;
        Observed_Patterns[0].Constant_Step = 1;
        Cycle_Patterns[0].NPTS = 5;

        Phase_Record& ph = Phase_Records[0];
        ph.Phase_Name = "garnet";
        ph.Cell.lengths = {5.4f, 5.4f, 5.4f};
        ph.Cell.angles = {90.0f, 90.0f, 90.0f};
        ph.Space_Group_Symbol = "F d -3 m";
        ph.Jvi = 1;  // no viewer file
        ph.Pattern[0].Contribution = 1;
        // The volume agrees with the cell edge, 5.4 x 5.4 x 5.4 = 157.464, and is repeated in
        // CELL_VOLUME below.
        ph.Cell.volume = 157.464f;
        CELL_VOLUME = {};
        CELL_VOLUME[0][0] = {157.464f, 0.0f, 0.0f};
        ph.ATZ = 1000.0f;
        Phase_Pattern_Parameters[0][0].Value[0] = 0.001f;  // scale
        NREFL[0][0] = 2;

        MaxPOINT = 5;
        MaxREFLX = 4;
        shape(TXV, 5, 1);
        shape(Y, 5, 1);
        shape(VAR, 5, 1);
        shape(YC, 5, 1);
        shape(BK, 5, 1);
        shape(KR, 5, 1);
        const float y[] = {50, 60, 70, 80, 90};
        const float yc[] = {38, 52, 58, 68, 79};  // net: with the background 48 62 68 78 89
        for (int i = 0; i < 5; ++i) {
            TXV(i, 0) = 10.0f + 0.5f * i;
            Y(i, 0) = y[i];
            VAR(i, 0) = y[i];
            YC(i, 0) = yc[i];
            BK(i, 0) = 10.0f;
        }
        shape(IREFS, 4, 1);
        shape(IHKL, 4, 1);
        shape(MLT, 4, 1);
        shape(FF, 4, 1);
        shape(CORR, 4, 1);
        shape(REFS, 4, 6, 1);
        reflection(1, 1, 1, 1, 1, 10.6f, 3.12f);
        // The spacing fits the cell: 5.4 / 2 = 2.70 for 2 0 0, as 5.4 / sqrt(3) = 3.12 does for 1
        // 1 1.
        reflection(2, 2, 0, 0, 1, 11.4f, 2.70f);
    }
    ~Final_Run() {
        // Files are closed while the scratch folder is still current, and the log unit is given up
        // before Output_Unit points elsewhere.
        rt::close_all();
        Output_Unit = 6;
        rt::set_stop_handler(previous);
        std::filesystem::current_path(home);
    }
    // Reflection j (1-based) of pattern 1.
    static void reflection(int j, int h, int k, int l, int phase, float pos, float d, int type = 0, int vec = 0) {
        // Indices, vector and phase share one packed code. The arrays count from 0, hence j - 1;
        // in REFS the second index selects width, position, Lorentz factor or spacing. Arrays must
        // already be shaped, with j no larger than 4.
        IREFS(j - 1, 0) = Pack_Reflection_Code(h, k, l, vec, phase);
        IHKL(j - 1, 0) = type;
        REFS(j - 1, 0, 0) = 0.3f;  // FWHM
        REFS(j - 1, 2, 0) = 1.0f;  // Lorentz factor and multiplicity
        FF(j - 1, 0) = 100.0f;
        CORR(j - 1, 0) = 1.0f;
        REFS(j - 1, 1, 0) = pos;
        REFS(j - 1, 3, 0) = d;
    }
    std::vector<std::string> log() {
        // The log is still open for writing, so buffered text has to reach the disk before the
        // file is read back.
        rt::flush(Log_Unit);
        return odx_test::file_lines("run.log");
    }
};

}  // namespace korvane::final_test
