// The two-phase time-of-flight example refined on one thread and on several gives the
// same bytes: its reflections ordered and prepared on the threads, the final
// apportioning of the intensities on the threads, and the records of replaced widths in
// reflection order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_run_fixture.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "cycles/cycle_state.h"
#include "run/cycle_calculations.h"
#include "run/run_control_file.h"
#include "state/dimensions.h"
#include "state/engine_threads.h"
#include "state/run_flags.h"
#include "runtime/channels.h"
#include "state/pattern_point_arrays.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using run_test::contents;
using run_test::examples;


// What a run leaves: its files and the reflections' and points' arrays.
struct Run_Result {
    std::string out, sum, prf, pcr;
    std::vector<float> refs, ff, corr, yc;
};

class TofThreadsTest : public run_test::Engine_Run_Test {
protected:
    // Two cycles of the example (Sig-0 of the first phase replaced when sig0 is given)
    // in a folder of its own on `threads`.
    Run_Result run(int threads, const std::string& sig0 = {}) {
        const fs::path home = fs::current_path();
        const fs::path dir = "threads_" + std::to_string(threads);
        fs::create_directories(dir);
        fs::current_path(dir);
        std::string pcr = contents(examples / "nac.pcr");
        const std::string cycles = " 30  0.10  1.00";
        pcr.replace(pcr.find(cycles), cycles.size(), "  2  0.10  1.00");
        if (!sig0.empty()) {
            const std::string widths = "   258.2950  10.000000   0.000000";
            pcr.replace(pcr.find(widths), widths.size(), "   258.2950  10.000000 " + sig0);
        }
        std::ofstream("nac.pcr") << pcr;
        fs::copy_file(examples / "PG3_22048.gsa", "PG3_22048.gsa");
        fs::copy_file(examples / "korvane.dim", "korvane.dim");
        CODFIL[0] = "nac";
        CODFIL[1] = "PG3_22048";
        Data_Extension[0] = ".gsa";
        Set_Engine_Threads(threads);
        Run_Result r;
        EXPECT_NO_THROW(Run_Control_File(0)) << contents("run.log");
        rt::close_all();
        r.out = run_test::without_clock_lines(contents("nac.out"));
        r.sum = run_test::without_clock_lines(contents("nac.sum"));
        r.prf = contents("nac.prf");
        r.pcr = run_test::without_clock_lines(contents("nac.pcr"));
        r.refs = REFS.data;
        r.ff = FF.data;
        r.corr = CORR.data;
        r.yc = YC.data;
        Deallocate_Refinement_Arrays();
        rt::open_write(34, "run.log");
        fs::current_path(home);
        return r;
    }
    static void expect_same(const Run_Result& a, const Run_Result& b, const std::string& what) {
        EXPECT_EQ(a.out, b.out) << what;
        EXPECT_EQ(a.sum, b.sum) << what;
        EXPECT_EQ(a.prf, b.prf) << what;
        EXPECT_EQ(a.pcr, b.pcr) << what;
        for (const auto& [x, y] : {std::pair{&a.refs, &b.refs}, {&a.ff, &b.ff}, {&a.corr, &b.corr}, {&a.yc, &b.yc}}) {
            ASSERT_EQ(x->size(), y->size()) << what;
            EXPECT_EQ(std::memcmp(x->data(), y->data(), x->size() * sizeof(float)), 0) << what;
        }
    }
};

TEST_F(TofThreadsTest, OneAndManyThreadsGiveTheSameBytes) {
    const Run_Result one = run(1);
    ASSERT_NE(one.out.find("Bragg R-factor"), std::string::npos);
    ASSERT_GT(one.ff.size(), 6000u);
    for (int threads : {2, 15}) expect_same(one, run(threads), std::to_string(threads) + " threads");
}

// A negative Sig-0 makes the Gaussian width of the short-d reflections negative: the
// records of the replaced widths come in reflection order on any thread count.
TEST_F(TofThreadsTest, ReplacedWidthsAreListedInReflectionOrder) {
    const Run_Result one = run(1, " -40.000000");
    std::size_t records = 0;
    for (std::size_t at = one.out.find("Square of Gaussian-FWHM <0"); at != std::string::npos;
         at = one.out.find("Square of Gaussian-FWHM <0", at + 1))
        ++records;
    ASSERT_GT(records, 100u);
    expect_same(one, run(15, " -40.000000"), "15 threads");
}

// The ordering leaves the structure factors of the reflections that the points reach to
// the reflection pass: those beyond the last reached one get theirs in the ordering,
// with the bits that their full preparation gives, on one thread and on several.
TEST_F(TofThreadsTest, ReflectionsBeyondThePointsGetTheirStructureFactorsInTheOrdering) {
    run_one_cycle("nac", "PG3_22048", ".gsa");
    ASSERT_FALSE(HasFatalFailure());
    // The ordering of the first half of the points: the reflections of the second half
    // reach none of them.
    const int npts = Cycle_Patterns[0].NPTS / 2;
    const int nref = run_test::pattern_reflections();
    for (int threads : {1, 15}) {
        Set_Engine_Threads(threads);
        const Cycle_Calculations c = Engine_Cycle_Calculations();
        for (int r = 0; r < nref; ++r) FF(r, 0) = CORR(r, 0) = ASFA(r, 0) = BSFA(r, 0) = 0.0f;
        c.order_reflections(1, npts);
        int reached = 0;
        for (int i = 0; i < npts; ++i) {
            const int code = KR(i, 0);
            if (code == MaxREFLX) continue;
            const int first = code % MaxREFLX, last = (code / MaxREFLX) % MaxREFLX;
            if (first != 0 && last != 0) reached = std::max(reached, last);
        }
        const std::string what = std::to_string(threads) + " threads";
        ASSERT_GT(reached, 100) << what;
        ASSERT_LT(reached, nref - 50) << what;
        std::vector<float> ordered;
        for (int r = reached; r < nref; ++r)
            for (float v : {FF(r, 0), CORR(r, 0), ASFA(r, 0), BSFA(r, 0)}) ordered.push_back(v);
        for (int r = reached; r < nref; ++r) EXPECT_GT(FF(r, 0), 0.0f) << what << ", reflection " << r + 1;
        c.derivative_window(1);
        bool neg_g = false, neg_l = false;
        for (int k = 1; k <= nref; ++k) c.reflection(k, 1, neg_g, neg_l);
        std::vector<float> prepared;
        for (int r = reached; r < nref; ++r)
            for (float v : {FF(r, 0), CORR(r, 0), ASFA(r, 0), BSFA(r, 0)}) prepared.push_back(v);
        ASSERT_EQ(ordered.size(), prepared.size());
        EXPECT_EQ(std::memcmp(ordered.data(), prepared.data(), ordered.size() * sizeof(float)), 0) << what;
    }
}

}  // namespace
}  // namespace korvane
