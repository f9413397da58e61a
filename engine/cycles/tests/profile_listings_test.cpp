/*
 * Runs one refinement update on a small hand-made state and compares the text it lists, line by
 * line, with expected lines. Tests put values in slots, tie slots to numbered parameters, give
 * those parameters a shift and a variance, then run the update while a Captured_Output collects
 * the output and summary listings. Archive records go through unit 2, which a test opens and
 * closes itself. The state is global, so what a test changes beyond the fixture's own setup is put
 * back by hand. The later tests call the displacement eigen-analysis directly and check its
 * tables, then cover the size, strain and peak-shift listings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cycles/adp_analysis.h"
#include "cycles/cycle_results.h"
#include "cycles/profile_update.h"
#include "results_fixture.h"
#include "runtime/channels.h"
#include "structure_factors/magnetic_kernel.h"

namespace korvane {
namespace {

using testing::Captured_Output;
using testing::has_line;

// Resumes one character after the last hit, so overlapping matches count too: "aa" occurs twice in
// "aaa". Text without a match gives 0.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class ProfileListings : public testing::Results_State {
protected:
    // The first argument is the pattern and the second the phase, both counted from 1; the
    // special-reflection test uses run(1, 2) to list phase 2.
    void run(int p = 1, int t = 1) { Update_Phase_Profile_Parameters(p, t, N_JPOUT, true, true, Par_Stored); }
};

// The output listing shows value, shift and sigma, while the summary and the archive records leave
// out the shift. That is why the same U appears as a triple in one listing and as a pair in the
// others.
TEST_F(ProfileListings, ProfileBlocksOfBothListingsAndTheirArchiveRecords) {
    slot_value(1) = 0.5f;
    slot_value(17) = 0.6f;
    slot_value(3) = 0.01f;
    bind_slot(3, 1, 1.0f);
    // A zero shift keeps slot 3 at 0.01, and the variance gives the listed sigma: sqrt(0.0004) =
    // 0.02.
    solution(1, 0.0f, 0.0004f);
    Run_Flags.Rpa = 1;
    rt::open_write(2, "run.rpa");
    Captured_Output out;
    run();
    // Unit 2 is closed before the file is read back, so that the records written during the run
    // are complete on disk.
    rt::close(2);
    const std::string o = out.out(), s = out.sum(), a = testing::read_file("run.rpa");
    EXPECT_TRUE(has_line(o, " ==> PROFILE PARAMETERS FOR PATTERN#  1")) << o;
    EXPECT_TRUE(has_line(o, " => Overall scale factor:      0.500000000     0.000000000     0.000000000")) << o;
    EXPECT_TRUE(has_line(o, " => Eta(p-Voigt) or m(Pearson VII):   0.600000  0.000000  0.000000")) << o;
    EXPECT_TRUE(has_line(o, "         0.010000    0.000000    0.020000")) << o;
    EXPECT_TRUE(has_line(o, "        5.000000    0.000000    0.000000")) << o;
    EXPECT_TRUE(has_line(s, " => Halfwidth parameters :    0.01000   0.02000")) << s;
    EXPECT_TRUE(has_line(s, "                              5.00000   0.00000")) << s;
    EXPECT_TRUE(has_line(a, "CELL    5.00000   5.00000   5.00000  90.00000  90.00000  90.00000")) << a;
    EXPECT_TRUE(has_line(a, "NNVK     0")) << a;
    EXPECT_TRUE(has_line(a, "SCAL    0.500000000   0.000000000")) << a;
    EXPECT_TRUE(has_line(a, "HUVW    0.0100   0.0200   0.0000   0.0000   0.0000   0.0000")) << a;
    EXPECT_TRUE(has_line(a, "SIZE    0.0000   0.0000   0.0000   0.0000")) << a;
}

TEST_F(ProfileListings, NoArchiveRecordsWithoutRpa) {
    // The unit is opened although Rpa is not set, so an empty file shows that the update wrote no
    // record, not that it had nowhere to write.
    rt::open_write(2, "run.rpa");
    {
        Captured_Output out;
        run();
    }
    rt::close(2);
    EXPECT_EQ(testing::read_file("run.rpa"), "");
}

// One table drives both listings. Slot 43 feeds the second-wavelength line and slot 41 the first
// value under whichever of the three shape or absorption titles applies, so 0.125 is expected with
// each of them.
TEST_F(ProfileListings, SecondWavelengthAndFurtherShapeLines) {
    struct Case {
        int uvw2, npr, uni;
        const char* out_title;  // nullptr: no line
        const char* sum_title;
    };
    // The cases differ in the profile number and the Uni flag. Npr 5 and 6 expect no extra shape
    // title, and the first case alone turns on the second-wavelength line.
    const Case cases[] = {
        {1, 5, 0, nullptr, nullptr},
        {0, 7, 0, " => Further shape parameters (S_L and D_L): ", " => Add. shape parameters: "},
        {0, 4, 0, " => Further shape parameters : ", " => Add. shape parameters: "},
        {0, 9, 1, " => Absorption parameters: ", " => Absorption parameters: "},
        {0, 6, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The fixture is set up again for each case, since flags and profile numbers live in
        // global records and would otherwise carry over from the case before.
        SetUp();
        UVW2_FLAG(1) = c.uvw2;
        Pattern_Records[0].Uni = c.uni;
        Phase_Records[0].Pattern[0].Npr = c.npr;
        slot_value(43) = 0.25f;
        slot_value(41) = 0.125f;
        Captured_Output out;
        run();
        const std::string o = out.out(), s = out.sum();
        EXPECT_EQ(has_line(o, " => U,V,W for Lambda(2): "), c.uvw2 == 1) << c.npr << o;
        EXPECT_EQ(has_line(s, " => U,V,W for Lambda(2)  : "), c.uvw2 == 1) << c.npr << s;
        if (c.uvw2 == 1) {
            EXPECT_TRUE(has_line(o, "      0.25000 0.00000 0.00000")) << o;
            EXPECT_TRUE(has_line(s, "                              0.25000   0.00000")) << s;
        }
        // Each title is looked for in each case, so a case fails when its own title is missing and
        // also when the title of another case turns up.
        for (const char* t : {" => Further shape parameters (S_L and D_L): ", " => Further shape parameters : ",
                              " => Absorption parameters: "})
            EXPECT_EQ(has_line(o, t), c.out_title != nullptr && std::string(t) == c.out_title) << c.npr << t;
        for (const char* t : {" => Add. shape parameters: ", " => Absorption parameters: "})
            EXPECT_EQ(has_line(s, t), c.sum_title != nullptr && std::string(t) == c.sum_title) << c.npr << t;
        if (c.out_title != nullptr) {
            EXPECT_TRUE(has_line(o, "       0.125000  0.000000  0.000000")) << o;
        }
    }
}

// The fraction of the last twin domain is not stored but derived from the others: 1 - 0.3 - 0.2 =
// 0.5. Its sigma combines theirs in quadrature: sqrt(0.0009 + 0.0016) = 0.05.
TEST_F(ProfileListings, TwinDomainsListTheDerivedLastFraction) {
    Phase_Records[0].Pattern[0].Irf = 4;
    Phase_Records[0].N_Domains = 3;
    slot_value(2) = 0.3f;
    slot_value(3) = 0.2f;
    // Domain 1 takes slot 2 and domain 2 takes slot 3. Each gets its own parameter, so their
    // variances add as independent ones.
    bind_slot(2, 1, 1.0f);
    bind_slot(3, 2, 1.0f);
    solution(1, 0.0f, 0.0009f);
    solution(2, 0.0f, 0.0016f);
    Captured_Output out;
    run();
    const std::string o = out.out(), s = out.sum();
    EXPECT_TRUE(has_line(o, " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#  1")) << o;
    EXPECT_TRUE(has_line(o, " => Domain Fraction  (  3):         0.500000        0.050000")) << o;
    EXPECT_TRUE(has_line(s, " => Domain fraction (  3):          0.500000        0.050000")) << s;
    EXPECT_TRUE(has_line(s, " => Domain fraction (  1):          0.300000        0.030000")) << s;
    // Integrated intensities without strain terms: no profile block.
    EXPECT_EQ(o.find("Overall scale factor"), std::string::npos);
    EXPECT_EQ(o.find("Cell parameters"), std::string::npos);
}

// Scale factors are listed in groups of six, and a group appears once the count reaches into it.
// Seven factors therefore give the groups 1:6 and 7:12, but not 13:18.
TEST_F(ProfileListings, ScaleFactorGroupsFollowTheirCount) {
    Phase_Records[0].Pattern[0].Irf = 4;
    Phase_Records[0].Pattern[0].Num_ScaleFact = 7;
    Phase_Records[0].Str = 1;
    Captured_Output out;
    run();
    const std::string o = out.out(), s = out.sum();
    EXPECT_TRUE(has_line(o, " => Scale factors ( 1: 6): ")) << o;
    EXPECT_TRUE(has_line(o, " => Scale factors ( 7:12): ")) << o;
    EXPECT_EQ(o.find("(13:18)"), std::string::npos);
    // With strain terms the output listing also shows the profile block; the summary does not.
    EXPECT_NE(o.find(" => Overall scale factor:"), std::string::npos);
    EXPECT_EQ(s.find("overall scale factor"), std::string::npos);
    EXPECT_TRUE(has_line(s, " ==> OVERALL PARAMETERS:")) << s;
    EXPECT_EQ(count(s, " => Scale factors ( 7:12): "), 1);
}

// Covers two rules at once: amplitudes are held within plus or minus Max_Amplitude, and an
// amplitude is marked when it is small both in itself and against its sigma. A1 is 1.5 sigmas and
// gets the mark. A2 has the same value but is 3 sigmas, and A3 is far below its sigma but has the
// larger value 0.08, so neither is marked.
TEST_F(ProfileListings, AmplitudesAreBoundedAndMarkedForNullifying) {
    Phase_Record& r = Phase_Records[0];
    r.Jbt = 6;
    r.Furth = 4;
    r.N_Amplitudes = 4;
    r.Max_Amplitude_Given = true;
    r.Max_Amplitude = 0.5f;
    r.Parameter_Labels.resize(N_Phase_Slots);
    const float values[4] = {0.03f, 0.03f, 0.08f, -0.1f};
    const float variances[4] = {0.0004f, 0.0001f, 0.25f, 0.0004f};
    for (int e = 1; e <= 4; ++e) {
        // Amplitude e sits in slot 97 + e. Slots count from 1 and labels from 0, so its label has
        // index 97 + e - 1.
        r.Parameter_Labels[97 + e - 1] = "A" + std::to_string(e);
        slot_value(97 + e) = values[e - 1];
        bind_slot(97 + e, e, 1.0f);
        solution(e, 0.0f, variances[e - 1]);
    }
    // Replaces the zero shift that the loop gave parameter 4. The amplitude goes from -0.1 to
    // -0.7, beyond the limit of 0.5.
    solution(4, -0.6f, 0.0004f);  // pushed to -0.7, held at -0.5
    Captured_Output out;
    run();
    EXPECT_FLOAT_EQ(slot_value(101), -0.5f);
    // The bound acts on the slot only: VALX keeps the unbounded -0.7, and the listing shows the
    // bounded value beside the full shift of -0.6.
    EXPECT_NEAR(VALX[4], -0.7f, 1e-6f);
    const std::string o = out.out(), s = out.sum();
    EXPECT_TRUE(has_line(o, "    A4                 -0.500000     -0.600000      0.020000")) << o;
    EXPECT_TRUE(has_line(s, "     A1                  0.030000      0.020000 => Amplitude candidate to be nullified")) << s;
    EXPECT_TRUE(has_line(s, "     A2                  0.030000      0.010000")) << s;
    EXPECT_TRUE(has_line(s, "     A3                  0.080000      0.500000")) << s;
    EXPECT_EQ(count(s, "candidate to be nullified"), 1);
}

TEST_F(ProfileListings, MagneticModeHeaderBeforeTheFirstMagneticAmplitude) {
    Phase_Records[0].Furth = 2;
    // With no amplitudes to list, the heading must still appear exactly once, ahead of the profile
    // block.
    Phase_Records[0].N_Amplitudes = 0;
    Captured_Output out;
    run();
    const std::string o = out.out();
    EXPECT_EQ(count(o, " => Amplitudes of magnetic symmetry modes ==>"), 1) << o;
    EXPECT_LT(o.find("magnetic symmetry modes"), o.find("PROFILE PARAMETERS"));
}

// Four vectors flagged as equivalent to their negatives give two headings on the output listing,
// while the summary marks each of the four.
TEST_F(ProfileListings, EquivalentPropagationVectorsAreListedOnceOnTheOutput) {
    Phase_Record& r = Phase_Records[0];
    r.Nvk = 4;
    r.Propagation_Vectors.assign(4, {});
    // The flags count vectors from 1, whereas Propagation_Vectors and Propagation_Vector_Numbers
    // count them from 0.
    for (int k = 1; k <= 4; ++k) K_Equivalent_Flags[0][k] = true;
    r.Propagation_Vectors[0].Value = {0.5f, 0.0f, 0.0f};
    Propagation_Vector_Numbers[0][0][0] = 1;
    // The code is the multiplier of the shift: 0.5 + 0.5 * 0.1 = 0.55 for the first component.
    r.Propagation_Vectors[0].Code = {0.5f, 0.0f, 0.0f};
    solution(1, 0.1f, 0.0004f);
    Captured_Output out;
    run();
    // The flags are global and are cleared by hand before the checks, so that later tests do not
    // see these vectors as equivalent.
    for (int k = 1; k <= 4; ++k) K_Equivalent_Flags[0][k] = false;
    EXPECT_FLOAT_EQ(r.Propagation_Vectors[0].Value[0], 0.55f);
    EXPECT_FLOAT_EQ(SVALX[1], 0.02f);  // the multiplier does not enter the sigma
    const std::string o = out.out(), s = out.sum();
    EXPECT_EQ(count(o, " => Propagation Vector"), 2) << o;
    EXPECT_EQ(count(s, " K equivalent to -K "), 4) << s;
    EXPECT_TRUE(has_line(s, "    1   0.55000   0.00000   0.00000 -> K equivalent to -K ")) << s;
    EXPECT_TRUE(has_line(s, "        0.02000   0.00000   0.00000")) << s;
}

// A propagation vector belongs to the phase, not to a pattern. With two patterns to go through,
// the shift of 0.05 must still be added once, giving 0.15 and not 0.20.
TEST_F(ProfileListings, PropagationVectorsMoveOncePerCycleWhateverThePatterns) {
    Run_Flags.NPATT = 2;
    Pattern_Records[1].Flag = 1;
    Phase_Records[0].Pattern[1].Contribution = 1;
    // The second pattern needs a valid cell of its own: 0.04 is 1 / 5^2, which matches the edges
    // of 5 set in the next line.
    for (int s = 6; s <= 8; ++s) slot_value(s, 1, 2) = 0.04f;
    Phase_Records[0].Pattern[1].Phase_Pattern_Cell = {5, 5, 5, 90, 90, 90};
    Phase_Record& r = Phase_Records[0];
    r.Nvk = 1;
    r.Propagation_Vectors.assign(1, {});
    r.Propagation_Vectors[0].Value = {0.1f, 0.0f, 0.0f};
    r.Propagation_Vectors[0].Code = {1.0f, 0.0f, 0.0f};
    Propagation_Vector_Numbers[0][0][0] = 1;
    solution(1, 0.05f, 0.0001f);
    Captured_Output out;
    // Goes through the whole cycle instead of run(), because the repetition over patterns takes
    // place there.
    Cycle_Results(1, 0, {});
    EXPECT_FLOAT_EQ(r.Propagation_Vectors[0].Value[0], 0.15f);
}

TEST_F(ProfileListings, PhaseShiftsAndSpecialReflections) {
    Run_Flags.Nph = 2;
    Phase_Records[0].Pattern[0].Nsp_Ref = 3;
    Phase_Records[1].Pattern[0].Nsp_Ref = 1;
    Phase_Records[1].Pattern[0].Contribution = 1;
    Phase_Records[1].Pattern[0].Ph_Shift = 1;
    Special_Reflection_Rows = 3;
    Special_Reflection_Phases = 2;
    Special_Reflection_Patterns = 1;
    // The table holds 3 rows for each of 2 phases and 1 pattern, with rows running fastest. Index
    // 3 = 0 + 3 * 1 is thus the first row of phase 2.
    Special_Reflection_Table.assign(6, {});
    Special_Reflection_Table[3] = {1, 0, 0, 1};
    for (int s = 6; s <= 8; ++s) slot_value(s, 2) = 0.04f;
    slot_value(97 + 16, 2) = 1.5f;
    slot_value(95, 2) = 0.02f;
    Captured_Output out;
    run(1, 2);
    const std::string o = out.out(), s = out.sum();
    EXPECT_TRUE(has_line(o, "   1   0   0    1     1.50000     0.00000     0.00000     0.00000     0.00000     0.00000"
                            "     0.00000     0.00000     0.00000     0.00000"))
        << o;
    EXPECT_TRUE(has_line(o, "       Zero_Ph:       0.020000      0.000000      0.000000")) << o;
    EXPECT_TRUE(has_line(s, "       Zero_Ph:       0.020000      0.000000")) << s;
    // The table and its dimensions are global; emptying them together keeps later tests from
    // indexing a table that is gone.
    Special_Reflection_Table.clear();
    Special_Reflection_Rows = Special_Reflection_Phases = Special_Reflection_Patterns = 0;
}


TEST_F(ProfileListings, TimeOfFlightSplitProfileListsBothLinesFromSlot46) {
    Pattern_Records[0].Uni = 1;
    Phase_Records[0].Pattern[0].Npr = 11;
    slot_value(46) = 1.25f;
    Captured_Output out;
    run();
    const std::string o = out.out(), s = out.sum();
    EXPECT_TRUE(has_line(o, " => Overall scale factor:      0.000000000     0.000000000     0.000000000")) << o;
    EXPECT_TRUE(has_line(o, " => T.O.F. extinct. parameter :     0.000000    0.000000    0.000000")) << o;
    EXPECT_TRUE(has_line(o, " => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ")) << o;
    EXPECT_TRUE(has_line(o, " => T.O.F. FWHM: GAM2,GAM1,GAM0: ")) << o;
    EXPECT_EQ(count(o, "     1.250000    0.000000    0.000000"), 2) << o;
    EXPECT_TRUE(has_line(s, " => T.O.F. extinction    :    0.00000   0.00000")) << s;
    EXPECT_NE(s.find(" => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): "), std::string::npos) << s;
    EXPECT_TRUE(has_line(s, " => T.O.F. FWHM gam-2,1,0:    1.25000   0.00000")) << s;
    EXPECT_TRUE(has_line(s, " => Absorption parameters: ")) << s;
}

// ---- Displacement eigen-analysis

TEST(AdpAnalysis, IsotropicTensorOfACubicCell) {
    odx::Cell_Type cell;
    odx::Define_Cell({5, 5, 5}, {90, 90, 90}, cell, 'A');
    // Turns U = 0.01 into the tensor coefficient: 2 * pi^2 * U / a^2, scaled by 10^4, is about
    // 78.96 for a = 5. The analysis has to lead back to U = 0.01, to B = 8 * pi^2 * U = 0.7896 and
    // to an r.m.s. displacement of sqrt(0.01) = 0.1.
    const float b = static_cast<float>(2.0 * 9.869604401089358 * 0.01 / 25.0 * 1.0e4);
    Captured_Output out;
    Analyse_Anisotropic_U(cell, {b, b, b, 0, 0, 0});
    const std::string o = out.out();
    EXPECT_TRUE(has_line(o, "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)")) << o;
    // Three equal eigenvalues; the directions within the degenerate plane are the
    // diagonaliser's choice.
    EXPECT_EQ(count(o, "        0.01000          ----"), 3) << o;
    EXPECT_TRUE(has_line(o, "    Isotropic temperature factor Uequiv(A**2):   0.0100")) << o;
    EXPECT_TRUE(has_line(o, "    Isotropic temperature factor Bequiv(A**2):   0.7896")) << o;
    EXPECT_EQ(count(o, "        0.10000          ----"), 3) << o;
    EXPECT_TRUE(has_line(o, "        0.10000          ----     90.000     90.000      0.000")) << o;
}

// With one sign reversed the eigenvalues are -0.01, 0.01 and 0.01. Their mean, 0.0033, is still
// reported, but the r.m.s. table is left out because a negative eigenvalue has no real square
// root.
TEST(AdpAnalysis, NegativeEigenvalueIsReportedAndNoRmsTable) {
    odx::Cell_Type cell;
    odx::Define_Cell({5, 5, 5}, {90, 90, 90}, cell, 'A');
    const float b = static_cast<float>(2.0 * 9.869604401089358 * 0.01 / 25.0 * 1.0e4);
    Captured_Output out;
    Analyse_Anisotropic_U(cell, {-b, b, b, 0, 0, 0});
    const std::string o = out.out();
    EXPECT_EQ(count(o, "   -> Matrix U non-positive definite! "), 1) << o;
    EXPECT_TRUE(has_line(o, "    Isotropic temperature factor Uequiv(A**2):   0.0033")) << o;
    EXPECT_EQ(o.find("R.M.S."), std::string::npos);
}

TEST(AdpAnalysis, OrthorhombicAxesLieAlongTheCellAxes) {
    odx::Cell_Type cell;
    odx::Define_Cell({4, 6, 8}, {90, 90, 90}, cell, 'A');
    Captured_Output out;
    // Scaled by the squared edges, the coefficients give 800, 1080 and 1280. The eigenvalues are
    // thus distinct and, unlike in the cubic case, each direction is fixed. The checks search for
    // the angles alone, so neither the eigenvalues nor their order matter.
    Analyse_Anisotropic_U(cell, {50, 30, 20, 0, 0, 0});
    const std::string o = out.out();
    EXPECT_NE(o.find("----      0.000     90.000     90.000"), std::string::npos) << o;
    EXPECT_NE(o.find("----     90.000      0.000     90.000"), std::string::npos) << o;
    EXPECT_NE(o.find("----     90.000     90.000      0.000"), std::string::npos) << o;
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

class SizeStrainListings : public testing::Results_State {
protected:
    void run() { Update_Phase_Profile_Parameters(1, 1, N_JPOUT, true, true, Par_Stored); }
};

TEST_F(SizeStrainListings, HklConditionedShiftRulesReadTheirOwnSlots) {
    Phase_Record& r = Phase_Records[0];
    r.Sol = 1;
    // A negative ModS gives the number of hkl-conditioned rules, here three, and each gets a row
    // even if its value is 0.
    r.ModS = -3;
    // Index 2 is the third rule, whose value is read from slot 66. The five numbers are the
    // factors of H, K and L, the factor of n, and the tolerance.
    r.Shift_Conditions[2] = {1, 1, 0, 2, 0};
    slot_value(66) = 0.25f;
    Captured_Output out;
    run();
    const std::string o = out.out(), s = out.sum();
    EXPECT_EQ(count(o, "   Shift-param:"), 3) << o;
    EXPECT_TRUE(has_line(o, "     1H +   1K +   0L =   2n +/-   0   Shift-param:     0.25000     0.00000     0.00000")) << o;
    EXPECT_TRUE(has_line(s, "     1H +   1K +   0L =   2n +/-   0   Shift-param:     0.25000     0.00000")) << s;
}

TEST_F(SizeStrainListings, PeakShiftCoefficientsOfAHexagonalClassOnTheOutputOnly) {
    Phase_Records[0].Sol = 1;
    Phase_Records[0].ModS = 110;
    Captured_Output out;
    run();
    const std::string o = out.out(), s = out.sum();
    const auto lines = testing::lines_of(o);
    // Looks for the exact title line, since the checks below rely on position: the values must
    // come directly after it and the next title after those. The assertion stops the test before a
    // missing title could be dereferenced.
    const auto at = std::find(lines.begin(), lines.end(), " =>        D2_200              D2_002");
    ASSERT_NE(at, lines.end()) << o;
    EXPECT_EQ(*(at + 1), "   0.0000  0.0000  0.0000   0.0000  0.0000  0.0000");
    EXPECT_EQ(*(at + 2), " =>        D4_400                   D4_004                   D4_112");
    EXPECT_TRUE(has_line(s, " => Additional Shift Parameters")) << s;
    EXPECT_EQ(s.find("D2_"), std::string::npos);
}

TEST_F(SizeStrainListings, StrainCoefficientsAndGeneralizedSizeTogether) {
    Phase_Record& r = Phase_Records[0];
    // Str = 3 must bring both blocks, strain and size. Slot 18 holds the first strain coefficient,
    // S_400, and the same 0.5 has to reach the summary and the GSTR archive record.
    r.Str = 3;
    r.Strain_Model = 4;
    Run_Flags.Rpa = 1;
    slot_value(18) = 0.5f;
    rt::open_write(2, "run.rpa");
    Captured_Output out;
    run();
    rt::close(2);
    const std::string o = out.out(), s = out.sum(), a = testing::read_file("run.rpa");
    EXPECT_TRUE(has_line(o, " => Generalized S_HKL strain parameters:")) << o;
    EXPECT_TRUE(has_line(s, " =>    S_400       S_004       S_220       S_202")) << s;
    EXPECT_TRUE(has_line(s, "    0.500000    0.000000    0.000000    0.000000")) << s;
    EXPECT_TRUE(has_line(a, "GSTR     0.500000    0.000000    0.000000    0.000000")) << a;
    EXPECT_TRUE(has_line(o, " => Generalized size parameters ==>")) << o;
    EXPECT_TRUE(has_line(s, " => Generalized size parameters ==>")) << s;
}

TEST_F(SizeStrainListings, AdditionalStrainOnlyWithoutAStrainModelLine) {
    struct Case {
        int str, model;
        bool listed;
    };
    // The block needs both conditions: Str at 0 and a high enough model number. Model 9 is listed,
    // while model 8, or model 9 with Str = 1, is not.
    for (const Case& c : {Case{0, 9, true}, Case{1, 9, false}, Case{0, 8, false}}) {
        SetUp();
        Phase_Records[0].Str = c.str;
        Phase_Records[0].Strain_Model = c.model;
        Captured_Output out;
        run();
        EXPECT_EQ(out.out().find(" => Additional strain parameters:") != std::string::npos, c.listed)
            << c.str << " " << c.model;
    }
}

TEST_F(SizeStrainListings, SizeRulesOneRowEach) {
    // A negative Size_Model counts the size rules, as ModS does for shifts. The four rules share
    // the same condition, so their rows differ only through the value from slot 54.
    Phase_Records[0].Size_Model = -4;
    for (int m = 0; m < 4; ++m) Phase_Records[0].Size_Conditions[static_cast<std::size_t>(m)].R = {1, 0, 0, 2, 0};
    slot_value(54) = 12.5f;
    Captured_Output out;
    run();
    const std::string o = out.out();
    EXPECT_EQ(count(o, "   Size-param:"), 4) << o;
    EXPECT_TRUE(has_line(o, "     1.00 H +   0.00 K +   0.00 L =   2.00 n +/-   0.00   Size-param:    12.50000     "
                            "0.00000     0.00000"))
        << o;
}

}  // namespace
}  // namespace korvane
