// The editor's reading of atom lines: CONN notes in the comments and the warnings on
// occupations.
#include <gtest/gtest.h>

#include "pardit/model/pcr_data_model.h"
#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "state/atom_records.h"
#include "text/fixed_text.h"

namespace pardit::testing {
namespace {

using namespace korvane;

const std::string al_line = "Al     AL     0.00000  0.00000  0.35218  0.30000   0.33333   0   0   0    0";

class AtomLines : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_folder();
        copy_folder_files(source_root / "engine" / "control_file" / "tests" / "data", dir_);
        in_ = std::make_unique<In_Folder>(dir_);
    }
    void load_with_atom_line(const std::string& line) {
        std::string text = contents("cw_xray.pcr");
        const auto at = text.find(al_line);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, al_line.size(), line);
        put("atoms.pcr", text);
        ASSERT_TRUE(Load_Control_File("atoms")) << Error_Text();
    }
    fs::path dir_;
    std::unique_ptr<In_Folder> in_;
};

TEST_F(AtomLines, ConnNotesAreNormalisedPositionByPosition) {
    const std::pair<const char*, const char*> cases[] = {
        // The search ignores case; the sign and the digit after it become blanks.
        {"# conn fe+3 o", "# conn Fe   O"},
        {"# CONN o-2 si+4", "# CONN O   Si"},
        // A single token.
        {"# CONN fe", "# CONN Fe"},
        // The scan resumes right after a two-letter symbol: the digit after it is the
        // second token, and what follows stays as written.
        {"# CONN fe3 o", "# CONN Fe3 o"},
        {"# no instruction", "# no instruction"},
    };
    for (const auto& [comment, stored] : cases) {
        SCOPED_TRACE(comment);
        load_with_atom_line(al_line + " " + comment);
        // The comment is a fixed field: its trailing blanks do not count.
        EXPECT_EQ(std::string(odx::ftext::trim_right(Atom_Records[0].Atom_Comment)), stored);
    }
}

TEST_F(AtomLines, OccupationWarningOfANuclearAtomBelowMinusOne) {
    const std::pair<const char*, bool> cases[] = {{"  -0.50000", false}, {"  -1.50000", true}};
    for (const auto& [occupation, warned] : cases) {
        SCOPED_TRACE(occupation);
        std::string text = contents("cw_xray.pcr");
        text.replace(text.find(al_line), al_line.size(),
                     "Al     AL     0.00000  0.00000  0.35218  0.30000 " + std::string(occupation) + "   0   0   0    0");
        put("atoms.pcr", text);
        // The reader's warnings, which a load passes over, as the reader gives them.
        bool stop = false;
        Take_Engine_Messages(stop);
        Editor_Reading_Rules = true;
        ASSERT_TRUE(engine_read_and_write("atoms", "atoms.out")) << reader_lines();
        bool said = false;
        for (const std::string& l : Engine_Message_Lines)
            if (l.find("Occupation factor of atom Al") != std::string::npos) said = true;
        EXPECT_EQ(said, warned);
    }
}

}  // namespace
}  // namespace pardit::testing
