// Kelpaz end to end on damaged copies of its example (the pattern and the peak file), in a
// folder of its own after a good run: each damage is refused with the file and its line
// and status 1, and no file of the good run is touched.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support/damaged_runs.h"
#include "test_support/test_folder.h"

namespace fs = std::filesystem;
using namespace odx_test;

namespace {

class Kelpaz_Damaged_Input : public ::testing::Test, protected Test_Folder {
protected:
    void SetUp() override {
        enter("kelpaz-damaged-");
        for (const char* f : {"synth_cw.xys", "synth_cw.pik"})
            fs::copy_file(fs::path(SOURCE_ROOT) / "examples" / "kelpaz" / f, dir / f);
    }
    void TearDown() override { leave(); }
    const std::string command = "'" KELPAZ_PATH "' synth_cw.xys synth_cw.pik XYSIGMA -irf";
};

std::string at(const std::string& file, int line, const std::string& rest = "") {
    return "Please check the file " + file + " at line: " + std::to_string(line) + " !" + rest;
}

const std::string value = "a value is not a number, infinite or too large!";

TEST_F(Kelpaz_Damaged_Input, XYSigmaPatternsAreRefused) {
    const std::string unread = " Error reading X,Y, Sigma Ycalc in profile DATA file";
    const std::string instr = " Error in Intensity file, check your instr parameter!";
    Expect_Damaged_Runs_Refused(
        command,
        {
            // A pattern cut inside its last line is not among them: that line is read as a
            // shorter data line, its missing columns zero.
            {"NaN counts", "synth_cw.xys", Word_Replaced(100, 2, "NaN"), unread},
            {"infinite sigma", "synth_cw.xys", Word_Replaced(200, 3, "Inf"), unread},
            {"counts of 1e30", "synth_cw.xys", Word_Replaced(300, 2, "1e30"), unread},
            {"counts beyond the reals", "synth_cw.xys", Word_Replaced(400, 2, "1e40"), instr},
            {"a letter in the counts", "synth_cw.xys", Word_Replaced(600, 2, "2O3.0"), unread},
        });
}

TEST_F(Kelpaz_Damaged_Input, PeakFilesAreRefusedAtTheirLine) {
    const std::string pik = " Error in the PIK file: ";
    const std::string range = " Error in the PIK file: the ends of the fitted range must lie between 0 and 9999 degrees!";
    Expect_Damaged_Runs_Refused(
        command,
        {
            {"infinite end of the range", "synth_cw.pik", Word_Replaced(3, 2, "Inf"), at("synth_cw.pik", 3, pik + value)},
            {"wavelength of 1e30", "synth_cw.pik", Word_Replaced(4, 1, "1.0e30"), at("synth_cw.pik", 4, pik + value)},
            {"NaN profile parameter", "synth_cw.pik", Word_Replaced(9, 1, "NaN"), at("synth_cw.pik", 9, pik + value)},
            // Once named synth_cw-0020-****.pik.
            {"infinite last background point", "synth_cw.pik", Word_Replaced(20, 1, "Infinity"),
             at("synth_cw.pik", 20, pik + value)},
            {"NaN background", "synth_cw.pik", Word_Replaced(18, 2, "nan"), at("synth_cw.pik", 18, pik + value)},
            {"NaN peak intensity", "synth_cw.pik", Word_Replaced(24, 2, "NaN"), at("synth_cw.pik", 24, pik + value)},
            {"negative start of the range", "synth_cw.pik", Word_Replaced(16, 1, "-5.0000"), at("synth_cw.pik", 16, range)},
            {"end of the range beyond 9999", "synth_cw.pik", Word_Replaced(20, 1, "12000.0000"),
             at("synth_cw.pik", 20, range)},
            {"background ending before it starts", "synth_cw.pik", Word_Replaced(20, 1, "10.0000"),
             at("synth_cw.pik", 20, pik + "the end of the range must lie beyond its start!")},
            {"cut after five peaks", "synth_cw.pik", Cut_In_Line(26, 0), at("synth_cw.pik", 26)},
            {"cut inside a peak line", "synth_cw.pik", Cut_In_Line(26, 20), at("synth_cw.pik", 27)},
            {"121 background points", "synth_cw.pik", Word_Replaced(3, 3, "121"), at("synth_cw.pik", 3)},
            // The reader takes 150 columns: a flag 10 that straddles the last one would be 1.
            {"a number cut by the 150 columns read", "synth_cw.pik",
             [](const std::string& t) {
                 const std::string text = Word_Replaced(24, 8, "10")(t);
                 std::size_t a = 0;
                 for (int k = 1; k < 24; ++k) a = text.find('\n', a) + 1;
                 const std::size_t b = text.find('\n', a);
                 const std::string peak = text.substr(a, b - a);
                 return text.substr(0, a) + std::string(151 - peak.size(), ' ') + peak + text.substr(b);
             },
             at("synth_cw.pik", 24)},
        });
}

}  // namespace
