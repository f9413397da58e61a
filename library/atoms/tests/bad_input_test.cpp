// Bad input ends in the structure-file error state, never in a crash: truncated files,
// a missing cell, an unknown group, short or non-numeric atom lines, a very long line
// and binary garbage, for every kind of structure file.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "atoms/cfl_structure.h"
#include "atoms/cif_structure.h"
#include "atoms/pcr_phase_reader.h"
#include "atoms/shelx_reader.h"
#include "atoms/structure_input.h"

namespace odx {
namespace {

using Lines = std::vector<std::string>;

// Runs the lines through Structure_From_Lines from memory and drops the cell, group and atoms it
// fills, so callers can judge a run only by the global File_Input_Error_* values. A null mode is
// handed on as nullopt, that is, as no mode given at all.
void read_lines(const Lines& lines, const char* mode) {
    File_Lines_Type buffer;
    // The buffer carries its line count apart from the vector, so both must be set together.
    buffer.N_Lines = static_cast<int>(lines.size());
    buffer.Line = lines;
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
    Structure_From_Lines("x", cell, spg, atoms, mode ? std::optional<std::string_view>(mode) : std::nullopt,
                         std::nullopt, nullptr, &buffer);
}

TEST(BadInput, KeywordFileFailuresNameTheirLine) {
    struct Case {
        Lines lines;
        const char* message;
        int line;
    } cases[] = {
        {{"spgr P 1", "atom C1 C 0 0 0"}, " Bad Cell Parameters...", 0},
        {{"cell 5 5 5 90 90 90", "spgr Q 9/z", "atom C1 C 0 0 0"}, " Problems reading the Space Group symbol/number: Q 9/z", 2},
        {{"cell 5 5 5 90 90 90", "spgr P 1", "atom C1 C 0.1 0.2", "atom C2 C 0 0 0"}, "Error reading Coordinates of atom:C1", 3},
        {{"cell 5 5 5 90 90 90", "spgr P 1", "atom C1 C 0.1 abc 0.3", "atom C2 C 0 0 0"}, "Error reading Coordinates of atom:C1", 3},
        {{"cell 5 5 5 90 90 90", "spgr P 1", "atom C1 C 0 0 0", "u_ij 0.1 0.1"}, "  Error reading the anisotropic thermal parameters of atom:C1", 4},
        {{"cell 5 0 5 90 90 90", "spgr P 1", "atom C1 C 0 0 0"}, " Bad Cell Parameters...", 1},
    };
    // Nothing resets the error state between cases, so the exact text and line also show that a
    // case replaces what the one before it left.
    for (const Case& c : cases) {
        read_lines(c.lines, nullptr);
        EXPECT_TRUE(File_Input_Error_Flag) << c.message;
        EXPECT_EQ(File_Input_Error_Message, c.message);
        EXPECT_EQ(File_Input_Error_Line, c.line) << c.message;
    }
}

TEST(BadInput, CifAndShelxFailures) {
    read_lines({"data_x", "_cell_length_a 5", "_symmetry_space_group_name_H-M 'P 1'"}, "cif");
    EXPECT_EQ(File_Input_Error_Message, " Bad Cell Parameters...");
    // Three lengths without angles are enough for a cell, so the same kind of file now gets past
    // the cell and fails on its missing atoms.
    read_lines({"data_x", "_cell_length_a 5", "_cell_length_b 5", "_cell_length_c 5",
                "_symmetry_space_group_name_H-M 'P 1'"},
               "cif");
    EXPECT_EQ(File_Input_Error_Message, " Error reading atoms");
    // Truncated in the middle of a row.
    read_lines({"data_x", "_cell_length_a 5", "_cell_length_b 5", "_cell_length_c 5", "loop_", "_atom_site_label",
                "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "C1 0.1 0.2 0.3", "C2 0.1"},
               "cif");
    EXPECT_TRUE(File_Input_Error_Flag);
    // The row "C2 0.1" fills two of the four loop columns and is the eleventh string.
    EXPECT_EQ(File_Input_Error_Line, 11);
    read_lines({"data_x", "_cell_length_a 5", "_cell_length_b 5", "_cell_length_c 5",
                "_symmetry_space_group_name_H-M 'Q 9/z'", "loop_", "_atom_site_label", "_atom_site_fract_x",
                "_atom_site_fract_y", "_atom_site_fract_z", "C1 0.1 0.2 0.3"},
               "cif");
    EXPECT_EQ(File_Input_Error_Message, " => The space group cannot be built from the symbol: Q 9/");
    read_lines({"TITL no cell", "SFAC C", "C1 1 0 0 0 11 0.05"}, "shx");
    EXPECT_EQ(File_Input_Error_Message, " Bad Cell Parameters...");
    read_lines({"COMM x"}, "pcr");
    EXPECT_TRUE(File_Input_Error_Flag);
}

TEST(BadInput, ReadersCalledWithoutLines) {
    const std::vector<std::string> none;
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
    for (int phase : {1, 2, 30, -1}) {
        // Clears what the previous phase number left, so the first check below can only be met by
        // an error the CFL reader raises itself.
        Reset_File_Input_Error();
        Read_CFL_Structure(none, 0, cell, spg, atoms, std::nullopt, phase);
        EXPECT_TRUE(File_Input_Error_Flag);
        Read_CIF_Structure(none, 0, cell, spg, atoms, std::nullopt, phase);
        Read_PCR_Phase_Structure(none, 0, cell, spg, atoms, std::nullopt, phase);
        EXPECT_TRUE(File_Input_Error_Flag);
        Read_SHELX_Structure(none, 0, cell, spg, atoms);
        EXPECT_TRUE(File_Input_Error_Flag);
        EXPECT_EQ(atoms.N_Atoms, 0);
    }
}

TEST(BadInput, TruncatedFilesOfEveryKind) {
    const std::string dir = TEST_DATA_DIR;
    for (const char* file : {"catio3.cfl", "catio3.cif", "catio3.res"}) {
        std::ifstream in(dir + "/" + file);
        Lines all;
        for (std::string l; std::getline(in, l);) all.push_back(l);
        const char* mode = std::string(file).ends_with(".cif") ? "cif" : std::string(file).ends_with(".res") ? "shx" : nullptr;
        // The bound is inclusive: n = 0 gives an empty file and n = all.size() the whole one.
        for (std::size_t n = 0; n <= all.size(); ++n) {
            Lines part(all.begin(), all.begin() + static_cast<long>(n));
            read_lines(part, mode);  // must not crash; earlier cuts lose the cell or the atoms
            // Only cuts of no line or one line must fail; for longer ones the test asks just that
            // the reader returns.
            if (n < 2) {
                EXPECT_TRUE(File_Input_Error_Flag) << file << " cut at " << n;
            }
        }
    }
}

TEST(BadInput, LongLinesAndBinaryGarbage) {
    const std::string path = ::testing::TempDir() + "/garbage.cfl";
    {
        // Binary mode keeps the random bytes as generated, and the enclosing block closes the
        // stream before the readers open the file.
        std::ofstream out(path, std::ios::binary);
        // Six good cell values come first, then 10485760 digits on the same line.
        out << "cell 5 5 5 90 90 90 " << std::string(10 * 1024 * 1024, '7') << "\n";
        std::mt19937 rng(7);
        for (int i = 0; i < 20000; ++i) out.put(static_cast<char>(rng() & 0xff));
        // The leading newline ends the garbage, so the atom keyword starts a line of its own.
        out << "\natom C1 C 0 0 0\n";
    }
    for (const char* mode : {"cfl", "cif", "shx", "pcr"}) {
        Cell_Type cell;
        Space_Group_Type spg;
        Atom_List_Type atoms;
        // No buffer is passed here, unlike in read_lines, so the text comes from disk.
        Structure_From_Lines(path, cell, spg, atoms, mode);
        EXPECT_TRUE(File_Input_Error_Flag) << mode;
        EXPECT_FALSE(File_Input_Error_Message.empty()) << mode;
    }
    // Random lines of every kind never crash a reader.
    std::mt19937 rng(11);
    const char* words[] = {"cell", "atom", "spgr", "data_", "loop_", "_atom_site_fract_x", "_cell_length_a", "'",
                           "\"", "(", ")", "1.5(", "?", ".", "#", "!", "CELL", "LATT", "SYMM", "-X,", "Y+1/2",
                           "phase_", "u_ij", "!Nat", "Data for PHASE", "<--Space", "1e40", "-7", "0"};
    for (int trial = 0; trial < 300; ++trial) {
        Lines lines;
        const int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) {
            std::string l;
            const int w = static_cast<int>(rng() % 8);
            // About one word in three gets no blank after it, which fuses neighbours into tokens
            // such as "cell1.5(".
            for (int k = 0; k < w; ++k) l += std::string(words[rng() % std::size(words)]) + (rng() % 3 ? " " : "");
            lines.push_back(l);
        }
        // No expectation follows, since a random mix has no known outcome; reaching the end of all
        // trials is the check.
        for (const char* mode : {"cfl", "cif", "shx", "pcr"}) read_lines(lines, mode);
    }
}

}  // namespace
}  // namespace odx
