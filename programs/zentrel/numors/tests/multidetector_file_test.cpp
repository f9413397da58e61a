// Multidetector raw files into the store: cells by name, efficiencies and shifts, titles
// and slots, a header without data lines, the header lines that are missing, a store
// without room, and the command with its efficiency question.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "text/fixed_text.h"
#include "zentrel_numors_resources.h"
#include "zentrel/numors/multidetector_file.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

using namespace zentrel;

namespace {

namespace fs = std::filesystem;

void clear_store() {
    for (int k = 0; k <= nperfiles + 1 && k < int(Store_Pattern.size()); ++k) {
        Store_Pattern[std::size_t(k)] = odx::Diffraction_Pattern{};
        Store_Profile[std::size_t(k)] = Prf_Profile{};
    }
    nperfiles = 0;
}

// A raw file of ncells cells: efficiencies 1 + k/10 (cell 3: 0), shifts k/100 (cell 2:
// 0.5), data lines at 2theta 20, 20.1, ... with counts 100 k + i.
std::string raw_file(int ncells, int lines, bool blank_between = false) {
    std::ostringstream s;
    s << "Raw data of the bank\n  lambda : 1.2251 A  monochromator Ge\ncomment\n";
    for (int k = 1; k <= ncells; ++k) s << (k == 3 ? 0.0 : 1.0 + k / 10.0) << (k < ncells ? ", " : "\n");
    for (int k = 1; k <= ncells; ++k) s << (k == 2 ? 0.5 : k / 100.0) << ' ';
    s << "\n0.3\n100000\n12.5\n295.0\nowner\nfree\n2theta counts...\n";
    for (int i = 0; i < lines; ++i) {
        if (blank_between && i == 1) s << "   \n";
        s << 20.0 + 0.1 * i;
        for (int k = 1; k <= ncells; ++k) s << ' ' << 100 * k + i;
        s << " 7\n";
    }
    return s.str();
}

class Multidetector_Test : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        gui::reset_model();
        clear_store();
        dir = fs::temp_directory_path() / ("zentrel_raw_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Present_XSpace = "----";
        Correct_Efficiency = false;
    }
    void TearDown() override {
        clear_store();
        fs::remove_all(dir);
    }
    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
};

}  // namespace

TEST_F(Multidetector_Test, CellsFollowTheName) {
    struct Case {
        const char* name;
        int cells;
    } cases[] = {{"run1.pwh", 70}, {"run1.pweo", 20}, {"run1.pwe", 50}, {"run1.dat", 50}, {"a.pwh.pweo", 70}, {"a.pweo.pwh", 70}};
    for (const Case& c : cases) EXPECT_EQ(Multidetector_Cells(c.name), c.cells) << c.name;
}

TEST_F(Multidetector_Test, EveryCellBecomesAPatternWithItsShiftAndEfficiency) {
    const std::string path = write("run1.pweo", raw_file(20, 4, true));
    // Three profiles already loaded: the first cell goes into slot 4.
    nperfiles = 3;
    for (bool correct : {true, false}) {
        Correct_Efficiency = correct;
        int count = 3;
        bool error = false;
        std::string message;
        Read_Multidetector_File(path, 20, count, error, message);
        ASSERT_FALSE(error) << message;
        EXPECT_EQ(count, 23);
        const auto& p1 = Store_Pattern[4];
        EXPECT_EQ(odx::ftext::trimmed(p1.title), "Detector No.      1 of run1.pweo");
        EXPECT_EQ(odx::ftext::trimmed(p1.scattering_variable), "2theta");
        EXPECT_FLOAT_EQ(p1.wavelengths[0], 1.2251f);
        EXPECT_FLOAT_EQ(p1.wavelengths[1], 1.2251f);
        ASSERT_EQ(p1.npts, 4);  // the blank line is skipped
        EXPECT_FLOAT_EQ(p1.x[0], 20.0f - 0.01f);
        EXPECT_FLOAT_EQ(p1.y[2], correct ? 102.0f / 1.1f : 102.0f);
        // Cell 2: the angle 20.0 with the shift 0.5 gives 19.5.
        EXPECT_FLOAT_EQ(Store_Pattern[5].x[0], 19.5f);
        // Cell 3's efficiency is 0: its counts stay raw.
        EXPECT_FLOAT_EQ(Store_Pattern[6].y[1], 301.0f);
        EXPECT_FLOAT_EQ(p1.xmin, 20.0f - 0.01f);
        EXPECT_FLOAT_EQ(p1.ymax, correct ? 103.0f / 1.1f : 103.0f);
        EXPECT_TRUE(p1.sigma.empty());
        const auto& f = Store_Profile[4];
        EXPECT_EQ(odx::ftext::trimmed(f.file_name), "run1.pweo");
        EXPECT_EQ(odx::ftext::trimmed(f.directory), dir.string());
        EXPECT_EQ(odx::ftext::trimmed(f.kind), "RAW");
    }
}

TEST_F(Multidetector_Test, EfficienciesOfTheWrongCountAreAllOne) {
    // 50 cells read from a file whose efficiency line holds 20.
    std::string text = raw_file(50, 2);
    std::istringstream in(text);
    std::ostringstream out;
    std::string line;
    for (int l = 1; std::getline(in, line); ++l) out << (l == 4 ? "2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2" : line) << '\n';
    const std::string path = write("run2.pwe", out.str());
    Correct_Efficiency = true;
    int count = 0;
    bool error = false;
    std::string message;
    Read_Multidetector_File(path, 50, count, error, message);
    ASSERT_FALSE(error) << message;
    EXPECT_FLOAT_EQ(Store_Pattern[10].y[1], 1001.0f);
}

TEST_F(Multidetector_Test, HeaderAloneGivesEmptyPatternsAndShortFilesNameTheirLine) {
    std::string header = raw_file(50, 0);
    int count = 0;
    bool error = false;
    std::string message;
    Read_Multidetector_File(write("empty.pwe", header), 50, count, error, message);
    ASSERT_FALSE(error);
    EXPECT_EQ(count, 50);
    EXPECT_EQ(Store_Pattern[50].npts, 0);
    EXPECT_EQ(Store_Pattern[50].xmin, std::numeric_limits<float>::max());
    EXPECT_EQ(Store_Pattern[50].xmax, -std::numeric_limits<float>::max());

    // Cut after line n: the message of the first missing line.
    const char* expected[13] = {"ERROR: Reading line #1",
                                "ERROR: Reading line #2: wavelength",
                                "ERROR: Reading line #4:",
                                "ERROR: Reading line #4:",
                                "ERROR: Reading line #5: detectors shift",
                                "ERROR: Reading line #6: alpha1 divergency",
                                "ERROR: Reading line #7: monitor value",
                                "ERROR: Reading line #8: omega",
                                "ERROR: Reading line #9: sample temperature",
                                "ERROR: Reading line #10: sample owner",
                                "ERROR: Reading line #12: descriptors",
                                "ERROR: Reading line #12: descriptors"};
    std::vector<std::string> lines;
    std::istringstream in(header);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    for (int keep = 0; keep < 12; ++keep) {
        std::string text;
        for (int l = 0; l < keep; ++l) text += lines[std::size_t(l)] + "\n";
        count = 7;
        Read_Multidetector_File(write("cut.pwe", text), 50, count, error, message);
        EXPECT_TRUE(error) << keep;
        EXPECT_EQ(odx::ftext::trimmed(message), expected[keep]) << keep;
        EXPECT_EQ(count, 7);
    }
    Read_Multidetector_File((dir / "none.pwe").string(), 50, count, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(odx::ftext::trimmed(message), "ERROR 00: File not found");
    // No room in the store for 70 more cells.
    count = Max_Store_Slots - 60;
    Read_Multidetector_File(write("big.pwh", raw_file(70, 2)), 70, count, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(odx::ftext::trimmed(message), "The maximum number of profiles has been attained!");
    EXPECT_EQ(count, Max_Store_Slots - 60);
}

TEST_F(Multidetector_Test, DataLineWithoutEveryCellsCountStillCountsAsAPoint) {
    // Line 14 (the second data line) damaged: cut after cell 2, or a count that is no number.
    const std::string good = raw_file(20, 3);
    std::vector<std::string> lines;
    std::istringstream in(good);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const std::string cut = lines[13].substr(0, lines[13].find(" 301 "));
    std::string letter = lines[13];
    letter.replace(letter.find(" 501 "), 5, " 5O1 ");
    for (const std::string& damaged : {cut, letter}) {
        std::string text;
        for (std::size_t l = 0; l < lines.size(); ++l) text += (l == 13 ? damaged : lines[l]) + "\n";
        int count = 4;
        bool error = true;
        std::string message;
        Read_Multidetector_File(write("bad.pweo", text), 20, count, error, message);
        ASSERT_FALSE(error) << damaged << ": " << message;
        EXPECT_EQ(count, 24);
        // Every cell keeps three points; the cells read on the damaged line keep their counts.
        for (int k = 1; k <= 20; ++k) EXPECT_EQ(Store_Pattern[std::size_t(4 + k)].npts, 3) << k;
        EXPECT_FLOAT_EQ(Store_Pattern[5].y[1], 101.0f);
        EXPECT_FLOAT_EQ(Store_Pattern[6].y[1], 201.0f);
        EXPECT_FLOAT_EQ(Store_Pattern[5].x[1], 20.1f - 0.01f);
        // Cell 20 was not read on that line: its neighbours stand.
        EXPECT_FLOAT_EQ(Store_Pattern[24].y[0], 2000.0f);
        EXPECT_FLOAT_EQ(Store_Pattern[24].y[2], 2002.0f);
        clear_store();
    }
    // The value after the counts may be missing.
    std::string text;
    for (std::size_t l = 0; l < lines.size(); ++l)
        text += (l == 13 ? lines[l].substr(0, lines[l].rfind(' ')) : lines[l]) + "\n";
    int count = 0;
    bool error = true;
    std::string message;
    Read_Multidetector_File(write("short.pweo", text), 20, count, error, message);
    ASSERT_FALSE(error) << message;
    EXPECT_EQ(Store_Pattern[20].npts, 3);
    EXPECT_FLOAT_EQ(Store_Pattern[20].y[1], 2001.0f);
}

TEST_F(Multidetector_Test, CommandAsksForTheEfficiencyAndRefusesSeveralFiles) {
    gui::MainWindowOptions o;
    gui::WindowOpen(o);
    gui::load_resources(gui::resources::zentrel_numors());
    const std::string path = write("run3.pwe", raw_file(50, 3));
    ASSERT_TRUE(gui::set_event_script("field 1525 1\nbutton 1\n"));
    Open_Multidetector_File(path);
    EXPECT_EQ(nperfiles, 50);
    EXPECT_TRUE(Correct_Efficiency);
    EXPECT_EQ(odx::ftext::trimmed(Present_XSpace), "2theta");
    EXPECT_FLOAT_EQ(Store_Pattern[1].y[0], 100.0f / 1.1f);

    // "DO NOT correct" after a load with the correction: the new counts undivided.
    nperfiles = 0;
    ASSERT_TRUE(gui::set_event_script("field 1526 1\nbutton 1\n"));
    Open_Multidetector_File(path);
    EXPECT_FALSE(Correct_Efficiency);
    EXPECT_FLOAT_EQ(Store_Pattern[1].y[0], 100.0f);

    // The dialog opens on no button: OK with none chosen keeps the last answer.
    nperfiles = 0;
    Correct_Efficiency = true;
    ASSERT_TRUE(gui::set_event_script("button 1\n"));
    Open_Multidetector_File(path);
    EXPECT_TRUE(Correct_Efficiency);
    EXPECT_FLOAT_EQ(Store_Pattern[1].y[0], 100.0f / 1.1f);
    nperfiles = 0;
    ASSERT_TRUE(gui::set_event_script("field 1526 1\nbutton 1\n"));
    Open_Multidetector_File(path);

    std::string several = dir.string() + '\0' + "a.pwe" + '\0' + "b.pwe" + '\0';
    std::vector<std::string> shown;
    Error_Box = [&](std::string_view t) { shown.emplace_back(t); };
    Open_Multidetector_File(several);
    Error_Box = nullptr;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Trying to select more than one file!");
    EXPECT_EQ(nperfiles, 50);

    // A NUL left at the end of the name is no single-file ending (that one stands next to
    // last): the name is refused as several files, nothing read.
    shown.clear();
    Error_Box = [&](std::string_view t) { shown.emplace_back(t); };
    Open_Multidetector_File(path + '\0');
    Error_Box = nullptr;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Trying to select more than one file!");
    EXPECT_EQ(nperfiles, 50);
}
