#pragma once
// A fixture of tests that run the engine in a folder of their own (named after the
// test): the run's log on unit 34, a stop of the engine thrown as Stopped, and the run
// state given back at the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cycles/cycle_state.h"
#include "cycles/refinement_cycles.h"
#include "data/reflection_lists.h"
#include "run/cycle_calculations.h"
#include "files/run_files.h"
#include "report/bragg_r_factors.h"
#include "run/run_control_file.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/engine_threads.h"
#include "state/pattern_records.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane::run_test {

namespace fs = std::filesystem;

// Everything of a calculation as bits: per reflection its list entries, then the
// calculated points, then the Bragg R sums of every phase.
inline std::vector<std::uint32_t> bits_of(int nref, int npts, const std::vector<Bragg_Phase_Result>& bragg) {
    std::vector<std::uint32_t> b;
    auto put = [&](const void* v, std::size_t size) {
        for (std::size_t at = 0; at < size; at += 4) {
            std::uint32_t u = 0;
            std::memcpy(&u, static_cast<const char*>(v) + at, 4);
            b.push_back(u);
        }
    };
    for (int r = 0; r < nref; ++r) {
        b.push_back(static_cast<std::uint32_t>(IREFS(r, 0)));
        for (int c = 0; c < 6; ++c) put(&REFS(r, c, 0), 4);
        for (const Dyn_Array<float>* a : {&FF, &CORR, &HALFG, &HALFL, &GAM, &ASFA, &BSFA})
            if (a->allocated) put(&(*a)(r, 0), 4);
    }
    for (int i = 0; i < npts; ++i) put(&YC(i, 0), 4);
    for (const Bragg_Phase_Result& x : bragg) {
        for (const double* v : {&x.SIo, &x.SFo, &x.SdI, &x.SdF}) put(v, sizeof(double));
        put(&x.R_Bragg, 4);
    }
    return b;
}

struct Stopped {};

inline const fs::path examples = fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "examples" / "korvcon";

inline std::string contents(const fs::path& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A listing without the lines that carry the clock (date, time, CPU seconds).
inline std::string without_clock_lines(const std::string& text) {
    static const std::regex clock(R"([0-9]{2}:[0-9]{2}:[0-9]{2}|CPU|[Dd]ate|seconds|minutes)");
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (!std::regex_search(line, clock)) out += line + '\n';
    return out;
}

// The reflections of all phases of pattern 1.
inline int pattern_reflections() {
    int nref = 0;
    for (int k = 1; k <= Run_Flags.Nph; ++k) nref += NREFL[static_cast<std::size_t>(k - 1)][0];
    return nref;
}

// The calls of the points of pattern 1 that the cycle calculates, with their
// reflections: those that a reflection or the background reaches.
inline std::vector<Point_Call> pattern_point_calls() {
    const Cycle_Pattern_Record& cp = Cycle_Patterns[0];
    std::vector<Point_Call> calls;
    for (int i = 1; i <= cp.NPTS; ++i) {
        const int code = KR(i - 1, 0);
        if (code == MaxREFLX) continue;
        const int first = code % MaxREFLX, last = (code / MaxREFLX) % MaxREFLX;
        if ((first == 0 || last == 0) && !cp.Bkg_Recalc) continue;
        calls.push_back({i, first, last, TXV(i - 1, 0)});
    }
    return calls;
}

// The calculations of pattern 1 up to its points: the ordering (when the run orders
// reflections), the background and the reflections of all phases; then the calls of its
// points, with the calculated column set to -1 so that a point left out shows.
struct Plain_Calls {
    int nref = 0;
    std::vector<Point_Call> calls;
};
inline Plain_Calls plain_pattern_calls(const Cycle_Calculations& c) {
    const Cycle_Pattern_Record& cp = Cycle_Patterns[0];
    if (Run_Flags.Ias == 1) c.order_reflections(1, cp.NPTS);
    if (cp.Bkg_Recalc) c.background(1);
    Plain_Calls out{pattern_reflections(), {}};
    bool neg_g = false, neg_l = false;
    c.reflections(1, out.nref, 1, neg_g, neg_l);
    out.calls = pattern_point_calls();
    for (int i = 0; i < cp.NPTS; ++i) YC(i, 0) = -1.0f;
    return out;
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
        if (refined_before_plain_ >= 0) NREFPAR = refined_before_plain_;
        Set_Engine_Threads(0);
        rt::set_stop_handler(previous_);
        rt::close_all();
        Output_Unit = 6;
        Deallocate_Refinement_Arrays();
        Pattern_Suffix_On = false;
        fs::current_path(home_);
    }
    // One cycle of a bundled example run in this folder (its control file with NCY 1 and,
    // when given, the text line_from replaced by line_to): the run state then holds
    // its reflections and points.
    void run_one_cycle(const std::string& code, const std::string& data, const std::string& extension,
                       const std::string& line_from = "", const std::string& line_to = "") {
        std::string pcr = contents(examples / (code + ".pcr"));
        if (!line_from.empty()) {
            const std::size_t from = pcr.find(line_from);
            ASSERT_NE(from, std::string::npos) << line_from;
            pcr.replace(from, line_from.size(), line_to);
        }
        const std::size_t at = pcr.find("!NCY");
        ASSERT_NE(at, std::string::npos);
        pcr.replace(pcr.find('\n', at) + 1, 4, "  1 ");
        std::ofstream(code + ".pcr") << pcr;
        fs::copy_file(examples / (data + extension), data + extension);
        fs::copy_file(examples / "korvane.dim", "korvane.dim");  // the dimensions of the larger examples
        CODFIL[0] = code;
        CODFIL[1] = data;
        Data_Extension[0] = extension;
        ASSERT_NO_THROW(Run_Control_File(0)) << contents("run.log");
    }
    // One cycle of a one-pattern example, then no refined parameter (restored at the
    // end of the test): the calculations that follow are those of a plain pattern.
    void run_plain_pattern(const std::string& code, const std::string& data, const std::string& extension) {
        run_one_cycle(code, data, extension);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(Run_Flags.NPATT, 1);
        refined_before_plain_ = NREFPAR;
        NREFPAR = 0;
    }
    fs::path home_;
    rt::StopHandler previous_;
    int refined_before_plain_ = -1;
};

}  // namespace korvane::run_test
