// Polar orientation angles and the standard frame of a molecule against values
// computed independently (tools/molecules_oracle/frame_tables.py).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "molecules/cartesian_orientation.h"
#include "molecules/fractional_to_cartesian.h"
#include "molecules/molecule_orientation.h"
#include "ethanol_table.h"
#include "frame_table.h"
#include "molecule_test_helpers.h"

namespace odx {
namespace {

using molecule_test::expect_vec_near;

// The kind only says how the numbers are to be read; nothing is converted here. Labels are copied
// afterwards because make_molecule is given just the species, and the standard-frame test needs
// them to tell which atom ended up where.
Molecule_Type ethanol_from(const std::array<float, 3>* coords, const char* kind) {
    std::vector<Vec3> c(coords, coords + ethanol::n_atoms);
    std::vector<std::string> sp(ethanol::species, ethanol::species + ethanol::n_atoms);
    Molecule_Type m = molecule_test::make_molecule(c, kind, sp);
    for (int i = 0; i < ethanol::n_atoms; ++i) m.Atom_Label[i] = ethanol::labels[i];
    return m;
}

class FrameOracleTest : public testing::Test {
protected:
    // The error flag is shared between tests, so it is cleared first; otherwise a failure left by
    // another test would show up in the checks for no error.
    void SetUp() override { Reset_Molecule_Error(); }
};

TEST_F(FrameOracleTest, PolarMatrixIsTheProductOfTheThreeRotations) {
    Mat3 m{};
    const auto& a = ethanol_frame::polar;
    // The blank kind and lower-case "e" must give the same matrix as "P".
    for (const char* kind : {"P", "", "e"}) {
        Orientation_Matrix_From_Angles(kind, a[0], a[1], a[2], m);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], ethanol_frame::polar_matrix[i][j], 1e-6f) << kind;
    }
}

TEST_F(FrameOracleTest, FractionalWithPolarAnglesGivesTheModelBack) {
    Cell_Type cell;
    // The test supplies both conversion matrices directly, one for each direction, instead of
    // deriving them from cell lengths and angles.
    cell.Cr_Orth_cel = ethanol::cr_orth;
    cell.Orth_Cr_cel = ethanol::orth_cr;
    Molecule_Type m = ethanol_from(ethanol_frame::polar_fractional, "F");
    m.In_Crystal = true;
    m.TypeAngles = "P";
    m.Centre = ethanol_frame::polar_centre;
    // Only the angles are given; the matrix checked below has to be built from them during the
    // conversion, which then uses it to undo centre and rotation.
    m.Orientation = ethanol_frame::polar;
    Fractional_to_Cartesian(m, cell);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(m.Coordinates_Type, "C");
    EXPECT_TRUE(m.Matrix_Defined);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.Orientation_Matrix[i][j], ethanol_frame::polar_matrix[i][j], 1e-6f);
    // The tolerance is wider than for the matrix, since each coordinate has passed through several
    // single-precision products and a subtraction of the centre.
    for (int i = 0; i < ethanol::n_atoms; ++i) expect_vec_near(m.Atom_Coor[i], ethanol::cartesian[i], 2e-5f);
}

TEST_F(FrameOracleTest, StandardFrameOfChosenAtoms) {
    Molecule_Type m = ethanol_from(ethanol::cartesian, "C");
    Mat3 r{};
    // With a null second argument the result is found in m itself, which the checks below read; r
    // receives the axes of the new frame.
    Fix_Orient_Cartesian(m, nullptr, ethanol_frame::na, ethanol_frame::nb, ethanol_frame::nc, &r);
    EXPECT_FALSE(Molecule_Error_Flag);
    ASSERT_EQ(m.N_Atoms, ethanol::n_atoms);
    for (int i = 0; i < ethanol::n_atoms; ++i) {
        // The order table counts atoms from 1, hence the -1. Comparing labels shows that names
        // moved together with their coordinates.
        EXPECT_EQ(m.Atom_Label[i], ethanol::labels[ethanol_frame::order[i] - 1]) << i;
        expect_vec_near(m.Atom_Coor[i], ethanol_frame::framed[i], 2e-6f);
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[i][j], ethanol_frame::axes[i][j], 1e-6f);
}

}  // namespace
}  // namespace odx
