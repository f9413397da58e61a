// Phase header, symmetry report, initial atoms and cell content of the set-up listing,
// on corundum read from a control file (R -3 c, a = 4.758, c = 12.991: Al on 12c,
// O on 18e).
#include "report/setup_phase_listing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "math/profiles/axial_divergence.h"
#include "report/setup_cell_content.h"
#include "report/setup_phase_symmetry.h"
#include "scattering/chemical_table.h"
#include "setup_listing_capture.h"
#include "state/run_mode.h"
#include "test_support/cells_and_groups.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

// The lines of `all` from the first equal to `first`, `count` of them.
Lines block(const Lines& all, const std::string& first, std::size_t count) {
    auto it = std::find(all.begin(), all.end(), first);
    // A missing first line comes back as a one-line message, so the failed comparison names the
    // line that was sought instead of showing an empty list.
    if (it == all.end()) return {"<" + first + "> not found"};
    // The count is cut at the end of the listing. A caller can therefore ask for one line more
    // than it expects, and equality then also proves that nothing follows the block.
    const auto end = all.end() - it < static_cast<long>(count) ? all.end() : it + static_cast<long>(count);
    return Lines(it, end);
}

// The chemical table is filled before each test body, since the mass tests below expect element
// symbols and atomic masses from it. The hand-made P1 phases use this fixture for the same reason.
struct Corundum : ::testing::Test {
    void SetUp() override { odx::Fill_Chemical_Table(); }
};

TEST_F(Corundum, PhaseHeaderPatternRoleAndCounts) {
    Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("corundum_xray.pcr"));
    Write_Phase_Header(1);
    const std::string rule = " " + std::string(80, '-');
    // The name line is six blanks and a name field of 70 characters: the 5 of Al2O3 and 65 blanks
    // of padding. A trimmed name would fail the comparison.
    const Lines out{rule,
                    " => Phase  No. 1",
                    "      Al2O3" + std::string(65, ' '),
                    rule,
                    " =>-------> Pattern#  1",
                    " => Crystal Structure Refinement",
                    " => Preferred orientation vector:   0.0000  0.0000  1.0000",
                    "",
                    " =>-------> Data for PHASE: 1",
                    " => Number of atoms:    2",
                    " => Number of distance  constraints:    0",
                    " => Number of angle     constraints:    0"};
    EXPECT_EQ(l.lines(Out_Unit), out);
    EXPECT_EQ(l.lines(Sum_Unit), (Lines{" =>-------> Pattern#  1", " => Crystal Structure Refinement for phase: 1"}));
}

TEST_F(Corundum, DifferentJobAndProfileFunctionOfThePhase) {
    Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("corundum_xray.pcr"));
    // The phase's own job and profile function now differ from those of its pattern, which is what
    // brings the two extra notes into the summary.
    Phase_Records[0].Pattern[0].Jtyp = 1;
    Phase_Records[0].Pattern[0].Npr = 5;
    Run_Flags.NPATT = 2;  // a second pattern without the phase lists nothing
    Write_Phase_Header(1);
    const Lines sum{" =>-------> Pattern#  1", " => Different job for phase:  1", "    Neutron diffraction data",
                    " => Crystal Structure Refinement for phase: 1",
                    " => The    5th profile function was selected for phase no.  1"};
    // The comparison covers the whole summary, so a heading for pattern 2 would fail it.
    EXPECT_EQ(l.lines(Sum_Unit), sum);
}

TEST_F(Corundum, TchFunctionOfThePhaseFillsTheQuadratureRules) {
    // The pattern's function is 6 in each pass and the phase's is one of the others, so the
    // phase's own choice decides. With 5 the tables must stay unfilled; with 7 and 12 they must be
    // filled.
    for (const int npr : {5, 7, 12}) {
        Listing l;
        ASSERT_TRUE(setup_test::read_control_fixture("corundum_xray.pcr"));
        Pattern_Records[0].Npr = 6;
        Phase_Records[0].Pattern[0].Npr = npr;
        // The flag is global and would stay set from an earlier test or pass, so it is cleared
        // before the call under test.
        odx::Quadrature_Tables_Ready = false;
        Write_Phase_Header(1);
        EXPECT_EQ(odx::Quadrature_Tables_Ready, npr != 5) << npr;
    }
}

TEST_F(Corundum, SymmetryReportAndInitialAtoms) {
    Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("corundum_xray.pcr"));
    Write_Phase_Symmetry_Listing(1);
    Write_Initial_Atoms(1);
    const Lines out = l.lines(Out_Unit);
    // The multiplicity can be checked from the rows: 6 reduced operators, times 2 for the centre
    // at the origin, times 3 for the R lattice points, gives 36.
    const Lines symmetry{
        " => Symmetry information on space group: R -3 c              ",
        " -> The multiplicity of the general position is:  36",
        " -> The space group is Centric (-1 at origin)   ",
        " -> Lattice type  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+          ",
        " -> Reduced set of symmetry operators:",
        "",
        "  No.  IT   Symmetry symbol    Rotation part     Associated Translation",
        "   1: ( 1)   1 ( x, y, z) --> ( x  ,   y, z) + {  0.0000  0.0000  0.0000}",
        "   2: ( 2)  3+ ( 0, 0, z) --> (  -y, x-y, z) + {  0.0000  0.0000  0.0000}",
        "   3: ( 7)   2 ( x, x, 0) --> (   y, x  ,-z) + {  0.0000  0.0000  0.5000}",
        "   4: ( 3)  3- ( 0, 0, z) --> (-x+y,-x  , z) + {  0.0000  0.0000  0.0000}",
        "   5: ( 9)   2 ( 0, y, 0) --> (-x  ,-x+y,-z) + {  0.0000  0.0000  0.5000}",
        "   6: ( 8)   2 ( x, 0, 0) --> ( x-y,  -y,-z) + {  0.0000  0.0000  0.5000}"};
    EXPECT_EQ(block(out, symmetry[0], symmetry.size()), symmetry);
    EXPECT_EQ(out[0], "");
    // The occ. column holds site multiplicity over general multiplicity: 12 / 36 = 0.33333 for Al
    // and 18 / 36 = 0.5 for O. The codes stand under the parameters they belong to, so 41 refers
    // to z of Al and 51 to x of O.
    const Lines atoms{
        " => Initial parameters ==>",
        " Atom    Ntyp                  X         Y         Z         B         occ.         in  fin  Spc  Mult",
        "                             B11       B22       B33       B12       B13       B23",
        " Al     AL                 0.00000   0.00000   0.35218   0.30000   0.33333           0    0    0   12",
        "                 Codes:    0.00000   0.00000  41.00000   0.00000   0.00000",
        " O      O                  0.30624   0.00000   0.25000   0.40000   0.50000           0    0    0   18",
        "                 Codes:   51.00000   0.00000   0.00000   0.00000   0.00000"};
    // One line more than expected is requested, so the atom table has to end the listing.
    EXPECT_EQ(block(out, atoms[0], atoms.size() + 1), atoms);
    EXPECT_EQ(Phase_Records[0].Laue, 9);  // -3m1
    EXPECT_EQ(Phase_Records[0].Cen, 2);
    EXPECT_EQ(Site_Mult[0], 12);
    EXPECT_EQ(Site_Mult[1], 18);
    // The ratio is the given occupancy over that of a full site. For Al it is 0.33333 x 36 / 12 =
    // 0.99999, because the control file carries five decimals; for O it is 0.5 x 36 / 18 = 1.
    EXPECT_NEAR(Occupancy_Ratio[0], 0.99999f, 1e-5f);
    EXPECT_NEAR(Occupancy_Ratio[1], 1.0f, 1e-6f);
}

TEST_F(Corundum, SiteBlocksOfTheSymmetryFile) {
    // The symmetry file is a third unit and has to be named here to be captured.
    Listing l({Out_Unit, Sum_Unit, Sym_Unit});
    ASSERT_TRUE(setup_test::read_control_fixture("corundum_xray.pcr"));
    Run_Flags.Sym = 1;
    Write_Initial_Atoms(1);
    const Lines sym = l.lines(Sym_Unit);
    // The identity is not listed among the site operators. Al lies on a threefold axis, so two
    // rotations remain, and the site group of order 3 gives 36 / 3 = 12 images. The second image
    // has z = 0.5 - 0.35218 = 0.14782.
    const Lines al{"  -> Information on Atom: Al     at position:    0.00000   0.00000   0.35218  Multiplicity:  12",
                   "     List of symmetry operators and symmetry elements of the site point group:",
                   "     Operator  1:  -y,x-y,z                      3+ 0,0,z",
                   "     Operator  2:  -x+y,-x,z                     3- 0,0,z",
                   "",
                   "     --> Complete orbit of the atom: Al    ",
                   "",
                   "         Al(  1)     0.00000  0.00000  0.35218    x,y,z",
                   "         Al(  2)     0.00000  0.00000  0.14782    y,x,-z+1/2"};
    EXPECT_EQ(block(sym, al[0], al.size()), al);
    // 12 images of Al and 18 of O.
    EXPECT_EQ(std::count_if(sym.begin(), sym.end(), [](const std::string& s) { return s.rfind("         Al(", 0) == 0; }), 12);
    // The nine blanks and the bracket in the prefix pick out orbit rows, so headings that mention
    // the atom are not counted.
    EXPECT_EQ(std::count_if(sym.begin(), sym.end(), [](const std::string& s) { return s.rfind("         O(", 0) == 0; }), 18);
}

TEST_F(Corundum, CellContentAtzAndDensity) {
    Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("corundum_xray.pcr"));
    // The atoms are listed before the cell content here and in the other tests of the content, the
    // order in which the two calls are used together.
    Write_Initial_Atoms(1);
    Write_Cell_Content(1);
    const Lines out = l.lines(Out_Unit);
    // Cell mass 12 x 26.9815 + 18 x 15.9994 (x 1.00001 on O) = 611.77; V = a^2 c sin 120 = 254.70 A^3;
    // density 611.77 x 1.66058 / 254.70 = 3.989 g/cm3 (published X-ray density of corundum 3.99).
    const Lines expect{
        " => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ",
        "    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION",
        "  (If this is not the case, change the order of atoms to obtain correct values for the content of the unit cell)",
        "    The phase contains sites partially occupied",
        "      -> Atom: AL  ,  Chemical element: AL  Atomic Mass:    26.9815",
        "      -> Atom: O   ,  Chemical element: O   Atomic Mass:    15.9994",
        " => The given value of ATZ is        611.80 the program has calculated:         611.76",
        "    The value of ATZ given in the input PCR file will be used for quantitative analysis",
        " => The chemical content of the unit cell is: ",
        "      12.0000 AL   +  18.0002 O      ",
        " => The normalized site occupation numbers in % are: ",
        "     100.0000 Al     :      100.0010 O        ",
        " => The density (volumic mass) of the compound is:    3.989 g/cm3"};
    // Occupancies are divided by the ratio of the first site, 0.99999. Oxygen thus becomes 18 /
    // 0.99999 = 18.0002 atoms and 100.0010 %. The calculated ATZ is the cell mass times that same
    // ratio, 611.770 x 0.99999 = 611.764, while the density uses the undiminished mass.
    EXPECT_EQ(block(out, expect[0], expect.size()), expect);
    EXPECT_EQ(l.lines(Sum_Unit), Lines{" => The density (volumic mass) of phase 1 is:    3.989 g/cm3"});
    EXPECT_FLOAT_EQ(Phase_Records[0].ATZ, 611.8f);  // given and kept
}

TEST_F(Corundum, SmallOrSequentialAtzIsReplaced) {
    // Each pass meets one condition for replacement. The first has a tiny ATZ of 1.5 outside
    // sequential mode; the second keeps the 611.8 of the control file but runs in sequential mode.
    for (int sequential : {0, 1}) {
        Listing l;
        ASSERT_TRUE(setup_test::read_control_fixture("corundum_xray.pcr"));
        if (sequential == 0) Phase_Records[0].ATZ = 1.5f;
        Sequential_Mode = sequential;
        Write_Initial_Atoms(1);
        Write_Cell_Content(1);
        // The mode is global, so it is cleared before the checks and cannot reach the next test.
        Sequential_Mode = 0;
        const Lines out = l.lines(Out_Unit);
        EXPECT_EQ(block(out, " => The suggested value of ATZ is    611.76", 2),
                  (Lines{" => The suggested value of ATZ is    611.76",
                         "    This value will be used for quantitative analysis and ouput to the PCR/NEW file"}));
        EXPECT_NEAR(Phase_Records[0].ATZ, 611.76f, 0.01f);
    }
}

// A hand-made phase of P1 (M = 1) with the given atoms.
void p1_phase(const std::vector<std::array<float, 4>>& atoms) {
    Run_Flags.Nph = 1;
    Phase_Record& r = Phase_Records[0];
    r.Nat = static_cast<int>(atoms.size());
    // With one general position, the occupancy given is directly the number of atoms in the cell,
    // and the cube of side 10 has a volume of 1000, which keeps the densities easy to work out.
    r.Space_Group = odx_test::space_group("P 1");
    r.Cell = odx_test::cubic_cell(10.0f);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        Atom_Record& a = Atom_Records[i];
        a.Atom = "C" + std::to_string(i + 1);
        a.Typ = "C";
        // The fourth value is the occupancy and goes to index 4. Index 3 belongs to B, as in the
        // listed order X, Y, Z, B, occ., and is not set here.
        for (int k = 0; k < 4; ++k) a.Atom_Parameter_Table[static_cast<std::size_t>(k == 3 ? 4 : k)] = atoms[i][k];
    }
}

// A cell without volume (a length of 0 in the control file) has no density: the line
// shows the infinite quotient, not a density of 0 g/cm3.
TEST_F(Corundum, DensityOfACellWithoutVolumeIsNotZero) {
    Listing l;
    p1_phase({{0.1f, 0.1f, 0.1f, 1.0f}});
    // Just the volume is cleared, after p1_phase has set the cell, so the division by it is what
    // the test exercises.
    Phase_Records[0].Cell.volume = 0.0f;
    Write_Initial_Atoms(1);
    Write_Cell_Content(1);
    // Infinity has eight letters and fits the nine-character number field with one blank before
    // it, so the line keeps its layout.
    EXPECT_EQ(l.lines(Out_Unit).back(), " => The density (volumic mass) of the compound is: Infinity g/cm3");
    EXPECT_EQ(l.lines(Sum_Unit).back(), " => The density (volumic mass) of phase 1 is: Infinity g/cm3");
}

TEST_F(Corundum, SharedFirstSiteAndElevenAtoms) {
    {
        Listing l;
        // Two atoms sharing the first site, half each: scale 1, mean below 1.
        p1_phase({{0.1f, 0.1f, 0.1f, 0.5f}, {0.1f, 0.1f, 0.1f, 0.5f}});
        Write_Initial_Atoms(1);
        Write_Cell_Content(1);
        const Lines out = l.lines(Out_Unit);
        EXPECT_EQ(std::count(out.begin(), out.end(), "    The phase contains sites partially occupied"), 1);
        // The first two atoms share a position, so their occupancies are added: 0.5 + 0.5 = 1. The
        // mean over the atoms is 0.5, which still brings the note on partial occupation.
        EXPECT_FLOAT_EQ(Setup_Phases[0].Occupancy_Scale, 1.0f);
        // Mass of one carbon in 1000 A^3: 12.0107 x 1.66058 / 1000.
        EXPECT_EQ(out.back(), " => The density (volumic mass) of the compound is:    0.020 g/cm3");
    }
    {
        Listing l;
        std::vector<std::array<float, 4>> eleven;
        // The x values run from 0 to 0.5 in steps of 0.05, so no two atoms coincide and the first
        // site is held by one atom.
        for (int i = 0; i < 11; ++i) eleven.push_back({0.05f * static_cast<float>(i), 0.0f, 0.0f, 1.0f});
        p1_phase(eleven);
        Write_Initial_Atoms(1);
        Write_Cell_Content(1);
        const Lines out = l.lines(Out_Unit);
        const Lines content = block(out, " => The chemical content of the unit cell is: ", 3);
        // This guards the indexing below, as block returns a single line when the heading is
        // missing.
        ASSERT_EQ(content.size(), 3u);
        std::string first = "     ";
        // Ten elements fill a line and the eleventh opens a new one. The plus sign follows an
        // entry when another comes after it, so the full line ends with one and the last line does
        // not.
        for (int i = 0; i < 10; ++i) first += "  1.0000 C    + ";
        EXPECT_EQ(content[1], first);
        EXPECT_EQ(content[2], "       1.0000 C      ");
        EXPECT_EQ(std::count(out.begin(), out.end(), "    The given occupation factors have been obtained mutiplying m/M by   1.0000"), 1);
    }
}

// The mirror of P n m a lies at y = 1/4: its operator keeps the translation 1/2 of the
// group, so that it leaves the atom where it is and names the plane through the atom.
TEST_F(Corundum, SiteOperatorKeepsItsTranslation) {
    Listing l({Out_Unit, Sum_Unit, Sym_Unit});
    p1_phase({{0.1f, 0.25f, 0.3f, 1.0f}});
    // This must come after p1_phase, which sets the group to P 1.
    Phase_Records[0].Space_Group = odx_test::space_group("P n m a");
    Run_Flags.Sym = 1;
    Write_Initial_Atoms(1);
    const Lines sym = l.lines(Sym_Unit);
    // The group has 8 general positions and the mirror halves them, hence multiplicity 4. Applied
    // to the atom, -y + 1/2 gives -0.25 + 0.5 = 0.25, the same y.
    const Lines head{"  -> Information on Atom: C1     at position:    0.10000   0.25000   0.30000  Multiplicity:   4",
                     "     List of symmetry operators and symmetry elements of the site point group:",
                     "     Operator  1:  x,-y+1/2,z                    m x,1/4,z",
                     ""};
    EXPECT_EQ(block(sym, head[0], head.size()), head) << testing::PrintToString(sym);
}

TEST_F(Corundum, ElementSymbolsAndMissingElements) {
    Listing l;
    p1_phase({{0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f}});
    Atom_Records[0].Typ = "O2-";  // a charge: the first letter only
    Atom_Records[1].Typ = "XX";   // no such element: mass 0
    Atom_Records[2].Typ = "MFE2";
    Atom_Records[2].N_t = 1;  // magnetic species: characters 2 and 3
    float mass = 0.0f, atz = 0.0f;
    // The mass is computed straight from the records, without the atom listing before it. The last
    // argument is true in the calls whose atom lines are compared.
    Calc_Phase_Mass_ATZ(1, mass, atz, true);
    EXPECT_EQ(l.lines(Out_Unit),
              (Lines{"      -> Atom: O2- ,  Chemical element: O   Atomic Mass:    15.9994",
                     "      -> Atom: XX  ,  Chemical element: XX  Atomic Mass:     0.0000",
                     "      -> Atom: MFE2,  Chemical element: FE  Atomic Mass:    55.8470"}));
    EXPECT_NEAR(mass, 15.9994f + 55.847f, 1e-3f);
    // The first site is fully occupied, so the factor between mass and ATZ is 1 and both are
    // 15.9994 + 0 + 55.847 = 71.8464.
    EXPECT_NEAR(atz, mass, 1e-3f);

    Phase_Records[0].Nat = 0;
    // Both results still hold 71.8464 from the call above, so the zeros prove that a phase without
    // atoms overwrites them.
    Calc_Phase_Mass_ATZ(1, mass, atz, false);
    EXPECT_EQ(mass, 0.0f);
    EXPECT_EQ(atz, 0.0f);
}

// An empty first site gives the phase the factor 0: the occupancies stay undivided and
// the phase's ATZ is 0, a number the weight fractions and the new control file can take.
TEST_F(Corundum, EmptyFirstSiteKeepsOccupanciesAndAtzFinite) {
    Listing l;
    p1_phase({{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 1.0f}});
    Phase_Records[0].ATZ = 0.0f;
    Write_Initial_Atoms(1);
    Write_Cell_Content(1);
    EXPECT_EQ(Setup_Phases[0].Occupancy_Scale, 0.0f);
    EXPECT_EQ(Chemical_Occupancy[0], 0.0f);
    // Dividing by the factor 0 would give infinity here; the occupancy is kept as given instead.
    EXPECT_EQ(Chemical_Occupancy[1], 1.0f);
    EXPECT_EQ(Phase_Records[0].ATZ, 0.0f);
    // Starting at 1 shows that the 0 checked below was written by the call. The mass does not
    // carry the factor and keeps its carbon.
    float mass = 0.0f, atz = 1.0f;
    Calc_Phase_Mass_ATZ(1, mass, atz, false);
    EXPECT_NEAR(mass, 12.0107f, 1e-3f);  // the one carbon of the second site
    EXPECT_EQ(atz, 0.0f);
}

// Type 4: the element from the label, weighted by the atom's mass weight unless it is a
// multipole ("MULT").
TEST_F(Corundum, TypeFourAtomsTakeTheElementFromTheLabelAndTheirMassWeight) {
    Listing l;
    p1_phase({{0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}});
    // Both atoms get the same weight, so the difference between them comes from their type names
    // alone.
    for (Atom_Record* a : {&Atom_Records[0], &Atom_Records[1]}) {
        a->N_t = 4;
        a->Mass_Weight = 2.0f;
    }
    Atom_Records[0].Atom = "Cu1";
    Atom_Records[0].Typ = "DIPO";
    Atom_Records[1].Atom = "Ni2";
    Atom_Records[1].Typ = "MULT";
    float mass = 0.0f, atz = 0.0f;
    Calc_Phase_Mass_ATZ(1, mass, atz, true);
    EXPECT_EQ(l.lines(Out_Unit),
              (Lines{"      -> Atom: DIPO,  Chemical element: CU  Atomic Mass:   127.0920",
                     "      -> Atom: MULT,  Chemical element: NI  Atomic Mass:    58.6934"}));
    // Copper counts as 2 x 63.546 = 127.092 and nickel as 58.6934 without the weight, 185.7854
    // together.
    EXPECT_NEAR(mass, 2.0f * 63.546f + 58.6934f, 1e-3f);
}

}  // namespace
}  // namespace korvane
