/*
 * Runs Update_Magnetic_Parameters on a phase with one atom and checks how shifts and variances of
 * the solution reach the moments, the domain populations and the listings. A test binds an atom
 * slot or a population to a refined parameter, gives that parameter a solution, runs the update
 * and compares the results. Values are read back from the atom table, VALX and MAG_MOMENTS, and
 * text from the captured output and summary. Much of this state is global, so tests that use
 * domain sets or vector flags put them back at the end.
 */
#include "cycles/magnetic_update.h"

#include <gtest/gtest.h>

#include <string>

#include "cell/cell_type.h"
#include "cycles/soft_restraints.h"
#include "results_fixture.h"
#include "structure_factors/magnetic_kernel.h"

namespace korvane {
namespace {

using testing::Captured_Output;
using testing::has_line;

class MagneticUpdate : public testing::Results_State {
protected:
    void SetUp() override {
        Results_State::SetUp();
        Phase_Record& r = Phase_Records[0];
        r.Jbt = 1;
        r.Nat = 1;
        // Equal edges and right angles make the modulus of a moment the plain root of the sum of
        // its squared components, which keeps the expected values simple.
        odx::Define_Cell({5, 5, 5}, {90, 90, 90}, r.Cell, 'A');
        add_atom(1, "Fe1", 0.0f, 0.0f, 0.0f, 0.5f, 1.0f);
        // N_t = 1 brings the atom into the update; with N_t = 2, as in
        // NonMagneticAtomsAreLeftAlone, a bound shift has no effect.
        atom(1).N_t = 1;
    }
    // Nat is read at the time of the call, so a test may change the phase record up to that point.
    // Pass spherical as true when the moment slots hold a modulus and angles.
    void run(bool spherical = false) {
        Update_Magnetic_Parameters(Phase_Records[0].Nat, 1, 0, N_JPOUT, spherical, true, true, Par_Stored);
    }
};

TEST_F(MagneticUpdate, RangeRulesOfTheMomentSlots) {
    struct Case {
        const char* what;
        // slot counts from 1, so slot 12 is Atom_Parameter_Table[11].
        int jbt, slot;
        bool spherical;
        float start, shift, expected;
    };
    // Angles and phases lose whole turns and keep their sign: 350 + 20 = 370 becomes 10, and -1 -
    // 0.25 = -1.25 becomes -0.25. A modulus too close to zero is replaced by +0.001 whatever its
    // sign: 0.001 - 0.0006 = 0.0004 and 0 - 0.0004 = -0.0004 both end there.
    const Case cases[] = {
        {"magnetic phase wrapped into (-1, 1)", 1, 12, false, 1.0f, 0.25f, 0.25f},
        {"negative magnetic phase", 1, 12, false, -1.0f, -0.25f, -0.25f},
        {"spherical angle above 360", -1, 7, true, 350.0f, 20.0f, 10.0f},
        {"spherical angle below -360", -1, 7, true, -350.0f, -20.0f, -10.0f},
        {"small modulus of a negative-code phase", -1, 6, true, 0.001f, -0.0006f, 0.001f},
        {"negative small modulus too", -1, 6, true, 0.0f, -0.0004f, 0.001f},
    };
    for (const Case& c : cases) {
        // The cases share one test object, so the set-up is run again before each of them.
        SetUp();
        Phase_Records[0].Jbt = c.jbt;
        atom(1).Atom_Parameter_Table[static_cast<std::size_t>(c.slot - 1)] = c.start;
        bind_atom(1, c.slot, 1, 1.0f);
        solution(1, c.shift, 0.0001f);
        Captured_Output out;
        run(c.spherical);
        EXPECT_NEAR(atom(1).Atom_Parameter_Table[static_cast<std::size_t>(c.slot - 1)], c.expected, 1e-4f) << c.what;
        // VALX must hold the value after wrapping or raising, not the raw sum, or it would
        // disagree with the atom.
        EXPECT_NEAR(VALX[1], c.expected, 1e-4f) << c.what;
    }
}

TEST_F(MagneticUpdate, CrystallographicComponentsWithTheModulusAndItsDeviation) {
    atom(1).Atom_Parameter_Table[7] = 2.0f;  // Rz
    bind_atom(1, 8, 1, 1.0f);
    // The last argument is a variance: 0.0625 gives a deviation of 0.25. The summary writes it in
    // units of the last digit shown, hence 2.000(250) for the component and 2.0000(2500) for the
    // modulus.
    solution(1, 0.0f, 0.0625f);
    Run_Flags.Rpa = 1;
    // The unit has to be open before the run that writes the MOMR and SIGM lines, and closed
    // before the file is read back.
    rt::open_write(2, "run.rpa");
    Captured_Output out;
    run();
    rt::close(2);
    const std::string o = out.out(), s = out.sum(), a = testing::read_file("run.rpa");
    EXPECT_TRUE(has_line(s, " Fe1      0.000(  0)   0.000(  0)   2.000(250)    2.0000(2500)    0.0000(   0)")) << s;
    EXPECT_TRUE(has_line(o, " Fe1       0.000  0.000  0.000   0.000  0.000  0.000   2.000  0.000  0.250   2.0000   0.2500  "
                            "0.0000 0.0000 0.0000"))
        << o;
    EXPECT_TRUE(has_line(a, "MOMR Fe1      0.00000   0.00000   2.00000   2.00000   0.00000")) << a;
    EXPECT_TRUE(has_line(a, "SIGM        0.00000   0.00000   0.25000   0.25000   0.00000")) << a;
    ASSERT_EQ(MAG_MOMENTS[0].size(), 1u);
    EXPECT_FLOAT_EQ(MAG_MOMENTS[0][0].Moment[2], 2.0f);
}

TEST_F(MagneticUpdate, LargeModulusDeviationIsListedCapped) {
    atom(1).Atom_Parameter_Table[7] = 1.0f;
    bind_atom(1, 8, 1, 1.0f);
    solution(1, 0.0f, 0.9025f);  // sM = 0.95
    Captured_Output out;
    run();
    // In units of the fourth decimal 0.95 is 9500, yet 9999 is listed, so the cap already applies
    // below 9999.
    EXPECT_NE(out.sum().find("1.0000(9999)"), std::string::npos) << out.sum();
}

TEST_F(MagneticUpdate, NonMagneticAtomsAreLeftAlone) {
    atom(1).N_t = 2;
    atom(1).Atom_Parameter_Table[7] = 2.0f;
    bind_atom(1, 8, 1, 1.0f);
    solution(1, 0.5f, 0.01f);
    Captured_Output out;
    run();
    EXPECT_FLOAT_EQ(atom(1).Atom_Parameter_Table[7], 2.0f);
}

TEST_F(MagneticUpdate, LastDomainPopulationIsTheComplement) {
    Phase_Records[0].Domain_Set_Number = 1;
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    d = Magnetic_Domain_Set{};
    d.Domain_Count = 2;
    d.Population[0][0] = 0.6f;
    d.Population[1][0] = 0.4f;
    d.Parameter_Number[0][0] = 2.0f;
    d.Code[0][0] = 1.0f;
    // The last domain is bound as well, but its own shift of 0.3 is not used: 0.6 + 0.1 = 0.7
    // leaves 1 - 0.7 = 0.3, where 0.4 + 0.3 would give 0.7.
    d.Parameter_Number[1][0] = 3.0f;
    d.Code[1][0] = 1.0f;
    solution(2, 0.1f, 0.0f);
    solution(3, 0.3f, 0.0f);
    Captured_Output out;
    run();
    EXPECT_NEAR(d.Population[0][0], 0.7f, 1e-6f);
    EXPECT_NEAR(d.Population[1][0], 0.3f, 1e-6f);
    EXPECT_TRUE(has_line(out.out(), "      Domain # 1 Pop:     0.70000     0.10000     0.00000")) << out.out();
    // With chirality the last chirality population closes the sum.
    d.Two_Populations = true;
    // The first index is the domain and the second the chirality. The 0.9 given to the last entry
    // is overwritten by 1 - 0.6 = 0.4, and clearing the parameter numbers keeps the other three
    // unshifted.
    d.Population = {};
    d.Population[0] = {0.2f, 0.3f};
    d.Population[1] = {0.1f, 0.9f};
    d.Parameter_Number = {};
    Captured_Output again;
    run();
    EXPECT_NEAR(d.Population[1][1], 1.0f - 0.2f - 0.1f - 0.3f, 1e-6f);
    Phase_Records[0].Domain_Set_Number = 0;
    d = Magnetic_Domain_Set{};
}

TEST_F(MagneticUpdate, PopulationWithANegativeMultiplierIsNotStored) {
    Phase_Records[0].Domain_Set_Number = 1;
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    d = Magnetic_Domain_Set{};
    d.Domain_Count = 3;
    d.Population[0][0] = 0.5f;
    d.Population[1][0] = 0.3f;
    d.Parameter_Number[0][0] = 2.0f;
    // The multiplier turns the shift of 0.1 into -0.1, so 0.5 becomes 0.4. The deviation,
    // sqrt(0.0004) = 0.02, is listed without the sign.
    d.Code[0][0] = -1.0f;
    solution(2, 0.1f, 0.0004f);
    // A marker that no update could produce here, so finding 9 afterwards proves that VALX was not
    // written.
    VALX[2] = 9.0f;
    Captured_Output out;
    run();
    EXPECT_NEAR(d.Population[0][0], 0.4f, 1e-6f);
    EXPECT_NEAR(d.Population[2][0], 0.3f, 1e-6f);  // 1 - 0.4 - 0.3
    EXPECT_FLOAT_EQ(VALX[2], 9.0f);
    EXPECT_TRUE(has_line(out.out(), "      Domain # 1 Pop:     0.40000    -0.10000     0.02000")) << out.out();
    // Unrefined populations list no shift and no sigma, in both listings.
    EXPECT_TRUE(has_line(out.out(), "      Domain # 2 Pop:     0.30000     0.00000     0.00000")) << out.out();
    EXPECT_TRUE(has_line(out.sum(), "      Domain # 1 Pop:     0.40000     0.02000")) << out.sum();
    Phase_Records[0].Domain_Set_Number = 0;
    d = Magnetic_Domain_Set{};
}

TEST_F(MagneticUpdate, MomentRestraintSummaryWithNoRestraintApplied) {
    Phase_Records[0].Mom = 1;
    // With a count of zero, the mean, the ratio and the rms would all be 0 / 0; each has to be
    // listed as 0 instead of NaN.
    Soft_Restraint_Results[0].Moments = {};
    Sum_WRes = 0.0f;  // nor weighted residuals: the ratio is still 0
    Captured_Output out;
    run();
    const std::string o = out.out();
    EXPECT_TRUE(has_line(o, " => Restraints(mag):")) << o;
    EXPECT_TRUE(has_line(o, "         Sum{W(Mobs-Mcal)**2}/ 0 =    0.00" + std::string(8, ' ') + " SM/S2 =     0.00000"))
        << o;
    EXPECT_TRUE(has_line(o, "   Rms=Sqrt{Sum[Mobs-Mcal]**2/ 0}=    0.0000")) << o;
}

TEST_F(MagneticUpdate, MomentRestraintRatioWithoutWeightedResiduals) {
    Phase_Records[0].Mom = 1;
    // The count, the weighted mean and the rms appear in the listing as they are given here.
    // Unlike the 0 / 0 of the test before, a positive sum over zero is shown as Infinity.
    Soft_Restraint_Results[0].Moments = {2, 1.5f, 0.25f};
    GLOBAL_CHI_2 = 2.0f;
    Sum_WRes = 0.0f;  // SM = 6 over S2 = 0: the ratio is infinite
    Captured_Output out;
    run();
    for (const std::string& text : {out.out(), out.sum()}) {
        EXPECT_TRUE(has_line(text, "         Sum{W(Mobs-Mcal)**2}/ 2 =    1.50" + std::string(8, ' ') +
                                       " SM/S2 =    Infinity"))
            << text;
        EXPECT_TRUE(has_line(text, "   Rms=Sqrt{Sum[Mobs-Mcal]**2/ 2}=    0.2500")) << text;
    }
}

TEST_F(MagneticUpdate, MagnetisationOfACombinedPhaseAveragesTheOperators) {
    Phase_Record& r = Phase_Records[0];
    r.Jbt = 10;
    r.Isy = 2;
    r.MagMat = 1;
    atom(1).Atom_Parameter_Table[7] = 2.0f;
    r.Magnetic_Group.Multip = 2;
    r.Magnetic_Group.Operators.assign(2, {});
    r.Magnetic_Group.Operators[0].Rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // A twofold rotation about z: both operators keep the moment (0, 0, 2), so the sum is 4 and
    // the average over Multip = 2 is 2. Components along x or y would cancel.
    r.Magnetic_Group.Operators[1].Rot = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
    Captured_Output out;
    run();
    const std::string o = out.out(), s = out.sum();
    for (const std::string& text : {o, s}) {
        EXPECT_TRUE(has_line(text, " => Vector Magnetization per unit cell:   0.000( 0.000)    0.000( 0.000)    2.000( "
                                   "0.000)"))
            << text;
        EXPECT_TRUE(has_line(text, " => Module of Magnetization per unit cell:   2.000( 0.000)")) << text;
    }
    // No operator: no magnetisation lines.
    r.Magnetic_Group.Multip = 0;
    // Operators still holds two entries, so it is Multip that decides whether the lines are
    // written.
    Captured_Output none;
    run();
    EXPECT_EQ(none.sum().find("Magnetization"), std::string::npos);
}

TEST_F(MagneticUpdate, SphericalMomentGivesItsCrystallographicComponents) {
    Phase_Records[0].Jbt = -1;
    atom(1).Atom_Parameter_Table[5] = 3.0f;   // Rm
    atom(1).Atom_Parameter_Table[6] = 0.0f;   // phi
    atom(1).Atom_Parameter_Table[7] = 90.0f;  // theta: along x
    Captured_Output out;
    run(true);
    ASSERT_EQ(MAG_MOMENTS[0].size(), 1u);
    // x = 3 sin(90) cos(0) = 3 and z = 3 cos(90) = 0. The comparison has a tolerance because the
    // cosine of 90 degrees, taken in radians, need not come out as exactly zero.
    EXPECT_NEAR(MAG_MOMENTS[0][0].Moment[0], 3.0f, 1e-5f);
    EXPECT_NEAR(MAG_MOMENTS[0][0].Moment[2], 0.0f, 1e-5f);
    // The second summary line carries the components along a, b, c.
    EXPECT_NE(out.sum().find("\n         3.000( 0.000)"), std::string::npos) << out.sum();
}

TEST_F(MagneticUpdate, ImaginaryComponentsFollowThePhaseExtrasAndTheVector) {
    struct Case {
        const char* what;
        int extras, vek;
        bool pairs, equivalent_entry_2, listed;
    };
    // Only entry 2 is ever flagged, so each result shows which entry was looked up. With Nvk = 4,
    // index -1 reads entry 1 + 1 = 2 without pairs, which hides the lines, but entry 4 / 2 + 1 = 3
    // with pairs, which is clear and lets them through.
    const Case cases[] = {
        {"imaginary lines of the phase", 2, 1, false, false, true},
        {"form-factor lines instead", 3, 1, false, false, false},
        {"no vector", 2, 0, false, false, true},
        {"vector equivalent to its opposite", 2, 2, false, true, false},
        {"negative index without pairs: entry |v| + 1", 2, -1, false, true, false},
        {"negative index with pairs: entry Nvk/2 + |v|", 2, -1, true, true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        Phase_Records[0].Nvk = 4;
        Phase_Records[0].Minus_K_Flag = c.pairs ? "Y" : "N";
        K_Equivalent_Flags[0].fill(false);
        K_Equivalent_Flags[0][2] = c.equivalent_entry_2;
        PHASE_ATOM_EXTRAS(1) = c.extras;
        atom(1).Vek[0] = c.vek;
        atom(1).Atom_Parameter_Table[7] = 2.0f;   // Rz
        atom(1).Atom_Parameter_Table[8] = 0.5f;   // Ix
        Captured_Output out;
        run();
        EXPECT_EQ(out.out().find("-> Imaginary components") != std::string::npos, c.listed) << c.what << out.out();
        EXPECT_EQ(out.sum().find("-> Imag. components") != std::string::npos, c.listed) << c.what;
        if (c.listed) {
            EXPECT_TRUE(has_line(out.sum(), "        0.500(  0)   0.000(  0)   0.000(  0)    0.5000(   0)-> Imag. components"))
                << c.what << out.sum();
        }
    }
    // Clears the entry that the last case set in the global flags.
    K_Equivalent_Flags[0].fill(false);
}

TEST_F(MagneticUpdate, HelicalAnglesWrapButNotTheirPhase) {
    Phase_Record& r = Phase_Records[0];
    r.Jbt = -1;
    r.Hel = 2;
    atom(1).Atom_Parameter_Table[6] = 0.5f;     // Mi
    atom(1).Atom_Parameter_Table[8] = 350.0f;   // Phi
    atom(1).Atom_Parameter_Table[11] = 1.0f;    // Phas
    // Slots 9 and 12 are the table entries [8] and [11] filled above: the angle follows parameter
    // 1 and the phase parameter 2.
    bind_atom(1, 9, 1, 1.0f);
    bind_atom(1, 12, 2, 1.0f);
    solution(1, 20.0f, 0.0f);
    solution(2, 0.25f, 0.0f);
    Captured_Output out;
    run(true);
    EXPECT_NEAR(atom(1).Atom_Parameter_Table[8], 10.0f, 1e-4f);
    // 1 + 0.25 stays 1.25 here, while slot 12 of the phase with Jbt = 1 in
    // RangeRulesOfTheMomentSlots is wrapped to 0.25.
    EXPECT_NEAR(atom(1).Atom_Parameter_Table[11], 1.25f, 1e-6f);
    EXPECT_FLOAT_EQ(atom(1).Atom_Parameter_Table[5], 1.0e-4f);  // Mr raised from 0
}

TEST_F(MagneticUpdate, NegativeMultiplierUpdatesWithoutStoring) {
    atom(1).Atom_Parameter_Table[7] = 1.0f;
    bind_atom(1, 8, 1, -1.0f);
    solution(1, 0.5f, 0.01f);
    VALX[1] = 7.0f;
    Captured_Output out;
    run();
    EXPECT_FLOAT_EQ(atom(1).Atom_Parameter_Table[7], 0.5f);
    EXPECT_FLOAT_EQ(VALX[1], 7.0f);
    // Par_Stored may be too short to hold parameter 1, so its size is tested before entry 0 is
    // read.
    EXPECT_TRUE(Par_Stored.size() < 1 || !Par_Stored[0]);
    EXPECT_TRUE(has_line(out.out(), " Fe1       0.000  0.000  0.000   0.000  0.000  0.000   0.500 -0.500  0.100   0.5000   "
                                    "0.1000  0.0000 0.0000 0.0000"))
        << out.out();
    // A moment shifted to zero lists a null modulus with a null deviation.
    solution(1, 0.5f, 0.01f);
    // The second run starts from the 0.5 left by the first and takes off another 0.5. At a modulus
    // of zero the deviation is listed as 0, although the component itself still has one of 0.1.
    Captured_Output zero;
    run();
    EXPECT_NE(zero.sum().find("    0.0000(   0)    0.0000(   0)"), std::string::npos) << zero.sum();
}


TEST_F(MagneticUpdate, BasisFunctionCoefficientsRoundTheirSigmas) {
    Phase_Record& r = Phase_Records[0];
    r.Isy = -2;
    r.N_Bas = 2;
    // Index 1 is the second coefficient, so the header must read C2:1 while C1 keeps 0.
    r.Ci_Kind[1] = 1;
    atom(1).Atom_Parameter_Table[5] = 0.6f;
    bind_atom(1, 6, 1, 1.0f);
    solution(1, 0.0f, 2.56e-8f);  // sigma 0.00016: 1.6 ten-thousandths
    Captured_Output out;
    run();
    const std::string s = out.sum();
    EXPECT_TRUE(has_line(s, "        C1:0    C2:1  ")) << s;
    // The deviation is rounded to the nearest unit, 1.6 to 2; truncation would list 1. C3 is
    // listed as zero even though N_Bas is 2.
    EXPECT_TRUE(has_line(s, "   Fe1    C1=   0.6000(   2) C2=   0.0000(   0) C3=   0.0000(   0)")) << s;
    EXPECT_TRUE(has_line(s, "          Phase/2pi=   0.0000(   0)")) << s;
}

}  // namespace
}  // namespace korvane
