// Propagation vectors, soft constraints and symmetry modes of the phase listing.
#include "report/setup_phase_constraints.h"

#include <gtest/gtest.h>

#include "setup_listing_capture.h"
#include "state/run_log.h"
#include "test_support/cells_and_groups.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

// Capturing the log takes two steps: this unit goes into the list given to Listing, and
// Output_Unit is pointed at it before the writer runs.
constexpr int Log_Unit = 34;  // the run log, as a console run with a log file

TEST(SetupPhaseConstraints, QuartzDistancesAndAngles) {
    Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("phase_restraints.pcr"));
    // Phase numbers passed to the writers start at 1, while the records are indexed from 0, so
    // phase 1 is Phase_Records[0].
    Write_Phase_Constraints(1);
    // An operator is shown by its table number, rotation and lattice shift. An inverted one is
    // numbered 24 higher: (27) is 24 + 3, the inverse of (-x, y,-z), which gives ( x,-y, z). An
    // angle needs two operators, for its second and third atoms, hence one operator row more than
    // a distance.
    const Lines out{"",
                    " => Constraints on distances for phase  1",
                    "",
                    "    Distance between Si and O is   1.61000 with standard error:   0.00500",
                    " -> The following operation will be applied to the second atom:",
                    "    ITnum  Rotation part       Associated Translation",
                    "     ( 1)     ( x, y, z) + {  0.0000  0.0000  0.0000}",
                    "    Distance between Si and O is   1.61000 with standard error:   0.00001",
                    " -> The following operation will be applied to the second atom:",
                    "    ITnum  Rotation part       Associated Translation",
                    "     (27)     ( x,-y, z) + {  1.0000  0.0000  0.0000}",
                    "",
                    " => Constraints on angles for phase  1",
                    "",
                    "    Angle between atoms O     , Si     and O      is 109.47000 with standard error:   0.00010",
                    " -> The following operation will be applied to the second and third atoms:",
                    "    ITnum  Rotation part       Associated Translation",
                    "     ( 1)     ( x, y, z) + {  0.0000  0.0000  0.0000}",
                    "     ( 4)     ( x,-y,-z) + {  0.0000  0.0000  0.0000}"};
    EXPECT_EQ(l.lines(Out_Unit), out);
    // The summary repeats titles and values without the blank lines and operator rows, and closes
    // both sections with a pointer to the output file.
    const Lines sum{" => Constraints on distances for phase  1",
                    "    Distance between Si and O is   1.61000 with standard error:   0.00500",
                    "    Distance between Si and O is   1.61000 with standard error:   0.00001",
                    "    (See output file *.OUT for symmetry details)",
                    " => Constraints on angles for phase  1",
                    "    Angle between atoms O     , Si     and O      is 109.47000 with standard error:   0.00010",
                    "    (See output file *.OUT for symmetry details)"};
    EXPECT_EQ(l.lines(Sum_Unit), sum);
}

TEST(SetupPhaseConstraints, OperatorTablesAndMoments) {
    Listing l;
    Phase_Record& r = Phase_Records[0];
    // The count is held apart from the vector, so it must agree with the five restraints pushed
    // below.
    r.Dis = 5;
    // The sign of a code means inversion and its size picks the table. Up to 24 the number stands
    // and inversion adds 24, so -2 is listed as (26). Above 24 the hexagonal table is meant: 24 is
    // taken off and inversion adds 12, so 26 becomes (2), -26 becomes 2 + 12 = (14), 27 becomes
    // (3) and -25 becomes (13).
    for (int code : {-2, 26, -26, 27, -25}) {
        Distance_Restraint d;
        d.Label_1 = "Fe";
        d.Label_2 = "O";
        d.Symmetry_Code = code;
        r.Distance_Restraints.push_back(d);
    }
    r.Mom = 2;
    r.Moment_Restraints = {{"Fe1", 4.5f, 0.01f}, {"Fe2", 4.25f, 0.02f}};
    Write_Phase_Constraints(1);
    const Lines out = l.lines(Out_Unit);
    // Three lines open the section (blank, title, blank) and each restraint takes four, the last
    // being its operator row. Restraint n, from 0, thus has its operator at 3 + 4n + 3: 6, 10, 14,
    // 18 and 22.
    EXPECT_EQ(out[6], "     (26)     ( x, y,-z) + {  0.0000  0.0000  0.0000}");
    EXPECT_EQ(out[10], "     ( 2) (  -y, x-y, z) + {  0.0000  0.0000  0.0000}");
    EXPECT_EQ(out[14], "     (14) (   y,-x+y,-z) + {  0.0000  0.0000  0.0000}");
    // A lone x or -x stands at the left of its four columns.
    EXPECT_EQ(out[18], "     ( 3) (-x+y,-x  , z) + {  0.0000  0.0000  0.0000}");
    EXPECT_EQ(out[22], "     (13) (-x  ,  -y,-z) + {  0.0000  0.0000  0.0000}");
    const Lines moments{"",
                        " => Constraints on magnetic moments for phase  1",
                        "",
                        "    Moment of Fe1 is    4.500 with standard error:  0.01000",
                        "",
                        "    Moment of Fe2 is    4.250 with standard error:  0.02000",
                        ""};
    // Taken from the end, so the check does not depend on how many distance lines come before.
    // Each moment is followed by a blank line.
    EXPECT_EQ(Lines(out.end() - 7, out.end()), moments);
    const Lines sum = l.lines(Sum_Unit);
    // Unlike the distances, the moments keep their blank lines in the summary; just the ones
    // around the title are dropped.
    EXPECT_EQ(Lines(sum.end() - 5, sum.end()),
              (Lines{" => Constraints on magnetic moments for phase  1", "    Moment of Fe1 is    4.500 with standard error:  0.01000",
                     "", "    Moment of Fe2 is    4.250 with standard error:  0.02000", ""}));
}

TEST(SetupPhaseConstraints, SymmetryModesWithAnUnknownAtom) {
    Listing l({Out_Unit, Sum_Unit, Log_Unit});
    Output_Unit = Log_Unit;
    ASSERT_TRUE(setup_test::read_control_fixture("phase_symmetry_modes.pcr"));
    // The first index is the phase and the second the vector, both from 0, so this renames the
    // atom of the row listed as 2 to a label the phase does not have.
    Polarisation_Vectors[0][1].Atm = "O3";
    Write_Symmetry_Modes(1);
    // The unknown atom does not shorten the table: its row is listed with the others, and the
    // warning then repeats it without the coefficient. The amplitudes still follow, so the writer
    // carries on after the warning.
    const Lines out{"",
                    " ==>  Polarisation Vectors of Symmetry Modes for each atom ",
                    "      Number of vector modes:    2",
                    "",
                    " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff",
                    "       1        Ti            GM4-            0.000000  0.000000  1.000000    1.000000",
                    "       2        O3            GM4-            0.000000  0.000000 -1.000000    1.000000",
                    "",
                    "  W A R N I N G! The following polarisation vector contribution not applied ",
                    "       2        O3            GM4-            0.000000  0.000000 -1.000000",
                    "  The atom label O3     is not in the asymmetric unit! ",
                    "",
                    " ==>   Amplitudes of Symmetry Modes  ",
                    "       Number of independent modes:    2",
                    "",
                    "   Amplitude_Name         Amplitude_value      Refinement_code     ",
                    "      A_GM4-_1               0.050000             11.0000",
                    "      A_GM4-_2               0.020000              0.0000"};
    EXPECT_EQ(l.lines(Out_Unit), out);
    // Output_Unit is shared state, so it goes back to 6 as soon as the last call that may write to
    // the log is done.
    Output_Unit = 6;
    const Lines log = l.lines(Log_Unit);
    ASSERT_EQ(log.size(), 1u);
    // A substring is searched because the log record may hold more than the warning. In the log
    // the warning is one record, not the block of lines seen in the output file.
    EXPECT_NE(log[0].find("  W A R N I N G! The atom label O3     is not in the asymmetric unit!"), std::string::npos) << log[0];
}

TEST(SetupPhaseConstraints, PropagationVectorsEquivalentToMinusK) {
    {
        Listing l;
        Phase_Record& r = Phase_Records[0];
        r.Space_Group = odx_test::space_group("P 1");
        // Nvk counts the vectors after the list was extended, so one k and its -k make 2.
        r.Nvk = 2;
        r.Minus_K_Flag = "Y";
        // In a primitive lattice these two are equivalent: 0.5 - (-0.5) = 1 along the third axis,
        // a whole reciprocal lattice vector. The second is therefore marked as not used, yet it is
        // still listed with its codes.
        r.Propagation_Vectors = {{{0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 11.0f}}, {{0.0f, 0.0f, -0.5f}, {}}};
        Write_Propagation_Vectors(1);
        EXPECT_EQ(l.lines(Out_Unit),
                  (Lines{"", " => The list of [K] vectors has been augmented with [-K]", "", "",
                         " => Number of propagation vectors [K]+[-K] =   2 -> The effective number may be lower if some Ks are "
                         "equivalent to -K",
                         " => Vector [K]:   1  0.0000  0.0000  0.5000", "          Code:   1    0.00    0.00   11.00",
                         " => Vector [K]:   2  0.0000  0.0000 -0.5000 -> Not used (eq. to a previous k-vector)",
                         "          Code:   2    0.00    0.00    0.00"}));
    }
    {
        Listing l;
        // Without vectors even the leading blank line is left out.
        Phase_Records[0].Nvk = 0;
        Write_Propagation_Vectors(1);
        EXPECT_TRUE(l.lines(Out_Unit).empty());
    }
}

}  // namespace
}  // namespace korvane
