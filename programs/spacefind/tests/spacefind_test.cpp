// End-to-end tests of Spacefind: the built binary in a folder of its own with the
// reflection files it searches, driven by a script of events on the headless backend (and
// on FLTK under Xvfb); its journal, boxes and result listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;
using odx_test::call_is;
using odx_test::int_arg;
using odx_test::lines_of;
using odx_test::text_arg;
using odx_test::tool_exists;

std::string contents(const fs::path& p) { return odx_test::file_text(p.string()); }
const fs::path Data = SPACEFIND_DATA;

class SpacefindTest : public odx_test::Window_Session_Test {
protected:
    SpacefindTest() : Window_Session_Test(SPACEFIND_PATH) {}

    void copy(const std::string& name) { fs::copy_file(Data / name, dir_ / name, fs::copy_options::overwrite_existing); }

    // Runs spacefind with its arguments; the folder stands for "@" in the script.
    int session(const std::string& script, const std::string& args = "", const std::string& backend = "headless") {
        return run_with_environment(script, "-u KORVANE ", args, backend);
    }

    std::vector<std::string> listing(const std::string& code) const { return lines_of(contents(dir_ / (code + ".spg"))); }
};

struct Row {
    int number = 0;
    std::string symbol;
    double figure = 0.0;
};

// The table of possible groups of a listing.
std::vector<Row> table(const std::vector<std::string>& lines) {
    std::vector<Row> rows;
    int rules = 0;
    for (const std::string& l : lines) {
        if (l.rfind("     -----", 0) == 0) {
            ++rules;
            continue;
        }
        if (rules < 2 || l.size() < 74) continue;
        rows.push_back({std::stoi(l.substr(0, 10)), odx_test::trim(l.substr(29, 12)), std::stod(l.substr(66))});
    }
    return rows;
}

TEST_F(SpacefindTest, AbsenceListsMadeWithCctbxRankTheTrueGroupFirstOrAmongItsEquals) {
    std::ifstream groups(Data / "groups.txt");
    std::string name, system;
    int number = 0, tested = 0;
    while (groups >> name >> system >> number) {
        SCOPED_TRACE(name);
        use(name);
        copy(name + ".cfl");
        copy(name + ".hkl");
        ASSERT_EQ(session("button 1028\nbutton 1029\n", name + ".cfl"), 0) << screen_;
        EXPECT_TRUE(boxes().empty()) << boxes().front() << screen_;
        const auto rows = table(listing(name));
        ASSERT_FALSE(rows.empty());
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.number == number; });
        ASSERT_NE(it, rows.end()) << "the true group " << number << " is not listed";
        // Ranked first, or with as many confirmed absences as the first.
        EXPECT_EQ(it->figure, rows.front().figure) << "first: " << rows.front().number << " " << rows.front().symbol;
        EXPECT_GT(it->figure, 0.0);
        ++tested;
    }
    EXPECT_EQ(tested, 12);
}

TEST_F(SpacefindTest, TheListingReportsTheConditionsTheGoodReflectionsAndTheSettingsTested) {
    copy("p21c.cfl");
    copy("p21c.hkl");
    ASSERT_EQ(session("button 1028\nbutton 1029\n", "p21c.cfl"), 0) << screen_;
    const auto l = listing("p21c");
    ASSERT_GT(l.size(), 30u);
    const std::vector<std::string> head = {
        "   ----------------------------------------------------------------------- ",
        "     PROGRAM SPACEFIND: attempt to select the possible space groups from   ",
        "                          an experimental Powder Diffraction Pattern       ",
        "                          or a single crystal list of structure factors    ",
        "   ----------------------------------------------------------------------- ",
    };
    // Banner lines of 75 characters, the table's of 74.
    for (const std::string& b : head) EXPECT_EQ(b.size(), 75u);
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 5), head);
    EXPECT_EQ(l[6], l[0]);
    EXPECT_EQ(l[7], "    ");
    EXPECT_EQ(l[8], "   Conditions: ");
    EXPECT_EQ(l[9], "                Input hkl-file      : p21c.hkl");
    EXPECT_EQ(l[10], "                Crystal System      : Monoclinic  ");
    EXPECT_EQ(l[11], "                Check centred cells?: Y");
    EXPECT_EQ(l[12], "                Threshold in %      :     3.00");
    EXPECT_EQ(l[13], "    ");
    EXPECT_EQ(l[14], " => Title of the hkl file: P 1 21/c 1 (No. 14) made with cctbx");
    EXPECT_EQ(l[15], "");
    EXPECT_EQ(l[16], " => List of read reflections:");
    EXPECT_EQ(l[18], "       h   k   l   Intensity       Sigma    Goodness(1: good) ");
    // Every line of the file is a reflection, the terminator 0 0 0 too (never good).
    const auto hkl = lines_of(contents(dir_ / "p21c.hkl"));
    int good = 0;
    float most = 0.0f;
    char buffer[200];
    for (std::size_t j = 0; j < hkl.size(); ++j) {
        const int h = std::stoi(hkl[j].substr(0, 4)), k = std::stoi(hkl[j].substr(4, 4)), m = std::stoi(hkl[j].substr(8, 4));
        const float i = std::stof(hkl[j].substr(12, 8)), s = std::stof(hkl[j].substr(20, 8));
        good += i > 3.0 * s;
        most = std::max(most, i);
        std::snprintf(buffer, sizeof buffer, "    %4d%4d%4d%12.4f%12.4f%4d", h, k, m, static_cast<double>(i), static_cast<double>(s), i > 3.0 * s ? 1 : 0);
        EXPECT_EQ(l[19 + j], buffer);
    }
    EXPECT_EQ(l[19 + hkl.size() - 1], "       0   0   0      0.0000      0.0000   0");
    std::size_t at = 19 + hkl.size();
    EXPECT_EQ(l[at], "");
    std::snprintf(buffer, sizeof buffer, " => Number of good reflections  : %5d", good);
    EXPECT_EQ(l[at + 1], buffer);
    std::snprintf(buffer, sizeof buffer, "    Maximum intensity           : %12.4f", static_cast<double>(most));
    EXPECT_EQ(l[at + 2], buffer);
    EXPECT_EQ(l[at + 4], "    Number of Space Group tested: 148");
    EXPECT_EQ(l[at + 5], "");
    const int groups = static_cast<int>(table(l).size());
    std::snprintf(buffer, sizeof buffer, " => LIST OF POSSIBLE SPACE GROUPS, a total of %3d groups are possible", groups);
    EXPECT_EQ(l[at + 6], buffer);
    EXPECT_EQ(l[at + 8], "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences");
    EXPECT_EQ(l[at + 7].size(), 74u);
    // The largest count first, the smallest last.
    const auto rows = table(l);
    ASSERT_FALSE(rows.empty());
    for (const Row& r : rows) EXPECT_GE(rows.front().figure, r.figure);
    for (const Row& r : rows) EXPECT_LE(rows.back().figure, r.figure);
    // The info window carries the same blocks (without trailing blanks).
    std::string info;
    for (const std::string& e : calls("WEditPutTextPart")) info += text_arg(e, "text");
    info = std::regex_replace(info, std::regex("\r"), "");
    EXPECT_NE(info.find(" => Title of the hkl file: P 1 21/c 1 (No. 14) made with cctbx\n\n\n => Number of good"),
              std::string::npos);
    EXPECT_NE(info.find("\n Program finished OK!\n\n"), std::string::npos);
}

TEST_F(SpacefindTest, TheKeywordFileSetsTheDialogAndItsFaultsEndTheProgram) {
    copy("shelx_options.cfl");
    ASSERT_EQ(session("", "shelx_options"), 0) << screen_;
    std::map<int, std::string> texts;
    for (const std::string& l : calls("WDialogPutString")) texts[int_arg(l, "field")] = text_arg(l, "text");
    ASSERT_EQ(calls("WindowOpen").size(), 1u);
    EXPECT_EQ(int_arg(calls("WindowOpen")[0], "flags"), 128);
    EXPECT_EQ(texts[1008], "shelx_options");
    EXPECT_EQ(texts[1018], "Options of a search");
    EXPECT_EQ(texts[1002], "p21c.hkl");
    EXPECT_EQ(texts[1020], "  7.1000  8.3000  9.2000  90.000 104.500  90.000");
    std::vector<std::string> reals;
    for (const std::string& l : calls("WDialogPutReal")) reals.push_back(std::to_string(int_arg(l, "field")) + "=" + text_arg(l, "format"));
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutCheckBox field=1006 value=0"), journal_.end());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutOption field=1005 value=1"), journal_.end());
    // The later of LAMB and WAVE.
    bool wave = false;
    for (const std::string& l : calls("WDialogPutReal"))
        wave = wave || (int_arg(l, "field") == 1022 && l.find("value=\"0.7107\"") != std::string::npos);
    EXPECT_TRUE(wave);

    // Numbers in free format: commas between them, a sign, words after the last one.
    std::ofstream(dir_ / "commas.cfl") << "SYST O\nCELL 7.1,8.3,9.2,90,104.5,90\nTHRE +5.0 per cent\n";
    ASSERT_EQ(session("", "commas"), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes()[0];
    texts.clear();
    for (const std::string& l : calls("WDialogPutString")) texts[int_arg(l, "field")] = text_arg(l, "text");
    EXPECT_EQ(texts[1020], "  7.1000  8.3000  9.2000  90.000 104.500  90.000");

    struct Case {
        std::string file, box;
    };
    const std::vector<Case> faults = {
        {"bad_system.cfl", ": Illegal crystal system: E"},
        {"no_system.cfl", ": Crystallographic system was undefined!"},
        {"absent.cfl", "Error Message: Error opening the file: absent.cfl"},
    };
    for (const Case& c : faults) {
        use(c.file);
        if (fs::exists(Data / c.file)) copy(c.file);
        ASSERT_EQ(session("", c.file), 0) << screen_;
        ASSERT_EQ(boxes().size(), 1u) << c.file;
        EXPECT_NE(boxes()[0].find(c.box), std::string::npos) << boxes()[0];
        EXPECT_TRUE(calls("WDialogLoad").empty()) << "the dialog is not opened";
    }
}

TEST_F(SpacefindTest, APowderFileChosenInTheWindowFillsItAndIsSearchedByItsPeakPositions) {
    copy("cubic.int");
    ASSERT_EQ(session("button 1003\nfile @/cubic.int\nfield 1005 6\nfield 1010 90\nbutton 1028\nbutton 1029\n"), 0)
        << screen_;
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutOption field=1024 value=4"), journal_.end());
    std::map<int, std::string> texts;
    for (const std::string& l : calls("WDialogPutString")) texts[int_arg(l, "field")] = text_arg(l, "text");
    EXPECT_EQ(texts[1008], "cubic");
    EXPECT_EQ(texts[1020], "4.0000 4.0000 4.0000 90.000 90.000 90.000");
    // The SPGr symbol of line 2 chose the cubic item.
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutOption field=1005 value=6"), journal_.end());
    const auto l = listing("cubic");
    ASSERT_GT(l.size(), 20u);
    EXPECT_EQ(l[12], "                Maximum angle       :  90.0000");
    EXPECT_EQ(l[13], "                Number of FWHMs     :   1.5000");
    EXPECT_EQ(l[20], "       h   k   l   Intensity       Sigma      2theta       FWHM  Good?");
    EXPECT_EQ(l[21], "       1   0   0    420.0000     20.4940     22.2062      0.0800   1");
    // Eleven of the twelve reflections are listed, the last not.
    EXPECT_EQ(l[31], "       2   2   2     90.3000      9.5030     83.6872      0.0800   1");
    EXPECT_EQ(l[32], "");
    EXPECT_EQ(l[33], " => Number of good reflections  :    11");
    // Only the groups without conditions keep every observed peak; all allow the same ones.
    const auto rows = table(l);
    std::set<int> numbers;
    for (const Row& r : rows) {
        numbers.insert(r.number);
        EXPECT_EQ(r.figure, 1.0);
    }
    EXPECT_EQ(numbers, (std::set<int>{195, 200, 207, 215, 221}));
}

// The space-group symbol of line 2 is looked for in its first 150 characters only: one
// whose "<-" stands beyond them chooses no crystal system.
TEST_F(SpacefindTest, TheSymbolOfLineTwoIsFoundInItsFirst150Characters) {
    const std::string first = "Pattern#  1 Phase No.:  1 Cubic test   Lambda: 1.54060  CELL:  4.0 4.0 4.0 90.0 90.0 90.0\n";
    struct Case {
        std::string second;
        bool chosen;
    } cases[] = {{" 12  reflections, SPGr: P m -3 m  <- space group", true},
                 {" 12  reflections, SPGr: P m -3 m" + std::string(120, ' ') + "<- space group", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second.size());
        std::ofstream(dir_ / "line2.int") << first << c.second << "\n   1   0   0   6     420.000    20.494   22.2062  0.0800\n";
        ASSERT_EQ(session("button 1003\nfile @/line2.int\nbutton 1029\n"), 0) << screen_;
        EXPECT_EQ(std::find(journal_.begin(), journal_.end(), "WDialogPutOption field=1005 value=6") != journal_.end(),
                  c.chosen);
    }
}

TEST_F(SpacefindTest, ACifFileChosenInTheWindowGivesItsCellSystemWavelengthAndLoop) {
    copy("ortho.cif");
    ASSERT_EQ(session("button 1003\nfile @/ortho.cif\nbutton 1028\nbutton 1029\n"), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutOption field=1024 value=3"), journal_.end());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutOption field=1005 value=2"), journal_.end());
    std::map<int, std::string> texts;
    for (const std::string& l : calls("WDialogPutString")) texts[int_arg(l, "field")] = text_arg(l, "text");
    EXPECT_EQ(texts[1020], "   8.20000   9.40000  10.60000   90.0000   90.0000   90.0000");
    bool wave = false;
    for (const std::string& l : calls("WDialogPutReal"))
        wave = wave || (int_arg(l, "field") == 1022 && l.find("value=\"0.71073\"") != std::string::npos);
    EXPECT_TRUE(wave);
    // The loop ends at 0 0 0: eight reflections, five of them good.
    const auto l = listing("ortho");
    ASSERT_GT(l.size(), 29u);
    EXPECT_EQ(l[19], "       1   1   1    120.0000      4.0000   1");
    EXPECT_EQ(l[26], "       2   1   1    180.0000      5.0000   1");
    EXPECT_EQ(l[27], "");
    EXPECT_EQ(l[28], " => Number of good reflections  :     5");
    // P b c a, whose absences the weak reflections 100, 010 and 001 are, is among the best.
    const auto rows = table(l);
    ASSERT_FALSE(rows.empty());
    const auto it = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.number == 61; });
    ASSERT_NE(it, rows.end());
    EXPECT_EQ(it->figure, rows.front().figure);
}

// A group whose crystal-system text names none of the list's items (R 3 c: "Trigonal") leaves
// the choice to the CIF's cell setting, whose value is compared as written with lower-case words.
TEST_F(SpacefindTest, ACifOfATrigonalGroupTakesTheSystemFromItsCellSettingWordAsWritten) {
    struct Case {
        std::string setting;
        int item;  // 0: the list keeps its item
    };
    const std::vector<Case> cases = {
        {"trigonal", 4}, {"'rhombohedral'", 4}, {"trigonalh", 4}, {"hexagonal", 5},
        {"Trigonal", 0}, {"TRIGONAL", 0},       {"?", 0},         {"trigonal x", 0},
    };
    std::string cif = contents(Data / "ortho.cif");
    const auto set = [&cif](const std::string& item, const std::string& value) {
        const std::size_t at = cif.find(item);
        cif.replace(at, cif.find('\n', at) - at, item + " " + value);
    };
    set("_cell_length_a", "5.0000");
    set("_cell_length_b", "5.0000");
    set("_cell_length_c", "13.0000");
    set("_cell_angle_gamma", "120");
    set("_symmetry_space_group_name_H-M", "'R 3 c'");
    for (const Case& c : cases) {
        std::string text = cif;
        const std::string item = "_symmetry_cell_setting";
        const std::size_t at = text.find(item);
        text.replace(at, text.find('\n', at) - at, item + " " + c.setting);
        std::ofstream(dir_ / "r3c.cif") << text;
        ASSERT_EQ(session("button 1003\nfile @/r3c.cif\nbutton 1029\n"), 0) << screen_;
        // The system items the preview puts, after it chose the CIF format.
        auto it = std::find(journal_.begin(), journal_.end(), "WDialogPutOption field=1024 value=3");
        ASSERT_NE(it, journal_.end()) << c.setting;
        std::vector<int> items;
        for (; it != journal_.end(); ++it)
            if (call_is(*it, "WDialogPutOption") && int_arg(*it, "field") == 1005) items.push_back(int_arg(*it, "value"));
        const std::vector<int> expected = c.item == 0 ? std::vector<int>{} : std::vector<int>{c.item};
        EXPECT_EQ(items, expected) << c.setting;
    }
}

// A loop with the direction-cosine item (blanks after it on its line): each reflection takes
// two lines, the second skipped; the loop still ends at 0 0 0 with the same eight reflections.
TEST_F(SpacefindTest, ACifLoopWithTheCosineItemReadsEveryOtherLine) {
    std::string cif = contents(Data / "ortho.cif");
    const std::string item = "_refln_F_squared_sigma\n";
    cif.replace(cif.find(item), item.size(), item + "_refln_nonius_diffracted_cos_cstar   \n");
    std::string with_cosines;
    bool data = false;
    for (const std::string& l : lines_of(cif)) {
        with_cosines += l + "\n";
        if (l.rfind("_refln_nonius", 0) == 0) data = true;
        else if (data) with_cosines += "  0.12345  0.23456  0.34567  0.45678  0.56789  0.67891\n";
    }
    std::ofstream(dir_ / "cosines.cif") << with_cosines;
    ASSERT_EQ(session("button 1003\nfile @/cosines.cif\nbutton 1028\nbutton 1029\n"), 0) << screen_;
    const auto l = listing("cosines");
    ASSERT_GT(l.size(), 28u);
    EXPECT_EQ(l[19], "       1   1   1    120.0000      4.0000   1");
    EXPECT_EQ(l[26], "       2   1   1    180.0000      5.0000   1");
    EXPECT_EQ(l[28], " => Number of good reflections  :     5");
}

// A choice in the format list sets the field states; the focus leaving the list does not.
TEST_F(SpacefindTest, TheFormatListActsOnAChoiceNotOnTheFocusLeavingIt) {
    ASSERT_EQ(session("field 1024 4\nfocus 1024 1002\nfield 1024 1\nfocus 1024 1002\nbutton 1029\n", ""), 0) << screen_;
    std::vector<std::string> angle;
    for (const std::string& l : calls("WDialogFieldState"))
        if (int_arg(l, "field") == 1010) angle.push_back(std::to_string(int_arg(l, "value")));
    // The start (single crystal), the powder choice, the single-crystal choice.
    EXPECT_EQ(angle, (std::vector<std::string>{"0", "1", "0"}));
}

// The threshold field's range is 0 and up: a negative percentage typed is taken as 0.
// An absent reflection whose intensity equals the threshold neither counts nor rejects,
// whether it is good or not: 0 1 0, not good (10 < 3 x 10), sits exactly at T = 1000 x 1 %
// and is absent in P 1 21 1; one step below T it is a confirmed absence.
TEST_F(SpacefindTest, AnAbsentReflectionAtTheThresholdIsNotCounted) {
    const std::string strong = "   1   1   1 1000.00   10.00\n   1   2   1  800.00   10.00\n   2   1   1  700.00   10.00\n"
                               "   2   2   1  600.00   10.00\n   1   1   2  500.00   10.00\n   0   3   0    1.00    1.00\n";
    auto absences_of_p21 = [&](const std::string& code, const char* intensity) {
        use(code);
        std::ofstream(dir_ / (code + ".cfl")) << "TITL threshold\nFILE " << code << ".hkl\nHKL_ 0\nSYST M\nCENT N\n"
                                              << "THRE 1.0\nNSIG 3.0\nCELL 5.0 6.0 7.0 90.0 100.0 90.0\n";
        std::ofstream(dir_ / (code + ".hkl")) << strong << "   0   1   0" << intensity << "   10.00\n";
        EXPECT_EQ(session("button 1028\nbutton 1029\n", code + ".cfl"), 0) << screen_;
        EXPECT_TRUE(boxes().empty()) << screen_;
        for (const Row& r : table(listing(code)))
            if (r.number == 4) return r.figure;
        ADD_FAILURE() << "P 1 21 1 is not listed";
        return -1.0;
    };
    EXPECT_EQ(absences_of_p21("at", "   10.00"), 1.0);
    EXPECT_EQ(absences_of_p21("below", "    9.99"), 2.0);
}

TEST_F(SpacefindTest, ANegativeThresholdTypedIsTakenAsZero) {
    copy("p21c.cfl");
    copy("p21c.hkl");
    ASSERT_EQ(session("field 1012 -5\nbutton 1028\nbutton 1029\n", "p21c.cfl"), 0) << screen_;
    const auto l = listing("p21c");
    EXPECT_NE(std::find(l.begin(), l.end(), "                Threshold in %      :     0.00"), l.end());
}

TEST_F(SpacefindTest, ABadCellOrAnEmptyFieldStopsTheRunWithItsBox) {
    copy("p21c.cfl");
    copy("p21c.hkl");
    ASSERT_EQ(session("field 1020 1 2 3 4 5\nbutton 1028\nfield 1020 7 8 9 90 100 90\nfield 1012\nbutton 1028\n"
                      "field 1012 3\nfield 1005 7\nbutton 1028\nbutton 1029\n",
                      "p21c"),
              0)
        << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message: Bad Cell Parameters!",
                                                 "Warning Message: Please, Check your Input Information. Try again!",
                                                 "Error Message: Please, choose the crystallographic system!"}));
    EXPECT_FALSE(fs::exists(dir_ / "p21c.spg"));
}

// The window is drawn: a dialog face with frames, white fields and texts in each quarter
// (a window that is not drawn is one plain colour).
void expect_dialog_drawn(const fs::path& png) {
    gui::Raster r;
    ASSERT_TRUE(gui::read_png(png.string(), r)) << png;
    EXPECT_GT(r.width, 600);
    EXPECT_GT(r.height, 300);
    std::set<std::uint32_t> colours;
    long dark = 0, white = 0;
    long quarter_ink[4] = {0, 0, 0, 0};
    const std::uint32_t face = r.pixels[static_cast<std::size_t>(r.height / 2) * r.width + 2];
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const std::uint32_t p = r.pixels[static_cast<std::size_t>(y) * r.width + x];
            colours.insert(p);
            const int g = static_cast<int>(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255));
            dark += g < 200;
            white += p == 0xFFFFFF;
            quarter_ink[4 * y / r.height] += p != face;
        }
    EXPECT_GT(colours.size(), 3u);
    EXPECT_GT(dark, 3000) << "texts";
    EXPECT_GT(white, static_cast<long>(r.width) * r.height / 20) << "field faces";
    for (long ink : quarter_ink) EXPECT_GT(ink, r.width * 5L);
}

// The dialog is a modeless one of 512 x 230 dialog units (768 x 368 pixels) beside the root
// window, not the root window's client area, and Exit unloads it.
// Help is push button 9 alone: the suite folder's page, nothing without KORVANE; a key
// the dialog gives as a key (F1 here) is ignored like any other message.
TEST_F(SpacefindTest, HelpIsPushButtonNineAndTheSuiteFoldersPage) {
    ASSERT_EQ(run_with_environment("key F1\nbutton 9\nkey F1\nbutton 1029\n", "KORVANE=/opt/korvane "), 0) << screen_;
    const auto help = calls("WHelpFile");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(text_arg(help[0], "filename"), "/opt/korvane/Html/spacefind.html");
    ASSERT_EQ(session("button 9\nbutton 1029\n"), 0) << screen_;
    EXPECT_TRUE(calls("WHelpFile").empty());
}

TEST_F(SpacefindTest, TheDialogIsShownModelessAtItsSize) {
    ASSERT_EQ(session("dialogsnapshot 102 @/dialog.png\nbutton 1029\n"), 0) << screen_;
    std::vector<std::string> calls;
    for (const std::string& l : journal_) {
        EXPECT_FALSE(call_is(l, "WindowClientDialog")) << l;
        if (call_is(l, "WDialogShow")) calls.push_back(l);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"WDialogShow dialog=102 type=2"}));
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "dialog.png").string(), r));
    EXPECT_EQ(r.width, 768);
    EXPECT_EQ(r.height, 368);
    EXPECT_TRUE(std::any_of(journal_.begin(), journal_.end(), [](const std::string& l) { return call_is(l, "WDialogUnload"); }));
}

// A close request of the result window ends the program as any close request does: no
// second search runs, and the dialog is not unloaded as Exit unloads it.
void check_result_window_close_ends_the_program(const std::vector<std::string>& journal) {
    std::vector<std::string> order;
    for (const std::string& l : journal)
        if (odx_test::call_is(l, "WindowOpenChild"))
            order.push_back("WindowOpenChild " + std::to_string(odx_test::int_arg(l, "handle")));
        else if (odx_test::call_is(l, "WDialogUnload"))
            order.push_back("unload");
        else if (odx_test::call_is(l, "WindowClose"))
            order.push_back("WindowClose");
    EXPECT_EQ(order, (std::vector<std::string>{"WindowOpenChild 1", "WindowClose"}));
}

TEST_F(SpacefindTest, ClosingTheResultWindowEndsTheProgram) {
    const char* script = "button 1028\nclose 1\nbutton 1028\nbutton 1029\n";
    copy("p21c.cfl");
    copy("p21c.hkl");
    ASSERT_EQ(session(script, "p21c.cfl"), 0) << screen_;
    check_result_window_close_ends_the_program(journal_);
    EXPECT_GT(listing("p21c").size(), 30u);
    const std::vector<std::string> headless = journal_;
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    use("fbk");
    copy("p21c.cfl");
    copy("p21c.hkl");
    ASSERT_EQ(session(script, "p21c.cfl", "fltk"), 0) << screen_;
    check_result_window_close_ends_the_program(journal_);
    expect_same_journal(headless, journal_);
}

const char* const Fltk_Session =
    "button 1003\n"
    "file @/cubic.int\n"
    "field 1010 90\n"
    "field 1005 6\n"
    "dialogsnapshot 102 @/main.png\n"
    "button 1028\n"
    "button 1029\n";

TEST_F(SpacefindTest, UnderXvfbTheFltkBackendRunsTheSameSessionWithTheSameJournal) {
    copy("cubic.int");
    ASSERT_EQ(session(Fltk_Session), 0) << screen_;
    std::vector<std::string> headless = journal_;
    expect_dialog_drawn(dir_ / "main.png");
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    use("fbk");
    copy("cubic.int");
    ASSERT_EQ(session(Fltk_Session, "", "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    expect_same_journal(headless, fltk);
    expect_dialog_drawn(dir_ / "main.png");
}

}  // namespace
