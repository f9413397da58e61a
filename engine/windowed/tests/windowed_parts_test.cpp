// korvwin's operations in-process on the headless kit: the run-log rules of the window
// and of a file, the boxes, the stop file, the path and number helpers, the window
// fraction and the scaling and titles of the live graph.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cycles/cycle_state.h"
#include "data/observed_data.h"
#include "data/reflection_lists.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/run_mode.h"
#include "windowed/control_file_selection.h"
#include "windowed/pattern_graph.h"
#include "windowed/sequential_runs.h"
#include "windowed/windowed_log.h"
#include "windowed/windowed_main.h"
#include "windowed/windowed_state.h"

namespace korvane {
namespace {

std::string read_file(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A main window with the run-log editor, as the main program opens it.
void open_log_window() {
    gui::reset_model();
    gui::ChildWindowOptions o;
    o.width = 300;
    o.height = 200;
    gui::WindowOpenChild(Log_Window, o);
    gui::WEditFile(" ");
    Output_Unit = rt::screen_unit;
}

std::string log_text() { return gui::model().windows.at(Log_Window).text; }

TEST(RunLog, WindowAndFileLinesFollowTheirRules) {
    struct Case {
        const char* text;
        const char* window;  // without CR LF
        const char* file;
    };
    const Case cases[] = {
        {"", "", "  "},
        {"   ", "", "  "},
        {"=== head  ", "=== head", "=== head"},
        {" ==> Give the name", " ==> Give the name", " ==> Give the name"},
        {"   word", " => word", " =>    word"},
        {"plain", " => plain", " => plain"},
    };
    for (const Case& c : cases) {
        open_log_window();
        Write_Message(c.text);
        EXPECT_EQ(log_text(), std::string(c.window) + "\r\n") << '"' << c.text << '"';
        ASSERT_TRUE(rt::open_write(34, "log.txt").ok());
        Output_Unit = 34;
        Write_Message(c.text);
        rt::close(34);
        Output_Unit = rt::screen_unit;
        EXPECT_EQ(read_file("log.txt"), std::string(c.file) + "\n") << '"' << c.text << '"';
    }
}

TEST(RunLog, LinesAlwaysGoToTheEndOfTheWindowText) {
    open_log_window();
    Write_Message("one");
    gui::WEditPutTextPart("[user]", 1);  // text the user typed at the start
    Write_Message("two");
    EXPECT_EQ(log_text(), "[user] => one\r\n => two\r\n");
}

TEST(RunLog, ValueLinesOfEachKind) {
    struct Case {
        const char* text;
        int kind;
        const char* line;
    };
    const Case cases[] = {
        {" Cycle:", 1, " => Cycle:      12"},
        {"==> Value", 1, "   ==> Value      12"},
        {" R:", 2, " => R:   2.50000    "},
        {" N:", 3, " => N:      12and    2.50000"},
        {" Only text  ", 0, " => Only text"},
    };
    for (const Case& c : cases) {
        open_log_window();
        Write_Message_Value(c.text, 12, 2.5f, c.kind);
        EXPECT_EQ(log_text(), std::string(c.line).substr(0, std::string(c.line).find_last_not_of(' ') + 1) + "\r\n")
            << c.text;
    }
}

TEST(Boxes, StopWarningEndsTheProgramOnlyWithAFlagAndErrorBoxesHaveTheirTitle) {
    open_log_window();
    Stop_Warning(" Careful   ", 0);
    Error_Message_Box("! Error reading the x.pcr file !");
    Error_Message_Box("Bad", std::string(100, 'T'));
    auto boxes = gui::journal_calls("WMessageBox");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].arg("title"), "Stop/Warning Box");
    EXPECT_EQ(boxes[0].arg("message"), " Careful");
    EXPECT_EQ(boxes[0].int_arg("icon"), gui::StopIcon);
    EXPECT_EQ(boxes[1].arg("title"), "Error Message");
    EXPECT_EQ(boxes[1].int_arg("icon"), gui::ExclamationIcon);
    EXPECT_EQ(boxes[2].arg("title"), std::string(80, 'T'));
    for (int flag : {1, -1}) {
        auto previous = rt::set_stop_handler([](int code, std::string_view) { throw code; });
        EXPECT_THROW(Stop_Warning("end", flag), int);
        rt::set_stop_handler(previous);
    }
}

TEST(Boxes, LibraryErrorMessageIsItsBoxAndItsBlockOnTheUnit) {
    open_log_window();
    ::testing::internal::CaptureStdout();
    Show_Error_Message("Zero norm of an orbital, nothing is calculated", 6);
    Show_Error_Message("  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
    const std::string screen = ::testing::internal::GetCapturedStdout();
    auto boxes = gui::journal_calls("WMessageBox");
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.arg("title"), "Error Message");
        EXPECT_EQ(b.int_arg("icon"), gui::ExclamationIcon);
    }
    EXPECT_EQ(boxes[0].arg("message"), "Zero norm of an orbital, nothing is calculated");
    // Only the call with a unit echoes the error block there.
    EXPECT_EQ(screen, " ****\n **** ERROR: Zero norm of an orbital, nothing is calculated\n ****\n  \n");
}

TEST(StopFile, RequestsAreReadFromTheFirstLineExactly) {
    struct Case {
        const char* first_line;
        int cycle_after;
    };
    Run_Flags.NCY = 10;
    const Case cases[] = {
        {"KORVANE FINISH REQUIRED", 11},
        {"   KORVANE FINISH REQUIRED    ", 11},
        {"korvane finish required", 3},
        {"", 3},
        {"KORVANE FINISH", 3},
    };
    const std::string dir = std::filesystem::current_path().string();
    setenv("KORVANE", dir.c_str(), 1);
    EXPECT_EQ(Stop_File_Name(), dir + "/korvane.tmp");
    for (const Case& c : cases) {
        std::ofstream("korvane.tmp") << c.first_line << "\nKORVANE FINISH REQUIRED\n";
        int cycle = 3;
        Check_Stop_Request(cycle);
        EXPECT_EQ(cycle, c.cycle_after) << '"' << c.first_line << '"';
    }
    std::filesystem::remove("korvane.tmp");
    int cycle = 3;
    Check_Stop_Request(cycle);
    EXPECT_EQ(cycle, 3);
    // A stop request ends the program after its box.
    std::ofstream("korvane.tmp") << "KORVANE STOP REQUIRED\n";
    open_log_window();
    auto previous = rt::set_stop_handler([](int code, std::string_view) { throw code; });
    EXPECT_THROW(Check_Stop_Request(cycle), int);
    rt::set_stop_handler(previous);
    EXPECT_EQ(gui::journal_calls("WMessageBox").at(0).arg("message"), "KORVANE INTERRUPTED");
    unsetenv("KORVANE");
    EXPECT_EQ(Stop_File_Name(), "korvane.tmp");
    std::filesystem::remove("korvane.tmp");
}

TEST(Helpers, SplitPathAndNumberWidths) {
    struct Split {
        const char* full;
        const char* file;
        const char* dir;
    };
    for (const Split& c : {Split{"/a/b/x.pcr  ", "x.pcr", "/a/b/"}, Split{"x.pcr", "x.pcr", ""},
                           Split{"/a/b/", "", "/a/b/"}}) {
        std::string file, dir;
        Split_Path(c.full, file, dir);
        EXPECT_EQ(file, c.file) << c.full;
        EXPECT_EQ(dir, c.dir) << c.full;
    }
    struct Width {
        int n, width;
    };
    for (const Width& c : {Width{1, 1}, Width{9, 1}, Width{10, 2}, Width{99999999, 8}, Width{100000000, 9},
                           Width{0, 9}, Width{-5, 9}}) {
        int w = 0;
        const std::string f = Number_Format_Width(c.n, w);
        EXPECT_EQ(w, c.width) << c.n;
        EXPECT_EQ(f, "(a,i" + std::to_string(c.width) + ")") << c.n;
        EXPECT_EQ(Number_Format(c.n), f);
    }
}

TEST(Helpers, WindowFractionFromTheDimensionFile) {
    struct Case {
        const char* text;
        float fraction;
    };
    for (const Case& c : {Case{"MaxPOINT 1000\n shorten = 0.85\n", 0.85f}, Case{"shorten=1.0\n", 1.0f},
                          Case{"shorten 0.4\nshorten = 0.3\n", 0.7f}, Case{"shorten = bad\n", 0.7f},
                          Case{"SHORTEN = 0.3\n", 0.7f}, Case{"", 0.7f}, Case{"shorten = 2.5\n", 2.5f}}) {
        std::ofstream("k.dim") << c.text;
        EXPECT_FLOAT_EQ(Read_Window_Fraction("k.dim"), c.fraction) << c.text;
    }
    EXPECT_FLOAT_EQ(Read_Window_Fraction("no_such.dim"), 0.7f);
}

// Load's scan of the chosen control file: every failed step shows its box and the scan goes
// on; the job line decides whether a data file is looked for beside it or asked for.
TEST(ControlFileSelection, ScanBoxesAndTheDataFileOfEachKindOfControlFile) {
    namespace fs = std::filesystem;
    const std::string opening = "! error opening the x.pcr file !";
    const std::string reading = "! Error reading the x.pcr file !";
    struct Case {
        const char* name;
        const char* chosen;    // the control file chosen
        const char* pcr;       // its text; nullptr: x.pcr is something that cannot be opened
        const char* beside;    // a file put beside it (blank: none)
        const char* answer;    // answer of the data-file dialog (folder "@" is the case's own)
        std::vector<std::string> boxes;
        const char* data_code;
        const char* extension;
        bool multi;
        int dialogs;
    };
    const Case cases[] = {
        {"empty", "x.pcr", "", "", "cancel", {reading, reading}, "", "", false, 2},
        {"title_only", "x.pcr", "Garnet\n", "", "cancel", {reading}, "", "", false, 2},
        {"bad_job", "x.pcr", "Garnet\n! Job\nabc 1\n", "", "cancel", {reading}, "", "", false, 2},
        {"job_minus_2", "x.pcr", "Garnet\n!\n! Job Npr\n  -2   5\n", "x.dat", "", {}, "x", ".dat", false, 1},
        {"job_2", "x.pcr", "Garnet\n   2   0   1\n", "x.dat", "", {}, "x", "", false, 1},
        {"job_minus_3", "x.pcr", "Garnet\n  -3\n", "", "", {}, "x", "", false, 1},
        {"multi", "x.pcr", "Garnet\nNPATT 2 1 1\nW_PAT 1.0 1.0\n! Job\n   0   5\n", "", "", {}, "x", "", true, 1},
        {"lower_npatt", "x.pcr", "Garnet\nnpatt 2 1 1\n   0\n", "", "cancel", {reading}, "", "", false, 2},
        {"only_1_int", "x.pcr", "Garnet\n   0\n", "x1.int", "", {}, "x", ".int", false, 1},
        {"data_elsewhere", "x.pcr", "Garnet\n   0\n", "", "@/other/d1.xrdml", {}, "d1", ".xrdml", false, 2},
        // A chosen name without a "." sets neither the data code nor its extension.
        {"data_no_dot", "x.pcr", "Garnet\n   0\n", "", "@/other/d1", {}, "", "?", false, 2},
        {"new_copied", "x.new", "Garnet\n   2\n", "", "", {}, "x", "", false, 1},
        {"new_not_copied", "x.new", nullptr, "", "cancel", {opening, reading, reading}, "", "", false, 2},
    };
    const fs::path start = fs::current_path();
    const fs::path root = start / "control_file_selection";
    fs::remove_all(root);
    for (const Case& c : cases) {
        const fs::path dir = root / c.name;
        fs::create_directories(dir / "other");
        std::ofstream(dir / "other" / "d1.xrdml") << "data\n";
        std::ofstream(dir / "other" / "d1") << "data\n";
        const std::string chosen = (dir / c.chosen).string();
        if (std::string(c.chosen) == "x.new") {
            // The ".new" file replaces x.pcr; when x.pcr is a folder the copy fails and
            // there is no control file to open.
            std::ofstream(chosen) << (c.pcr ? c.pcr : "Garnet\n   2\n");
            if (c.pcr) std::ofstream(dir / "x.pcr") << "Old\n   0\n";
            else fs::create_directory(dir / "x.pcr");
        } else {
            std::ofstream(chosen) << c.pcr;
        }
        if (*c.beside) std::ofstream(dir / c.beside) << "data\n";
        open_log_window();
        std::string script = "file " + chosen + "\n";
        if (*c.answer) script += "file " + std::regex_replace(std::string(c.answer), std::regex("@"), dir.string()) + "\n";
        ASSERT_TRUE(gui::set_event_script(script)) << c.name;
        Current_Directory = dir.string() + "/";
        Sequential_Mode = 1;
        Multi_Pattern_Flag = true;
        Data_Extension[0] = "?";
        int cancelled = 5;
        Select_Control_File(cancelled);
        fs::current_path(start);

        EXPECT_EQ(cancelled, 0) << c.name;
        EXPECT_EQ(Sequential_Mode, 0) << c.name;
        std::vector<std::string> shown;
        for (const auto& b : gui::journal_calls("WMessageBox")) shown.push_back(b.arg("message"));
        EXPECT_EQ(shown, c.boxes) << c.name;
        EXPECT_EQ(CODFIL[0], "x") << c.name;
        EXPECT_EQ(CODFIL[1], c.data_code) << c.name;
        EXPECT_EQ(Data_Extension[0], c.extension) << c.name;
        EXPECT_EQ(Multi_Pattern_Flag, c.multi) << c.name;
        EXPECT_EQ(gui::journal_calls("WSelectFile").size(), static_cast<std::size_t>(c.dialogs)) << c.name;
        const std::string folder = std::string(c.name).starts_with("data_") ? (dir / "other").string() : dir.string();
        EXPECT_EQ(Current_Directory, folder + "/") << c.name;
        if (std::string(c.name) == "new_copied") {
            EXPECT_EQ(read_file((dir / "x.pcr").string()), c.pcr);
        }
        EXPECT_FALSE(rt::is_open(1)) << c.name;
    }

    // A control file that is not there once the dialog is left: an earlier file left on
    // the scan's unit is not read in its place (its job 2 would skip the data file).
    const fs::path dir = root / "dangling";
    fs::create_directories(dir);
    std::ofstream(dir / "x.new") << "Garnet\n   2\n";
    fs::create_symlink("no_such_folder/x.pcr", dir / "x.pcr");
    std::ofstream(dir / "stale.pcr") << "Stale\n   2\n";
    ASSERT_TRUE(rt::open_read(1, (dir / "stale.pcr").string()).ok());
    open_log_window();
    ASSERT_TRUE(gui::set_event_script("file " + (dir / "x.new").string() + "\nfile cancel\n"));
    Current_Directory = dir.string() + "/";
    int cancelled = 5;
    Select_Control_File(cancelled);
    fs::current_path(start);
    std::vector<std::string> shown;
    for (const auto& b : gui::journal_calls("WMessageBox")) shown.push_back(b.arg("message"));
    EXPECT_EQ(shown, (std::vector<std::string>{opening, reading, reading}));
    EXPECT_EQ(CODFIL[1], "");
    EXPECT_EQ(gui::journal_calls("WSelectFile").size(), 2u);
    EXPECT_FALSE(rt::is_open(1));

    // The dialog left without a choice changes nothing else.
    open_log_window();
    ASSERT_TRUE(gui::set_event_script("file cancel\n"));
    CODFIL[1] = "kept";
    Current_Directory = dir.string() + "/";
    Select_Control_File(cancelled);
    fs::current_path(start);
    EXPECT_EQ(cancelled, -1);
    EXPECT_EQ(CODFIL[0], Current_Directory);
    EXPECT_EQ(CODFIL[1], "");
    EXPECT_TRUE(gui::journal_calls("WMessageBox").empty());
    fs::remove_all(root);
}

// One pattern of points x with counts y (and calculated counts equal to them).
void set_pattern(const std::vector<float>& x, const std::vector<float>& y) {
    const int n = static_cast<int>(x.size());
    for (Dyn_Array<float>* a : {&TXV, &Y, &YC, &BK}) {
        a->release();
        a->allocated = true;
        a->rank = 2;
        a->n1 = n;
        a->n2 = 1;
        a->data.assign(static_cast<std::size_t>(n), 0.0f);
    }
    for (int i = 0; i < n; ++i) {
        TXV(i, 0) = x[i];
        Y(i, 0) = YC(i, 0) = y[i];
    }
    Cycle_Patterns[0].NPTS = n;
    Run_Flags.Plot_Pattern = 1;
    Run_Flags.Cry = 0;
    Pattern_Records[0] = Pattern_Record{};
    Pattern_Records[0].Thmin = x.front();
    Pattern_Records[0].Thmax = x.back();
    Pattern_Records[0].Plot_Range_Min = x.front();
    Pattern_Records[0].Plot_Range_Max = x.back();
}

// A fresh kit with a graph window of 200 x 150 pixels, before its first graph.
void open_graph_window() {
    gui::reset_model();
    gui::ChildWindowOptions o;
    o.width = 200;
    o.height = 150;
    gui::WindowOpenChild(Graph_Window, o);
    Graph_Bitmap = 0;
    Graph_Ready = false;
}

TEST(Graph, ScalingOfTheProfileCase) {
    set_pattern({10, 11, 12, 13, 14, 15}, {-5, 100, 40, 300, 20, 10});
    Scale_Pattern_Graph();
    EXPECT_FLOAT_EQ(Graph_X_Min, 10.0f);
    EXPECT_FLOAT_EQ(Graph_X_Max, 15.0f);
    EXPECT_FLOAT_EQ(Graph_Y_Min, 0.0f);  // negative counts never lower the minimum below 0
    EXPECT_FLOAT_EQ(Graph_Y_Max, 300.0f);
    EXPECT_FLOAT_EQ(Graph_Y_Step, 24.0f);
    // A range that starts inside an excluded region starts at its upper limit; counts in
    // excluded regions do not set the maximum.
    Pattern_Records[0].Nex = 2;
    Pattern_Records[0].Excluded_Low[0] = 0.0f;
    Pattern_Records[0].Excluded_High[0] = 11.5f;
    Pattern_Records[0].Excluded_Low[1] = 12.5f;
    Pattern_Records[0].Excluded_High[1] = 13.5f;
    Scale_Pattern_Graph();
    EXPECT_FLOAT_EQ(Graph_X_Min, 11.5f);
    EXPECT_FLOAT_EQ(Graph_Y_Max, 40.0f);
    // The plot range of the control file narrows the graph to its points.
    Pattern_Records[0].Nex = 0;
    Pattern_Records[0].Plot_Range_Min = 11.0f;
    Pattern_Records[0].Plot_Range_Max = 12.5f;
    Scale_Pattern_Graph();
    EXPECT_FLOAT_EQ(Graph_X_Min, 11.0f);
    EXPECT_FLOAT_EQ(Graph_X_Max, 12.0f);  // the last point inside the range
    EXPECT_FLOAT_EQ(Graph_Y_Max, 100.0f);
    // Integrated intensities: the whole range with a margin, counts from 0.
    Pattern_Records[0].Int = 1;
    Scale_Pattern_Graph();
    EXPECT_FLOAT_EQ(Graph_X_Min, 10.0f - 0.02f);
    EXPECT_FLOAT_EQ(Graph_X_Max, 15.0f + 0.02f);
    EXPECT_FLOAT_EQ(Graph_Y_Min, 0.0f);
}

TEST(Graph, AFlatPatternStillGetsAWorldWindowOfItsOwn) {
    // A simulation: every observed count 0, so the limits enclose no height. The world
    // window must still be one the kit takes, or the curves land in the units before.
    for (const std::vector<float>& counts : {std::vector<float>{0, 0, 0}, std::vector<float>{7, 7, 7}}) {
        set_pattern({10, 11, 12}, counts);
        open_graph_window();
        int cycle = 1;
        Update_Pattern_Graph(cycle);
        const auto units = gui::journal_calls("IPgUnits");
        ASSERT_FALSE(units.empty());
        for (const auto& u : units) {
            EXPECT_FALSE(u.has("error")) << u.line();
            EXPECT_LT(std::stod(u.arg("ymin")), std::stod(u.arg("ymax"))) << u.line();
            EXPECT_LT(std::stod(u.arg("xmin")), std::stod(u.arg("xmax"))) << u.line();
        }
        EXPECT_EQ(gui::WInfoError(gui::ErrorLast), gui::ErrNone);
    }
}

TEST(Graph, BackgroundOfAPatternWithAbscissaeOfItsOwn) {
    // A background pattern (Nba 1) read on uneven abscissae: interpolated by point
    // number, not by a step, even when the pattern carries one.
    set_pattern({10.0f, 10.5f, 11.5f, 13.0f}, {1, 1, 1, 1});
    for (int i = 0; i < 4; ++i) BK(i, 0) = static_cast<float>(i + 1);
    Pattern_Record& pr = Pattern_Records[0];
    pr.Nba = 1;
    pr.Background_Sign = 1;
    pr.Step = 0.5f;
    pr.Global_Parameters[Global_First_Background - 1] = 1.0f;  // scale of the background pattern
    Observed_Patterns[0].Constant_Step = 0;
    const std::vector<float> uneven = Pattern_Graph_Background(1);
    ASSERT_EQ(uneven.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(uneven[static_cast<std::size_t>(i)], static_cast<float>(i + 1)) << i;
    // Points on the grid of the step: the step places them.
    Observed_Patterns[0].Constant_Step = 1;
    EXPECT_FLOAT_EQ(Pattern_Graph_Background(1)[2], 4.0f);
    Observed_Patterns[0] = Observed_Pattern{};
}

TEST(Graph, TickUnitsAndAxisTitles) {
    Graph_Y_Step = 12.0f;
    EXPECT_FLOAT_EQ(Tick_Unit(1), 3.0f);
    EXPECT_FLOAT_EQ(Tick_Unit(2), 3.0f);
    EXPECT_FLOAT_EQ(Tick_Unit(5), 2.0f);

    struct Case {
        int uni;
        const char* x_title;
        const char* y_title;  // blank: none written
    };
    for (const Case& c : {Case{0, "2Theta", "Intensity (arb. units)"}, Case{1, "TOF (usec)", "Intensity (arb. units)"},
                          Case{2, "Energy (KeV)", " "}, Case{7, "", ""}}) {
        set_pattern({10, 11, 12}, {5, 50, 5});
        Pattern_Records[0].Uni = c.uni;
        open_graph_window();
        int cycle = 0;
        Update_Pattern_Graph(cycle);  // cycle 0 scales and frames only
        EXPECT_TRUE(Graph_Ready);
        EXPECT_TRUE(gui::journal_calls("WBitmapCreate").empty());
        cycle = 2;
        Update_Pattern_Graph(cycle);
        const auto x = gui::journal_calls("IPgXTitle"), y = gui::journal_calls("IPgYTitle");
        if (*c.x_title) {
            ASSERT_EQ(x.size(), 1u);
            EXPECT_EQ(x[0].arg("text"), c.x_title);
            EXPECT_EQ(y.at(0).arg("text"), c.y_title);
        } else {
            EXPECT_TRUE(x.empty());
            EXPECT_TRUE(y.empty());
        }
        EXPECT_EQ(gui::journal_calls("WBitmapPut").size(), 1u);
        EXPECT_EQ(gui::WInfoError(gui::ErrorLast), gui::ErrNone);
    }
}

TEST(Graph, TicksOfReflectionsInsideTheRangeBeforeTheZeroShift) {
    // Range 10..12, zero shift +0.5: the range is tested on each reflection's own position,
    // so 11.6 and 11.8 keep their ticks (drawn past 12) and 9.7 gets none (its tick would
    // stand at 10.2).
    set_pattern({10, 11, 12}, {5, 50, 5});
    Pattern_Records[0].Global_Parameters[0] = 0.5f;
    Run_Flags.Nph = 1;
    const std::vector<float> own = {9.7f, 11.0f, 11.6f, 11.8f, 12.0f};
    const int n = static_cast<int>(own.size());
    REFS.release();
    REFS.allocated = true;
    REFS.rank = 3;
    REFS.n1 = n;
    REFS.n2 = 6;
    REFS.n3 = 1;
    REFS.data.assign(static_cast<std::size_t>(n) * 6, 0.0f);
    IREFS.release();
    IREFS.allocated = true;
    IREFS.rank = 2;
    IREFS.n1 = n;
    IREFS.n2 = 1;
    IREFS.data.assign(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < n; ++k) {
        REFS(k, 1, 0) = own[static_cast<std::size_t>(k)];
        REFS(k, 3, 0) = 0.1f;
        IREFS(k, 0) = Pack_Reflection_Code(1, 0, k, 0, 1);
    }
    NREFL[0][0] = n;
    open_graph_window();
    int cycle = 1;
    Update_Pattern_Graph(cycle);
    const auto segments = gui::journal_calls("IPgSegments");
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].int_arg("count"), 3);
    NREFL[0][0] = 0;
    REFS.release();
    IREFS.release();
}

// Rows of the graph window holding a pixel of the difference curve's blue.
std::set<int> blue_rows() {
    const gui::Raster& r = gui::model().windows.at(Graph_Window).surface.raster;
    std::set<int> rows;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (r.at(x, y) == 0x0000FFu) rows.insert(y);
    return rows;
}

TEST(Graph, DifferenceLosesTheBackgroundOnlyOnAnUpdate) {
    // Calculated = observed and a background of 2 counts from a background pattern: an
    // update (no argument) draws observed - calculated - background, two units below the
    // zero line; a repaint (with the argument) leaves the background in, on the zero line.
    set_pattern({10, 11, 12}, {5, 50, 5});
    for (int i = 0; i < 3; ++i) BK(i, 0) = 2.0f;
    Pattern_Record& pr = Pattern_Records[0];
    pr.Nba = 1;
    pr.Background_Sign = 1;
    pr.Global_Parameters[Global_First_Background - 1] = 1.0f;
    YC_Holds_Background = false;
    for (const bool repaint : {false, true}) {
        open_graph_window();
        int cycle = 0;
        Update_Pattern_Graph(cycle);
        if (repaint) Draw_Pattern_Graph(1);
        else Draw_Pattern_Graph();
        const std::set<int> rows = blue_rows();
        ASSERT_FALSE(rows.empty());
        // The zero line and the flat difference: one row when they coincide.
        EXPECT_EQ(*rows.rbegin() - *rows.begin() <= 1, repaint) << *rows.begin() << " " << *rows.rbegin();
    }
    Pattern_Records[0] = Pattern_Record{};
}

}  // namespace
}  // namespace korvane
