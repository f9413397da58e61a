// A session of pattern analysis in Zentrel, the built binary on a synthetic Cu K-alpha
// pattern (eight doublets on a linear background with Poisson noise): open it, smooth it
// into a second profile, search the background and the peaks, place the fit peaks, set up
// the constant-wavelength fit in its dialog and run it. Headless, and on FLTK under Xvfb
// with the same journal; the pictures of the plot and of the dialogs are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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
using odx_test::call_is;
using odx_test::int_arg;
using odx_test::text_arg;

const fs::path Synthetic = fs::path(EXAMPLES_DIR) / ".." / "programs" / "kelpaz" / "tests" / "data";

std::map<std::uint32_t, long> colours(const gui::Raster& r) {
    std::map<std::uint32_t, long> c;
    for (std::uint32_t p : r.pixels) ++c[p & 0xFFFFFF];
    return c;
}

using zentrel_test::keep_picture;

// The session: the peak search with a threshold above the noise and the Cu doublets;
// every found peak used in the fit with its position and intensity refined, the FWHM
// shifts refined by the column button, eta0 refined from 0.3. The plots are taken from
// their own surface (window 1): after the fit its Info window lies over them.
std::string session_script(int peaks) {
    std::ostringstream s;
    s << "command 40014\nfile @/synth_cw.xys\nsnapshot 1 @/open.png\n"
      << "command 40090\ndialogsnapshot 140 @/dialog140.png\nbutton 1\nsnapshot 1 @/smooth.png\n"
      << "command 40159\nbutton 1\n"
      << "command 40092\nfield 1356 0.1\nfield 1021 1\ndialogsnapshot 148 @/dialog148.png\nbutton 1\n"
      << "command 40096\nsnapshot 1 @/peaks.png\ncommand 40097\n"
      << "command 40194\ncommand 40150\n";
    for (int r = 1; r <= peaks; ++r)
        for (int c : {1, 3, 5}) s << "grid 1625 " << r << " " << c << " check\n";
    s << "button 1729\nfield 1615 1 9 0.3\ngrid 1615 1 10 check\ndialogsnapshot 170 @/dialog170.png\nbutton 1\n"
      << "answer no\nanswer no\nanswer no\nanswer no\n"
      << "snapshot 1 @/fit.png\nsnapshot 2 @/info.png\ncommand 40005\n";
    return s.str();
}

// The fitted positions of the final report in the Info window: "  25.3000(7)  ..." rows
// after the heading of the reflection parameters.
std::vector<double> fitted_positions(const std::string& info) {
    std::vector<double> x;
    std::istringstream in(info);
    bool table = false;
    for (std::string l; std::getline(in, l);) {
        if (l.find("Reflection Parameters:") != std::string::npos) {
            table = true;
            x.clear();
            continue;
        }
        std::smatch m;
        if (table && std::regex_search(l, m, std::regex("^\\s+([0-9]+\\.[0-9]+)\\([0-9]+\\)\\s"))) x.push_back(std::stod(m[1]));
        else if (table && l.find("2Theta") == std::string::npos) table = false;
    }
    return x;
}

class AnalysisSession : public zentrel_test::Zentrel_Home_Session {
protected:
    void SetUp() override {
        Zentrel_Home_Session::SetUp();
        prepare();
    }
    void prepare() { fs::copy_file(Synthetic / "synth_cw.xys", dir_ / "synth_cw.xys", fs::copy_options::overwrite_existing); }
};

// A value with d decimals, as the report prints it.
std::string rt_fixed(double v, int d) {
    char b[40];
    std::snprintf(b, sizeof b, "%.*f", d, v);
    return b;
}

// The true positions of the synthetic pattern as scipy fits them.
std::vector<double> scipy_positions() {
    std::vector<double> x;
    std::ifstream in(Synthetic / "synth_cw_scipy.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name;
        double v = 0;
        if (line.empty() || line[0] == '#' || !(words >> name >> v)) continue;
        if (name.rfind("Bragg_Pos_", 0) == 0) x.push_back(v);
    }
    return x;
}

TEST_F(AnalysisSession, SmoothedSearchedSetUpAndFittedLikeTheIndependentFit) {
    ASSERT_EQ(session(session_script(8)), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    EXPECT_EQ(loaded_dialogs(), (std::vector<int>{140, 149, 148, 170}));
    // The boxes: the missing preferences, then how the fit ended with its chi-square.
    const std::vector<std::string> shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].rfind("Information Message: ", 0), 0u) << shown[1];
    EXPECT_NE(shown[1].find("Convergence reached"), std::string::npos) << shown[1];
    EXPECT_NE(shown[1].find(" => Final   Chi2:"), std::string::npos) << shown[1];

    // The smoothing made a second profile and the plot shows both.
    bool two = false;
    for (const std::string& l : calls("WindowStatusBarString"))
        if (int_arg(l, "part") == 5 && text_arg(l, "text") == "multi") two = true;
    EXPECT_TRUE(two);

    // Eight peaks found, one per doublet, at the true positions within a few steps.
    ASSERT_EQ(grid_rows(1625), 8);
    const std::vector<double> truth = scipy_positions();
    ASSERT_EQ(truth.size(), 8u);
    std::vector<double> found;
    for (const std::string& l : calls("WGridPutCellReal"))
        if (int_arg(l, "field") == 1625 && int_arg(l, "column") == 2) found.push_back(std::stod(text_arg(l, "value")));
    ASSERT_EQ(found.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_NEAR(found[k], truth[k], 0.05) << k;
    // The background search gave more than the two ends of the range.
    EXPECT_GT(grid_rows(1624), 2);

    // The fit: its listing and peak file, and the positions of scipy's fit of the same
    // pattern within the noise (the models differ in the width law).
    EXPECT_TRUE(fs::exists(dir_ / "synth_cw_pf.out"));
    bool pik = false;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().extension() == ".pik") pik = true;
    EXPECT_TRUE(pik);
    const std::vector<double> fitted = fitted_positions(info_window());
    ASSERT_EQ(fitted.size(), 8u) << screen_;
    for (std::size_t k = 0; k < 8; ++k) EXPECT_NEAR(fitted[k], truth[k], 0.002) << k;

    // Pictures: the smoothed profile beside the raw one (blue), the picked peaks (black
    // lines), the calculated curve over the observed one (black and red).
    for (const char* f : {"open.png", "smooth.png", "peaks.png", "fit.png", "dialog140.png", "dialog148.png", "dialog170.png"})
        keep_picture(dir_ / f, std::string("analysis_") + f);
    gui::Raster open, smooth, fit;
    ASSERT_TRUE(gui::read_png((dir_ / "open.png").string(), open));
    ASSERT_TRUE(gui::read_png((dir_ / "smooth.png").string(), smooth));
    ASSERT_TRUE(gui::read_png((dir_ / "fit.png").string(), fit));
    EXPECT_LT(colours(open)[0x0000FF], 50);
    EXPECT_GT(colours(smooth)[0x0000FF], 1000);
    EXPECT_GT(colours(fit)[0x000000], colours(open)[0x000000] + 1000) << "the calculated curve";
    EXPECT_GT(colours(fit)[0xFF0000], 1000);
    gui::Raster d170;
    ASSERT_TRUE(gui::read_png((dir_ / "dialog170.png").string(), d170));
    odx_test::expect_window_drawn(d170.width, d170.height, d170.pixels, 10, d170.width * 10L);
    for (const char* f : {"dialog140.png", "dialog148.png"}) {
        gui::Raster d;
        ASSERT_TRUE(gui::read_png((dir_ / f).string(), d));
        EXPECT_GT(d.width, 150) << f;
        EXPECT_GT(colours(d).size(), 3u) << f;
        EXPECT_GT(colours(d)[0x000000], 200) << f << ": its texts";
    }
}

TEST_F(AnalysisSession, CancellingTheSetUpRunsNoFitAndANonDiffractionVariableIsRefused) {
    std::ostringstream s;
    s << "command 40014\nfile @/synth_cw.xys\ncommand 40159\nbutton 1\ncommand 40092\nfield 1356 0.1\nbutton 1\n"
      << "command 40194\ncommand 40150\nbutton 2\n"
      // No background line: the set-up says so and shows no dialog.
      << "command 40146\ncommand 40150\ncommand 40005\n";
    ASSERT_EQ(session(s.str()), 0) << screen_;
    EXPECT_EQ(loaded_dialogs(), (std::vector<int>{149, 148, 170}));
    EXPECT_FALSE(fs::exists(dir_ / "synth_cw_pf.out"));
    const auto b = boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1], "Error Message: ERROR: The background line is not yet selected!");
}

TEST_F(AnalysisSession, PeaksSavedForDicvolAndAProfileShiftedAndScaled) {
    const std::string script =
        "command 40014\nfile @/synth_cw.xys\ncommand 40002\n"
        "command 40092\nfield 1356 0.1\nfield 1021 1\nbutton 1\n"
        "command 40098\ndialogsnapshot 150 @/dialog150.png\nfield 1386 Garnet-like test\nbutton 1\nfile @/peaks.dic\nanswer no\n"
        "command 40162\ngrid 1527 1 2 check\nfield 1527 1 3 0.5\nfield 1527 1 4 2.0\nbutton 1532\nbutton 1534\n"
        "dialogsnapshot 159 @/dialog159.png\nbutton 1533\ncommand 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    EXPECT_EQ(loaded_dialogs(), (std::vector<int>{148, 150, 159}));
    const auto b = boxes();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[1], "Error Message: No background points has been selected");
    EXPECT_EQ(b[2], "Running DICVOL06: Do you want to run DICVOL06?");
    // The DICVOL06 file: its title, N and ITYPE (eight lines of 2-theta), then the peaks.
    const std::vector<std::string> dic = odx_test::lines_of(odx_test::file_text((dir_ / "peaks.dic").string()));
    ASSERT_EQ(dic.size(), 18u);
    EXPECT_EQ(dic[0], "# Input file for WDICVOL06");
    EXPECT_EQ(dic[5], " Garnet-like test");
    EXPECT_EQ(dic[6].substr(0, 8), "   8   2");
    // A data profile's kind names no spacing: the dialog opens on its own choice, 2-theta.
    int dialog = 0;
    for (const std::string& l : journal_) {
        if (l.find("WDialogLoad") != std::string::npos) dialog = odx_test::int_arg(l, "dialog");
        if (l.find("WDialogPutRadioButton") != std::string::npos) {
            EXPECT_NE(dialog, 150) << l;
        }
    }
    const std::vector<double> truth = scipy_positions();
    for (std::size_t k = 0; k < 8; ++k) EXPECT_NEAR(std::stod(dic[10 + k]), truth[k], 0.05) << dic[10 + k];
    // Profile 1 shifted by 0.5 and doubled: the running totals saved.
    const std::vector<std::string> eff = odx_test::lines_of(odx_test::file_text((dir_ / "zentrel-2006.eff").string()));
    ASSERT_EQ(eff.size(), 1u);
    EXPECT_EQ(eff[0], "    1       0.50000       0.50000");
    for (const char* f : {"dialog150.png", "dialog159.png"}) {
        gui::Raster d;
        ASSERT_TRUE(gui::read_png((dir_ / f).string(), d));
        keep_picture(dir_ / f, std::string("analysis_") + f);
        EXPECT_GT(colours(d)[0x000000], 200) << f;
    }
}

// The key stands at the x of its position preference ("In right", 0.7 of the 1200 units)
// however long the file name: the line from there, the name 40 units further on, in the
// picture the name's red running on towards the frame's right border.
// Only the dialog's push buttons act on the shift/multiplier dialog: a close request of the
// main window or of the dialog leaves it open, and its Close button ends it.
TEST_F(AnalysisSession, CloseRequestsLeaveTheShiftDialogOpenUntilItsCloseButton) {
    const std::string script =
        "command 40014\nfile @/synth_cw.xys\ncommand 40162\nclose 0\nclose 159\nbutton 1332\nbutton 1533\ncommand 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    EXPECT_EQ(loaded_dialogs(), (std::vector<int>{159}));
    std::size_t ticked = journal_.size(), unloaded = journal_.size();
    for (std::size_t i = 0; i < journal_.size(); ++i) {
        const std::string& l = journal_[i];
        if (call_is(l, "WGridPutCellCheckBox") && int_arg(l, "field") == 1527 && int_arg(l, "column") == 2 &&
            int_arg(l, "value") == 1 && ticked == journal_.size())
            ticked = i;
        if (call_is(l, "WDialogUnload") && unloaded == journal_.size()) unloaded = i;
    }
    ASSERT_LT(ticked, journal_.size()) << "Selec. All after the close requests ticked no profile";
    ASSERT_LT(unloaded, journal_.size());
    EXPECT_LT(ticked, unloaded) << "the dialog was unloaded before its Close button";
}

TEST_F(AnalysisSession, TheKeyOfALongFileNameStaysAtItsPosition) {
    const std::string name = "synthetic_copper_doublets_linear_background.xys";
    fs::copy_file(dir_ / "synth_cw.xys", dir_ / name);
    ASSERT_EQ(session("command 40014\nfile @/" + name + "\nsnapshot 0 @/long.png\ncommand 40005\n"), 0) << screen_;
    // x=<n> or x="<real>"
    const auto x_of = [](const std::string& l, const char* key) {
        const std::string quoted = text_arg(l, key);
        return quoted.empty() ? double(int_arg(l, key)) : std::stod(quoted);
    };
    double name_x = -1.0, line_x = -1.0;
    for (const std::string& l : journal_) {
        if (call_is(l, "IGrCharOut") && text_arg(l, "text") == name) name_x = x_of(l, "x");
        if (call_is(l, "IGrLine") && std::abs(x_of(l, "x2") - x_of(l, "x1") - 30.0) < 1e-3 &&
            std::abs(x_of(l, "y1") - 640.0) < 1e-3 && std::abs(x_of(l, "y2") - 640.0) < 1e-3)
            line_x = x_of(l, "x1");
    }
    EXPECT_NEAR(line_x, 840.0, 1e-3);
    EXPECT_NEAR(name_x, 880.0, 1e-3);
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "long.png").string(), r));
    keep_picture(dir_ / "long.png", "analysis_long_key.png");
}

// The fit set up with the mouse alone: Profile fitting > Enable in a typed window round
// the 31.70 doublet, the two ends of the background line and the peak clicked on the
// plot (window units 1200 x 800, the frame at 15-85 %, the plot of plot_width x plot_height), then
// Start with the wavelengths typed: the picked peak is used as it stands, and the fit runs on
// what was clicked.
// With clear_first, a first range (31.0 to 32.5) and a peak are picked and then cleared by
// Profile fitting > Clear all before the range of the fit is picked.
// With flank > 0 the peak is clicked that far below the top, on the low-angle flank of
// the doublet, at the counts there.
std::string mouse_fit_script(bool clear_first = false, double flank = 0.0) {
    // The counts of the pattern near a position: the mean over +-w, or the largest.
    std::vector<std::pair<double, double>> xy;
    {
        std::ifstream in(Synthetic / "synth_cw.xys");
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            double x = 0, y = 0;
            if (words >> x >> y) xy.emplace_back(x, y);
        }
    }
    const auto mean = [&](double at, double w) {
        double sum = 0;
        int n = 0;
        for (const auto& [x, y] : xy)
            if (std::fabs(x - at) <= w) sum += y, ++n;
        return sum / std::max(n, 1);
    };
    double top_x = 0, top_y = 0;
    for (const auto& [x, y] : xy)
        if (x > 31.6 && x < 31.8 && y > top_y) top_x = x, top_y = y;
    const double x0 = 30.5, x1 = 33.5, y0 = 0.0, y1 = 1.2 * top_y;
    const auto px = [&](double x) { return int(std::lround((180.0 + (x - x0) / (x1 - x0) * 840.0) / 1200.0 * zentrel_test::plot_width - 0.5)); };
    const auto py = [&](double y) {
        return int(std::lround((1.0 - (120.0 + (y - y0) / (y1 - y0) * 560.0) / 800.0) * zentrel_test::plot_height - 0.5));
    };
    std::ostringstream s;
    s << "command 40014\nfile @/synth_cw.xys\n"
      << "command 40036\nfield 1716 " << x0 << "\nfield 1717 " << x1 << "\nfield 1714 " << y0 << "\nfield 1715 " << y1
      << "\nbutton 1\ncommand 40095\n";
    const auto click = [&](double x, double y) {
        s << "mousemove 1 " << px(x) << " " << py(y) << "\nmousedown 1 1 " << px(x) << " " << py(y) << "\nmouseup 1 1 "
          << px(x) << " " << py(y) << "\n";
    };
    if (clear_first) {
        for (const auto& [x, y] : {std::pair{31.0, mean(31.0, 0.05)}, std::pair{32.5, mean(32.5, 0.05)}, std::pair{top_x, top_y}})
            click(x, y);
        s << "command 40146\n";
    }
    double peak_x = top_x, peak_y = top_y;
    if (flank != 0.0) {
        peak_x = top_x - flank;
        for (const auto& [x, y] : xy)
            if (std::fabs(x - peak_x) < 0.0051) peak_x = x, peak_y = y;
    }
    for (const auto& [x, y] : {std::pair{30.8, mean(30.8, 0.05)}, std::pair{33.2, mean(33.2, 0.05)}, std::pair{peak_x, peak_y}})
        click(x, y);
    // The Cu K-alpha doublet typed into the set-up and eta0 0.3; the picked peak stands
    // there used, with its position, intensity and shifts refined, as the program sets it.
    s << "snapshot 0 @/picked.png\ncommand 40150\nfield 1614 1 1 1.540599\nfield 1614 1 2 1.54439\nfield 1614 1 3 0.5\n"
      << "field 1615 1 9 0.3\n"
      << "dialogsnapshot 170 @/mouse170.png\nbutton 1\nanswer no\nanswer no\nanswer no\nanswer no\n"
      << "snapshot 1 @/mousefit.png\ncommand 40005\n";
    return s.str();
}

TEST_F(AnalysisSession, APeakPickedWithTheMouseIsFitted) {
    ASSERT_EQ(session(mouse_fit_script()), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    std::vector<std::string> status;
    for (const std::string& l : calls("WindowStatusBarString"))
        if (int_arg(l, "part") == 1) status.push_back(text_arg(l, "text"));
    for (const char* t : {"Select now the upper limit on background points",
                          "From now, you only need add/delete peaks into the range defined previously", "A peak was added"})
        EXPECT_NE(std::find(status.begin(), status.end(), t), status.end()) << t;
    for (const std::string& b : boxes()) EXPECT_EQ(b.find("ERROR"), std::string::npos) << b;
    EXPECT_EQ(loaded_dialogs(), (std::vector<int>{193, 170})) << "the limits and the set-up";
    // The set-up holds the two clicked ends and the one clicked peak.
    EXPECT_EQ(grid_rows(1624), 2);
    std::vector<double> background, peaks;
    for (const std::string& l : calls("WGridPutCellReal")) {
        if (int_arg(l, "field") == 1624 && int_arg(l, "column") == 1) background.push_back(std::stod(text_arg(l, "value")));
        if (int_arg(l, "field") == 1625 && int_arg(l, "column") == 2) peaks.push_back(std::stod(text_arg(l, "value")));
    }
    ASSERT_EQ(background.size(), 2u);
    EXPECT_NEAR(background[0], 30.8, 0.01);
    EXPECT_NEAR(background[1], 33.2, 0.01);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_NEAR(peaks[0], 31.70, 0.02);
    // The width measured by the click starts the fit: a positive starting intensity.
    double start_intensity = 0;
    for (const std::string& l : calls("WGridPutCellReal"))
        if (int_arg(l, "field") == 1625 && int_arg(l, "row") == 1 && int_arg(l, "column") == 4)
            start_intensity = std::stod(text_arg(l, "value"));
    EXPECT_GT(start_intensity, 50.0);
    // The set-up showed the peak used, with its four values refined, without a click on
    // its boxes.
    std::map<int, int> boxes_of_row;
    for (const std::string& l : calls("WGridPutCellCheckBox"))
        if (int_arg(l, "field") == 1625 && int_arg(l, "row") == 1) boxes_of_row[int_arg(l, "column")] = int_arg(l, "value");
    EXPECT_EQ(boxes_of_row, (std::map<int, int>{{1, 1}, {3, 1}, {5, 1}, {7, 1}, {9, 1}}));
    // The fit ran on the one peak: its listing, and the values of scipy's least squares on
    // the same model, range and background line (tools/kelpaz_oracle).
    const std::string listing = odx_test::file_text((dir_ / "synth_cw_pf.out").string());
    EXPECT_TRUE(std::regex_search(listing, std::regex("=> Number of peaks :\\s+1\\n"))) << listing;
    EXPECT_NE(listing.find("=> Total number of refined parameters:    4"), std::string::npos) << listing;
    std::map<std::string, std::pair<double, double>> scipy;
    std::string range;
    {
        std::ifstream in(Synthetic / "synth_cw_mouse_scipy.txt");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("# range", 0) == 0) range = line;
            std::istringstream words(line);
            std::string name;
            double v = 0, e = 0;
            if (line.empty() || line[0] == '#' || !(words >> name >> v >> e)) continue;
            scipy[name] = {v, e};
        }
    }
    ASSERT_EQ(scipy.size(), 4u);
    // The range and background line that the oracle fitted are the clicked ones; the fit
    // runs between the background ends as the set-up shows them (four decimals).
    std::smatch m;
    ASSERT_TRUE(std::regex_search(range, m, std::regex("range (\\S+) (\\S+) background (\\S+) (\\S+)")));
    for (const auto& [label, at] : {std::pair{"2Theta\\(init\\)\\s+:", 1}, std::pair{"2Theta\\(fin \\)\\s+:", 2}}) {
        std::smatch r;
        ASSERT_TRUE(std::regex_search(listing, r, std::regex(std::string(label) + "\\s+(\\S+)"))) << label;
        EXPECT_NEAR(std::stod(r[1]), std::stod(m[at]), 0.5e-4) << label;
        EXPECT_NEAR(std::stod(r[1]), background[std::size_t(at - 1)], 1e-6) << label;
    }
    EXPECT_NEAR(background[0], 30.799, 0.001);
    for (const auto& [name, ref] : scipy) {
        std::smatch r;
        ASSERT_TRUE(std::regex_search(listing, r, std::regex("\\s" + name + "\\s+[0-9]+\\s+(\\S+)\\s+(\\S+)"))) << name << listing;
        const double value = std::stod(r[1]), esd = std::stod(r[2]);
        EXPECT_NEAR(value, ref.first, 0.05 * ref.second) << name;
        EXPECT_NEAR(esd, ref.second, 0.02 * ref.second) << name;
    }
    // The short report in the Info window: value(esd) as scipy's values round at those digits.
    const std::vector<double> fitted = fitted_positions(info_window());
    ASSERT_EQ(fitted.size(), 1u) << screen_;
    EXPECT_NEAR(fitted[0], scipy["Bragg_Pos_1"].first, 0.5e-4);
    const std::string info = info_window();
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Reflection Parameters:\\s+2Theta[^\\n]*\\n\\s+([0-9.]+)\\(4\\)\\s+([0-9.]+)\\(2\\)"
                                                          "\\s+([0-9.]+)\\(11\\)\\s+(-?[0-9.]+)\\(3\\)")))
        << info;
    EXPECT_EQ(m[1].str(), rt_fixed(scipy["Bragg_Pos_1"].first, 4));
    EXPECT_EQ(m[2].str(), rt_fixed(scipy["Intensity_1"].first, 0));
    EXPECT_EQ(m[3].str(), rt_fixed(scipy["Shf_Gamma_1"].first, 4));
    EXPECT_EQ(m[4].str(), rt_fixed(scipy["Shf_EtaPV_1"].first, 2));
    for (const char* f : {"picked.png", "mouse170.png", "mousefit.png"}) keep_picture(dir_ / f, std::string("analysis_mouse_") + f);
    gui::Raster fit;
    ASSERT_TRUE(gui::read_png((dir_ / "mousefit.png").string(), fit));
    EXPECT_GT(colours(fit)[0xFF0000], 300) << "the observed curve over the calculated one";
    // The picks (olive rings round dark blue dots) are drawn before the fit, not over it.
    gui::Raster picked;
    ASSERT_TRUE(gui::read_png((dir_ / "picked.png").string(), picked));
    EXPECT_GT(colours(picked)[0x808000], 20) << "the picks before the fit";
    EXPECT_EQ(colours(fit)[0x808000], 0) << "the picks drawn over the fit";
}

// Profile fitting > Clear all forgets the range picked before: the next two clicks pick a
// new one (the prompts say so), and the fit runs on it with the one peak picked in it.
TEST_F(AnalysisSession, ClearAllOfProfileFittingLetsTheUserPickANewRange) {
    ASSERT_EQ(session(mouse_fit_script(true)), 0) << screen_;
    std::vector<std::string> status;
    for (const std::string& l : calls("WindowStatusBarString"))
        if (int_arg(l, "part") == 1) status.push_back(text_arg(l, "text"));
    const std::string upper = "Select now the upper limit on background points", added = "A peak was added";
    EXPECT_EQ(std::count(status.begin(), status.end(), upper), 2) << "a range picked twice";
    EXPECT_EQ(std::count(status.begin(), status.end(), added), 2);
    const auto cleared = std::find(status.begin(), status.end(), "Select the range for fitting procedure on two Background points");
    ASSERT_NE(cleared, status.end());
    for (const std::string& b : boxes()) EXPECT_EQ(b.find("ERROR"), std::string::npos) << b;
    std::vector<double> background;
    for (const std::string& l : calls("WGridPutCellReal"))
        if (int_arg(l, "field") == 1624 && int_arg(l, "column") == 1) background.push_back(std::stod(text_arg(l, "value")));
    ASSERT_EQ(background.size(), 2u);
    EXPECT_NEAR(background[0], 30.8, 0.01);
    EXPECT_NEAR(background[1], 33.2, 0.01);
    const std::string listing = odx_test::file_text((dir_ / "synth_cw_pf.out").string());
    EXPECT_TRUE(std::regex_search(listing, std::regex("=> Number of peaks :\\s+1\\n"))) << listing;
    EXPECT_EQ(fitted_positions(info_window()).size(), 1u) << screen_;
}

// A peak clicked on the low-angle flank of the doublet, 0.30 below its top, where the
// measured width and intensity are far from the peak's. The fit runs unbounded from the
// start of the flank click: within the 30 cycles of the set-up the Lorentzian fraction
// Eta0 + shift runs above 1 (1.3 on this doublet), the fit says it has not converged,
// and the listing shows the fraction it reached.
TEST_F(AnalysisSession, APeakPickedOnItsFlankIsFittedWithAnUnboundedMixing) {
    ASSERT_EQ(session(mouse_fit_script(false, 0.30)), 0) << screen_;
    const std::string listing = odx_test::file_text((dir_ / "synth_cw_pf.out").string());
    std::vector<double> start;
    {
        std::ifstream in(Synthetic / "synth_cw_flank_scipy.txt");
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string name;
            if (line.rfind("# start", 0) == 0) {
                words >> name >> name;
                for (double v = 0; start.size() < 4 && words >> v;) start.push_back(v);
            }
        }
    }
    ASSERT_EQ(start.size(), 4u);
    // The fit started from the flank click, as the listing shows it.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(listing, m, std::regex("D-Eta\\s+Flags\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)")))
        << listing;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(std::stod(m[k + 1]), start[std::size_t(k)], 1e-6 + 1e-4 * std::fabs(start[std::size_t(k)])) << k;
    const std::vector<std::string> shown = boxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find("Convergence NOT reached"), std::string::npos) << shown.back();
    std::smatch r;
    ASSERT_TRUE(std::regex_search(listing, r, std::regex("\\sShf_EtaPV_1\\s+[0-9]+\\s+(\\S+)\\s+(\\S+)"))) << listing;
    EXPECT_GT(0.3 + std::stod(r[1]), 1.2) << r[0];
}

// A session of range picking in the window of mouse_fit_script, by words: "on" and "off"
// are Profile fitting > Enable and Disabled, a number a click on the curve at that
// position, "top" a click on the top of the 31.70 doublet, "start" the set-up with the Cu
// doublet typed and the fit.
std::string range_script(const std::vector<std::string>& words) {
    std::vector<std::pair<double, double>> xy;
    {
        std::ifstream in(Synthetic / "synth_cw.xys");
        for (std::string line; std::getline(in, line);) {
            std::istringstream w(line);
            double x = 0, y = 0;
            if (w >> x >> y) xy.emplace_back(x, y);
        }
    }
    const auto mean = [&](double at) {
        double sum = 0;
        int n = 0;
        for (const auto& [x, y] : xy)
            if (std::fabs(x - at) <= 0.05) sum += y, ++n;
        return sum / std::max(n, 1);
    };
    double top_x = 0, top_y = 0;
    for (const auto& [x, y] : xy)
        if (x > 31.6 && x < 31.8 && y > top_y) top_x = x, top_y = y;
    const double x0 = 30.5, x1 = 33.5, y0 = 0.0, y1 = 1.2 * top_y;
    const auto px = [&](double x) { return int(std::lround((180.0 + (x - x0) / (x1 - x0) * 840.0) / 1200.0 * zentrel_test::plot_width - 0.5)); };
    const auto py = [&](double y) {
        return int(std::lround((1.0 - (120.0 + (y - y0) / (y1 - y0) * 560.0) / 800.0) * zentrel_test::plot_height - 0.5));
    };
    std::ostringstream s;
    s << "command 40014\nfile @/synth_cw.xys\n"
      << "command 40036\nfield 1716 " << x0 << "\nfield 1717 " << x1 << "\nfield 1714 " << y0 << "\nfield 1715 " << y1
      << "\nbutton 1\n";
    for (const std::string& w : words) {
        if (w == "on") s << "command 40095\n";
        else if (w == "off") s << "command 40099\n";
        else if (w == "start")
            s << "command 40150\nfield 1614 1 1 1.540599\nfield 1614 1 2 1.54439\nfield 1614 1 3 0.5\nbutton 1\n"
              << "answer no\nanswer no\nanswer no\nanswer no\n";
        else {
            const double x = w == "top" ? top_x : std::stod(w), y = w == "top" ? top_y : mean(x);
            s << "mousemove 1 " << px(x) << " " << py(y) << "\nmousedown 1 1 " << px(x) << " " << py(y) << "\nmouseup 1 1 "
              << px(x) << " " << py(y) << "\n";
        }
    }
    s << "command 40005\n";
    return s.str();
}

// The prompts of status-bar part 1, in order.
std::vector<std::string> prompts(const std::vector<std::string>& journal) {
    std::vector<std::string> p;
    for (const std::string& l : journal)
        if (call_is(l, "WindowStatusBarString") && int_arg(l, "part") == 1) p.push_back(text_arg(l, "text"));
    return p;
}

const std::string Ask_Range = "Select the range for fitting procedure on two Background points",
                  Ask_Upper = "Select now the upper limit on background points",
                  Range_Set = "From now, you only need add/delete peaks into the range defined previously",
                  Peak_Added = "A peak was added";

// Profile fitting left with only the lower end of the range picked, and entered again: the
// lower end stays, so the first click after it picks the upper end and completes the range,
// in which the peak is then picked and fitted.
TEST_F(AnalysisSession, LeavingProfileFittingKeepsAHalfPickedRange) {
    ASSERT_EQ(session(range_script({"on", "30.8", "off", "on", "33.2", "top", "start"})), 0) << screen_;
    for (const std::string& b : boxes()) EXPECT_EQ(b.find("ERROR"), std::string::npos) << b;
    const std::vector<std::string> p = prompts(journal_);
    const std::vector<std::string> want = {Ask_Range, Ask_Upper, " ", Ask_Range, Range_Set, Peak_Added};
    ASSERT_GE(p.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(p.begin(), p.begin() + long(want.size())), want);
    std::vector<double> background;
    for (const std::string& l : calls("WGridPutCellReal"))
        if (int_arg(l, "field") == 1624 && int_arg(l, "column") == 1) background.push_back(std::stod(text_arg(l, "value")));
    ASSERT_EQ(background.size(), 2u);
    EXPECT_NEAR(background[0], 30.8, 0.01);
    EXPECT_NEAR(background[1], 33.2, 0.01);
    EXPECT_EQ(fitted_positions(info_window()).size(), 1u) << screen_;
}

// A complete range stays when the fitting is left and entered again: the next click is a
// peak in it, as before.
TEST_F(AnalysisSession, LeavingProfileFittingKeepsAPickedRange) {
    ASSERT_EQ(session(range_script({"on", "30.8", "33.2", "off", "on", "top", "start"})), 0) << screen_;
    for (const std::string& b : boxes()) EXPECT_EQ(b.find("ERROR"), std::string::npos) << b;
    const std::vector<std::string> p = prompts(journal_);
    const std::vector<std::string> want = {Ask_Range, Ask_Upper, Range_Set, " ", Ask_Range, Peak_Added};
    ASSERT_GE(p.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(p.begin(), p.begin() + long(want.size())), want);
    EXPECT_EQ(fitted_positions(info_window()).size(), 1u) << screen_;
}

// An upper end clicked below the lower one is refused with the error box; the prompt then
// is the one of a picked range all the same, and the next click to the right of the lower
// end picks the upper end again and completes the range, in which the peak is then picked.
TEST_F(AnalysisSession, ARefusedUpperEndIsPickedAgainByTheNextClick) {
    ASSERT_EQ(session(range_script({"on", "30.8", "30.6", "33.2", "top", "start"})), 0) << screen_;
    const std::vector<std::string> b = boxes();
    ASSERT_GE(b.size(), 2u);
    EXPECT_NE(b[1].find("ERROR: The maximal X-value CANNOT\r       be lower than the minimal X-value"), std::string::npos) << b[1];
    const std::vector<std::string> p = prompts(journal_);
    const std::vector<std::string> want = {Ask_Range, Ask_Upper, Range_Set, Range_Set, Peak_Added};
    ASSERT_GE(p.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(p.begin(), p.begin() + long(want.size())), want);
    std::vector<double> background;
    for (const std::string& l : calls("WGridPutCellReal"))
        if (int_arg(l, "field") == 1624 && int_arg(l, "column") == 1) background.push_back(std::stod(text_arg(l, "value")));
    ASSERT_EQ(background.size(), 2u);
    EXPECT_NEAR(background[0], 30.8, 0.01);
    EXPECT_NEAR(background[1], 33.2, 0.01);
}

// The range sessions above on FLTK under Xvfb: the same journal as headless.
TEST_F(AnalysisSession, UnderXvfbTheRangePickingRunsWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const std::vector<std::string> script = {"on", "30.8", "off", "on", "30.6", "33.2", "top", "start"};
    use("run");
    prepare();
    ASSERT_EQ(session(range_script(script)), 0) << screen_;
    const std::vector<std::string> headless = journal_;
    const std::vector<std::string> want = {Ask_Range, Ask_Upper, " ", Ask_Range, Range_Set, Range_Set, Peak_Added};
    const std::vector<std::string> p = prompts(headless);
    ASSERT_GE(p.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(p.begin(), p.begin() + long(want.size())), want);
    use("fbk");
    prepare();
    ASSERT_EQ(session(range_script(script), "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    expect_same_journal(headless, journal_);
}

TEST_F(AnalysisSession, UnderXvfbTheFltkBackendRunsTheSameSessionWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    use("run");
    prepare();
    ASSERT_EQ(session(session_script(8)), 0) << screen_;
    const std::vector<std::string> headless = journal_;
    use("fbk");
    prepare();
    ASSERT_EQ(session(session_script(8), "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    expect_same_journal(headless, journal_);
    gui::Raster d;
    ASSERT_TRUE(gui::read_png((dir_ / "dialog170.png").string(), d));
    keep_picture(dir_ / "dialog170.png", "analysis_dialog170_fltk.png");
    odx_test::expect_window_drawn(d.width, d.height, d.pixels, 10, d.width * 10L);
    // The plot before the fit; after it the fit's Info window (window 2) stands over the
    // plot on the screen: its white page with the black lines of the report.
    gui::Raster o;
    ASSERT_TRUE(gui::read_png((dir_ / "open.png").string(), o));
    EXPECT_GT(colours(o)[0xFF0000], 1000) << "the observed curve";
    const auto opened = calls("WindowOpenChild");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(int_arg(opened[1], "handle"), 2);
    EXPECT_EQ(text_arg(opened[1], "title"), "Info Window");
    gui::Raster info;
    ASSERT_TRUE(gui::read_png((dir_ / "info.png").string(), info));
    keep_picture(dir_ / "info.png", "analysis_fit_info_fltk.png");
    EXPECT_GT(colours(info)[0xFFFFFF], info.width * info.height / 2);
    long dark = 0;
    for (std::uint32_t px : info.pixels) dark += ((px >> 16) & 0xFF) < 0x60 && ((px >> 8) & 0xFF) < 0x60 && (px & 0xFF) < 0x60;
    EXPECT_GT(dark, 1000) << "the report";
}

// A PIK file that cannot be read refuses the fit with its message and draws nothing more:
// the plot stays as it was drawn before the command.
TEST_F(AnalysisSession, AnUnreadablePikFileRefusesTheFitWithoutARedraw) {
    std::ofstream(dir_ / "broken.pik") << "not a peak file\n";
    ASSERT_EQ(session("command 40014\nfile @/synth_cw.xys\ncommand 40095\ncommand 40224\nfile @/broken.pik\ncommand 40005\n"), 0)
        << screen_;
    const std::vector<std::string> b = boxes();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.back(), "Error Message: Error Reading the PIK file!");
    std::size_t chosen = journal_.size();
    for (std::size_t i = 0; i < journal_.size(); ++i)
        if (odx_test::call_is(journal_[i], "WSelectFile") && odx_test::text_arg(journal_[i], "title") == "Select PIK/NEW file to open")
            chosen = i;
    ASSERT_LT(chosen, journal_.size());
    for (std::size_t i = chosen; i < journal_.size(); ++i) EXPECT_FALSE(odx_test::call_is(journal_[i], "WBitmapCreate")) << journal_[i];
}

// The automatic searches of peaks, satellites and background follow the dialog pattern: a
// search cancelled in its dialog or refused (three points are too few to search) redraws
// nothing; only a search that succeeds redraws the plot.
TEST_F(AnalysisSession, ACancelledOrRefusedSearchDrawsNothingMore) {
    std::ofstream(dir_ / "tiny.xys") << "20.0 10.0\n20.1 50.0\n20.2 10.0\n";
    struct Case {
        const char* commands;
        bool box;
        bool redrawn;
    };
    const std::vector<Case> cases{
        {"file @/synth_cw.xys\ncommand 40096\ncommand 40092\nbutton 2\n", false, false},
        {"file @/synth_cw.xys\ncommand 40096\ncommand 40180\nbutton 2\n", false, false},
        {"file @/synth_cw.xys\ncommand 40138\ncommand 40159\nbutton 2\n", false, false},
        {"file @/tiny.xys\ncommand 40096\ncommand 40092\nbutton 1\n", true, false},
        {"file @/tiny.xys\ncommand 40138\ncommand 40159\nbutton 1\n", true, false},
        {"file @/synth_cw.xys\ncommand 40138\ncommand 40159\nbutton 1\n", false, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(session(std::string("command 40014\n") + c.commands + "command 40005\n"), 0) << screen_;
        // The first box is the warning of the missing preferences file.
        EXPECT_EQ(boxes().size(), c.box ? 2u : 1u) << c.commands << boxes().back();
        std::size_t closed = journal_.size();
        for (std::size_t i = 0; i < journal_.size(); ++i)
            if (odx_test::call_is(journal_[i], "WDialogUnload")) closed = i;
        ASSERT_LT(closed, journal_.size()) << c.commands;
        bool drawn = false;
        for (std::size_t i = closed; i < journal_.size(); ++i) drawn = drawn || odx_test::call_is(journal_[i], "WBitmapCreate");
        EXPECT_EQ(drawn, c.redrawn) << c.commands;
    }
}

// A fit that its set-up refuses (no range or peaks picked) has no result to show: after
// the refusal nothing more is drawn.
TEST_F(AnalysisSession, AFitRefusedByItsSetUpDrawsNothingMore) {
    ASSERT_EQ(session("command 40014\nfile @/synth_cw.xys\ncommand 40095\ncommand 40150\ncommand 40005\n"), 0) << screen_;
    ASSERT_FALSE(boxes().empty());
    std::size_t refused = journal_.size();
    for (std::size_t i = 0; i < journal_.size(); ++i)
        if (odx_test::call_is(journal_[i], "WMessageBox")) refused = i;
    ASSERT_LT(refused, journal_.size());
    for (std::size_t i = refused; i < journal_.size(); ++i) EXPECT_FALSE(odx_test::call_is(journal_[i], "WBitmapCreate")) << journal_[i];
}

}  // namespace
