// Profile report of a phase: parameter blocks, codewords, size, strain and shift models.
#include "report/setup_profile_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data/extinction_absorption.h"
#include "report/setup_model_descriptions.h"
#include "setup_listing_capture.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

// Matching is by whole line, blanks included, so the caller must give the exact text. A missing
// line comes back as a one-line result naming the text that was sought, which makes a failed
// comparison show what was absent.
Lines block(const Lines& all, const std::string& first, std::size_t count) {
    auto it = std::find(all.begin(), all.end(), first);
    if (it == all.end()) return {"<" + first + "> not found"};
    // The slice is cut at the end of the listing instead of running past it: with 3 lines left and
    // a count of 5 it returns 3, and an equality check against 5 expected lines then fails on
    // length.
    const auto end = all.end() - it < static_cast<long>(count) ? all.end() : it + static_cast<long>(count);
    return Lines(it, end);
}

std::size_t count(const Lines& all, const std::string& line) {
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
}

// Phase and pattern are counted from 1, so the defaults reach element [0][0] and a 0 would wrap to
// a huge index. The reference points into the program's own state: an assignment through it is
// what the writers read, and what they change can be read back here.
Phase_Pattern_Slots& slots(int phase = 1, int pattern = 1) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)];
}
// Slot numbers count from 1 as well, so value(38) is Value[37]. The same number given to code()
// below reaches the codeword that belongs to that value. Both helpers work on phase 1, pattern 1.
float& value(int slot) { return slots().Value[static_cast<std::size_t>(slot - 1)]; }
float& code(int slot) { return slots().Code[static_cast<std::size_t>(slot - 1)]; }

TEST(SetupProfileReport, CorundumConstantWavelengthBlockAndCodewords) {
    Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("corundum_xray.pcr"));
    Write_Profile_Parameters(1);
    const Lines out = l.lines(Out_Unit);
    // Values and codewords are two blocks with nearly the same line order, and the spacing within
    // each line is part of what is checked. The S_L and D_L lines appear among the values but have
    // no counterpart among the codewords.
    const Lines expect{"",
                       " =>-------> PROFILE PARAMETERS FOR PATTERN:  1",
                       "",
                       " => Overall scale factor:   0.120000E-02",
                       " => ETA (p-Voigt) OR M (Pearson VII):   0.0000",
                       " => Overall temperature factor:      0.00000",
                       " => Halfwidth U,V,W:      0.01000    -0.00500     0.00500",
                       " => X and Y parameters:       0.0000      0.0200",
                       " => Direct cell parameters:    4.7580   4.7580  12.9910  90.0000  90.0000 120.0000",
                       " => Preferred orientation parameters:   0.0000  0.0000",
                       " => Asymmetry parameters     :      0.00000     0.00000     0.00000     0.00000",
                       " => Strain parameters        :      0.00000     0.00000     0.00000",
                       " => Size   parameters        :      0.00000     0.00000",
                       " => Further shape parameters (S_L and D_L):   0.00000   0.00000",
                       "    S_L is source width/detector distance",
                       "    D_L is detector width/detector distance",
                       "",
                       " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1",
                       "",
                       " => Overall scale factor:   61.000",
                       " => ETA (p-Voigt) OR M (Pearson VII):   71.000",
                       " => Overall temperature factor:    0.000",
                       " => Halfwidth U,V,W:    0.000   0.000   0.000",
                       " => X and Y parameters:    0.000   0.000",
                       " => Direct cell parameters:   81.000  81.000  91.000   0.000   0.000  81.000",
                       " => Preferred orientation parameters:    0.000   0.000",
                       " => Asymmetry parameters     :    0.000   0.000   0.000   0.000",
                       " => Strain parameters        :    0.000   0.000   0.000",
                       " => Size   parameters        :    0.000   0.000",
                       "",
                       " => Cell constraints according to Laue symmetry: -3m1 "};
    // This must stop the test before the slice below is taken, because begin() + expect.size()
    // would lie past the end of a shorter listing. Just the leading part is compared, so lines
    // that follow the constraints heading do not disturb it.
    ASSERT_GE(out.size(), expect.size());
    EXPECT_EQ(Lines(out.begin(), out.begin() + static_cast<long>(expect.size())), expect);
    // Worked out, 4.758^2 = 22.6386, times 12.991 = 294.098, times 0.8660254 = 254.696. The volume
    // is both printed and kept in Setup_Phases, and the two checks hold them to the same figure.
    EXPECT_EQ(count(out, "                        Direct Cell Volume =     254.6960"), 1u);
    // V = a^2 c sqrt(3)/2 for the hexagonal cell.
    EXPECT_NEAR(Setup_Phases[0].Cell_Volume[0], 4.758 * 4.758 * 12.991 * 0.8660254, 1e-2);
}

TEST(SetupProfileReport, CellListedOnlyUnderTheFirstPatternOfThePhase) {
    Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("corundum_xray.pcr"));
    Run_Flags.NPATT = 3;
    Phase_Record& r = Phase_Records[0];
    r.Pattern[1] = r.Pattern[0];
    r.Pattern[2] = r.Pattern[0];
    // The contribution is cleared after the two copies above. Done earlier, the copies would carry
    // the 0 along and no pattern would be left to list.
    r.Pattern[0].Contribution = 0;
    Pattern_Records[1] = Pattern_Records[0];
    Pattern_Records[2] = Pattern_Records[0];
    // The parameter slots are held apart from the phase records, so copying the records alone
    // would not bring the fixture's scale and cell into patterns 2 and 3.
    slots(1, 2) = slots(1, 1);
    slots(1, 3) = slots(1, 1);
    Write_Profile_Parameters(1);
    const Lines out = l.lines(Out_Unit);
    EXPECT_EQ(count(out, " =>-------> PROFILE PARAMETERS FOR PATTERN:  1"), 0u);
    // Two constraint lines stand for the contributing patterns 2 and 3, while the metric block is
    // written once. With pattern 1 skipped, the first pattern that counts is 2.
    EXPECT_EQ(count(out, " => Cell constraints according to Laue symmetry: -3m1 "), 2u);
    EXPECT_EQ(count(out, "        Metric information:"), 1u);
    const auto metric = std::find(out.begin(), out.end(), "        Metric information:");
    const auto third = std::find(out.begin(), out.end(), " =>-------> PROFILE PARAMETERS FOR PATTERN:  3");
    // Both iterators belong to the same vector, so the comparison is one of position in the
    // listing: the single metric block must come before the heading of pattern 3, which places it
    // under pattern 2.
    EXPECT_LT(metric, third);
}

// Three cases are covered: right angles, where the volume is just 2 x 3 x 4 = 24, one oblique
// angle, and an impossible cell. For three angles of 150 degrees the term under the square root is
// 1 - 3cos^2 + 2cos^3 = 1 - 2.25 - 1.299 = -2.549, which has no real root, hence the NaN.
TEST(SetupProfileReport, CellVolume) {
    EXPECT_FLOAT_EQ(Cell_Volume(2.0f, 3.0f, 4.0f, 90.0f, 90.0f, 90.0f), 24.0f);
    // Monoclinic: a b c sin(beta).
    EXPECT_NEAR(Cell_Volume(5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f), 210.0 * std::sin(100.0 * 3.14159265358979 / 180.0),
                1e-3);
    // Angles that close no cell (150, 150, 150) have no volume: not a volume of 0.
    EXPECT_TRUE(std::isnan(Cell_Volume(5.0f, 5.0f, 5.0f, 150.0f, 150.0f, 150.0f)));
}

// A one-phase, one-pattern state with the phase contributing.
void phase_in_pattern(int npr = 5) {
    // Call this before setting anything special in a test, since it overwrites the fields below.
    // Parameter slots and model numbers are not touched here, so each test sets those it depends
    // on.
    Run_Flags.NPATT = 1;
    Run_Flags.Nph = 1;
    Phase_Records[0].Pattern[0].Contribution = 1;
    Phase_Records[0].Pattern[0].Npr = npr;
    // The profile number is stored both for the phase in the pattern and for the pattern itself.
    // Both get the same value so that the two records cannot disagree about the profile.
    Pattern_Records[0].Npr = npr;
    Phase_Records[0].Space_Group.Laue = "m-3m";
    // Tests that need generalised strain or size set Str to 1 or 2 after the call, otherwise this
    // line would undo their choice.
    Phase_Records[0].Str = 0;
}

TEST(SetupProfileReport, ShiftConditionsAndTheirZeroCount) {
    Listing l;
    phase_in_pattern();
    Phase_Record& r = Phase_Records[0];
    // Here the negative model number also gives the number of conditions: -3 lists three rows.
    r.ModS = -3;
    r.Shift_Conditions[0] = {0, 0, 0, 1, 0};
    r.Shift_Conditions[1] = {1, 0, 0, 2, 0};
    r.Shift_Conditions[2] = {0, 0, 0, 0, 1};
    // Slots 38 to 40 feed the three shift parameters and slots 64 to 66 the three conditions.
    // Filling a value in one column and a code in another shows a mix-up at once: value(38) lands
    // in the first column of the upper line, code(39) in the second column of the line below.
    value(38) = 0.1f;
    code(39) = 131.0f;
    value(64) = 0.25f;
    code(64) = 141.0f;
    value(66) = -0.5f;
    Write_Profile_Parameters(1);
    const Lines out = l.lines(Out_Unit);
    const Lines expect{" => Shift parameters:    0.10000   0.00000   0.00000",
                       "              Codes :    0.00000 131.00000   0.00000",
                       "",
                       " => Shift conditions and shift parameters",
                       "     0H +   0K +   0L =   1n +/-   0 ;    Shift-param:     0.25000  Code:    141.000",
                       "     1H +   0K +   0L =   2n +/-   0 ;    Shift-param:     0.00000  Code:      0.000",
                       "     0H +   0K +   0L =   0n +/-   1 ;    Shift-param:    -0.50000  Code:      0.000"};
    EXPECT_EQ(block(out, expect[0], expect.size()), expect);
    EXPECT_EQ(count(out, " => The -3th model for hkl-dependent Shift is used"), 1u);
    // The count is a result left in Setup_Phases for later use and does not appear in the expected
    // lines, so it has to be checked on its own.
    EXPECT_EQ(Setup_Phases[0].Zero_Shift_Conditions, 2);
}

TEST(SetupProfileReport, QuadraticShiftFormOfUniqueAxisCListsNoConditions) {
    Listing l;
    phase_in_pattern();
    // A negative number does not always mean a list of conditions: -102 selects the quadratic and
    // quartic form and must not be taken as 102 rows.
    Phase_Records[0].ModS = -102;
    // The 7 is a marker. Finding it unchanged after the call shows that the step that counts
    // conditions was passed over, not run with a result of 0.
    Setup_Phases[0].Zero_Shift_Conditions = 7;
    Write_Profile_Parameters(1);
    const Lines out = l.lines(Out_Unit);
    EXPECT_EQ(count(out, "     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are refinable "), 1u);
    EXPECT_EQ(count(out, " => Shift parameters:    0.00000   0.00000   0.00000"), 1u);
    EXPECT_EQ(count(out, " => Shift conditions and shift parameters"), 0u);
    EXPECT_EQ(Setup_Phases[0].Zero_Shift_Conditions, 7);
}

TEST(SetupProfileReport, UnknownShiftModelStillListsItsParameters) {
    Listing l;
    phase_in_pattern();
    Phase_Records[0].ModS = 115;
    Write_Profile_Parameters(1);
    const Lines out = l.lines(Out_Unit);
    // An unknown model number is reported in the listing and does not end the report: the line
    // with the shift parameters must still follow.
    EXPECT_EQ(count(out, " ==> Sorry, no shift model available! 115"), 1u);
    EXPECT_EQ(count(out, " => Shift parameters:    0.00000   0.00000   0.00000"), 1u);
}

TEST(SetupProfileReport, UniaxialShiftAxisLine) {
    Listing l;
    phase_in_pattern();
    Phase_Records[0].ModS = -1;
    Phase_Records[0].Shift_Axis = {0.0f, 0.0f, 1.0f};
    Write_Profile_Parameters(1);
    const Lines out = l.lines(Out_Unit);
    EXPECT_EQ(block(out, " => Uniaxial shifts along a direction [S1,S2,S3] ", 1).size(), 1u);
    // Two lines are requested so that the blank line closing the axis block is checked too. The
    // axis comes from Shift_Axis in the phase record, not from the parameter slots.
    EXPECT_EQ(block(out, " => Shift-cos(1) or Shift-sin(-1) axis:   0.0000  0.0000  1.0000", 2),
              (Lines{" => Shift-cos(1) or Shift-sin(-1) axis:   0.0000  0.0000  1.0000", ""}));
}

TEST(SetupProfileReport, SelectiveSizeRulesAndHarmonicTables) {
    {
        Listing l;
        phase_in_pattern();
        Phase_Record& r = Phase_Records[0];
        // As with the shift conditions, -3 asks for three selective rules, one row per entry of
        // Size_Conditions.
        r.Size_Model = -3;
        for (int i = 0; i < 3; ++i) {
            r.Size_Conditions[static_cast<std::size_t>(i)].R = {1.0f, 0.0f, static_cast<float>(i), 2.0f, 0.0f};
            // For i = 2 the rule is 1, 0, 2, 2, 0 with additional condition 0 1 0, slot 53 holds
            // 0.5 x 3 = 1.5 and its code is 10 x 4 + 1 = 41, which gives the last expected row.
            r.Size_Conditions[static_cast<std::size_t>(i)].N = {0, 1, 0};
            value(51 + i) = 0.5f * static_cast<float>(i + 1);
            code(51 + i) = 10.0f * static_cast<float>(i + 2) + 1.0f;
        }
        Write_Size_Strain_Lines(1, 1);
        const Lines out = l.lines(Out_Unit);
        const Lines rules{
            " => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ",
            "     1.00 H +   0.00 K +   0.00 L =   2.00 n +/-   0.00 ;    Size-param:     0.50000  Code:     21.000  "
            "Additional condition:  0  1  0",
            "     1.00 H +   0.00 K +   1.00 L =   2.00 n +/-   0.00 ;    Size-param:     1.00000  Code:     31.000  "
            "Additional condition:  0  1  0",
            "     1.00 H +   0.00 K +   2.00 L =   2.00 n +/-   0.00 ;    Size-param:     1.50000  Code:     41.000  "
            "Additional condition:  0  1  0"};
        EXPECT_EQ(block(out, rules[0], 4), rules);
        EXPECT_EQ(out[0], " => The -3th model for size is used");
        EXPECT_EQ(out[1], "");
        EXPECT_EQ(out[2], " =>  Broadening of Bragg reflections according to the expressions: ");
    }
    {
        Listing l;
        phase_in_pattern();
        // -16 is a harmonic table for one lattice type, not sixteen rules. Its seven coefficients
        // use slots 51 to 57, so the code put in slot 57 must show up in the last column.
        Phase_Records[0].Size_Model = -16;
        for (int i = 0; i < 7; ++i) value(51 + i) = 0.1f * static_cast<float>(i);
        code(57) = 11.0f;
        Write_Size_Strain_Lines(1, 1);
        const Lines out = l.lines(Out_Unit);
        const Lines table{" => Coefficients of Spherical Harmonics for anisotropic size ",
                          "    broadening for a trigonal lattice (hexagonal setting)",
                          "    Y00        Y20         Y40        Y43-        Y60       Y63       Y66+",
                          "   0.000000   0.100000   0.200000   0.300000   0.400000   0.500000   0.600000",
                          "     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    11.0000"};
        // Six lines are requested although the table has five. block() stops at the end of the
        // listing, so equality also proves that nothing is written after the codes.
        EXPECT_EQ(block(out, table[0], 6), table);
    }
    // Model 30 is announced and followed by a blank line but has no description, while model 0
    // writes nothing, not even a blank line.
    for (int sm : {30, 0}) {
        Listing l;
        phase_in_pattern();
        Phase_Records[0].Size_Model = sm;
        Write_Size_Strain_Lines(1, 1);
        EXPECT_EQ(l.lines(Out_Unit), sm == 0 ? Lines{} : (Lines{" => The 30th model for size is used", ""}));
    }
}

// With Str = 1 the routine stays silent although a strain model and an axis are set, so Str
// decides before the model number is looked at.
TEST(SetupProfileReport, StrainLinesOnlyForStrZero) {
    for (int str : {0, 1}) {
        Listing l;
        phase_in_pattern();
        Phase_Records[0].Str = str;
        Phase_Records[0].Strain_Model = 7;
        Phase_Records[0].Strain_Axis = {1.0f, 1.0f, 0.0f};
        Write_Size_Strain_Lines(1, 1);
        const Lines out = l.lines(Out_Unit);
        if (str == 0) {
            // The exact size is asserted first because the checks below index up to out[7]. The
            // model number takes two columns, which is why 7 has an extra blank before it and -3
            // or 30 does not.
            ASSERT_EQ(out.size(), 9u);
            EXPECT_EQ(out[0], " => The  7th model for strain is used");
            EXPECT_EQ(out[2], " => Uniaxial strain along a direction [S1,S2,S3] ");
            EXPECT_EQ(out[7], " => Microstrain axis:   1.0000  1.0000  0.0000");
        } else {
            EXPECT_TRUE(out.empty());
        }
    }
}

TEST(SetupProfileReport, OrientationAndNegativeWidthsMended) {
    Listing l;
    phase_in_pattern(7);
    Pattern_Records[0].Nor = 1;
    value(12) = 1.000004f;
    // The nonzero codeword matters: with it, 1.000004 in slot 12 is moved to 0.999. The second
    // half of the test repeats the value with code 0, and it is then left alone.
    code(12) = 21.0f;
    // A negative width is replaced by 0.001, while the exact 0 in slot 16 is kept. The limit is
    // therefore below zero, not at zero.
    value(15) = -0.2f;
    value(16) = 0.0f;
    Write_Profile_Parameters(1);
    EXPECT_FLOAT_EQ(value(12), 0.999f);
    EXPECT_FLOAT_EQ(value(15), 0.001f);
    EXPECT_FLOAT_EQ(value(16), 0.0f);

    Listing again;
    phase_in_pattern(7);
    Pattern_Records[0].Nor = 1;
    // The value has to be entered again, since the first call replaced it with 0.999 in the shared
    // slots.
    value(12) = 1.000004f;
    code(12) = 0.0f;
    Write_Profile_Parameters(1);
    EXPECT_FLOAT_EQ(value(12), 1.000004f);
}

TEST(SetupProfileReport, TimeOfFlightBlockAndMultiAxialOrientation) {
    Listing l;
    phase_in_pattern(10);
    Pattern_Records[0].Uni = 1;
    Pattern_Records[0].Nor = 3;
    Phase_Pattern_Record& pp = Phase_Records[0].Pattern[0];
    // naxes sets the number of axis rows and, with N_Int_steps, makes up the line "2 20" under the
    // heading.
    pp.naxes = 2;
    pp.N_Int_steps = 20;
    pp.Orientation_Axes[0] = {0.0f, 0.0f, 1.0f, 0.0f};
    pp.Orientation_Axes[1] = {1.0f, 1.0f, 0.0f, 0.0f};
    // Each axis takes two neighbouring slots, the March-Dollase r and then the fraction: 85 and 86
    // for the first, 87 and 88 for the second. The code in slot 85 therefore prints beside 0.8000
    // in the first row.
    value(85) = 0.8f;
    code(85) = 31.0f;
    value(86) = 0.6f;
    value(87) = 1.2f;
    value(88) = 0.4f;
    value(60) = 1.5f;
    // Slot 3 is printed first, as Sig-2: the time-of-flight line lists the variances from the
    // highest order down.
    value(3) = 12.0f;
    Write_Profile_Parameters(1);
    const Lines out = l.lines(Out_Unit);
    EXPECT_EQ(count(out, " => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0:     12.00000     0.00000     0.00000"), 1u);
    EXPECT_EQ(count(out, " => Thermal alpha0t,beta0t,alpha1t,beta1t (Varnek formulation):     1.5000    0.0000    0.0000    0.0000"),
              1u);
    const Lines axes{" =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)",
                     "     2    20",
                     "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)",
                     "  0.00  0.00  1.00      0.8000   31.000      0.6000    0.000",
                     "  1.00  1.00  0.00      1.2000    0.000      0.4000    0.000"};
    EXPECT_EQ(block(out, axes[0], axes.size()), axes);
    EXPECT_EQ(count(out, "    S_L is source width/detector distance"), 0u);
}

TEST(SetupProfileReport, DomainFractionLinesAndModeClamping) {
    struct Row {
        int domains;
        Lines lines;
    };
    // A phase of N domains lists N - 1 codewords: none for 1, two for 3, six for 7. Six fill the
    // first line, and the seventh domain already opens the 7:12 line, which then stays empty.
    const std::vector<Row> rows{
        {1, {" => Domain Fractions ( 1: 5): "}},
        {3, {" => Domain Fractions ( 1: 5):   21.000  31.000"}},
        {7, {" => Domain Fractions ( 1: 6):   21.000  31.000  41.000  51.000  61.000  71.000",
             "                     ( 7:12): "}},
    };
    for (const Row& row : rows) {
        Listing l;
        phase_in_pattern();
        Run_Flags.Cry = 4;
        Phase_Records[0].N_Domains = row.domains;
        // The fractions do not sit in consecutive slots: the fifth is in slot 12 and the sixth in
        // slot 20. The codes run 21, 31 up to 71 in fraction order, so a wrong slot shows as a
        // wrong number.
        const int fraction_slots[6] = {2, 3, 4, 5, 12, 20};
        for (int k = 0; k < 6; ++k) code(fraction_slots[k]) = 10.0f * static_cast<float>(k + 2) + 1.0f;
        Write_Refinement_Codewords(1, 1);
        const Lines out = l.lines(Out_Unit);
        EXPECT_EQ(block(out, row.lines[0], row.lines.size()), row.lines) << row.domains;
    }
    Listing l;
    phase_in_pattern();
    Phase_Record& r = Phase_Records[0];
    r.Jbt = 6;
    r.Furth = 3;
    r.N_Amplitudes = 3;
    r.Max_Amplitude = 1.5f;
    r.Max_Amplitude_Given = true;
    // The listing routine also changes the parameters. With the limit 1.5 it clamps slots 98 to
    // 100 from both sides: -4.5 becomes -1.5, 0.7 stays and 2.0 becomes 1.5.
    value(98) = -4.5f;
    value(99) = 0.7f;
    value(100) = 2.0f;
    Write_Refinement_Codewords(1, 1);
    EXPECT_EQ(count(l.lines(Out_Unit), " => Amplitudes of symmetry modes limited to interval: ( -1.5000  1.5000 )"), 1u);
    EXPECT_FLOAT_EQ(value(98), -1.5f);
    EXPECT_FLOAT_EQ(value(99), 0.7f);
    EXPECT_FLOAT_EQ(value(100), 1.5f);
}

TEST(SetupProfileReport, GeneralisedStrainAndSizeBlocks) {
    Listing l;
    phase_in_pattern(7);
    Phase_Record& r = Phase_Records[0];
    r.Str = 1;
    // Strain model 13 selects the m3 heading and two terms, S_400 from slot 18 and S_220 from slot
    // 19, even though the helper has set the Laue class to m-3m. Value and code are given to
    // different terms so that the two rows cannot be confused.
    r.Strain_Model = 13;
    value(18) = 0.25f;
    code(19) = 21.0f;
    value(33) = 0.5f;
    Write_Refinement_Codewords(1, 1);
    const Lines out = l.lines(Out_Unit);
    const Lines expect{" => Generalized S_HKL Strain parameters and codes for Laue Class  m3  ",
                       "        S_400         S_220",
                       "      0.250000      0.000000",
                       "      0.000000     21.000000",
                       " =>  Lorentzian strain coeff.+ code ",
                       "      0.500000      0.000000"};
    EXPECT_EQ(block(out, expect[0], expect.size()), expect);
    // Str = 1: the strain codewords of the profile line are shown as 0.
    EXPECT_EQ(count(out, " => Strain parameters        :    0.000   0.000   0.000"), 1u);

    Listing l2;
    phase_in_pattern();
    Phase_Records[0].Str = 2;
    Write_Refinement_Codewords(1, 1);
    const Lines out2 = l2.lines(Out_Unit);
    EXPECT_EQ(count(out2, " => Generalized Size parameters and codes"), 1u);
    // The strain heading ends with the name of a Laue class, so it is searched for by a fragment.
    // An exact comparison would miss the heading of another class.
    EXPECT_EQ(std::count_if(out2.begin(), out2.end(),
                            [](const std::string& s) { return s.find("Strain parameters and codes") != std::string::npos; }),
              0);
}

TEST(SetupProfileReport, ModelDescriptionsWriteNothingOutsideTheirRange) {
    // These numbers lie inside as well as beyond the span of described models, so the writer has
    // to recognise single numbers and not just test two limits.
    for (int sm : {0, -10, 23, -15}) {
        Listing l;
        Write_Size_Model_Description(sm);
        EXPECT_TRUE(l.lines(Out_Unit).empty()) << sm;
    }
    for (int stm : {0, 12, -1}) {
        Listing l;
        Write_Strain_Model_Description(stm);
        EXPECT_TRUE(l.lines(Out_Unit).empty()) << stm;
    }
    {
        Listing l;
        Write_Size_Model_Description(-5);
        const Lines out = l.lines(Out_Unit);
        ASSERT_EQ(out.size(), 8u);
        EXPECT_EQ(out[6], "     The presence of this type of broadening is typical of antiphase domains ");
        EXPECT_EQ(out[7], "");
    }
    {
        Listing l;
        Write_Strain_Model_Description(9);
        const Lines out = l.lines(Out_Unit);
        ASSERT_EQ(out.size(), 8u);
        EXPECT_EQ(out[6], "    -> S(4) =  h^2 k^2         /(h^2+k^2+l^2)   x   Par(4)");
        EXPECT_EQ(out[7], "");
    }
    {
        Listing l;
        Write_Size_Model_Description(14);
        // This description is one line with no blank line after it, unlike the two blocks above,
        // which end with an empty line.
        EXPECT_EQ(l.lines(Out_Unit),
                  Lines{" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects"});
    }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(SetupProfileReport, IntegratedIntensityPhaseScaleAndDomainReport) {
    struct Row {
        int irf, domains, scales;
        Lines expect;
    };
    // The sign of Irf picks the heading, and the number of domains decides how the same slots are
    // read. With 3 domains, slots 2 and 3 are two fractions; with 8, the seventh fraction, 0.05,
    // wraps to the 7:12 line; with 0, slots 1 to 3 print as plain scale factors.
    const std::vector<Row> rows{
        {4, 3, 0,
         {" =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1", "", " ==> Scale and Domain Fractions:", "",
          " => Scale factor :    1.000", "", " => Domain Fractions ( 1: 5):    0.600   0.300"}},
        {-4, 8, 0,
         {" =>-------> PROFILE PARAMETERS FOR PATTERN:  1", "", " ==> Scale and Domain Fractions:", "",
          " => Scale factor :    1.000", "", " => Domain Fractions ( 1: 6):    0.600   0.300   0.000   0.000   0.000   0.000",
          "                     ( 7:12):    0.050"}},
        {4, 0, 0,
         {" =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1", "",
          " => Scale factors ( 1: 6) :    1.00000      0.600000      0.300000       0.00000       0.00000       0.00000    "}},
    };
    for (const Row& row : rows) {
        Listing l;
        phase_in_pattern();
        Phase_Records[0].Pattern[0].Irf = row.irf;
        Phase_Records[0].N_Domains = row.domains;
        value(1) = 1.0f;
        value(2) = 0.6f;
        value(3) = 0.3f;
        value(21) = 0.05f;  // fraction 7 (scale factor 8)
        Write_Profile_Parameters(1);
        const Lines out = l.lines(Out_Unit);
        // One more line than expected is required because the comparison starts at the second
        // line, skipping the first.
        ASSERT_GE(out.size(), row.expect.size() + 1);
        EXPECT_EQ(Lines(out.begin() + 1, out.begin() + 1 + static_cast<long>(row.expect.size())), row.expect) << row.domains;
        EXPECT_EQ(count(out, " => Lambda/2    parameters:         0.0000"), 1u);
    }
}

TEST(SetupProfileReport, FixedScaleProfileMatchingFixesTheScale) {
    Listing l;
    phase_in_pattern();
    Phase_Records[0].Jbt = -2;
    // The scale starts with a nonzero codeword so that the 0 found after the call must come from
    // the report routine, which fixes the scale when Jbt is -2.
    code(1) = 11.0f;
    Write_Profile_Parameters(1);
    EXPECT_EQ(code(1), 0.0f);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(SetupProfileReport, TimeOfFlightAbsorptionCoefficientsFromTheBankAngle) {
    struct Row {
        int npr, iabscor;
        bool set;
    };
    // Both numbers decide: profile 9 sets the coefficients for Iabscor 2 and 4 but not for 1,
    // while with Iabscor 2 profile 4 sets them and profile 7 does not.
    for (const Row& r : std::vector<Row>{{9, 2, true}, {9, 4, true}, {9, 1, false}, {7, 2, false}, {4, 2, true}}) {
        Listing l;
        phase_in_pattern(r.npr);
        Pattern_Records[0].Uni = 1;
        Pattern_Records[0].Iabscor = r.iabscor;
        Pattern_Records[0].Bank_Angle = 90.0f;
        // The fill value marks coefficients that were not written: in the rows with set = false
        // the first one must still be -99 afterwards. For the others, a bank angle of 90 gives a^2
        // = 0.5 and c0 = 1.71133 - 0.0184 = 1.69293.
        Absorption_Coefficients.fill(-99.0f);
        Write_Profile_Parameters(1);
        // sin(45 degrees) = 0.70711: c0 = 1.71133 - 0.0368 a^2.
        const float expect = r.set ? 1.71133f - 0.0368f * 0.5f : -99.0f;
        EXPECT_NEAR(Absorption_Coefficients[0], expect, 1e-5f) << r.npr << " " << r.iabscor;
        // Half the bank's 2theta (45) in place of sin(theta) would give c0 < 0 and c7 infinite.
        if (r.set) {
            for (float c : Absorption_Coefficients) {
                EXPECT_TRUE(std::isfinite(c)) << r.npr << " " << r.iabscor << " " << c;
            }
        }
    }
}

}  // namespace
}  // namespace korvane
