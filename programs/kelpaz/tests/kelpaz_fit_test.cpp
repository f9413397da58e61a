// Kelpaz against an independent fit of the same model (scipy, tools/kelpaz_oracle),
// against the truth of a synthetic asymmetric pattern, and end to end.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "control_file/resolution_file.h"
#include "files/run_files.h"
#include "kelpaz/cw_peak_model.h"
#include "kelpaz/kelpaz_run.h"
#include "math/profiles/axial_divergence.h"
#include "patterns/diffraction_pattern.h"
#include "patterns/pattern_loading.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "test_support/test_folder.h"
#include "test_support/text_files.h"
#include "zentrel/analysis/fit_setup.h"
#include "zentrel/analysis/peak_fit_run.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/analysis/pik_file.h"
#include "zentrel/zentrel_state.h"

namespace fs = std::filesystem;
using namespace zentrel;

namespace {

const fs::path data_dir = TEST_DATA_DIR;

// A fresh working folder per test: the fit writes its files in the current directory.
class Kelpaz_Fit : public ::testing::Test, protected odx_test::Test_Folder {
protected:
    void SetUp() override {
        enter("kelpaz-");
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
    // The pattern into slot 1 and the model from the .pik file, then the fit.
    void fit(const fs::path& pattern_file, const fs::path& pik, const char* mode) {
        odx::Diffraction_Pattern& p = Store_Pattern[1];
        odx::Load_Diffraction_Pattern(pattern_file.string(), p, mode);
        ASSERT_GT(p.npts, 0);
        ASSERT_NO_FATAL_FAILURE(fit_loaded(pik));
    }
    // The model from the .pik file and the fit of the pattern already in slot 1.
    void fit_loaded(const fs::path& pik) {
        odx::Diffraction_Pattern& p = Store_Pattern[1];
        nperfiles = 1;
        Store_Profile[1].file_name = p.file_name;
        bool error = false;
        Read_Pik_File(pik.string(), error);
        ASSERT_FALSE(error);
        Setup_Cw_Fit_Parameters(error);
        ASSERT_FALSE(error);
        int status = 0;
        kelpaz::Run_Kelpaz(Store_Profile[1], p, status);
        ASSERT_EQ(status, 0);
    }
    int index_of(const std::string& name) {
        for (int k = 0; k < Fit_State.npar; ++k)
            if (Fit_State.name[k] == name) return k;
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }
};

float fwhm_at(float u, float v, float w, float p) {
    const double t = std::tan(0.5 * p / 57.29578);
    return float(std::sqrt((u * t + v) * t + w));
}

TEST_F(Kelpaz_Fit, SyntheticDoubletAgreesWithScipyOnTheSameModel) {
    std::vector<std::string> report;
    Fit_Info_Line = [&report](std::string_view t) { report.emplace_back(t); };
    fit(data_dir / "synth_cw.xys", data_dir / "synth_cw.pik", "XYSIGMA");
    // The report's value(esd) texts keep their sign place: a blank before a positive value.
    const auto line_of = [&report](const std::string& head) {
        for (const std::string& l : report)
            if (l.rfind(head, 0) == 0) return l;
        return std::string();
    };
    EXPECT_EQ(line_of("  U-Caglioti       :"), "  U-Caglioti       :  0.033(5)");
    EXPECT_EQ(line_of("  V-Caglioti       :"), "  V-Caglioti       : -0.023(4)");
    EXPECT_EQ(line_of("       20.0000"), "       20.0000    198.1(7)");
    std::map<std::string, std::pair<double, double>> ref;
    for (const auto& row : odx_test::table_rows((data_dir / "synth_cw_scipy.txt").string()))
        ref[row[0]] = {std::stod(row[1]), std::stod(row[2])};
    ASSERT_EQ(ref.size(), 34u);
    double worst_pos = 0, worst_area = 0, worst_fwhm = 0, worst_esd = 0;
    for (const auto& [name, ve] : ref) {
        if (name.rfind("FWHM_", 0) == 0) continue;
        SCOPED_TRACE(name);
        const int k = index_of(name);
        const double v = Fit_State.value[k], e = Fit_State.sigma[k];
        if (name.rfind("Bragg_Pos_", 0) == 0) {
            EXPECT_NEAR(v, ve.first, 1e-4);
            worst_pos = std::max(worst_pos, std::fabs(v - ve.first));
        } else if (name.rfind("Intensity_", 0) == 0) {
            EXPECT_NEAR(v / ve.first, 1.0, 1e-3);
            worst_area = std::max(worst_area, std::fabs(v / ve.first - 1.0));
        }
        EXPECT_NEAR(e / ve.second, 1.0, 0.10);
        worst_esd = std::max(worst_esd, std::fabs(e / ve.second - 1.0));
    }
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        const float pos = Fit_State.value[index_of("Bragg_Pos_" + std::to_string(i))];
        const float h = fwhm_at(Fit_State.value[3], Fit_State.value[4], Fit_State.value[5], pos);
        EXPECT_NEAR(h / ref["FWHM_" + std::to_string(i)].first, 1.0, 5e-3);
        worst_fwhm = std::max(worst_fwhm, std::fabs(h / ref["FWHM_" + std::to_string(i)].first - 1.0));
    }
    RecordProperty("worst_position_degrees", std::to_string(worst_pos));
    RecordProperty("worst_area_relative", std::to_string(worst_area));
    RecordProperty("worst_fwhm_relative", std::to_string(worst_fwhm));
    RecordProperty("worst_esd_relative", std::to_string(worst_esd));
    EXPECT_NEAR(kelpaz::Last_Chi2, 1.038152, 1e-4);
    // The user is told how the fit ended and its chi-square, in one information box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Convergence reached"), std::string::npos) << boxes[0];
    const std::string last = boxes[0].substr(boxes[0].rfind('\n') + 1);
    EXPECT_EQ(last, " => Final   Chi2:" + rt::format("(F15.5)", kelpaz::Last_Chi2));
    // The fitted values are back in the tables and in the fitted peak file.
    EXPECT_EQ(kelpaz::Last_Pik_File, "synth_cw-0200-0800.pik");
    EXPECT_FLOAT_EQ(Fit_Peaks[0].position, Fit_State.value[index_of("Bragg_Pos_1")]);
    EXPECT_TRUE(Peak_Fit_Setup.fitted);
    ASSERT_EQ(Store_Profile[1].nrefl, 8);
    EXPECT_EQ(Store_Profile[1].refl_label[7], "Peak #   8");
}

// The fitted range follows the background table: a first point moved in the set-up (to
// 21 degrees) starts the fit there, and the fitted file is named after that range.
TEST_F(Kelpaz_Fit, TheFittedRangeRunsFromTheFirstToTheLastBackgroundPoint) {
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    odx::Load_Diffraction_Pattern((data_dir / "synth_cw.xys").string(), p, "XYSIGMA");
    nperfiles = 1;
    Store_Profile[1].file_name = p.file_name;
    bool error = false;
    Read_Pik_File((data_dir / "synth_cw.pik").string(), error);
    ASSERT_FALSE(error);
    Setup_Cw_Fit_Parameters(error);
    ASSERT_FALSE(error);
    Picked_Background.x[0] = 21.0f;
    int status = 0;
    kelpaz::Run_Kelpaz(Store_Profile[1], p, status);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.x_init, 21.0f);
    EXPECT_FLOAT_EQ(Picked_Background.x[0], 21.0f);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.x_fin, 80.0f);
    EXPECT_EQ(kelpaz::Last_Pik_File, "synth_cw-0210-0800.pik");
    ASSERT_FALSE(kelpaz::Fit_X.empty());
    EXPECT_GT(kelpaz::Fit_X.front(), 21.0f);
}

// The pattern of each fitted peak is that peak on the background of each point of the
// range, the first point too.
TEST_F(Kelpaz_Fit, IndividualPeaksStandOnTheBackgroundOfTheirPoints) {
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    odx::Load_Diffraction_Pattern((data_dir / "synth_cw.xys").string(), p, "XYSIGMA");
    nperfiles = 1;
    Store_Profile[1].file_name = p.file_name;
    bool error = false;
    Read_Pik_File((data_dir / "synth_cw.pik").string(), error);
    ASSERT_FALSE(error);
    Setup_Cw_Fit_Parameters(error);
    ASSERT_FALSE(error);
    Peak_Fit_Setup.plot_individual_peaks = true;
    Peak_Fit_Setup.create_irf = true;
    int status = 0;
    kelpaz::Run_Kelpaz(Store_Profile[1], p, status);
    ASSERT_EQ(nperfiles, 9);
    // The fitted background line, from the points copied back.
    const auto background = [](float x) {
        for (int j = 0; j + 1 < Peak_Fit_Setup.Nbac; ++j)
            if (x >= Picked_Background.x[j] && x <= Picked_Background.x[j + 1])
                return Picked_Background.y[j] +
                       (x - Picked_Background.x[j]) / (Picked_Background.x[j + 1] - Picked_Background.x[j]) *
                           (Picked_Background.y[j + 1] - Picked_Background.y[j]);
        return 0.0f;
    };
    // Peak 1 (both wavelengths) at the fitted values, over the points of the range.
    const auto& v = kelpaz::Peak_Values[0];
    const std::vector<float>& x = kelpaz::Fit_X;
    std::vector<float> o1(x.size()), o2(x.size());
    odx::Axial_Divergence_Profile(x, o1, v.pos1, v.eta1, v.fwhm1, Fit_State.value[1], Fit_State.value[2]);
    odx::Axial_Divergence_Profile(x, o2, v.pos2, v.eta2, v.fwhm2, Fit_State.value[1], Fit_State.value[2]);
    int q = 0;
    for (int i = 0; i < p.npts && q < 3; ++i) {
        if (!(p.x[i] > Peak_Fit_Setup.x_init && p.x[i] < Peak_Fit_Setup.x_fin)) continue;
        const double peak = v.int1 * o1[q] + v.int2 * o2[q];
        EXPECT_NEAR(Store_Pattern[2].ycalc[i] - peak, background(p.x[i]), 1e-3) << "point " << i << " at " << p.x[i];
        ++q;
    }
    EXPECT_EQ(q, 3);
}

// The fit draws its own result once, after the individual peaks are in the store: the
// fitted range with the observed, calculated and difference curves and one row of ticks
// at the fitted peaks, in y limits 0.3 of the span below and 0.05 above the curves.
TEST_F(Kelpaz_Fit, TheFitDrawsItsOwnResultOverTheFittedRange) {
    struct Drawn {
        int nperfiles, nrefl, phases;
        bool shown, ycalc, difference, ticks;
        std::array<float, 4> limits;
    };
    std::vector<Drawn> drawn;
    Fit_Result_Shown = false;
    Fit_Result_Drawing = [&drawn] {
        drawn.push_back({nperfiles, Store_Profile[1].nrefl, PhaseCount, Fit_Result_Shown, ShowYcalc, ShowDifference,
                         ShowReflexions, ViewLimits});
    };
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    odx::Load_Diffraction_Pattern((data_dir / "synth_cw.xys").string(), p, "XYSIGMA");
    nperfiles = 1;
    Store_Profile[1].file_name = p.file_name;
    bool error = false;
    Read_Pik_File((data_dir / "synth_cw.pik").string(), error);
    ASSERT_FALSE(error);
    Setup_Cw_Fit_Parameters(error);
    ASSERT_FALSE(error);
    Peak_Fit_Setup.plot_individual_peaks = true;
    int status = 0;
    kelpaz::Run_Kelpaz(Store_Profile[1], p, status);
    Fit_Result_Drawing = nullptr;
    ASSERT_EQ(status, 0);
    ASSERT_EQ(drawn.size(), 1u);
    const Drawn& d = drawn[0];
    EXPECT_EQ(d.nperfiles, 9);
    EXPECT_EQ(d.nrefl, 8);
    EXPECT_EQ(d.phases, 1);
    EXPECT_TRUE(d.shown && d.ycalc && d.difference && d.ticks);
    float lo = 1e30f, hi = -1e30f;
    for (std::size_t i = 0; i < kelpaz::Fit_X.size(); ++i) {
        lo = std::min({lo, kelpaz::Fit_Obs[i], kelpaz::Fit_Calc[i]});
        hi = std::max({hi, kelpaz::Fit_Obs[i], kelpaz::Fit_Calc[i]});
    }
    EXPECT_FLOAT_EQ(d.limits[0], 20.0f);
    EXPECT_FLOAT_EQ(d.limits[1], 80.0f);
    EXPECT_FLOAT_EQ(d.limits[2], lo - 0.3f * (hi - lo));
    EXPECT_FLOAT_EQ(d.limits[3], hi + 0.05f * (hi - lo));
}

// A background point moved where the range cannot name the fitted peak file (beyond 9999
// degrees, or before the first point) stops the fit before any file is written; the writer
// itself refuses such a range rather than build a name of stars.
TEST_F(Kelpaz_Fit, ARangeThatCannotNameTheFittedFileIsRefusedBeforeAnyFile) {
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    odx::Load_Diffraction_Pattern((data_dir / "synth_cw.xys").string(), p, "XYSIGMA");
    nperfiles = 1;
    Store_Profile[1].file_name = p.file_name;
    std::vector<std::string> errors;
    Error_Box = [&errors](std::string_view t) { errors.emplace_back(t); };
    for (const float last : {12000.0f, 15.0f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(last);
        bool error = false;
        Read_Pik_File((data_dir / "synth_cw.pik").string(), error);
        ASSERT_FALSE(error);
        Setup_Cw_Fit_Parameters(error);
        ASSERT_FALSE(error);
        Picked_Background.x[Peak_Fit_Setup.Nbac - 1] = last;
        errors.clear();
        int status = 0;
        kelpaz::Run_Kelpaz(Store_Profile[1], p, status);
        EXPECT_EQ(status, 1);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(" => The fitted range 20.0000 to", 0), 0u) << errors[0];
        EXPECT_TRUE(fs::is_empty(dir)) << "a file was written";
    }
    Error_Box = nullptr;
    Peak_Fit_Setup.x_init = 20.0f;
    Peak_Fit_Setup.x_fin = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Write_Cw_Pik_File(1.0f, "synth_cw.xys", "t"), "");
    EXPECT_EQ(Pik_Write_Error, Cw_Range_Text);
    int first = 0, last = 0;
    EXPECT_TRUE(Cw_Pik_Name_Fields(20.0f, 80.0f, 80.0f, first, last));
    EXPECT_EQ(first, 200);
    EXPECT_EQ(last, 800);
    EXPECT_TRUE(Cw_Pik_Name_Fields(200.0f, 9999.9f, 9999.9f, first, last));  // whole degrees beyond 180
    EXPECT_EQ(last, 9999);
    EXPECT_FALSE(Cw_Pik_Name_Fields(-1.0f, 80.0f, 80.0f, first, last));
    EXPECT_FALSE(Cw_Pik_Name_Fields(20.0f, 10000.0f, 10000.0f, first, last));
    EXPECT_FALSE(Cw_Pik_Name_Fields(std::nanf(""), 80.0f, 80.0f, first, last));
}

// A listing that cannot be opened stops the fit with the status of the files (the window
// then says so in a box of its own), apart from the status 1 of a refusal that has shown
// its own box already.
TEST_F(Kelpaz_Fit, AListingThatCannotBeOpenedStopsTheFitWithTheFileStatus) {
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    odx::Load_Diffraction_Pattern((data_dir / "synth_cw.xys").string(), p, "XYSIGMA");
    nperfiles = 1;
    Store_Profile[1].file_name = (dir / "no such folder" / "synth_cw.xys").string();
    std::vector<std::string> errors;
    Error_Box = [&errors](std::string_view t) { errors.emplace_back(t); };
    bool error = false;
    Read_Pik_File((data_dir / "synth_cw.pik").string(), error);
    ASSERT_FALSE(error);
    Setup_Cw_Fit_Parameters(error);
    ASSERT_FALSE(error);
    int status = 0;
    kelpaz::Run_Kelpaz(Store_Profile[1], p, status);
    Error_Box = nullptr;
    EXPECT_EQ(status, Fit_File_Status);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(Peak_Fit_Setup.fitted);
}

// The model's derivatives land in the derivative array of the state it is given, one per
// parameter, and agree with central differences of its values: two wavelengths, an
// asymmetric and a symmetric-width peak on a three-point background.
TEST_F(Kelpaz_Fit, TheDerivativesGoToTheStatesArrayAndMatchTheValues) {
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    s.Nbac = 3;
    s.Jobt = 1;
    s.lambda_ratio = 1.544390f / 1.540560f;
    const float bx[3] = {20.0f, 30.0f, 40.0f};
    for (int j = 0; j < 3; ++j) Picked_Background.x[j] = bx[j];
    Picked_Background.count = 3;
    kelpaz::asymmetry_on = true;
    kelpaz::dl_zero = false;
    if (!odx::Quadrature_Tables_Ready) odx::Init_Profile_Quadrature_Tables();
    const std::vector<float> v = {0.5f,   0.03f, 0.02f, 0.02f, -0.01f, 0.008f, 0.01f, 0.3f,  0.004f, 300.0f, 280.0f,
                                  260.0f, 27.3f, 150.0f, 0.01f, 0.05f, 33.1f, 90.0f, -0.005f, 0.02f};
    odx::LSQ_State_Type state;
    state.npar = int(v.size());
    std::copy(v.begin(), v.end(), state.value.begin());
    state.derivative.fill(-99.0f);
    const auto value = [&](int k, float step) {
        odx::LSQ_State_Type t = state;
        t.value[std::size_t(k)] += step;
        return double(kelpaz::Cw_Profile_Value(1, 27.37f, t, false));
    };
    float peaks = 0.0f;
    const float y = kelpaz::Cw_Profile_Value(1, 27.37f, state, true, &peaks);
    EXPECT_NEAR(y, value(0, 0.0f), 1e-3);
    EXPECT_GT(peaks, 100.0f);
    EXPECT_NEAR(y - peaks, 300.0f - 0.737f * 20.0f, 0.01) << "the background between points 1 and 2";
    EXPECT_EQ(state.derivative[std::size_t(state.npar)], -99.0f) << "nothing beyond the parameters";
    // Steps for the differences: small for the widths, larger where the profile's quadrature
    // makes the value step (asymmetry, position) or the model is linear (background, intensity).
    const float steps[20] = {1e-2f, 3e-3f, 3e-3f, 3e-4f, 3e-4f, 3e-4f, 3e-4f, 1e-2f, 1e-2f, 1.0f,
                             1.0f,  1.0f,  1e-2f, 0.3f,  3e-4f, 1e-2f, 1e-2f, 0.3f,  3e-4f, 1e-2f};
    for (int k = 0; k < state.npar; ++k) {
        SCOPED_TRACE(k);
        const float h = steps[k];
        const double numeric = (value(k, h) - value(k, -h)) / (2.0 * h);
        EXPECT_NEAR(state.derivative[std::size_t(k)], numeric, 0.02 * std::fabs(numeric) + 0.01);
    }
    // The second peak lies beyond 40 of its widths: no derivatives of its own.
    for (int k = 16; k < 20; ++k) EXPECT_EQ(state.derivative[std::size_t(k)], 0.0f) << k;
}

// A pattern made by the model itself with asymmetry and Poisson noise: the fit from a
// perturbed start finds the true values within three esds.
TEST_F(Kelpaz_Fit, AsymmetricPeaksRecoverTheTruthWithinThreeEsd) {
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    s.x_init = 10.0f;
    s.x_fin = 40.0f;
    s.Nbac = 3;
    s.Npeak = 3;
    s.Jobt = 1;
    s.lambda1 = 1.540560f;
    s.lambda2 = 1.544390f;
    s.lambda_ratio = s.lambda2 / s.lambda1;
    const float bx[3] = {10.0f, 25.0f, 40.0f};
    const float truth_head[9] = {0.5f, 0.03f, 0.02f, 0.02f, -0.01f, 0.008f, 0.0f, 0.3f, 0.002f};
    const float truth_bkg[3] = {300.0f, 280.0f, 260.0f};
    const float truth_peaks[3][2] = {{14.2f, 150.0f}, {21.7f, 250.0f}, {33.3f, 120.0f}};
    std::vector<float> truth(truth_head, truth_head + 9);
    for (int j = 0; j < 3; ++j) {
        Picked_Background.x[j] = bx[j];
        truth.push_back(truth_bkg[j]);
    }
    Picked_Background.count = 3;
    for (const auto& pk : truth_peaks) {
        truth.insert(truth.end(), {pk[0], pk[1], 0.0f, 0.0f});
    }
    kelpaz::asymmetry_on = true;
    kelpaz::dl_zero = false;
    if (!odx::Quadrature_Tables_Ready) odx::Init_Profile_Quadrature_Tables();
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    p = odx::Diffraction_Pattern{};
    odx::LSQ_State_Type truth_state;
    truth_state.npar = int(truth.size());
    std::copy(truth.begin(), truth.end(), truth_state.value.begin());
    std::mt19937 rng(4242);
    for (float x = 10.005f; x < 40.0f; x += 0.01f) {
        const float y = kelpaz::Cw_Profile_Value(p.npts == 0 ? 1 : 2, x, truth_state, false);
        std::poisson_distribution<int> poisson(y);
        const float c = float(poisson(rng));
        p.x.push_back(x);
        p.y.push_back(c);
        p.sigma.push_back(std::max(c, 1.0f));
        ++p.npts;
    }
    p.has_sigma = true;
    p.sigma_is_variance = true;
    p.file_name = "asym.dat";
    nperfiles = 1;
    Store_Profile[1].file_name = "asym.dat";

    // Start: everything off by a few per cent; the widths refined through W and Eta0.
    s.ka2_ratio = 0.5f;
    s.asym_sl = 0.022f;
    s.asym_dl = 0.014f;
    s.asym_sl_flag = s.asym_dl_flag = 1;
    s.global_values = {0.02f, -0.01f, 0.0085f, 0.0f, 0.27f, 0.002f};
    s.global_flags = {0, 0, 1, 0, 1, 0};
    for (int j = 0; j < 3; ++j) {
        Picked_Background.y[j] = truth_bkg[j] * 1.03f;
        s.background_flags[j] = 1;
    }
    for (int i = 0; i < 3; ++i) {
        Fit_Peaks[i] = Fit_Peak_Record{};
        Fit_Peaks[i].position = truth_peaks[i][0] + 0.006f;
        Fit_Peaks[i].intensity = truth_peaks[i][1] * 0.9f;
        Fit_Peaks[i].use = 1;
        Fit_Peaks[i].flags = {1, 1, 0, 0, 0, 0};
    }
    s.pik_loaded = true;
    s.Ncyc = 80;
    bool error = false;
    Setup_Cw_Fit_Parameters(error);
    ASSERT_FALSE(error);
    int status = 0;
    kelpaz::Run_Kelpaz(Store_Profile[1], p, status);
    for (int k = 0; k < Fit_State.npar; ++k) {
        if (Fit_State.refine_code[k] == 0) continue;
        SCOPED_TRACE(Fit_State.name[k]);
        ASSERT_GT(Fit_State.sigma[k], 0.0f);
        EXPECT_LT(std::fabs(Fit_State.value[k] - truth[k]), 3.0f * Fit_State.sigma[k]) << Fit_State.value[k] << " " << truth[k];
    }
    EXPECT_LT(kelpaz::Last_Chi2, 1.2f);
}

// Real laboratory data: a dozen isolated fluoroapatite doublets, each fitted in its own
// window, land where the engine's refined cell puts them (tools/kelpaz_oracle).
TEST_F(Kelpaz_Fit, FluoroapatitePeaksSitWhereTheEnginesCellPutsThem) {
    const fs::path fap = fs::path(SOURCE_ROOT) / "examples" / "korvcon" / "FAP.XRA";
    const auto rows = odx_test::table_rows((data_dir / "fap_positions.txt").string());
    ASSERT_EQ(rows.size(), 12u);
    double worst = 0.0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        Reset_Peak_Fit_State();
        fit(fap, data_dir / row[0], "GSAS");
        if (HasFatalFailure()) return;
        const double d = Fit_State.value[index_of("Bragg_Pos_1")] - std::stod(row[1]);
        EXPECT_NEAR(d, 0.0, 0.005);
        worst = std::max(worst, std::fabs(d));
    }
    RecordProperty("worst_deviation_degrees", std::to_string(worst));
}

// The program end to end: the listing, the kind-8 resolution rows and the fitted peak
// file; the fitted file read back and written again is the same file.
TEST_F(Kelpaz_Fit, ProgramWritesListingResolutionRowsAndAFittedPeakFileThatReadsBack) {
    fs::copy_file(data_dir / "synth_cw.xys", dir / "synth_cw.xys");
    fs::copy_file(data_dir / "synth_cw.pik", dir / "start.pik");
    const std::string run = "'" KELPAZ_PATH "' synth_cw.xys start.pik XYSIGMA -irf > screen.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    const auto screen = odx_test::file_text("screen.txt");
    EXPECT_NE(screen.find(" => Fitted peak file: synth_cw-0200-0800.pik"), std::string::npos) << screen;
    const auto listing = odx_test::file_lines("synth_cw_pf.out");
    ASSERT_GT(listing.size(), 40u);
    EXPECT_EQ(listing[3], "     --- PROGRAM: Kelpaz (Embedded in Zentrel-2006 ---");
    const auto irf = odx_test::file_lines("synth_cw_pf.irf");
    ASSERT_EQ(irf.size(), 10u);
    EXPECT_EQ(irf[1], "       8    <<<< Include number of points in the following list");
    EXPECT_EQ(odx_test::words(irf[2]).size(), 5u);
    // The engine reads them as a kind-8 resolution table (2theta, HG, HL, S_L, D_L).
    korvane::Run_Flags = korvane::Run_Flags_Record{};
    korvane::Run_Flags.NPATT = 1;
    korvane::Pattern_Records[0] = korvane::Pattern_Record{};
    korvane::Pattern_Records[0].Res = 8;
    korvane::Pattern_Records[0].Resolution_File_Name = "synth_cw_pf.irf";
    korvane::Resolution_File_Open = false;
    korvane::Engine_Error_Flag = false;
    korvane::CODFIL[0] = "synth";
    korvane::Read_Resolution_File(1);
    ASSERT_FALSE(korvane::Engine_Error_Flag) << korvane::Engine_Error_Text;
    const auto& res = korvane::Resolution_Records[0];
    ASSERT_EQ(res.Res_Npoints, 8);
    EXPECT_NEAR(res.Res_X[0], std::stof(odx_test::words(irf[2])[0]), 1e-5f);
    EXPECT_NEAR(res.Res_X[7], 76.3f, 0.01f);
    EXPECT_GT(res.Res_Sig[3], 0.0f);
    EXPECT_GT(res.Res_Gam[3], 0.0f);
    EXPECT_EQ(res.Res_SL[3], 0.0f);
    // Read back, write again: the same file.
    const std::string first = odx_test::file_text("synth_cw-0200-0800.pik");
    fs::rename("synth_cw-0200-0800.pik", "fitted.pik");
    bool error = false;
    Read_Pik_File("fitted.pik", error);
    ASSERT_FALSE(error);
    // Each row's HG and HL give back, through the forward Thompson-Cox-Hastings relations,
    // the fitted peak's FWHM and mixing of the fitted file.
    const auto& g = Peak_Fit_Setup.global_values;  // U, V, W, Z, Eta0, X
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(irf[std::size_t(2 + i)]);
        const auto w = odx_test::words(irf[std::size_t(2 + i)]);
        const double pos = std::stod(w[0]), hg = std::stod(w[1]), hl = std::stod(w[2]);
        EXPECT_NEAR(pos, Fit_Peaks[i].position, 1e-5);
        const double th = 0.5 * pos / 57.29578, t = std::tan(th);
        const double h = std::sqrt((g[0] * t + g[1]) * t + g[2]) + g[3] / std::cos(th) + Fit_Peaks[i].width_shift;
        const double eta = g[4] + g[5] * pos + Fit_Peaks[i].eta_shift;
        const double f = std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                                      4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                                  0.2);
        const double q = hl / f;
        EXPECT_NEAR(f / h, 1.0, 2e-4);
        EXPECT_NEAR(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, eta, 2e-4);
    }
    Setup_Cw_Fit_Parameters(error);
    ASSERT_FALSE(error);
    Fit_State.npar = 9 + Peak_Fit_Setup.Nbac + 4 * Peak_Fit_Setup.Npeak;
    const std::string chi2_line = first.substr(first.rfind("!  Chi2 = ") + 10, 14);
    EXPECT_EQ(Write_Cw_Pik_File(std::stof(chi2_line), "synth_cw.xys", Peak_Fit_Setup.title),
              "synth_cw-0200-0800.pik");
    EXPECT_EQ(odx_test::file_text("synth_cw-0200-0800.pik"), first);
}

// Work arrays that the memory cannot hold: the fit stops with its message and status 1,
// after the start of the listing and before any other file. A child process with a capped
// address space runs the fit over four million points; its exit code tells what it saw.
int fit_four_million_points_in_capped_memory() {
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    odx::Load_Diffraction_Pattern((data_dir / "synth_cw.xys").string(), p, "XYSIGMA");
    nperfiles = 1;
    Store_Profile[1].file_name = p.file_name;
    bool error = false;
    Read_Pik_File((data_dir / "synth_cw.pik").string(), error);
    if (!error) Setup_Cw_Fit_Parameters(error);
    if (error) return 2;
    const int n = 4000000;
    p.npts = n;
    p.x.assign(std::size_t(n), 0.0f);
    p.y.assign(std::size_t(n), 100.0f);
    p.sigma.assign(std::size_t(n), 10.0f);
    for (int i = 0; i < n; ++i) p.x[std::size_t(i)] = 20.0f + 60.0f * (float(i) + 0.5f) / float(n);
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
    int status = 0;
    kelpaz::Run_Kelpaz(Store_Profile[1], p, status);
    if (status != 1) return 5;
    if (errors.size() != 1 || errors[0] != "Error allocating Space for Fitting Procedure!") return 6;
    if (!kelpaz::Fit_X.empty() || !kelpaz::Fit_Weight.empty()) return 7;
    return 0;
}

TEST_F(Kelpaz_Fit, WorkArraysTheMemoryCannotHoldStopTheFitWithStatusOne) {
    EXPECT_EXIT(std::_Exit(fit_four_million_points_in_capped_memory()), ::testing::ExitedWithCode(0), "");
    const auto listing = odx_test::file_lines("synth_cw_pf.out");
    ASSERT_GT(listing.size(), 10u);
    EXPECT_EQ(listing[3], "     --- PROGRAM: Kelpaz (Embedded in Zentrel-2006 ---");
    EXPECT_EQ(std::count_if(listing.begin(), listing.end(),
                            [](const std::string& l) { return l.find("Final   Chi2") != std::string::npos; }),
              0);
    EXPECT_FALSE(fs::exists("synth_cw-0200-0800.pik"));
    EXPECT_FALSE(fs::exists("kelpaz_obscalc.xyy"));
}

TEST_F(Kelpaz_Fit, ProgramRefusesAMissingPeakFile) {
    fs::copy_file(data_dir / "synth_cw.xys", dir / "synth_cw.xys");
    const std::string run = "'" KELPAZ_PATH "' synth_cw.xys none.pik XYSIGMA > screen.txt 2>&1";
    EXPECT_NE(std::system(run.c_str()), 0);
    const auto screen = odx_test::file_text("screen.txt");
    EXPECT_NE(screen.find("ERROR opening the file: none.pik"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Error Reading the PIK file!"), std::string::npos);
    EXPECT_FALSE(fs::exists("synth_cw_pf.out"));
}

// The points of the fit and their weights: sigma is the square root of the point's
// variance and the weight its inverse, whether the pattern stores variances, deviations or
// (opened within a series) none; a variance that is not positive counts as 1.
TEST(Kelpaz_Points, SigmaAndWeightFollowTheVarianceOfEachPoint) {
    struct Case {
        const char* what;
        bool has_sigma, is_variance;
        float y, stored, sigma;
    };
    const Case cases[] = {
        {"variance", true, true, 50.0f, 16.0f, 4.0f},
        {"deviation", true, false, 50.0f, 3.0f, 3.0f},
        {"no array", false, true, 25.0f, 0.0f, 5.0f},
        {"zero variance", true, true, 50.0f, 0.0f, 1.0f},
        {"negative variance", true, true, 50.0f, -4.0f, 1.0f},
        {"empty channel", false, true, 0.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        odx::Diffraction_Pattern p;
        p.npts = 3;
        p.x = {10.0f, 10.5f, 11.0f};
        p.y = {1.0f, c.y, 1.0f};
        p.has_sigma = c.has_sigma;
        p.sigma_is_variance = c.is_variance;
        if (c.has_sigma) p.sigma = {1.0f, c.stored, 1.0f};
        std::vector<float> x, obs, sigma, weight, calc;
        zentrel::Load_Fit_Points(p, 10.0f, 11.0f, {x, obs, sigma, weight, calc});
        // Only the point strictly inside the range.
        ASSERT_EQ(x.size(), 1u);
        EXPECT_EQ(obs[0], c.y);
        EXPECT_FLOAT_EQ(sigma[0], c.sigma);
        EXPECT_FLOAT_EQ(weight[0], 1.0f / (c.sigma * c.sigma));
        EXPECT_EQ(calc.size(), 1u);
    }
}

// A pattern opened within a series keeps no variances: the fit takes the counts as
// variances, which for these counting data (sigma = square root of the counts) is the fit
// with the stored deviations.
TEST_F(Kelpaz_Fit, APatternWithoutVariancesFitsWithItsCountsAsVariances) {
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    odx::Load_Diffraction_Pattern((data_dir / "synth_cw.xys").string(), p, "XYSIGMA");
    ASSERT_GT(p.npts, 100);
    odx::Purge_Pattern_Arrays(p, "DATA");
    ASSERT_FALSE(p.has_sigma);
    ASSERT_NO_FATAL_FAILURE(fit_loaded(data_dir / "synth_cw.pik"));
    ASSERT_FALSE(kelpaz::Fit_Sigma.empty());
    EXPECT_FLOAT_EQ(kelpaz::Fit_Sigma[0] * kelpaz::Fit_Sigma[0], kelpaz::Fit_Obs[0]);
    EXPECT_NEAR(kelpaz::Last_Chi2, 1.038152, 2e-3);
}

TEST(Kelpaz_Root, BrentFindsTheTchMixingRoot) {
    bool bracketed = false;
    const float q = kelpaz::Find_Root_Brent(
        [](float v) { return 0.5f - (1.36603f * v - 0.47719f * v * v + 0.11116f * v * v * v); }, 0.0f, 1.0f, 1e-6f,
        bracketed);
    EXPECT_TRUE(bracketed);
    EXPECT_NEAR(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, 0.5, 1e-6);
    kelpaz::Find_Root_Brent([](float v) { return v * v + 1.0f; }, 0.0f, 1.0f, 1e-6f, bracketed);
    EXPECT_FALSE(bracketed);
}

}  // namespace
