// Tolvane end to end on damaged copies of its example (the POWGEN bank read as an ISIS
// file, and the peak file), in a folder of its own after a good run: each damage is
// refused with status 1 (a bad value with the file and its line, an unreadable or cut bank
// as unreadable data), and no file of the good run is touched.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support/damaged_runs.h"
#include "test_support/test_folder.h"

namespace fs = std::filesystem;
using namespace odx_test;

namespace {

class Tolvane_Damaged_Input : public ::testing::Test, protected Test_Folder {
protected:
    void SetUp() override {
        enter("tolvane-damaged-");
        for (const char* f : {"PG3_22048.gsa", "caf2_022.pik"})
            fs::copy_file(fs::path(SOURCE_ROOT) / "examples" / "tolvane" / f, dir / f);
    }
    void TearDown() override { leave(); }
    const std::string command = "'" TOLVANE_PATH "' PG3_22048.gsa caf2_022.pik ISIS";
};

std::string at(const std::string& file, int line, const std::string& rest = "") {
    return "Please check the file " + file + " at line: " + std::to_string(line) + " !" + rest;
}

const std::string value = "a value is not a number, infinite or too large!";

TEST_F(Tolvane_Damaged_Input, BanksAreRefusedAtTheirLine) {
    const std::string isis = " Error reading an ISIS profile DATA file: ";
    // A record that does not read, or a bank shorter than its BANK line announces.
    const std::string cut = " Error reading an ISIS profile DATA file\n";
    const std::string gsa = "PG3_22048.gsa";
    Expect_Damaged_Runs_Refused(
        command,
        {
            // 682 of the 6825 records the BANK line announces.
            {"cut at 10 % of its records", gsa, Cut_In_Line(696, 0), cut},
            {"cut after the counts of a line", gsa, Cut_In_Line(3000, 44), cut},
            {"cut inside the abscissa", gsa, Cut_In_Line(3000, 14), cut},
            {"more records announced than given", gsa, Replaced("BANK 2 6825 6825", "BANK 2 6825 6900"), cut},
            {"NaN counts", gsa, Word_Replaced(500, 2, "NaN"), at(gsa, 500, isis + value)},
            {"infinite sigma", gsa, Word_Replaced(600, 3, "Inf"), at(gsa, 600, isis + value)},
            {"counts of 1e30", gsa, Word_Replaced(700, 2, "1e30"), at(gsa, 700, isis + value)},
            {"a letter in the abscissa", gsa, Word_Replaced(800, 1, "89O9.26"), cut},
        });
}

TEST_F(Tolvane_Damaged_Input, PeakFilesAreRefusedAtTheirLine) {
    const std::string pik = " Error in the PIK file: ";
    Expect_Damaged_Runs_Refused(
        command,
        {
            {"NaN d-to-TOF coefficient", "caf2_022.pik", Word_Replaced(4, 1, "NaN"), at("caf2_022.pik", 4, pik + value)},
            {"infinite profile parameter", "caf2_022.pik", Word_Replaced(8, 1, "-Inf"),
             at("caf2_022.pik", 8, pik + value)},
            {"NaN background", "caf2_022.pik", Word_Replaced(14, 2, "NaN"), at("caf2_022.pik", 14, pik + value)},
            {"infinite peak position", "caf2_022.pik", Word_Replaced(16, 1, "Inf"), at("caf2_022.pik", 16, pik + value)},
            {"range ending before it starts", "caf2_022.pik", Replaced_All("44045.5000", "40000.0000"),
             at("caf2_022.pik", 14, pik + "the end of the range must lie beyond its start!")},
            {"cut before its peak", "caf2_022.pik", Cut_In_Line(15, 0), at("caf2_022.pik", 15)},
        });
}

}  // namespace
