// Bond and angle loops of the CIF output of CONN, from the built calculator: the library
// listing route (one atom, all atoms condensed) and the neighbour search of VOL and SHAPE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

using lines = std::vector<std::string>;

// Fe1 with O1 at 1.044 A and O2 at 1.656 A, and O2 through 2_545 at 1.677 A.
const std::string structure =
    "ACTA\nCELL 5 6 7 90 100 90\nSPGR P 21/c\nATOM Fe1 FE 0.1 0.2 0.3\nATOM O1 O 0.3 0.25 0.35\n"
    "ATOM O2 O 0.05 0.45 0.2\n";

const lines bond_header = {"loop_", "_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2",
                           "_geom_bond_distance", "_geom_bond_site_symmetry_2", "_geom_bond_publ_flag"};
const lines angle_header = {"loop_",
                            "_geom_angle_atom_site_label_1",
                            "_geom_angle_atom_site_label_2",
                            "_geom_angle_atom_site_label_3",
                            "_geom_angle",
                            "_geom_angle_site_symmetry_1",
                            "_geom_angle_site_symmetry_3",
                            "_geom_angle_publ_flag"};

// The loop beginning at the n-th "loop_" line from `from`, up to its first empty line.
lines loop_at(const lines& cif, const std::string& tag) {
    int t = find_line(cif, tag);
    if (t < 1) return {};
    lines out;
    for (int i = t - 1; i < static_cast<int>(cif.size()) && !cif[i].empty(); ++i) out.push_back(cif[i]);
    return out;
}

lines with_rows(lines header, const lines& rows) {
    header.insert(header.end(), rows.begin(), rows.end());
    return header;
}

TEST(ConnectivityCif, OneAtomGivesItsBondsAndTheAnglesAtIt) {
    run_keywords(structure + "CONN Fe1 2.5 ANG\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(loop_at(cif, "_geom_bond_atom_site_label_1"),
              with_rows(bond_header, {"FE1   O1       1.04448       . ?", "FE1   O2       1.65581       . ?",
                                      "FE1   O2       1.67705   2_545 ?"}));
    EXPECT_EQ(loop_at(cif, "_geom_angle_atom_site_label_1"),
              with_rows(angle_header, {"O1    FE1   O2    86.9591       .       .       ?",
                                       "O1    FE1   O2    131.227       .       .       ?",
                                       "O2    FE1   O2    140.857       .       .       ?"}));
}

TEST(ConnectivityCif, CondensedListOfAllAtomsAndExcludedSpecies) {
    // With NO_ the limit is the settings value, 3 A.
    run_keywords(structure + "CONN ALL 2.0 CONDENSED NO_O\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(loop_at(cif, "_geom_bond_atom_site_label_1"),
              with_rows(bond_header, {"O1    FE1      1.04448       . ?", "O2    FE1      1.65581       . ?",
                                      "O2    FE1      1.67705   2_555 ?", "O2    FE1      2.99259   4_554 ?"}));
}

TEST(ConnectivityCif, NeighbourSearchRowsCarryOperatorAndTranslation) {
    run_keywords(structure + "CONN Fe1 2.5 VOL\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(loop_at(cif, "_geom_bond_atom_site_label_1"),
              with_rows(bond_header, {"FE1   O1       1.04448  .  ?", "FE1   O2       1.65581  .  ?",
                                      "FE1   O2       1.67705   2_545 ?"}));
}

TEST(ConnectivityCif, NeighbourSearchOfAllAtomsFillsOneLoop) {
    run_keywords(structure + "CONN ALL 1.7 VOL\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(count_prefix(cif, "_geom_bond_atom_site_label_1"), 1);
    EXPECT_EQ(loop_at(cif, "_geom_bond_atom_site_label_1"),
              with_rows(bond_header, {"FE1   O1       1.04448  .  ?", "FE1   O2       1.65581  .  ?",
                                      "FE1   O2       1.67705   2_545 ?", "O1    FE1      1.04448  .  ?",
                                      "O2    FE1      1.65581  .  ?", "O2    FE1      1.67705   2_555 ?"}));
}

TEST(ConnectivityCif, NoLoopsWithoutCifOutput) {
    run_keywords(structure.substr(5) + "CONN Fe1 2.5 ANG\nCONN Fe1 2.5 VOL\n");
    EXPECT_TRUE(odx_test::file_lines("tavrex.cif").empty());
}

}  // namespace
