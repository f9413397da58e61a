// The CIF loops of CONN: bond rows with their symmetry codes, angle rows, from the
// listing of the library route and from the program's own neighbour search.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "spacegroups/set_spacegroup.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_connectivity_cif.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string rutile = "ACTA\nTITL Rutile\nCELL 4.594 4.594 2.959 90 90 90\nSPGR P 42/m n m\n"
                           "ATOM Ti1 Ti4+ 0 0 0\nATOM O1 O2- 0.3053 0.3053 0\n";

const std::vector<std::string> bond_header = {"",
                                              "loop_",
                                              "_geom_bond_atom_site_label_1",
                                              "_geom_bond_atom_site_label_2",
                                              "_geom_bond_distance",
                                              "_geom_bond_site_symmetry_2",
                                              "_geom_bond_publ_flag"};

// The octahedron of rutile: two apical bonds at 1.98 (identity and -x,-y,z), four at 1.95.
const std::vector<std::string> titanium_bonds = {
    "TI1   O1       1.98350       . ?", "TI1   O1       1.94654   2_544 ?", "TI1   O1       1.94654   2_545 ?",
    "TI1   O1       1.94654   3_454 ?", "TI1   O1       1.94654   3_455 ?", "TI1   O1       1.98350   4_555 ?"};

std::vector<std::string> lines_from(const std::vector<std::string>& lines, int first, std::size_t n) {
    if (first < 0 || first + n > lines.size()) return {};
    return std::vector<std::string>(lines.begin() + first, lines.begin() + first + n);
}

TEST(ConnectivityCif, BondAndAngleLoopsOfOneAtom) {
    auto r = run_keywords(rutile + "CONN Ti1 ANG 2.2\n");
    ASSERT_EQ(r.status, 0);
    auto cif = odx_test::file_lines("tavrex.cif");
    int bonds = find_line(cif, "_geom_bond_atom_site_label_1");
    ASSERT_GE(bonds, 2);
    EXPECT_EQ(lines_from(cif, bonds - 2, 7), bond_header);
    EXPECT_EQ(lines_from(cif, bonds + 5, 6), titanium_bonds);
    int angles = find_line(cif, "_geom_angle_publ_flag");
    ASSERT_GT(angles, bonds);
    EXPECT_EQ(cif[angles - 6], "_geom_angle_atom_site_label_1");
    EXPECT_EQ(cif[angles - 7], "loop_");
    // Only the angles at titanium: O-Ti-O, fifteen of them for six neighbours.
    int rows = 0;
    for (std::size_t i = angles + 1; i < cif.size() && !cif[i].empty() && cif[i][0] != '#'; ++i, ++rows)
        EXPECT_EQ(cif[i].substr(0, 18), "O1    TI1   O1    ") << cif[i];
    EXPECT_EQ(rows, 15);
    EXPECT_EQ(cif[angles + 1], "O1    TI1   O1    90.0000       .       .       ?");
    EXPECT_EQ(count_prefix(cif, "O1    TI1   O1    180.000"), 3);
}

TEST(ConnectivityCif, CondensedListOfAllAtomsIsOneLoop) {
    auto r = run_keywords(rutile + "CONN ALL CONDENSED 2.0\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(count_prefix(cif, "_geom_bond_atom_site_label_1"), 1);
    int bonds = find_line(cif, "_geom_bond_publ_flag");
    ASSERT_GE(bonds, 0);
    EXPECT_EQ(lines_from(cif, bonds + 1, 6), titanium_bonds);
    EXPECT_EQ(lines_from(cif, bonds + 7, 3), (std::vector<std::string>{"O1    TI1      1.98350       . ?",
                                                                       "O1    TI1      1.94654   2_554 ?",
                                                                       "O1    TI1      1.94654   2_555 ?"}));
}

// The condensed rows of one atom stand in their loops: without the bond-loop header they
// would stand outside any loop and the CIF would not read back.
TEST(ConnectivityCif, CondensedListOfOneAtomHasItsLoopHeaders) {
    auto r = run_keywords(rutile + "CONN Ti1 CONDENSED ANG 2.2\n");
    ASSERT_EQ(r.status, 0);
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(count_prefix(cif, "_geom_bond_atom_site_label_1"), 1);
    EXPECT_EQ(count_prefix(cif, "_geom_angle_atom_site_label_1"), 1);
    int bonds = find_line(cif, "_geom_bond_atom_site_label_1");
    ASSERT_GE(bonds, 2);
    EXPECT_EQ(lines_from(cif, bonds - 2, 7), bond_header);
    EXPECT_EQ(lines_from(cif, bonds + 5, 6), titanium_bonds);
    int angles = find_line(cif, "_geom_angle_publ_flag");
    ASSERT_GT(angles, bonds);
    ASSERT_LT(static_cast<std::size_t>(angles + 1), cif.size());
    EXPECT_EQ(cif[angles + 1].substr(0, 18), "O1    TI1   O1    ");
}

TEST(ConnectivityCif, OwnSearchStoresItsRows) {
    auto r = run_keywords(rutile + "CONN Ti1 SHAPE 2.0\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    int bonds = find_line(cif, "_geom_bond_publ_flag");
    ASSERT_GE(bonds, 0);
    EXPECT_EQ(lines_from(cif, bonds + 1, 6),
              (std::vector<std::string>{"TI1   O1       1.98350  .  ?", "TI1   O1       1.94654   2_544 ?",
                                        "TI1   O1       1.94654   2_545 ?", "TI1   O1       1.94654   3_454 ?",
                                        "TI1   O1       1.94654   3_455 ?", "TI1   O1       1.98350   4_555 ?"}));
}

TEST(ConnectivityCif, SearchAroundEveryAtomIsOneLoop) {
    // One loop for all centres: a loop per centre repeats its tags and no CIF reader takes the file.
    auto r = run_keywords(rutile + "CONN ALL VOL 2.0\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(count_prefix(cif, "_geom_bond_atom_site_label_1"), 1);
    int bonds = find_line(cif, "_geom_bond_publ_flag");
    ASSERT_GE(bonds, 0);
    EXPECT_EQ(cif[bonds + 1], "TI1   O1       1.98350  .  ?");
    EXPECT_EQ(count_prefix(cif, "TI1   O1 "), 6);
    EXPECT_EQ(count_prefix(cif, "O1    TI1"), 3);
}

// The 2000 bond rows of the CIF count over all the centres of one CONN keyword: ten atoms
// in P 1 with a limit beyond the 3 x 3 x 3 cells searched give 269 bonds each, so centres
// 1 to 7 keep all theirs, centre 8 the 117 left and centres 9 and 10 none; a later CONN
// keyword starts its count again.
TEST(ConnectivityCif, BondRowsCountOverTheCentresOfOneKeyword) {
    std::string atoms;
    for (int i = 0; i < 10; ++i)
        atoms += "ATOM C" + std::to_string(i) + " C " + std::to_string(0.05 + 0.09 * i) + " " +
                 std::to_string(0.1 + 0.07 * i) + " " + std::to_string(0.2 + 0.05 * i) + "\n";
    const std::string head = "ACTA\nTITL Chain\nCELL 5 5 5 90 90 90\nSPGR P 1\n" + atoms;
    auto rows_of = [](const std::vector<std::string>& cif, const std::string& label) {
        return count_prefix(cif, (label + std::string(6 - label.size(), ' ') + "C").c_str());
    };
    run_keywords(head + "CONN ALL VOL 20.0\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    int total = 0;
    for (int i = 0; i < 10; ++i) total += rows_of(cif, "C" + std::to_string(i));
    EXPECT_EQ(total, 2000);
    EXPECT_EQ(rows_of(cif, "C0"), 269);
    EXPECT_EQ(rows_of(cif, "C6"), 269);
    EXPECT_EQ(rows_of(cif, "C7"), 117);
    EXPECT_EQ(rows_of(cif, "C8"), 0);
    EXPECT_EQ(rows_of(cif, "C9"), 0);

    run_keywords(head + "CONN ALL VOL 20.0\nCONN C9 VOL 20.0\n");
    EXPECT_EQ(rows_of(odx_test::file_lines("tavrex.cif"), "C9"), 269);
}

TEST(ConnectivityCif, NoCifWithoutCifOutput) {
    auto r = run_keywords(rutile.substr(5) + "CONN Ti1 ANG 2.2\n");
    EXPECT_GE(find_prefix(r.log, "    1   2   2  ( TI1  )-( O1   ): 1.94654"), 0);
    EXPECT_FALSE(std::filesystem::exists("tavrex.cif"));
}

// Rows made from single listing lines.
TEST(ConnectivityCif, RowsOfSingleListingLines) {
    odx::Set_SpaceGroup("P 21/c", tavrex::space_group_state.space_group);
    struct row_case {
        const char* line;
        const char* row;  // "" when nothing is written
    };
    const row_case cases[] = {
        {"    1   2   1  ( C1   )-( C2   ): 1.52300      0.3053  0.3053  0.0000  (0,0,0)      x,y,z",
         "C1    C2       1.52300       . ?"},
        // A deviation in parentheses and an operator of the group with a translation.
        {"    1   2   1  ( C1   )-( C2   ): 1.523(3)     0.3053  0.3053  0.0000  (1,0,-1)     -x,y+1/2,-z+1/2",
         "C1    C2       1.52300   2_654 ?"},
        // Identity with a translation keeps its code; long labels stay whole, as in the atom loop.
        {"    1   2   1  ( CARBON )-( N12345 ): 2.00000   0.0 0.0 0.0  (0,1,0)  x,y,z",
         "CARBON  N12345     2.00000   1_565 ?"},
        // An operator that the group does not hold gets the number 0.
        {"    1   2   1  ( C1   )-( C2   ): 1.50000   0.0 0.0 0.0  (0,0,0)  y,x,z", "C1    C2       1.50000   0_555 ?"},
        {"    Distances less than  2.2000  to atom:  TI1    0.0000  0.0000  0.0000", ""},
        {"    1   2   1  ( C1   )-( C2   ): 1.52300", ""},
    };
    for (const auto& c : cases) {
        rt::close(tavrex::CIF_output_unit);
        rt::open_write(tavrex::CIF_output_unit, "rows.cif");
        tavrex::write_CIF_distance_line(c.line);
        rt::close(tavrex::CIF_output_unit);
        auto rows = odx_test::file_lines("rows.cif");
        if (*c.row)
            EXPECT_EQ(rows, std::vector<std::string>{c.row}) << c.line;
        else
            EXPECT_TRUE(rows.empty()) << c.line;
    }
    rt::open_write(tavrex::CIF_output_unit, "rows.cif");
    tavrex::write_CIF_angle_line("    ( O1   )-( TI1  )-( O1   ): 98.9403");
    tavrex::write_CIF_angle_line("    ( O1   ) :  0.30530  0.30530  0.00000");
    rt::close(tavrex::CIF_output_unit);
    EXPECT_EQ(odx_test::file_lines("rows.cif"),
              std::vector<std::string>{"O1    TI1   O1    98.9403       .       .       ?"});
}

// Loops of the same tags in one data block become one loop at the place of the first.
TEST(ConnectivityCif, RepeatedLoopsMergeIntoTheFirst) {
    const std::vector<std::string> repeatable = tavrex::repeatable_CIF_loops();
    struct row {
        const char* what;
        std::vector<std::string> in, out;
    };
    const std::vector<row> cases = {
        {"same tags, rows appended, the opening blank dropped",
         {"loop_", "_geom_bond_atom_site_label_1", "B1", "", "_x 1", "", "loop_", "_geom_bond_atom_site_label_1", "B2",
          ""},
         {"loop_", "_geom_bond_atom_site_label_1", "B1", "B2", "", "_x 1", ""}},
        {"shorter first loop takes the further tag, its rows unknown there",
         {"loop_", "_atom_site_label", "   _atom_site_x", "A1 0.1", "", "loop_", "_atom_site_label", "_atom_site_x",
          "_atom_site_m", "A1_1 0.1 2"},
         {"loop_", "_atom_site_label", "   _atom_site_x", "_atom_site_m", "A1 0.1  ?", "A1_1 0.1 2"}},
        {"longer first loop: the later rows unknown for the missing tag",
         {"loop_", "_atom_site_label", "_atom_site_x", "_atom_site_m", "A1_1 0.1 2", "loop_", "_atom_site_label",
          "_atom_site_x", "A1 0.1"},
         {"loop_", "_atom_site_label", "_atom_site_x", "_atom_site_m", "A1_1 0.1 2", "A1 0.1  ?"}},
        {"another data block keeps its own loop",
         {"data_a", "loop_", "_geom_bond_atom_site_label_1", "B1", "data_b", "loop_", "_geom_bond_atom_site_label_1",
          "B2"},
         {"data_a", "loop_", "_geom_bond_atom_site_label_1", "B1", "data_b", "loop_", "_geom_bond_atom_site_label_1",
          "B2"}},
        {"loops of other tags are left as they are",
         {"loop_", "_space_group_symop_operation_xyz", "'x,y,z'", "loop_", "_space_group_symop_operation_xyz", "'-x,y,z'"},
         {"loop_", "_space_group_symop_operation_xyz", "'x,y,z'", "loop_", "_space_group_symop_operation_xyz",
          "'-x,y,z'"}},
        {"three loops, the middle one of other tags",
         {"loop_", "_geom_bond_atom_site_label_1", "B1", "loop_", "_geom_angle_atom_site_label_1", "A1", "loop_",
          "_geom_bond_atom_site_label_1", "B2", "loop_", "_geom_angle_atom_site_label_1", "A2"},
         {"loop_", "_geom_bond_atom_site_label_1", "B1", "B2", "loop_", "_geom_angle_atom_site_label_1", "A1", "A2"}},
    };
    for (const auto& c : cases) EXPECT_EQ(tavrex::merged_CIF_loops(c.in, repeatable), c.out) << c.what;
}

}  // namespace
