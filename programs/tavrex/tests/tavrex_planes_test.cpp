// Centroids, planes and Tolman cone angles of the built calculator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

const std::string oracle = std::string(TEST_DATA_DIR) + "/oracle/";

// Builds one ATOM line of species C, with its newline, so that calls can be joined into a keyword
// text. The stream keeps its default of six significant digits.
std::string atom(const std::string& label, double x, double y, double z) {
    std::ostringstream s;
    s << "ATOM " << label << " C " << x << " " << y << " " << z << "\n";
    return s.str();
}

TEST(Centroids, MoveInstructionOnlyWhenTheCentroidLeavesTheCell) {
    struct Case { double x1, x2, x3; const char* centroid; const char* move; };
    // The means along x are 1.0, 1.3 and -2.5. A centroid exactly at 1.0 still counts as inside
    // and gets no instruction. The others are moved by whole cells into the range 0 to 1: 1.3 - 1
    // = 0.3 and -2.5 + 3 = 0.5.
    const Case cases[] = {{0.5, 1.0, 1.5, "     centroid coordinates:    1.00000   0.30000   0.40000", nullptr},
                          {1.2, 1.3, 1.4, "     centroid coordinates:    1.30000   0.30000   0.40000",
                           "  SHELX instruction : MOVE   -1   0   0"},
                          {-2.4, -2.5, -2.6, "     centroid coordinates:   -2.50000   0.30000   0.40000",
                           "  SHELX instruction : MOVE    3   0   0"}};
    for (const auto& c : cases) {
        auto r = run_keywords("CELL 10 10 10 90 90 90\n" + atom("C1", c.x1, 0.3, 0.4) + atom("C2", c.x2, 0.3, 0.4) +
                              atom("C3", c.x3, 0.3, 0.4) + "BARY C1 C2 C3\n");
        int at = find_line(r.log, c.centroid);
        ASSERT_GE(at, 0) << c.centroid;
        // The instruction is expected exactly two lines below the centroid; where none is due, the
        // whole log is searched for its absence.
        if (c.move)
            EXPECT_EQ(r.log[at + 2], c.move);
        else
            EXPECT_EQ(find_prefix(r.log, "  SHELX instruction"), -1);
    }
}

TEST(Centroids, RangeOfLabelsAndAWrongLabel) {
    auto r = run_keywords("CELL 10 10 10 90 90 90\n" + atom("C1", 0.1, 0.2, 0.3) + atom("C2", 0.3, 0.2, 0.3) +
                          atom("C3", 0.5, 0.2, 0.3) + "BARY C1 > C3\nBARY C1 C9\nBARY C3 > C1\n");
    EXPECT_GE(find_line(r.log, "     centroid coordinates:    0.30000   0.20000   0.30000"), 0);
    // The vector v runs from the atom to the centroid: 0.3 - 0.5 = -0.2 along x.
    EXPECT_GE(find_line(r.log, "     C3  :    0.50000   0.20000   0.30000     v =   -0.20000   0.00000   0.00000"), 0);
    EXPECT_GE(find_line(r.log, "          >> C9 : wrong input label !!"), 0);
    EXPECT_GE(find_line(r.log, "! Wrong atomic labels !"), 0);
}

// The labels are the words of the keyword line, in upper case as the atoms of ATOM lines.
TEST(Centroids, LabelsTypedInLowerCaseFindTheirAtoms) {
    auto r = run_keywords("CELL 10 10 10 90 90 90\n" + atom("c1", 0.1, 0.2, 0.3) + atom("C2", 0.3, 0.2, 0.3) +
                          "bary c1 c2\ncentroid c1 > c2\n");
    // Two matches are needed, one from each keyword, both at the mean (0.1 + 0.3) / 2 = 0.2. The
    // first atom is also typed in lower case on its own ATOM line.
    EXPECT_GE(count_prefix(r.log, "     centroid coordinates:    0.20000   0.20000   0.30000"), 2);
    EXPECT_EQ(find_prefix(r.log, "          >> c1"), -1);
}

// A row of the table holds the points, separated by semicolons, then a bar and the four expected
// coefficients A, B, C and D. Each row becomes a keyword text of its own and a separate run.
TEST(Planes, LeastSquaresPlanesAgreeWithScitbx) {
    for (const auto& row : odx_test::table_rows(oracle + "planes.txt", '|')) {
        std::string keywords = "CELL 8 9 10 90 100 90\n", plane = "PLANE";
        std::istringstream points(row[0]);
        std::string point;
        int n = 0;
        while (std::getline(points, point, ';')) {
            std::istringstream p(point);
            double x, y, z;
            p >> x >> y >> z;
            // The atoms are labelled P1, P2 and so on in reading order, and the PLANE line grows
            // by the same label, so both name the same points.
            keywords += atom("P" + std::to_string(++n), x, y, z);
            plane += " P" + std::to_string(n);
        }
        auto r = run_keywords(keywords + plane + "\n");
        std::istringstream want(row[1]);
        double w[4];
        want >> w[0] >> w[1] >> w[2] >> w[3];
        int at = find_line(r.log, "      >> Plane equation : Ax + By + Cz + D = 0");
        ASSERT_GE(at, 0) << row[0];
        double got[4];
        // The four lines after the heading are read by fixed columns: the letter with its equals
        // sign takes four characters from column 10, counted from zero, and the number the next
        // ten. A change of the layout fails here before a wrong number is compared.
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(r.log[at + 1 + k].substr(10, 4), std::string(1, "ABCD"[k]) + " = ");
            got[k] = std::atof(r.log[at + 1 + k].substr(14, 10).c_str());
            EXPECT_NE(r.log[at + 1 + k].find("  ("), std::string::npos);
        }
        // A plane keeps its meaning when all four coefficients change sign, so the result is
        // turned to a C that is not negative before the comparison. The table has to follow the
        // same convention.
        double sign = got[2] < 0 ? -1 : 1;
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(sign * got[k], w[k], 2e-5) << row[0] << " coefficient " << k;
    }
}

TEST(Planes, ThreeAtomsGiveTheExactPlaneWithoutDeviations) {
    auto r = run_keywords("CELL 10 10 10 90 90 90\n" + atom("A1", 0, 0, 0.25) + atom("A2", 1, 0, 0.25) +
                          atom("A3", 0, 1, 0.25) + "PLANE A1 A2 A3\nPLANE A1 A2\n");
    int at = find_line(r.log, "      >> Plane equation : Ax + By + Cz + D = 0");
    ASSERT_GE(at, 0);
    // All three atoms have z = 0.25, and 1 * 0.25 - 0.25 = 0. The comparison takes the whole line,
    // so a bracketed value after the number, as the fitted planes above have, would fail it.
    EXPECT_EQ(r.log[at + 3], "          C =    1.00000");
    EXPECT_EQ(r.log[at + 4], "          D =   -0.25000");
    EXPECT_GE(find_line(r.log, "The number of Points is less than 3!"), 0);
}

// Three ligands 60 degrees off the M-X axis at 2 A, radius 1 A: 30 degrees wider each.
std::string cone_atoms(const std::string& ligand_species) {
    std::string s = "CELL 10 10 10 90 90 90\n";
    s += "ATOM M1 NI 0.5 0.5 0.5\nATOM P1 P 0.5 0.5 0.7\n";
    for (int m = 0; m < 3; ++m) {
        // The angles are in radians: phi advances by 120 degrees for each ligand, and 1.0471976 is
        // 60 degrees. In the cell of 10 A, 0.2 is the distance of 2 A, which puts each ligand at z
        // = 0.5 + 0.2 * 0.5 = 0.6.
        double phi = 2.0943951 * m, r = 0.2 * std::sin(1.0471976), z = 0.5 + 0.2 * std::cos(1.0471976);
        std::ostringstream line;
        // The default six digits would shorten the first x, 0.67320508, to 0.673205 and turn the
        // ligand slightly off its angle.
        line.precision(8);
        line << "ATOM L" << m + 1 << " " << ligand_species << " " << 0.5 + r * std::cos(phi) << " "
             << 0.5 + r * std::sin(phi) << " " << z << "\n";
        s += line.str();
    }
    return s;
}

TEST(TolmanCone, AnglesOfAKnownConeAndTheHydrogenRadius) {
    auto r = run_keywords(cone_atoms("15") + "TOLMAN m1 p1 l1 l2 l3 1.0 1.0 1.0\nTOLMAN M1 P1 L1 L2 L3\n");
    // Twice the 60 degrees between the axis and a ligand.
    EXPECT_GE(find_line(r.log, "           >>> Cone angle =   120.00 deg."), 0);
    // The radius of 1 A at a distance of 2 A adds asin(1 / 2) = 30 degrees to each half angle, so
    // the full angle is 2 * (60 + 30) = 180.
    EXPECT_GE(find_line(r.log, "           >>> Tolman cone angle =   180.00 deg."), 0);
    // The five-label command reuses the radii of the eight-argument one.
    EXPECT_EQ(count_prefix(r.log, "           >>> Tolman cone angle =   180.00 deg."), 2);
    // The atomic number 15 became the symbol of phosphorus.
    EXPECT_GE(find_prefix(r.log, "           Ligand  1     : L1      P "), 0);

    auto h = run_keywords(cone_atoms("H") + "TOLMAN M1 P1 L1 L2 L3\nTOLMAN M1 P1 L1 L2 X9\n");
    // asin(1.2 / 2) = 36.87 degrees.
    EXPECT_GE(find_line(h.log, "           Angle (L_1 - M - L_1_VdW )  =    36.87 deg."), 0);
    // No radii are typed in this run, and hydrogen gets 1.2 A: 2 * (60 + 36.87) = 193.74.
    EXPECT_GE(find_line(h.log, "           >>> Tolman cone angle =   193.74 deg."), 0);
    EXPECT_GE(find_line(h.log, "          >> X9 : wrong input label !!"), 0);
}

TEST(TolmanCone, WithoutDetailsOnlyTheConeAngle) {
    auto r = run_keywords(cone_atoms("C") + "TOLMAN M1 P1 L1 L2 L3 1 1 1 NO_DETAILS\nTOLMAN M1 P1 L1\n");
    int at = find_line(r.log, "    >> Input command: TOLMAN M1 P1 L1 L2 L3 1 1 1 NO_DETAILS");
    ASSERT_GE(at, 0);
    // The fixed distance from the echoed command shows that no detail lines come between it and
    // the result.
    EXPECT_EQ(r.log[at + 3], "           >>> Tolman cone angle =   180.00 deg.");
    EXPECT_EQ(find_prefix(r.log, "           >>> Cone angle"), -1);
    // This comes from the second command, which names only three atoms.
    EXPECT_GE(find_line(r.log, "  Warning: 5 arguments are mandatory for TOLMAN_ANGLE keyword ..."), 0);
}

}  // namespace
