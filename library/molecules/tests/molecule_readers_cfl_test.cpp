/*
 * Runs CFL text through the structure and molecule readers, and molecular crystals through the
 * writers, comparing texts, counts and error state. Most input is a list of lines in memory, from
 * which tests replace single lines to provoke one particular outcome. The round trip writes to
 * channel 73, closes it, checks the text line by line and then reads the same file back. The
 * readers report through a shared error flag and message that outlive a call, so a test that has
 * provoked a failure resets them before it expects success.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "atoms/file_lines.h"
#include "molecules/cfl_molecular_writer.h"
#include "molecules/cfl_molecules.h"
#include "runtime/channels.h"

namespace odx {
namespace {

// Keeps N_Lines equal to the number of strings held, so a reader that trusts the count stays
// inside the vector.
File_Lines_Type buffer_of(const std::vector<std::string>& lines) {
    File_Lines_Type b;
    b.N_Lines = static_cast<int>(lines.size());
    b.Line = lines;
    return b;
}

// Other tests replace entries by position: index 11 is the MOLE header and index 13 the frame
// line, so inserting a line above them means changing those indices too. The MOLEX block gives
// position and angles, their codes, the T tensor and its codes before its atoms; the MOLE block
// has atoms only.
const std::vector<std::string> crystal_file = {
    "TITLE crystal of pairs",
    "CELL 10 10 10 90 90 90",
    "SPGR P 1",
    "ATOM Fe1 Fe 0.1 0.2 0.3 0.5 1.0",
    "MOLEX 2 pair C",
    "0.5 0.5 0.5 0 0 0 P T",
    "1 2 3 4 5 6",
    "0.01 0.02 0.03 0 0 0",
    "0 0 0 0 0 0",
    "A1 C 0 0 0",
    "A2 C 1.5 0 0 1",
    "MOLE 1 single F",
    "B1 O 0.1 0.1 0.1",
    "XYZ_FRAME 0.2 0.0 0.0   0.0 0.2 0.0   0.0 0.0 0.0",
};

TEST(CflMolecules, StructureWithFreeAtomsAndMolecules) {
    File_Lines_Type buffer = buffer_of(crystal_file);
    Molecular_Crystal_Type x;
    // The name points to no file: the lines come from the buffer passed last, and success shows
    // that the name was not opened.
    Structure_From_Lines("not-a-file.cfl", x, std::nullopt, std::nullopt, nullptr, &buffer);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(x.N_Free, 1);
    ASSERT_EQ(x.Free_Atoms.size(), 1u);
    EXPECT_EQ(x.Free_Atoms[0].Label, "Fe1");
    EXPECT_EQ(x.N_Mol, 2);
    ASSERT_EQ(x.Molecules.size(), 2u);
    EXPECT_EQ(x.Molecules[0].Molecule_Name, "pair");
    EXPECT_FLOAT_EQ(x.Molecules[0].T_Tensor[1], 0.02f);
    EXPECT_EQ(x.Molecules[1].Molecule_Name, "single");
    // positive cell lengths: every molecule is placed in the crystal
    EXPECT_TRUE(x.Molecules[0].In_Crystal);
    EXPECT_TRUE(x.Molecules[1].In_Crystal);
    // the frame line of the second molecule: x along p1 - p3, centre p3
    const Molecule_Type& m = x.Molecules[1];
    // The frame points are (0.2, 0, 0), (0, 0.2, 0) and the origin. In the cell of 10 they lie 2
    // along x, 2 along y and at zero, so the axes are exactly those of the cell and the matrix is
    // a plain permutation.
    EXPECT_TRUE(m.Matrix_Defined);
    EXPECT_EQ(m.Centre, (Vec3{0, 0, 0}));
    // columns (c, b, a) = (y, z, x) of the cell frame: a rotation with M(1,3) = 1
    EXPECT_NEAR(m.Orientation_Matrix[0][2], 1.0f, 1e-5f);
    EXPECT_NEAR(m.Orientation_Matrix[1][0], 1.0f, 1e-5f);
    EXPECT_NEAR(m.Orientation_Matrix[2][1], 1.0f, 1e-5f);
}

TEST(CflMolecules, FailuresAndFrameEdges) {
    // an unreadable second molecule: its message, N_Mol counts the first only, no free atoms
    std::vector<std::string> lines = crystal_file;
    // "X" is not a known coordinate kind, so reading stops at the second header, after the first
    // molecule is complete.
    lines[11] = "MOLE 1 single X";
    File_Lines_Type buffer = buffer_of(lines);
    Molecular_Crystal_Type x;
    Structure_From_Lines("x.cfl", x, std::nullopt, std::nullopt, nullptr, &buffer);
    EXPECT_TRUE(File_Input_Error_Flag);
    EXPECT_EQ(File_Input_Error_Message, "Coordinates Type for Molecule Unknown!");
    EXPECT_EQ(x.N_Mol, 1);
    EXPECT_EQ(x.N_Free, 0);

    // a frame line with eight numbers changes nothing
    lines = crystal_file;
    lines[13] = "XYZ_FRAME 0.2 0.0 0.0   0.0 0.2 0.0   0.0 0.0";
    Molecular_Crystal_Type y;
    // The molecule reader is called directly here, so the cell is filled in by hand. Positive
    // lengths alone do not place a molecule in this call: In_Crystal stays false, whereas
    // Structure_From_Lines set it in the test above.
    y.Cell.lengths = {10, 10, 10};
    // The unreadable molecule above left the flag set, and the molecule reader does not clear an
    // earlier failure, so the check for no error would fail without this.
    Reset_File_Input_Error();
    Read_CFL_Molecules(lines, static_cast<int>(lines.size()), y);
    EXPECT_FALSE(File_Input_Error_Flag);
    EXPECT_EQ(y.N_Mol, 2);
    EXPECT_FALSE(y.Molecules[1].Matrix_Defined);
    EXPECT_FALSE(y.Molecules[1].In_Crystal);

    // three points on one line give no frame: the molecule is not placed by them
    lines[13] = "XYZ_FRAME 0.2 0.0 0.0   0.4 0.0 0.0   0.0 0.0 0.0";
    Molecular_Crystal_Type w;
    w.Cell.lengths = {10, 10, 10};
    // A regular matrix is supplied so that the cell cannot be the reason for the missing frame:
    // the points become x = 2, 4 and 0 on one axis, and no plane passes through them alone.
    w.Cell.Cr_Orth_cel = {Vec3{10, 0, 0}, Vec3{0, 10, 0}, Vec3{0, 0, 10}};
    Read_CFL_Molecules(lines, static_cast<int>(lines.size()), w);
    EXPECT_FALSE(File_Input_Error_Flag);
    ASSERT_EQ(w.N_Mol, 2);
    EXPECT_FALSE(w.Molecules[1].Matrix_Defined);
    EXPECT_FALSE(w.Molecules[1].In_Crystal);

    // a clean molecule read keeps an earlier failure of the structure reader
    Set_File_Input_Error(" Bad Cell Parameters...");
    Read_CFL_Molecules(crystal_file, static_cast<int>(crystal_file.size()), y);
    EXPECT_TRUE(File_Input_Error_Flag);
    EXPECT_EQ(File_Input_Error_Message, " Bad Cell Parameters...");
    Reset_File_Input_Error();

    // a phase without molecule lines leaves the molecules as they are
    const std::vector<std::string> plain = {"CELL 5 5 5 90 90 90", "SPGR P 1"};
    // y still holds the two molecules of the previous read, which is what the count of 2 shows.
    Read_CFL_Molecules(plain, 2, y);
    EXPECT_EQ(y.N_Mol, 2);
}

TEST(CflMolecules, WriterRoundTrip) {
    File_Lines_Type buffer = buffer_of(crystal_file);
    Molecular_Crystal_Type x;
    Structure_From_Lines("x.cfl", x, std::nullopt, std::nullopt, nullptr, &buffer);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    // The input block had "T" alone. "TLS" makes the writer add the L and S tensors, with six
    // different L values to reveal a changed order and one off-diagonal S code to reveal swapped
    // rows and columns.
    x.Molecules[0].TypeThermal = "TLS";
    x.Molecules[0].L_Tensor = {1, 2, 3, 4, 5, 6};
    x.Molecules[0].S_Codes[1][2] = 7.0f;

    const std::string path = ::testing::TempDir() + "/molecular.cfl";
    ASSERT_TRUE(rt::open_write(73, path).ok());
    Write_CFL(73, x, "round trip");
    // The channel has to be closed before the file is opened again below, so that the whole text
    // is there to be read.
    rt::close(73);
    std::vector<std::string> out;
    {
        std::ifstream f(path);
        for (std::string l; std::getline(f, l);) out.push_back(l);
    }
    ASSERT_GE(out.size(), 15u);
    EXPECT_EQ(out[0], "TITLE round trip");
    EXPECT_EQ(out[1], "!  Automatically generated CFL file (Write_CFL)");
    // The checks below count lines from this header. After placement and codes at +2 and +3, the
    // three tensors and their codes take +4 to +9, which puts the atom heading at +10 and the
    // second atom at +12.
    const auto molex = std::find(out.begin(), out.end(), "MOLEX    2  pair  C");
    ASSERT_NE(molex, out.end());
    EXPECT_EQ(*(molex - 1), "");
    EXPECT_EQ(*(molex + 1),
              "!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles TypeThermal");
    EXPECT_EQ(*(molex + 2), "    0.50000    0.50000    0.50000    0.00000    0.00000    0.00000      P          TLS");
    EXPECT_EQ(*(molex + 3), "         1         2         3         4         5         6   ! Refinemencodes");
    EXPECT_EQ(*(molex + 10), "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ");
    // The input line was "A2 C 1.5 0 0 1": the connection 1 is kept, and the unset Biso and
    // occupancy appear as 0.5 and 1.
    EXPECT_EQ(*(molex + 12),
              "A2                    C        1.50000     0.00000     0.00000   1   0   0     0.50000     1.00000");

    Molecular_Crystal_Type back;
    // No buffer this time, so the lines come from the file just written.
    Structure_From_Lines(path, back);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(back.N_Free, 1);
    ASSERT_EQ(back.N_Mol, 2);
    const Molecule_Type& a = back.Molecules[0];
    // Exact equality is possible because 0 and 1.5 survive being written with five decimals.
    EXPECT_EQ(a.Atom_Coor, x.Molecules[0].Atom_Coor);
    EXPECT_EQ(a.Centre_Codes, x.Molecules[0].Centre_Codes);
    EXPECT_EQ(a.TypeThermal, "TLS");
    EXPECT_FLOAT_EQ(a.T_Tensor[2], 0.03f);
    EXPECT_EQ(a.L_Tensor[5], 6.0f);
    EXPECT_EQ(a.S_Codes[1][2], 7.0f);
    // a MOLE molecule (no letters) is written as a MOLEX block that reads back
    EXPECT_EQ(back.Molecules[1].Molecule_Name, "single");
    EXPECT_EQ(back.Molecules[1].TypeAngles, "P");
    // The source gave no thermal type; "---" stands for none and comes back as text.
    EXPECT_EQ(back.Molecules[1].TypeThermal, "---");
    EXPECT_EQ(back.Molecules[1].Coordinates_Type, "F");
}

TEST(CflMolecules, MolecularContentWithoutFreeAtomsAndKindComments) {
    Molecular_Crystal_Type x;
    New_Molecular_Crystal(x, 0, 2);
    // One atom in the first molecule and none in the second, so the two blocks differ in length by
    // the single atom line.
    New_Molecule(x.Molecules[0], 1);
    x.Molecules[0].Coordinates_Type = "z";
    x.Molecules[1].Coordinates_Type = "Q";
    const std::string path = ::testing::TempDir() + "/content.cfl";
    ASSERT_TRUE(rt::open_write(73, path).ok());
    Write_CFL_Molecular_Content(x, 73);
    rt::close(73);
    std::vector<std::string> out;
    {
        std::ifstream f(path);
        for (std::string l; std::getline(f, l);) out.push_back(l);
    }
    // The first block has a blank line, four more lines, the atom heading at 5 and its atom at 6.
    // The second starts at 7 and has its heading at 7 + 5 = 12, with nothing after it.
    ASSERT_EQ(out.size(), 7u + 6u);
    EXPECT_EQ(out[0], "");
    // Lower-case "z" selects the distance and angle heading; the unknown "Q" falls back to the
    // neutral Coor1 to Coor3 heading.
    EXPECT_EQ(out[5], "!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ");
    EXPECT_EQ(out[12], "!Atom   Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ");
}

TEST(CflMolecules, ADirectoryGivenAsTheFileHoldsNoLines) {
    // The folder is made under a relative name because the message repeats the name as given. An
    // existing folder is no error, so the test can be run again in the same place.
    std::filesystem::create_directory("molecules_folder");
    Molecular_Crystal_Type x;
    Structure_From_Lines("molecules_folder", x);
    EXPECT_TRUE(File_Input_Error_Flag);
    EXPECT_EQ(File_Input_Error_Message, "The file molecules_folder contains nothing");
    EXPECT_EQ(x.N_Mol, 0);
}

}  // namespace
}  // namespace odx
