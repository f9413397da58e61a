// A directory given where a structure file is expected has no lines to read: every
// reader fails with its message for a file that holds nothing, and nothing hangs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "atoms/file_lines.h"
#include "atoms/phase_locator.h"
#include "atoms/structure_input.h"

namespace odx {
namespace {

TEST(DirectoryInput, EveryFileReaderFindsNoLines) {
    // The test runs in a scratch folder of its own.
    std::filesystem::create_directory("a_folder");
    const std::string expected = "The file a_folder contains nothing";
    for (const char* mode : {"cfl", "shx", "pcr", "cif"}) {
        SCOPED_TRACE(mode);
        Cell_Type cell;
        Space_Group_Type spg;
        Atom_List_Type atoms;
        Structure_From_Lines("a_folder", cell, spg, atoms, mode);
        EXPECT_TRUE(File_Input_Error_Flag);
        EXPECT_EQ(File_Input_Error_Message, expected);
        EXPECT_EQ(atoms.N_Atoms, 0);
    }
    Reset_File_Input_Error();
    File_Lines_Type buffer;
    Read_File_To_Line_List("a_folder  ", buffer);
    EXPECT_TRUE(File_Input_Error_Flag);
    EXPECT_EQ(File_Input_Error_Message, expected);
    EXPECT_EQ(buffer.N_Lines, 0);
    int count = -1;
    std::vector<std::string> names;
    std::vector<std::array<int, 2>> lines;
    Locate_PCR_Phases("a_folder", count, names, lines);
    EXPECT_EQ(File_Input_Error_Message, "No lines were readen for a_folder !!");
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace odx
