/*
 * Runs Cycle_Results on small hand-made phases and patterns and checks both of its effects: the
 * shifts written back to the parameter records and the text of the listings. A test fills the
 * records, binds slots to parameter numbers, gives each parameter a shift and a variance through
 * solution(), and then calls the routine inside a Captured_Output. The text is compared whole
 * lines at a time in most places, so blanks and column widths count. Cycle_Results changes the
 * globals it reads, so a second call in the same test starts from the values the first one left.
 */
#include "cycles/cycle_results.h"

#include "cell/cell_type.h"
#include "control_file/refinement_codes.h"
#include "spacegroups/set_spacegroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cycles/profile_update.h"
#include "cycles/soft_restraints.h"
#include "results_fixture.h"
#include "runtime/channels.h"

namespace korvane {
namespace {

using testing::Captured_Output;
using testing::has_line;

// Adds a two-atom phase to the shared state of Results_State, for the tests that need shifts but
// no special kind of phase.
class CycleResults : public testing::Results_State {
protected:
    // One parameter drives two slots with opposite multipliers, and R_at halves each atom shift.
    // The variances given to solution() are squares of the sigmas, and most numbers are binary
    // fractions, so that sums come out exact.
    void two_atoms() {
        Run_Flags.R_at = 0.5f;
        Phase_Records[0].Nat = 2;
        // The shared x: -1 on the first atom, +1 on the second; B and occupancy on Si2.
        add_atom(1, "Si1", 0.5f, 0.0f, 0.0f, 0.5f, 1.0f);
        add_atom(2, "Si2", 0.25f, 0.0f, 0.0f, 0.5f, 1.0f);
        bind_atom(1, 1, 1, -1.0f);
        bind_atom(2, 1, 1, 1.0f);
        bind_atom(2, 4, 2, 1.0f);
        bind_atom(2, 5, 3, 1.0f);
        solution(1, 0.125f, 0.0009765625f);  // sigma 0.03125
        solution(2, 0.25f, 0.0625f);         // sigma 0.25
        solution(3, 0.0f, 1.44f);            // sigma 1.2
    }
};

TEST_F(CycleResults, AtomShiftsLandInTheirSlotsWithMultipliersAndRelaxation) {
    two_atoms();
    Captured_Output out;
    Cycle_Results(1, 0, {});
    // The shift of 0.125 is halved to 0.0625 and then takes the sign of the multiplier: 0.5 -
    // 0.0625 for Si1 and 0.25 + 0.0625 for Si2. B follows the same way, 0.5 + 0.25 x 0.5 = 0.625.
    EXPECT_FLOAT_EQ(atom(1).Atom_Parameter_Table[0], 0.4375f);
    EXPECT_FLOAT_EQ(atom(2).Atom_Parameter_Table[0], 0.3125f);
    EXPECT_FLOAT_EQ(atom(2).Atom_Parameter_Table[3], 0.625f);
    // The shared parameter is recorded from the slot with the positive multiplier.
    EXPECT_FLOAT_EQ(VALX[1], 0.3125f);
    // DVX counts parameters from 0, but VALX and SVALX from 1, so DVX[0] and VALX[1] belong to the
    // same parameter. The shift kept here is the relaxed one.
    EXPECT_FLOAT_EQ(DVX[0], 0.0625f);
    EXPECT_FLOAT_EQ(SVALX[1], 0.03125f);
    // The occupancy's sigma of 1.2 is listed as 0.999999 but kept whole.
    EXPECT_FLOAT_EQ(SVALX[3], 1.2f);
    // Closing puts the buffered text into the files before they are read; the destructor closes
    // the units once more.
    out.close();
    const std::string o = testing::read_file("run.out"), s = testing::read_file("run.sum");
    // Each quantity takes three columns: value, shift and sigma. The negative shift fills its
    // column, which is why no blank stands before it.
    EXPECT_TRUE(has_line(o, " Si1      0.43750-0.06250 0.03125  0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  "
                            "0.50000 0.00000 0.00000  1.00000 0.00000 0.00000"))
        << o;
    EXPECT_TRUE(has_line(o, " Si2      0.31250 0.06250 0.03125  0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  "
                            "0.62500 0.12500 0.25000  1.00000 0.00000 1.00000"))
        << o;
    // In the summary a sigma is given in units of the last printed digit: 0.03125 at five decimals
    // is 3125, 0.25 at three is 250, and the capped occupancy sigma is cut to 999.
    EXPECT_TRUE(has_line(s, " Si1     0.43750(3125)  0.00000(   0)  0.00000(   0)  0.500(  0)  1.000(  0)    1")) << s;
    EXPECT_TRUE(has_line(s, " Si2     0.31250(3125)  0.00000(   0)  0.00000(   0)  0.625(250)  1.000(999)    1")) << s;
}

TEST_F(CycleResults, HeadersOfTheCycleAndThePhase) {
    two_atoms();
    NREFL[0][0] = 12;
    // Any value that differs from the first wavelength makes this a two-wavelength pattern.
    Pattern_Records[0].Lambda2 = 1.5444f;
    Captured_Output out;
    Cycle_Results(1, 0, {});
    out.close();
    const std::string o = testing::read_file("run.out"), s = testing::read_file("run.sum");
    EXPECT_TRUE(has_line(o, " " + std::string(120, '+'))) << o;
    EXPECT_TRUE(has_line(o, " => CYCLE No.:    1")) << o;
    // The name is padded to 70 characters here and to 40 in the summary, where the symbol takes
    // another 20. Those trailing blanks are part of the line that has_line compares.
    EXPECT_TRUE(has_line(o, " => Phase  1 Name: Silicon" + std::string(63, ' '))) << o;
    EXPECT_TRUE(has_line(s, " => No. of fitted parameters:   20")) << s;
    EXPECT_TRUE(has_line(s, " => Phase No.  1 Silicon" + std::string(33, ' ') + "F d -3 m" + std::string(12, ' ')))
        << s;
    // Two wavelengths: the reflection count carries "/2".
    EXPECT_TRUE(has_line(s, " =>  No. of reflections for pattern#:   1:    12/2")) << s;
}

// The heading carries the phase's own symbol, also for a magnetic phase given by operators
// whose group (built from them) is another one.
TEST_F(CycleResults, PhaseHeadingShowsThePhaseSymbolAsGiven) {
    two_atoms();
    Phase_Record& r = Phase_Records[0];
    r.Jbt = 1;
    r.Isy = 1;
    r.Magnetic_Group_Block = false;
    r.Space_Group_Symbol = "P -1";
    // Two different symbols, so that the heading shows which record it was taken from.
    r.Space_Group.SPG_Symb = "P 1";
    Captured_Output out;
    Cycle_Results(1, 0, {});
    out.close();
    const std::string s = testing::read_file("run.sum");
    EXPECT_TRUE(has_line(s, " => Phase No.  1 Silicon" + std::string(33, ' ') + "P -1" + std::string(16, ' '))) << s;
}

TEST_F(CycleResults, ShortOutputListsOnlyTheLastCycleButUpdatesEveryCycle) {
    two_atoms();
    Run_Flags.NCY = 3;
    Run_Flags.Sho = 1;
    {
        // The block ends the capture before the next one opens the same units and files.
        Captured_Output out;
        Cycle_Results(1, 0, {});
        // Cycle 1 of 3 is not the last, so with Sho set both listings stay empty; the check after
        // the block shows that the shift was applied all the same.
        EXPECT_EQ(out.out(), "");
        EXPECT_EQ(out.sum(), "");
    }
    EXPECT_FLOAT_EQ(atom(2).Atom_Parameter_Table[0], 0.3125f);
    // The convergence pass on an earlier cycle is a last one.
    Captured_Output out;
    // The second argument, 123 here and 0 in the other tests, reports convergence. It makes cycle
    // 2 of 3 count as the last one and turns the listing on.
    Cycle_Results(2, 123, {});
    const std::string o = out.out(), s = out.sum(), log = out.log();
    EXPECT_TRUE(has_line(o, " =>  Convergence reached at this CYCLE !!!!")) << o;
    EXPECT_TRUE(has_line(o, " =>  Parameter shifts set to zero")) << o;
    EXPECT_TRUE(has_line(s, " ==> RESULTS OF REFINEMENT:")) << s;
    EXPECT_NE(log.find("Convergence reached at this CYCLE !!!!: CYCLE No."), std::string::npos) << log;
}

TEST_F(CycleResults, PhaseWithoutUsedPatternIsLeftAlone) {
    two_atoms();
    // The solution still holds shifts for this phase, so an unchanged x of 0.25 shows that the
    // phase was passed over and not merely left out of the listing.
    Phase_Inactive[0] = true;
    Captured_Output out;
    Cycle_Results(1, 0, {});
    EXPECT_FLOAT_EQ(atom(2).Atom_Parameter_Table[0], 0.25f);
    EXPECT_EQ(out.out().find("Phase"), std::string::npos);
}

TEST_F(CycleResults, LayeredPhaseListsTheLayerCoordinateInAngstrom) {
    Run_Flags.Rpa = 1;
    Phase_Records[0].Nat = 1;
    Phase_Records[0].Layer_Axis = 3;
    // The factor is c of the phase's cell (set by the reader from the cell line), not the
    // cell of the phase on a pattern.
    odx::Define_Cell({5, 5, 20}, {90, 90, 90}, Phase_Records[0].Cell, 'A');
    // A c of 10 on the pattern against 20 on the phase: a factor taken from the wrong cell would
    // list 0.25 as 2.5 and not as 5.
    Phase_Records[0].Pattern[0].Phase_Pattern_Cell = {5, 5, 10, 90, 90, 90};
    add_atom(1, "O1", 0.0f, 0.0f, 0.25f, 1.0f, 1.0f);
    // Captured_Output opens units 7, 8 and 40 only, so a test that wants the archive opens unit 2
    // itself and closes it before reading.
    rt::open_write(2, "run.rpa");
    Captured_Output out;
    Cycle_Results(1, 0, {});
    rt::close(2);
    out.close();
    const std::string o = testing::read_file("run.out"), s = testing::read_file("run.sum");
    const std::string a = testing::read_file("run.rpa");
    EXPECT_NE(o.find(" O1       0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  5.00000"), std::string::npos) << o;
    EXPECT_NE(s.find(" O1      0.00000(   0)  0.00000(   0)  5.00000(   0)"), std::string::npos) << s;
    // The archive keeps z as the fraction 0.25; only the two listings turn it into a length.
    EXPECT_TRUE(has_line(a, "ATOM O1       0.00000   0.00000   0.25000   1.00000   1.00000  0  0    0")) << a;
    EXPECT_TRUE(has_line(a, "PHAS1 Silicon" + std::string(23, ' '))) << a;
    EXPECT_TRUE(has_line(a, "COND    0   0   0   0")) << a;
}

// A layered rigid-body phase (layer axis c = 20): with the angles held in radians the
// listing shows Xo12-Zo14 as held and only the summary scales Zo14 by c; with the angles
// in degrees both scale it.
TEST_F(CycleResults, LayeredRigidBodyPositionsTakeTheLayerFactor) {
    struct Case {
        int unit_flag;
        std::string out, sum;
    };
    // The stored position is 0.25 in both cases, and 0.25 x 20 = 5. With flag 0 the listing shows
    // 0.25 and the summary 5; with flag 1 both show 5.
    const Case cases[] = {
        {0, "         0.100000  0.000000  0.000000  0.200000  0.000000  0.000000  0.250000  0.000000  0.000000",
         " R1       1.50000   0.00000   0.00000   0.10000   0.20000   5.00000"},
        {1, "         0.100000  0.000000  0.000000  0.200000  0.000000  0.000000  5.000000  0.000000  0.000000",
         "          0.10000   0.00000   0.20000   0.00000   5.00000   0.00000     0.000     0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit_flag);
        Phase_Records[0].Jbt = 4;
        Phase_Records[0].Nat = 1;
        Phase_Records[0].Layer_Axis = 3;
        Atom_Line_Level[0] = 1;
        odx::Define_Cell({5, 5, 20}, {90, 90, 90}, Phase_Records[0].Cell, 'A');
        Phase_Records[0].Pattern[0].Phase_Pattern_Cell = {5, 5, 20, 90, 90, 90};
        add_atom(1, "R1", 0.0f, 0.0f, 0.0f, 0.5f, 1.0f);
        atom(1).N_t = 0;
        atom(1).Mag[0] = 0;
        // This flag tells whether the angles are in radians (0) or in degrees (1), and so which of
        // the two listings is scaled.
        atom(1).Vek[0] = c.unit_flag;
        auto& slot = atom(1).Atom_Parameter_Table;
        // Indices count from 0: 11 to 13 are table slots 12 to 14, the three positions that the
        // expected lines show as 0.1, 0.2 and 0.25.
        slot[8] = 1.5f;
        slot[11] = 0.1f;
        slot[12] = 0.2f;
        slot[13] = 0.25f;
        Captured_Output out;
        Cycle_Results(1, 0, {});
        out.close();
        const std::string o = testing::read_file("run.out"), s = testing::read_file("run.sum");
        EXPECT_TRUE(has_line(o, c.out)) << o;
        EXPECT_NE(s.find(c.sum), std::string::npos) << s;
    }
}

// The shifts lie on either side of the limit of 10. 10.5 is refused, so its slot stays at 2 and
// its sigma becomes 0, while 9.5 in the neighbouring slot goes through and gives 12.5.
TEST_F(CycleResults, CrazyFormFactorShiftIsDiscardedSlotBySlot) {
    Phase_Records[0].Nat = 1;
    Atom_Line_Level[0] = 3;
    add_atom(1, "Fe1", 0.0f, 0.0f, 0.0f, 0.3f, 1.0f);
    atom(1).Atom_Parameter_Table[18] = 2.0f;
    atom(1).Atom_Parameter_Table[19] = 3.0f;
    bind_atom(1, 19, 4, 1.0f);
    bind_atom(1, 20, 5, 1.0f);
    solution(4, 10.5f, 0.01f);
    solution(5, 9.5f, 0.01f);
    Captured_Output out;
    Cycle_Results(1, 0, {});
    EXPECT_FLOAT_EQ(atom(1).Atom_Parameter_Table[18], 2.0f);
    EXPECT_FLOAT_EQ(atom(1).Atom_Parameter_Table[19], 12.5f);
    EXPECT_FLOAT_EQ(VALX[4], 2.0f);
    EXPECT_FLOAT_EQ(SVALX[4], 0.0f);
    const std::string log = out.log(), o = out.out();
    std::size_t n = 0;
    // Counts the warnings in the log, since a plain search would not notice a second one for the
    // slot that was accepted.
    for (std::size_t at = log.find("crazy variation"); at != std::string::npos; at = log.find("crazy variation", at + 1))
        ++n;
    EXPECT_EQ(n, 1u) << log;
    EXPECT_TRUE(has_line(o, " ----> Warning! Some form-factor parameter is undergoing a crazy variation!")) << o;
}

TEST_F(CycleResults, DistanceRestraintBlockAndSummary) {
    Phase_Records[0].Dis = 1;
    Distance_Restraint d;
    d.Label_1 = "Si1";
    d.Label_2 = "O1";
    d.Distance = 1.5f;
    d.Sigma = 0.03125f;
    Phase_Records[0].Distance_Restraints = {d};
    // The calculated distance and the sums are set by hand, because Cycle_Results only lists them.
    // The last column is (1.5 - 1.5625) / 0.03125 = -2.
    Soft_Restraint_Results[0].Distance_Calc = {1.5625f};
    Soft_Restraint_Results[0].Distances = {1, 4.0f, 0.02f};
    Captured_Output out;
    Cycle_Results(1, 0, {});
    const std::string o = out.out();
    EXPECT_TRUE(has_line(o, " => Distance  restraints:      Dobs     Dcalc  diff/sigma")) << o;
    EXPECT_TRUE(has_line(o, "    (Si1    - O1    ):          1.50000   1.56250    -2.00000")) << o;
    EXPECT_TRUE(has_line(o, "         Sum{W(Dobs-Dcal)**2}/  1 =    4.00" + std::string(8, ' ') + " SM/S2 =     0.04000")) << o;
    EXPECT_TRUE(has_line(o, "   Rms=Sqrt{Sum[Dobs-Dcal]**2/  1}=    0.0200")) << o;
    // These results are set outside the helpers of the fixture, so they are cleared here for the
    // tests that follow.
    Soft_Restraint_Results[0] = {};
}

// ---- Global parameters of a pattern and the closing steps

TEST_F(CycleResults, ZeroPointAndShiftParametersAreUpdatedAndListed) {
    global(1) = 0.01f;
    bind_global(1, 1, 1.0f);
    solution(1, 0.015625f, 0.0009765625f);
    std::vector<int> reliability;
    // The closing calculations are passed in as callbacks. The tests that hand over an empty set
    // rely on a missing callback being skipped; here they record how they are called.
    Cycle_Result_Calls calls;
    calls.reliability_factors = [&](int p, bool list, bool last, int cycle, std::string_view tag) {
        reliability.push_back(p);
        // The only cycle of the run is both listed and last.
        EXPECT_TRUE(list && last);
        EXPECT_EQ(cycle, 1);
        EXPECT_EQ(tag, "L.S.");
    };
    int bragg = 0;
    calls.bragg_r_factors = [&](bool, int) { ++bragg; };
    Captured_Output out;
    Cycle_Results(1, 0, calls);
    // 0.01 + 0.015625, taken without relaxation; the listing rounds it to 0.0256, and the sigma is
    // the root of the variance, 0.03125.
    EXPECT_FLOAT_EQ(global(1), 0.025625f);
    EXPECT_EQ(reliability, std::vector<int>{1});
    EXPECT_EQ(bragg, 1);
    const std::string o = out.out(), s = out.sum();
    EXPECT_TRUE(has_line(o, " ==> GLOBAL PARAMETERS FOR PATTERN#  1")) << o;
    EXPECT_TRUE(has_line(o, " => Zero-point:     0.0256    0.0156    0.0312")) << o;
    EXPECT_TRUE(has_line(s, " => Zero-point:     0.0256    0.0312")) << s;
    EXPECT_TRUE(has_line(o, " => Cos( theta)-shift parameter :   0.0000  0.0000  0.0000")) << o;
    EXPECT_TRUE(has_line(o, " => Global user-weigthed Chi2 (Bragg contrib.):   1.00    ")) << o;
}

TEST_F(CycleResults, MicroabsorptionGuardRestoresOneNegativeParameterPerCycle) {
    Pattern_Records[0].MORE = 1;
    Run_Flags.R_gl = 1.0f;
    global(10) = 0.95f;
    global(11) = 0.1f;
    global(12) = 0.1f;
    bind_global(10, 1, 1.0f);
    bind_global(11, 2, 1.0f);
    bind_global(12, 3, 1.0f);
    solution(1, 0.1f, 0.0001f);
    solution(2, -0.2f, 0.0001f);
    solution(3, -0.3f, 0.0001f);
    Captured_Output out;
    Cycle_Results(1, 0, {});
    EXPECT_NEAR(global(10), 0.95f, 1e-6f);
    // A restored parameter also has its code changed from 1 to 0.5, so the code tells which ones
    // were caught; the third keeps 1.
    EXPECT_FLOAT_EQ(Pattern_Records[0].Global_Codes[9], 0.5f);
    EXPECT_NEAR(global(11), 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(Pattern_Records[0].Global_Codes[10], 0.5f);
    EXPECT_NEAR(global(12), -0.2f, 1e-6f);  // only one negative one per cycle
    EXPECT_FLOAT_EQ(Pattern_Records[0].Global_Codes[11], 1.0f);
    const std::string log = out.log(), o = out.out();
    EXPECT_NE(log.find("Microabsorption parameter P0 > 1, fixed to previous value !"), std::string::npos) << log;
    EXPECT_TRUE(has_line(o, " ----> Warning! Some microabsorption parameter is negative!")) << o;
}

TEST_F(CycleResults, TransformedBackgroundBoundsResetTheValueNotVALX) {
    Pattern_Records[0].Nba = 1;
    global(16) = 0.05f;
    bind_global(16, 4, 1.0f);
    solution(4, 0.1f, 0.0001f);
    Captured_Output out;
    Cycle_Results(1, 0, {});
    // 0.05 + 0.1 gives 0.15, which is recorded in VALX before the bound resets the parameter
    // itself to 0. The two therefore differ after the call.
    EXPECT_FLOAT_EQ(global(16), 0.0f);
    EXPECT_NEAR(VALX[4], 0.15f, 1e-6f);
    const std::string s = out.sum();
    EXPECT_TRUE(has_line(s, "       0.00000       0.00000       0.00000       0.00000")) << s;
    EXPECT_TRUE(has_line(s, "       0.00000       0.00000       0.99990       0.00000")) << s;
}

TEST_F(CycleResults, LinearRestraintEquationShowsValuesBeforeTheShift) {
    Run_Flags.NLI = 1;
    Linear_Restraint& r = Run_Flags.Linear_Restraints[0];
    r.Name = "sum";
    r.N_Terms = 1;
    r.Value = 1.0f;
    r.Sigma = 0.01f;
    r.Coefficient[0] = 1.0f;
    r.Parameter[0] = 1;
    // Set by hand, since the listing takes the calculated side from here. The last column of the
    // restraint line is (1 - 0.9) / 0.01 = 10.
    Linear_Restraint_Calculated[0] = 0.9f;
    global(1) = 0.5f;
    bind_global(1, 1, 1.0f);
    // The shift would bring the parameter to 0.75, so the 0.50000 in the equation shows that the
    // value from before the shift is the one printed.
    solution(1, 0.25f, 0.0001f);
    Captured_Output out;
    Cycle_Results(1, 0, {});
    const std::string o = out.out();
    EXPECT_TRUE(has_line(o, "    Indentifier: sum     " + std::string(6, ' ') + "   1.00000   0.90000    10.00000")) << o;
    EXPECT_TRUE(has_line(o, "    - Equation# 1 ->    1.00000*   0.50000 =    0.90000        Obs:   1.00000")) << o;
    // Put back to 0 by the test, as the value belongs to a global array and not to this run's
    // set-up.
    Linear_Restraint_Calculated[0] = 0.0f;
}

TEST_F(CycleResults, OutOfLimitReportOnlyOnListedCycles) {
    Run_Flags.Nre = 1;
    // The limits are tied to a parameter through NUMPAR: entry 0 holds the bounds of parameter 1.
    NUMPAR[0] = 1;
    VLIM1[0] = 0.0f;
    VLIM2[0] = 0.02f;
    global(1) = 0.01f;
    bind_global(1, 1, 1.0f);
    solution(1, 0.05f, 0.0001f);
    Captured_Output out;
    Cycle_Results(1, 0, {});
    // 0.01 + 0.05 = 0.06 exceeds the upper limit of 0.02, so the parameter is set to that limit,
    // counted in N_JPOUT and reported in both listings.
    EXPECT_FLOAT_EQ(global(1), 0.02f);
    EXPECT_EQ(N_JPOUT, 1);
    const std::string o = out.out(), s = out.sum();
    EXPECT_TRUE(has_line(o, " => WARNING!! the following parameters have gone out of limits!")) << o;
    EXPECT_TRUE(has_line(s, "  -> Parameter no.:   1 Fixed to:     0.0200")) << s;
}

TEST_F(CycleResults, HistogramSpectrumListsEveryPoint) {
    Pattern_Record& pr = Pattern_Records[0];
    pr.Uni = 10;
    pr.Int = 1;
    pr.Inc_Spect = 70;  // fluxes in slots 41..110
    // Wavelength i is 0.5 + 0.01 i and its flux is i, so a line identifies its point: 1.1 goes
    // with 60 and 1.2 with 70, the last one.
    for (int i = 1; i <= 70; ++i) {
        pr.Spectrum_Wavelength[static_cast<std::size_t>(i - 1)] = 0.5f + 0.01f * static_cast<float>(i);
        global(40 + i) = static_cast<float>(i);
    }
    Captured_Output out;
    Cycle_Results(1, 0, {});
    const std::string o = out.out(), s = out.sum();
    EXPECT_TRUE(has_line(o, "    Wavelength       Flux          Shift          Sigma ")) << o;
    EXPECT_TRUE(has_line(o, "        1.10000       60.00000        0.00000        0.00000")) << o;
    EXPECT_TRUE(has_line(o, "        1.20000       70.00000        0.00000        0.00000")) << o;
    EXPECT_TRUE(has_line(s, "        1.20000       70.00000        0.00000")) << s;
}

TEST_F(CycleResults, MaximumLikelihoodPatternsGetTheirTag) {
    Run_Flags.NPATT = 2;
    Pattern_Records[1].Flag = 1;
    // Iwg of the second pattern selects the maximum-likelihood tag; the first keeps the default.
    // Comparing whole vectors also fixes the order of the patterns and one call for each.
    Pattern_Records[1].Iwg = 1;
    std::vector<std::string> tags;
    Cycle_Result_Calls calls;
    calls.reliability_factors = [&](int, bool, bool, int, std::string_view tag) { tags.emplace_back(tag); };
    Captured_Output out;
    Cycle_Results(1, 0, calls);
    EXPECT_EQ(tags, (std::vector<std::string>{"L.S.", "M.L."}));
}

TEST_F(CycleResults, OptSwitchSkipsBraggFactorsAfterAStructurePhaseOnly) {
    Run_Flags.Opt_Switch = true;
    int bragg = 0;
    Cycle_Result_Calls calls;
    calls.bragg_r_factors = [&](bool, int) { ++bragg; };
    {
        // The phase is a structure phase at this point, and the callback must not run. The same
        // counter is used below, so a total of 1 means that only the second call reached it.
        Captured_Output out;
        Cycle_Results(1, 0, calls);
    }
    EXPECT_EQ(bragg, 0);
    Phase_Records[0].Jbt = 2;  // profile matching
    Captured_Output out;
    Cycle_Results(1, 0, calls);
    EXPECT_EQ(bragg, 1);
}


TEST_F(CycleResults, TimeOfFlightConstantsRefreshTheWorkingConversion) {
    Pattern_Records[0].Uni = 1;
    global(2) = 5000.0f;
    bind_global(2, 1, 1.0f);
    solution(1, 10.0f, 0.25f);
    Captured_Output out;
    Cycle_Results(1, 0, {});
    // The shift of 10 goes into the global parameter, and the working constant derived from it has
    // to follow, or the next cycle would still place reflections with 5000. The sigma of 0.5 is
    // the root of 0.25.
    EXPECT_FLOAT_EQ(global(2), 5010.0f);
    EXPECT_FLOAT_EQ(Pattern_Records[0].Total_Dtt1, 5010.0f);  // no resolution file: no base constant
    EXPECT_TRUE(has_line(out.out(), " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):   5010.00     10.00      0.50")) << out.out();
    EXPECT_TRUE(has_line(out.sum(), " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):   5010.00      0.50")) << out.sum();
}

TEST_F(CycleResults, RefinedWavelengthSetsBothWavelengths) {
    // Starts apart from the first wavelength, so that the equality below can only come from the
    // update: 1.5406 + 0.0094 = 1.55 for both.
    Pattern_Records[0].Lambda2 = 1.5444f;
    global(9) = 1.5406f;
    bind_global(9, 1, 1.0f);
    solution(1, 0.0094f, 0.0001f);
    Captured_Output out;
    Cycle_Results(1, 0, {});
    EXPECT_FLOAT_EQ(Pattern_Records[0].Lambda1, 1.55f);
    EXPECT_FLOAT_EQ(Pattern_Records[0].Lambda2, 1.55f);
    EXPECT_NE(out.out().find(" => Refined wavelength:   1.550000"), std::string::npos) << out.out();
}

TEST_F(CycleResults, LauePatternWithoutGlobalModels) {
    Pattern_Records[0].Uni = 10;
    Pattern_Records[0].Int = 1;
    int calls = 0;
    Cycle_Result_Calls c;
    c.reliability_factors = [&](int, bool, bool, int, std::string_view) { ++calls; };
    Captured_Output out;
    Cycle_Results(1, 0, c);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(has_line(out.out(),
                         " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS"))
        << out.out();
    // Integrated intensities of another kind: skipped entirely.
    Pattern_Records[0].Uni = 0;
    // The counter is cleared so that the zero below speaks for the second run alone.
    calls = 0;
    Captured_Output again;
    Cycle_Results(1, 0, c);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(again.out().find("GLOBAL PARAMETERS FOR PATTERN"), std::string::npos);
}


// Pattern 1 of a single-crystal run (Cry >= 1) holds integrated intensities while its Int
// item of the single-pattern layout stays 0: it has no powder global parameters to list.
TEST_F(CycleResults, IntegratedPatternWithoutIntItemIsSkipped) {
    struct Case {
        int uni, int_item;
        bool integrated;
        int reliability_calls;
        bool global_block;
    };
    // The integrated flag decides even when the Int item is 0, as the first row shows. Laue data
    // (Uni 10) are the exception and keep their block, and a pattern with neither item is treated
    // as powder data.
    const Case cases[] = {
        {0, 0, true, 0, false},   // single-crystal run, single-pattern layout
        {0, 1, true, 0, false},   // Int item given
        {10, 0, true, 1, true},   // Laue data keep their block
        {0, 0, false, 1, true},   // powder pattern
    };
    for (const Case& k : cases) {
        Pattern_Records[0].Uni = k.uni;
        Pattern_Records[0].Int = k.int_item;
        Pattern_Records[0].Integrated_Intensities = k.integrated;
        int calls = 0;
        Cycle_Result_Calls c;
        c.reliability_factors = [&](int, bool, bool, int, std::string_view) { ++calls; };
        Captured_Output out;
        Cycle_Results(1, 0, c);
        EXPECT_EQ(calls, k.reliability_calls) << k.uni << " " << k.int_item << " " << k.integrated;
        EXPECT_EQ(has_line(out.out(), " ==> GLOBAL PARAMETERS FOR PATTERN#  1"), k.global_block)
            << k.uni << " " << k.int_item << " " << k.integrated << "\n"
            << out.out();
    }
}
TEST_F(CycleResults, DebyeBackgroundTermsAndTheirArchiveRecords) {
    Pattern_Records[0].Nba = 1;
    Pattern_Records[0].Background_Sign = -1;
    Run_Flags.Rpa = 1;
    // Slots 26 and 32 form one term: they are printed side by side as Bc and d, six slots apart.
    global(26) = 12.5f;
    global(32) = 2.25f;
    rt::open_write(2, "run.rpa");
    Captured_Output out;
    Cycle_Results(1, 0, {});
    rt::close(2);
    const std::string o = out.out(), a = testing::read_file("run.rpa");
    EXPECT_TRUE(has_line(o, "     Bc       DBc       SBc           d       Dd        Sd")) << o;
    EXPECT_TRUE(has_line(o, "   12.5000    0.0000    0.0000      2.2500    0.0000    0.0000")) << o;
    // The archive record carries the amplitude of 12.5 in its first field, with the remaining
    // terms as zeros.
    EXPECT_TRUE(has_line(a, "BACQ    12.50       0.000       0.000       0.000       0.000       0.000    ")) << a;
}


TEST_F(CycleResults, AnisotropicBetasAreListedAndAnalysedOnTheLastCycle) {
    Phase_Records[0].Nat = 1;
    Atom_Line_Level[0] = 1;
    // The cell is needed to turn the dimensionless betas into the U values whose eigenvectors are
    // listed on the last cycle.
    odx::Define_Cell({5, 5, 5}, {90, 90, 90}, Phase_Records[0].Cell, 'A');
    add_atom(1, "Fe1", 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    atom(1).N_t = 2;
    for (int s = 13; s <= 15; ++s) atom(1).Atom_Parameter_Table[static_cast<std::size_t>(s - 1)] = 0.002f;
    bind_atom(1, 13, 1, 1.0f);
    solution(1, 0.0f, 1.0e-8f);
    Captured_Output out;
    Cycle_Results(1, 0, {});
    const std::string o = out.out(), s = out.sum();
    // The summary lists betas multiplied by 10000, so 0.002 reads 20.0. The line after it holds
    // the sigmas on the same scale: the root of 1e-8 is 0.0001, shown as 1.0.
    EXPECT_TRUE(has_line(s, " Fe1        20.0    20.0    20.0     0.0     0.0     0.0")) << s;
    EXPECT_TRUE(has_line(s, "             1.0     0.0     0.0     0.0     0.0     0.0")) << s;
    EXPECT_TRUE(has_line(o, " Fe1     0.002000  0.000000  0.000100  0.002000  0.000000  0.000000  0.002000  0.000000  0.000000"))
        << o;
    EXPECT_TRUE(has_line(o, "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)")) << o;
    // Not the last cycle: listed, not analysed.
    Run_Flags.NCY = 2;
    Captured_Output early;
    Cycle_Results(1, 0, {});
    EXPECT_EQ(early.out().find("U-Eigen Value"), std::string::npos);
}


// In a phase with form-factor lines the betas are listed twice (with the betas and with
// the form-factor parameters) but take their shift once; a crazy beta shift is discarded.
TEST_F(CycleResults, FormFactorPhaseShiftsItsBetasOnce) {
    Phase_Records[0].Nat = 1;
    Atom_Line_Level[0] = 3;
    Run_Flags.R_an = 0.5f;
    odx::Define_Cell({5, 5, 5}, {90, 90, 90}, Phase_Records[0].Cell, 'A');
    add_atom(1, "Fe1", 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    atom(1).N_t = 2;
    atom(1).Atom_Parameter_Table[12] = 0.002f;
    atom(1).Atom_Parameter_Table[13] = 0.003f;
    atom(1).Atom_Parameter_Table[18] = 1.5f;
    bind_atom(1, 13, 1, 1.0f);
    bind_atom(1, 14, 2, 1.0f);
    bind_atom(1, 19, 3, 1.0f);
    solution(1, 0.0008f, 1.0e-8f);
    solution(2, 24.0f, 1.0e-8f);
    solution(3, 0.25f, 1.0e-4f);
    Captured_Output out;
    Cycle_Results(1, 0, {});
    // Half of 0.0008 is added once. A second pass over the betas would end at 0.0028.
    EXPECT_FLOAT_EQ(atom(1).Atom_Parameter_Table[12], 0.0024f);
    EXPECT_FLOAT_EQ(atom(1).Atom_Parameter_Table[13], 0.003f);   // 12 > 10: kept
    // The same factor R_an relaxes the form-factor parameter: 1.5 + 0.5 x 0.25.
    EXPECT_FLOAT_EQ(atom(1).Atom_Parameter_Table[18], 1.625f);
    EXPECT_FLOAT_EQ(DVX[0], 0.0004f);
    const std::string o = out.out();
    // The form-factor lines show the betas with the shift they took.
    EXPECT_TRUE(has_line(o, " Fe1       0.002400    0.000400    0.000100    0.003000    0.000000    0.000000")) << o;
}

// The moment line belongs to the special scattering types as written: a type in lower
// case is no special object (the form-factor set-up does not take it as one either).
TEST_F(CycleResults, MomentLineOnlyForTheSpecialTypesAsWritten) {
    struct Case {
        const char* typ;
        bool moment;
    };
    const Case cases[] = {{"DIPO", true}, {"MULT", true}, {"dipo", false}, {"mult", false}, {"Fe", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typ);
        // Run by hand for every type, so that no record of the previous one is carried along.
        SetUp();
        Phase_Records[0].Nat = 1;
        Atom_Line_Level[0] = 3;
        odx::Define_Cell({5, 5, 5}, {90, 90, 90}, Phase_Records[0].Cell, 'A');
        add_atom(1, "Fe1", 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        atom(1).Typ = c.typ;
        atom(1).Atom_Parameter_Table[18] = 1.5f;
        Captured_Output out;
        Cycle_Results(1, 0, {});
        out.close();
        const std::string o = testing::read_file("run.out");
        EXPECT_EQ(o.find("Magnetic Moment: ") != std::string::npos, c.moment) << o;
    }
}

// The Mult column is the multiplicity the run set-up stored for the atom: a site 1/3 2/3 z
// whose coordinates were rounded (images 0.0014 apart) is 4 in both listings.
TEST_F(CycleResults, SiteMultiplicityIsTheOneOfTheSetUpListing) {
    struct Case {
        odx::Vec3 x;
        int mult;
    };
    // Set ahead of the atoms, because a multiplicity depends on the operators of the group.
    odx::Set_SpaceGroup("P 63/m", Phase_Records[0].Space_Group);
    Phase_Records[0].Nat = 1;
    // P 63/m has 12 operators, so a general position counts 12, one on the mirror at z = 1/4
    // counts 6, and 0 0 1/4 counts 2. In the last row the three-fold axis takes y from 0.6662 to
    // 0.6676, which still has to count as the same site.
    for (const Case& c : {Case{{0.33333f, 0.66667f, 0.00153f}, 4}, Case{{0.0f, 0.0f, 0.25f}, 2},
                          Case{{0.24164f, 0.99205f, 0.25f}, 6}, Case{{0.33952f, 0.25838f, 0.07062f}, 12},
                          Case{{0.3338f, 0.6662f, 0.00153f}, 4}}) {
        add_atom(1, "Ca1", c.x[0], c.x[1], c.x[2], 1.0f, 1.0f);
        Captured_Output out;
        Cycle_Results(1, 0, {});
        const std::string s = out.sum();
        const auto at = s.find(" Ca1 ");
        ASSERT_NE(at, std::string::npos) << s;
        // Cuts out the line of the atom. The multiplicity fills its last four characters, and
        // std::stoi skips the blanks in front of the number.
        const std::string line = s.substr(at, s.find('\n', at) - at);
        EXPECT_EQ(std::stoi(line.substr(line.size() - 4)), c.mult) << line;
    }
}

}  // namespace
}  // namespace korvane
