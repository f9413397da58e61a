// A file that the engine has refined and rewritten keeps its Bragg R-factor comments when
// the editor reads and writes it again.
#include <gtest/gtest.h>

#include <sstream>

#include <cstdlib>

#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "state/phase_records.h"

namespace pardit::testing {
namespace {

std::vector<std::string> bragg_lines(const std::string& text) {
    std::vector<std::string> v;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);)
        if (l.find("==> Current R_Bragg for Pattern#") != std::string::npos) v.push_back(l);
    return v;
}

TEST(RefinedFile, TheEnginesBraggRFactorLineIsWrittenAgainAfterAReload) {
    const fs::path dir = test_folder();
    const fs::path examples = source_root / "examples" / "korvcon";
    for (const char* f : {"garnet.pcr", "garnet.raw", "korvane.dim"}) fs::copy_file(examples / f, dir / f);
    In_Folder in(dir);
    const std::string command = "KORVANE='" + dir.string() + "' '" KORVCON_PATH "' garnet garnet.raw < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << contents("screen.txt");
    const std::string refined = contents("garnet.pcr");
    const auto want = bragg_lines(refined);
    ASSERT_EQ(want.size(), 1u);
    // The run has refined the phase: its R-factor is no longer the 0.00 of a new file.
    EXPECT_EQ(want[0].find("    0.00"), std::string::npos) << want[0];

    ASSERT_TRUE(Load_Control_File("garnet")) << Error_Text();
    EXPECT_GT(korvane::Phase_Records[0].Pattern[0].R_Bragg, 0.0f);
    ASSERT_TRUE(Write_Control_Data("reloaded.pcr")) << Error_Text();
    const std::string reloaded = contents("reloaded.pcr");
    EXPECT_EQ(bragg_lines(reloaded), want);
    // The same file, but for the cell line without information text, which the editor
    // ends after gamma.
    auto trailing_blanks_cut = [](const std::string& text) {
        std::string out, line;
        std::istringstream in(text);
        while (std::getline(in, line)) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line + "\n";
        }
        return out;
    };
    EXPECT_EQ(trailing_blanks_cut(reloaded), trailing_blanks_cut(refined));
    EXPECT_EQ(reloaded.find("  90.000000   \n"), std::string::npos);
}

// A comment whose numbers do not read, or that names a phase or pattern the file does not
// have, changes nothing; a good one is taken as it stands.
TEST(RefinedFile, BraggCommentsThatDoNotFitTheFileAreLeftAlone) {
    const fs::path dir = test_folder();
    fs::copy_file(source_root / "examples" / "korvcon" / "garnet.pcr", dir / "garnet.pcr");
    In_Folder in(dir);
    const std::string text = contents("garnet.pcr");
    const std::string line = "!  Data for PHASE number:   1\n";
    const auto at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    struct Case {
        const char* comment;
        float r_bragg;
    } cases[] = {
        {"!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     4.57", 4.57f},
        {"!  Data for PHASE number:   2  ==> Current R_Bragg for Pattern#  1:     4.57", 0.0f},
        {"!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  3:     4.57", 0.0f},
        {"!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:   ******", 0.0f},
        {"!  Data for PHASE number:   x  ==> Current R_Bragg for Pattern#  1:     4.57", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        std::string changed = text;
        changed.replace(at, line.size(), std::string(c.comment) + "\n");
        put("garnet.pcr", changed);
        ASSERT_TRUE(Load_Control_File("garnet")) << Error_Text();
        EXPECT_FLOAT_EQ(korvane::Phase_Records[0].Pattern[0].R_Bragg, c.r_bragg);
    }
}

}  // namespace
}  // namespace pardit::testing
