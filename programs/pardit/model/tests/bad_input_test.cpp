// Bad control files and failed writes: the reader's own lines come back, the editor's
// own limit and messages hold, and a write that fails leaves the
// file that was there as it was.
#include <gtest/gtest.h>

#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "state/atom_records.h"
#include "state/data_model_copies.h"
#include "state/dimensions.h"
#include "state/pattern_columns.h"

namespace pardit::testing {
namespace {

using namespace korvane;

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_folder();
        copy_folder_files(source_root / "examples" / "korvcon", dir_);
        copy_folder_files(source_root / "engine" / "control_file" / "tests" / "data", dir_);
        in_ = std::make_unique<In_Folder>(dir_);
    }
    // Loads text as case.pcr, which the engine refuses too; the editor's lines.
    std::string refused(const std::string& text) {
        put("case.pcr", text);
        EXPECT_FALSE(Load_Control_File("case"));
        const std::string editor = joined(Error_Lines);
        EXPECT_FALSE(engine_read_and_write("case", "case.engine"));
        return editor;
    }
    fs::path dir_;
    std::unique_ptr<In_Folder> in_;
};

TEST_F(BadInput, CutFilesGiveTheReadersLines) {
    const std::string garnet = contents("garnet.pcr");
    for (double part : {0.05, 0.3, 0.6}) {
        SCOPED_TRACE(part);
        const std::string lines = refused(garnet.substr(0, static_cast<std::size_t>(garnet.size() * part)));
        EXPECT_FALSE(lines.empty());
        // The number reader's own lines at the end of the file end with the line reached.
        if (lines.find("End of file") != std::string::npos) {
            EXPECT_NE(lines.find("Please check your input file at line:"), std::string::npos) << lines;
        }
    }
    EXPECT_EQ(refused(""), "  Error reading the *.PCR at the first line\n");
    // Cut after the flag line of the single-pattern layout.
    const std::string cw = contents("cw_xray.pcr");
    const std::size_t flags_end = cw.find('\n', cw.find("   0   7   1")) + 1;
    EXPECT_EQ(refused(cw.substr(0, flags_end)),
              " => Non FATAL End of file !,  logical unit:    1\n"
              " => Please check your input file at line:      4 !\n");
}

TEST_F(BadInput, UnknownKeywordsAndFieldsGiveTheReadersLines) {
    // NPATT in mixed case is no keyword: the line is read as the flag line and fails.
    const std::string mixed = refused(replaced(contents("multi_pattern.pcr"), "NPATT   2", "Npatt   2"));
    EXPECT_NE(mixed.find("FindFMT"), std::string::npos) << mixed;
    const std::string word = refused(replaced(contents("garnet.pcr"), "   1   7   1   0   0", "   1   7   1   x   0"));
    EXPECT_NE(word.find("Please check your input file at line:"), std::string::npos) << word;
}

TEST_F(BadInput, LimitsOfThePatternBlockGiveTheirMessages) {
    const std::string head = "   1   7   1   0   0   0   0   0   0   0   1";
    EXPECT_EQ(refused(replaced(contents("garnet.pcr"), head, "   1   7   1-300   0   0   0   0   0   0   1")),
              "         Number of backg. points/pattern: 300\n"
              " Maximum Number of backg. points/pattern: 277\n"
              " Too many background points\n");
    EXPECT_EQ(refused(replaced(contents("garnet.pcr"), head, "   1   7   1   0  31   0   0   0   0   0   1")),
              "          Number of excl. regions/pattern:   31\n"
              "  Maximum number of excl. regions/pattern:   30\n"
              " Too many excluded regions\n");
}

TEST_F(BadInput, MoreThanSevenPatternsAreRefused) {
    ASSERT_TRUE(Load_Control_File("multi_pattern")) << Error_Text();
    Pattern_Limit = Max_Patterns;  // the engine build's limit, to make such a file
    while (Run_Flags.NPATT < 8) {
        ASSERT_TRUE(Duplicate_Pattern(1));
        ++Run_Flags.NPATT;
    }
    ASSERT_TRUE(Write_Model_File("eight.pcr")) << Error_Text();
    EXPECT_FALSE(Load_Control_File("eight"));
    EXPECT_EQ(joined(Error_Lines),
              " The number of patterns on the NPATT line must be 1 to  7 !\n"
              " Number of patterns in the file:   8\n");
    EXPECT_EQ(Pattern_Limit, Max_Editor_Patterns);
}

TEST_F(BadInput, AMissingFileIsNamedAndForgotten) {
    EXPECT_FALSE(Load_Control_File("nothing_here"));
    EXPECT_EQ(Error_Text(), "The required input file wasn't found\rnothing_here.pcr");
    EXPECT_TRUE(Editor.CODEFIL.empty());
}

TEST_F(BadInput, AFailedSaveLeavesTheFileThatWasThere) {
    const std::string good = contents("garnet.pcr");
    ASSERT_TRUE(Load_Control_File("garnet")) << Error_Text();
    // A code beyond MaxPARAM: the decoding refuses it before anything is written.
    const float kept = Atom_Records[0].Atom_Code_Table[0];
    Atom_Records[0].Atom_Code_Table[0] = 10.0f * static_cast<float>(MaxPARAM + 5) + 1.0f;
    EXPECT_FALSE(Save_Control_File());
    EXPECT_NE(Error_Text().find("Error in a code"), std::string::npos) << Error_Text();
    EXPECT_EQ(contents("garnet.pcr"), good);
    Atom_Records[0].Atom_Code_Table[0] = kept;
    // The temporary file cannot be made: the message, and the file stays.
    fs::create_directory("garnet.pcr.part~");
    EXPECT_FALSE(Save_Control_File());
    EXPECT_EQ(Error_Text(), "Error opening file: garnet.pcr");
    EXPECT_EQ(contents("garnet.pcr"), good);
    fs::remove("garnet.pcr.part~");
    // And then it saves.
    EXPECT_TRUE(Save_Control_File()) << Error_Text();
    EXPECT_TRUE(Load_Control_File("garnet")) << Error_Text();
}

}  // namespace
}  // namespace pardit::testing
