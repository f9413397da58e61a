// The calculated patterns of the cycles against central differences: every refined
// parameter's derivative row, as the point calls leave it, equals the difference of the
// calculated pattern when the parameter is moved up and down, for the anisotropic strain,
// size and shift models on the constant-wavelength, time-of-flight and energy paths.
#include "engine_run_fixture.h"
#include "run/cycle_calculations.h"
#include "run/cycle_calculations_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "profiles/peak_shapes.h"
#include "report/end_of_run.h"
#include "run/run_control_file.h"
#include "run/run_setup.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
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
using run_test::Stopped;

void replace_once(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

struct Pattern_Calculation {
    std::vector<float> yc;
    std::vector<std::vector<float>> deriv;  // [point][parameter]
    std::vector<int> kr;                    // the reflections reaching each point
};

class CycleCalculationsTest : public run_test::Engine_Run_Test {
protected:
    static std::string fixture(const std::string& name) { return contents(fs::path(TEST_DATA_DIR) / name); }
    // Runs the control file over a flat pattern of npts points from x0 in steps dx (one
    // cycle), so that the run state holds the reflection lists and the parameter numbers.
    void run(const std::string& pcr, float x0, float dx, int npts) {
        std::ofstream("model.pcr") << pcr;
        {
            std::ofstream d("model_d.dat");
            d << x0 << " " << dx << " " << x0 + dx * static_cast<float>(npts - 1) << "\n";
            for (int i = 0; i < npts; ++i) d << "100.0" << ((i + 1) % 10 == 0 ? "\n" : " ");
            d << "\n";
        }
        CODFIL[0] = "model";
        CODFIL[1] = "model_d";
        ASSERT_NO_THROW(Run_Control_File(0)) << contents("run.log");
        ASSERT_GT(Run_Flags.Refined_Parameter_Count, 0);
    }
    // The calculated pattern of the current values with its derivative rows.
    static Pattern_Calculation calculate() {
        const Cycle_Calculations c = Engine_Cycle_Calculations();
        Cycle_Pattern_Record& cp = Cycle_Patterns[0];
        const int npts = cp.NPTS;
        c.order_reflections(1, npts);
        const int nref = run_test::pattern_reflections();
        bool neg_g = false, neg_l = false;
        for (int k = 1; k <= nref; ++k) c.reflection(k, 1, neg_g, neg_l);
        Pattern_Calculation out;
        for (int i = 1; i <= npts; ++i) {
            const int kr = KR(i - 1, 0);
            cp.Cur_NRef1 = kr == MaxREFLX ? 0 : kr % MaxREFLX;
            cp.Cur_NRef2 = kr == MaxREFLX ? 0 : (kr / MaxREFLX) % MaxREFLX;
            int ii = i;
            c.point(ii, 1, TXV(i - 1, 0));
            out.yc.push_back(YC(i - 1, 0));
            out.kr.push_back(kr);
            const auto d = Last_Point_Derivatives(1);
            out.deriv.emplace_back(d.begin(), d.end());
        }
        return out;
    }
    // Every refined slot of phase 1 against the central difference of the pattern.
    void check_rows(const char* what) {
        // Peaks cut at 40 widths: the step where a tail enters or leaves a point is small.
        Pattern_Records[0].Wdt = 40.0f;
        const Pattern_Calculation base = calculate();
        auto& slots = Phase_Pattern_Parameters[0][0].Value;
        const auto& numbers = Phase_Pattern_Numbers[0][0];
        int checked = 0;
        double peak = 0.0;
        for (float y : base.yc) peak = std::max(peak, static_cast<double>(y));
        for (int s = 1; s <= N_Phase_Slots; ++s) {
            const int m = numbers[static_cast<std::size_t>(s - 1)];
            if (m <= 0) continue;
            const float v = slots[static_cast<std::size_t>(s - 1)];
            // The step grows until some peak moves by a part in 100 of its height, well
            // above the rounding of single-precision positions and intensities.
            float h = v != 0.0f ? 0.01f * std::fabs(v) : 1.0e-3f;
            Pattern_Calculation up, down;
            for (int grow = 0; grow < 12; ++grow, h *= 3.0f) {
                slots[static_cast<std::size_t>(s - 1)] = v + h;
                up = calculate();
                slots[static_cast<std::size_t>(s - 1)] = v - h;
                down = calculate();
                double moved = 0.0;
                for (std::size_t i = 0; i < base.yc.size(); ++i)
                    moved = std::max(moved, std::fabs(static_cast<double>(up.yc[i]) - down.yc[i]) /
                                                (std::fabs(base.yc[i]) + 0.05 * peak));
                if (moved > 1.0e-2) break;
            }
            slots[static_cast<std::size_t>(s - 1)] = v;
            double diff = 0.0, norm = 0.0, largest = 0.0;
            std::size_t edges = 0;
            for (std::size_t i = 0; i < base.yc.size(); ++i)
                largest = std::max(largest, std::fabs((static_cast<double>(up.yc[i]) - down.yc[i]) / (2.0 * h)));
            for (std::size_t i = 0; i < base.yc.size(); ++i) {
                // A peak that reaches a point in one of the patterns and not in another
                // (its range of Wdt widths moved over the point) makes a step, not a
                // slope: the two one-sided differences then disagree.
                const double f_up = (static_cast<double>(up.yc[i]) - base.yc[i]) / h;
                const double f_down = (static_cast<double>(base.yc[i]) - down.yc[i]) / h;
                if (std::fabs(f_up - f_down) > 0.2 * (std::fabs(f_up) + std::fabs(f_down)) + 0.02 * largest) {
                    ++edges;
                    continue;
                }
                const double numeric = (static_cast<double>(up.yc[i]) - down.yc[i]) / (2.0 * h);
                const double analytic = base.deriv[i].size() >= static_cast<std::size_t>(m) ? base.deriv[i][static_cast<std::size_t>(m - 1)] : 0.0;
                diff += (numeric - analytic) * (numeric - analytic);
                norm += numeric * numeric;
            }
            EXPECT_LT(edges, base.yc.size() / 50) << what << ": slot " << s;
            EXPECT_GT(norm, 0.0) << what << ": slot " << s << " moves nothing";
            EXPECT_LE(std::sqrt(diff), 0.02 * std::sqrt(norm)) << what << ": slot " << s << " (parameter " << m << ")";
            ++checked;
        }
        EXPECT_EQ(checked, Run_Flags.Refined_Parameter_Count) << what;
        calculate();
    }
};

TEST_F(CycleCalculationsTest, ConstantWavelengthRowsOfStrainSizeAndShiftAreTheDerivativesOfThePattern) {
    run(fixture("cw_models.pcr"), 20.0f, 0.05f, 2601);
    EXPECT_EQ(Pattern_Modes[0].Calculation_Mode, 0);
    check_rows("TCH pseudo-Voigt");
}

// With the Berar-Baldinozzi factor A away from 1 (Asy1 refined) the rows of the widths,
// the position and the asymmetry itself still follow the pattern: A moves with the
// peak's position and width through z.
TEST_F(CycleCalculationsTest, ConstantWavelengthRowsWithAsymmetryAreTheDerivativesOfThePattern) {
    std::string pcr = fixture("cw_models.pcr");
    replace_once(pcr, "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
                      "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
                 "  0.00000  0.00000  0.05000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
                 "     0.00     0.00   131.00     0.00     0.00     0.00     0.00     0.00");
    replace_once(pcr, "  0.0000    0.00    0.0000  0.0000", "  0.0000   60.00    0.0000  0.0000");  // AsyLim
    replace_once(pcr, "   12    !Number", "   13    !Number");
    run(pcr, 20.0f, 0.05f, 2601);
    check_rows("TCH pseudo-Voigt with asymmetry");
}

TEST_F(CycleCalculationsTest, PseudoVoigtModeRowsAreTheDerivativesOfThePattern) {
    std::string pcr = fixture("cw_models.pcr");
    replace_once(pcr, "   1   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
                 "   1   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1   0");
    run(pcr, 20.0f, 0.05f, 2601);
    EXPECT_EQ(Pattern_Modes[0].Calculation_Mode, 10);
    check_rows("pseudo-Voigt mode");
}

// Job 4 holds observed data and is refined: its points carry the profile derivatives of
// the refined parameters, where a pattern only calculated (Job -4) carries none.
TEST_F(CycleCalculationsTest, AnObservedJob4PatternTakesTheProfileDerivativesOfARefinedPattern) {
    std::string pcr = fixture("cw_models.pcr");
    replace_once(pcr, "   1   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
                 "   4   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0");
    run(pcr, 20.0f, 0.05f, 2601);
    ASSERT_EQ(Pattern_Records[0].Job, 4);
    check_rows("Job 4");

    Pattern_Records[0].Job = -4;
    const Pattern_Calculation calculated = calculate();
    Pattern_Records[0].Job = 4;
    double largest = 0.0;
    for (const auto& row : calculated.deriv)
        for (float d : row) largest = std::max(largest, std::fabs(static_cast<double>(d)));
    EXPECT_EQ(largest, 0.0) << "a calculated pattern takes no profile derivatives";
    EXPECT_GT(*std::max_element(calculated.yc.begin(), calculated.yc.end()), 0.0f);
}

// The pseudo-Voigt pair calculates a phase of type 10 or -10 of a magnetic space group
// (Isy 2) with the nuclear kernel and the separate magnetic part (none here: no
// magnetic matrices), not with the combined kernel of the general pair.
TEST_F(CycleCalculationsTest, PseudoVoigtModeTakesAShubnikovPhaseAsNuclearPlusMagneticPart) {
    std::string pcr = fixture("cw_models.pcr");
    replace_once(pcr, "   1   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
                 "   1   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1   0");
    run(pcr, 20.0f, 0.05f, 2601);
    ASSERT_EQ(Pattern_Modes[0].Calculation_Mode, 10);
    calculate();
    const int nref = NREFL[0][0];
    ASSERT_GT(nref, 0);
    std::vector<float> nuclear;
    for (int r = 0; r < nref; ++r) nuclear.push_back(FF(r, 0));
    ASSERT_GT(*std::max_element(nuclear.begin(), nuclear.end()), 1.0f);
    Phase_Record& ph = Phase_Records[0];
    for (int type : {10, -10}) {
        ph.Jbt = type;
        ph.Isy = 2;
        ph.MagMat = 0;
        for (int r = 0; r < nref; ++r) FF(r, 0) = -1.0f;
        calculate();
        for (int r = 0; r < nref; ++r)
            ASSERT_FLOAT_EQ(FF(r, 0), nuclear[static_cast<std::size_t>(r)]) << "Jbt " << type << " reflection " << r + 1;
    }
    ph.Jbt = 0;
    ph.Isy = 0;
}

TEST_F(CycleCalculationsTest, PlainPseudoVoigtTakesTheStrainOnTheGaussianWidthOnly) {
    std::string pcr = fixture("cw_models.pcr");
    replace_once(pcr, "   1   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
                 "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0");
    replace_once(pcr, "0.0     0   7   1\n", "0.0     0   5   1\n");
    replace_once(pcr, "!  Lorentzian strain coeff.+ code\n       0.30000     121.00000\n", "");
    // Profile 5 has no Lorentzian width: Y and the size terms move nothing.
    replace_once(pcr, "    111.000     31.000", "    111.000      0.000");
    replace_once(pcr, "      41.00      51.00", "       0.00       0.00");
    replace_once(pcr, "       61.00\n", "       31.00\n");
    replace_once(pcr, "       71.00       81.00", "       41.00       51.00");
    replace_once(pcr, "    91.0000", "    61.0000");
    replace_once(pcr, "    101.000", "     71.000");
    replace_once(pcr, "    111.000", "     81.000");
    replace_once(pcr, "   12    !Number", "    8    !Number");
    run(pcr, 20.0f, 0.05f, 2601);
    check_rows("pseudo-Voigt");
}

// The whole peaks of the reflections, times scale and |F|^2, add up to the calculated
// profile at a point (constant wavelength and time of flight).
TEST_F(CycleCalculationsTest, ReflectionPeaksAtAPointAddUpToTheCalculatedProfile) {
    struct Case { const char* file; float x0, dx; int npts; bool tof; };
    for (const Case c : {Case{"cw_models.pcr", 20.0f, 0.05f, 2601, false}, Case{"tof_models.pcr", 15000.0f, 5.0f, 13001, true}}) {
        SCOPED_TRACE(c.file);
        run(fixture(c.file), c.x0, c.dx, c.npts);
        // Peaks not cut: every reflection reaches every point, whole.
        Pattern_Records[0].Wdt = 1.0e5f;
        const Pattern_Calculation base = calculate();
        const float scale = Phase_Pattern_Parameters[0][0].Value[0];
        int points = 0;
        for (int i = 1; i <= c.npts; i += 37) {
            const int kr = base.kr[static_cast<std::size_t>(i - 1)];
            if (kr == 0 || kr == MaxREFLX) continue;
            const int first = kr % MaxREFLX, last = (kr / MaxREFLX) % MaxREFLX;
            double sum = 0.0;
            for (int j = first; j <= last; ++j) {
                const float peak = c.tof ? TOF_Reflection_Value(i, j, 1) : Reflection_Contribution_At_Point(i, j, 1);
                sum += static_cast<double>(scale) * FF(j - 1, 0) * peak;
            }
            const double yc = base.yc[static_cast<std::size_t>(i - 1)];
            EXPECT_NEAR(sum, yc, 1.0e-3 * std::fabs(yc) + 1.0e-6) << "point " << i;
            if (yc > 0.0) ++points;
        }
        EXPECT_GT(points, 10);
        // Outside the pattern, or for a reflection that does not exist, nothing.
        EXPECT_EQ(c.tof ? TOF_Reflection_Value(0, 1, 1) : Reflection_Contribution_At_Point(0, 1, 1), 0.0f);
        EXPECT_EQ(c.tof ? TOF_Reflection_Value(1, 0, 1) : Reflection_Contribution_At_Point(1, 0, 1), 0.0f);
        // Each routine serves its own kind of pattern only.
        EXPECT_EQ(c.tof ? Reflection_Contribution_At_Point(1, 1, 1) : TOF_Reflection_Value(1, 1, 1), 0.0f);
    }
}

// Before a sweep reaches a reflection its peak is the one the reflection arrays hold:
// after a sweep has stored its values, a fresh preparation of the cycle work gives the
// same contributions from the arrays.
TEST_F(CycleCalculationsTest, ReflectionNotYetSweptTakesItsPeakFromTheReflectionArrays) {
    run(fixture("cw_models.pcr"), 20.0f, 0.05f, 2601);
    Pattern_Records[0].Wdt = 1.0e5f;
    const Pattern_Calculation base = calculate();
    const int nref = run_test::pattern_reflections();
    ASSERT_GT(nref, 2);
    std::vector<float> swept;
    const int points[] = {101, 777, 1500, 2300};
    for (const int i : points)
        for (int j = 1; j <= nref; j += std::max(1, nref / 7)) swept.push_back(Reflection_Contribution_At_Point(i, j, 1));
    Prepare_Cycle_Calculations();
    std::size_t at = 0, peaks = 0;
    for (const int i : points)
        for (int j = 1; j <= nref; j += std::max(1, nref / 7)) {
            const float v = Reflection_Contribution_At_Point(i, j, 1), s = swept[at++];
            EXPECT_NEAR(v, s, 2.0e-3f * std::fabs(s) + 1.0e-9f) << "point " << i << " reflection " << j;
            if (s > 0.0f) ++peaks;
        }
    EXPECT_GT(peaks, 4u);
}

// A time-of-flight or energy-dispersive reflection takes the intensity factor stored with
// the list and leaves it there: doubling the stored factors doubles the calculated profile.
TEST_F(CycleCalculationsTest, TimeOfFlightAndEnergyReflectionsTakeTheStoredIntensityFactor) {
    struct Case { const char* pcr; float x0, dx; int npts; };
    for (const Case t : {Case{"tof_models.pcr", 15000.0f, 5.0f, 13001}, Case{"ed_models.pcr", 15.0f, 0.02f, 4751}}) {
        SCOPED_TRACE(t.pcr);
        run(fixture(t.pcr), t.x0, t.dx, t.npts);
        const Pattern_Calculation base = calculate();
        const int nref = run_test::pattern_reflections();
        ASSERT_GT(nref, 0);
        std::vector<float> stored;
        for (int r = 0; r < nref; ++r) stored.push_back(REFS(r, 2, 0) *= 2.0f);
        const Pattern_Calculation twice = calculate();
        for (int r = 0; r < nref; ++r)
            EXPECT_EQ(REFS(r, 2, 0), stored[static_cast<std::size_t>(r)]) << "reflection " << r;
        int points = 0;
        for (std::size_t i = 0; i < base.yc.size(); i += 37) {
            EXPECT_NEAR(twice.yc[i], 2.0f * base.yc[i], 1.0e-4f * std::fabs(base.yc[i]) + 1.0e-6f) << "point " << i;
            if (base.yc[i] > 0.0f) ++points;
        }
        EXPECT_GT(points, 10);
    }
}

// An energy-dispersive reflection keeps the factor of the list's d when the cell moves:
// a cell 1 % longer moves the peaks and leaves every stored factor as it was.
TEST_F(CycleCalculationsTest, EnergyIntensityFactorStaysWithAMovedCell) {
    run(fixture("ed_models.pcr"), 15.0f, 0.02f, 4751);
    calculate();
    const int nref = NREFL[0][0];
    ASSERT_GT(nref, 0);
    std::vector<float> factor, energy;
    for (int r = 0; r < nref; ++r) {
        factor.push_back(REFS(r, 2, 0));
        energy.push_back(REFS(r, 1, 0));
    }
    float* metric = Phase_Pattern_Parameters[0][0].Value.data() + 5;  // A to F
    for (int c = 0; c < 6; ++c) metric[c] /= 1.0201f;
    calculate();
    for (int r = 0; r < nref; ++r) {
        EXPECT_EQ(REFS(r, 2, 0), factor[static_cast<std::size_t>(r)]) << "reflection " << r;
        EXPECT_LT(REFS(r, 1, 0), energy[static_cast<std::size_t>(r)]) << "reflection " << r;
    }
    for (int c = 0; c < 6; ++c) metric[c] *= 1.0201f;
}

// The contribution file walks the points as a sweep does: afterwards the pattern's
// current run is that of the last point outside the excluded regions.
TEST_F(CycleCalculationsTest, PhaseContributionFileLeavesTheRunOfItsLastPointCurrent) {
    run(fixture("cw_models.pcr"), 20.0f, 0.05f, 2601);
    calculate();
    Cycle_Pattern_Record& cp = Cycle_Patterns[0];
    const int npts = cp.NPTS;
    ASSERT_GT(npts, 20);
    // The last five points excluded; the one before them reached by some reflection.
    for (int i = npts - 4; i <= npts; ++i) KR(i - 1, 0) = MaxREFLX;
    const int kr = KR(npts - 6, 0);
    const int first = kr % MaxREFLX, last = (kr / MaxREFLX) % MaxREFLX;
    ASSERT_GT(first, 0);
    ASSERT_GE(last, first);
    cp.Cur_NRef1 = cp.Cur_NRef2 = -1;
    ASSERT_TRUE(End_Of_Run_Writers.phase_contributions);
    End_Of_Run_Writers.phase_contributions(1, 1, 0);
    EXPECT_EQ(cp.Cur_NRef1, first);
    EXPECT_EQ(cp.Cur_NRef2, last);
    EXPECT_TRUE(fs::exists("model1.sub"));
}

// A time-of-flight phase whose profile function gives no position of its own keeps the
// positions its reflection list holds; profiles 9 and 7 write their own.
TEST_F(CycleCalculationsTest, TimeOfFlightPositionStaysWithTheListForOtherProfileFunctions) {
    struct Case { int npr; bool kept; };
    for (const Case c : {Case{5, true}, Case{11, true}, Case{9, false}, Case{7, false}}) {
        SCOPED_TRACE(c.npr);
        run(fixture("tof_models.pcr"), 15000.0f, 5.0f, 13001);
        Phase_Records[0].Pattern[0].Npr = c.npr;
        const Cycle_Calculations calc = Engine_Cycle_Calculations();
        calc.order_reflections(1, Cycle_Patterns[0].NPTS);
        const int nref = run_test::pattern_reflections();
        ASSERT_GE(nref, 3);
        std::vector<float> before;
        for (int k = 0; k < nref; ++k) before.push_back(REFS(k, 1, 0) = 20000.0f + 1000.0f * static_cast<float>(k));
        bool neg_g = false, neg_l = false;
        for (int k = 1; k <= nref; ++k) calc.reflection(k, 1, neg_g, neg_l);
        for (int k = 0; k < nref; ++k) {
            if (c.kept)
                EXPECT_EQ(REFS(k, 1, 0), before[static_cast<std::size_t>(k)]) << k;
            else
                EXPECT_NE(REFS(k, 1, 0), before[static_cast<std::size_t>(k)]) << k;
        }
    }
}

TEST_F(CycleCalculationsTest, TimeOfFlightRowsOfStrainSizeAndShiftAreTheDerivativesOfThePattern) {
    run(fixture("tof_models.pcr"), 15000.0f, 5.0f, 13001);
    check_rows("time of flight");
}

// Strain refined from zero: S and sqrt|S| vanish, the Gaussian share of the strain rows
// must not.
TEST_F(CycleCalculationsTest, TimeOfFlightStrainRowsStartingFromZeroStrainAreNotZero) {
    std::string pcr = fixture("tof_models.pcr");
    replace_once(pcr, "      0.500000      0.200000", "      0.000000      0.000000");
    replace_once(pcr, "       0.30000      31.00000", "       0.00000       0.00000");
    replace_once(pcr, "    111.000      0.000", "     31.000      0.000");
    replace_once(pcr, "   11    !Number", "   10    !Number");
    run(pcr, 15000.0f, 5.0f, 13001);
    check_rows("time of flight, no strain yet");
}

TEST_F(CycleCalculationsTest, EnergyDispersiveRowsAreTheDerivativesOfThePattern) {
    run(fixture("ed_models.pcr"), 15.0f, 0.02f, 4751);
    check_rows("energy, TCH pseudo-Voigt");
}

TEST_F(CycleCalculationsTest, EnergyDispersivePseudoVoigtRowsAreTheDerivativesOfThePattern) {
    std::string pcr = fixture("ed_models.pcr");
    replace_once(pcr, "   0   7   1   0   0", "   0   5   1   0   0");
    replace_once(pcr, "0.0     0   7   1\n", "0.0     0   5   1\n");
    replace_once(pcr, "!  Lorentzian strain coeff.+ code\n       0.30000     121.00000\n", "");
    // Profile 5: no Lorentzian width, so Y and the size terms move nothing; Shape1 the mixing.
    replace_once(pcr, "    111.000     31.000", "    111.000      0.000");
    replace_once(pcr, "      41.00      51.00", "       0.00       0.00");
    replace_once(pcr, "   2.0000     0.0000", "   2.0000     0.3000");
    replace_once(pcr, "    91.0000     0.000", "    91.0000    31.000");
    replace_once(pcr, "       61.00\n", "       41.00\n");
    replace_once(pcr, "       71.00       81.00", "       51.00       61.00");
    replace_once(pcr, "    91.0000    31.000", "    71.0000    31.000");
    replace_once(pcr, "    101.000      0.000      0.000    111.000      0.000",
                 "     81.000      0.000      0.000     91.000      0.000");
    replace_once(pcr, "   12    !Number", "    9    !Number");
    run(pcr, 15.0f, 0.02f, 4751);
    check_rows("energy, pseudo-Voigt");
}

// The fast pair of the routine modes (1 and 5): no strain, size or shift models, the
// peak position fixed once per reflection; the rows of the parameters it knows.
TEST_F(CycleCalculationsTest, FastPairRowsAreTheDerivativesOfItsPattern) {
    std::string pcr = fixture("cw_models.pcr");
    for (const char* code : {"       61.00\n", "       71.00       81.00", "      41.00      51.00", "         11.00         21.00"}) {
        std::string zero = code;
        for (char& c : zero)
            if (c >= '1' && c <= '9') c = '0';
        replace_once(pcr, code, zero);
    }
    replace_once(pcr, "       0.30000     121.00000", "       0.30000       0.00000");
    replace_once(pcr, "    91.0000", "    11.0000");
    replace_once(pcr, "    101.000      0.000      0.000    111.000     31.000", "     21.000      0.000      0.000     31.000     41.000");
    replace_once(pcr, "   12    !Number", "    4    !Number");
    run(pcr, 20.0f, 0.05f, 2601);
    const Pattern_Calculation general = calculate();
    Pattern_Modes[0].Calculation_Mode = 5;
    Prepare_Cycle_Calculations();
    const Pattern_Calculation fast = calculate();
    // The fast pair leaves the strain, size and shift models out.
    double moved = 0.0;
    for (std::size_t i = 0; i < fast.yc.size(); ++i) moved = std::max(moved, std::fabs(static_cast<double>(fast.yc[i]) - general.yc[i]));
    EXPECT_GT(moved, 10.0);
    check_rows("fast pair");
}

// A single phase keeps the order of its own list: the ordering does not sort it again,
// and the ranges read the positions as the list holds them.
TEST_F(CycleCalculationsTest, SinglePhaseListKeepsItsOwnOrder) {
    run(fixture("cw_models.pcr"), 20.0f, 0.05f, 2601);
    ASSERT_EQ(Run_Flags.Nph, 1);
    const int npts = Cycle_Patterns[0].NPTS;
    Reuse_Reflection_Orderings = false;
    Order_Contributing_Reflections(1, npts);
    ASSERT_GE(run_test::pattern_reflections(), 3);
    ASSERT_LT(REFS(0, 1, 0), REFS(1, 1, 0));
    const int first = IREFS(0, 0), second = IREFS(1, 0);
    std::swap(IREFS(0, 0), IREFS(1, 0));
    std::swap(MLT(0, 0), MLT(1, 0));
    for (int c = 0; c < 6; ++c) std::swap(REFS(0, c, 0), REFS(1, c, 0));
    Order_Contributing_Reflections(1, npts);
    Reuse_Reflection_Orderings = true;
    EXPECT_EQ(IREFS(0, 0), second);
    EXPECT_EQ(IREFS(1, 0), first);
    EXPECT_GT(REFS(0, 1, 0), REFS(1, 1, 0));  // the positions stay with their entries
}

// Energy: the resolution file's StE2 moves the peak ranges as the control file's does
// (both make the effective StE2 of the pattern).
TEST_F(CycleCalculationsTest, EnergyRangesTakeTheEffectiveStE2) {
    run(fixture("ed_models.pcr"), 15.0f, 0.02f, 4751);
    const int npts = Cycle_Patterns[0].NPTS;
    Pattern_Record& p = Pattern_Records[0];
    const float ste2 = p.Global_Parameters[Global_SySin - 1], total = p.Total_Dtt2;
    auto runs = [&] {
        Order_Contributing_Reflections(1, npts);
        std::vector<int> v;
        for (int i = 0; i < npts; ++i) v.push_back(KR(i, 0));
        return v;
    };
    const std::vector<int> before = runs();
    p.Global_Parameters[Global_SySin - 1] = ste2 + 6.0f;
    p.Total_Dtt2 = total + 6.0f;
    const std::vector<int> control = runs();
    p.Global_Parameters[Global_SySin - 1] = ste2;  // the same term from the resolution file
    const std::vector<int> resolution = runs();
    p.Total_Dtt2 = total;
    EXPECT_NE(control, before);
    EXPECT_EQ(resolution, control);
}

// An energy peak is drawn over T +- Wdt H whatever its profile code, so its run reaches
// as far on either side: the right-hand width kept for code 11 does not enter it.
TEST_F(CycleCalculationsTest, EnergyRangesOfProfileCode11TakeTheWidthOnBothSides) {
    run(fixture("ed_models.pcr"), 15.0f, 0.02f, 4751);
    const int npts = Cycle_Patterns[0].NPTS;
    int& npr = Phase_Records[0].Pattern[0].Npr;
    const int own = npr;
    Reuse_Reflection_Orderings = false;
    npr = 11;
    Order_Contributing_Reflections(1, npts);  // the widths of code 11 into the list
    const int nref = run_test::pattern_reflections();
    ASSERT_GE(nref, 3);
    auto runs = [&](float right) {
        for (int k = 0; k < nref; ++k) HALFL(k, 0) = right * REFS(k, 0, 0);
        Order_Contributing_Reflections(1, npts);
        std::vector<int> v;
        for (int i = 0; i < npts; ++i) v.push_back(KR(i, 0));
        return v;
    };
    const std::vector<int> none = runs(0.0f), wide = runs(3.0f);
    EXPECT_TRUE(std::any_of(none.begin(), none.end(), [](int kr) { return kr != 0 && kr != MaxREFLX; }));
    EXPECT_EQ(none, wide);
    npr = own;
    Reuse_Reflection_Orderings = true;
}

// The ranges of a Q or S pattern are not shifted: the zero and the displacement terms of a
// 2theta pattern move its runs, those of a pattern in Q do not.
TEST_F(CycleCalculationsTest, RangesOfPatternsInQAreNotShifted) {
    run(fixture("cw_models.pcr"), 20.0f, 0.05f, 2601);
    const int npts = Cycle_Patterns[0].NPTS;
    Pattern_Record& p = Pattern_Records[0];
    auto runs = [&] {
        Order_Contributing_Reflections(1, npts);
        std::vector<int> v;
        for (int i = 0; i < npts; ++i) v.push_back(KR(i, 0));
        return v;
    };
    const float zero = p.Global_Parameters[Global_Zero - 1], sycos = p.Global_Parameters[Global_SyCos - 1];
    const int uni = p.Uni;
    Reuse_Reflection_Orderings = false;
    for (int u : {0, 3}) {
        p.Uni = u;
        p.Global_Parameters[Global_Zero - 1] = zero;
        p.Global_Parameters[Global_SyCos - 1] = sycos;
        const std::vector<int> before = runs();
        p.Global_Parameters[Global_Zero - 1] = zero + 1.5f;
        p.Global_Parameters[Global_SyCos - 1] = sycos + 0.5f;
        const std::vector<int> shifted = runs();
        if (u == 0)
            EXPECT_NE(shifted, before);
        else
            EXPECT_EQ(shifted, before);
    }
    Reuse_Reflection_Orderings = true;
    p.Uni = uni;
    p.Global_Parameters[Global_Zero - 1] = zero;
    p.Global_Parameters[Global_SyCos - 1] = sycos;
}

// Dum 3 in a powder refinement: the Bragg R factors of a cycle leave out a reflection
// within a half-window (Wdt FWHM) of an excluded region, as those of the end of the run
// do; otherwise only one inside a region. The region 28-29 lies just above the 111 peak
// (27.5 degrees).
TEST_F(CycleCalculationsTest, CycleBraggFactorsWidenTheExcludedRegionsWithDum3) {
    std::string pcr = fixture("cw_models.pcr");
    replace_once(pcr, "   1   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n",
                 "   1   7   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n");
    replace_once(pcr, "     20.0000   0.050000   150.0000   0.000   0.000\n",
                 "     20.0000   0.050000   150.0000   0.000   0.000\n!  Excluded regions (LowT  HighT)\n"
                 "      28.00       29.00\n");
    run(pcr, 20.0f, 0.05f, 2601);
    calculate();
    auto factors = [](int dum) {
        const int kept = Run_Flags.Dum;
        Run_Flags.Dum = dum;
        const auto r = cycle_detail::Cycle_Bragg_R_Factors(false, false).at(0).at(0);
        Run_Flags.Dum = kept;
        return r;
    };
    const Bragg_Phase_Result plain = factors(0), widened = factors(3);
    EXPECT_GT(plain.SIo, 0.0);
    EXPECT_LT(widened.SIo, plain.SIo);
    EXPECT_EQ(factors(1).SIo, plain.SIo);
}

// A reflection that carries a propagation vector (IHKL) lies at (h, k, l) plus the vector:
// its d-spacing is that of the sum, at constant wavelength, in time of flight and in energy.
TEST_F(CycleCalculationsTest, SatellitesLieAtTheIndicesPlusTheirPropagationVector) {
    struct Case {
        const char* pcr;
        float from, step;
        int points;
    } cases[] = {{"cw_models.pcr", 20.0f, 0.05f, 2601},
                 {"tof_models.pcr", 15000.0f, 5.0f, 13001},
                 {"ed_models.pcr", 15.0f, 0.02f, 4751}};
    for (const auto& t : cases) {
        run(fixture(t.pcr), t.from, t.step, t.points);
        ASSERT_TRUE(IHKL.allocated);
        Phase_Record& ph = Phase_Records[0];
        const int nvk = ph.Nvk;
        const auto vectors = ph.Propagation_Vectors;
        ph.Nvk = 1;
        ph.Propagation_Vectors.assign(1, {});
        ph.Propagation_Vectors[0].Value = {0.5f, 0.0f, 0.25f};
        const int nref = NREFL[0][0];
        for (int r = 0; r < nref; ++r) IHKL(r, 0) = r % 2;  // every other reflection a satellite
        calculate();
        const double a = 5.4631;
        int satellites = 0;
        for (int r = 0; r < nref; ++r) {
            const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r, 0));
            const bool sat = IHKL(r, 0) == 1;
            const double h = c.h + (sat ? 0.5 : 0.0), k = c.k, l = c.l + (sat ? 0.25 : 0.0);
            const double d = a / std::sqrt(h * h + k * k + l * l);
            EXPECT_NEAR(REFS(r, 3, 0), d, 2e-6 * d) << t.pcr << " " << c.h << " " << c.k << " " << c.l << " vector " << IHKL(r, 0);
            satellites += sat;
        }
        EXPECT_GT(satellites, 0) << t.pcr;
        for (int r = 0; r < nref; ++r) IHKL(r, 0) = 0;
        ph.Nvk = nvk;
        ph.Propagation_Vectors = vectors;
    }
}

// In time of flight the structure factor comes from the kernel of the phase type, as
// at constant wavelength: a magnetic phase (moments, here all zero) gets no nuclear
// value, a profile-matching type keeps the value it has stored.
TEST_F(CycleCalculationsTest, TimeOfFlightStructureFactorsFollowThePhaseType) {
    run(fixture("tof_models.pcr"), 15000.0f, 5.0f, 13001);
    Phase_Record& ph = Phase_Records[0];
    const int jbt = ph.Jbt;
    calculate();
    const int nref = NREFL[0][0];
    ASSERT_GT(nref, 0);
    float nuclear = 0.0f;
    for (int r = 0; r < nref; ++r) nuclear = std::max(nuclear, FF(r, 0));
    ASSERT_GT(nuclear, 1.0f);
    for (int type : {1, -1, 3, -3}) {
        ph.Jbt = type;
        for (int r = 0; r < nref; ++r) FF(r, 0) = 123.0f;
        calculate();
        const float want = std::abs(type) == 3 ? 123.0f : 0.0f;
        for (int r = 0; r < nref; ++r) ASSERT_EQ(FF(r, 0), want) << "Jbt " << type << " reflection " << r + 1;
    }
    ph.Jbt = jbt;
}

// The intensity factor of a reflection, made at its current position, keeps the layer
// factor of the list: the reflections along the axis with an index that is a multiple
// of the layer order count that many times. A reflection file of code 2 gives the factor
// itself: the list's value stays. At constant wavelength (time of flight and energy keep
// the list's factor).
TEST_F(CycleCalculationsTest, IntensityFactorKeepsTheLayerFactor) {
    struct Case { const char* pcr; float x0, dx; int npts; };
    for (const Case t : {Case{"cw_models.pcr", 20.0f, 0.05f, 2601}}) {
        SCOPED_TRACE(t.pcr);
        run(fixture(t.pcr), t.x0, t.dx, t.npts);
        calculate();
        const int nref = NREFL[0][0];
        std::vector<float> plain;
        for (int r = 0; r < nref; ++r) plain.push_back(REFS(r, 2, 0));
        const int axis = Phase_Records[0].Layer_Axis, order = Phase_Records[0].Supercell_Order;
        Phase_Records[0].Layer_Axis = 1;
        Phase_Records[0].Supercell_Order = 2;
        calculate();
        int layered = 0, other = 0;
        for (int r = 0; r < nref; ++r) {
            const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r, 0));
            const bool along = c.k == 0 && c.l == 0 && c.h % 2 == 0;
            EXPECT_FLOAT_EQ(REFS(r, 2, 0), (along ? 2.0f : 1.0f) * plain[static_cast<std::size_t>(r)])
                << c.h << " " << c.k << " " << c.l;
            ++(along ? layered : other);
        }
        EXPECT_GT(layered, 0);
        EXPECT_GT(other, 0);
        Phase_Records[0].Layer_Axis = axis;
        Phase_Records[0].Supercell_Order = order;
        int& irf = Phase_Records[0].Pattern[0].Irf;
        const int irf0 = irf;
        irf = 2;
        for (int r = 0; r < nref; ++r) REFS(r, 2, 0) = 7.0f + static_cast<float>(r);
        calculate();
        for (int r = 0; r < nref; ++r) EXPECT_EQ(REFS(r, 2, 0), 7.0f + static_cast<float>(r)) << r;
        irf = irf0;
    }
}

// A phase with a layer axis (here a): reflections with indices off the axis broaden by
// L = (360/pi) lambda h a*^2 d / cos(theta) in HG^2; those along the axis keep their width.
TEST_F(CycleCalculationsTest, LayerAxisBroadensTheReflectionsOffTheAxis) {
    run(fixture("cw_models.pcr"), 20.0f, 0.05f, 2601);
    calculate();
    const int nref = NREFL[0][0];
    std::vector<float> plain;
    for (int r = 0; r < nref; ++r) plain.push_back(HALFG(r, 0));
    Phase_Records[0].Layer_Axis = 1;
    calculate();
    const float astar = Phase_Records[0].Cell.rlengths[0];
    int along = 0, off = 0;
    for (int r = 0; r < nref; ++r) {
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r, 0));
        const double d = REFS(r, 3, 0), theta = std::asin(1.5 / (2.0 * d));  // Bragg angle, without shifts
        const double L = (360.0 / 3.1415927) * 1.5 * c.h * astar * astar * d / std::cos(theta);
        const double expected = c.k == 0 && c.l == 0 ? plain[r] * plain[r] : plain[r] * plain[r] + L * L;
        EXPECT_NEAR(HALFG(r, 0) * HALFG(r, 0), expected, 1e-4 * expected) << c.h << " " << c.k << " " << c.l;
        ++(c.k == 0 && c.l == 0 ? along : off);
    }
    EXPECT_GT(along, 0);
    EXPECT_GT(off, 0);
    Phase_Records[0].Layer_Axis = 0;
}

// Time of flight: the Gaussian variance of the reflections off the axis grows by
// W^2 / (8 ln 2), W = Dtt1 d^3 h a^2.
TEST_F(CycleCalculationsTest, LayerAxisWidensTheTimeOfFlightVarianceOffTheAxis) {
    run(fixture("tof_models.pcr"), 15000.0f, 5.0f, 13001);
    calculate();
    const int nref = NREFL[0][0];
    std::vector<float> plain;
    for (int r = 0; r < nref; ++r) plain.push_back(HALFG(r, 0));
    Phase_Records[0].Layer_Axis = 1;
    calculate();
    const double a = Phase_Records[0].Cell.lengths[0];
    for (int r = 0; r < nref; ++r) {
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r, 0));
        const double d = REFS(r, 3, 0);
        const double W = 22581.63 * d * d * d * c.h * a * a;
        const double expected = c.k == 0 && c.l == 0 ? plain[r] : plain[r] + W * W / 5.5451775;
        EXPECT_NEAR(HALFG(r, 0), expected, 1e-4 * expected) << c.h << " " << c.k << " " << c.l;
    }
    Phase_Records[0].Layer_Axis = 0;
}

// Time of flight: the Lorentzian FWHM of each reflection is stored with its variance,
// so that H and eta of the pseudo-Voigt follow from the two stored widths.
TEST_F(CycleCalculationsTest, TimeOfFlightReflectionsStoreTheirLorentzianWidth) {
    run(fixture("tof_models.pcr"), 15000.0f, 5.0f, 13001);
    const int nref = NREFL[0][0];
    ASSERT_GT(nref, 0);
    for (int r = 0; r < nref; ++r) HALFL(r, 0) = -1.0f;
    calculate();
    for (int r = 0; r < nref; ++r) {
        const float gamma = HALFL(r, 0), d = REFS(r, 3, 0);
        ASSERT_GT(gamma, 0.001f) << r + 1;
        // Gam-1 = 3 with the size term on top.
        EXPECT_GE(gamma, 3.0f * d * 0.999f) << r + 1;
        float H = 0.0f, eta = 0.0f;
        TCH_PV_Parameters(2.35482f * std::sqrt(HALFG(r, 0)), gamma, H, eta);
        EXPECT_NEAR(H, REFS(r, 0, 0), 1e-5f * H) << r + 1;
        EXPECT_NEAR(eta, GAM(r, 0), 1e-5f) << r + 1;
    }
}

// A special reflection with its individual width offsets, shift and U, Y terms.
TEST_F(CycleCalculationsTest, IndividualParametersOfASpecialReflectionAreTheDerivativesOfThePattern) {
    std::string pcr = fixture("cw_models.pcr");
    replace_once(pcr, "  0.0000   1   0   0   0\n", "  0.0000   1   1   0   0\n");
    replace_once(pcr, "       0.30000     121.00000\n",
                 "       0.30000     121.00000\n! Special reflections:\n"
                 "   2   2   0    0  0.0010000     131.000     0.00200     141.000     0.01000     151.000"
                 "     0.00500     161.000     0.01000     171.000\n");
    replace_once(pcr, "   12    !Number", "   17    !Number");
    run(pcr, 20.0f, 0.05f, 2601);
    int special = 0;
    for (int r = 0; r < NREFL[0][0]; ++r) special += (SPEC_REF(r, 0) & 1) != 0;
    EXPECT_EQ(special, 1);
    check_rows("special reflection");
}

TEST_F(CycleCalculationsTest, IndividualParametersOfASpecialTimeOfFlightReflectionAreTheDerivativesOfThePattern) {
    std::string pcr = fixture("tof_models.pcr");
    replace_once(pcr, "  0.0000  -1   0   0   0\n", "  0.0000  -1   1   0   0\n");
    replace_once(pcr, "       0.30000      31.00000\n",
                 "       0.30000      31.00000\n! Special reflections:\n"
                 "   2   2   0    0      20.000     121.000     2.00000     131.000     1.00000     141.000"
                 "     5.00000     151.000     1.00000     161.000\n");
    replace_once(pcr, "   11    !Number", "   16    !Number");
    run(pcr, 15000.0f, 5.0f, 13001);
    check_rows("special time-of-flight reflection");
}


// A background adjusted by Fourier filtering: after a cycle the stored background of
// the flat pattern (100 counts over a background file of 40) has taken the smoothed
// residual, close to the counts between the peaks.
TEST_F(CycleCalculationsTest, FourierFilteringMovesTheBackgroundToTheSmoothedResidualAfterACycle) {
    std::string pcr = fixture("cw_models.pcr");
    replace_once(pcr, "   1   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
                 "   1   7   1  -2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0");
    replace_once(pcr, "      50.00      0.0    0.0    0.0    0.0   0.0\n       0.00      0.00   0.00   0.00   0.00  0.00\n",
                 "      20.00\n");
    constexpr int npts = 2601;
    {
        std::ofstream b("model_d.bac");
        b << "flat background\n";
        for (int i = 0; i < npts; ++i) b << "40.0" << ((i + 1) % 10 == 0 ? "\n" : " ");
        b << "\n";
    }
    run(pcr, 20.0f, 0.05f, npts);
    ASSERT_EQ(Cycle_Patterns[0].NPTS, npts);
    std::vector<float> bk(npts);
    for (int i = 0; i < npts; ++i) bk[static_cast<std::size_t>(i)] = BK(i, 0);
    std::vector<float> sorted = bk;
    std::nth_element(sorted.begin(), sorted.begin() + npts / 2, sorted.end());
    const float median = sorted[static_cast<std::size_t>(npts / 2)];
    EXPECT_GT(median, 70.0f) << "the background kept the file's 40 counts";
    EXPECT_LT(median, 110.0f);
}

}  // namespace
}  // namespace korvane
