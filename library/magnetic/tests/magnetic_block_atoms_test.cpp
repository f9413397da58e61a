// Magnetic atoms of a magnetic-structure block: positions, Fourier components,
// basis-function coefficients, susceptibilities and form-factor rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "magnetic/magnetic_structure_block.h"
#include "scattering/magnetic_form_table.h"

using namespace odx;

namespace {

File_Lines_Type lines_of(std::vector<std::string> body) {
    body.insert(body.begin(), "mag_structure");
    body.push_back("end_mag");
    File_Lines_Type f;
    f.N_Lines = static_cast<int>(body.size());
    f.Line = body;
    return f;
}

// Reads one block and returns its atoms even when the read failed. Errors are left in the global
// flag and message, so a caller has to check them before the next read. The symmetry record is
// copied out only if asked for.
Magnetic_Atom_List_Type read_atoms(const std::vector<std::string>& body, const Cell_Type* cell = nullptr,
                                   Magnetic_Symmetry_Type* out = nullptr) {
    Magnetic_Symmetry_Type sym;
    Magnetic_Atom_List_Type atoms;
    int first = 0, last = 0;
    Read_Magnetic_Structure_Block(lines_of(body), first, last, sym, atoms, nullptr, nullptr, cell);
    if (out) *out = sym;
    return atoms;
}

// Row of an ion in the j0 table counted from 1, with 0 for an unknown symbol, which is the
// convention Table_Index follows. Looking the row up keeps the tests independent of the table's
// order.
int j0_row(const std::string& symbol) {
    // The table is filled here so that the search does not rely on an earlier read having done it.
    Fill_Magnetic_Form_Table();
    for (std::size_t r = 0; r < Magnetic_j0_Table.size(); ++r)
        if (Magnetic_j0_Table[r].Symbol == symbol) return static_cast<int>(r) + 1;
    return 0;
}

}  // namespace

TEST(MagneticBlockAtoms, AtomLineAndFourierComponents) {
    // An skp line holds a vector number, a matrix number, three real parts, three imaginary parts
    // and a phase. The vector number less one is the slot: "skp 2 1 ..." fills index 1 of imat,
    // Rk, Ik and Mphask, while N_Fourier is still 1.
    auto atoms = read_atoms({"MATOM Fe1 MFE3 0.0 0.5 0.25 0.5 1.0", "skp 2 1 1.0 0.0 0.0 0.0 0.0 0.0 0.25",
                             "matom O_long_label_here xyz12 0.1,0.2,0.3 0.0 0.5", "skp 1 2 0 1 0 0 0 2 0.5",
                             "! comment", "skp 1 3 0 0 3 0 0 0 0"});
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    ASSERT_EQ(atoms.N_Atoms, 2);
    const auto& a = atoms.Atoms[0];
    EXPECT_EQ(a.Label, "Fe1");
    EXPECT_EQ(a.Scatt_Symbol, "MFE3");
    EXPECT_EQ(a.Coords, (Vec3{0.0f, 0.5f, 0.25f}));
    EXPECT_FLOAT_EQ(a.Biso, 0.5f);
    EXPECT_FLOAT_EQ(a.Occ, 1.0f);
    EXPECT_EQ(a.N_Fourier, 1);
    EXPECT_EQ(a.imat[1], 1);
    EXPECT_EQ(a.Rk[1], (Vec3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(a.Ik[1], (Vec3{}));
    EXPECT_FLOAT_EQ(a.Mphask[1], 0.25f);
    EXPECT_EQ(a.Table_Index[1], j0_row("MFE3"));
    EXPECT_GT(a.Table_Index[1], 0);
    // Labels are cut to 10 characters and scattering symbols to 4, so "xyz12" becomes "xyz1". The
    // keyword may be in either case, and commas separate numbers as well as blanks do.
    const auto& b = atoms.Atoms[1];
    EXPECT_EQ(b.Label, "O_long_lab");
    EXPECT_EQ(b.Scatt_Symbol, "xyz1");
    EXPECT_EQ(b.Table_Index[1], 0);  // no such ion
    // The same vector number twice: the second line overwrites the first.
    EXPECT_EQ(b.N_Fourier, 2);
    // N_Fourier counts lines, not filled slots: both lines name vector 1, so the count is 2 while
    // slot 0 holds only the second line's values.
    EXPECT_EQ(b.imat[0], 3);
    EXPECT_EQ(b.Rk[0], (Vec3{0.0f, 0.0f, 3.0f}));
}

TEST(MagneticBlockAtoms, SphericalComponentsOnEveryLine) {
    Cell_Type cell;
    Define_Cell(Vec3{4.0f, 5.0f, 6.0f}, Vec3{90.0f, 90.0f, 90.0f}, cell);
    Magnetic_Symmetry_Type sym;
    // With "spherical" each triple is modulus, azimuth and polar angle in degrees. On these
    // right-angled axes (2, 0, 90) gives (2, 0, 0), (2, 90, 90) gives (0, 2, 0) and (2, 0, 0)
    // gives (0, 0, 2). The cell lengths 4, 5 and 6 do not scale the result.
    auto atoms = read_atoms({"spherical", "matom Mn1 MMN2 0 0 0 0 1", "skp 1 1 2 0 90 2 90 90 0", "skp 2 1 2 0 0 0 0 0 0"},
                            &cell, &sym);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    const auto& a = atoms.Atoms[0];
    // The cosine of 90 degrees is not exactly zero in floating point, so the converted components
    // are compared within a tolerance.
    const float tol = 2.0e-6f;
    EXPECT_NEAR(a.Rk[0][0], 2.0f, tol);
    EXPECT_NEAR(a.Rk[0][1], 0.0f, tol);
    EXPECT_NEAR(a.Rk[0][2], 0.0f, tol);
    EXPECT_NEAR(a.Ik[0][0], 0.0f, tol);
    EXPECT_NEAR(a.Ik[0][1], 2.0f, tol);
    EXPECT_NEAR(a.Ik[0][2], 0.0f, tol);
    EXPECT_NEAR(a.Rk[1][0], 0.0f, tol);
    EXPECT_NEAR(a.Rk[1][2], 2.0f, tol);
    // The triples are also kept as they were read, beside the converted components.
    EXPECT_EQ(a.Rk_Spher[0], (Vec3{2.0f, 0.0f, 90.0f}));
    EXPECT_EQ(a.Ik_Spher[0], (Vec3{2.0f, 90.0f, 90.0f}));
    // The cell copy survives the call: a second read without a cell fails
    // on "spherical" but converts with the kept cell.
    atoms = read_atoms({"spherical", "matom Mn1 MMN2 0 0 0 0 1", "skp 1 1 2 0 90 0 0 0 0"});
    // The error does not stop the reading: the matom and skp lines after "spherical" are still
    // handled, so there is an atom to check.
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_NEAR(atoms.Atoms[0].Rk[0][0], 2.0f, tol);
}

TEST(MagneticBlockAtoms, TwelveCoefficientSetsAtMost) {
    std::vector<std::string> body{"matom Fe1 MFE3 0 0 0 0 1"};
    for (int k = 1; k <= 12; ++k) body.push_back("skp " + std::to_string(k) + " 1 1 0 0 0 0 0 0");
    auto atoms = read_atoms(body);
    EXPECT_FALSE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(atoms.Atoms[0].N_Fourier, 12);
    // The 13th line uses vector number 1 again, which is in range, so only the number of lines can
    // cause the error.
    body.push_back("skp 1 1 1 0 0 0 0 0 0");
    read_atoms(body);
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " Too many Fourier Coefficients, the maximum allowed is 12!");

    // One representation with one basis function, so each bfcoef line needs a single coefficient
    // and a phase.
    body = {"irreps 1 1", "matom Fe1 MFE3 0 0 0 0 1"};
    // The expression gives 2, 3, ... 12, 1, 2 for k = 1 to 13. The set number stays within 1 to
    // 12, and the 13th line fails on the count alone.
    for (int k = 1; k <= 13; ++k) body.push_back("bfcoef " + std::to_string(k % 12 + 1) + " 1 1.0 0.0");
    ::testing::internal::CaptureStdout();
    read_atoms(body);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " Too many sets of Coefficients, the maximum allowed is 12!");
}

// The chi line ends the group of skp lines. A later skp line for the same atom is passed over, so
// vector 2 leaves no trace in the count or in its slot.
TEST(MagneticBlockAtoms, SkpGroupClosedUntilNextAtom) {
    auto atoms = read_atoms({"matom Fe1 MFE3 0 0 0 0 1", "skp 1 1 1 0 0 0 0 0 0", "chi 1 1 1 0 0 0",
                             "skp 2 1 1 0 0 0 0 0 0"});
    EXPECT_EQ(atoms.Atoms[0].N_Fourier, 1);
    EXPECT_EQ(atoms.Atoms[0].Rk[1], (Vec3{}));
}

TEST(MagneticBlockAtoms, SusceptibilityKind) {
    struct Case {
        std::string line;
        std::string kind;
    };
    // "isotr" needs three equal diagonal terms and zero off-diagonal terms, within a small
    // tolerance. A difference of 0.0001 or an off-diagonal term of 0.00002 is already "aniso",
    // while 0.000001 still passes as zero.
    const std::vector<Case> cases = {{"chi 1 1 1 0 0 0", "isotr"},
                                     {"chi 1 1 1.0001 0 0 0", "aniso"},
                                     {"chi 2 2 2 0 0 0.00002", "aniso"},
                                     {"CHI 2 2 2 0 0.000001 0", "isotr"}};
    for (const auto& c : cases) {
        auto atoms = read_atoms({"matom Fe1 MFE3 0 0 0 0 1", c.line});
        EXPECT_EQ(atoms.Atoms[0].Chi_Kind, c.kind) << c.line;
    }
    auto atoms = read_atoms({"matom Fe1 MFE3 0 0 0 0 1", "chi 1 2 3 4 5 6"});
    EXPECT_EQ(atoms.Atoms[0].Chi, (Six{1, 2, 3, 4, 5, 6}));
    // A line before any atom has no atom to go to.
    atoms = read_atoms({"chi 1 1 1 0 0 0", "matom Fe1 MFE3 0 0 0 0 1"});
    EXPECT_FALSE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(atoms.Atoms[0].Chi, (Six{}));
}

TEST(MagneticBlockAtoms, BasisCoefficientsAndEcho) {
    ::testing::internal::CaptureStdout();
    Magnetic_Symmetry_Type sym;
    // The irreps line declares two representations with 2 and 3 basis functions; the sign of -3
    // does not change the number of coefficients. The first bfcoef line picks representation 2, so
    // it carries three coefficients and then the phase 0.125.
    auto atoms = read_atoms({"irreps 2 2 -3", "matom Fe1 MFE3 0 0 0 0 1", "bfcoef 1 2 0.5 1.5 2.5 0.125", "! comment",
                             "  BFCOEF 2 1 3 4 0.25", "magcent"},
                            nullptr, &sym);
    // Fetched before the first assertion: a failing ASSERT returns from the test and would leave
    // the capture running.
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    const auto& a = atoms.Atoms[0];
    EXPECT_EQ(a.N_Fourier, 2);
    EXPECT_EQ(a.imat[0], 2);
    EXPECT_FLOAT_EQ(a.Coef_BasF[0][0], 0.5f);
    EXPECT_FLOAT_EQ(a.Coef_BasF[2][0], 2.5f);
    EXPECT_FLOAT_EQ(a.Mphask[0], 0.125f);
    EXPECT_EQ(a.imat[1], 1);
    EXPECT_FLOAT_EQ(a.Coef_BasF[1][1], 4.0f);
    // Coef_BasF is indexed by function, then by set. Representation 1 has two functions, so the
    // third place stays zero and 0.25 is taken as the phase.
    EXPECT_FLOAT_EQ(a.Coef_BasF[2][1], 0.0f);
    EXPECT_FLOAT_EQ(a.Mphask[1], 0.25f);
    EXPECT_EQ(sym.Magnetic_Centric_Code, 2);  // the line that ended the group was handled
    EXPECT_EQ(out, "     6  -> bfcoef 2 1 3 4 0.25\n     7  -> magcent\n");
}

TEST(MagneticBlockAtoms, ReadingFailures) {
    struct Case {
        std::vector<std::string> body;
        std::string message;
    };
    // Most cases are one value short. In the fifth, representation 1 has three functions and needs
    // four values after the two indices, but gets three. The others use an index out of range:
    // vector 13 where 12 is the limit, and representation 5 where one is declared.
    const std::vector<Case> cases = {
        {{"matom Fe1 MFE3 0 0 0 0"}, " Error reading magnetic atom #   1"},
        {{"matom Fe1 MFE3 0 0 0 0 1", "skp 1 1 1 0 0 0 0 0"}, " Error reading Fourier Coefficient #  1"},
        {{"matom Fe1 MFE3 0 0 0 0 1", "skp 13 1 1 0 0 0 0 0 0"}, " Error reading Fourier Coefficient #  1"},
        {{"matom Fe1 MFE3 0 0 0 0 1", "chi 1 1 1 0 0"}, " Error reading Local Susceptibility Coefficient for atom #  1"},
        {{"irreps 1 3", "matom Fe1 MFE3 0 0 0 0 1", "bfcoef 1 1 1 1 1"}, " Error reading Coefficient of Basis Functions #  1"},
        {{"irreps 1 3", "matom Fe1 MFE3 0 0 0 0 1", "bfcoef 1 5 1 1 1 0"}, " Error reading Coefficient of Basis Functions #  1"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        read_atoms(c.body);
        ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << c.body.back();
        EXPECT_EQ(Magnetic_Symmetry_Error_Message, c.message) << c.body.back();
    }
}

// The reader's names of the record's fields read and write the same storage.
TEST(MagneticBlockAtoms, FieldsUnderTheReadersNames) {
    Cell_Type cell;
    Define_Cell(Vec3{4.0f, 5.0f, 6.0f}, Vec3{90.0f, 90.0f, 90.0f}, cell);
    auto atoms = read_atoms({"spherical", "matom Mn1 MMN2 0 0 0 0 1", "skp 2 3 2 0 90 2 90 90 0", "chi 1 1 2 0 0 0"},
                            &cell);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    // One reference is mutable and the other const, so the accessors are used for writing and for
    // reading on the same atom.
    Magnetic_Atom_Type& a = atoms.Atoms[0];
    const Magnetic_Atom_Type& c = a;
    EXPECT_EQ(c.Form_Symbol(), "MMN2");
    // The count is 1 although the line fills slot 1, because it names vector 2.
    EXPECT_EQ(c.N_Coef_Sets(), 1);  // one coefficient line
    EXPECT_EQ(c.Imat()[1], 3);
    EXPECT_EQ(c.Spher_Rk()[1], (Vec3{2.0f, 0.0f, 90.0f}));
    EXPECT_EQ(c.Spher_Ik()[1], (Vec3{2.0f, 90.0f, 90.0f}));
    EXPECT_EQ(c.Chi_Type(), "aniso");
    EXPECT_EQ(c.Mag_Form_Index(), j0_row("MMN2"));
    // The new values differ from what was read, so an accessor that handed back a copy would show
    // up in the field checks below.
    a.Form_Symbol() = "MFE3";
    a.N_Coef_Sets() = 5;
    a.Imat()[0] = 7;
    a.Spher_Rk()[0] = Vec3{1.0f, 2.0f, 3.0f};
    a.Spher_Ik()[0] = Vec3{4.0f, 5.0f, 6.0f};
    a.Chi_Type() = "isotr";
    EXPECT_EQ(a.Scatt_Symbol, "MFE3");
    EXPECT_EQ(a.N_Fourier, 5);
    EXPECT_EQ(a.imat[0], 7);
    EXPECT_EQ(a.Rk_Spher[0], (Vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(a.Ik_Spher[0], (Vec3{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(a.Chi_Kind, "isotr");
}
