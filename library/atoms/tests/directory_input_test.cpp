// A directory given where a structure file is expected is named as such, never taken
// for a missing or empty file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "atoms/file_lines.h"
#include "atoms/phase_locator.h"
#include "atoms/structure_input.h"

namespace odx {
namespace {

TEST(DirectoryInput, EveryFileReaderSaysItIsADirectory) {
    // The test runs in a scratch folder of its own.
    std::filesystem::create_directory("a_folder");
    const std::string expected = " The file a_folder is a directory, not a file";
    for (const char* mode : {"cfl", "shx", "pcr"}) {
        SCOPED_TRACE(mode);
        Cell_Type cell;
        Space_Group_Type spg;
        Atom_List_Type atoms;
        Structure_From_Lines("a_folder", cell, spg, atoms, mode);
        EXPECT_TRUE(File_Input_Error_Flag);
        EXPECT_EQ(File_Input_Error_Message, expected);
    }
    Reset_File_Input_Error();
    File_Lines_Type buffer;
    Read_File_To_Line_List("a_folder", buffer);
    EXPECT_EQ(File_Input_Error_Message, expected);
    EXPECT_EQ(buffer.N_Lines, 0);
    int count = -1;
    std::vector<std::string> names;
    std::vector<std::array<int, 2>> lines;
    Locate_PCR_Phases("a_folder", count, names, lines);
    EXPECT_EQ(File_Input_Error_Message, expected);
    EXPECT_EQ(count, 0);
    // A missing file keeps its own message.
    Read_File_To_Line_List("no_such_file", buffer);
    EXPECT_EQ(File_Input_Error_Message.find("directory"), std::string::npos);
}

}  // namespace
}  // namespace odx
