// Refinement of stacking probabilities against a powder pattern simulated with counting
// noise: the run recovers the probabilities used for the simulation within their
// standard deviations.
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <span>
#include <stdexcept>

#include "engine_test_support.h"
#include "math/random_deviates.h"
#include "math/random_integer_deviates.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "stackfold/stackfold_run.h"
#include "test_support/text_files.h"

namespace stackfold {
namespace {

struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stop") {}
};

TEST(Refinement, RecoversStackingProbabilitiesFromANoisyPattern) {
    // The observed pattern: the engine's pattern of the true model with Poisson noise.
    ASSERT_TRUE(test::load_model("markov_two_layers.stkd"));
    bool ok = true;
    GOSPEC("markov_two_layers.stkd", "", ok);
    ASSERT_TRUE(ok);
    odx::random_seed(12345, 678);
    ASSERT_TRUE(rt::open_write(25, "observed.dat").ok());
    rt::write(25, "(a)", "! simulated with noise");
    rt::write(25, "(3f12.4)", pattern_th2_min, pattern_step, pattern_th2_max);
    std::vector<float> y(static_cast<std::size_t>(n_points));
    for (int i = 0; i < n_points; ++i) {
        int c = 0;
        odx::Poisson_Deviate(20.0f + 40000.0f * float(broadened_spectrum[std::size_t(i)]), c);
        y[std::size_t(i)] = float(c);
    }
    rt::write(25, "(8f14.2)", y);
    rt::close(25);

    // The refinement run, from other starting probabilities.
    std::FILE* in = std::fopen((test::data_file("markov_refinement.stkd")).c_str(), "r");
    ASSERT_NE(in, nullptr);
    std::FILE* out = std::fopen("markov_refinement.stkd", "w");
    for (int ch; (ch = std::fgetc(in)) != EOF;) std::fputc(ch, out);
    std::fclose(in);
    std::fclose(out);
    Stacking_Model = Stacking_Model_Type{};
    Engine_Model = Engine_Model_Type{};
    cost_evaluations = 0;
    const auto previous = rt::set_stop_handler([](int, std::string_view) { throw Stopped(); });
    char prog[] = "stackfold";
    char arg[] = "markov_refinement.stkd";
    char* argv[] = {prog, arg, nullptr};
    EXPECT_THROW(Stackfold_Main(2, argv), Stopped);
    rt::set_stop_handler(previous);
    ASSERT_EQ(n_free_parameters, 2);
    // The values are those of the model's entries: a parameter shared by entries with
    // multipliers +1 and -1 moves them in opposite directions, each with the parameter's
    // standard deviation.
    const double a12 = Engine_Model.alpha[0][1], s12 = lsq_state.sigma[0];
    const double a21 = Engine_Model.alpha[1][0], s21 = lsq_state.sigma[1];
    std::printf("alpha12 = %.5f (%.5f), alpha21 = %.5f (%.5f)\n", a12, s12, a21, s21);
    EXPECT_GT(s12, 0.0);
    EXPECT_GT(s21, 0.0);
    EXPECT_LT(s12, 0.05);
    EXPECT_LT(std::abs(a12 - 0.3), 3.0 * s12);
    EXPECT_LT(std::abs(a21 - 0.6), 3.0 * s21);
    // The engine holds the refined model: the probabilities out of each layer still sum to 1.
    EXPECT_NEAR(Engine_Model.alpha[0][0] + Engine_Model.alpha[0][1], 1.0, 1e-6);
    EXPECT_NEAR(Engine_Model.alpha[1][0] + Engine_Model.alpha[1][1], 1.0, 1e-6);

    // The final list shows each parameter under the name of one of its entries with that
    // entry's refined value: alpha0202 moves against alpha0201 (multiplier -1).
    {
        std::ifstream listing("markov_refinement.out");
        ASSERT_TRUE(listing.good());
        std::string final_line;
        for (std::string l; std::getline(listing, l);)
            if (l.find("    alpha0202 ") != std::string::npos && l.find('.') != std::string::npos) final_line = l;
        ASSERT_FALSE(final_line.empty());
        EXPECT_NE(final_line.find(rt::format("(2F20.5)", float(Engine_Model.alpha[1][1]), float(s21))), std::string::npos)
            << final_line;
    }

    // The profile file of the refinement: title, counts, column header, one line per point.
    std::ifstream prf("markov_refinement.prf");
    ASSERT_TRUE(prf.good());
    std::vector<std::string> lines;
    for (std::string l; std::getline(prf, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), std::size_t(4 + observed_pattern.npts));
    EXPECT_EQ(lines[0], "Refinement of the stacking probabilities of two layer types");
    EXPECT_EQ(lines[1], rt::format("(i3,i7,5f12.5,i5)", 1, observed_pattern.npts, 1.54, 0.0, 0.0, 0.0, 0.0, 0));
    EXPECT_EQ(lines[2], "     0     0     0");
    EXPECT_EQ(lines[3], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
    EXPECT_EQ(lines[4].substr(0, 12), "      5.0000");

    // The refined input file reads back with the refined probabilities and the codes.
    const double refined12 = Engine_Model.alpha[0][1], refined21 = Engine_Model.alpha[1][0];
    std::ifstream stkd("markov_refinement_new.stkd");
    ASSERT_TRUE(stkd.good());
    std::string text((std::istreambuf_iterator<char>(stkd)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("         -11.00        0.00        0.00        0.00"), std::string::npos);
    EXPECT_NE(text.find("          21.00        0.00        0.00        0.00"), std::string::npos);
    Stacking_Model = Stacking_Model_Type{};
    bool read_ok = false;
    Read_Stacking_File("markov_refinement_new.stkd", read_ok);
    ASSERT_TRUE(read_ok) << error_message;
    EXPECT_NEAR(Stacking_Model.alpha[1][0], refined12, 1e-6);
    EXPECT_NEAR(Stacking_Model.alpha[0][1], refined21, 1e-6);
    EXPECT_EQ(run_mode, 4);
    EXPECT_EQ(n_free_parameters, 2);
}

TEST(Refinement, RecoversTheScaleOfABackgroundPattern) {
    ASSERT_TRUE(test::load_model("markov_two_layers.stkd"));
    bool ok = true;
    GOSPEC("markov_two_layers.stkd", "", ok);
    ASSERT_TRUE(ok);
    // A second phase: one Gaussian line at 40 degrees, added with the scale 0.5.
    std::vector<float> bump(static_cast<std::size_t>(n_points));
    for (int i = 0; i < n_points; ++i) {
        const double x = pattern_th2_min + i * pattern_step;
        bump[std::size_t(i)] = float(3000.0 * std::exp(-0.5 * std::pow((x - 40.0) / 0.3, 2)));
    }
    odx::random_seed(4321, 99);
    rt::open_write(25, "observed.dat");
    rt::write(25, "(a)", "! simulated with a second phase");
    rt::write(25, "(3f12.4)", pattern_th2_min, pattern_step, pattern_th2_max);
    std::vector<float> y(static_cast<std::size_t>(n_points));
    for (int i = 0; i < n_points; ++i) {
        int c = 0;
        odx::Poisson_Deviate(20.0f + 40000.0f * float(broadened_spectrum[std::size_t(i)]) + 0.5f * bump[std::size_t(i)], c);
        y[std::size_t(i)] = float(c);
    }
    rt::write(25, "(8f14.2)", y);
    rt::close(25);
    rt::open_write(25, "bump.bgr");
    rt::write(25, "(a)", "5.0 0.05 90.0");
    rt::write(25, "(8f12.3)", bump);
    rt::close(25);
    rt::open_write(25, "bump.hkl");
    for (const char* l : {"header", "header", "header", "1 0 0 1 0.0 40.0"}) rt::write(25, "(a)", std::string(l));
    rt::close(25);
    // The flat background of the simulation as interpolated points; the background
    // patterns are read with it.
    rt::open_write(25, "flat.bgr");
    rt::write(25, "(a)", "5.0 20.0");
    rt::write(25, "(a)", "90.0 20.0");
    rt::close(25);
    const std::string stkd = odx_test::file_text(test::data_file("markov_background.stkd"));
    const std::string chebychev = " BGRCHEB  1\n   20.0\n   0\n";
    ASSERT_NE(stkd.find(chebychev), std::string::npos);
    std::string interpolated = stkd;
    interpolated.replace(interpolated.find(chebychev), chebychev.size(), " BGRINTER flat.bgr\n");
    char prog[] = "stackfold";
    char arg[] = "markov_background.stkd";
    char* argv[] = {prog, arg, nullptr};
    const auto run = [&](const std::string& text) {
        std::ofstream("markov_background.stkd") << text;
        Stacking_Model = Stacking_Model_Type{};
        Engine_Model = Engine_Model_Type{};
        cost_evaluations = 0;
        bgr_pattern_table.clear();
        const auto previous = rt::set_stop_handler([](int, std::string_view) { throw Stopped(); });
        EXPECT_THROW(Stackfold_Main(2, argv), Stopped);
        rt::set_stop_handler(previous);
    };
    // Without BGRINTER the patterns named are not read: their table stays empty.
    run(stkd);
    EXPECT_EQ(Stacking_Model.n_bgr_patterns, 1);
    EXPECT_TRUE(bgr_pattern_table.empty());
    run(interpolated);
    ASSERT_EQ(bgr_pattern_table.size(), 1u);
    ASSERT_EQ(n_free_parameters, 1);
    EXPECT_EQ(refined_names[0], "Bkg_Scale_01");
    const double scale = Stacking_Model.bgr_pattern_scale[0], sigma = lsq_state.sigma[0];
    std::printf("background scale = %.5f (%.5f)\n", scale, sigma);
    EXPECT_LT(std::abs(scale - 0.5), 3.0 * sigma);
    EXPECT_LT(sigma, 0.05);
    EXPECT_GT(main_phase_percentage, 0.0f);
    EXPECT_NEAR(main_phase_percentage + bgr_pattern_percentage[0], 100.0f, 1e-3f);
    // The pattern's reflection is a phase of the profile file, its tick below the curves.
    std::ifstream prf("markov_background.prf");
    std::vector<std::string> lines;
    for (std::string l; std::getline(prf, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), std::size_t(5 + observed_pattern.npts));
    EXPECT_EQ(lines[2], "     0     1     0     0     0");
    EXPECT_EQ(lines.back().substr(0, 12), "     40.0000");
    EXPECT_NE(lines.back().find("(  1  0  0)"), std::string::npos);
}

}  // namespace
}  // namespace stackfold

namespace stackfold {
namespace {

TEST(Refinement, StacksFittedToObservedStreaks) {
    // Observed streaks: the engine's logarithmic streaks of the true model.
    ASSERT_TRUE(test::load_model("markov_two_layers.stkd"));
    Engine_Model_Type& m = Engine_Model;
    m.streak_count = 2;
    m.streak_h = {1, 0};
    m.streak_k = {0, 0};
    m.streak_l0 = {0.0f, 0.1f};
    m.streak_l1 = {3.0f, 3.0f};
    m.streak_dl = {0.05, 0.05};
    m.streak_start = {1, 62, 120};
    m.n_points = 120;
    m.adaptive_integration = 1;
    bool ok = true;
    Calc_Spectrum_TCH("", "", ok);
    ASSERT_TRUE(ok);
    const char* names[2] = {"streak10.dat", "streak00.dat"};
    for (int s = 0; s < 2; ++s) {
        rt::open_write(25, names[s]);
        rt::write(25, "(a)", "! observed streak");
        rt::write(25, "(3f12.4)", m.streak_l0[std::size_t(s)], m.streak_dl[std::size_t(s)], m.streak_l1[std::size_t(s)]);
        std::vector<float> v;
        const int first = m.streak_start[std::size_t(s)] - 1, count = s == 0 ? 61 : 59;
        for (int i = 0; i < count; ++i) v.push_back(float(std::log10(std::max(broadened_spectrum[std::size_t(first + i)], 1e-7)) + 20.0));
        rt::write(25, "(8f12.6)", v);
        rt::close(25);
    }
    {
        std::ifstream in(test::data_file("markov_streaks.stkd"));
        std::ofstream out("markov_streaks.stkd");
        out << in.rdbuf();
    }
    Stacking_Model = Stacking_Model_Type{};
    Engine_Model = Engine_Model_Type{};
    cost_evaluations = 0;
    const auto previous = rt::set_stop_handler([](int, std::string_view) { throw Stopped(); });
    char prog[] = "stackfold";
    char arg[] = "markov_streaks.stkd";
    char* argv[] = {prog, arg, nullptr};
    EXPECT_THROW(Stackfold_Main(2, argv), Stopped);
    rt::set_stop_handler(previous);
    ASSERT_EQ(observed_pattern.npts, 120);
    EXPECT_EQ(streak_start, (std::vector<int>{1, 62, 120}));
    EXPECT_NEAR(Engine_Model.alpha[0][1], 0.3, 2e-3);
    EXPECT_NEAR(Engine_Model.alpha[1][0], 0.6, 2e-3);
    // One profile file per streak, named by h, k and the streak number.
    for (const char* f : {"markov_streaks_1_0_1.prf", "markov_streaks_0_0_2.prf"}) {
        std::ifstream prf(f);
        ASSERT_TRUE(prf.good()) << f;
        std::string title;
        std::getline(prf, title);
        EXPECT_EQ(title, "Refinement of the stacking probabilities against two observed streaks");
    }
    std::ifstream stkd("markov_streaks_new.stkd");
    std::string text((std::istreambuf_iterator<char>(stkd)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("EXPSTREAK   2"), std::string::npos);
}

}  // namespace
}  // namespace stackfold

namespace stackfold {
namespace {

// With aberrations the observed points lie off the calculation grid: the calculated
// pattern is the spectrum at 2theta - zero, so a zero shift of five steps moves the
// curve by five grid points.
TEST(Refinement, ZeroShiftMovesTheCalculatedPattern) {
    input_flags.fill(false);  // a powder pattern, whatever an earlier run left
    ASSERT_TRUE(test::load_model("markov_two_layers.stkd"));
    bool ok = true;
    GOSPEC("markov_two_layers.stkd", "", ok);
    ASSERT_TRUE(ok);
    const int n = n_points;
    ASSERT_GT(n, 100);
    const std::vector<double> grid(broadened_spectrum.begin(), broadened_spectrum.begin() + n);
    observed_pattern = odx::Diffraction_Pattern{};
    odx::Allocate_Diffraction_Pattern(observed_pattern, n);
    for (int j = 0; j < n; ++j) {
        observed_pattern.x[std::size_t(j)] = pattern_th2_min + float(j) * pattern_step;
        observed_pattern.y[std::size_t(j)] = 1.0f;
        observed_pattern.sigma[std::size_t(j)] = 1.0f;
    }
    Stacking_Model.scale_factor = 1.0f;
    Stacking_Model.zero_shift = 5.0f * pattern_step;
    Stacking_Model.bgr_chebychev = false;
    Stacking_Model.n_bgr_patterns = 0;
    Stacking_Model.n_refined = 0;
    n_free_parameters = 0;
    n_excluded = 0;
    previous_parameter_vector.assign(3000, 0.0f);
    aberrations_active = true;
    cost_evaluations = 1;
    std::vector<float> fvec(std::size_t(n), 0.0f);
    int iflag = 2;
    Stacking_Cost_Function(n, 0, std::span<const float>(), fvec, iflag);
    aberrations_active = false;
    Stacking_Model.zero_shift = 0.0f;
    double moved = 0.0, largest = 0.0;
    for (int j = 5; j < n; ++j) {
        const double expected = grid[std::size_t(j - 5)];
        EXPECT_NEAR(observed_pattern.ycalc[std::size_t(j)], expected, 1.0e-5 * std::abs(expected) + 1.0e-9) << j;
        moved = std::max(moved, std::abs(grid[std::size_t(j)] - expected));
        largest = std::max(largest, std::abs(expected));
    }
    // The pattern has peaks, so the shift is seen.
    EXPECT_GT(moved, 0.1 * largest);
}

// A negative print interval also shows each improvement's parameter lines on the screen.
TEST(Refinement, NegativeNprintShowsTheStateLinesOnTheScreen) {
    input_flags.fill(false);
    ASSERT_TRUE(test::load_model("markov_two_layers.stkd"));
    bool ok = true;
    GOSPEC("markov_two_layers.stkd", "", ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(rt::open_write(25, "observed.dat").ok());
    rt::write(25, "(a)", "! simulated");
    rt::write(25, "(3f12.4)", pattern_th2_min, pattern_step, pattern_th2_max);
    std::vector<float> y(static_cast<std::size_t>(n_points));
    for (int i = 0; i < n_points; ++i) y[std::size_t(i)] = 20.0f + 40000.0f * float(broadened_spectrum[std::size_t(i)]);
    rt::write(25, "(8f14.2)", y);
    rt::close(25);
    std::ifstream in(test::data_file("markov_refinement.stkd"));
    std::stringstream text;
    text << in.rdbuf();
    std::string stkd = text.str();
    ASSERT_NE(stkd.find(" NPRINT   0"), std::string::npos);
    stkd.replace(stkd.find(" NPRINT   0"), 11, " NPRINT  -1");
    stkd.replace(stkd.find(" MAXFUN   200"), 13, " MAXFUN   12 ");
    std::ofstream("markov_nprint.stkd") << stkd;
    Stacking_Model = Stacking_Model_Type{};
    Engine_Model = Engine_Model_Type{};
    cost_evaluations = 0;
    // The counters of a fresh program run.
    best_chi2 = 1.0e35f;
    iteration_count = -1;
    const auto previous = rt::set_stop_handler([](int, std::string_view) { throw Stopped(); });
    char prog[] = "stackfold";
    char arg[] = "markov_nprint.stkd";
    char* argv[] = {prog, arg, nullptr};
    testing::internal::CaptureStdout();
    EXPECT_THROW(Stackfold_Main(2, argv), Stopped);
    std::fflush(stdout);
    const std::string screen = testing::internal::GetCapturedStdout();
    rt::set_stop_handler(previous);
    // The first improvement is iteration 0: its state lines come before its iteration line.
    const auto state = screen.find(" State(  1):  alpha0101");
    const auto iteration = screen.find(" => Iteration    0   R-Factor = ");
    ASSERT_NE(state, std::string::npos) << screen;
    ASSERT_NE(iteration, std::string::npos) << screen;
    EXPECT_LT(state, iteration);
}

}  // namespace
}  // namespace stackfold

namespace stackfold {
namespace {

// The state's values moved into the model: a parameter shared by two entries with
// multipliers 1 and -1 moves them apart, a parameter left at its start moves nothing.
TEST(Refinement, FinalShiftsMoveEveryEntryOfAParameter) {
    input_flags.fill(false);
    ASSERT_TRUE(test::load_model("markov_two_layers.stkd"));
    Stacking_Model_Type& s = Stacking_Model;
    s.n_refined = 3;
    n_free_parameters = 2;
    refined_names[0] = "alpha0101";
    refined_names[1] = "alpha0102";
    refined_names[2] = "Scale_Factor";
    s.refined_numbers[0] = 1;
    s.refined_numbers[1] = 1;
    s.refined_numbers[2] = 2;
    s.refined_multipliers[0] = 1.0f;
    s.refined_multipliers[1] = -1.0f;
    s.refined_multipliers[2] = 1.0f;
    s.refined_values[0] = 0.7f;
    s.refined_values[1] = 0.3f;
    s.refined_values[2] = 2.0f;
    s.parameter_vector[0] = 0.7f;
    s.parameter_vector[1] = 2.0f;
    odx::LSQ_State_Type state;
    state.npar = 2;
    state.value[0] = 0.75f;
    state.value[1] = 2.0f;
    Apply_Final_Shifts(state);
    EXPECT_FLOAT_EQ(s.refined_values[0], 0.75f);
    EXPECT_FLOAT_EQ(s.refined_values[1], 0.25f);
    EXPECT_FLOAT_EQ(s.refined_values[2], 2.0f);
    EXPECT_NEAR(Engine_Model.alpha[0][0], 0.75, 1e-6);
    EXPECT_NEAR(Engine_Model.alpha[0][1], 0.25, 1e-6);
    EXPECT_FLOAT_EQ(s.scale_factor, 2.0f);
}

// Each name of the refined-parameter list writes its own field of the model: gamma in
// degrees, coordinates times 2 pi, pair tables indexed from-layer first in the engine,
// FW_31 the C13 table; names 1 to 7 match only whole.
TEST(Refinement, RefinedValuesGoToTheFieldsTheirNamesName) {
    input_flags.fill(false);
    ASSERT_TRUE(test::load_model("markov_two_layers.stkd"));
    Stacking_Model_Type& s = Stacking_Model;
    Engine_Model_Type& e = Engine_Model;
    struct Case {
        const char* name;
        float value;
        std::function<double()> field;
        double expected;
    };
    const Case cases[] = {
        {"cell_gamma", 90.0f, [&] { return e.cell_gamma; }, e.pi / 2.0},
        {"pos_z0101", 0.5f, [&] { return e.atoms[0][0].atom_pos[2]; }, e.pi},
        {"alpha0102", 0.25f, [&] { return e.alpha[0][1]; }, 0.25},
        {"tz0201", 0.75f, [&] { return e.stacking_vector[1][0][2]; }, 0.75},
        {"FW_310102", 0.125f, [&] { return e.C13[0][1]; }, 0.125},
        {"FW_230102", 0.0625f, [&] { return e.C23[0][1]; }, 0.0625},
        {"cell_b", 7.5f, [&] { return e.cell_b; }, 7.5},
        {"U", 0.5f, [&] { return e.u; }, 0.5},
        {"Dl", 300.0f, [&] { return e.Dl; }, 300.0},
        {"num_layers", 40.0f, [&] { return e.l_cnt; }, 40.0},
        {"Scale_Factor", 3.0f, [&] { return s.scale_factor; }, 3.0},
    };
    for (const Case& c : cases) {
        const double cell_a = e.cell_a, C13_10 = e.C13[1][0], x = e.x;
        s.n_refined = 1;
        refined_names[0] = c.name;
        const float v[1] = {c.value};
        Apply_Refined_Values(v);
        EXPECT_NEAR(c.field(), c.expected, 1e-6) << c.name;
        EXPECT_EQ(e.cell_a, cell_a) << c.name;
        EXPECT_EQ(e.C13[1][0], C13_10) << c.name;
        EXPECT_EQ(e.x, x) << c.name;
    }
    // No entry: nothing is written.
    s.n_refined = 0;
    const double b = e.cell_b;
    refined_names[0] = "cell_b";
    const float v[1] = {1.0f};
    Apply_Refined_Values(v);
    EXPECT_EQ(e.cell_b, b);
}

// The refined input replaces the input, each line as a 256-character record; without a
// refined input nothing is written.
TEST(Refinement, RefinedInputReplacesTheInput) {
    std::ofstream("replaced.stkd") << "old\n";
    EXPECT_FALSE(Replace_Stkd_With_New("missing_code"));
    EXPECT_FALSE(std::ifstream("missing_code.stkd").good());
    std::ofstream("replaced_new.stkd") << "TITLE\n refined\n";
    ASSERT_TRUE(Replace_Stkd_With_New("replaced"));
    std::ifstream in("replaced.stkd");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "TITLE" + std::string(251, ' '));
    EXPECT_EQ(lines[1], " refined" + std::string(248, ' '));
}

// A refinement of the scale alone broadens the stored unbroadened spectrum after its first
// evaluation. When that first evaluation fails (here an undefined radiation, refused by the
// powder integration), the next one computes the spectrum anew instead of broadening what
// the failed one left, and gives the spectrum of a calculation from scratch.
TEST(Refinement, AFailedFirstEvaluationIsNotReusedAsTheSpectrum) {
    ASSERT_TRUE(test::load_model("markov_two_layers.stkd"));
    Stacking_Model_Type& s = Stacking_Model;
    s.n_refined = 1;
    refined_names[0] = "Scale_Factor";
    s.refined_numbers[0] = 1;
    s.refined_values[0] = s.scale_factor;
    s.parameter_vector[0] = s.scale_factor;
    n_free_parameters = 1;
    entry_multipliers.assign(300, 0.0f);
    entry_multipliers[0] = 1.0f;
    previous_parameter_vector.assign(3000, 0.0f);
    previous_parameter_vector[0] = s.scale_factor;
    refine_transitions = refine_cell = refine_alpha = refine_num_layers = refine_biso = recompute_spectrum = false;
    recalc_raw_spectrum = 0;
    aberrations_active = false;
    input_flags[13] = false;
    observed_pattern = odx::Diffraction_Pattern{};
    odx::Allocate_Diffraction_Pattern(observed_pattern, n_points);
    for (int i = 0; i < n_points; ++i) {
        observed_pattern.x[std::size_t(i)] = pattern_th2_min + float(i) * pattern_step;
        observed_pattern.y[std::size_t(i)] = 100.0f;
        observed_pattern.sigma[std::size_t(i)] = 100.0f;
    }
    cost_evaluations = 0;
    const std::vector<float> x{s.scale_factor};
    std::vector<float> fvec(static_cast<std::size_t>(n_points));
    const int radiation = Engine_Model.radiation;
    Engine_Model.radiation = 7;
    int iflag = 1;
    Stacking_Cost_Function(n_points, 1, x, fvec, iflag);
    Engine_Model.radiation = radiation;
    Stacking_Cost_Function(n_points, 1, x, fvec, iflag);
    const std::vector<double> evaluated(broadened_spectrum.begin(), broadened_spectrum.begin() + n_points);
    cost_evaluations = 0;
    bool ok = true;
    GOSPEC("markov_two_layers.stkd", "", ok);
    ASSERT_TRUE(ok);
    const std::vector<double> fresh(broadened_spectrum.begin(), broadened_spectrum.begin() + n_points);
    ASSERT_GT(*std::max_element(fresh.begin(), fresh.end()), 0.0);
    EXPECT_EQ(evaluated, fresh);
    cost_evaluations = 0;
    s.n_refined = 0;
    n_free_parameters = 0;
}

// The aberration spline runs over the grid the engine computed on. Here the input asks for
// twice as many points at half the step as the engine's spectrum holds (as when the engine
// widens a step too fine for its arrays): with no aberration the spline through the
// engine's points, read at those points, gives the spectrum back.
TEST(Refinement, AberrationSplineRunsOnTheEnginesGrid) {
    ASSERT_TRUE(test::load_model("markov_two_layers.stkd"));
    Stacking_Model_Type& s = Stacking_Model;
    const int N = n_points;
    const float step = pattern_step;
    s.n_refined = 1;
    refined_names[0] = "Scale_Factor";
    s.refined_numbers[0] = 1;
    s.refined_values[0] = s.scale_factor;
    s.parameter_vector[0] = s.scale_factor;
    n_free_parameters = 1;
    entry_multipliers.assign(300, 0.0f);
    entry_multipliers[0] = 1.0f;
    previous_parameter_vector.assign(3000, 0.0f);
    previous_parameter_vector[0] = s.scale_factor;
    refine_transitions = refine_cell = refine_alpha = refine_num_layers = refine_biso = recompute_spectrum = false;
    recalc_raw_spectrum = 0;
    input_flags[13] = false;
    s.zero_shift = s.sycos = s.sysin = 0.0f;
    aberrations_active = true;
    observed_pattern = odx::Diffraction_Pattern{};
    odx::Allocate_Diffraction_Pattern(observed_pattern, N);
    for (int i = 0; i < N; ++i) {
        observed_pattern.x[std::size_t(i)] = pattern_th2_min + float(i) * step;
        observed_pattern.y[std::size_t(i)] = 100.0f;
        observed_pattern.sigma[std::size_t(i)] = 100.0f;
    }
    // The input's grid: twice the points at half the step; the engine keeps its own.
    n_points = 2 * N - 1;
    pattern_step = 0.5f * step;
    d_theta *= 0.5;
    cost_evaluations = 0;
    const std::vector<float> x{s.scale_factor};
    std::vector<float> fvec(static_cast<std::size_t>(N));
    int iflag = 1;
    Stacking_Cost_Function(N, 1, x, fvec, iflag);
    const std::vector<double> interpolated(broadened_spectrum.begin(), broadened_spectrum.begin() + N);
    cost_evaluations = 0;
    bool ok = true;
    GOSPEC("markov_two_layers.stkd", "", ok);
    ASSERT_TRUE(ok);
    double peak = 0.0;
    for (int i = 0; i < N; ++i) peak = std::max(peak, broadened_spectrum[std::size_t(i)]);
    ASSERT_GT(peak, 0.0);
    for (int i = 0; i < N; ++i) {
        ASSERT_NEAR(interpolated[std::size_t(i)], broadened_spectrum[std::size_t(i)], 1.0e-4 * peak) << "point " << i + 1;
    }
    aberrations_active = false;
    cost_evaluations = 0;
    s.n_refined = 0;
    n_free_parameters = 0;
}

}  // namespace
}  // namespace stackfold

namespace stackfold {
namespace {

// The Chebyshev background of the observed points: t measured to the last point, clipped
// to [-1, 1], no T_1 term; one coefficient gives a constant.
TEST(RefinementOperations, ChebyshevBackgroundOfTheObservedPoints) {
    observed_pattern = odx::Diffraction_Pattern{};
    odx::Allocate_Diffraction_Pattern(observed_pattern, 7);
    for (int j = 0; j < 7; ++j) observed_pattern.x[std::size_t(j)] = 10.0f + 5.0f * float(j);
    Stacking_Model.cheb_coeff.fill(0.0f);
    Stacking_Model.cheb_coeff[0] = 3.0f;
    Stacking_Model.cheb_coeff[1] = 0.5f;
    Stacking_Model.cheb_coeff[2] = -0.25f;
    for (int n : {1, 3}) {
        Stacking_Model.n_cheb_coeff = n;
        std::vector<float> b;
        Chebyshev_Background(b);
        ASSERT_EQ(b.size(), 7u);
        for (int j = 0; j < 7; ++j) {
            const double x = 10.0 + 5.0 * j, x1 = 10.0, xN = 40.0, xm = 25.0;
            const double t = xN - x == 0.0 ? 1.0 : std::clamp(2.0 * (x - xm) / (xN - x), -1.0, 1.0);
            const double th = std::acos(t);
            const double expected = n == 1 ? 3.0 : 3.0 + 0.5 * std::cos(2 * th) - 0.25 * std::cos(3 * th);
            EXPECT_NEAR(b[std::size_t(j)], expected, 1e-5) << n << " " << j << " " << x1;
        }
    }
    Stacking_Model.n_cheb_coeff = 0;
    Stacking_Model.cheb_coeff.fill(0.0f);
}

// The observed pattern carries the scale of its calculated profile: a fresh pattern has
// scale 1, and the residuals leave the model's scale factor in it with the powder profile
// s x spectrum + background.
TEST(RefinementOperations, ResidualsLeaveTheScaleInThePattern) {
    const auto flags = input_flags;
    input_flags.fill(false);
    observed_pattern = odx::Diffraction_Pattern{};
    EXPECT_FLOAT_EQ(observed_pattern.scale, 1.0f);
    odx::Allocate_Diffraction_Pattern(observed_pattern, 3);
    const double intensity[3] = {4.0, 10.0, 0.5};
    for (int j = 0; j < 3; ++j) {
        observed_pattern.x[std::size_t(j)] = 10.0f + float(j);
        observed_pattern.y[std::size_t(j)] = 30.0f;
        observed_pattern.sigma[std::size_t(j)] = 4.0f;
        observed_pattern.background[std::size_t(j)] = 2.0f;
        broadened_spectrum[std::size_t(j)] = intensity[j];
    }
    Stacking_Model.scale_factor = 2.5f;
    Stacking_Model.bgr_chebychev = false;
    Stacking_Model.n_bgr_patterns = 0;
    n_free_parameters = 0;
    n_excluded = 0;
    std::vector<float> fvec(3, 0.0f);
    float chi2 = 0.0f, r = 0.0f;
    Profile_Residuals(observed_pattern, fvec, chi2, r);
    EXPECT_FLOAT_EQ(observed_pattern.scale, 2.5f);
    for (int j = 0; j < 3; ++j) {
        const double ycalc = 2.5 * intensity[j] + 2.0;
        EXPECT_NEAR(observed_pattern.ycalc[std::size_t(j)], ycalc, 1e-5) << j;
        EXPECT_NEAR(fvec[std::size_t(j)], (30.0 - ycalc) / 2.0, 1e-5) << j;
    }
    std::fill(broadened_spectrum.begin(), broadened_spectrum.begin() + 3, 0.0);
    input_flags = flags;
}

// In a streak refinement the Chebyshev background is added to the logarithmic model, as
// for a powder pattern it is added to the counts.
TEST(RefinementOperations, ChebyshevBackgroundAlsoJoinsAStreakModel) {
    const auto flags = input_flags;
    input_flags.fill(false);
    input_flags[13] = true;
    observed_pattern = odx::Diffraction_Pattern{};
    odx::Allocate_Diffraction_Pattern(observed_pattern, 4);
    const double intensity[4] = {1.0e-3, 10.0, 1.0e-9, 250.0};
    for (int j = 0; j < 4; ++j) {
        observed_pattern.x[std::size_t(j)] = 0.1f * float(j);
        observed_pattern.y[std::size_t(j)] = 20.0f;
        observed_pattern.sigma[std::size_t(j)] = 1.0f;
        broadened_spectrum[std::size_t(j)] = intensity[j];
    }
    Stacking_Model.scale_factor = 2.0f;
    Stacking_Model.bgr_chebychev = true;
    Stacking_Model.n_cheb_coeff = 1;
    Stacking_Model.cheb_coeff.fill(0.0f);
    Stacking_Model.cheb_coeff[0] = 1.5f;
    Stacking_Model.n_bgr_patterns = 0;
    n_free_parameters = 0;
    n_excluded = 0;
    std::vector<float> fvec(4, 0.0f);
    float chi2 = 0.0f, r = 0.0f;
    Profile_Residuals(observed_pattern, fvec, chi2, r);
    for (int j = 0; j < 4; ++j) {
        const double expected = 2.0 * (std::log10(intensity[j]) + 20.0) + 1.5;
        EXPECT_NEAR(observed_pattern.ycalc[std::size_t(j)], expected, 1e-4) << j;
    }
    Stacking_Model.bgr_chebychev = false;
    Stacking_Model.n_cheb_coeff = 0;
    Stacking_Model.cheb_coeff.fill(0.0f);
    std::fill(broadened_spectrum.begin(), broadened_spectrum.begin() + 4, 0.0);
    input_flags = flags;
}

// The streak model is s (log10 I + 20) at every point, however weak the intensity; only an
// intensity without a logarithm (zero or below) takes the 1.0e-7 of the streak file.
TEST(RefinementOperations, StreakModelIsTheLogarithmOfEveryPositiveIntensity) {
    const auto flags = input_flags;
    input_flags.fill(false);
    input_flags[13] = true;
    struct Case {
        double intensity, ycalc;
    };
    const Case cases[] = {
        {1.0e-12, 3.0 * 8.0},   // far below the file's floor
        {1.0e-9, 3.0 * 11.0},
        {1.0e-7, 3.0 * 13.0},
        {2.5e-7, 3.0 * (std::log10(2.5e-7) + 20.0)},
        {100.0, 3.0 * 22.0},
        {0.0, 3.0 * 13.0},       // an extinct point
        {-4.0e-3, 3.0 * 13.0},
    };
    const int n = int(std::size(cases));
    observed_pattern = odx::Diffraction_Pattern{};
    odx::Allocate_Diffraction_Pattern(observed_pattern, n);
    for (int j = 0; j < n; ++j) {
        observed_pattern.x[std::size_t(j)] = 0.05f * float(j);
        observed_pattern.y[std::size_t(j)] = 30.0f;
        observed_pattern.sigma[std::size_t(j)] = 4.0f;
        broadened_spectrum[std::size_t(j)] = cases[j].intensity;
    }
    Stacking_Model.scale_factor = 3.0f;
    Stacking_Model.bgr_chebychev = false;
    Stacking_Model.n_bgr_patterns = 0;
    n_free_parameters = 0;
    n_excluded = 0;
    std::vector<float> fvec(std::size_t(n), 0.0f);
    float chi2 = 0.0f, r = 0.0f;
    Profile_Residuals(observed_pattern, fvec, chi2, r);
    double s_w = 0.0;
    for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(observed_pattern.ycalc[std::size_t(j)], cases[j].ycalc, 1e-4) << cases[j].intensity;
        EXPECT_NEAR(fvec[std::size_t(j)], (30.0 - cases[j].ycalc) / 2.0, 1e-4) << cases[j].intensity;
        s_w += (30.0 - cases[j].ycalc) * (30.0 - cases[j].ycalc) / 4.0;
    }
    EXPECT_NEAR(chi2, s_w / n, 1e-3 * s_w / n);
    std::fill(broadened_spectrum.begin(), broadened_spectrum.begin() + n, 0.0);
    input_flags = flags;
}

// Streaks joined end to end and split again: start holds the first point of each streak
// and the last point of all, step the l step of each; the split gives each streak its
// points back with the calculated values of its range.
TEST(RefinementOperations, StreaksJoinedAndSplitAgain) {
    const int counts[3] = {4, 1, 3};
    std::vector<odx::Diffraction_Pattern> streaks(3);
    for (int i = 0; i < 3; ++i) {
        odx::Allocate_Diffraction_Pattern(streaks[std::size_t(i)], counts[i]);
        for (int j = 0; j < counts[i]; ++j) {
            streaks[std::size_t(i)].x[std::size_t(j)] = float(i) + 0.25f * float(j);
            streaks[std::size_t(i)].y[std::size_t(j)] = float(100 * i + j);
            streaks[std::size_t(i)].sigma[std::size_t(j)] = float(i + j + 1);
        }
    }
    odx::Diffraction_Pattern joined;
    std::vector<int> start;
    std::vector<double> step;
    Join_Streak_Patterns(streaks, joined, start, step);
    EXPECT_EQ(start, (std::vector<int>{1, 5, 6, 8}));
    ASSERT_EQ(step.size(), 3u);
    EXPECT_DOUBLE_EQ(step[0], 0.25);
    EXPECT_DOUBLE_EQ(step[1], 0.0);
    EXPECT_DOUBLE_EQ(step[2], 0.25);
    ASSERT_EQ(joined.npts, 8);
    EXPECT_FLOAT_EQ(joined.y[4], 100.0f);
    EXPECT_FLOAT_EQ(joined.x[6], 2.25f);
    EXPECT_FLOAT_EQ(joined.sigma[7], 5.0f);
    joined.ycalc.assign(8, 0.0f);
    for (int j = 0; j < 8; ++j) joined.ycalc[std::size_t(j)] = float(j) * 1.5f;
    std::vector<odx::Diffraction_Pattern> back;
    Split_Streak_Patterns(joined, back, start);
    ASSERT_EQ(back.size(), 3u);
    int at = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(back[std::size_t(i)].npts, counts[i]) << i;
        for (int j = 0; j < counts[i]; ++j, ++at) {
            EXPECT_FLOAT_EQ(back[std::size_t(i)].x[std::size_t(j)], streaks[std::size_t(i)].x[std::size_t(j)]);
            EXPECT_FLOAT_EQ(back[std::size_t(i)].y[std::size_t(j)], streaks[std::size_t(i)].y[std::size_t(j)]);
            EXPECT_FLOAT_EQ(back[std::size_t(i)].ycalc[std::size_t(j)], float(at) * 1.5f);
        }
    }
}

// The model pattern of a set of values is the spectrum the cost function fits: the same
// values give the same calculated pattern, without residuals.
TEST(RefinementOperations, ModelPatternIsTheSpectrumOfTheCostFunction) {
    input_flags.fill(false);
    ASSERT_TRUE(test::load_model("markov_two_layers.stkd"));
    Stacking_Model.n_refined = 0;
    aberrations_active = false;
    refine_alpha = refine_cell = refine_transitions = refine_num_layers = refine_biso = false;
    cost_evaluations = 0;
    bool ok = false;
    Calculate_Model_Pattern(std::span<const float>(), ok);
    ASSERT_TRUE(ok);
    const int n = n_points;
    ASSERT_GT(n, 100);
    const std::vector<double> model(broadened_spectrum.begin(), broadened_spectrum.begin() + n);
    bool ok2 = false;
    GOSPEC("markov_two_layers.stkd", "", ok2);
    ASSERT_TRUE(ok2);
    double largest = 0.0;
    for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(model[std::size_t(j)], broadened_spectrum[std::size_t(j)], 1e-9 * std::abs(model[std::size_t(j)]) + 1e-12);
        largest = std::max(largest, model[std::size_t(j)]);
    }
    EXPECT_GT(largest, 0.0);
}

}  // namespace
}  // namespace stackfold

namespace stackfold {
namespace {

// The three leading numbers of a background pattern file may take several lines; the
// values start on the line after the third, and a damaged value is named by its own line.
TEST(BackgroundPatterns, TheValuesStartOnTheLineAfterTheThirdLeadingNumber) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<float> values;
        const char* screen;
    };
    const Case cases[] = {
        {"5.0 0.05 90.0 ignored words\n10 20\n30 40\n", true, {10, 20, 30, 40}, ""},
        {"5.0\n0.05\n90.0 7 7\n10, 20 30\n40\n", true, {10, 20, 30, 40}, ""},
        {"5.0 0.05\n90.0\n10 20 30 40", true, {10, 20, 30, 40}, ""},
        {"5.0 0.05 abc\n10 20 30 40\n", false, {}, "does not start with three numbers"},
        {"5.0 0.05\n", false, {}, "does not start with three numbers"},
        {"5.0\n0.05\n90\n10 20\n30 nan\n", false, {}, "at line: 5 !"},
        {"5.0 0.05 90\n10 20 30\n", false, {}, "holds fewer than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        {
            std::ofstream out("split.bgr");
            out << c.text;
        }
        Stacking_Model = Stacking_Model_Type{};
        Stacking_Model.n_bgr_patterns = 1;
        Stacking_Model.bgr_pattern_file[0] = "split.bgr";
        Stacking_Model.bgr_hkl_file[0] = "";
        bgr_pattern_table.assign(1, std::vector<float>(4, -1.0f));
        testing::internal::CaptureStdout();
        const bool ok = Read_Background_Patterns();
        const std::string screen = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(bgr_pattern_table[0], c.values);
        }
        EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    }
    Stacking_Model = Stacking_Model_Type{};
    bgr_pattern_table.clear();
}

}  // namespace
}  // namespace stackfold
