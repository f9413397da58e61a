/*
 * Checks the bond-valence report and its summary file line by line. SetUp makes three atoms with
 * their species, pair parameters and radii, and writes a neighbour list into the global
 * Coordination_Table. Calc_BVS reads both, writes details to a unit the test has opened and always
 * leaves a summary in a .bvs file. A test closes its unit before reading the report back, so that
 * buffered text has reached the file. Changes to Coordination_Table must come before the call that
 * is to use them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bondvalence/bond_valence.h"
#include "geometry/geometry_state.h"
#include "runtime/channels.h"
#include "test_support/text_files.h"

namespace odx {
namespace {

namespace fs = std::filesystem;

// One table entry: a zero-based atom index into the list, the distance, and its standard
// deviation.
struct Neighbour {
    int atom;
    float d;
    float sd;
};

// Replaces the global table as a whole. The matrices are addressed as (neighbour, atom) and have
// ten rows, so a longer list would not fit. An empty inner list makes an atom without neighbours.
void set_coordination(const std::vector<std::vector<Neighbour>>& nb) {
    Coordination_Table_Type& ct = Coordination_Table;
    ct.Atom_Count = static_cast<int>(nb.size());
    ct.Max_Neighbours = 10;
    ct.Neighbour_Count.assign(nb.size(), 0);
    ct.Neighbour_Atom = Matrix<int>(10, ct.Atom_Count);
    ct.Neighbour_Distance = Matrix<float>(10, ct.Atom_Count);
    ct.Neighbour_Distance_Sigma = Matrix<float>(10, ct.Atom_Count);
    for (std::size_t i = 0; i < nb.size(); ++i) {
        ct.Neighbour_Count[i] = static_cast<int>(nb[i].size());
        for (std::size_t j = 0; j < nb[i].size(); ++j) {
            ct.Neighbour_Atom(static_cast<int>(j), static_cast<int>(i)) = nb[i][j].atom;
            ct.Neighbour_Distance(static_cast<int>(j), static_cast<int>(i)) = nb[i][j].d;
            ct.Neighbour_Distance_Sigma(static_cast<int>(j), static_cast<int>(i)) = nb[i][j].sd;
        }
    }
}

// Compares whole lines, so column widths and trailing blanks count as well.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const auto& l : lines)
        if (l == line) return true;
    return false;
}

class BondValenceReport : public ::testing::Test {
protected:
    fs::path dir;
    Bond_Valence_Atom_List_Type list;

    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("bvs_report_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        Atom_List_Type atoms;
        atoms.N_Atoms = 3;
        Allocate_Bond_Valence_Atom_List(atoms, list);
        const char* labels[] = {"Fe1", "O1", "Fe2"};
        const char* symbols[] = {"Fe", "O", "Fe"};
        const float charges[] = {3.0f, -2.0f, 3.0f};
        // Fe2 is half occupied, which makes weighting by occupancy visible in the sums and in the
        // number of atoms per cell.
        const float occ[] = {1.0f, 1.0f, 0.5f};
        for (int i = 0; i < 3; ++i) {
            list.Atoms[i].Label = labels[i];
            list.Atoms[i].Chem_Symbol = symbols[i];
            list.Atoms[i].Charge = charges[i];
            list.Atoms[i].Mult = 1;
            list.Atoms[i].Occ = occ[i];
        }
        Set_Bond_Valence_Species(list);
        Set_Bond_Valence_Table(list);
        list.Radius = {0.65f, 1.40f};  // limit (0.65 + 1.40) x 1.2 = 2.46
        // Fe1: six O1 at 2.0, one O1 too far, one Fe2 too close but of the same sign.
        set_coordination({{{1, 2.0f, 0.001f}, {1, 2.0f, 0.001f}, {1, 2.0f, 0.001f}, {1, 2.0f, 0.001f},
                           {1, 2.0f, 0.001f}, {1, 2.0f, 0.001f}, {1, 3.5f, 0.001f}, {2, 1.0f, 0.0f}},
                          {{0, 2.0f, 0.001f}, {2, 2.0f, 0.001f}},
                          {}});
    }
    void TearDown() override {
        rt::close_all();
        fs::remove_all(dir);
    }
};

TEST_F(BondValenceReport, SumsDistortionsAndInstabilityIndices) {
    const fs::path report = dir / "report.txt";
    ASSERT_TRUE(rt::open_write(77, report.string()).ok());
    // The file code ends in blanks to show that they are trimmed from the summary's name and
    // title.
    Calc_BVS(list, 77, nullptr, (dir / "fe2o3").string() + "  ");
    rt::close(77);
    EXPECT_FALSE(Bond_Valence_Error_Flag);
    const auto r = odx_test::file_lines(report);
    // A bond of 2.0 has valence exp((1.759 - 2) / 0.37) = 0.521. Fe1 sums six of them to 3.128,
    // off by 0.128; O1 has one and a half, 0.782, off by 1.218. The old index divides the squares
    // by three atoms: sqrt(1.5 / 3) = 0.7071. The normalized ones divide by the occupied atoms,
    // 2.5: (0.128 + 1.218) / 2.5 = 0.538 for (a), and sqrt(1.5 / 2.5) = 0.775 for (c).
    const char* expected_report[] = {
        "   Type  1: FE+3 with type  2: O-2  d0= 1.759    B0= 0.370   => Reference: Brown, I.D. and Altermatt, "
        "D., (1985), Acta Cryst. B41, 244-247 (BVS)",
        "   Cation (Eff. radius): FE+3( 0.650)      Anion  (Eff. radius): O-2 ( 1.400)",
        " => Bond-valence and coordination of atom: Fe1  occupancy:  1.000(  0)",
        " (Fe1 )-(O1  ) :  2.0000(  10)   0.521(  1)",
        " Coordination number:     6      Eff.Coor. number:  6.00  for atom: Fe1 ",
        " Average distance  :  2.0000(   4)  Distortion:     0.000 xE-04",
        " Predicted distance:  2.0155        Single bond-valence S= 0.500",
        "                                         Sums:    3.128(  3)",
        " Deviation from the Valence Sum Rule (r1,%dev):   0.128   4.268",
        " (O1  )-(Fe2 ) :  2.0000(  10)   0.261(  1)",  // half-occupied neighbour
        " Coordination number:     2      Eff.Coor. number:  1.50  for atom: O1  ",
        " Predicted distance:  1.6526        Single bond-valence S= 1.333",
        " Deviation from the Valence Sum Rule (r1,%dev):  -1.218  60.899",
        " Deviation from the Equal Valence Rule    (r2):   0.130",
        "  => Warning!! atom: Fe2                  is non-coordinated",
        " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =  70.71 /100",
        " =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =  53.84 /100",
        " =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =  26.07 %",
        " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=  77.46 /100",
    };
    for (const char* line : expected_report) EXPECT_TRUE(contains(r, line)) << line;
    int bonds = 0;
    for (const auto& l : r)
        if (l.rfind(" (Fe1 )-(", 0) == 0) ++bonds;
    EXPECT_EQ(bonds, 6);  // the far O1 and the close Fe2 do not count

    const auto s = odx_test::file_lines(dir / "fe2o3_sum.bvs");
    // Three heading lines, one line each for Fe1 and O1, and four indices; the atom without bonds
    // gets no line.
    ASSERT_EQ(s.size(), 9u);
    EXPECT_EQ(s[1], "  Title: Summary of Bond-Valence calculations for file: " + (dir / "fe2o3").string() + ".cfl");
    EXPECT_EQ(s[3], "    Fe1       6.00  2.0000(   4)         0.000       3.000       3.128(  3)");
    // The effective coordination is 1 + 0.5 from the occupancies. The deviation of the mean
    // distance is 0.001 / sqrt(2) = 0.0007, against 0.001 / sqrt(6) = 0.0004 for Fe1.
    EXPECT_EQ(s[4], "    O1        1.50  2.0000(   7)         0.000      -2.000       0.782(  2)");
    EXPECT_EQ(s[8], " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=  77.46 /100");
}

TEST_F(BondValenceReport, WithoutReportUnitTheSummaryHasNoAtomLines) {
    const fs::path old = fs::current_path();
    // With no file code the summary goes to summary.bvs in the working folder, so the test moves
    // into its scratch folder first.
    fs::current_path(dir);
    Calc_BVS(list);
    Calc_BVS(list);  // replaces summary.bvs
    // Moves back before TearDown, since some platforms will not delete the current folder.
    fs::current_path(old);
    const auto s = odx_test::file_lines(dir / "summary.bvs");
    // Still seven lines after two calls, so the file was replaced and not appended to.
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s[1], "  Title: Summary of Bond-Valence calculations ");
    EXPECT_EQ(s[3], " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =  70.71 /100");
}

TEST_F(BondValenceReport, NoBondsGivesZeroIndices) {
    set_coordination({{}, {}, {}});
    Calc_BVS(list, std::nullopt, nullptr, (dir / "empty").string());
    const auto s = odx_test::file_lines(dir / "empty_sum.bvs");
    ASSERT_EQ(s.size(), 7u);
    // Atoms without bonds are left out of the indices; counted with a sum of zero, Fe1 alone would
    // be off by 3.
    EXPECT_EQ(s[3], " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =   0.00 /100");
}

TEST_F(BondValenceReport, ToleranceLimitIsInclusiveAndZeroMeansTwentyPercent) {
    list.Radius = {1.0f, 1.5f};
    struct Case {
        float tolerance;
        float d;
        bool bonded;
    };
    // limits: 2.5 x 1.5 = 3.75 for 50 %, 2.5 x 1.2 = 3.0 for 0 %
    const Case cases[] = {{50.0f, 3.75f, true}, {50.0f, 3.7501f, false}, {0.0f, 2.99f, true}, {0.0f, 3.01f, false},
                          {0.1f, 3.01f, false}};
    for (const Case& c : cases) {
        list.Tolerance = c.tolerance;
        set_coordination({{{1, c.d, 0.0f}}, {}, {}});
        const fs::path report = dir / "r.txt";
        ASSERT_TRUE(rt::open_write(78, report.string()).ok());
        Calc_BVS(list, 78, nullptr, (dir / "t").string());
        rt::close(78);
        const auto r = odx_test::file_lines(report);
        bool warned = false;
        for (const auto& l : r)
            if (l.find("Fe1                  is non-coordinated") != std::string::npos) warned = true;
        // Whether the contact was taken as a bond is read from the missing warning: a single
        // neighbour beyond the limit leaves Fe1 non-coordinated.
        EXPECT_EQ(!warned, c.bonded) << c.tolerance << " " << c.d;
    }
}

TEST_F(BondValenceReport, UserLinesReplaceThePairBeforeTheSums) {
    // The ions may come in either order and any case, followed by d0 and B0. The line replaces the
    // built-in 1.759 and 0.37, and the reference then becomes Unknown.
    const std::vector<std::string> lines = {"O-2 fe+3 1.80 0.35"};
    const fs::path report = dir / "u.txt";
    ASSERT_TRUE(rt::open_write(79, report.string()).ok());
    Calc_BVS(list, 79, &lines, (dir / "u").string());
    rt::close(79);
    EXPECT_FALSE(Bond_Valence_Error_Flag);
    const auto r = odx_test::file_lines(report);
    EXPECT_TRUE(contains(r, "   (read from external conditions)"));
    EXPECT_TRUE(contains(r, "   Type  1: FE+3 with type  2: O-2  d0= 1.800    B0= 0.350   => Reference: Unknown"));
    // exp((1.80 - 2.0)/0.35) = 0.5647
    EXPECT_TRUE(contains(r, " (Fe1 )-(O1  ) :  2.0000(  10)   0.565(  2)"));

    // A line with an ion name alone is incomplete and raises the error flag, but the run goes on
    // to its summary, which has no atom lines as no report unit is given.
    const std::vector<std::string> bad = {"FE+3"};
    Calc_BVS(list, std::nullopt, &bad, (dir / "u").string());
    EXPECT_TRUE(Bond_Valence_Error_Flag);
    EXPECT_EQ(odx_test::file_lines(dir / "u_sum.bvs").size(), 7u);  // the summary is still written
}

}  // namespace
}  // namespace odx
