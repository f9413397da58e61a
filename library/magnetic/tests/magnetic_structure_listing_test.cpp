// The magnetic symmetry description record and the magnetic structure listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "magnetic/magnetic_structure_listing.h"
#include "magnetic/magnetic_symmetry_record.h"
#include "runtime/channels.h"
#include "test_support/channel_capture.h"

using namespace odx;

namespace {

// Checks the text printed for a magnetic symmetry record and its atoms, and what the record's
// reset changes. The fixture is an R lattice with two operators, the identity and the inversion,
// and each test takes its own copy to alter. The listing goes through a capture helper that
// returns it as separate lines, and the tests then look for whole lines or cut columns out of
// them.
std::vector<std::string> run(const Magnetic_Symmetry_Type& r, const Magnetic_Atom_List_Type& atoms,
                             const Magnetic_Domain_Type* d = nullptr) {
    return odx_test::capture([&](int u) { Write_Magnetic_Structure(u, r, atoms, d); }, "magstructure.txt", 82);
}

// Matches a complete line, so padding and trailing blanks are part of every expected string.
bool has(const std::vector<std::string>& l, const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); }

Magnetic_Symmetry_Type record() {
    Magnetic_Symmetry_Type r;
    Init_Magnetic_Symmetry(r);
    r.Lattice_Letter = "R";
    // The count includes the zero translation: slot 0 stays as the reset left it, slots 1 and 2
    // are filled here, and the listing reports 3 - 1 = 2 vectors.
    r.Centring_Count = 3;
    r.Centring_Vectors[1] = {2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f};
    r.Centring_Vectors[2] = {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f};
    r.Magnetic_Matrix_Count = 1;
    r.Reduced_Operator_Count = 2;
    r.Propagation_Vector_Count = 1;
    // Twice this vector is (0,0,3). Its products with the two centring vectors are 3*1/3 = 1 and
    // 3*2/3 = 2, both whole, so k and -k differ by a reciprocal lattice vector.
    r.Propagation_Vectors[0] = {0.0f, 0.0f, 1.5f};
    r.Operator_Texts = {"x,y,z", "-x,-y,-z"};
    r.Operators = {{Identity_Rotation, {}}, {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {}}};
    r.Magnetic_Operator_Texts = {{"u,v,w,0.0"}, {"-u,-v,-w,0.0"}};
    Mat3i minus{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    r.Magnetic_Operators = {{{Identity_Rotation, 0.0f}}, {{minus, 0.0f}}};
    return r;
}

}  // namespace

TEST(MagneticSymmetryRecord, InitKeepsTheOperatorArrays) {
    Magnetic_Symmetry_Type r = record();
    r.Multip = 6;
    Init_Magnetic_Symmetry(r);
    EXPECT_EQ(r.Model_Name, "Unnamed Model");
    EXPECT_EQ(r.Moment_Frame, "Crystal_Frame");
    EXPECT_EQ(r.Lattice_Letter, "P");
    EXPECT_EQ(r.Reduced_Operator_Count, 0);
    EXPECT_EQ(r.Multip, 0);
    EXPECT_EQ(r.Centring_Count, 1);
    // The arrays keep both entries although the count is now 0, so the count, not the array size,
    // tells how many operators are valid.
    EXPECT_EQ(r.Operators.size(), 2u);
    EXPECT_EQ(r.Magnetic_Operator_Texts[1][0], "-u,-v,-w,0.0");
}

TEST(MagneticStructureListing, SymmetryAtomsAndDomains) {
    auto r = record();
    Magnetic_Atom_List_Type empty;
    auto l0 = run(r, empty);
    EXPECT_TRUE(has(l0, "== Magnetic Symmetry Information =="));
    EXPECT_FALSE(has(l0, " => The crystallographic structure is acentric  "));
    // Lattice R: both centring vectors on one line, then a blank line.
    auto c = std::find(l0.begin(), l0.end(), " => Centring vectors:  2");
    ASSERT_NE(c, l0.end());
    // Each vector fills a cell 50 columns wide: the second starts at column 50 and the line is 100
    // long.
    EXPECT_EQ(c[1].substr(0, 9), " => Latt(");
    EXPECT_EQ(c[1].substr(50, 9), " => Latt(");
    EXPECT_EQ(c[1].size(), 100u);
    EXPECT_TRUE(has(l0, " => SYMM(  2): -x,-y,-z" + std::string(26, ' ') + "Symbol: -1 0,0,0"));
    EXPECT_TRUE(has(l0, "    MSYMM( 2, 1): -u,-v,-w,0.0"));

    Magnetic_Atom_List_Type atoms;
    atoms.N_Atoms = 1;
    atoms.Atoms.resize(1);
    auto& a = atoms.Atoms[0];
    a.Label = "Fe1";
    a.Scatt_Symbol = "MFE3";
    a.Coords = {0.1f, 0.2f, 0.3f};
    a.N_Fourier = 1;
    a.imat[0] = 1;
    a.Rk[0] = {1.0f, 2.0f, 3.0f};
    Magnetic_Domain_Type d;
    d.Domain_Count = 1;
    d.Domain_Matrices[0] = Identity_Rotation;
    d.Populations[0] = {0.75f, 0.0f};
    auto l = run(r, atoms, &d);
    EXPECT_TRUE(has(l, " => The crystallographic structure is acentric  "));
    EXPECT_TRUE(has(l, " => The magnetic structure is acentric  "));
    // k = (0,0,3/2) is equivalent to -k in R: the real form.
    EXPECT_TRUE(has(l, "     Sk( 1) =  (    1.00000    2.00000    3.00000)  -> MagMatrix #   1"));
    // The inversion turns (0.1,0.2,0.3) into its negative, or into (0.9,0.8,0.7) once shifted into
    // the cell; either passes.
    EXPECT_TRUE(has(l, " =>  Atom Fe1       ( 2) :-0.10000-0.20000-0.30000") ||
                has(l, " =>  Atom Fe1       ( 2) : 0.90000 0.80000 0.70000"));
    // A zero imaginary part may print with a minus sign, so both spellings are accepted.
    EXPECT_TRUE(has(l, "     Sk( 1) = 1/2 {(  -1.00000  -2.00000  -3.00000) + i (   0.00000   0.00000   0.00000)}") ||
                has(l, "     Sk( 1) = 1/2 {(  -1.00000  -2.00000  -3.00000) + i (  -0.00000  -0.00000  -0.00000)}"));
    EXPECT_TRUE(has(l, "      Matrix of Magnetic Domain #: 1 -> Population:       0.7500"));
    EXPECT_TRUE(has(l, "                       1   0   0"));
}
