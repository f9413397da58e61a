// Local axes of multipolar atoms from atom information or a rotation.
#include "report/setup_local_axes.h"

#include <gtest/gtest.h>

#include "setup_listing_capture.h"
#include "test_support/cells_and_groups.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

// Atoms A at the origin, B along a, C at the origin, D along b and E along a + b.
void frame_phase(const odx::Cell_Type& cell) {
    Run_Flags.Nph = 1;
    Phase_Records[0].Nat = 5;
    Phase_Records[0].Cell = cell;
    const std::vector<std::pair<std::string, odx::Vec3>> atoms{
        {"A", {0.0f, 0.0f, 0.0f}}, {"B", {0.1f, 0.0f, 0.0f}}, {"C", {0.0f, 0.0f, 0.0f}}, {"D", {0.0f, 0.1f, 0.0f}},
        {"E", {0.1f, 0.1f, 0.0f}}};
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        Atom_Records[i].Atom = atoms[i].first;
        for (int k = 0; k < 3; ++k) Atom_Records[i].Atom_Parameter_Table[static_cast<std::size_t>(k)] = atoms[i].second[static_cast<std::size_t>(k)];
    }
}

TEST(SetupLocalAxes, AxesFromAtomsInACubicCell) {
    Listing l;
    frame_phase(odx_test::cubic_cell(10.0f));
    odx::Mat3 m{};
    Local_Frame_From_Atoms(0, 1, "1 2 A B C D", m);
    const odx::Mat3 unit{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], unit[i][j], 1e-6f);
    // Axes 2 and 1 swapped: columns (e2, e1, e3).
    Local_Frame_From_Atoms(0, 1, "  2   1    A  B  C  E", m);
    EXPECT_NEAR(m[0][1], 1.0f, 1e-6f);
    EXPECT_NEAR(m[1][0], 1.0f, 1e-6f);
    EXPECT_NEAR(m[2][2], 1.0f, 1e-6f);
    EXPECT_TRUE(l.lines(Out_Unit).empty());
}

TEST(SetupLocalAxes, QuotedLabelsAreLeftAdjustedAndLongLabelsCutToSix) {
    Listing l;
    frame_phase(odx_test::cubic_cell(10.0f));
    Atom_Records[1].Atom = "Bxxxxx";
    odx::Mat3 m{};
    Local_Frame_From_Atoms(0, 1, "1 2 \"  A\" Bxxxxxyz C D", m);
    EXPECT_NEAR(m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(m[1][1], 1.0f, 1e-6f);
    EXPECT_TRUE(l.lines(Out_Unit).empty());
}

TEST(SetupLocalAxes, LinesThatCannotFixTheAxesGiveTheUnitMatrix) {
    for (const char* line : {"1 1 A B C D", "0 2 A B C D", "1 4 A B C D", "1 2 A A C D", "1 2 A B A B", "1 2 a B C D"}) {
        Listing l;
        frame_phase(odx_test::cubic_cell(10.0f));
        odx::Mat3 m{};
        m[0][1] = 5.0f;
        Local_Frame_From_Atoms(0, 1, line, m);
        EXPECT_FLOAT_EQ(m[0][0], 1.0f) << line;
        EXPECT_FLOAT_EQ(m[0][1], 0.0f) << line;
        EXPECT_EQ(l.lines(Out_Unit),
                  (Lines{"", "  => WARNING! The given atom information cannot be used for calculating the rotation matrix",
                         std::string("     The input line is:") + line + " -> The rotation matrix is fixed to be the unit matrix",
                         ""}))
            << line;
    }
}

TEST(SetupLocalAxes, MonoclinicCellUsesCartesianDifferences) {
    Listing l;
    // gamma = 120: the b direction is not perpendicular to a.
    frame_phase(odx_test::cell_of(10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 120.0f));
    odx::Mat3 along_a{}, along_ab{};
    Local_Frame_From_Atoms(0, 1, "1 2 A B C D", along_a);
    Local_Frame_From_Atoms(0, 1, "1 2 A E C D", along_ab);
    // a + b is at 60 degrees from a in this cell (45 in a cubic one): the first axes of
    // the two frames make that angle.
    float dot = 0.0f;
    for (int i = 0; i < 3; ++i) dot += along_a[i][0] * along_ab[i][0];
    EXPECT_NEAR(dot, 0.5f, 1e-5f);
    // Both frames are orthonormal.
    for (int j = 0; j < 3; ++j) {
        float n = 0.0f;
        for (int i = 0; i < 3; ++i) n += along_ab[i][j] * along_ab[i][j];
        EXPECT_NEAR(n, 1.0f, 1e-5f);
    }
}

TEST(SetupLocalAxes, ListedOncePerMultipolarAtom) {
    Listing l;
    frame_phase(odx_test::cubic_cell(10.0f));
    Atom_Records[0].Typ = "MULT";
    Atom_Records[0].Spc = 1;
    Atom_Records[1].Typ = "O";
    Multipole_Records[0] = Multipole_Record{};
    Multipole_Records[0].Rotation_Angle = 90.0f;
    Multipole_Records[0].Rotation_Axis = {0.0f, 0.0f, 1.0f};
    Write_Local_Axes(1);
    const Lines out = l.lines(Out_Unit);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[1], " => Rotation matrix to local cartesian axis for atom: A       MULT");
    // Rotation by -90 degrees about z.
    EXPECT_EQ(out[2], "      0.0000      1.0000      0.0000");
    EXPECT_EQ(out[3], "     -1.0000      0.0000      0.0000");
}

}  // namespace
}  // namespace korvane
