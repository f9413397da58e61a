// The time-of-flight fit in a Zentrel session, the built binary on the POWGEN pattern of
// the NAC sample: a CaF2 peak file read in (the fit command that opens a peak file), its
// set-up shown in the dialog, the flags changed by the column buttons, and Tolvane's fit
// at DIFC d. Then the resolution file's starting values, an unreadable global cell, and
// Cancel. Headless, and on FLTK under Xvfb with the same journal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"
#include "zentrel_session_support.h"

namespace {

namespace fs = std::filesystem;
using odx_test::int_arg;
using odx_test::text_arg;

const fs::path Source = fs::path(EXAMPLES_DIR) / "..";

using zentrel_test::keep_picture;

// The CaF2 0 2 2 peak: Fix All, then position and intensity refined, Sig-0 as the peak
// file has it (refined); 50 cycles from the file. The plot is taken from its own surface
// (window 1): the Info window of the fit's report lies over it in the root window.
const std::string Fit_Script =
    "command 40014\nfile @/PG3_22048.gsa\nfield 1602 1\nbutton 1\n"
    "command 40224\nfile @/caf2_01.pik\n"
    "button 1725\ngrid 1630 1 3 check\ngrid 1630 1 5 check\n"
    "dialogsnapshot 178 @/dialog178.png\nbutton 1\n"
    "snapshot 1 @/fit.png\nsnapshot 0 @/info.png\ncommand 40005\n";

class TofFitSession : public zentrel_test::Zentrel_Home_Session {
protected:
    void SetUp() override {
        Zentrel_Home_Session::SetUp();
        prepare();
    }
    void prepare() {
        fs::copy_file(Source / "examples" / "korvcon" / "PG3_22048.gsa", dir_ / "PG3_22048.gsa", fs::copy_options::overwrite_existing);
        fs::copy_file(Source / "programs" / "tolvane" / "tests" / "data" / "caf2_01.pik", dir_ / "caf2_01.pik",
                      fs::copy_options::overwrite_existing);
    }
    // The last value put into a cell of a grid.
    double cell(int grid, int row, int column) const {
        double v = NAN;
        for (const std::string& l : calls("WGridPutCellReal"))
            if (int_arg(l, "field") == grid && int_arg(l, "row") == row && int_arg(l, "column") == column)
                v = std::stod(text_arg(l, "text"));
        return v;
    }
};

// The fitted time of flight of the final report in the Info window: the row after the
// heading of the reflection parameters, "  43632.4(8)  10000(99) ...".
double fitted_tof(const std::string& info) {
    std::istringstream in(info);
    double t = NAN;
    bool next = false;
    for (std::string l; std::getline(in, l);) {
        if (next) {
            std::istringstream w(l);
            w >> t;
        }
        next = l.find("TOF-Bragg") != std::string::npos;
    }
    return t;
}

TEST_F(TofFitSession, PeakFileSetUpInTheDialogAndFittedAtDifcTimesD) {
    ASSERT_EQ(session(Fit_Script), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    EXPECT_EQ(loaded_dialogs(), (std::vector<int>{104, 178}));
    // The two background points and one peak of the file, four read-only rows below it.
    EXPECT_EQ(grid_rows(1052), 2);
    EXPECT_EQ(grid_rows(1630), 5);
    int read_only = 0;
    for (const std::string& l : calls("WGridStateCell"))
        if (int_arg(l, "field") == 1630 && int_arg(l, "row") >= 2) ++read_only;
    EXPECT_EQ(read_only, 4 * 13);
    EXPECT_NEAR(cell(1630, 1, 2), 43645.26, 0.1);
    // The spinner shows the cycle count of the set-up, the file's 50.
    int cycles = -1;
    for (const std::string& l : calls("WDialogPutInteger"))
        if (int_arg(l, "field") == 1051) cycles = int_arg(l, "value");
    EXPECT_EQ(cycles, 50);
    // The background intensities of the file.
    EXPECT_NEAR(cell(1052, 1, 2), 19889.07, 0.1);
    EXPECT_NEAR(cell(1052, 2, 2), 19680.55, 0.1);
    EXPECT_NEAR(cell(1053, 1, 5), 281.3855, 1e-3);
    // Fix All cleared the six flag columns of the peak and the background flags.
    bool fixed_background = false;
    for (const std::string& l : calls("WGridPutCellCheckBox"))
        if (int_arg(l, "field") == 1052 && int_arg(l, "column") == 3 && int_arg(l, "value") == 0) fixed_background = true;
    EXPECT_TRUE(fixed_background);

    // The fitted time of flight against DIFC d of cctbx's d (0 2 2 of a = 5.464617).
    const double t = fitted_tof(info_window());
    EXPECT_NEAR((t - 43636.531) / 43636.531, 0.0, 2e-4) << screen_;
    // The iteration lines and the final report go to the Info window, not to the screen.
    const std::string info = info_window();
    EXPECT_TRUE(std::regex_search(info, std::regex("(^|\n) => Iteration number:\\s+[0-9]+  Chi2=\\s+[0-9.]+\n"))) << info;
    EXPECT_NE(info.find("\n  Final parameters and Standard Deviations\n"), std::string::npos) << info;
    EXPECT_EQ(screen_.find("Iteration number"), std::string::npos) << screen_;
    EXPECT_EQ(screen_.find("Final parameters"), std::string::npos) << screen_;
    EXPECT_TRUE(fs::exists(dir_ / "PG3_22048.pik"));
    EXPECT_TRUE(fs::exists(dir_ / "PG3_22048_pf.out"));
    // The fit ends with an information box that gives its chi-square.
    int fit_boxes = 0;
    for (const std::string& b : boxes())
        if (b.rfind("Information Message: ", 0) == 0 && b.find(" => Final   Chi2:") != std::string::npos) ++fit_boxes;
    EXPECT_EQ(fit_boxes, 1);

    keep_picture(dir_ / "dialog178.png", "tof_dialog178.png");
    keep_picture(dir_ / "fit.png", "tof_fit.png");
    keep_picture(dir_ / "info.png", "tof_fit_info.png");
    gui::Raster d;
    ASSERT_TRUE(gui::read_png((dir_ / "dialog178.png").string(), d));
    odx_test::expect_window_drawn(d.width, d.height, d.pixels, 10, d.width * 10L);
    EXPECT_GT(d.width, 400);
}

// The frame of a plot picture: the columns and rows of its black border.
struct Frame_Pixels {
    int left = -1, right = -1, top = -1, bottom = -1;
};
Frame_Pixels frame_of(const gui::Raster& r) {
    Frame_Pixels f;
    for (int x = 0; x < r.width; ++x) {
        int black = 0;
        for (int y = 0; y < r.height; ++y) black += (r.at(x, y) & 0xFFFFFF) == 0;
        if (black > r.height / 2) {
            if (f.left < 0) f.left = x;
            f.right = x;
        }
    }
    for (int y = 0; y < r.height && f.left >= 0; ++y) {
        int black = 0;
        for (int x = f.left; x <= f.right; ++x) black += (r.at(x, y) & 0xFFFFFF) == 0;
        if (black > 95 * (f.right - f.left) / 100) {
            if (f.top < 0) f.top = y;
            f.bottom = y;
        }
    }
    return f;
}

// After the fit the plot spans the fitted range, from min - 0.3 r to max + 0.05 r of the
// observed and calculated values (r = max - min): the difference curve lies on its zero
// line min - 0.14 r, at 0.16 / 1.35 of the frame's height, and the one tick row of the
// fitted peak from min - 10/28 of 0.14 r to min - 17/28 of it (0.25 / 1.35 to
// 0.215 / 1.35), at the fitted time of flight. These fractions hold for any data.
TEST_F(TofFitSession, TheFitIsDrawnWithItsDifferenceCurveAndATickAtTheFittedPeak) {
    ASSERT_EQ(session(Fit_Script), 0) << screen_;
    const double t = fitted_tof(info_window());
    ASSERT_TRUE(std::isfinite(t)) << screen_;
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "fit.png").string(), r));
    const Frame_Pixels f = frame_of(r);
    ASSERT_GT(f.right - f.left, 400);
    ASSERT_GT(f.bottom - f.top, 200);
    const double h = f.bottom - f.top;
    // TOF_init and TOF_fin of the peak file.
    const double x0 = 43227.5, x1 = 44045.5;

    std::vector<int> difference_rows, tick_columns, tick_rows;
    for (int y = f.top + 3; y < f.bottom - 2; ++y)
        for (int x = f.left + 3; x < f.right - 2; ++x) {
            const std::uint32_t c = r.at(x, y) & 0xFFFFFF;
            if (c == 0x0000FF) difference_rows.push_back(y);
            if (c == 0x008000) {
                tick_columns.push_back(x);
                tick_rows.push_back(y);
            }
        }
    // The difference curve runs across the frame, one point a column or more.
    ASSERT_GT(difference_rows.size(), std::size_t(8 * (f.right - f.left) / 10));
    std::sort(difference_rows.begin(), difference_rows.end());
    const double zero_line = f.bottom - 0.16 / 1.35 * h;
    EXPECT_NEAR(difference_rows[difference_rows.size() / 2], zero_line, 4.0);

    ASSERT_FALSE(tick_columns.empty());
    const double tick_x = f.left + (t - x0) / (x1 - x0) * (f.right - f.left);
    for (int x : tick_columns) EXPECT_NEAR(x, tick_x, 2.0);
    const auto [low, high] = std::minmax_element(tick_rows.begin(), tick_rows.end());
    EXPECT_NEAR(*low, f.bottom - 0.25 / 1.35 * h, 2.0);
    EXPECT_NEAR(*high, f.bottom - 0.215 / 1.35 * h, 2.0);
}

// The range picked on the CaF2 peak with the mouse and its peak placed by the automatic
// detection: the set-up shows the d-to-TOF coefficient it had before (none yet, 0) and
// then takes the detection's width estimate into Sig-1, refined. OK reads the coefficient
// back from its field: below 10, so the fit and its peak file use 6000.
TEST_F(TofFitSession, AfterTheAutomaticDetectionTheCoefficientFieldShowsTheEarlierValue) {
    const double x0 = 43100.0, x1 = 44200.0, y1 = 180000.0;
    const auto px = [&](double x) {
        return int(std::lround((180.0 + (x - x0) / (x1 - x0) * 840.0) / 1200.0 * zentrel_test::plot_width - 0.5));
    };
    const auto py = [&](double y) {
        return int(std::lround((1.0 - (120.0 + y / y1 * 560.0) / 800.0) * zentrel_test::plot_height - 0.5));
    };
    std::ostringstream s;
    s << "command 40014\nfile @/PG3_22048.gsa\nfield 1602 1\nbutton 1\n"
      << "command 40036\nfield 1716 " << x0 << "\nfield 1717 " << x1 << "\nfield 1714 0\nfield 1715 " << y1
      << "\nbutton 1\ncommand 40095\n";
    for (const double x : {43230.0, 44040.0})
        s << "mousemove 1 " << px(x) << " " << py(20000.0) << "\nmousedown 1 1 " << px(x) << " " << py(20000.0)
          << "\nmouseup 1 1 " << px(x) << " " << py(20000.0) << "\n";
    s << "command 40194\nbutton 1\ncommand 40150\ndialogsnapshot 178 @/auto178.png\nbutton 1\n"
      << "answer no\nanswer no\nanswer no\nanswer no\ncommand 40005\n";
    ASSERT_EQ(session(s.str()), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    EXPECT_EQ(loaded_dialogs().back(), 178);
    std::vector<double> shown;
    for (const std::string& l : calls("WDialogPutReal"))
        if (int_arg(l, "field") == 1631) {
            // A whole value stands in the journal without quotes.
            const std::string t = text_arg(l, "value");
            shown.push_back(t.empty() ? int_arg(l, "value") : std::stod(t));
        }
    EXPECT_EQ(shown, (std::vector<double>{0.0}));
    EXPECT_GT(cell(1053, 1, 7), 0.0) << "the width estimate in Sig-1";
    int sig1_flag = -1;
    for (const std::string& l : calls("WGridPutCellCheckBox"))
        if (int_arg(l, "field") == 1053 && int_arg(l, "column") == 8) sig1_flag = int_arg(l, "value");
    EXPECT_EQ(sig1_flag, 1);
    const std::vector<std::string> pik = odx_test::lines_of(odx_test::file_text((dir_ / "PG3_22048.pik").string()));
    ASSERT_GT(pik.size(), 3u);
    EXPECT_EQ(pik[3], "   6000.000000  <=  d to T.O.F. coefficient");
    keep_picture(dir_ / "auto178.png", "tof_auto_dialog178.png");
}

TEST_F(TofFitSession, ResolutionFileGivesStartingValuesAndBadCellsAreRefused) {
    // ALFBT after ALFBE: its alpha and beta win; the flags stay.
    std::ofstream(dir_ / "tof.irf") << "Test resolution ireso 0\n"
                                    << "D2TOF    22580.5\n"
                                    << "SIGMA    10.0  20.0  30.0\n"
                                    << "ALFBE    0.0  0.111  0.222  0.0\n"
                                    << "ALFBT    0.0  0.333  0.444  0.0\n";
    const std::string script =
        "command 40014\nfile @/PG3_22048.gsa\nfield 1602 1\nbutton 1\n"
        "command 40224\nfile @/caf2_01.pik\n"
        "button 1050\nfile @/tof.irf\n"
        "field 1053 1 1 abc\nbutton 1\n"
        "button 2\ncommand 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    EXPECT_EQ(loaded_dialogs(), (std::vector<int>{104, 178}));
    double d2tof = NAN;
    for (const std::string& l : calls("WDialogPutReal"))
        if (int_arg(l, "field") == 1631) d2tof = std::stod(text_arg(l, "value"));
    EXPECT_NEAR(d2tof, 22580.5, 0.01);
    EXPECT_NEAR(cell(1053, 1, 1), 0.444, 1e-5);
    EXPECT_NEAR(cell(1053, 1, 3), 0.333, 1e-5);
    EXPECT_NEAR(cell(1053, 1, 5), 10.0, 1e-5);
    EXPECT_NEAR(cell(1053, 1, 7), 20.0, 1e-5);
    EXPECT_NEAR(cell(1053, 1, 9), 30.0, 1e-5);
    const auto b = boxes();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.back(), "Error Message: Profiles values were undefined! Please check it!");
    // Cancelled: no fit ran.
    EXPECT_FALSE(fs::exists(dir_ / "PG3_22048.pik"));
}

// OK reads the background rows before the global grid: a bad background cell is told, and
// the point fixed, before the bad global cell keeps the dialog open.
TEST_F(TofFitSession, OkReadsTheBackgroundRowsBeforeTheGlobalGrid) {
    const std::string script =
        "command 40014\nfile @/PG3_22048.gsa\nfield 1602 1\nbutton 1\n"
        "command 40224\nfile @/caf2_01.pik\n"
        "field 1052 1 2 xyz\nfield 1053 1 1 abc\nbutton 1\n"
        "button 2\ncommand 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    const auto b = boxes();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[b.size() - 2], "Error Message:  Error in the Background parameters on line:    1!");
    EXPECT_EQ(b.back(), "Error Message: Profiles values were undefined! Please check it!");
    EXPECT_FALSE(fs::exists(dir_ / "PG3_22048.pik"));
}

// One cycle does not converge: the library's question box asks whether to go on, with
// Yes preset; No keeps the result of that cycle and the fit ends with its report.
TEST_F(TofFitSession, AFitThatHasNotConvergedAsksToGoOnWithYesPreset) {
    const std::string script =
        "command 40014\nfile @/PG3_22048.gsa\nfield 1602 1\nbutton 1\n"
        "command 40224\nfile @/caf2_01.pik\nfield 1051 1\nbutton 1\nanswer no\ncommand 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    int asked = 0;
    for (const std::string& l : calls("WMessageBox"))
        if (l.find("Convergence not reached!. Do you want continue?") != std::string::npos) {
            ++asked;
            EXPECT_EQ(int_arg(l, "default"), 1) << l;
            EXPECT_EQ(int_arg(l, "buttons"), int(gui::YesNo)) << l;
        }
    EXPECT_EQ(asked, 1) << screen_;
    EXPECT_TRUE(fs::exists(dir_ / "PG3_22048.pik"));
}

TEST_F(TofFitSession, UnderXvfbTheFltkBackendRunsTheSameSessionWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    use("run");
    prepare();
    ASSERT_EQ(session(Fit_Script), 0) << screen_;
    const std::vector<std::string> headless = journal_;
    use("fbk");
    prepare();
    ASSERT_EQ(session(Fit_Script, "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    expect_same_journal(headless, journal_);
    gui::Raster d;
    ASSERT_TRUE(gui::read_png((dir_ / "dialog178.png").string(), d));
    keep_picture(dir_ / "dialog178.png", "tof_dialog178_fltk.png");
    odx_test::expect_window_drawn(d.width, d.height, d.pixels, 10, d.width * 10L);
}

}  // namespace
