#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zentrel/preferences.h"

namespace {

using namespace zentrel;
namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream s(text);
    std::string l;
    while (std::getline(s, l)) v.push_back(l);
    return v;
}

void write_lines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& l : lines) out << l << '\n';
}

// Each test gets its own HOME, so that the file lands in HOME/.qvt.
struct Preferences_File : ::testing::Test {
    fs::path home;
    std::string saved_home;
    void SetUp() override {
        if (const char* h = std::getenv("HOME")) saved_home = h;
        home = fs::temp_directory_path() /
               ("zentrel_prefs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(home);
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        Init_Multi_Plot_Styles();
        Set_Platform_Preference_Defaults();
        Environment_Preferences.suite_directory = "/opt/korvane";
    }
    void TearDown() override {
        setenv("HOME", saved_home.c_str(), 1);
        fs::remove_all(home);
    }
    std::string write(std::string_view mode = "global") {
        bool error = true;
        std::string message;
        Write_Preferences(error, message, mode);
        EXPECT_FALSE(error) << message;
        return (home / ".qvt" / "zentr050.set").string();
    }
};

TEST_F(Preferences_File, FileNameComesFromTheVersionText) {
    EXPECT_EQ(Preferences_File_Name_Of("Version: 0.50"), "zentr050.set");
    EXPECT_EQ(Preferences_File_Name_Of("Version: 1.27"), "zentr127.set");
    EXPECT_EQ(Preferences_File_Name_Of("Version 2"), "");
}

TEST_F(Preferences_File, DefaultsWrittenInFiftyNinePositionalLines) {
    const auto lines = lines_of(slurp(write()));
    ASSERT_EQ(lines.size(), 59u);
    EXPECT_EQ(lines[0], "<<<<< Preferences setting file (do not edit and modify) >>>>>");
    EXPECT_EQ(lines[1], "Zentrel-2006 Version: 0.50 June 2013");
    EXPECT_EQ(lines[3], "  800  500   8571010  16711680  T");
    EXPECT_EQ(lines[5], "  F  T");
    EXPECT_EQ(lines[6], "/opt/korvane");
    EXPECT_EQ(lines[7], "gedit" + std::string(195, ' '));
    EXPECT_EQ(lines[12], "gzip" + std::string(196, ' '));
    EXPECT_EQ(lines[13], "korvwin");
    EXPECT_EQ(lines[14], "xterm -e");
    EXPECT_EQ(lines[16], "       255         0         1       255         2         5  T");
    EXPECT_EQ(lines[17].substr(0, 10), "  16711680");
    EXPECT_EQ(lines[22].substr(0, 10), "       255");  // row 7 repeats row 1
    EXPECT_EQ(lines[29], std::string(50, ' '));
    EXPECT_EQ(lines[30], "Plot multi file" + std::string(35, ' '));
    EXPECT_EQ(lines[31], "   9881750  15461355  12632256  T");
    EXPECT_EQ(lines[32], "   4194432         3         1         1        20");
    EXPECT_EQ(lines[34], "   8404992         7         1         1        15");
    EXPECT_EQ(lines[35], "         3         1         1        10");
    EXPECT_EQ(lines[41], "     32768         1  F");
    EXPECT_EQ(lines[42], "  12632256  T  F  T  T");
    EXPECT_EQ(lines[44].size(), 120u);
    EXPECT_EQ(lines[47].substr(0, 20), "  12517376  16449536");
    EXPECT_EQ(lines[47].substr(190), "       223");
    EXPECT_EQ(lines[50], "  16632028");
    EXPECT_EQ(lines[53], "   8700353  13041606       128     65535");
    EXPECT_EQ(lines[56], "  16173732  16777215");
    EXPECT_EQ(lines[57], "  T");
    EXPECT_EQ(lines[58], "  12632256");
    // The other lines of the defaults.
    std::string custom_fill;
    for (const char* c : {"12517376", "16449536", "16717591", "16727614", "12092191", "14069838", "16744576",
                          "14605827", "14024295", "11138314", "8451338",  "2226192",  "1236615",  "3536839",
                          "60138",    "65535",    "4079359",  "3947775",  "255",      "223"})
        custom_fill += std::string(10 - std::string(c).size(), ' ') + c;
    const std::pair<int, std::string> rest[] = {
        {2, "<-- Main window Preferences -->"},
        {4, "<-- Environment Preferences -->"},
        {8, "firefox" + std::string(193, ' ')},
        {9, "acroread" + std::string(192, ' ')},
        {10, std::string(200, ' ')},
        {11, std::string(200, ' ')},
        {15, "<-- Profile Data Preferences -->"},
        {18, "     65535         0         1     65535         2         5  T"},
        {19, "     65280         0         1     65280         2         5  T"},
        {20, "  16711935         0         1  16711935         2         5  T"},
        {21, "  16776960         0         1  16776960         2         5  T"},
        {27, "  16776960         0         1  16776960         2         5  T"},
        {28, "<-- Graph 2D Preferences -->"},
        {33, "   8404992         3         1         1        15"},
        {36, "         0         0         1         1        12"},
        {37, "         0         0         1         1        12"},
        {38, "<-- Preferences Profile PRF-->"},
        {39, "         0         0         1         2         5"},
        {40, "  16711680         0         1         2         5"},
        {43, "<-- Graph 2D Contour Preferences -->"},
        {44, "Plot 2D contour multi file" + std::string(94, ' ')},
        {45, "  14079702  13303807  15413810   3289835"},
        {46, "         1        20        30"},
        {47, custom_fill},
        {48, "<-- Graph 3D Preferences -->"},
        {49, "Plot 3D multi file" + std::string(32, ' ')},
        {51, "<-- Graph 3D Surface Preferences -->"},
        {52, "Plot 3D surface multi file" + std::string(24, ' ')},
        {54, "         1"},
        {55, "<-- QuickView PRF Preferences -->"},
    };
    for (const auto& [index, text] : rest) EXPECT_EQ(lines[std::size_t(index)], text) << "line " << index + 1;
}

TEST_F(Preferences_File, WrittenReadAndWrittenAgainIsByteIdentical) {
    // Values away from the defaults on every kind of line.
    Main_Width = 1024;
    Main_Window_Flag = false;
    Environment_Preferences.always_save_context = true;
    Environment_Preferences.text_editor = "vim";
    Environment_Preferences.console_prefix = "konsole -e";
    Display_Preferences.curve_style[11].line_style = -1;
    Display_Preferences.curve_style[3].match_colour = false;
    Display_Preferences.title_single = "One pattern";
    Display_Preferences.legend_size = 14;
    Display_Preferences.excluded_colour = RGB(1, 2, 3);
    Display_Preferences.hide_negative = false;
    Display_Preferences.custom_colours[19] = 42;
    Display_Preferences.contour_title = "Contours";
    Display_Preferences.surface_type = 4;
    Display_Preferences.quickview_show_excluded = false;
    const std::string path = write();
    const std::string first = slurp(path);

    Init_Multi_Plot_Styles();
    Set_Platform_Preference_Defaults();
    Environment_Preferences.suite_directory.clear();
    bool error = true;
    std::string message;
    Read_Preferences(path, error, message);
    ASSERT_FALSE(error) << message;
    EXPECT_EQ(Main_Width, 1024);
    EXPECT_EQ(Environment_Preferences.suite_directory, "/opt/korvane");
    EXPECT_EQ(Environment_Preferences.console_prefix, "konsole -e");
    EXPECT_EQ(Display_Preferences.curve_style[11].line_style, -1);
    EXPECT_EQ(Display_Preferences.excluded_colour, RGB(1, 2, 3));
    fs::remove(path);
    write();
    EXPECT_EQ(slurp(path), first);
}

// The values of a line hold their widths: a suite folder 512 characters, a program 200, the
// engine and the console prefix 30; what a line holds beyond is cut, on writing as on reading.
TEST_F(Preferences_File, LongProgramPathsAndFoldersAreCutToTheirWidths) {
    const std::string deep = "/opt/" + std::string(600, 'k');
    Environment_Preferences.suite_directory = deep + "/data";
    Environment_Preferences.text_editor = deep + "/editor";
    Environment_Preferences.engine_executable = deep + "/korvcon";
    Environment_Preferences.console_prefix = deep + "/xterm -e";
    const std::string path = write();
    const auto lines = lines_of(slurp(path));
    EXPECT_EQ(lines[6].size(), 512u);
    EXPECT_EQ(lines[7].size(), 200u);
    EXPECT_EQ(lines[13], deep.substr(0, 30));
    Set_Platform_Preference_Defaults();
    Environment_Preferences.suite_directory.clear();
    // The engine line is one when it names the engine: written whole by hand, it is cut.
    auto edited = lines;
    edited[13] = "/opt/" + std::string(40, 'k') + "/korvcon";
    edited[14] = std::string(40, 'x') + " -e";
    const std::string hand = (home / "hand.set").string();
    write_lines(hand, edited);
    bool error = true;
    std::string message;
    Read_Preferences(hand, error, message);
    ASSERT_FALSE(error) << message;
    EXPECT_EQ(Environment_Preferences.suite_directory, deep.substr(0, 512));
    EXPECT_EQ(Environment_Preferences.text_editor, deep.substr(0, 200));
    EXPECT_EQ(Environment_Preferences.engine_executable, edited[13].substr(0, 30));
    EXPECT_EQ(Environment_Preferences.console_prefix, std::string(30, 'x'));
}

TEST_F(Preferences_File, LocalModeAlsoWritesIntoTheHomeFolder) {
    EXPECT_TRUE(fs::exists(write("local")));
}

TEST_F(Preferences_File, FileWithoutEngineAndPrefixLinesIsRead) {
    auto lines = lines_of(slurp(write()));
    lines.erase(lines.begin() + 13, lines.begin() + 15);
    const std::string path = (home / "old.set").string();
    write_lines(path, lines);
    Environment_Preferences.engine_executable = "kept-engine";
    Environment_Preferences.console_prefix = "kept-prefix";
    Display_Preferences.title_multi = "changed";
    bool error = true;
    std::string message;
    Read_Preferences(path, error, message);
    EXPECT_FALSE(error) << message;
    EXPECT_EQ(Environment_Preferences.engine_executable, "kept-engine");
    EXPECT_EQ(Environment_Preferences.console_prefix, "kept-prefix");
    EXPECT_EQ(Display_Preferences.title_multi, "Plot multi file");
}

TEST_F(Preferences_File, BlankPrefixLineKeepsThePrefix) {
    auto lines = lines_of(slurp(write()));
    lines[14] = "";
    const std::string path = (home / "blank.set").string();
    write_lines(path, lines);
    Environment_Preferences.console_prefix = "kept";
    bool error = true;
    std::string message;
    Read_Preferences(path, error, message);
    EXPECT_FALSE(error) << message;
    EXPECT_EQ(Environment_Preferences.console_prefix, "kept");
}

TEST_F(Preferences_File, FileEndingAfterLine30KeepsTheRest) {
    Display_Preferences.title_multi = "from file";
    auto lines = lines_of(slurp(write()));
    lines.resize(30);
    const std::string path = (home / "short.set").string();
    write_lines(path, lines);
    Init_Multi_Plot_Styles();
    Display_Preferences.frame_background = 7;
    bool error = false;
    std::string message;
    Read_Preferences(path, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, "Error reading graphic 2D preferences values");
    EXPECT_EQ(Display_Preferences.title_single, "");      // line 30 applied
    EXPECT_EQ(Display_Preferences.title_multi, "Plot multi file");  // line 31 not in the file
    EXPECT_EQ(Display_Preferences.frame_background, 7);
}

TEST_F(Preferences_File, LetterInACheckedLineNamesIt) {
    auto lines = lines_of(slurp(write()));
    lines[3] = "  8x0  500   8571010  16711680  T";
    const std::string path = (home / "bad.set").string();
    write_lines(path, lines);
    bool error = false;
    std::string message;
    Read_Preferences(path, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, "Error reading main window preferences values");
    Read_Preferences((home / "none.set").string(), error, message);
    EXPECT_EQ(message, "Unable to read setting file");
}

// A program line longer than the record's 200 columns names the program whole.
TEST_F(Preferences_File, LongEditorLineIsCutAt200) {
    auto lines = lines_of(slurp(write()));
    lines[7] = std::string(200, 'e') + "tail";
    const std::string path = (home / "long.set").string();
    write_lines(path, lines);
    bool error = true;
    std::string message;
    Read_Preferences(path, error, message);
    EXPECT_FALSE(error) << message;
    EXPECT_EQ(Environment_Preferences.text_editor, std::string(200, 'e'));
}

TEST(DefaultPlotPreferences, CurveStylesCycleThroughSixColours) {
    Display_Preferences.curve_style[6].line_colour = 1;
    Display_Preferences.quickview_selection = 3;
    Default_Plot_Preferences();
    EXPECT_EQ(Display_Preferences.quickview_selection, -1);
    EXPECT_EQ(Display_Preferences.quickview_excluded_colour, RGB(192, 192, 192));
    EXPECT_EQ(Display_Preferences.curve_style[6].line_colour, RGB(255, 0, 0));
    EXPECT_EQ(Display_Preferences.curve_style[7].marker_colour, RGB(0, 0, 255));
    EXPECT_EQ(Display_Preferences.custom_colours[0], RGB(0, 0, 191));
    EXPECT_TRUE(Environment_Preferences.use_internal_editor);
}

}  // namespace
