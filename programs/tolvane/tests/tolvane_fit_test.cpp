// Tolvane: its peak shape against a numerical convolution (tools/tolvane_oracle), the
// fit of a synthetic pattern, CaF2 peaks of a real POWGEN pattern, and the program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "patterns/pattern_loading.h"
#include "runtime/format.h"
#include "test_support/test_folder.h"
#include "test_support/text_files.h"
#include "tolvane/tof_peak_model.h"
#include "tolvane/tolvane_run.h"
#include "zentrel/analysis/fit_setup.h"
#include "zentrel/analysis/peak_fit_run.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/analysis/pik_file.h"
#include "zentrel/zentrel_state.h"

namespace fs = std::filesystem;
using namespace zentrel;

namespace {

const fs::path data_dir = TEST_DATA_DIR;

class Tolvane_Fit : public ::testing::Test, protected odx_test::Test_Folder {
protected:
    void SetUp() override {
        enter("tolvane-");
        Reset_Peak_Fit_State();
        Fit_Info_Line = [](std::string_view) {};
        Info_Box = [this](std::string_view t) { boxes.emplace_back(t); };
    }
    void TearDown() override {
        leave();
        Fit_Info_Line = nullptr;
        Info_Box = nullptr;
    }
    std::vector<std::string> boxes;  // the information boxes shown
    void fit_slot_1(const fs::path& pik) {
        nperfiles = 1;
        Store_Profile[1].file_name = Store_Pattern[1].file_name;
        bool error = false;
        Read_Pik_File(pik.string(), error);
        ASSERT_FALSE(error);
        int status = 0;
        Setup_Tof_Fit_Parameters(status);
        ASSERT_EQ(status, 0);
        tolvane::Run_Tolvane(Store_Profile[1], Store_Pattern[1], status);
        ASSERT_EQ(status, 0);
    }
};

// The model's peak at T = 0 (d = 0: the variance is Sig-0), intensity 1, no background.
TEST_F(Tolvane_Fit, PeakShapeEqualsTheNumericalConvolution) {
    Peak_Fit_Setup.Nbac = 2;
    Peak_Fit_Setup.d_to_tof = 20000.0f;
    Picked_Background.x[0] = -5000.0f;
    Picked_Background.x[1] = 5000.0f;
    const auto rows = odx_test::table_rows((data_dir / "tof_profile_oracle.txt").string());
    ASSERT_EQ(rows.size(), 84u);
    double worst = 0.0;
    for (const auto& r : rows) {
        const float alpha = std::stof(r[0]), beta = std::stof(r[1]), s2 = std::stof(r[2]), eta = std::stof(r[3]);
        const float delta = std::stof(r[4]);
        const double expected = std::stod(r[5]);
        const std::vector<float> p{alpha, beta, 0.0f, 0.0f, s2, eta, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        const std::vector<short> refined(p.size(), 0);
        const float value = tolvane::Tof_Profile_Value(1, delta, p, refined);
        // Relative where the peak is above a thousandth of its top, absolute below.
        const double top = 1.0 / (2.35482 * std::sqrt(s2));
        const double err = std::fabs(value - expected) / std::max(expected, 1e-3 * top);
        worst = std::max(worst, err);
        EXPECT_LT(err, 1e-4) << alpha << " " << beta << " " << s2 << " " << eta << " " << delta;
    }
    RecordProperty("worst_relative_error", std::to_string(worst));
}

// A synthetic pattern with two peaks on a sloping background, fitted from a perturbed
// start: every refined value and esd as scipy's least squares on the same model
// (tools/tolvane_oracle/make_tof_fit_reference.py), and its reduced chi-square.
TEST_F(Tolvane_Fit, SyntheticPeaksAgreeWithScipyOnTheSameModel) {
    odx::Load_Diffraction_Pattern((data_dir / "synth_tof.xys").string(), Store_Pattern[1], "XYSIGMA");
    ASSERT_GT(Store_Pattern[1].npts, 0);
    fit_slot_1(data_dir / "synth_tof.pik");
    if (HasFatalFailure()) return;
    const auto rows = odx_test::table_rows((data_dir / "synth_tof_scipy.txt").string());
    ASSERT_EQ(rows.size(), 8u);
    double worst_value = 0, worst_esd = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r[0]);
        int k = -1;
        for (int j = 0; j < Fit_State.npar; ++j)
            if (Fit_State.name[std::size_t(j)] == r[0]) k = j;
        ASSERT_GE(k, 0);
        ASSERT_NE(Fit_State.refine_code[std::size_t(k)], 0);
        const double value = std::stod(r[1]), esd = std::stod(r[2]);
        const double dv = std::fabs(Fit_State.value[std::size_t(k)] - value) / esd;
        const double de = std::fabs(Fit_State.sigma[std::size_t(k)] / esd - 1.0);
        EXPECT_LT(dv, 0.05) << Fit_State.value[std::size_t(k)] << " " << value;
        EXPECT_LT(de, 0.05) << Fit_State.sigma[std::size_t(k)] << " " << esd;
        worst_value = std::max(worst_value, dv);
        worst_esd = std::max(worst_esd, de);
    }
    RecordProperty("worst_value_in_esds", std::to_string(worst_value));
    RecordProperty("worst_esd_relative", std::to_string(worst_esd));
    EXPECT_NEAR(tolvane::Last_Chi2, 0.989039, 1e-4);
    // The refined parameters are those of the reference, no more.
    int refined = 0;
    for (int j = 0; j < Fit_State.npar; ++j)
        if (Fit_State.refine_code[std::size_t(j)] != 0) ++refined;
    EXPECT_EQ(refined, 8);
}

// The fit draws its own result once, its reflection list in place: the fitted range with
// the observed, calculated and difference curves and one row of ticks at the fitted peaks,
// in y limits 0.3 of the span below and 0.05 above the curves.
TEST_F(Tolvane_Fit, TheFitDrawsItsOwnResultOverTheFittedRange) {
    struct Drawn {
        int nrefl, phases;
        bool shown, ycalc, difference, ticks;
        std::array<float, 4> limits;
    };
    std::vector<Drawn> drawn;
    Fit_Result_Shown = false;
    Fit_Result_Drawing = [&drawn] {
        drawn.push_back({Store_Profile[1].nrefl, PhaseCount, Fit_Result_Shown, ShowYcalc, ShowDifference,
                         ShowReflexions, ViewLimits});
    };
    odx::Load_Diffraction_Pattern((data_dir / "synth_tof.xys").string(), Store_Pattern[1], "XYSIGMA");
    ASSERT_GT(Store_Pattern[1].npts, 0);
    fit_slot_1(data_dir / "synth_tof.pik");
    Fit_Result_Drawing = nullptr;
    if (HasFatalFailure()) return;
    ASSERT_EQ(drawn.size(), 1u);
    const Drawn& d = drawn[0];
    EXPECT_EQ(d.nrefl, 2);
    EXPECT_EQ(d.phases, 1);
    EXPECT_TRUE(d.shown && d.ycalc && d.difference && d.ticks);
    float lo = 1e30f, hi = -1e30f;
    for (std::size_t i = 0; i < tolvane::Fit_X.size(); ++i) {
        lo = std::min({lo, tolvane::Fit_Obs[i], tolvane::Fit_Calc[i]});
        hi = std::max({hi, tolvane::Fit_Obs[i], tolvane::Fit_Calc[i]});
    }
    EXPECT_FLOAT_EQ(d.limits[0], 40000.0f);
    EXPECT_FLOAT_EQ(d.limits[1], 42000.0f);
    EXPECT_FLOAT_EQ(d.limits[2], lo - 0.3f * (hi - lo));
    EXPECT_FLOAT_EQ(d.limits[3], hi + 0.05f * (hi - lo));
}

// A synthetic pattern from the model with Poisson noise: the fit from a perturbed start
// gives back the truth within three esds.
TEST_F(Tolvane_Fit, SyntheticPeaksRecoverTheirParameters) {
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    s.Nbac = 2;
    s.d_to_tof = 22585.8f;
    s.x_init = 40000.0f;
    s.x_fin = 42000.0f;
    Picked_Background.x[0] = 40000.0f;
    Picked_Background.x[1] = 42000.0f;
    Picked_Background.count = 2;
    const std::vector<float> truth{0.05f,    0.09f,   281.4f, -167.4f, 56.0f, 0.1f,    5000.0f, 4000.0f,
                                   40700.0f, 9.0e5f, 0.0f,   0.0f,    0.0f,  0.0f,   41300.0f, 5.0e5f,
                                   0.0f,     0.0f,   0.0f,   0.0f};
    const std::vector<short> none(truth.size(), 0);
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    p = odx::Diffraction_Pattern{};
    std::mt19937 rng(777);
    for (float x = 40001.0f; x < 42000.0f; x += 8.0f) {
        const float y = tolvane::Tof_Profile_Value(p.npts == 0 ? 1 : 2, x, truth, none);
        std::poisson_distribution<int> poisson(y);
        const float c = float(poisson(rng));
        p.x.push_back(x);
        p.y.push_back(c);
        p.sigma.push_back(std::max(c, 1.0f));
        ++p.npts;
    }
    p.has_sigma = true;
    p.file_name = "synth.dat";
    nperfiles = 1;
    Store_Profile[1].file_name = "synth.dat";
    Picked_Background.y[0] = 5200.0f;
    Picked_Background.y[1] = 3900.0f;
    s.global_values = {0.045f, 0.09f, 281.4f, -167.4f, 70.0f, 0.1f};
    s.global_flags = {1, 0, 0, 0, 1, 0};
    s.Npeak = 2;
    const float start[2][2] = {{40690.0f, 8.0e5f}, {41310.0f, 5.5e5f}};
    for (int i = 0; i < 2; ++i) {
        Fit_Peaks[i].position = start[i][0];
        Fit_Peaks[i].intensity = start[i][1];
        Fit_Peaks[i].use = 1;
        Fit_Peaks[i].flags = {1, 1, 0, 0, 0, 0};
    }
    s.Ncyc = 60;
    int status = 0;
    Setup_Tof_Fit_Parameters(status);
    ASSERT_EQ(status, 0);
    tolvane::Run_Tolvane(Store_Profile[1], p, status);
    ASSERT_EQ(status, 0);
    for (int k = 0; k < Fit_State.npar; ++k) {
        if (Fit_State.refine_code[k] == 0) continue;
        SCOPED_TRACE(Fit_State.name[k]);
        ASSERT_GT(Fit_State.sigma[k], 0.0f);
        EXPECT_LT(std::fabs(Fit_State.value[k] - truth[k]), 3.0f * Fit_State.sigma[k])
            << Fit_State.value[k] << " " << truth[k];
    }
    EXPECT_LT(tolvane::Last_Chi2, 1.3f);
    // One information box: how the fit ended, over two lines, and its chi-square.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::count(boxes[0].begin(), boxes[0].end(), '\n'), 2) << boxes[0];
    EXPECT_NE(boxes[0].find("Convergence reached"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].substr(boxes[0].rfind('\n') + 1), " => Final   Chi2:" + rt::format("(F15.5)", tolvane::Last_Chi2));
    EXPECT_EQ(tolvane::Last_Pik_File, "synth.pik");
    EXPECT_EQ(Fit_State.name[8], "TOF___Pos_1");
    EXPECT_EQ(Fit_State.name[19], "Shf___Eta_2");
}

// Real data: CaF2 peaks of the NAC pattern (POWGEN, PG3_22048.gsa), each fitted in its
// window with the NAC peaks beside it, against DIFC d with d from cctbx.
TEST_F(Tolvane_Fit, CalciumFluoridePeaksOfThePowgenPatternSitAtDifcTimesD) {
    const fs::path gsa = fs::path(SOURCE_ROOT) / "examples" / "korvcon" / "PG3_22048.gsa";
    std::array<odx::Diffraction_Pattern, 1> banks;
    int n = 1;
    odx::Load_Multiple_Patterns(gsa.string(), banks, n, "ISIS");
    ASSERT_EQ(n, 1);
    const auto rows = odx_test::table_rows((data_dir / "caf2_positions.txt").string());
    ASSERT_EQ(rows.size(), 6u);
    double worst = 0.0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        Reset_Peak_Fit_State();
        Fit_Info_Line = [](std::string_view) {};
        Store_Pattern[1] = banks[0];
        fit_slot_1(data_dir / row[0]);
        if (HasFatalFailure()) return;
        const double t = std::stod(row[5]);
        const double rel = (Fit_State.value[6 + Peak_Fit_Setup.Nbac] - t) / t;
        EXPECT_NEAR(rel, 0.0, 2e-4);
        worst = std::max(worst, std::fabs(rel));
    }
    RecordProperty("worst_relative_deviation", std::to_string(worst));
}

// The program end to end: listing and fitted peak files, numbered when one exists.
TEST_F(Tolvane_Fit, ProgramWritesListingAndNumberedPeakFiles) {
    fs::copy_file(fs::path(SOURCE_ROOT) / "examples" / "korvcon" / "PG3_22048.gsa", dir / "PG3_22048.gsa");
    fs::copy_file(data_dir / "caf2_01.pik", dir / "start.pik");
    const std::string run = "'" TOLVANE_PATH "' PG3_22048.gsa start.pik ISIS > screen.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    ASSERT_EQ(std::system(run.c_str()), 0);
    const auto screen = odx_test::file_text("screen.txt");
    EXPECT_NE(screen.find(" => Fitted peak file: PG3_22048_01.pik"), std::string::npos) << screen;
    EXPECT_TRUE(fs::exists("PG3_22048.pik"));
    const auto listing = odx_test::file_lines("PG3_22048_pf.out");
    ASSERT_GT(listing.size(), 30u);
    EXPECT_EQ(listing[2], "                  --- PROGRAM: Tolvane ---");
    // The fitted file is a time-of-flight peak file that reads back.
    bool error = false;
    Read_Pik_File("PG3_22048.pik", error);
    EXPECT_FALSE(error);
    EXPECT_FALSE(Pik_File_Is_Cw);
    EXPECT_EQ(Peak_Fit_Setup.Nbac, 2);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.d_to_tof, 22585.8f);
}

// Work arrays that the memory cannot hold: the fit stops with its message and status 1,
// after the header of the listing and before any other file. A child process with a capped
// address space runs the fit over four million points; its exit code tells what it saw.
int fit_four_million_points_in_capped_memory() {
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    odx::Load_Diffraction_Pattern((data_dir / "synth_tof.xys").string(), p, "XYSIGMA");
    nperfiles = 1;
    Store_Profile[1].file_name = p.file_name;
    bool error = false;
    Read_Pik_File((data_dir / "synth_tof.pik").string(), error);
    if (error) return 2;
    int status = 0;
    Setup_Tof_Fit_Parameters(status);
    if (status != 0) return 2;
    const float lo = Peak_Fit_Setup.x_init, hi = Peak_Fit_Setup.x_fin;
    const int n = 4000000;
    p.npts = n;
    p.x.assign(std::size_t(n), 0.0f);
    p.y.assign(std::size_t(n), 100.0f);
    p.sigma.assign(std::size_t(n), 10.0f);
    for (int i = 0; i < n; ++i) p.x[std::size_t(i)] = lo + (hi - lo) * (float(i) + 0.5f) / float(n);
    std::vector<std::string> errors;
    errors.reserve(4);
    Error_Box = [&errors](std::string_view t) { errors.emplace_back(t); };
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    if (pages <= 0) return 3;
    // Room for the listing, not for one work array of 16 MB.
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(8) << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 4;
    tolvane::Run_Tolvane(Store_Profile[1], p, status);
    if (status != 1) return 5;
    if (errors.size() != 1 || errors[0] != "Error allocating Space for TOF Fitting Procedure!") return 6;
    if (!tolvane::Fit_X.empty() || !tolvane::Fit_Weight.empty()) return 7;
    if (Peak_Fit_Setup.fitted) return 8;
    return 0;
}

TEST_F(Tolvane_Fit, WorkArraysTheMemoryCannotHoldStopTheFitWithStatusOne) {
    EXPECT_EXIT(std::_Exit(fit_four_million_points_in_capped_memory()), ::testing::ExitedWithCode(0), "");
    const auto listing = odx_test::file_lines("synth_tof_pf.out");
    ASSERT_GT(listing.size(), 10u);
    EXPECT_EQ(listing[2], "                  --- PROGRAM: Tolvane ---");
    // The header ends with the count of refined parameters; nothing follows it.
    auto last = std::find_if(listing.rbegin(), listing.rend(), [](const std::string& l) { return !l.empty(); });
    ASSERT_NE(last, listing.rend());
    EXPECT_EQ(last->rfind(" => Total number of refined parameters: ", 0), 0u) << *last;
    EXPECT_EQ(std::count_if(listing.begin(), listing.end(),
                            [](const std::string& l) { return l.find("Final   Chi2") != std::string::npos; }),
              0);
    EXPECT_FALSE(fs::exists("synth_tof.pik"));
    EXPECT_FALSE(fs::exists("synth_tof_01.pik"));
}

// A listing that cannot be opened: the status of the files, not that of the work arrays
// (whose message box the window would follow with a wrong one of its own).
TEST_F(Tolvane_Fit, AListingThatCannotBeOpenedStopsTheFitWithTheFileStatus) {
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    odx::Load_Diffraction_Pattern((data_dir / "synth_tof.xys").string(), p, "XYSIGMA");
    nperfiles = 1;
    Store_Profile[1].file_name = (dir / "no such folder" / "synth_tof.xys").string();
    bool error = false;
    Read_Pik_File((data_dir / "synth_tof.pik").string(), error);
    ASSERT_FALSE(error);
    int status = 0;
    Setup_Tof_Fit_Parameters(status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> errors;
    Error_Box = [&errors](std::string_view t) { errors.emplace_back(t); };
    tolvane::Run_Tolvane(Store_Profile[1], p, status);
    Error_Box = nullptr;
    EXPECT_EQ(status, Fit_File_Status);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(Peak_Fit_Setup.fitted);
}

TEST_F(Tolvane_Fit, ProgramRefusesAConstantWavelengthPeakFile) {
    fs::copy_file(fs::path(SOURCE_ROOT) / "programs" / "kelpaz" / "tests" / "data" / "synth_cw.pik", dir / "cw.pik");
    fs::copy_file(fs::path(SOURCE_ROOT) / "examples" / "korvcon" / "PG3_22048.gsa", dir / "PG3_22048.gsa");
    const std::string run = "'" TOLVANE_PATH "' PG3_22048.gsa cw.pik ISIS > screen.txt 2>&1";
    EXPECT_NE(std::system(run.c_str()), 0);
    EXPECT_NE(odx_test::file_text("screen.txt").find("constant-wavelength kind"), std::string::npos);
}

}  // namespace
