// The ordering of the reflections made again every cycle reuses the last one when no
// position or width has changed (an atom or the scale refined): the run's files are
// those of orderings made in full, and a moved zero or cell orders the list again. The
// background of the points likewise follows its inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_run_fixture.h"
#include "cycles/cycle_state.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "profiles/profile_slots.h"
#include "run/cycle_calculations.h"
#include "run/run_control_file.h"
#include "run/run_setup.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using run_test::contents;
using run_test::examples;
using run_test::Stopped;

// A file without its lines of date, time and CPU seconds.
std::string without_times(const fs::path& name) { return run_test::without_clock_lines(contents(name)); }

// The bundled garnet file with four refined parameters, the scale and the O position
// (and with zero true the zero too), for the given number of cycles, and the points
// above 120 degrees excluded.
std::string garnet(int cycles, bool zero) {
    std::istringstream in(contents(examples / "garnet.pcr"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (lines.size() != 55) return {};
    lines[10] = std::string(cycles < 10 ? "  " : " ") + std::to_string(cycles) + lines[10].substr(3);
    lines[12] = zero ? "    5    !Number of refined parameters" : "    4    !Number of refined parameters";
    lines[14] = std::string("  0.0000   ") + (zero ? "51.0" : " 0.0") + "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0";
    lines[17] = "       0.00      0.00   0.00   0.00   0.00  0.00";
    for (int n : {30, 32, 34, 36, 38}) lines[static_cast<std::size_t>(n - 1)] = "                0.00     0.00     0.00     0.00      0.00";
    lines[39] = "               21.00    31.00    41.00     0.00      0.00";
    lines[43] = "    11.0000     0.000     0.000     0.000     0.000     0.000";
    lines[46] = "      0.000      0.000      0.000      0.000      0.000      0.000      0.000";
    lines[49] = "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000";
    // The points above 120 degrees excluded: the reflections there reach no point.
    lines[2] = "   1   7   1   0   1" + lines[2].substr(20);
    lines.insert(lines.begin() + 11, {"!      Excluded regions (LowT  HighT)", "     120.00      158.00"});
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

class ReflectionOrderingTest : public ::testing::Test {
protected:
    // Each point's run of reflections (its KR code) in pattern 1.
    static std::vector<int> point_runs(int npts) {
        std::vector<int> v;
        for (int i = 0; i < npts; ++i) v.push_back(KR(i, 0));
        return v;
    }
    // The reflection pass of pattern 1, which stores every reflection's position and
    // widths at the current values.
    static void sweep(const Cycle_Calculations& c, int nref) {
        c.derivative_window(1);
        bool neg_g = false, neg_l = false;
        c.reflections(1, nref, 1, neg_g, neg_l);
    }
    void SetUp() override {
        home_ = fs::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::absolute(std::string(info->test_suite_name()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        previous_ = rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    }
    void TearDown() override {
        Reuse_Reflection_Orderings = true;
        rt::set_stop_handler(previous_);
        finish();
        fs::current_path(home_);
    }
    void finish() {
        rt::close_all();
        Output_Unit = 6;
        Deallocate_Refinement_Arrays();
        Pattern_Suffix_On = false;
    }
    // Runs pcr on garnet.raw in the folder sub; the run state stays for the test.
    void run(const fs::path& sub, const std::string& pcr) {
        ASSERT_FALSE(pcr.empty()) << "garnet.pcr has another layout";
        fs::create_directories(dir_ / sub);
        fs::current_path(dir_ / sub);
        std::ofstream("garnet.pcr") << pcr;
        fs::copy_file(examples / "garnet.raw", "garnet.raw");
        Pattern_Suffix_On = false;
        Engine_Error_Flag = false;
        CODFIL = {};
        Data_Extension = {};
        CODFIL[0] = "garnet";
        CODFIL[1] = "garnet";
        Data_Extension[0] = ".raw";
        rt::open_write(34, "run.log");
        Output_Unit = 34;
        ASSERT_NO_THROW(Run_Control_File(0)) << contents("run.log");
        rt::flush_all();
    }
    fs::path dir_, home_;
    rt::StopHandler previous_;
};

// The files of a run that orders the reflections every cycle with the atom moving are
// those of the same run with every ordering made in full, and it orders them once.
TEST_F(ReflectionOrderingTest, RunWithTheAtomRefinedWritesTheFilesOfFullOrderings) {
    for (bool zero : {false, true}) {
        const std::string what = zero ? "zero refined" : "atom and scale refined";
        Reuse_Reflection_Orderings = false;
        run(zero ? "full_zero" : "full", garnet(4, zero));
        ASSERT_GE(Cycle_Reached, 3) << what;
        const int cycles = Cycle_Reached;
        EXPECT_EQ(Full_Reflection_Orderings(1), cycles) << what;
        finish();
        Reuse_Reflection_Orderings = true;
        run(zero ? "reused_zero" : "reused", garnet(4, zero));
        ASSERT_EQ(Cycle_Reached, cycles) << what;
        // The zero moves the positions every cycle: each ordering is made again. Without
        // it the first two are made (from the list's widths, then from those of the first
        // sweep), the others kept.
        EXPECT_EQ(Full_Reflection_Orderings(1), zero ? cycles : 2) << what;
        finish();
        for (const char* f : {"garnet.out", "garnet.prf", "garnet.sum", "garnet.pcr"}) {
            const fs::path a = dir_ / (zero ? "full_zero" : "full") / f, b = dir_ / (zero ? "reused_zero" : "reused") / f;
            ASSERT_TRUE(fs::exists(a)) << f;
            EXPECT_EQ(without_times(a), without_times(b)) << what << ": " << f;
        }
    }
}

// The runs of the points after an atom move are the kept ones and the reflections that
// no point reaches take the atom's new structure factors; after a move of the zero, the
// runs are those of a full ordering and differ from the old ones.
TEST_F(ReflectionOrderingTest, MovedZeroOrdersAgainAndMovedAtomKeepsTheRuns) {
    run("state", garnet(1, false));
    const Cycle_Calculations c = Engine_Cycle_Calculations();
    const int npts = Cycle_Patterns[0].NPTS;
    const int nref = run_test::pattern_reflections();
    auto kr = [&] { return point_runs(npts); };
    auto ff = [&] {
        std::vector<float> v;
        for (int r = 0; r < nref; ++r) v.push_back(FF(r, 0));
        return v;
    };
    c.order_reflections(1, npts);
    const int before = Full_Reflection_Orderings(1);
    const std::vector<int> kept = kr();
    int reached = 0;
    for (int code : kept)
        if (code != MaxREFLX && code % MaxREFLX != 0) reached = std::max(reached, (code / MaxREFLX) % MaxREFLX);
    ASSERT_GT(reached, 0);
    ASSERT_LT(reached, nref);

    // The O atom moves: the same runs, no full ordering, and the structure factors of
    // the reflections beyond the last one reached are those of a full ordering.
    int oxygen = -1;
    for (int a = 0; a < NATS && oxygen < 0; ++a)
        if (Atom_Records[static_cast<std::size_t>(a)].Atom == "O6") oxygen = a;
    ASSERT_GE(oxygen, 0);
    Atom_Records[static_cast<std::size_t>(oxygen)].Atom_Parameter_Table[0] += 0.004f;
    c.order_reflections(1, npts);
    EXPECT_EQ(Full_Reflection_Orderings(1), before);
    EXPECT_EQ(kr(), kept);
    const std::vector<float> reused = ff();
    Reuse_Reflection_Orderings = false;
    c.order_reflections(1, npts);
    Reuse_Reflection_Orderings = true;
    EXPECT_EQ(Full_Reflection_Orderings(1), before + 1);
    EXPECT_EQ(kr(), kept);
    const std::vector<float> full = ff();
    for (int r = reached; r < nref; ++r) EXPECT_EQ(reused[static_cast<std::size_t>(r)], full[static_cast<std::size_t>(r)]) << r;

    // The zero moves by a third of a degree: ordered again, as in full.
    Pattern_Records[0].Global_Parameters[0] += 0.33f;
    c.order_reflections(1, npts);
    EXPECT_EQ(Full_Reflection_Orderings(1), before + 2);
    const std::vector<int> moved = kr();
    EXPECT_NE(moved, kept);
    Reuse_Reflection_Orderings = false;
    c.order_reflections(1, npts);
    EXPECT_EQ(kr(), moved);
    Reuse_Reflection_Orderings = true;

    // So does a cell length (the metric slots), once a sweep has stored the positions
    // it gives.
    Phase_Pattern_Parameters[0][0].Value[5] *= 0.99f;
    sweep(c, nref);
    c.order_reflections(1, npts);
    EXPECT_EQ(Full_Reflection_Orderings(1), before + 4);
    EXPECT_NE(kr(), moved);
}

// A width change (stored by a sweep) moves no position: while no reflection's range
// gains or loses a point the runs stay those of the last ordering, and they are those of
// an ordering made in full; a width that moves range ends gives new runs, again those of
// a full ordering. An ordering alone reads the widths the list holds.
TEST_F(ReflectionOrderingTest, WidthChangeKeepsTheRunsWhileNoRangeEndMoves) {
    run("width", garnet(1, false));
    const Cycle_Calculations c = Engine_Cycle_Calculations();
    const int npts = Cycle_Patterns[0].NPTS;
    const int nref = run_test::pattern_reflections();
    auto kr = [&] { return point_runs(npts); };
    auto widths = [&] {
        std::vector<float> v;
        for (int r = 0; r < nref; ++r) v.push_back(REFS(r, 0, 0));
        return v;
    };
    float& w = Phase_Pattern_Parameters[0][0].Value[slot::W - 1];
    c.order_reflections(1, npts);
    std::vector<int> previous = kr();
    const std::vector<float> h0 = widths();
    struct Step {
        float factor;
        bool ends_move;
    };
    for (const Step s : {Step{1.0001f, false}, Step{9.0f, true}, Step{1.0f / 9.0f, true}, Step{1.0f, false}}) {
        w *= s.factor;
        KR(0, 0) = -7;  // the runs are written again every ordering
        c.order_reflections(1, npts);
        EXPECT_EQ(kr(), previous) << s.factor << ": the widths before the sweep";
        sweep(c, nref);
        c.order_reflections(1, npts);
        const std::vector<int> reused = kr();
        const std::vector<float> h_reused = widths();
        Reuse_Reflection_Orderings = false;
        c.order_reflections(1, npts);
        Reuse_Reflection_Orderings = true;
        EXPECT_EQ(reused, kr()) << s.factor;
        EXPECT_EQ(h_reused, widths()) << s.factor;
        EXPECT_NE(h_reused, h0) << s.factor;
        if (s.ends_move) {
            EXPECT_NE(reused, previous) << s.factor;
        } else {
            EXPECT_EQ(reused, previous) << s.factor;
        }
        previous = reused;
    }
}

// The background is calculated again when a coefficient moves or its points' values
// were changed since; otherwise it stays as it was.
TEST_F(ReflectionOrderingTest, BackgroundFollowsItsCoefficientsAndItsPoints) {
    run("background", garnet(1, false));
    const Cycle_Calculations c = Engine_Cycle_Calculations();
    ASSERT_TRUE(Cycle_Patterns[0].Bkg_Recalc);
    c.background(1);
    const float b5 = BK(5, 0);
    ASSERT_GT(b5, 100.0f);
    BK(5, 0) = -1.0f;
    c.background(1);
    EXPECT_EQ(BK(5, 0), b5);
    c.background(1);
    EXPECT_EQ(BK(5, 0), b5);
    Pattern_Records[0].Global_Parameters[13] += 10.0f;
    c.background(1);
    EXPECT_EQ(BK(5, 0), b5 + 10.0f);
}

}  // namespace
}  // namespace korvane
