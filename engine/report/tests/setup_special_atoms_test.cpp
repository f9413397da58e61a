// Atom listings of magnetic, multipolar, modulated and rigid-body phases.
#include "report/setup_special_atoms.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "report/setup_phase_listing.h"
#include "report/setup_phase_symmetry.h"
#include "spacegroups/symmetry_operators.h"
#include "setup_listing_capture.h"
#include "state/refinement_arrays.h"
#include "test_support/cells_and_groups.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

// Returns up to count lines, beginning with the matching line itself, and fewer when the listing
// ends sooner. A line that is not found gives one entry naming it, so the comparison fails with a
// readable message instead of reading past the end.
Lines after(const Lines& all, const std::string& first, std::size_t count) {
    auto it = std::find(all.begin(), all.end(), first);
    if (it == all.end()) return {"<" + first + "> not found"};
    const auto end = all.end() - it < static_cast<long>(count) ? all.end() : it + static_cast<long>(count);
    return Lines(it, end);
}

TEST(SetupSpecialAtoms, RigidBodyListingAndAnglesInRadians) {
    Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("phase_rigid_body.pcr"));
    Write_Initial_Atoms(1);
    const Lines out = l.lines(Out_Unit);
    // The P9 line shows the second value, P10, as 90.000 degrees, although the atom record holds
    // it in radians once the call returns. Code that reads the table after the listing therefore
    // gets 1.5708 and must not convert it again.
    const Lines o2{" O2     O                  0.00000   0.00000   0.00000   0.50000   1.00000   0.00000     0.000     0.000    0    1",
                   "                 Codes:       0.00      0.00      0.00     71.00      0.00      0.00      0.00      0.00",
                   "                  P9-->    1.95000    90.000     0.000   0.00000   0.00000   0.00000     0.000     0.000",
                   "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00      0.00"};
    EXPECT_EQ(after(out, o2[0], 4), o2);
    // O2 is not the first atom of its group: P10 and P11 (Mag 0) are converted, P7 P8 P15 not.
    const Atom_Record& a = Atom_Records[1];
    EXPECT_FLOAT_EQ(a.Atom_Parameter_Table[9], static_cast<float>(90.0 * 0.017453292519943295));
    // This mark for the phase records that its angles are already converted. Without it the second
    // listing below would multiply 1.5708 by pi/180 once more and leave about 0.0274.
    EXPECT_TRUE(Rigid_Body_Angles_In_Radians[0]);
    // The Sr atom has DEG 0: it keeps its values and five decimals.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& s) { return s.rfind(" Sr     SR", 0) == 0; }), 1);
    // A second listing converts nothing again.
    Write_Initial_Atoms(1);
    EXPECT_FLOAT_EQ(Atom_Records[1].Atom_Parameter_Table[9], static_cast<float>(90.0 * 0.017453292519943295));
}

TEST(SetupSpecialAtoms, AnnealingLimitsOfAngularParametersConvertedOnce) {
    Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("phase_rigid_body.pcr"));
    Deallocate_Refinement_Arrays();
    Allocate_Refinement_Arrays();
    Run_Flags.Cry = 3;
    Run_Flags.Nre = 2;
    ILI[0] = 1;
    ILI[1] = 2;
    NAMPAR[0] = "PhiIn1";
    NAMPAR[1] = "ThRGB";  // characters 2 to 5 are "hRGB"
    VLIM1[0] = 0.0f;
    // 180 degrees with a step of 10 must come out as 3.1416 and 0.1745, because the search has to
    // move the angle in the same unit as the converted atom parameters. The lower limit 0 reads
    // the same in both units.
    VLIM2[0] = 180.0f;
    DVX[0] = 10.0f;
    VLIM2[1] = 90.0f;
    Write_Initial_Atoms(1);
    const Lines out = l.lines(Out_Unit);
    // The listing is copied out first and the arrays are released ahead of the checks, so nothing
    // allocated here is carried into the next test.
    Deallocate_Refinement_Arrays();
    // Whole lines are compared, and a count of exactly 1 also catches a warning repeated for the
    // same parameter, which a plain search would miss.
    EXPECT_EQ(std::count(out.begin(), out.end(),
                         "               WARNING! (Angular parameters changed internally to radians: PhiIn1)"),
              1);
    EXPECT_EQ(std::count(out.begin(), out.end(),
                         "               Limits and step for Simulated Annealing: PhiIn1    0.0000    3.1416    0.1745"),
              1);
    EXPECT_EQ(std::count(out.begin(), out.end(),
                         "               WARNING! (Angular parameters changed internally to radians: ThRGB)"),
              1);
}

TEST(SetupSpecialAtoms, MultipolarAtomsWithBetasAndFormFactors) {
    Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("phase_multipolar.pcr"));
    Write_Initial_Atoms(1);
    const Lines out = l.lines(Out_Unit);
    // The six lines form pairs, a line of values followed by its codes: position, magnetic
    // parameters, betas. Code 91.00 stands under the second magnetic parameter, 2.00000, so a
    // shift between the two lines would be seen.
    const Lines ni{" Ni     MNI2      1   0    0.00000   0.00000   0.00000   0.30000   0.50000       3    0    1",
                   "                 Codes:       0.00      0.00      0.00      0.00      0.00",
                   "                Mag Par    0.00000   2.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
                   "                 Codes:       0.00     91.00      0.00      0.00      0.00      0.00      0.00",
                   "                 Betas:    0.00100   0.00200   0.00300   0.00000   0.00000   0.00000",
                   "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00"};
    EXPECT_EQ(after(out, ni[0], ni.size()), ni);
    // MULT: five Formf pairs, then the description and the local frame.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& s) { return s.rfind("                 Formf: ", 0) == 0; }), 5);
    // Counted from the end, because the description and local frame of the last atom close the
    // listing: the exponents are third from last and the angle with its axis is last.
    EXPECT_EQ(out[out.size() - 3], "   Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):  2  2  2  2  4  4");
    EXPECT_EQ(out.back(), "                -> Angle:  30.0000    -> Axis:   0.0000  0.0000  1.0000");
}

// A "SASH" atom of a multipolar phase gets the spherical-harmonics lines of the nuclear
// listing; its index triplets or pairs follow the heading on the same line.
TEST(SetupSpecialAtoms, SphericalHarmonicsAtomOfAMultipolarPhaseListsItsIndices) {
    struct Case {
        std::string word, heading, indices;
    };
    const std::vector<Case> cases{{"ylmp", "ylmp   Number of coefficients:   2", "  Indices of ylmp (l,m,p):   2  0  1    4  0  1"},
                                  {"KLJ", "KLJ   Number of coefficients:   2", "  Indices of Klj (l,j):   2  0    4  0"}};
    for (const Case& c : cases) {
        Listing l;
        // Read anew for each word, since the lines below overwrite the second atom. Otherwise the
        // KLJ case would start from an atom already turned into SASH.
        ASSERT_TRUE(setup_test::read_control_fixture("phase_multipolar.pcr"));
        Atom_Record& cu = Atom_Records[1];
        cu.Typ = "SASH";
        cu.Spc = 1;
        SASH_Records[0].Type_Word = c.word;
        SASH_Records[0].Term_Count = 2;
        // Both cases share these index triplets. The word ylmp prints three numbers for a term, 2
        // 0 1 and 4 0 1, while KLJ prints the first two, 2 0 and 4 0, and leaves the third out.
        SASH_Records[0].Term_Indexes[0] = {2, 0, 1};
        SASH_Records[0].Term_Indexes[1] = {4, 0, 1};
        SASH_Records[0].Orientation = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
        Write_Initial_Atoms(1);
        const Lines out = l.lines(Out_Unit);
        const Lines sash{"  Symmetry Adapted Spherical Harmonics: " + c.heading,
                         "  Transformation matrix to local cartesian axes: ",
                         "                   1.0000    0.0000    0.0000",
                         "                   0.0000    1.0000    0.0000",
                         "                   0.0000    0.0000    1.0000",
                         c.indices};
        EXPECT_EQ(after(out, sash[0], sash.size()), sash) << c.word;
    }
}

TEST(SetupSpecialAtoms, MagneticHeadsByJbtIsyAndHel) {
    struct Row {
        int jbt, isy, hel;
        std::string second;
    };
    // The three flags choose the titles of the last three columns. At Jbt -1, Hel 2 gives Mr, Mi
    // and Chi where Hel 0 gives a moment with two angles. At Jbt 1, Isy -2 replaces the x, y, z
    // components by C1 to C3.
    const std::vector<Row> rows{
        {5, 0, 0, " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  "},
        {-1, 0, 2, " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi"},
        {-1, 0, 0, " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr"},
        {1, -2, 0, " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 "},
        {1, 0, 0, " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr"}};
    for (const Row& r : rows) {
        Listing l;
        Phase_Records[0].Jbt = r.jbt;
        Phase_Records[0].Isy = r.isy;
        Phase_Records[0].Hel = r.hel;
        Write_Magnetic_Atom_Headers(1);
        const Lines out = l.lines(Out_Unit);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[2], r.second) << r.jbt << " " << r.isy << " " << r.hel;
    }
}

TEST(SetupSpecialAtoms, ModulatedAtomsWithDependenceLines) {
    Listing l;
    Run_Flags.Nph = 1;
    Phase_Record& r = Phase_Records[0];
    r.Jbt = 15;
    r.Nat = 1;
    r.Space_Group = odx_test::space_group("P 1");
    Atom_Record& a = Atom_Records[0];
    a.Atom = "Fe1";
    a.Typ = "MFE3";
    a.N_t = 3;
    a.Nki = 1;
    // Index 0 of Mag and Vek belongs to the atom line, which prints 1 1 under Imag and Ikv. Index
    // 1 belongs to the dependence line and is printed at its end as 2 1. Nki 1 gives one such
    // line, followed by its codes.
    a.Mag[0] = 1;
    a.Vek[0] = 1;
    a.Mag[1] = 2;
    a.Vek[1] = 1;
    // The fifth slot is the occupancy, printed as 1.00000 under occ., while x, y, z and B before
    // it keep 0.
    a.Atom_Parameter_Table[4] = 1.0f;
    a.Atom_Parameter_Table[18] = 0.25f;  // slot 19: first of the dependence line
    Write_Initial_Atoms(1);
    const Lines out = l.lines(Out_Unit);
    const Lines expect{" Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult ",
                       " Fe1    MFE3      1   1    0.00000   0.00000   0.00000   0.00000   1.00000   3   1    1",
                       "                 Codes:       0.00      0.00      0.00      0.00      0.00",
                       "                Mag Par    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
                       "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00      0.00",
                       "                 depla:    0.25000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   2   1",
                       "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00      0.00"};
    EXPECT_EQ(after(out, expect[0], expect.size()), expect);
}

TEST(SetupSpecialAtoms, MultipleCellTransformation) {
    Listing l;
    Phase_Records[0].Jdi = -2;
    Cell_Transformation[0].M = {{{2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    Cell_Transformation[0].Origin_Shift = {0.5f, 0.0f, 0.0f};
    Write_Multiple_Cell_Transformation(1);
    // Each printed row is a matrix row with one decimal followed by the origin shift of that row
    // with five, so 0.5 stands behind the first row alone.
    EXPECT_EQ(l.lines(Out_Unit),
              (Lines{" => Transformation Matrix for Multiple Cell coordinate calculations: ",
                     "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ",
                     "   2.0   0.0   0.0 0.50000", "   0.0   1.0   0.0 0.00000", "   0.0   0.0   1.0 0.00000"}));
    // Puts the global record back to its default, so that the doubled cell does not reach later
    // tests.
    Cell_Transformation[0] = {};
}

}  // namespace
}  // namespace korvane
namespace korvane {
namespace {

TEST(SetupPhaseSymmetry, OperatorsWithComplexBasisFunctionsInHexagonalAxes) {
    setup_test::Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("phase_basis_functions.pcr"));
    Write_Phase_Symmetry_Report(1, Out_Unit);
    // The numbers of operator 2 can be checked by hand: its rotation (-y, x-y, z) takes (1, 0, 0)
    // to (0, 1, 0) and (0, 1, 0) to (-1, -1, 0), which are the real basis vectors listed for it.
    // The translation of 0.5 along z does not enter them.
    const Lines expect{"",
                       " => Symmetry operators read from file",
                       "",
                       "  => NUMSPG: 12 NMAGR: -1",
                       "",
                       " -> The multiplicity of the general position is:   2",
                       " -> The structure is treated as non-centrosymmetric",
                       "",
                       "  No.  IT   Symmetry symbol    Rotation part     Associated Translation",
                       "   1: ( 1)   1 ( x, y, z) --> ( x  ,   y, z) + {  0.0000  0.0000  0.0000}",
                       "   Basis Vectors (Real) : (  1.0000  0.0000  0.0000) (  0.0000  1.0000  0.0000) ",
                       "   Basis Vectors (Imag) : (  0.0000  1.0000  0.0000) ( -1.0000  0.0000  0.0000) ",
                       "   2: ( 2)  3+ ( 0, 0, z) --> (  -y, x-y, z) + {  0.0000  0.0000  0.5000}",
                       "   Basis Vectors (Real) : (  0.0000  1.0000  0.0000) ( -1.0000 -1.0000  0.0000) ",
                       "   Basis Vectors (Imag) : (  1.0000  1.0000  0.0000) (  0.0000  1.0000  0.0000) ",
                       "",
                       " => Real(0)-Imaginary(1) indicators of basis functions coefficients",
                       "      C1:0    C2:1  "};
    EXPECT_EQ(l.lines(Out_Unit), expect);
    // Operator 2 contains x-y, a form that belongs to hexagonal axes. The global flag has to be
    // set after the report, because it is state that outlives the call.
    EXPECT_TRUE(odx::Hexagonal_Reference_Flag);
}

TEST(SetupPhaseSymmetry, IllegalSymbolStopsAndCentreOffOriginCountsAsAcentric) {
    {
        setup_test::Listing l;
        Phase_Records[0].Space_Group_Symbol = "Q 9";
        Phase_Records[0].Space_Group.NumSpg = 0;
        // The symbol begins with Q, which is no lattice letter, and the group number is 0, so
        // there is no group to report on and the run ends.
        EXPECT_THROW(Write_Phase_Symmetry_Report(1, Out_Unit), setup_test::Stopped);
    }
    {
        setup_test::Listing l;
        Phase_Record& r = Phase_Records[0];
        r.Space_Group = odx_test::space_group("P 1");
        r.Space_Group_Symbol = "P 1";
        r.Space_Group.Centred = 0;  // a centre away from the origin
        r.Nsym = 1;
        r.Operator_Table[0].Rotation_Index = 1;
        Write_Phase_Symmetry_Report(1, Out_Unit);
        // Cen comes out as 1, the acentric value, despite the centre. An inversion away from the
        // origin does not simply turn x, y, z into -x, -y, -z, so the short treatment of
        // centrosymmetric structures does not apply to it.
        EXPECT_EQ(r.Cen, 1);
        EXPECT_EQ(r.Laue, 1);
    }
}

}  // namespace
}  // namespace korvane
