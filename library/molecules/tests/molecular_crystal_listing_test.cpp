/*
 * Runs the writers of molecules, free atoms and whole molecular crystals on a capture channel and
 * compares the lines they produce. The builders supply records whose values fill many columns; the
 * first test compares the full text with a stored listing, and later ones check single lines by
 * their index, so a line added to or dropped from a block shifts the indexes after it. The crystal
 * test measures an empty crystal first and counts from its length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "molecules/molecular_crystal_listing.h"
#include "test_support/channel_capture.h"
#include "test_support/text_files.h"

namespace odx {
namespace {

// The writers and the capture must use the same channel, or the text would not reach the captured
// lines.
constexpr int unit = 72;

using odx_test::file_lines;

// Runs the writer on the test unit and returns the lines it wrote.
template <class F>
std::vector<std::string> capture(const char* name, F&& write) {
    // The channel passed in is ignored because each write already names unit itself.
    return odx_test::capture([&](int) { write(); }, name, unit);
}

Molecule_Type water() {
    Molecule_Type m;
    New_Molecule(m, 3);
    m.Molecule_Name = "water";
    m.Coordinates_Type = "C";
    m.In_Crystal = true;
    m.TypeAngles = "E";
    m.TypeThermal = "TLS";
    m.Centre = {0.25f, 0.25f, 0.0f};
    m.Centre_Codes = {11, 12, 13};
    m.Orientation = {10, 20, 30};
    m.Orientation_Codes = {21, 22, 23};
    m.T_Tensor = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
    m.T_Codes = {1, 2, 3, 4, 5, 6};
    m.L_Tensor = {0.1f, 0.2f, 0.3f, -0.1f, -0.2f, -0.3f};
    m.L_Codes = {7, 8, 9, 0, 0, 0};
    // The tensor is symmetric, as entry (r, c) is 0.1 r c, so only the codes, such as 2, 12, 22 in
    // row 2, tell rows from columns.
    for (int i = 0; i < 3; ++i) {
        const float r = static_cast<float>(i + 1);
        m.S_Tensor[i] = {0.1f * r, 0.2f * r, 0.3f * r};
        m.S_Codes[i] = {r, r + 10.0f, r + 20.0f};
    }
    m.Orientation_Matrix = {{{0.5f, -0.25f, 0.125f}, {1, 2, -3}, {0, 0, 1}}};
    m.Atom_Label = {"O1", "H1", "H2"};
    m.Atom_Species = {"O", "H", "ZE"};
    m.Atom_Coor = {Vec3{0, 0, 0}, Vec3{0.96f, 0, 0}, Vec3{-0.24f, 0.93f, 0}};
    m.Atom_Conn = {Vec3i{0, 0, 0}, Vec3i{1, 0, 0}, Vec3i{1, 2, 0}};
    m.Atom_Biso = {1.0f, 2.0f, 0.5f};
    m.Atom_Occ = {1.0f, 0.5f, 1.0f};
    m.Atom_Biso_Code = {0, 31, 0};
    m.Atom_Occ_Code = {0, 0, 0.000001f};  // at most 1.0e-5: no codes row
    return m;
}

Molecule_Type chain() {
    Molecule_Type m;
    New_Molecule(m, 1);
    m.Molecule_Name = "chain";
    m.Coordinates_Type = "z";
    m.Atom_Label = {"C1"};
    m.Atom_Species = {"DU"};
    m.Atom_Coor = {Vec3{1.5f, 120, -60}};
    m.Atom_Conn = {Vec3i{3, 2, 1}};
    m.Atom_Biso_Code = {5};  // no codes row outside a crystal
    return m;
}

std::vector<Atom_Type> free_atoms() {
    std::vector<Atom_Type> a(2);
    for (auto& x : a) Default_Atom(x);
    // The 20-character label and the coordinate 12345678 below try the limits of the fixed-width
    // columns.
    a[0].Label = "Fe1234567890ABCDEFGH";
    a[0].Chem_Symbol = "Fe";
    a[0].Coords = {0.125f, 0.5f, -0.75f};
    a[0].Occ = 1.0f;
    a[0].Biso = 0.8f;
    a[1].Label = "O1";
    a[1].Chem_Symbol = "O";
    a[1].Coords = {0.0f, 12345678.0f, 0.3333333f};
    a[1].Occ = 0.5f;
    a[1].Biso = 1.25f;
    return a;
}

TEST(Listings, MoleculesAndFreeAtomsMatchTheFortranLayout) {
    const std::vector<std::string> got = capture("listing.txt", [] {
        Write_Molecule(water(), unit);
        Write_Molecule(chain(), unit);
        Write_Free_Atoms(free_atoms(), 2, unit);
    });
    const std::vector<std::string> want = file_lines(std::string(TEST_DATA_DIR) + "/listing_expected.txt");
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

TEST(Listings, CentreSumDependsOnPlacementAndSpecies) {
    // placed: DU counts, ZE does not; free: the other way round; divisor N_Atoms
    for (bool in_crystal : {true, false}) {
        Molecule_Type m;
        New_Molecule(m, 2);
        m.Molecule_Name = "d";
        m.Coordinates_Type = "F";
        m.In_Crystal = in_crystal;
        m.Atom_Species = {"DU", "ZE"};
        m.Atom_Coor = {Vec3{1, 0, 0}, Vec3{0, 1, 0}};
        const auto out = capture("centre.txt", [&] { Write_Molecule(m, unit); });
        // One atom enters the sum but both count in the divisor: (1, 0, 0) / 2 gives 0.5 in x when
        // placed, and the other atom gives 0.5 in y when free.
        const std::string want = in_crystal ? "  => Geometrical centre of molecule ( d ):   0.50000   0.00000   0.00000"
                                            : "  => Geometrical centre of molecule ( d ):   0.00000   0.50000   0.00000";
        EXPECT_NE(std::find(out.begin(), out.end(), want), out.end()) << in_crystal;
    }
}

TEST(Listings, KindsLettersAndCounts) {
    Molecule_Type m;
    New_Molecule(m, 1);
    m.Molecule_Name = "blank";
    auto out = capture("blank.txt", [&] { Write_Molecule(m, unit); });
    EXPECT_EQ(out[3], "            Type of Molecular description: UNKNOWN ");
    EXPECT_EQ(out[5], std::string(28, ' ') + "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 ");
    for (const auto& l : out) EXPECT_EQ(l.find("Geometrical"), std::string::npos);
    EXPECT_EQ(out.size(), 12u);  // ... Euler matrix title and its three rows

    // lower-case angle and thermal letters: POLAR label, no tensor block; T and S by position
    m.In_Crystal = true;
    m.TypeAngles = "e";
    m.TypeThermal = "tls";
    out = capture("letters.txt", [&] { Write_Molecule(m, unit); });
    EXPECT_EQ(out[7].substr(0, 43), "   Orientation POLAR angles (PHI,THE,CHI): ");
    EXPECT_EQ(out[9].substr(28, 4), "Atom");
    // T and S stand at positions 1 and 3, and the blank at 2 leaves out the L block: T takes two
    // lines from index 9, S three from index 11, and the atom header follows at 14.
    m.TypeThermal = "T S";
    out = capture("ts.txt", [&] { Write_Molecule(m, unit); });
    EXPECT_EQ(out[9].substr(0, 16), "       T-tensor ");
    EXPECT_EQ(out[11].substr(0, 16), "       S-tensor ");
    EXPECT_EQ(out[14].substr(28, 4), "Atom");
    EXPECT_EQ(out.size(), 21u);  // no codes row

    // a single code of 0.5 gives the codes row with all five codes
    m.Atom_Coor_Codes[0] = {0, 0.5f, 0};
    out = capture("codes.txt", [&] { Write_Molecule(m, unit); });
    // The atom header is at 14 and the atom at 15, so its codes follow at 16.
    EXPECT_EQ(out[16], std::string(40, ' ') + "     0.00000     0.50000     0.00000" + std::string(12, ' ') +
                           "     0.00000     0.00000");

    Molecule_Type big;
    New_Molecule(big, 1000);
    big.Coordinates_Type = "S";
    out = capture("big.txt", [&] { Write_Molecule(big, unit); });
    // The count field is three wide, so 1000 is printed as asterisks, the Fortran way of showing
    // overflow.
    EXPECT_EQ(out[4], "                          Number of atoms: ***");

    out = capture("free0.txt", [] { Write_Free_Atoms({}, 0, unit); });
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[1], " => Number of Free Atoms:    0");
    EXPECT_EQ(out[4], "    " + std::string(68, '='));
    // The line shows the count passed in, not the length of the empty list; five digits do not fit
    // its four places.
    out = capture("free_many.txt", [] { Write_Free_Atoms({}, 10000, unit); });
    EXPECT_EQ(out[1], " => Number of Free Atoms: ****");
}

TEST(Listings, MolecularCrystal) {
    Molecular_Crystal_Type x;
    New_Molecular_Crystal(x);
    auto out = capture("crystal0.txt", [&] { Write_Molecular_Crystal(x, unit); });
    ASSERT_GE(out.size(), 6u);
    EXPECT_EQ(out[0], "");
    EXPECT_EQ(out[2], "      Molecular Crystal Information  ");
    EXPECT_EQ(out[3], "      ----------------------------- ");
    EXPECT_EQ(out[4], " ");
    EXPECT_EQ(out[6], "        Metric information:");
    EXPECT_EQ(out.back(), " ");
    std::size_t sg = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] == "        Information on Space Group: ") sg = i;
    // Zero means the title was not found; being above 7 also keeps sg - 1 and sg - 2 valid
    // indexes.
    ASSERT_GT(sg, 7u);
    EXPECT_EQ(out[sg - 1], " ");
    EXPECT_EQ(out[sg - 2], " ");
    // The filled crystal below repeats as many lines first, so its own blocks are located relative
    // to this length.
    const std::size_t empty_size = out.size();

    New_Molecular_Crystal(x, 2, 1);
    x.Free_Atoms = free_atoms();
    x.Molecules[0] = chain();
    out = capture("crystal.txt", [&] { Write_Molecular_Crystal(x, unit); });
    const std::vector<std::string> want = file_lines(std::string(TEST_DATA_DIR) + "/listing_expected.txt");
    // after the empty crystal's lines: " ", the free atoms, " ", then " ", the molecule, " "
    ASSERT_EQ(out.size(), empty_size + 2 + 7 + 2 + 12);
    // Of the 23 added lines, 7 are the free-atom block (five fixed lines and two atoms) and 12 the
    // molecule; the other four are the blank separators around them.
    EXPECT_EQ(out[empty_size], " ");
    EXPECT_EQ(out[empty_size + 1], " ");
    EXPECT_EQ(out[empty_size + 2], " => Number of Free Atoms:    2");
    // The stored listing ends with the free atoms, so its last line must close this block too.
    EXPECT_EQ(out[empty_size + 7], want.back());
    EXPECT_EQ(out[empty_size + 8], " ");
    EXPECT_EQ(out[empty_size + 9], " ");
    EXPECT_EQ(out[empty_size + 10], "");
    EXPECT_EQ(out[empty_size + 12], " =>  MOLECULE of name :  chain");
    EXPECT_EQ(out.back(), " ");
}

}  // namespace
}  // namespace odx
