// CONN on rutile and hematite: distances, their filters, bond distributions, bond-valence
// sums, the own neighbour search with the SHAPE file and the polyhedron volume.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

// With this cell the two apical bonds are 0.3053 * 4.594 * sqrt(2) = 1.98350 and the four others
// sqrt(2 * (0.1947 * 4.594)^2 + (2.959 / 2)^2) = 1.94654; the tests below depend on both numbers.
// The string ends in a newline so that CONN lines can be appended directly.
const std::string rutile =
    "TITL Rutile\nCELL 4.594 4.594 2.959 90 90 90\nSPGR P 42/m n m\nATOM Ti1 Ti4+ 0 0 0\nATOM O1 O2- 0.3053 0.3053 0\n";
const std::string hematite =
    "CELL 5.0356 5.0356 13.7489 90 90 120\nSPGR R -3 c\nATOM Fe1 Fe3+ 0 0 0.35530\nATOM O1 O2- 0.3059 0 0.25\n";

TEST(Connectivity, OctahedronOfRutileWithStatisticsAndBondDistribution) {
    auto r = run_keywords(rutile + "CONN Ti1 2.2\n");
    // The third number of a row is the symmetry operator. The four bonds of 1.94654 are split
    // between operators 2 and 3, so operator 2 accounts for two of them.
    EXPECT_EQ(count_prefix(r.log, "    1   2   2  ( TI1  )-( O1   ): 1.94654"), 2);
    EXPECT_EQ(count_prefix(r.log, "    1   2   1  ( TI1  )-( O1   ): 1.98350"), 1);
    // (4 * 1.94654 + 2 * 1.98350) / 6 = 1.95886, printed with four decimals.
    EXPECT_GE(find_line(r.log, "    Mean distance        =   1.9589"), 0);
    EXPECT_GE(find_line(r.log, "    Number of ligands    =   6"), 0);
    int type = find_prefix(r.log, " Bond type: TI - O       Num:    6");
    ASSERT_GE(type, 0);
    // Rows of the distribution give a count and a distance, shortest first; 4 + 2 must add up to
    // the Num of the heading.
    EXPECT_EQ(r.log[type + 2], "     4                  1.9465");
    EXPECT_EQ(r.log[type + 3], "     2                  1.9835");
    EXPECT_FALSE(std::ifstream("valsum.out").good());
}

TEST(Connectivity, DistanceWindowExclusionAndWrongAtom) {
    auto r = run_keywords(rutile + "CONN O1 MIN=1.96 MAX=2.0\nCONN Ti1 NO_O 3.0\nCONN Xx1\n");
    // All three commands share one log, so the echoed command lines serve as section marks. The
    // echo is in upper case: Ti1 comes back as TI1.
    int o1 = find_line(r.log, "    >> Input command: CONN O1 MIN=1.96 MAX=2.0");
    int ti = find_line(r.log, "    >> Input command: CONN TI1 NO_O 3.0");
    ASSERT_GE(o1, 0);
    ASSERT_GT(ti, o1);
    std::vector<std::string> window(r.log.begin() + o1, r.log.begin() + ti);
    // Oxygen has three titanium neighbours, two at 1.94654 and one at 1.98350; only the last lies
    // between 1.96 and 2.0.
    EXPECT_EQ(find_prefix(window, "    2   1   2  ( O1   )-( TI1  ): 1.94654"), -1);
    EXPECT_GE(find_prefix(window, "    2   1   1  ( O1   )-( TI1  ): 1.98350"), 0);
    // One neighbour only: no statistics.
    EXPECT_EQ(find_prefix(window, "    Mean distance"), -1);
    EXPECT_GE(find_line(r.log, "    !! O atoms are excluded from listing !!"), 0);
    // Only rows from atom 1 to atom 2 are ruled out. Titanium still has titanium neighbours one c
    // axis away, at 2.959, inside the limit of 3.0.
    EXPECT_EQ(find_prefix(std::vector<std::string>(r.log.begin() + ti, r.log.end()), "    1   2"), -1);
    EXPECT_GE(find_line(r.log, " Wrong atom for connectivity calculations !"), 0);
}

TEST(Connectivity, CondensedListOfAllAtoms) {
    auto r = run_keywords(rutile + "CONN ALL CONDENSED 2.0\n");
    int at = find_line(r.log, "    ..... Interatomic distances .....");
    ASSERT_GE(at, 0);
    EXPECT_EQ(r.log[at + 2], "    ( TI1  )-( O1   ): 1.98350");
    // Six against three follows from the TiO2 composition: there are twice as many oxygens as
    // titaniums, so each has half as many bonds. The limit of 2.0 keeps out the O-O contacts,
    // which start near 2.53.
    EXPECT_EQ(count_prefix(r.log, "    ( TI1  )-( O1   ):"), 6);
    EXPECT_EQ(count_prefix(r.log, "    ( O1   )-( TI1  ):"), 3);
}

TEST(Connectivity, BondValenceSumOfIronInHematite) {
    auto r = run_keywords(hematite + "CONN Fe1 BVS 2.2\nCONN Fe1 SELF 3.0\n");
    // The operator is right-aligned, so two blanks and a 3 match the two-digit operators 30 to 39
    // and not operator 3 itself.
    EXPECT_EQ(count_prefix(r.log, "    1   2  3"), 3);  // 1.944 A, operators 31, 32, 34
    // The sum comes close to 3, the formal charge given to the iron as Fe3+ in the ATOM line.
    EXPECT_GE(find_line(r.log, "                                         Sums:    2.968(  0)"), 0);
    EXPECT_GE(find_line(r.log, " {r2=<sij-<sij>>rms}"), 0);
    // SELF: the iron neighbours only, no statistics.
    int self = find_line(r.log, "    >> Input command: CONN FE1 SELF 3.0");
    ASSERT_GE(self, 0);
    std::vector<std::string> tail(r.log.begin() + self, r.log.end());
    // One iron lies along c at 0.2106 * 13.7489 = 2.896 and three more at about 2.969, so the
    // limit of 3.0 takes in exactly four.
    EXPECT_EQ(count_prefix(tail, "    1   1  "), 4);
    EXPECT_EQ(find_prefix(tail, "    1   2  "), -1);
    // Four neighbours would be enough for a mean, so its absence comes from SELF and not from a
    // short list.
    EXPECT_EQ(find_prefix(tail, "    Mean distance"), -1);
}

TEST(Connectivity, OwnSearchWritesTheShapeFileAndTheVolume) {
    auto r = run_keywords(rutile + "CONN Ti1 SHAPE VOL 2.2\n");
    EXPECT_GE(find_prefix(r.log, "    6. d(TI1  - O1  ) =    1.98350 A       -0.30530  -0.30530   0.00000    T=[  0  0  0]  (-x,-y,z)"),
              0);
    // The octahedron of rutile: 4/3 d1^2 d2 sin(angle) ~ 9.90 A3.
    EXPECT_GE(find_line(r.log, "      >> Polyedron volume =         9.89893 A3"), 0);
    EXPECT_GE(find_line(r.log, "   > shape_TI1.dat for SHAPE has been created (cartesian frame type: x // a)."), 0);
    auto shape = odx_test::file_lines("shape_TI1.dat");
    // Nine lines precede the atoms, then come the centre and its six ligands: 9 + 1 + 6 = 16. The
    // size is asserted first because the fixed indices below rely on it.
    ASSERT_EQ(shape.size(), 16u);
    EXPECT_EQ(shape[1], "$ RUTILE");
    EXPECT_EQ(shape[3], "6   1");
    EXPECT_EQ(shape[7], "POLY_TI1");
    EXPECT_EQ(shape[9], "TI1       0.000000    0.000000    0.000000");
    // Coordinates are cartesian and relative to the centre: 0.3053 * 4.594 = 1.402548 along both x
    // and y.
    EXPECT_EQ(shape[10], "O1        1.402548    1.402548    0.000000");
}

// No neighbour within d_max: the message carries the 8-character label, and the SHAPE
// file still holds the central atom alone.
TEST(Connectivity, OwnSearchWithoutNeighbours) {
    auto r = run_keywords(rutile + "CONN Ti1 0.5 SHAPE\n");
    EXPECT_GE(
        find_line(r.log, "   >>> No atom connected to TI1      until dmax =   0.50 A. Try increase dmax !"),
        0);
    auto shape = odx_test::file_lines("shape_TI1.dat");
    // The same nine leading lines and the centre, with no ligand rows; the count in the fourth
    // line is then 0.
    ASSERT_EQ(shape.size(), 10u);
    EXPECT_EQ(shape[3], "0   1");
    EXPECT_EQ(shape[9], "TI1       0.000000    0.000000    0.000000");
}

// With NO_<species> the last word is not read as the maximum: the maximum stays as it was
// (the default on a first CONN) and only MAX= changes it.
TEST(Connectivity, MaximumBesideAnExcludedSpecies) {
    // Where a case has two CONN lines, the first sets a maximum of 0.50 that the second inherits:
    // the maximum outlives its line within a run. The second case expects 3.00 right after a run
    // with 2.30, so it must not outlive the run.
    const std::pair<const char*, const char*> cases[] = {
        {"CONN Ti1 2.3 SHAPE\n", "     d_max :   2.30 A"},
        {"CONN Ti1 2.3 SHAPE NO_O\n", "     d_max :   3.00 A"},
        {"CONN Ti1 0.5 SHAPE\nCONN Ti1 NO_O 2.3 SHAPE\n", "     d_max :   0.50 A"},
        {"CONN Ti1 0.5 SHAPE\nCONN Ti1 SHAPE NO_O\n", "     d_max :   0.50 A"},
        {"CONN Ti1 0.5 SHAPE\nCONN Ti1 SHAPE NO_O MAX=2.3\n", "     d_max :   2.30 A"},
    };
    for (const auto& [keywords, line] : cases) {
        SCOPED_TRACE(keywords);
        auto r = run_keywords(rutile + keywords);
        // The loop goes on after a match, so that with two CONN lines it ends on the heading of
        // the last one, whose maximum is the one under test.
        int at = -1;
        for (int i = 0; i < static_cast<int>(r.log.size()); ++i)
            if (r.log[i].rfind("  >> Connectivity around : TI1", 0) == 0) at = i;
        ASSERT_GE(at, 0);
        EXPECT_EQ(r.log[at + 1], line);
    }
}

}  // namespace

namespace {

// An option followed by "_" and anything is that option (the label stays the centre atom).
TEST(Connectivity, OptionWordsWithASuffix) {
    auto r = run_keywords(rutile + "CONN Ti1 SHAPE_C VOL_1 2.2\n");
    EXPECT_GE(find_line(r.log, "      >> Polyedron volume =         9.89893 A3"), 0);
    // The suffix still selects the frame: plain SHAPE reports x // a, SHAPE_C reports c // x. The
    // volume does not depend on the frame and stays that of plain VOL.
    EXPECT_GE(find_line(r.log, "   > shape_TI1.dat for SHAPE has been created (cartesian frame type: c // x)."), 0);
    auto b = run_keywords(hematite + "CONN Fe1 BVS_SUM 2.2\n");
    EXPECT_GE(find_line(b.log, "                                         Sums:    2.968(  0)"), 0);
    EXPECT_LT(find_line(b.log, " Wrong atom for connectivity calculations !"), 0);
}

}  // namespace

namespace {

TEST(Connectivity, MissingDataAreNamedInOrder) {
    // Each case supplies one more keyword than the case before, so the next requirement in the
    // order CELL, SPGR, ATOM becomes the first one missing.
    const std::pair<const char*, const char*> cases[] = {
        {"CONN Ti1\n", " CELL keyword is mandatory for connectivity calculations"},
        {"CELL 4.594 4.594 2.959\nCONN Ti1\n", " SPGR keyword is mandatory for connectivity calculations"},
        {"CELL 4.594 4.594 2.959\nSPGR P 42/m n m\nCONN Ti1\n", " ATOM keyword is mandatory for connectivity calculations"},
    };
    for (const auto& [keywords, message] : cases) {
        SCOPED_TRACE(keywords);
        auto r = run_keywords(keywords);
        int at = find_line(r.log, message);
        // At least 1, not 0, because the blank line before the message is read next.
        ASSERT_GE(at, 1);
        EXPECT_EQ(r.log[at - 1], " ");
        // The three counts together must give 1: the first case lacks all three keywords, yet only
        // CELL may be reported.
        EXPECT_EQ(count_prefix(r.log, " CELL keyword is mandatory") + count_prefix(r.log, " SPGR keyword is mandatory") +
                      count_prefix(r.log, " ATOM keyword is mandatory"),
                  1);
    }
}

}  // namespace

namespace {

// Each CONN line starts from its own options: ONLY_ of one line does not cling to the next.
// SELF drops the options before it; NO_ after it still counts.
TEST(Connectivity, OptionsOfOneLineDoNotReachTheNext) {
    auto r = run_keywords(rutile + "CONN ONLY_O 3.0\nCONN Ti1 2.2\nCONN Ti1 SELF NO_O 3.0\n");
    int second = find_line(r.log, "    >> Input command: CONN TI1 2.2");
    int third = find_line(r.log, "    >> Input command: CONN TI1 SELF NO_O 3.0");
    ASSERT_GE(second, 0);
    ASSERT_GT(third, second);
    std::vector<std::string> ti(r.log.begin() + second, r.log.begin() + third);
    EXPECT_EQ(find_line(ti, "    !! Only distances between identical species are output !!"), -1);
    // This mean needs the six Ti-O bonds, which a leftover ONLY_ would have filtered out.
    EXPECT_GE(find_line(ti, "    Mean distance        =   1.9589"), 0);
    std::vector<std::string> self(r.log.begin() + third, r.log.end());
    // SELF speaks of identical labels, ONLY_ of identical species; the two messages tell which
    // option took effect.
    EXPECT_GE(find_line(self, "    !! Only distances between identical labels are output !!"), 0);
    EXPECT_GE(find_line(self, "    !! O atoms are excluded from listing !!"), 0);
}

// SELF alone, or with options before it, leaves every atom to list (no centre label).
TEST(Connectivity, SelfWithoutALabelListsEveryAtom) {
    for (const char* line : {"CONN SELF\n", "CONN BVS SELF\n", "CONN ALL SELF 3.0\n"}) {
        SCOPED_TRACE(line);
        auto r = run_keywords(rutile + line);
        EXPECT_EQ(r.status, 0);
        EXPECT_LT(find_line(r.log, " Wrong atom for connectivity calculations !"), 0);
        EXPECT_GE(find_line(r.log, "    !! Only distances between identical labels are output !!"), 0);
        // Two of the three lines give no maximum, so 3.0000 is the default there.
        EXPECT_GE(find_prefix(r.log, "    Distances less than  3.0000  to atom:  TI1"), 0);
        EXPECT_GE(find_prefix(r.log, "    Distances less than  3.0000  to atom:  O1"), 0);
        // Covers the BVS that stands before SELF in the second line: it must be dropped, not
        // carried out.
        EXPECT_LT(find_prefix(r.log, "  {--- BOND-VALENCE"), 0);
    }
}

// Angles are listed around the CONN atom only: ONLY_<species> lists distances, no angles.
TEST(Connectivity, OnlySpeciesListsNoAngles) {
    auto r = run_keywords(rutile + "CONN ONLY_O ANG 3.0\nCONN O1 ANG 2.2\n");
    int second = find_line(r.log, "    >> Input command: CONN O1 ANG 2.2");
    ASSERT_GE(second, 0);
    std::vector<std::string> only(r.log.begin(), r.log.begin() + second);
    EXPECT_GE(find_line(only, "    !! Only distances between identical species are output !!"), 0);
    // Oxygen has oxygen neighbours well within 3.0, so the missing angles are not due to an empty
    // distance list.
    EXPECT_EQ(find_prefix(only, "   -  Angles around atom"), -1);
    std::vector<std::string> o1(r.log.begin() + second, r.log.end());
    EXPECT_GE(find_prefix(o1, "   -  Angles around atom:  O1"), 0);
}

}  // namespace

namespace {

// Distances through the bond-valence library come from the coordinates alone: the esds
// of a CIF's coordinates do not make esds of the distances.
TEST(Connectivity, CoordinateEsdsOfACifGiveNoDistanceEsds) {
    write_file("esd.cif",
               "data_test\n_cell_length_a 4.5930\n_cell_length_b 4.5930\n_cell_length_c 2.9590\n"
               "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
               "_symmetry_space_group_name_H-M 'P 42/m n m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
               "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
               "Ti1 Ti 0 0 0 0.005\nO1 O 0.3048(5) 0.3048(5) 0 0.006\n");
    auto r = run_keywords("READ_CIF esd.cif\nCONN Ti1 2.5\n");
    // 0.3048 * 4.593 * sqrt(2) = 1.97982. The prefix runs on through the blanks to the coordinate,
    // so a deviation in parentheses after the distance would break the match. Labels read from a
    // CIF keep their case, Ti1 and not TI1.
    EXPECT_EQ(count_prefix(r.log, "    1   2   1  ( Ti1  )-( O1   ): 1.97982      0.3048"), 1);
    EXPECT_EQ(count_prefix(r.log, "    1   2   2  ( Ti1  )-( O1   ): 1.94847      "), 2);
    EXPECT_EQ(count_prefix(r.log, "    1   2   4  ( Ti1  )-( O1   ): 1.97982     -0.3048"), 1);
}

}  // namespace
