// End-to-end tests of Pardit: the built editor in a folder of its own, driven by a script
// of events on the headless backend (and on FLTK under Xvfb), its journal of kit calls,
// the control files it writes, and the engine run from it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_file_dialog.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/dialogs/kit_resources.h"
#include "pardit/shell/tests/saved_values.h"
#include "pardit_ids.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;

using odx_test::call_is;
using odx_test::int_arg;
using odx_test::lines_of;
using odx_test::text_arg;
using odx_test::tool_exists;
using pardit_test::value_under;
using namespace pardit_ids;

// The script line of a command of the menus and the toolbar.
std::string command(int id) { return "command " + std::to_string(id) + "\n"; }
// The question about a control file changed outside: its first line blank-padded to 64
// characters.
const std::string Changed_File_Question =
    "The PCR File was modified by external program" + std::string(19, ' ') + "\r\nRe-load PCR File?";

const fs::path source_root = fs::path(SOURCE_ROOT);
const fs::path test_data = fs::path(TEST_DATA_DIR);

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void copy_files(const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

// Every control file that the suite ships or tests with.
std::vector<fs::path> all_control_files() {
    std::vector<fs::path> found;
    for (const char* top : {"examples", "engine", "library", "programs"})
        for (auto it = fs::recursive_directory_iterator(source_root / top); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && (it->path().filename() == "build" || it->path().filename().string()[0] == '.')) {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file() && it->path().extension() == ".pcr") found.push_back(it->path());
        }
    std::sort(found.begin(), found.end());
    return found;
}

// The settings file of a session ($HOME/.qvt/pardit.set) naming the engine to run.
void write_settings(const fs::path& home, const std::string& engine) {
    fs::create_directories(home / ".qvt");
    std::ofstream(home / ".qvt" / "pardit.set") << "! Executable Korvane program\n  Korvane = " << engine << "\n";
}

// A journal without what changes from run to run: the clock of the status bar, the
// repaints while a program is waited for, and the session's folder.
std::vector<std::string> comparable(const std::vector<std::string>& journal, const fs::path& dir) {
    std::vector<std::string> out;
    for (std::string l : journal) {
        if (call_is(l, "IOsCommandRepaint") || call_is(l, "IOsCommandDrop") || call_is(l, "WMessageDrop")) continue;
        if (call_is(l, "WindowStatusBarString") && (int_arg(l, "part") == 4 || int_arg(l, "part") == 5)) continue;
        l = std::regex_replace(l, std::regex(dir.string()), "@");
        out.push_back(l);
    }
    return out;
}

// A control file with the name of the file it was saved as left out of its header comment
// (each file saved names itself there).
std::string without_own_name(std::string text) {
    const std::string files = "! Files => ", pcr = ",  PCR-file: ";
    const auto line = text.rfind(files, 0) == 0 ? 0 : text.find("\n" + files);
    if (line == std::string::npos) return text;
    const auto at = text.find(pcr, line);
    const auto end = text.find('\n', line + 1);
    if (at != std::string::npos && at < end) text.erase(at + pcr.size(), end - at - pcr.size());
    return text;
}

// The lines of a control file with every number replaced by "#" and runs of blanks
// made one; the line of the file names, which each writer words its own way, left out.
std::vector<std::string> shapes(const std::string& text) {
    std::vector<std::string> out;
    const std::regex number(R"([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)"), blanks(" +");
    for (const std::string& l : lines_of(text))
        if (l.rfind("! Files =>", 0) != 0)
            out.push_back(odx_test::trim(std::regex_replace(std::regex_replace(l, number, "#"), blanks, " ")));
    return out;
}

// The lines of a control file that are not comments, without trailing blanks (the
// editor ends a cell line without information text after gamma, the engine after the
// blanks before it).
std::vector<std::string> data_lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::string l : lines_of(text)) {
        if (l.rfind("!", 0) == 0) continue;
        while (!l.empty() && l.back() == ' ') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// The main window's picture: its dialog of buttons and texts, drawn across its width.
void expect_main_window_drawn(const fs::path& png) {
    gui::Raster r;
    ASSERT_TRUE(gui::read_png(png.string(), r)) << png;
    EXPECT_GT(r.width, 900);
    EXPECT_GT(r.height, 600);
    std::vector<std::uint32_t> colours(r.pixels.begin(), r.pixels.end());
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 3);
    const std::uint32_t face = r.pixels[static_cast<std::size_t>(r.width) * (r.height / 2) + 2];
    long dark = 0;
    std::vector<long> ink(4, 0);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const std::uint32_t p = r.pixels[static_cast<std::size_t>(y) * r.width + x];
            if (((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) ++dark;
            if (p != face) ++ink[static_cast<std::size_t>(x * 4 / r.width)];
        }
    EXPECT_GT(dark, 5000);
    for (int q = 0; q < 4; ++q) EXPECT_GT(ink[static_cast<std::size_t>(q)], 2000) << "quarter " << q;
}

class ParditTest : public odx_test::Window_Session_Test {
protected:
    ParditTest() : Window_Session_Test(PARDIT_PATH) {}
    std::vector<std::string> questions() const {
        std::vector<std::string> out;
        for (const std::string& l : calls("WMessageBox"))
            if (text_arg(l, "message").find("Re-load PCR File?") != std::string::npos) out.push_back(text_arg(l, "message"));
        return out;
    }
};

// The pages of the shell, each opened and confirmed without a change.
struct Page_Script {
    const char* name;
    const char* script;
    bool phase_group = false;  // opens the phases page
};
const Page_Script pages[] = {
    {"general", "button 1002\nbutton 1\n"},
    {"simulated-annealing", "button 1002\nfield 1003 1\nbutton 1040\nbutton 1\nbutton 2\n"},
    {"patterns", "button 1004\nbutton 1\n"},
    {"background", "button 1004\nbutton 1133\nbutton 1\nbutton 1\n"},
    {"excluded-regions", "button 1004\nbutton 1134\nbutton 1\nbutton 1\n"},
    {"geometry", "button 1004\nbutton 1039\nbutton 1\nbutton 1\n"},
    {"geometry tabs", "button 1004\nbutton 1039\ntab 1487 301\ntab 1487 121\nbutton 1\nbutton 1\n"},
    {"scattering sets", "button 1004\nbutton 1129\nbutton 1\nbutton 1\n"},
    {"phases", "button 1005\nbutton 1\n", true},
    {"last phase", "button 1005\nbutton 1141\nbutton 1\n", true},
    {"symmetry", "button 1005\nbutton 1232\nbutton 1\nbutton 1\n", true},
    {"symmetry tabs", "button 1005\nbutton 1232\ntab 1216 149\ntab 1216 150\nbutton 1\nbutton 1\n", true},
    {"contribution", "button 1005\nbutton 1283\nbutton 1\nbutton 1\n", true},
    {"contribution tabs", "button 1005\nbutton 1283\ntab 1319 217\ntab 1319 216\nbutton 1\nbutton 1\n", true},
    // Last: it names the data file of a single-pattern file.
    {"profile-data", "button 1004\nbutton 1022\nbutton 1\nbutton 1\n"},
};

TEST_F(ParditTest, EveryPageConfirmedWithoutAChangeLeavesEveryFixtureFileByteIdentical) {
    int files = 0, compared = 0;
    for (const fs::path& f : all_control_files()) {
        use("f" + std::to_string(files++));
        copy_files(f.parent_path(), dir_);
        std::string script = command(cmd_open) + "file @/" + f.filename().string() + "\n" + command(cmd_save_as) + "file @/ref.pcr\n";
        for (std::size_t p = 0; p < std::size(pages); ++p)
            script += std::string(pages[p].script) + command(cmd_save_as) + "file @/page" + std::to_string(p) + ".pcr\n";
        script += command(cmd_exit);
        ASSERT_EQ(run(script), 0) << f << screen_;
        // Files that the editor refuses (more patterns than it keeps, faults) are not written.
        if (!fs::exists(dir_ / "ref.pcr")) continue;
        ++compared;
        const std::string ref = without_own_name(contents(dir_ / "ref.pcr"));
        // One phase in one pattern: the phases page makes the phase contribute to the
        // pattern; a file whose phase does not is changed in that only.
        const auto phase_blocks = ref.find("!Nat Dis Ang");
        const bool lone_idle_phase = phase_blocks != std::string::npos &&
                                     ref.find("!Nat Dis Ang", phase_blocks + 1) == std::string::npos &&
                                     ref.find("==> Current R_Bragg for Pattern#  1") == std::string::npos;
        // The Monte Carlo kind, which the general page announces as not offered, becomes a
        // powder profile there; the pages after it leave that file as it is.
        std::string expected = ref;
        if (value_under(ref, "Cry") == "2") {
            expected = without_own_name(contents(dir_ / "page0.pcr"));
            EXPECT_EQ(value_under(expected, "Cry"), "0") << f;
        }
        std::string contributing;
        for (std::size_t p = 0; p < std::size(pages); ++p) {
            const std::string page = without_own_name(contents(dir_ / ("page" + std::to_string(p) + ".pcr")));
            if (lone_idle_phase && pages[p].phase_group) {
                if (contributing.empty()) contributing = page;
                EXPECT_EQ(page, contributing) << f << ": page " << pages[p].name;
                EXPECT_NE(page.find("==> Current R_Bragg for Pattern#  1"), std::string::npos) << f;
                continue;
            }
            // A single-pattern file has its data file named after the current control file
            // by the profile-data page's OK (written in the layout that then follows from
            // the title).
            if (ref.find("! Files => DAT-file: ,") != std::string::npos && pages[p].name == std::string("profile-data")) {
                EXPECT_NE(page.find(dir_.string() + "/page"), std::string::npos) << f << "\n" << page.substr(0, 900);
                continue;
            }
            EXPECT_EQ(page, contributing.empty() ? expected : contributing) << f << ": page " << pages[p].name;
        }
        fs::remove_all(dir_);
    }
    EXPECT_GE(compared, 50) << "of " << files;
}

// The walk through the patterns and the phases: six small buttons showing icons, each
// with its tip, on both pages.
TEST(ParditResources, TheWalkButtonsShowIconsWithTheirTips) {
    std::ifstream in(source_root / "programs" / "pardit" / "resources" / "pardit.res");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const gui::Resource_Set set = gui::parse_resources(text, "pardit.res");
    const char* const tips[] = {"First", "Previous", "Add", "Delete", "Next", "Last"};
    for (const auto& [dialog, what] : {std::pair{101, " Phase"}, {107, " Pattern"}}) {
        const auto d = std::find_if(set.dialogs.begin(), set.dialogs.end(), [&](const auto& t) { return t.id == dialog; });
        ASSERT_NE(d, set.dialogs.end()) << dialog;
        for (int id = 1136; id <= 1141; ++id) {
            const auto f = std::find_if(d->fields.begin(), d->fields.end(), [&](const auto& t) { return t.id == id; });
            ASSERT_NE(f, d->fields.end()) << dialog << " " << id;
            EXPECT_EQ(f->kind, gui::Field_Kind::ImageButton) << dialog << " " << id;
            EXPECT_NE(f->bitmap, 0) << dialog << " " << id;
            EXPECT_EQ(f->tooltip, std::string(tips[id - 1136]) + what) << dialog << " " << id;
        }
    }
}

// Each command of the main menu stands in its submenu under its own text, without an
// accelerator label.
TEST(ParditResources, TheMainMenuHoldsEachCommandUnderItsText) {
    std::ifstream in(source_root / "programs" / "pardit" / "resources" / "pardit.res");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const gui::Resource_Set set = gui::parse_resources(text, "pardit.res");
    const auto menu = std::find_if(set.menus.begin(), set.menus.end(), [](const auto& m) { return m.first == 30001; });
    ASSERT_NE(menu, set.menus.end());
    // command -> (the submenu that holds it, its text)
    std::map<int, std::pair<std::string, std::string>> found;
    auto walk = [&](auto&& self, const std::vector<gui::Menu_Item>& items, const std::string& popup) -> void {
        for (const gui::Menu_Item& it : items)
            if (it.id == 0) self(self, it.popup, it.text);
            else found[it.id] = {popup, it.text};
    };
    walk(walk, menu->second, "");
    const struct {
        int id;
        const char* popup;
        const char* text;
    } cases[] = {
        {40006, "&File", "&New"},          {40007, "&File", "&Open ..."},
        {40041, "&File", "&Close"},        {40008, "&File", "&Save"},
        {40009, "&File", "Save &As..."},   {40036, "&File", "&Reload"},
        {40022, "&File", "&Print"},        {40012, "&File", "E&xit"},
        {40037, "&Editor", "Unsaved Input File"},
        {40038, "T&ools", "latticor"},     {40039, "T&ools", "Tensora"},
        {40013, "T&ools", "Korvane"},      {40043, "User Defined", "Empty"},
        {40015, "Conversions", "CIF -> PCR"}, {40017, "Conversions", "INS -> PCR"},
        {40018, "&Templates", "Simple Calculations ..."},
        {40045, "&Templates", "Instrumental Resolution File"},
        {40020, "&Help", "Manual"},        {40021, "&Help", "About..."},
        {40005, "", "E&xit"},
    };
    for (const auto& c : cases) {
        const auto f = found.find(c.id);
        ASSERT_NE(f, found.end()) << c.id;
        EXPECT_EQ(f->second.first, c.popup) << c.id;
        EXPECT_EQ(f->second.second, c.text) << c.id;
    }
}

TEST_F(ParditTest, StartedWithoutAFileTheCommandsAndPageButtonsAreDisabledAndTheCountsZero) {
    ASSERT_EQ(run("snapshot 0 @/main.png\nclose\n"), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    auto has = [&](const std::string& line) { return std::find(journal_.begin(), journal_.end(), line) != journal_.end(); };
    EXPECT_TRUE(has("WindowStatusBarString part=1 text=\" \""));
    EXPECT_TRUE(has("WindowStatusBarString part=2 text=\"Profiles:  0\""));
    EXPECT_TRUE(has("WindowStatusBarString part=3 text=\"Phases:  0\""));
    // The "Editor" submenu (40002) is numbered by the program, not by the resource texts.
    for (int c : {cmd_close, cmd_save, cmd_save_as, cmd_reload, cmd_print, 40002, cmd_input_control_file_pcr, cmd_general_output_file_out, cmd_korvane})
        EXPECT_TRUE(has("WMenuSetState item=" + std::to_string(c) + " kind=1 value=0")) << c;
    for (int b : {1002, 1004, 1005, 1030, 1457, 1006, 1008})
        EXPECT_TRUE(has("WDialogFieldState field=" + std::to_string(b) + " value=0")) << b;
    // No user tools: the "User Defined" submenu is disabled.
    EXPECT_TRUE(has("WMenuSetState item=40042 kind=1 value=0"));
    // The settings file is written at the end with the engine of a first start.
    const std::string settings = contents(dir_ / ".qvt" / "pardit.set");
    EXPECT_NE(settings.find("  Korvane = korvcon\n"), std::string::npos) << settings;
    EXPECT_EQ(settings.substr(0, 35), "! External ASCII Editor for Pardit\n");
    expect_main_window_drawn(dir_ / "main.png");
}

// Where the image stands in the picture, pixel for pixel; false when it is nowhere.
bool shows_image(const gui::Raster& shot, const gui::Raster& image) {
    for (int y = 0; y + image.height <= shot.height; ++y)
        for (int x = 0; x + image.width <= shot.width; ++x) {
            bool same = true;
            for (int iy = 0; iy < image.height && same; ++iy)
                for (int ix = 0; ix < image.width && same; ++ix)
                    same = shot.at(x + ix, y + iy) == image.at(ix, iy);
            if (same) return true;
        }
    return false;
}

// The main dialog's picture shows the program's bitmap until a file has a picture of its
// own ("<code>.png" beside it), and the bitmap again once the file is closed; both
// backends show the same pixels.
// The date and the time of the status bar are those of its update (at the start and on a
// redraw; no timer), each field right-aligned in two characters with a leading blank.
TEST_F(ParditTest, TheStatusBarsDateAndTimeAreWrittenOnUpdatesWithBlankPaddedFields) {
    ASSERT_EQ(run("expose 0\n" + command(cmd_exit)), 0) << screen_;
    EXPECT_TRUE(calls("WMessageTimer").empty());
    const std::regex clock("[ 12][0-9]:[ 1-5][0-9]:[ 1-5][0-9]");
    const std::regex date("[ 1-3][0-9]/[ 1][0-9]/[0-9]{4}");
    int clocks = 0, dates = 0;
    for (const std::string& l : journal_) {
        if (!call_is(l, "WindowStatusBarString")) continue;
        if (int_arg(l, "part") == 5) {
            ++clocks;
            EXPECT_TRUE(std::regex_match(text_arg(l, "text"), clock)) << l;
        } else if (int_arg(l, "part") == 4) {
            ++dates;
            EXPECT_TRUE(std::regex_match(text_arg(l, "text"), date)) << l;
        }
    }
    EXPECT_GE(clocks, 2);
    EXPECT_EQ(dates, clocks);
}

// The toolbar's buttons show the pictures of the strip bitmap 30102 (408 x 24): Exit,
// always enabled, its first square as drawn; a disabled command its square faded.
TEST_F(ParditTest, TheToolbarShowsThePicturesOfItsStrip) {
    gui::Raster strip, shot;
    ASSERT_TRUE(gui::read_png((source_root / "programs" / "pardit" / "resources" / "pardit_toolbar.png").string(), strip));
    ASSERT_EQ(strip.width, 408);
    ASSERT_EQ(strip.height, 24);
    ASSERT_EQ(run("snapshot 0 @/main.png\n" + command(cmd_exit)), 0) << screen_;
    ASSERT_TRUE(gui::read_png((dir_ / "main.png").string(), shot));
    auto square = [&](int i, bool faded) {
        gui::Raster r;
        r.resize(24, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const std::uint32_t p = strip.at(i * 24 + x, y);
                r.pixels[static_cast<std::size_t>(y) * 24 + x] = faded ? gui::detail::faded_pixel(p) : p;
            }
        return r;
    };
    EXPECT_TRUE(shows_image(shot, square(0, false))) << "Exit";
    EXPECT_TRUE(shows_image(shot, square(3, true))) << "Save, disabled without a file";
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = comparable(journal_, dir_);
    use("fbk");
    ASSERT_EQ(run("snapshot 0 @/main.png\n" + command(cmd_exit), "fltk"), 0) << screen_;
    expect_same_journal(headless, comparable(journal_, dir_));
    ASSERT_TRUE(gui::read_png((dir_ / "main.png").string(), shot));
    EXPECT_TRUE(shows_image(shot, square(0, false))) << "Exit, on FLTK";
}

// The radiation page shows the pictures of bitmaps 1490, 1491 and 1492 beside the fields
// of the two wavelengths and their ratio.
TEST_F(ParditTest, TheRadiationPageShowsTheWavelengthPictures) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1004\nbutton 1022\ntab 1441 303\ndialogsnapshot 300 @/d300.png\n"
                  "button 2\nbutton 2\n" + command(cmd_exit)),
              0)
        << screen_;
    gui::Raster shot;
    ASSERT_TRUE(gui::read_png((dir_ / "d300.png").string(), shot));
    for (const char* name : {"pardit_lambda1.png", "pardit_lambda2.png", "pardit_ratio.png"}) {
        gui::Raster picture;
        ASSERT_TRUE(gui::read_png((source_root / "programs" / "pardit" / "resources" / name).string(), picture));
        // The picture within the frame of its control, whose border may cover its edge rows.
        gui::Raster inner;
        inner.resize(picture.width - 2, picture.height - 4);
        for (int y = 0; y < inner.height; ++y)
            for (int x = 0; x < inner.width; ++x) inner.pixels[static_cast<std::size_t>(y) * inner.width + x] = picture.at(x + 1, y + 2);
        EXPECT_TRUE(shows_image(shot, inner)) << name;
    }
}

// The resolution-function buttons of the geometry page show the widths of their kinds as
// pictures; the synchrotron geometry shows the polarisation factor in the kit's own format.
TEST_F(ParditTest, TheResolutionButtonsShowTheirPicturesAndTheSynchrotronPolarisationTheKitsFormat) {
    const std::string session = command(cmd_open) + "file @/garnet.pcr\nbutton 1004\nbutton 1039\n"
                                "dialogsnapshot 302 @/irf.png\nfield 1114 5\nbutton 1\n"
                                "button 1039\ntab 1487 301\nbutton 2\nbutton 2\n" + command(cmd_exit);
    auto check = [&](const char* backend) {
        copy_files(source_root / "examples" / "korvcon", dir_);
        ASSERT_EQ(run(session, backend), 0) << screen_;
        EXPECT_TRUE(calls("ResourceFault").empty());
        gui::Raster shot;
        ASSERT_TRUE(gui::read_png((dir_ / "irf.png").string(), shot));
        for (const char* name : {"pardit_ireso1.png", "pardit_ireso2.png", "pardit_ireso3.png", "pardit_ireso4.png",
                                 "pardit_ireso-1.png"}) {
            gui::Raster picture;
            ASSERT_TRUE(gui::read_png((source_root / "programs" / "pardit" / "resources" / name).string(), picture));
            EXPECT_TRUE(shows_image(shot, picture)) << backend << " " << name;
        }
        // Opened again on the synchrotron geometry: its label, and the factor without a format.
        std::vector<std::string> puts;
        for (const std::string& l : calls("WDialogPutReal"))
            if (int_arg(l, "field") == 1095) puts.push_back(l);
        ASSERT_EQ(puts.size(), 1u) << backend;
        EXPECT_EQ(puts[0].find("format="), std::string::npos) << puts[0];
        EXPECT_NE(std::find(journal_.begin(), journal_.end(),
                            "WDialogPutString field=1184 text=\"Polarisation factor (Synchroton):\""),
                  journal_.end());
    };
    check("headless");
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = comparable(journal_, dir_);
    use("xvfb");
    check("fltk");
    EXPECT_EQ(comparable(journal_, dir_), headless);
}

TEST_F(ParditTest, ThePictureControlShowsTheBitmapUntilAFilePictureReplacesIt) {
    gui::Raster bitmap, file_picture;
    ASSERT_TRUE(gui::read_png((source_root / "programs" / "pardit" / "resources" / "pardit_main.png").string(), bitmap));
    file_picture.resize(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) file_picture.pixels[static_cast<std::size_t>(y) * 60 + x] = (x < 30) == (y < 20) ? 0x2060A0u : 0xE0C030u;
    const std::string session = "snapshot 0 @/start.png\n" + command(cmd_open) + "file @/garnet.pcr\nsnapshot 0 @/file.png\n" +
                                command(cmd_close) + "snapshot 0 @/closed.png\n" + command(cmd_about) +
                                "dialogsnapshot 102 @/about.png\nbutton 1\nclose\n";
    gui::Raster about_bitmap;
    ASSERT_TRUE(gui::read_png((source_root / "programs" / "pardit" / "resources" / "pardit_about.png").string(), about_bitmap));
    auto check = [&](const char* backend) {
        fs::copy_file(source_root / "examples" / "korvcon" / "garnet.pcr", dir_ / "garnet.pcr");
        ASSERT_TRUE(gui::write_png(file_picture, (dir_ / "garnet.png").string()));
        ASSERT_EQ(run(session, backend), 0) << screen_;
        EXPECT_TRUE(calls("ResourceFault").empty());
        gui::Raster shot;
        for (const char* name : {"start.png", "file.png", "closed.png"}) {
            ASSERT_TRUE(gui::read_png((dir_ / name).string(), shot)) << name;
            const bool has_file = std::string(name) == "file.png";
            EXPECT_EQ(shows_image(shot, bitmap), !has_file) << backend << " " << name;
            EXPECT_EQ(shows_image(shot, file_picture), has_file) << backend << " " << name;
        }
        ASSERT_TRUE(gui::read_png((dir_ / "about.png").string(), shot));
        EXPECT_TRUE(shows_image(shot, about_bitmap)) << backend;
    };
    check("headless");
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    use("xvfb");
    check("fltk");
}

// The Browse dialog of a pattern's data file offers the plain profile formats; the name of
// any other file is typed into the field.
TEST_F(ParditTest, TheDataFileBrowseDialogOffersTheProfileDataFilter) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1004\nbutton 1022\nbutton 1105\nfile @/scan.xrdml\n"
                  "button 2\nbutton 2\nclose\n"), 0) << screen_;
    std::string filter;
    for (const std::string& l : calls("WSelectFile"))
        if (text_arg(l, "title") == "Korvane Input Files") filter = text_arg(l, "filter");
    ASSERT_FALSE(filter.empty()) << screen_;
    EXPECT_EQ(filter, "Name of Profile Data|*.dat;*.csv;*.xrdml|");
    for (const char* data : {"pattern.dat", "scan.xrdml", "scan.csv"})
        EXPECT_GE(gui::matching_filter(filter.c_str(), data), 0) << data << " in " << filter;
}

// A name typed without a "." renames the data file of the first pattern and keeps the
// extension it had.
TEST_F(ParditTest, TheDataFileNameTypedWithoutADotKeepsTheExtension) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1004\nbutton 1022\nin 304 field 1099 run1.xy\nbutton 1\n"
                  "button 1022\nin 304 field 1099 run2\nbutton 1\nbutton 1\n" + command(cmd_save_as) + "file @/renamed.pcr\n" +
                  command(cmd_exit)),
              0)
        << screen_;
    const std::string pcr = contents(dir_ / "renamed.pcr");
    EXPECT_NE(pcr.find("\nrun2.xy\n"), std::string::npos) << pcr.substr(0, 800);
}

// Reload reads the control file again and keeps the data-file name given on the
// profile-data page, which a one-pattern file does not hold.
TEST_F(ParditTest, ReloadKeepsTheDataFileNameOfThePage) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1004\nbutton 1022\nin 304 field 1099 run1.xy\nbutton 1\n"
                  "button 1\n" + command(cmd_reload) + command(cmd_save_as) + "file @/reloaded.pcr\n" + command(cmd_exit)),
              0)
        << screen_;
    const std::string pcr = contents(dir_ / "reloaded.pcr");
    EXPECT_NE(pcr.find("\nrun1.xy\n"), std::string::npos) << pcr.substr(0, 800);
}

// A data-file name typed on the profile-data page keeps every "." but the last one in the
// name; the extension, cut to six characters with its dot, follows the last.
TEST_F(ParditTest, TheDataFileNameTypedKeepsItsDotsAndCutsItsExtension) {
    struct Case {
        const char* typed;
        const char* written;
    };
    for (const Case& c : {Case{"my.run1.xy", "my.run1.xy"}, Case{"data.longext", "data.longe"}, Case{"run1.xy", "run1.xy"}}) {
        copy_files(source_root / "examples" / "korvcon", dir_);
        ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1004\nbutton 1022\nin 304 field 1099 " + c.typed +
                      "\nbutton 1\nbutton 1\n" + command(cmd_save_as) + "file @/named_" + c.written + ".pcr\n" + command(cmd_exit)),
                  0)
            << screen_;
        const std::string pcr = contents(dir_ / ("named_" + std::string(c.written) + ".pcr"));
        // The block of data-file names of the multi-pattern layout.
        EXPECT_NE(pcr.find(std::string("\n") + c.written + "\n"), std::string::npos) << c.typed << "\n" << pcr.substr(0, 800);
    }
}

// The OK of the profile-data page names the data file of a single-pattern file as the
// page shows it, after the control file (with the extension of a data file beside it),
// also when nothing was typed; a title beginning with COMM keeps the single-pattern
// layout, any other gives the block of data-file names.
TEST_F(ParditTest, TheProfileDataPageStoresTheDataFileItShows) {
    struct Case {
        bool comm_title;
        const char* beside;  // a data file of the code in the folder
        const char* written;
    };
    const Case cases[] = {
        {false, "", "\n@/fap\n"},
        {false, "fap.dat", "\n@/fap.dat\n"},
        {true, "fap.csv", "\n! Files => DAT-file: @/fap.csv,  PCR-file: "},
    };
    for (const Case& c : cases) {
        use(std::string("p") + (c.comm_title ? "c" : "n") + c.beside);
        copy_files(source_root / "examples" / "korvcon", dir_);
        if (c.comm_title) {
            std::string text = contents(dir_ / "fap.pcr");
            std::ofstream(dir_ / "fap.pcr", std::ios::binary) << "COMM " << text;
        }
        if (*c.beside) std::ofstream(dir_ / c.beside) << "";
        ASSERT_EQ(run(command(cmd_open) + "file @/fap.pcr\nbutton 1004\nbutton 1022\nbutton 1\nbutton 1\n" + command(cmd_save_as) +
                      "file @/out.pcr\n" + command(cmd_exit)),
                  0)
            << screen_;
        const std::string pcr = contents(dir_ / "out.pcr");
        const std::string want = std::regex_replace(c.written, std::regex("@"), dir_.string());
        EXPECT_NE(pcr.find(want), std::string::npos) << c.beside << "\n" << pcr.substr(0, 900);
        EXPECT_EQ(pcr.find("NPATT") == std::string::npos, c.comm_title) << c.beside;
    }
}

// A data-file path with a dot in a folder: the extension is taken from the file's own
// name only.
TEST_F(ParditTest, TheDataFilePathKeepsTheDotsOfItsFolders) {
    const char* const typed_names[] = {"@/v1.2/scans/run1", "@/v1.2/scans/run1.xy"};
    for (std::size_t k = 0; k < std::size(typed_names); ++k) {
        const char* typed = typed_names[k];
        use("d" + std::to_string(k));
        copy_files(source_root / "examples" / "korvcon", dir_);
        ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1004\nbutton 1022\nin 304 field 1099 " + typed +
                      "\nbutton 1\nbutton 1\n" + command(cmd_save_as) + "file @/out.pcr\n" + command(cmd_exit)),
                  0)
            << screen_;
        const std::string pcr = contents(dir_ / "out.pcr");
        const std::string want = std::regex_replace(std::string("\n") + typed + "\n", std::regex("@"), dir_.string());
        EXPECT_NE(pcr.find(want), std::string::npos) << typed << "\n" << pcr.substr(0, 900);
    }
}

// On the symmetry page in the user mode "Symm.Op. Automatic" is off until the focus moves
// from the symbol, a symbol other than the phase's typed there, to the list of modes.
TEST_F(ParditTest, TheSymmetryPageOffersTheAutomaticOperatorsForANewSymbol) {
    struct Case {
        const char* typed;  // after the user mode is chosen
        int last;           // the last state of 1246
    };
    const Case cases[] = {
        {"field 1233 P 21/c\n", 0},                    // typed, still in the symbol's field
        {"field 1233 P 21/c\nfocus 1233 1236\n", 1},  // and on to the list
        {"focus 1233 1236\n", 0},                      // the phase's own symbol
        {"field 1233 P 21/c\nfocus 1236 1233\n", 0},  // the symbol entered, not the list
    };
    for (const Case& c : cases) {
        use("case" + std::to_string(&c - cases));
        ASSERT_EQ(run(command(cmd_new) + "button 1005\nbutton 1138\nbutton 1232\nfield 1236 2\n" + c.typed +
                      "button 2\nbutton 2\n" + command(cmd_exit)), 0) << screen_;
        std::vector<int> states;
        for (const std::string& l : calls("WDialogFieldState"))
            if (int_arg(l, "field") == 1246) states.push_back(int_arg(l, "value"));
        ASSERT_GE(states.size(), 2u) << c.typed << screen_;
        EXPECT_EQ(states.back(), c.last) << c.typed;
    }
    const std::string script = command(cmd_new) +
        "button 1005\nbutton 1138\nbutton 1232\nfield 1236 2\nfield 1233 P 21/c\nfocus 1233 1236\nbutton 2\nbutton 2\n" +
        command(cmd_exit);
    use("run");
    ASSERT_EQ(run(script), 0) << screen_;
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = comparable(journal_, dir_);
    use("fbk");
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_journal(headless, comparable(journal_, dir_));
}

// The settings file: indented keys read as plain ones, a value after "=" without blanks,
// a line without "=" whole; an eleventh tool line ends the reading (the editor line after
// it is not read); a first "=" that is the one of "Text=" leaves the tool no command. The
// file is written back in its fixed layout.
TEST_F(ParditTest, TheSettingsFileIsReadByItsKeysAndWrittenInItsLayout) {
    fs::create_directories(dir_ / ".qvt");
    std::ofstream set(dir_ / ".qvt" / "pardit.set");
    set << "! a comment\n     Korvane=/bin/true\nBrowser my-browser\nTools Text= Lone\n";
    for (int i = 2; i <= 12; ++i) set << "Tools Defined = /bin/true " << i << " Text= Tool " << i << "\n";
    set << "Editor = never-read\n";
    set.close();
    ASSERT_EQ(run(command(cmd_exit)), 0) << screen_;
    int inserted = 0;
    for (const std::string& l : calls("WMenuItemInsert")) inserted += l.find("Tool ") != std::string::npos;
    EXPECT_EQ(inserted, 9) << "tools 2 to 10";
    auto has = [&](const std::string& line) { return std::find(journal_.begin(), journal_.end(), line) != journal_.end(); };
    EXPECT_TRUE(has("WMenuSetString item=40043 text=\"Lone\""));
    EXPECT_EQ(contents(dir_ / ".qvt" / "pardit.set"),
              "! External ASCII Editor for Pardit\n  Editor = \n \n! Executable Korvane program\n  Korvane = /bin/true\n \n"
              "! Browser for Linux version\n  Browser = Browser my-browser\n \n! Last Directory Worked\n  LastDirectory = " +
                  dir_.string() + "\n \n! External Programs\n  Tools Defined =  Text= Lone\n" + [] {
                      std::string t;
                      for (int i = 2; i <= 10; ++i)
                          t += "  Tools Defined = /bin/true " + std::to_string(i) + " Text= Tool " + std::to_string(i) + "\n";
                      return t;
                  }() + " \n");
}

TEST_F(ParditTest, UserToolsFillTheUserDefinedSubmenuAndOnlyTheirCommandStartsThem) {
    fs::create_directories(dir_ / ".qvt");
    std::ofstream(dir_ / ".qvt" / "pardit.set") << "  Tools Defined = /bin/true one Text= First\n"
                                                  "Tools Defined=/bin/true two Text= Second\n"
                                                  "  Tools Defined = /bin/true three\n";
    ASSERT_EQ(run("command 40146\n" + command(cmd_about) + "button 1\ncommand 40145\n"), 0) << screen_;
    auto has = [&](const std::string& line) { return std::find(journal_.begin(), journal_.end(), line) != journal_.end(); };
    EXPECT_TRUE(has("WMenuSetString item=40043 text=\"First\""));
    EXPECT_TRUE(has("WMenuItemInsert after=40043 item=40145 text=\"Second\""));
    EXPECT_TRUE(has("WMenuItemInsert after=40145 item=40146 text=\"/bin/true three\""));
    std::vector<std::string> started;
    for (const std::string& l : calls("IOsCommand")) started.push_back(text_arg(l, "command"));
    EXPECT_EQ(started, (std::vector<std::string>{"/bin/true three", "/bin/true two"}));
}

// The garnet session of the issue: open, change the title on the general page, save,
// run the engine, reload.
const std::string garnet_session =
    command(cmd_open)
    + "file @/garnet.pcr\n"
    "snapshot 0 @/main.png\n"
    "button 1002\n"
    "dialogsnapshot 103 @/general.png\n"
    "field 1023 Garnet edited in the editor\n"
    "button 1\n"
    + command(cmd_save_as)
    + "file @/before.pcr\n"
    + command(cmd_save_as)
    + "file @/run.pcr\n"
    + command(cmd_save)
    + command(cmd_korvane)
    + "file @/garnet.raw\n"
    "answer yes\n"
    + command(cmd_save_as)
    + "file @/after.pcr\n"
    + command(cmd_exit);

void check_garnet_session(const fs::path& dir, const std::vector<std::string>& journal) {
    const std::string before = contents(dir / "before.pcr"), refined = contents(dir / "run.pcr");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(lines_of(before).at(0), "COMM Garnet edited in the editor");
    // The header comment names the file the data were saved as, not the one they came from.
    std::string files_line;
    for (const std::string& l : lines_of(before))
        if (l.rfind("! Files => ", 0) == 0) files_line = l;
    const std::string pcr_part = ",  PCR-file: ";
    ASSERT_NE(files_line.find(pcr_part), std::string::npos) << before;
    const std::string named = files_line.substr(files_line.find(pcr_part) + pcr_part.size());
    EXPECT_EQ(fs::path(named).filename().string(), "before") << files_line;
    // The engine rewrote the file: new values, the same lines otherwise, and its Chi2
    // comment, which the editor writes only for a file that has one.
    EXPECT_NE(refined, before);
    EXPECT_EQ(before.find("! Current global Chi2"), std::string::npos);
    std::vector<std::string> refined_shapes = shapes(refined);
    ASSERT_GE(refined_shapes.size(), 2u);
    EXPECT_EQ(refined_shapes[1], "! Current global Chi# (Bragg contrib.) = #");
    refined_shapes.erase(refined_shapes.begin() + 1);
    EXPECT_EQ(refined_shapes, shapes(before));
    EXPECT_NE(contents(dir / "after.pcr").find("! Current global Chi2"), std::string::npos);
    // The reloaded data are written back as the engine wrote them.
    EXPECT_EQ(data_lines(contents(dir / "after.pcr")), data_lines(refined));
    // The data file's chooser offers the engine's usual data files; a name typed in it
    // (garnet.raw is none of them) is passed on with its extension.
    std::vector<std::string> data_choosers;
    for (const std::string& l : journal)
        if (call_is(l, "WSelectFile") && text_arg(l, "title") == "Korvane Files (DAT, INT, etc)") data_choosers.push_back(l);
    ASSERT_EQ(data_choosers.size(), 1u);
    EXPECT_EQ(text_arg(data_choosers[0], "filter"), "Korvane Data File|*.dat;*.int;*.csv|");
    std::vector<std::string> runs;
    for (const std::string& l : journal)
        if (call_is(l, "IOsCommand")) runs.push_back(l);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(int_arg(runs[0], "mode"), 2) << "waited for";
    EXPECT_EQ(int_arg(runs[0], "status"), 0) << runs[0];
    EXPECT_NE(text_arg(runs[0], "command").find(" run garnet.raw"), std::string::npos) << runs[0];
}

TEST_F(ParditTest, GarnetEditedSavedRefinedAndReloadedDiffersOnlyInTheRefinedValues) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    write_settings(dir_, KORVCON_PATH);
    ASSERT_EQ(run(garnet_session), 0) << screen_;
    check_garnet_session(dir_, journal_);
    // One question after the run; the reload refreshed the stamp, so no second one.
    EXPECT_EQ(questions(), (std::vector<std::string>{"Re-load PCR File?"}));
    EXPECT_TRUE(calls("ResourceFault").empty());
    for (const char* png : {"main.png", "general.png"}) {
        gui::Raster r;
        ASSERT_TRUE(gui::read_png((dir_ / png).string(), r)) << png;
    }
    expect_main_window_drawn(dir_ / "main.png");
}

// A file whose codes number its refined parameters, with a profile-matching phase without
// intensities: opened (which switches automatic numbering on), saved, opened again and
// saved again, it keeps its codes (the numbering closes the gaps of 1-4, 7 and 8 into
// 1-6), while the automatic codes switched off take the count of refined parameters to 0.
TEST_F(ParditTest, AProfileMatchingFileSavedAndReopenedKeepsItsCodesAndCountsNoParameter) {
    copy_files(source_root / "engine" / "control_file" / "tests" / "data", dir_);
    const std::string script = command(cmd_open) + "file @/phase_several.pcr\n" + command(cmd_save_as) + "file @/first.pcr\n" +
                               command(cmd_open) + "file @/first.pcr\n" + command(cmd_save_as) + "file @/second.pcr\n" +
                               command(cmd_exit);
    ASSERT_EQ(run(script), 0) << screen_;
    const std::string first = contents(dir_ / "first.pcr"), second = contents(dir_ / "second.pcr");
    const std::string count = "       0    !Number of refined parameters\n";
    EXPECT_NE(first.find(count), std::string::npos) << first;
    EXPECT_EQ(data_lines(without_own_name(second)), data_lines(without_own_name(first)));
    for (const char* code : {"    11.00000", "   21.00000", "    31.00", "   41.00", "   51.00", "   0.60000   61.00"})
        EXPECT_NE(first.find(code), std::string::npos) << code;
}

// While the PCR viewer is open the main window's commands have no effect (a Save as shows
// no dialog); once the viewer is closed by its close request the main window goes on.
const char* const viewer_session =
    "command 40007\n"
    "file @/garnet.pcr\n"
    "command 40023\n"
    "command 40009\n"
    "close 1\n"
    "command 40009\n"
    "file @/after.pcr\n"
    "command 40005\n";

void check_viewer_session(const fs::path& dir, const std::vector<std::string>& journal) {
    ASSERT_TRUE(fs::exists(dir / "after.pcr"));
    auto first = [&](const std::string& call, const std::string& detail) {
        for (std::size_t i = 0; i < journal.size(); ++i)
            if (call_is(journal[i], call) && journal[i].find(detail) != std::string::npos) return static_cast<long>(i);
        return -1L;
    };
    const long opened = first("WindowOpenChild", "title=\"External Pardit Text Editor\"");
    const long closed = first("WindowCloseChild", "handle=1");
    ASSERT_GE(opened, 0);
    EXPECT_NE(journal[static_cast<std::size_t>(opened)].find("handle=1"), std::string::npos);
    EXPECT_EQ(first("WEditFile", "window=1"), opened + 1);
    ASSERT_GT(closed, opened);
    for (long i = opened; i < closed; ++i)
        EXPECT_FALSE(call_is(journal[static_cast<std::size_t>(i)], "WSelectFile")) << "no Save as while the viewer is open";
    EXPECT_GT(first("WSelectFile", "after.pcr"), closed);
}

TEST_F(ParditTest, TheMainWindowsCommandsWaitWhileAViewerIsOpen) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    ASSERT_EQ(run(viewer_session), 0) << screen_;
    check_viewer_session(dir_, journal_);
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = comparable(journal_, dir_);
    use("fbk");  // as long as "run": the editor keeps 80 characters of the last folder
    copy_files(source_root / "examples" / "korvcon", dir_);
    ASSERT_EQ(run(viewer_session, "fltk"), 0) << screen_;
    check_viewer_session(dir_, journal_);
    expect_same_journal(headless, comparable(journal_, dir_));
}

// The Open dialog starts in the last folder used, or in the current folder when the
// settings keep none (never in the root folder), with the pattern of control files.
TEST_F(ParditTest, TheOpenDialogStartsInTheLastFolderOrTheCurrentOne) {
    ASSERT_EQ(run(command(cmd_open) + "file cancel\n" + command(cmd_exit)), 0) << screen_;
    ASSERT_EQ(calls("WSelectFile").size(), 1u);
    EXPECT_EQ(text_arg(calls("WSelectFile")[0], "name"), "*.pcr");
    use("kept");
    fs::create_directories(dir_ / "data");
    fs::create_directories(dir_ / ".qvt");
    std::ofstream(dir_ / ".qvt" / "pardit.set") << "  LastDirectory = " << (dir_ / "data").string() << "\n";
    ASSERT_EQ(run(command(cmd_open) + "file cancel\n" + command(cmd_exit)), 0) << screen_;
    ASSERT_EQ(calls("WSelectFile").size(), 1u);
    EXPECT_EQ(text_arg(calls("WSelectFile")[0], "name"), (dir_ / "data" / "*.pcr").string());
}

// The CIF import and the template's "Ascii" and "Cif" buttons start their file dialogs at
// the separator after the last folder, also when no folder is kept.
TEST_F(ParditTest, TheImportDialogsStartAfterTheLastFolderAndItsSeparator) {
    const struct {
        const char* name;
        std::string script, start;
    } cases[] = {
        {"cif", command(cmd_cif_pcr) + "file cancel\n", "*.cif"},
        {"ascii", command(cmd_simple_calculations) + "button 1456\nfile cancel\nbutton 2\n", "*.*"},
        {"template cif", command(cmd_simple_calculations) + "button 1452\nfile cancel\nbutton 2\n", "*.cif"},
    };
    for (const auto& c : cases)
        for (const bool kept : {false, true}) {
            use(std::string(c.name) + (kept ? " kept" : " blank"));
            const std::string folder = kept ? (dir_ / "data").string() : std::string();
            if (kept) {
                fs::create_directories(dir_ / "data");
                fs::create_directories(dir_ / ".qvt");
                std::ofstream(dir_ / ".qvt" / "pardit.set") << "  LastDirectory = " << folder << "\n";
            }
            ASSERT_EQ(run(c.script + command(cmd_exit)), 0) << c.name << "\n" << screen_;
            const auto files = calls("WSelectFile");
            ASSERT_EQ(files.size(), 1u) << c.name;
            EXPECT_EQ(text_arg(files[0], "name"), folder + "/" + c.start) << c.name << (kept ? " kept" : " blank");
        }
}

TEST_F(ParditTest, UnderXvfbTheFltkBackendRunsTheGarnetSessionWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    copy_files(source_root / "examples" / "korvcon", dir_);
    write_settings(dir_, KORVCON_PATH);
    ASSERT_EQ(run(garnet_session), 0) << screen_;
    const std::vector<std::string> headless = comparable(journal_, dir_);
    const fs::path first = dir_;
    use("xvfb");
    copy_files(source_root / "examples" / "korvcon", dir_);
    write_settings(dir_, KORVCON_PATH);
    ASSERT_EQ(run(garnet_session, "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    check_garnet_session(dir_, journal_);
    EXPECT_EQ(comparable(journal_, dir_), headless);
    expect_main_window_drawn(dir_ / "main.png");
}

// The argument's folder is dropped and its name cut at the first ".": the file is the one
// of that code in the working directory.
TEST_F(ParditTest, TheCommandLineCodeIsTheNameUpToItsFirstDot) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    fs::copy_file(dir_ / "garnet.pcr", dir_ / "abc.pcr");
    ASSERT_EQ(run_with_environment("close\n", "HOME='" + dir_.string() + "' ", "elsewhere/abc.test.pcr"), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    auto has = [&](const std::string& line) { return std::find(journal_.begin(), journal_.end(), line) != journal_.end(); };
    EXPECT_TRUE(has("WindowStatusBarString part=1 text=\"abc\""));
    EXPECT_TRUE(has("WindowStatusBarString part=2 text=\"Profiles:  1\""));
}

// Started on a control file that is not there: the box says so in its own words, and the
// commands stay off.
TEST_F(ParditTest, StartedOnAMissingControlFileTheBoxSaysSo) {
    ASSERT_EQ(run_with_environment("close\n", "HOME='" + dir_.string() + "' ", "some/folder/nothing_here.test.pcr"), 0)
        << screen_;
    ASSERT_EQ(boxes().size(), 1u) << screen_;
    EXPECT_EQ(boxes()[0], "Error Message: The required input file wasn't found");
    EXPECT_TRUE(calls("WDialogFieldState").size() == 7u) << "only the start's disabling of the page buttons";
}

TEST_F(ParditTest, TheDipyridylCifImportedSetToItsReflectionsAndSavedIsRunByTheEngine) {
    for (const char* f : {"S2dipyridyl.cif", "S2dipyridyl_F2.int"})
        fs::copy_file(test_data / f, dir_ / f);
    fs::copy_file(source_root / "examples" / "korvcon" / "korvane.dim", dir_ / "korvane.dim");
    write_settings(dir_, KORVCON_PATH);
    const std::string script =
        command(cmd_cif_pcr)
        + "file @/S2dipyridyl.cif\n"
        "dialogsnapshot 213 @/template.png\n"
        "button 1\n"
        "button 1002\n"
        "field 1002 1\n"
        "button 1\n"
        "button 1004\n"
        "button 1022\n"
        "in 303 field 1153 1\n"
        "button 1\n"
        "button 1\n"
        + command(cmd_save_as)
        + "file @/dipy.pcr\n"
        + command(cmd_korvane)
        + "file @/S2dipyridyl_F2.int\n"
        "answer no\n"
        + command(cmd_exit);
    ASSERT_EQ(run(script), 0) << screen_;
    const std::string pcr = contents(dir_ / "dipy.pcr");
    ASSERT_FALSE(pcr.empty());
    EXPECT_NE(pcr.find("P 21/c"), std::string::npos);
    EXPECT_NE(pcr.find("\nN1A    N "), std::string::npos) << pcr.substr(0, 2000);
    const auto runs = calls("IOsCommand");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(int_arg(runs[0], "status"), 0) << runs[0];
    EXPECT_NE(text_arg(runs[0], "command").find(" dipy S2dipyridyl_F2.int"), std::string::npos) << runs[0];
    const std::string out = contents(dir_ / "dipy.out");
    EXPECT_NE(out.find("R-Factors and Chi2 for Integrated Intensity Pattern #  1"), std::string::npos);
}

// A SHELX file imported: the group built from its generators is named as the group record
// holds it after the build, the isotropic atom has B = 8 pi^2 U, and a "\" in the file's
// name is part of the name (the last folder stays the file's own).
TEST_F(ParditTest, AShelxImportNamesTheGroupOfItsGeneratorsAndKeepsItsFolder) {
    std::ofstream(dir_ / "odd\\name.ins") << "TITL test of P21/c\nCELL 0.71073 5.0 6.0 7.0 90.0 100.0 90.0\n"
                                             "ZERR 4 0.001 0.001 0.001 0 0.01 0\nLATT 1\nSYMM -X, 1/2+Y, 1/2-Z\n"
                                             "SFAC C O\nUNIT 8 8\nFVAR 1.0\n"
                                             "C1 1 0.1 0.2 0.3 11.0 0.025\nO1 2 0.3 0.2 0.1 11.0 0.03\nEND\n";
    ASSERT_EQ(run(command(cmd_ins_pcr) + "file @/odd\\name.ins\nbutton 2\n" + command(cmd_cif_pcr) + "file cancel\nbutton 2\n" +
                  command(cmd_save_as) + "file @/p21c.pcr\n" + command(cmd_exit)),
              0)
        << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const std::string pcr = contents(dir_ / "p21c.pcr");
    EXPECT_NE(pcr.find("P 1 21/C 1 "), std::string::npos) << pcr.substr(0, 3000);
    EXPECT_NE(pcr.find("\nC1     C "), std::string::npos) << pcr.substr(0, 3000);
    EXPECT_NE(pcr.find(" 1.97392 "), std::string::npos) << pcr.substr(0, 3000);
    const auto files = calls("WSelectFile");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(text_arg(files[1], "name"), (dir_ / "*.cif").string());
}

// A CIF whose cell value does not read ("?", the unknown value) is imported all the same:
// that value keeps its default of 1.0, and the structure's atoms come in with the others.
TEST_F(ParditTest, ACifWithAnUnknownCellValueIsImportedWithTheDefaultInItsPlace) {
    std::string text = contents(test_data / "S2dipyridyl.cif");
    const std::string good = "_cell_length_b                    5.5008(5)";
    ASSERT_NE(text.find(good), std::string::npos);
    text.replace(text.find(good), good.size(), "_cell_length_b                    ?");
    std::ofstream(dir_ / "bad.cif") << text;
    ASSERT_EQ(run(command(cmd_cif_pcr) + "file @/bad.cif\nbutton 2\n" + command(cmd_save_as) + "file @/after.pcr\n" +
                  command(cmd_exit)),
              0)
        << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const std::string pcr = contents(dir_ / "after.pcr");
    EXPECT_NE(pcr.find("\nN1A "), std::string::npos) << pcr.substr(0, 2000);
    bool cell = false;
    for (const std::string& l : lines_of(pcr)) {
        const std::regex numbers(R"(^\s*15\.848\d*\s+1\.0000\d*\s)");
        cell = cell || std::regex_search(l, numbers);
    }
    EXPECT_TRUE(cell) << pcr.substr(0, 3000);
}

// A program in place of the engine that changes the control file as the test says.
void engine_script(const fs::path& dir, const std::string& body) {
    std::ofstream(dir / "change.sh") << "f=\"$1.pcr\"\n" << body << "\n";
    write_settings(dir, "/bin/sh change.sh");
}

TEST_F(ParditTest, AControlFileChangedOnDiskAsksOnceAndAnOlderOrEqualStampDoesNot) {
    struct Case {
        const char* name;
        const char* change;
        int questions;  // of the change check, after the run's own
    };
    const Case cases[] = {
        {"newer and longer", "echo '! more' >> \"$f\"; touch -d \"@$(( $(date +%s) + 100 ))\" \"$f\"", 1},
        {"newer, same size", "touch -d \"@$(( $(date +%s) + 100 ))\" \"$f\"", 1},
        {"same time, longer", "touch -r \"$f\" stamp; echo '! more' >> \"$f\"; touch -r stamp \"$f\"", 1},
        {"same time and size", "touch -r \"$f\" stamp; cp \"$f\" copy; cp copy \"$f\"; touch -r stamp \"$f\"", 0},
        {"older and longer", "echo '! more' >> \"$f\"; touch -d '2001-01-01 00:00:00' \"$f\"", 0},
    };
    int k = 0;
    for (const Case& c : cases) {
        use("c" + std::to_string(k++));
        copy_files(source_root / "examples" / "korvcon", dir_);
        engine_script(dir_, c.change);
        // The run's question is declined; then any message runs the check.
        ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\n" + command(cmd_save) + command(cmd_korvane) + "file cancel\nanswer no\n"
                      "answer no\nexpose 0\nexpose 0\n" + command(cmd_about) + "button 1\n"),
                  0)
            << screen_;
        const auto q = questions();
        ASSERT_GE(q.size(), 1u) << c.name;
        EXPECT_EQ(q[0], "Re-load PCR File?") << c.name;
        ASSERT_EQ(static_cast<int>(q.size()) - 1, c.questions) << c.name;
        if (c.questions == 1) {
            EXPECT_EQ(q[1], Changed_File_Question);
        }
    }
}

TEST_F(ParditTest, PagesAreLaidOutWithoutFaultsAndTheirPicturesShowTheirTexts) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    const std::string script =
        command(cmd_open) + "file @/garnet.pcr\n"
        "button 1002\ndialogsnapshot 103 @/d103.png\nfield 1003 1\nbutton 1040\ndialogsnapshot 146 @/d146.png\n"
        "button 2\nbutton 2\n"
        "button 1004\ndialogsnapshot 107 @/d107.png\n"
        "button 1022\ndialogsnapshot 300 @/d300.png\ntab 1441 303\ndialogsnapshot 300 @/d300b.png\n"
        "tab 1441 109\ndialogsnapshot 300 @/d300c.png\nbutton 2\n"
        "button 1133\ndialogsnapshot 118 @/d118.png\nbutton 2\n"
        "button 1134\nfield 1181 3\ndialogsnapshot 119 @/d119.png\nbutton 2\nbutton 2\n"
        "button 1004\nbutton 1039\ndialogsnapshot 302 @/d302.png\ntab 1487 301\ndialogsnapshot 302 @/d302b.png\nbutton 2\n"
        "button 1129\ndialogsnapshot 122 @/d122.png\nbutton 2\nbutton 2\n"
        "button 1005\ndialogsnapshot 101 @/d101.png\nbutton 1283\ndialogsnapshot 168 @/d168.png\nbutton 2\n"
        "button 1232\ndialogsnapshot 148 @/d148.png\ntab 1216 149\ndialogsnapshot 148 @/d148b.png\ntab 1216 150\n"
        "dialogsnapshot 148 @/d148c.png\nbutton 2\nbutton 2\n"
        + command(cmd_about) + "dialogsnapshot 102 @/d102.png\nbutton 1\n"
        + command(cmd_exit);
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    for (const char* png : {"d103", "d146", "d107", "d300", "d300b", "d300c", "d118", "d119", "d302", "d302b", "d122", "d101", "d168", "d148", "d148b", "d148c", "d102"}) {
        gui::Raster r;
        ASSERT_TRUE(gui::read_png((dir_ / (std::string(png) + ".png")).string(), r)) << png;
        // Texts on a face: dark pixels and more than two colours.
        long dark = 0;
        for (std::uint32_t p : r.pixels)
            if (((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) ++dark;
        EXPECT_GT(dark, 400) << png;
        EXPECT_GT(r.width, 200) << png;
    }
    // The excluded-regions grid has the rows of the spinner, labelled.
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WGridLabelRow field=1182 row=3 text=\"Region 3\""),
              journal_.end());
}

TEST_F(ParditTest, APhaseOrPatternAddedAndDeletedAgainLeavesTheFileAsItWasAndAGeometryChoiceStaysOnCancel) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    const std::string script =
        command(cmd_open) + "file @/garnet.pcr\n" + command(cmd_save_as) + "file @/ref.pcr\n"
        "button 1005\nbutton 1138\nbutton 1139\nbutton 1\n"
        "button 1004\nbutton 1138\nbutton 1139\nbutton 1\n"
        + command(cmd_save_as) + "file @/same.pcr\n"
        "button 1004\nbutton 1039\nfield 1114 4\nbutton 2\nbutton 1\n"
        + command(cmd_save_as) + "file @/geometry.pcr\n"
        + command(cmd_exit);
    ASSERT_EQ(run(script), 0) << screen_;
    auto has = [&](const std::string& line) { return std::find(journal_.begin(), journal_.end(), line) != journal_.end(); };
    EXPECT_TRUE(has("WDialogTitle dialog=101 caption=\"Phase Information: Phase 2\""));
    EXPECT_TRUE(has("WDialogPutString field=1035 text=\"Pattern: 2/2\""));
    EXPECT_TRUE(has("WDialogPutString field=1035 text=\"Pattern: 1/1\""));
    EXPECT_EQ(without_own_name(contents(dir_ / "same.pcr")), without_own_name(contents(dir_ / "ref.pcr")));
    // The geometry list stores Ilo at once; the page's Cancel keeps it.
    const auto ref = lines_of(without_own_name(contents(dir_ / "ref.pcr"))),
               changed = lines_of(without_own_name(contents(dir_ / "geometry.pcr")));
    ASSERT_EQ(ref.size(), changed.size());
    int differ = 0;
    for (std::size_t i = 0; i < ref.size(); ++i)
        if (ref[i] != changed[i]) {
            ++differ;
            EXPECT_EQ(ref[i - 1].substr(0, 40), "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo");
            EXPECT_EQ(changed[i].substr(36, 4), "   2") << changed[i];
        }
    EXPECT_EQ(differ, 1);
}

TEST_F(ParditTest, OperatorsTypedOnTheSymmetryPageBecomeThePhasesSymmetryLinesAndCancelKeepsThem) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    const std::string script =
        command(cmd_open) + "file @/garnet.pcr\n" + command(cmd_save_as) + "file @/ref.pcr\n"
        "button 1005\nbutton 1232\nfield 1236 2\nin 145 field 1234 3\nbutton 2\nbutton 1\n"
        + command(cmd_save_as) + "file @/cancelled.pcr\n"
        "button 1005\nbutton 1232\nfield 1236 2\nin 145 field 1234 2\nin 145 field 1237 1 2 x,y,z\n"
        "in 145 field 1237 1 5 -x,-y,-z\nbutton 1\nbutton 1\n"
        + command(cmd_save_as) + "file @/user.pcr\n"
        "button 1005\nbutton 1232\nin 145 field 1234 3\nbutton 1\nbutton 2\n"
        "button 1\n" + command(cmd_save_as) + "file @/undefined.pcr\n" + command(cmd_exit);
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_EQ(without_own_name(contents(dir_ / "cancelled.pcr")), without_own_name(contents(dir_ / "ref.pcr")));
    const std::string user = contents(dir_ / "user.pcr");
    EXPECT_NE(user.find("I a -3 d                 <--Space group symbol\n!Nsym Cen Laue MagMat\n   2   2  14   0\n!\n"
                        "SYMM x,y,z\nSYMM -x,-y,-z\n!\n"),
              std::string::npos)
        << user.substr(0, 2000);
    // An operator left blank is refused and the page stays open; what that OK stored stays
    // after Cancel: the new count with the lines built from the grid, the blank one too.
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NE(b[0].find("Symmetry Operators undefined"), std::string::npos) << b[0];
    const std::string undefined = contents(dir_ / "undefined.pcr");
    EXPECT_NE(undefined.find("!Nsym Cen Laue MagMat\n   3   2  14   0\n!\nSYMM x,y,z\nSYMM -x,-y,-z\nSYMM\n"),
              std::string::npos)
        << undefined.substr(0, 2000);
}

// The phase after the last comma of a stored magnetic matrix is shown as the line has it,
// and an OK that changes nothing writes the same phases back (three decimals would cut 1/3).
TEST_F(ParditTest, TheSymmetryPageKeepsThePhaseOfAMagneticMatrixAsWritten) {
    std::string pcr = contents(source_root / "engine" / "console" / "tests" / "data" / "fe_helix.pcr");
    const auto head = pcr.find("   1   0   0 0.0 0.0 1.0  -1   4   1   0");
    ASSERT_NE(head, std::string::npos);
    pcr.replace(head, 40, "   1   0   0 0.0 0.0 1.0  -1   4  -1   0");
    const auto from = pcr.find("!Nsym Cen Laue MagMat"), to = pcr.find("!Atom Typ");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    pcr.replace(from, to - from,
                "!Nsym Cen Laue MagMat\n   3   1   1   1\n!\nSYMM x,y,z\nMSYM u,v,w,0.00000\n"
                "SYMM -x,y,-z\nMSYM -u,v,-w,  0.33333\nSYMM x,-y,z\nMSYM u,-v,w,-1.25E-1\n");
    std::ofstream(dir_ / "user.pcr") << pcr;
    ASSERT_EQ(run(command(cmd_open) + "file @/user.pcr\nbutton 1005\nbutton 1232\ntab 1216 149\nbutton 1\nbutton 1\n" +
                  command(cmd_save_as) + "file @/saved.pcr\n" + command(cmd_exit)),
              0)
        << screen_;
    std::vector<std::string> shown;
    for (const char* call : {"WGridPutCellString", "WGridPutCellReal"})
        for (const std::string& l : calls(call))
            if (int_arg(l, "field") == 1241 && int_arg(l, "column") == 3) shown.push_back(text_arg(l, "text"));
    EXPECT_EQ(shown, (std::vector<std::string>{"0.00000", "0.33333", "-1.25E-1"}));
    EXPECT_TRUE(boxes().empty());
    const std::string saved = contents(dir_ / "saved.pcr");
    const std::regex lines(R"(SYMM x,y,z\nMSYM u,v,w,0\.0*\nSYMM -x,y,-z\nMSYM -u,v,-w,0\.33333\d*\nSYMM x,-y,z\nMSYM u,-v,w,-0\.1250*\n)");
    EXPECT_TRUE(std::regex_search(saved, lines)) << saved.substr(0, 1500);
}

TEST_F(ParditTest, ScatteringSetsTypedInTheGridsAreWrittenWithTheirKindsAndABadRowIsRefused) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    const std::string script =
        command(cmd_open) + "file @/garnet.pcr\n"
        "button 1004\nbutton 1129\nfield 1189 1\nfield 1186 3\n"
        "field 1193 1 1 Fe\nfield 1193 1 2 0.5\nfield 1193 1 3 1.2\n"
        "field 1193 2 1 Nd\nfield 1193 2 2 0.769\n"
        "field 1193 3 1 Xx\nfield 1193 3 2 1\nfield 1193 3 3 2\nfield 1193 3 4 3\n"
        "button 1\nbutton 1\n" + command(cmd_save_as) + "file @/sets.pcr\n" + command(cmd_exit);
    ASSERT_EQ(run(script), 0) << screen_;
    const std::string pcr = contents(dir_ / "sets.pcr");
    EXPECT_NE(pcr.find("! Additional scattering factors for Pattern#  1\nFe      0.50000    1.20000   2\n"
                       "Nd      0.76900    0.00000   0\n"),
              std::string::npos)
        << pcr.substr(0, 3000);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NE(b[0].find("Format is incompatible"), std::string::npos);
}

// A count stored negative for sets that hold no table becomes positive on an OK that
// changes nothing; the sets themselves are written as they were read.
TEST_F(ParditTest, TheScatteringSetPageDecidesTheSignOfTheSetCountOnAnOkWithoutAChange) {
    std::string pcr = contents(source_root / "engine" / "control_file" / "tests" / "data" / "profile_models.pcr");
    const std::string head = "   0  11   1  -5   0   2   2", sets = "Fe+3  0.00000  0.00000   1\n";
    ASSERT_NE(pcr.find(head), std::string::npos);
    pcr.replace(pcr.find(head), head.size(), "   0  11   1  -5   0  -1   2");
    const auto at = pcr.find(sets);
    ASSERT_NE(at, std::string::npos);
    pcr.erase(at, pcr.find('\n', at + sets.size()) + 1 - at);
    std::ofstream(dir_ / "short.pcr") << pcr;
    ASSERT_EQ(run(command(cmd_open) + "file @/short.pcr\n" + command(cmd_save_as) + "file @/ref.pcr\n"
                  "button 1004\nbutton 1129\nbutton 1\nbutton 1\n" + command(cmd_save_as) + "file @/ok.pcr\n" +
                  command(cmd_exit)),
              0)
        << screen_;
    auto job_line = [&](const std::string& name) {
        const std::string text = contents(dir_ / name);
        const auto j = text.find("!Job ");
        return j == std::string::npos ? std::string() : lines_of(text.substr(j)).at(1);
    };
    EXPECT_EQ(job_line("ref.pcr").substr(20, 4), "  -1") << job_line("ref.pcr");
    EXPECT_EQ(job_line("ok.pcr").substr(20, 4), "   1") << job_line("ok.pcr");
    EXPECT_NE(contents(dir_ / "ok.pcr").find("Xx      1.00000    0.50000   2\n"), std::string::npos);
    EXPECT_TRUE(boxes().empty()) << screen_;
}

// A set of seven coefficients stays in the analytical grid when the pattern also holds a
// table: stored beside a tabulated set, it opens again as its row of ten cells.
TEST_F(ParditTest, ASetOfSevenCoefficientsBesideATableOpensInTheAnalyticalGrid) {
    copy_files(source_root / "engine" / "control_file" / "tests" / "data", dir_);
    std::string row;
    for (int c = 4; c <= 10; ++c) row += "field 1193 1 " + std::to_string(c) + " " + std::to_string(c - 3) + "\n";
    ASSERT_EQ(run(command(cmd_open) + "file @/tabulated_factors.pcr\nbutton 1004\n"
                  "button 1129\n" + row + "button 1\n"
                  "button 1129\nbutton 2\nbutton 1\n" + command(cmd_exit)),
              0)
        << screen_;
    EXPECT_TRUE(boxes().empty()) << screen_;
    // The first opening shows Xx (anomalous terms) in three cells of row 1 and the table of
    // Fe+3 in the other grid; the second shows Xx with its seven coefficients.
    std::vector<std::string> analytical, tables;
    for (const std::string& l : calls("WGridPutCellString")) {
        if (int_arg(l, "field") == 1193 && int_arg(l, "row") == 1) analytical.push_back(text_arg(l, "text"));
        if (int_arg(l, "field") == 1194 && int_arg(l, "column") == 1) tables.push_back(text_arg(l, "text"));
    }
    EXPECT_EQ(analytical, (std::vector<std::string>{"Xx", "1.00000", "0.50000", "Xx", "1.00000", "0.50000", "1.00000",
                                                    "2.00000", "3.00000", "4.00000", "5.00000", "6.00000", "7.00000"}));
    EXPECT_EQ(tables, (std::vector<std::string>{"fe+3", "fe+3"}));
}

// A resolution function chosen with the file field left blank is refused, even when the
// pattern still holds the name of an earlier choice.
TEST_F(ParditTest, AResolutionFunctionChosenWithABlankFileFieldIsRefused) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    const std::string script =
        command(cmd_open) + "file @/garnet.pcr\nbutton 1004\n"
        "button 1039\nin 121 field 1295 1\nin 121 field 1185 old.irf\nbutton 1\n"
        "button 1039\nin 121 field 1108 1\nbutton 1\n"
        "button 1039\nin 121 field 1295 1\nbutton 1\nbutton 2\n"
        "button 1\n" + command(cmd_exit) + "button 7\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message: Filename for IRF is neccessary"}) << screen_;
}

// The geometry page confirmed stores the geometry, the resolution function, the corrections
// and the time-of-flight absorption its controls show, also where the stored value is none of
// theirs: the list entry or the "None" button shown for it then gives its own value.
TEST_F(ParditTest, TheGeometryPageStoresTheSelectionsItShows) {
    const std::string garnet_job = "   1   7   1   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0   0",
                      garnet_ins = "   0   0   1   0   1   0   0   0   0   3  12   0   0   0   0   0   0",
                      tof_absorption = "   9000.000    2.50     2";
    struct Case {
        const char* file;
        std::vector<std::pair<std::string, std::string>> stored;  // lines replaced in the file
        const char* word;                                          // header word of the value saved
        const char* saved;
    };
    const std::string ilo7 = "   1   7   1   0   0   0   0   0   0   7   1   0   0   0   0   0   0   0   0";
    const Case cases[] = {
        // Synchrotron data with a geometry code the list does not hold: entry 5.
        {"garnet.pcr", {{garnet_job, ilo7}, {garnet_ins, "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0"}},
         "Ilo", "3"},
        {"garnet.pcr", {{garnet_job, ilo7}}, "Ilo", "0"},
        {"garnet.pcr", {{garnet_job, "   1   7   1   0   0   0   0   0   0   2   1   0   0   0   0   0   0   0   0"}},
         "Ilo", "2"},
        // No button of these groups is shown for a value they do not hold: it stays.
        {"garnet.pcr", {{garnet_job, "   1   7   1   0   0   0   5   0   0   0   1   0   0   0   0   0   0   0   0"}},
         "Nor", "5"},
        {"garnet.pcr", {{garnet_job, "   1   7   1   0   0   0   0   0   0   0   1   0   0   0   0   0   3   0   0"}},
         "Cor", "3"},
        {"tof_energy_patterns.pcr", {{tof_absorption, "   9000.000    2.50     4"}}, "Iabscor", "0"},
        {"tof_energy_patterns.pcr", {}, "Iabscor", "2"},
    };
    const fs::path data = source_root / "engine" / "control_file" / "tests" / "data";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.word + " " + std::to_string(&c - cases));
        use("geometry" + std::to_string(&c - cases));
        const bool garnet = c.file == std::string("garnet.pcr");
        copy_files(garnet ? source_root / "examples" / "korvcon" : data, dir_);
        std::string text = contents(dir_ / c.file);
        for (const auto& [from, to] : c.stored) {
            ASSERT_NE(text.find(from), std::string::npos) << from;
            text.replace(text.find(from), from.size(), to);
        }
        std::ofstream(dir_ / c.file) << text;
        ASSERT_EQ(run(command(cmd_open) + "file @/" + c.file + "\nbutton 1004\nbutton 1039\nbutton 1\nbutton 1\n" +
                      command(cmd_save_as) + "file @/saved.pcr\n" + command(cmd_exit)),
                  0)
            << screen_;
        EXPECT_TRUE(boxes().empty()) << screen_;
        EXPECT_EQ(value_under(contents(dir_ / "saved.pcr"), c.word), c.saved) << screen_;
    }
}

TEST_F(ParditTest, TheResolutionFileTemplateWritesItsKeywordsAndLoadsThemBack) {
    const std::string script =
        command(cmd_instrumental_resolution_file)
        + "button 1458\n"
        "field 1463 D1A test\nfield 1488 1\n"
        "in 310 field 1467 1\nin 310 field 1470 10\nin 310 field 1461 1 1 5\n"
        "in 310 field 1466 1\nin 310 field 1469 1 1 1.909\nin 310 field 1469 1 2 1.909\n"
        "in 310 field 1496 1\nin 310 field 1499 6\nin 310 field 1500 0.5\n"
        "in 310 field 1484 1\nin 310 field 1485 1 1 0.1\nin 310 field 1485 1 2 -0.2\nin 310 field 1485 1 3 0.3\n"
        "in 310 field 1485 2 1 1\nin 310 field 1485 2 2 2\nin 310 field 1485 2 4 4\n"
        "field 1460 @/first\nbutton 1458\n"
        "field 1463 other\nfield 1460 @/first\nbutton 1459\n"
        "dialogsnapshot 305 @/d305.png\n"
        "field 1460 @/again\nbutton 1458\n"
        "field 1488 5\nin 309 field 1501 1\nin 309 field 1465 1\nfield 1460 @/tof\nbutton 1458\n"
        "button 1486\n" + command(cmd_exit);
    ASSERT_EQ(run(script), 0) << screen_;
    const std::string first = contents(dir_ / "first.irf");
    EXPECT_EQ(first,
              "D1A test ireso    1\n"
              "!      Profile      Shape_1     Shape_2     Shape_3\n"
              "PROF      7         0.0000      0.0000      0.0000\n"
              "!         Lambda_1    Lambda_2    Ratio\n"
              "WAVE       1.9090      1.9090      0.0000\n"
              "!   Geometry Type\n"
              "GEOM TRMF       0.5000\n"
              "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst\n"
              "     0.10000    -0.20000     0.30000     0.00000     0.00000     0.00000\n"
              "     1.00000     2.00000     0.00000     0.00000     0.00000     0.00000\n");
    // Loaded and saved again under another name: the same file.
    EXPECT_EQ(contents(dir_ / "again.irf"), first);
    // A time-of-flight type with an X-ray job is refused and writes nothing.
    EXPECT_FALSE(fs::exists(dir_ / "tof.irf"));
    const auto b = boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NE(b[0].find("You need introduce the name of the IRF file"), std::string::npos);
    EXPECT_NE(b[1].find("JOBT and IRESO are incompatibles!"), std::string::npos);
    gui::Raster r;
    EXPECT_TRUE(gui::read_png((dir_ / "d305.png").string(), r));
}

// The name chosen with Browse loses the extension of the file's own name only: a "." in a
// folder name stays, and Save writes into the folder chosen.
TEST_F(ParditTest, TheResolutionFileBrowseKeepsADottedFolder) {
    fs::create_directories(dir_ / "set.v2");
    ASSERT_EQ(run(command(cmd_instrumental_resolution_file) + "button 1105\nfile @/set.v2/d1a.irf\nbutton 1458\n"
                  "button 1105\nfile @/set.v2/d2b\nbutton 1458\nbutton 1486\n" + command(cmd_exit)),
              0)
        << screen_;
    std::vector<std::string> names;
    for (const std::string& l : calls("WDialogPutString"))
        if (int_arg(l, "field") == 1460) names.push_back(text_arg(l, "text"));
    ASSERT_EQ(names.size(), 2u) << screen_;
    EXPECT_EQ(fs::path(names[0]), dir_ / "set.v2" / "d1a");
    EXPECT_EQ(fs::path(names[1]), dir_ / "set.v2" / "d2b");
    EXPECT_TRUE(fs::exists(dir_ / "set.v2" / "d1a.irf"));
    EXPECT_TRUE(fs::exists(dir_ / "set.v2" / "d2b.irf"));
    EXPECT_FALSE(fs::exists(dir_ / "set.irf"));
}

// A table file loads with the number of points its own line gives; point k goes to row
// ceil(k/2), its number and values in the first or the second half of the row.
TEST_F(ParditTest, TheResolutionFileTemplateLoadsATableWithItsOwnNumberOfPoints) {
    std::ofstream(dir_ / "table.irf") << "Table ireso 4\n!   Points\n   2\n!     2-Theta     Gaussian-HW   Lorentzian-HW\n"
                                         "10.0 0.1 0.01\n20.0 0.2 0.02\n30.0 0.3 0.03\n";
    ASSERT_EQ(run(command(cmd_instrumental_resolution_file) + "field 1460 @/table\nbutton 1459\nbutton 1486\n" + command(cmd_exit)), 0)
        << screen_;
    bool points = false;
    for (const std::string& l : calls("WDialogPutInteger"))
        if (int_arg(l, "field") == 1493) points = int_arg(l, "value") == 2;
    EXPECT_TRUE(points) << screen_;
    std::vector<std::string> cells;
    for (const std::string& l : calls("WGridPutCellString"))
        if (int_arg(l, "field") == 1489 && !text_arg(l, "text").empty())
            cells.push_back(std::to_string(int_arg(l, "row")) + "," + std::to_string(int_arg(l, "column")) + "=" + text_arg(l, "text"));
    EXPECT_EQ(cells, (std::vector<std::string>{"1,1= 1", "1,2=10.0000", "1,3=0.1000", "1,4=0.0100", "1,5= 2", "1,6=20.0000",
                                               "1,7=0.2000", "1,8=0.0200"}));
}

// The weight field takes 0 to 1, and a weight typed for the pattern shown is kept by OK
// as well as by a move to another pattern.
TEST_F(ParditTest, ThePatternsPageKeepsTheWeightTypedBeforeOk) {
    const std::string script = command(cmd_new) + "button 1004\nbutton 1138\nbutton 1138\nfield 1132 0.25\nbutton 1\n"
                               "button 1004\nbutton 1141\nbutton 2\n" + command(cmd_exit);
    ASSERT_EQ(run(script), 0) << screen_;
    bool ranged = false;
    for (const std::string& l : calls("WDialogRangeReal"))
        if (int_arg(l, "field") == 1132) ranged = l.find("minimum=0") != std::string::npos && l.find("maximum=1") != std::string::npos;
    EXPECT_TRUE(ranged) << screen_;
    std::vector<double> weights;
    for (const std::string& l : calls("WDialogPutReal"))
        if (int_arg(l, "field") == 1132) weights.push_back(std::stod(text_arg(l, "text")));
    ASSERT_EQ(weights.size(), 4u) << screen_;
    EXPECT_DOUBLE_EQ(weights.back(), 0.25);
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = comparable(journal_, dir_);
    use("fbk");
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_journal(headless, comparable(journal_, dir_));
}

// Opened with no pattern, the disabled weight field shows 1.0000 from its resource: the
// page looks as it does after a pattern was added (weight 1.0000) and deleted again.
TEST_F(ParditTest, ThePatternsPageWithoutAPatternShowsTheWeightOne) {
    std::ifstream in(source_root / "programs" / "pardit" / "resources" / "pardit.res");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const gui::Resource_Set set = gui::parse_resources(text, "pardit.res");
    const auto d = std::find_if(set.dialogs.begin(), set.dialogs.end(), [](const auto& t) { return t.id == 107; });
    ASSERT_NE(d, set.dialogs.end());
    const auto f = std::find_if(d->fields.begin(), d->fields.end(), [](const auto& t) { return t.id == 1132; });
    ASSERT_NE(f, d->fields.end());
    EXPECT_EQ(f->initial_text, "1.0000");
    EXPECT_TRUE(f->real_bounded);
    EXPECT_EQ(f->real_minimum, 0.0);
    EXPECT_EQ(f->real_maximum, 1.0);

    ASSERT_EQ(run(command(cmd_new) + "button 1004\ndialogsnapshot 107 @/empty.png\nbutton 1138\nbutton 1139\n"
                  "dialogsnapshot 107 @/deleted.png\nbutton 2\n" + command(cmd_exit)),
              0)
        << screen_;
    std::vector<std::string> weights;
    bool shown = false;
    for (const std::string& l : journal_) {
        if (odx_test::call_is(l, "WDialogSavePNG")) shown = true;
        if (odx_test::call_is(l, "WDialogPutReal") && int_arg(l, "field") == 1132)
            weights.push_back(std::string(shown ? "after" : "before") + " " + text_arg(l, "text"));
    }
    ASSERT_EQ(weights.size(), 1u) << screen_;
    EXPECT_EQ(weights[0].substr(0, 5), "after") << "only Add puts a weight";
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutString field=1035 text=\"Pattern: 0/0\""), journal_.end());
    gui::Raster empty, deleted;
    ASSERT_TRUE(gui::read_png((dir_ / "empty.png").string(), empty));
    ASSERT_TRUE(gui::read_png((dir_ / "deleted.png").string(), deleted));
    ASSERT_EQ(empty.width, deleted.width);
    ASSERT_EQ(empty.height, deleted.height);
    long differing = 0;
    for (std::size_t i = 0; i < empty.pixels.size(); ++i) differing += empty.pixels[i] != deleted.pixels[i];
    EXPECT_EQ(differing, 0);
}

// A file of the single-pattern layout has no weight: the page only disables the field,
// which keeps its resource text, and puts no weight into it.
TEST_F(ParditTest, ThePatternsPageOfASinglePatternFilePutsNoWeight) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1004\nbutton 2\n" + command(cmd_exit)), 0) << screen_;
    bool disabled = false;
    for (const std::string& l : calls("WDialogFieldState"))
        if (int_arg(l, "field") == 1132) disabled = int_arg(l, "value") == gui::FieldDisabled;
    EXPECT_TRUE(disabled) << screen_;
    for (const std::string& l : calls("WDialogPutReal")) EXPECT_NE(int_arg(l, "field"), 1132) << l;
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutString field=1035 text=\"Pattern: 1/1\""), journal_.end());
}

// The walk's six buttons of the phases page carry their captions in dark blue.
TEST_F(ParditTest, ThePhasesPagesWalkButtonsHaveDarkBlueCaptions) {
    ASSERT_EQ(run(command(cmd_new) + "button 1005\nbutton 2\n" + command(cmd_exit)), 0) << screen_;
    std::vector<int> blue;
    for (const std::string& l : calls("WDialogColour"))
        if (int_arg(l, "foreground") == 0x00008B) blue.push_back(int_arg(l, "field"));
    EXPECT_EQ(blue, (std::vector<int>{1136, 1137, 1138, 1139, 1140, 1141}));
}

// Walking from an automatic coefficient back to a typed one shows "Provided by user" with
// the coefficient, and the field stays disabled until "Provided by user" is chosen.
TEST_F(ParditTest, ThePhasesPageShowsATypedCoefficientAfterAnAutomaticOneInADisabledField) {
    const std::string script = command(cmd_new) + "button 1005\nbutton 1138\nfield 1206 1\nfield 1268 2.5\nbutton 1\n"
                               "button 1005\nbutton 1138\nbutton 1\n"
                               "button 1005\nbutton 1140\nbutton 1137\nbutton 2\n" + command(cmd_exit);
    ASSERT_EQ(run(script), 0) << screen_;
    std::vector<std::string> titles;
    for (const std::string& l : calls("WDialogTitle")) titles.push_back(text_arg(l, "caption"));
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "Phase Information: Phase 1");
    int radio = 0, state = -1;
    std::string shown;
    for (const std::string& l : calls("WDialogPutRadioButton")) radio = int_arg(l, "field");
    for (const std::string& l : calls("WDialogFieldState"))
        if (int_arg(l, "field") == 1268) state = int_arg(l, "value");
    for (const std::string& l : calls("WDialogPutReal"))
        if (int_arg(l, "field") == 1268) shown = l;
    EXPECT_NE(shown.find("2.5"), std::string::npos) << shown;
    EXPECT_EQ(radio, 1206);
    EXPECT_EQ(state, gui::FieldDisabled);
}

// Add with 16 phases adds none and shows phase 16 with its own kind, which OK keeps; the
// coefficient field takes 0 to 1.0E15.
TEST_F(ParditTest, ThePhasesPageAtSixteenPhasesKeepsTheKindOfTheLast) {
    std::string script = command(cmd_new) + "button 1005\n";
    for (int i = 0; i < 16; ++i) script += "button 1138\n";
    script += "field 1270 2\nbutton 1\nbutton 1005\nbutton 1141\nbutton 1138\nbutton 1\nbutton 1005\nbutton 1141\nbutton 2\n" +
              command(cmd_exit);
    ASSERT_EQ(run(script), 0) << screen_;
    std::vector<std::string> titles;
    for (const std::string& l : calls("WDialogTitle")) titles.push_back(text_arg(l, "caption"));
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "Phase Information: Phase 16");
    int last_kind = 0;
    for (const std::string& l : calls("WDialogPutOption"))
        if (int_arg(l, "field") == 1270) last_kind = int_arg(l, "value");
    EXPECT_EQ(last_kind, 2) << "phase 16 is still a magnetic phase";
    bool ranged = false;
    for (const std::string& l : calls("WDialogRangeReal"))
        if (int_arg(l, "field") == 1268) ranged = int_arg(l, "minimum") == 0 && text_arg(l, "maximum") == "1e+15";
    EXPECT_TRUE(ranged) << screen_;
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = comparable(journal_, dir_);
    use("fbk");
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_journal(headless, comparable(journal_, dir_));
}

TEST_F(ParditTest, TheSimpleCalculationTemplateMakesAPatternCalculationOfOnePhaseAndImportsKeywordFiles) {
    std::ofstream(dir_ / "phase.txt") << "title  Corundum by keywords\ncell 4.76 4.76 12.99 90 90 120\nspgr R -3 c\n"
                                        "! atom skipped 0 0 0\natom Al1 Al 0 0 0.3523 0.3\natom O1 O 0.3064 0 0.25\n"
                                        "atom Bad O 0.1 0.2\n";
    fs::copy_file(source_root / "examples" / "korvcon" / "korvane.dim", dir_ / "korvane.dim");
    const std::string script =
        command(cmd_simple_calculations) + "button 1\n" + command(cmd_save_as) + "file @/xray.pcr\n"
        + command(cmd_simple_calculations) + "field 1384 1\nbutton 1456\nfile @/phase.txt\ndialogsnapshot 213 @/template.png\n"
        "tab 1388 259\ndialogsnapshot 213 @/atoms.png\nbutton 1\n" + command(cmd_save_as) + "file @/tof.pcr\n"
        + command(cmd_exit);
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(boxes().empty());
    const auto job_line = [](const std::string& pcr) {
        const auto at = pcr.find("!Job ");
        return at == std::string::npos ? std::string() : lines_of(pcr.substr(at)).at(1);
    };
    const std::string xray = contents(dir_ / "xray.pcr");
    EXPECT_EQ(lines_of(xray).at(0).substr(0, 4), "COMM");
    EXPECT_EQ(job_line(xray).substr(0, 12), "   2   7   1") << job_line(xray);
    EXPECT_NE(xray.find("   0   0   1   0   1   0   4   0   0   3"), std::string::npos) << "Ls2 4, Prf 3";
    const std::string tof = contents(dir_ / "tof.pcr");
    EXPECT_EQ(lines_of(tof).at(0), "COMM Corundum by keywords");
    EXPECT_EQ(job_line(tof).substr(0, 4), "  -3") << job_line(tof);
    EXPECT_NE(tof.find("R -3 c"), std::string::npos);
    EXPECT_NE(tof.find("\nAl1    Al "), std::string::npos) << tof.substr(0, 2500);
    EXPECT_NE(tof.find("\nO1     O "), std::string::npos);
    EXPECT_EQ(tof.find("Bad"), std::string::npos) << "two numbers make no atom";
    EXPECT_EQ(tof.find("skipped"), std::string::npos);
}

// The atoms page has a row per atom of the phase shown: none before a phase holds atoms,
// two after a keyword file of two atoms.
TEST_F(ParditTest, TheSimpleCalculationTemplateShowsARowPerAtom) {
    std::ofstream(dir_ / "phase.txt") << "title  Corundum by keywords\ncell 4.76 4.76 12.99 90 90 120\nspgr R -3 c\n"
                                        "atom Al1 Al 0 0 0.3523 0.3\natom O1 O 0.3064 0 0.25\n";
    ASSERT_EQ(run(command(cmd_simple_calculations) + "button 1456\nfile cancel\nbutton 1456\nfile @/phase.txt\nbutton 2\n" +
                  command(cmd_exit)),
              0)
        << screen_;
    std::vector<int> rows;
    for (const std::string& l : calls("WGridRows"))
        if (int_arg(l, "field") == 1374) rows.push_back(int_arg(l, "rows"));
    EXPECT_EQ(rows, (std::vector<int>{0, 2}));
}

// A keyword file without extension in a folder whose name holds a dot names the job by
// its whole path: the new file is saved beside it, not under the folder's stem.
TEST_F(ParditTest, TheSimpleCalculationTemplateNamesTheJobByAKeywordFileInADottedFolder) {
    fs::create_directories(dir_ / "v1.2");
    std::ofstream(dir_ / "v1.2" / "corundum") << "title  Corundum by keywords\ncell 4.76 4.76 12.99 90 90 120\nspgr R -3 c\n"
                                                 "atom Al1 Al 0 0 0.3523 0.3\natom O1 O 0.3064 0 0.25\n";
    fs::copy_file(source_root / "examples" / "korvcon" / "korvane.dim", dir_ / "korvane.dim");
    ASSERT_EQ(run(command(cmd_simple_calculations) + "button 1456\nfile @/v1.2/corundum\nbutton 1\n" + command(cmd_save) +
                  "file @/asked.pcr\n" + command(cmd_exit)),
              0)
        << screen_;
    EXPECT_TRUE(fs::exists(dir_ / "v1.2" / "corundum.pcr"));
    EXPECT_FALSE(fs::exists(dir_ / "v1.pcr"));
    EXPECT_FALSE(fs::exists(dir_ / "asked.pcr"));
}

// OK without a phase shown makes a new file of one phase over the data in memory: the
// title they held stays, the structure and the data-file name go.
TEST_F(ParditTest, TheSimpleCalculationTemplateKeepsTheTitleOfTheDataInMemory) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    const std::string script = command(cmd_open) + "file @/garnet.pcr\n" + command(cmd_simple_calculations) +
                               "field 1379 1\nbutton 1\n" + command(cmd_save_as) + "file @/calc.pcr\n" + command(cmd_exit);
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const std::string calc = contents(dir_ / "calc.pcr");
    EXPECT_EQ(lines_of(calc).at(0), "Garnet Y3(Fe,Al)5O12, D1A neutrons 1.909 A");
    const auto at = calc.find("!Job ");
    ASSERT_NE(at, std::string::npos) << calc.substr(0, 2000);
    EXPECT_EQ(lines_of(calc.substr(at)).at(1).substr(0, 12), "   3   7   1") << calc.substr(at, 200);
    EXPECT_EQ(calc.find("\nFe2 "), std::string::npos) << "the garnet's atoms are gone";
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = comparable(journal_, dir_);
    use("fbk");
    copy_files(source_root / "examples" / "korvcon", dir_);
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_journal(headless, comparable(journal_, dir_));
    EXPECT_EQ(lines_of(contents(dir_ / "calc.pcr")).at(0), "Garnet Y3(Fe,Al)5O12, D1A neutrons 1.909 A");
}

// A stop of the engine's routines during a command shows its own text alone: the run-log
// lines written before it in the same command (here the warnings of a damaged dimension
// file, read as the template makes the arrays) are never shown.
TEST_F(ParditTest, AStopOfTheResolutionReaderShowsItsTextWithoutTheRunLogLines) {
    std::ofstream(dir_ / "bank.irf") << "Bank 1 ireso 5\n!     TwoThetaBank\nTWOTH        150.00000\n"
                                        "LIST_SIG_GAM_ALF_BET 2\n 1.0 0.1\n";
    std::ofstream(dir_ / "korvane.dim") << "MaxPOINT = many ! points\nMaxREFLX = 20000 ! reflections\n"
                                           "MaxPARAM = 500 ! parameters\nMaxOVERL = 8000 ! overlaps\n";
    ASSERT_EQ(run(command(cmd_simple_calculations) + "field 1384 1\nfield 1450 1\nfield 1370 bank.irf\nbutton 1\n" +
                  command(cmd_exit)),
              0)
        << screen_;
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message: Error reading the LOOKUP table with items: d-spacing, "
                                                "sigma^2, gamma, alpha & beta"})
        << screen_;
}

// "IRF File" with an empty name is refused; a resolution file of type 5 is named for
// pattern 1 and turns its peak shape into 9.
TEST_F(ParditTest, TheSimpleCalculationTemplateTakesATimeOfFlightResolutionFile) {
    std::ofstream(dir_ / "bank.irf") << "Bank 1 ireso 5\n!     TwoThetaBank\nTWOTH        150.00000\n";
    fs::copy_file(source_root / "examples" / "korvcon" / "korvane.dim", dir_ / "korvane.dim");
    ASSERT_EQ(run(command(cmd_simple_calculations) + "field 1384 1\nfield 1450 1\nbutton 1\nfield 1370 bank.irf\nbutton 1\n" +
                  command(cmd_save_as) + "file @/tof.pcr\n" + command(cmd_exit)),
              0)
        << screen_;
    ASSERT_EQ(boxes().size(), 1u) << screen_;
    EXPECT_EQ(boxes()[0], "Error Message: Instrumental Resolution File is neccesary...");
    const std::string tof = contents(dir_ / "tof.pcr");
    const auto at = tof.find("!Job ");
    ASSERT_NE(at, std::string::npos) << tof.substr(0, 2000);
    EXPECT_EQ(lines_of(tof.substr(at)).at(1).substr(0, 4), "  -3") << tof.substr(at, 200);
    // The phase's peak shape, the last but one number of the line under "... Npr More".
    const auto phase = tof.find("Npr More");
    ASSERT_NE(phase, std::string::npos) << tof.substr(0, 3000);
    std::istringstream words(lines_of(tof.substr(phase)).at(1));
    std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[w.size() - 2], "9") << lines_of(tof.substr(phase)).at(1);
    EXPECT_NE(tof.find("bank.irf"), std::string::npos);
}

// Pages that close switch no message kind off for the others: after each of them the
// refinement page's box 1059 still switches list 1041 off and on, and no message is dropped.
TEST_F(ParditTest, APageClosedLeavesTheNextPageItsFieldChanges) {
    struct Case {
        const char* name;
        const char* before;
    };
    const Case cases[] = {
        {"nothing", ""},
        {"phases", "button 1005\nbutton 1\n"},
        {"general", "button 1002\nbutton 1\n"},
        {"patterns", "button 1004\nbutton 1\n"},
        {"background type", "button 1004\nbutton 1133\nbutton 1\nbutton 1\n"},
        {"contribution", "button 1005\nbutton 1283\nbutton 1\nbutton 1\n"},
        {"refinement twice", "button 1030\nbutton 2\n"},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use("m" + std::to_string(k++));
        copy_files(source_root / "examples" / "korvcon", dir_);
        ASSERT_EQ(run(std::string(command(cmd_open) + "file @/garnet.pcr\n") + c.before +
                      "button 1030\nfield 1059 1\nfield 1059 0\nbutton 2\nclose\n"),
                  0)
            << screen_;
        std::vector<int> states;
        bool refinement = false;
        for (const std::string& l : journal_) {
            if (call_is(l, "WDialogShow") && int_arg(l, "dialog") == 104) refinement = true;
            if (refinement && call_is(l, "WDialogFieldState") && int_arg(l, "field") == 1041) states.push_back(int_arg(l, "value"));
        }
        EXPECT_TRUE(refinement);
        EXPECT_EQ(states, (std::vector<int>{gui::FieldDisabled, gui::FieldEnabled}));
        EXPECT_TRUE(calls("WMessageDrop").empty()) << calls("WMessageDrop").front();
    }
}

// A control file that cannot be read leaves the data in hand and the name of their file:
// the box says so, the status bar still names the file, and Save writes the data in hand
// to it, not to the file that failed.
TEST_F(ParditTest, AFailedOpenKeepsTheDataAndTheFileTheEditorHad) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    const std::string garnet = contents(dir_ / "garnet.pcr");
    std::ofstream(dir_ / "bad.pcr") << garnet.substr(0, garnet.size() * 2 / 3);
    const std::string bad = contents(dir_ / "bad.pcr");
    ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1002\nfield 1023 Garnet kept through a failed open\nbutton 1\n"
                  + command(cmd_open) + "file @/bad.pcr\n" + command(cmd_save) + "close\n"),
              0)
        << screen_;
    EXPECT_EQ(contents(dir_ / "bad.pcr"), bad);
    const std::string saved = contents(dir_ / "garnet.pcr");
    EXPECT_EQ(lines_of(saved).at(0), "COMM Garnet kept through a failed open");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("The data of " + dir_.string() + "/garnet.pcr are kept"), std::string::npos) << boxes()[0];
    std::string shown;
    for (const std::string& l : calls("WindowStatusBarString"))
        if (int_arg(l, "part") == 1) shown = text_arg(l, "text");
    EXPECT_EQ(shown, (dir_ / "garnet").string());
    // The same edit saved without the failed open gives the same file (the folder aside).
    auto here = [](std::string text, const std::string& folder) {
        for (auto at = text.find(folder); at != std::string::npos; at = text.find(folder)) text.replace(at, folder.size(), "@");
        return text;
    };
    const std::string kept = here(saved, dir_.string());
    use("direct");
    copy_files(source_root / "examples" / "korvcon", dir_);
    ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1002\nfield 1023 Garnet kept through a failed open\nbutton 1\n"
                  + command(cmd_save) + "close\n"),
              0)
        << screen_;
    EXPECT_EQ(kept, here(contents(dir_ / "garnet.pcr"), dir_.string()));

    // With no data in hand: nothing is open afterwards and nothing can be saved over the file.
    use("none");
    std::ofstream(dir_ / "bad.pcr") << bad;
    ASSERT_EQ(run(command(cmd_open) + "file @/bad.pcr\n" + command(cmd_save) + "close\n"), 0) << screen_;
    EXPECT_EQ(contents(dir_ / "bad.pcr"), bad);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("No control file is open"), std::string::npos) << boxes()[0];
    shown.clear();
    for (const std::string& l : calls("WindowStatusBarString"))
        if (int_arg(l, "part") == 1) shown = text_arg(l, "text");
    EXPECT_EQ(shown, " ");
}

// After a failed open the file of the data in hand keeps its stamp: a later write of it by
// another program (here the external editor of a view) is still noticed, and only once.
TEST_F(ParditTest, AfterAFailedOpenTheChangeCheckStillWatchesTheFileInHand) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    const std::string garnet = contents(dir_ / "garnet.pcr");
    std::ofstream(dir_ / "bad.pcr") << garnet.substr(0, garnet.size() * 2 / 3);
    const fs::path editor = dir_ / "editor.sh";
    std::ofstream(editor) << "#!/bin/sh\necho '! more' >> \"$1\"\ntouch -d \"@$(( $(date +%s) + 100 ))\" \"$1\"\n";
    fs::permissions(editor, fs::perms::owner_all);
    fs::create_directories(dir_ / ".qvt");
    std::ofstream(dir_ / ".qvt" / "pardit.set") << "  Editor = " << editor.string() << "\n  Korvane = korvcon\n";
    ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\n" + command(cmd_open) + "file @/bad.pcr\n" +
                  command(cmd_input_control_file_pcr) + "answer no\nexpose 0\n" + command(cmd_about) + "button 1\nclose\n"),
              0)
        << screen_;
    ASSERT_FALSE(boxes().empty()) << screen_;
    EXPECT_NE(boxes()[0].find("are kept"), std::string::npos) << boxes()[0];
    EXPECT_NE(contents(dir_ / "garnet.pcr").find("! more"), std::string::npos) << "the editor ran on the file in hand";
    EXPECT_EQ(questions(), (std::vector<std::string>{Changed_File_Question}));
}

// The numbers of the data line under the header line that begins with header.
std::vector<double> numbers_under(const std::string& text, const std::string& header) {
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t k = 0; k + 1 < lines.size(); ++k)
        if (lines[k].rfind(header, 0) == 0) {
            std::istringstream in(lines[k + 1]);
            std::vector<double> v;
            for (double x; in >> x;) v.push_back(x);
            return v;
        }
    return {};
}

// The wavelengths and the range of the profile-data page take no typed value beyond their
// limits: 0 to 50 for the wavelengths, 0 to 10 for the ratio, 0 to 360 for the range of
// a 2-theta pattern and 0 to 1.0E16 once the pattern is a time-of-flight one.
TEST_F(ParditTest, TheProfileDataPageKeepsTypedRealsWithinTheirLimits) {
    struct Case {
        std::string typed;
        std::vector<double> wavelengths;  // Lambda1, Lambda2, Ratio
        std::vector<double> range;        // Thmin, Step, Thmax
    };
    const std::vector<Case> cases = {
        {"in 303 field 1159 80\nin 303 field 1160 -1\nin 303 field 1161 12\n"
         "in 109 field 1165 -5\nin 109 field 1166 400\nin 109 field 1167 0.02\n",
         {50.0, 0.0, 10.0}, {0.0, 0.02, 360.0}},
        {"in 303 field 1159 2.5\nin 303 field 1161 0.5\nin 109 field 1166 157.5\n", {2.5, 1.909, 0.5}, {24.0, 0.05, 157.5}},
        {"in 109 field 1163 1\nin 109 field 1166 40000\n", {}, {24.0, 0.05, 40000.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        use("case" + std::to_string(&c - cases.data()));
        copy_files(source_root / "examples" / "korvcon", dir_);
        ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1004\nbutton 1022\n" + c.typed + "button 1\nbutton 1\n"
                      + command(cmd_save_as) + "file @/bounded.pcr\nclose\n"),
                  0)
            << screen_;
        const std::string saved = contents(dir_ / "bounded.pcr");
        if (!c.wavelengths.empty()) {
            std::vector<double> w = numbers_under(saved, "! Lambda1");
            if (w.empty()) w = numbers_under(saved, "! lambda1");
            ASSERT_GE(w.size(), 3u) << saved;
            for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(w[k], c.wavelengths[k], 1e-6) << k;
        }
        // The range follows the cycle numbers in the single-pattern layout, on a line of
        // its own in the multi-pattern layout (the page names the data file).
        std::vector<double> r = numbers_under(saved, "!NCY");
        if (r.size() < 9u) {
            const std::vector<double> own = numbers_under(saved, c.wavelengths.empty() ? "!    TOF-min" : "!     Thmin");
            r.resize(6);
            r.insert(r.end(), own.begin(), own.end());
        }
        ASSERT_GE(r.size(), 9u) << saved;
        EXPECT_NEAR(r[6], c.range[0], 1e-4);
        EXPECT_NEAR(r[7], c.range[1], 1e-6);
        EXPECT_NEAR(r[8], c.range[2], 1e-4);
    }
}

// The files of a job opened through the dialog, from another folder than the working one,
// are shown from the folder of the open file.
TEST_F(ParditTest, TheViewCommandsShowTheFilesBesideTheOpenFile) {
    fs::create_directories(dir_ / "job");
    copy_files(source_root / "examples" / "korvcon", dir_ / "job");
    std::ofstream(dir_ / "job" / "garnet.out") << "listing\n";
    ASSERT_EQ(run(command(cmd_open) + "file @/job/garnet.pcr\n" + command(cmd_input_control_file_pcr) + "close 1\n" + command(cmd_general_output_file_out) + "close 1\nclose\n"), 0) << screen_;
    std::vector<std::string> shown;
    for (const std::string& l : calls("WEditFile")) shown.push_back(text_arg(l, "filename"));
    EXPECT_EQ(shown, (std::vector<std::string>{(dir_ / "job" / "garnet.pcr").string(), (dir_ / "job" / "garnet.out").string()}));
}

// Folders and commands longer than the old records: the engine named in the settings by a
// path of more than 200 characters, with a blank and a letter beyond ASCII in it, is started
// whole, and the help pages of a suite folder of that length are found.
TEST_F(ParditTest, LongFolderNamesInTheSettingsAndTheSuiteFolderAreHeldWhole) {
    const fs::path deep = dir_ / (std::string(90, 'a') + " caf\xc3\xa9") / std::string(90, 'b');
    fs::create_directories(deep / "pardit_htman");
    const fs::path engine = deep / "engine.sh";
    std::ofstream(engine) << "#!/bin/sh\necho \"$@\" > ran.txt\n";
    fs::permissions(engine, fs::perms::owner_all);
    fs::copy_file(source_root / "data" / "pardit_htman" / "dialog_main.htm", deep / "pardit_htman" / "dialog_main.htm");
    copy_files(source_root / "examples" / "korvcon", dir_);
    write_settings(dir_, engine.string());
    ASSERT_GT(engine.string().size(), 200u);
    const char* old = std::getenv("KORVANE");
    const std::string kept = old ? old : "";
    setenv("KORVANE", deep.c_str(), 1);
    ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\n" + command(cmd_korvane) + "answer no\nbutton 9\nclose\n"), 0) << screen_;
    if (old) setenv("KORVANE", kept.c_str(), 1);
    else unsetenv("KORVANE");
    const auto runs = calls("IOsCommand");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(text_arg(runs[0], "command").rfind("\"" + engine.string() + "\" garnet", 0), 0u) << runs[0];
    EXPECT_EQ(int_arg(runs[0], "status"), 0) << runs[0];
    EXPECT_EQ(contents(dir_ / "ran.txt"), "garnet\n");
    const auto help = calls("WHelpFile");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_NE(help[0].find((deep / "pardit_htman" / "dialog_main.htm").string()), std::string::npos) << help[0];
    // The settings written at the end keep the engine whole.
    EXPECT_NE(contents(dir_ / ".qvt" / "pardit.set").find("Korvane = " + engine.string() + "\n"), std::string::npos);
}

TEST_F(ParditTest, HelpPagesOfThePagesAreShippedAndAMissingOneIsNamedByTheKit) {
    // Every page that the shell names is in the suite's folder of help pages.
    const std::regex page_name(R"re("((dialog_[a-z0-9_]+|index)\.htm)")re");
    int named = 0;
    // The shell's pages and the refinement pages alike.
    for (const char* folder : {"shell", "pages"})
        for (const auto& e : fs::directory_iterator(source_root / "programs" / "pardit" / folder)) {
            if (e.path().extension() != ".cpp") continue;
            const std::string text = contents(e.path());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), page_name); it != std::sregex_iterator(); ++it) {
                ++named;
                EXPECT_TRUE(fs::exists(source_root / "data" / "pardit_htman" / (*it)[1].str())) << (*it)[1];
            }
        }
    EXPECT_GE(named, 30);
    const char* old = std::getenv("KORVANE");
    const std::string kept = old ? old : "";
    setenv("KORVANE", (source_root / "data").c_str(), 1);
    ASSERT_EQ(run("button 9\n" + command(cmd_manual) + "close\n"), 0) << screen_;
    const auto shown = calls("WHelpFile");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("/data/pardit_htman/dialog_main.htm"), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("/data/pardit_htman/index.htm"), std::string::npos) << shown[1];
    setenv("KORVANE", (dir_ / "nowhere").c_str(), 1);
    ASSERT_EQ(run("button 9\nclose\n"), 0) << screen_;
    // A page that is not there is the kit's to name.
    EXPECT_EQ(calls("WHelpFile").size(), 1u);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("dialog_main.htm is not there"), std::string::npos) << boxes()[0];
    // Without KORVANE the help folder stands at the root of the file system.
    unsetenv("KORVANE");
    ASSERT_EQ(run("button 9\nclose\n"), 0) << screen_;
    const auto root_page = calls("WHelpFile");
    ASSERT_EQ(root_page.size(), 1u);
    EXPECT_EQ(text_arg(root_page[0], "filename"), "/pardit_htman/dialog_main.htm") << root_page[0];
    if (old) setenv("KORVANE", kept.c_str(), 1);
    else unsetenv("KORVANE");
}

}  // namespace

// The background-type and excluded-regions sub-pages report their field changes while
// they are open and leave the reports switched off when they close, by OK or by Cancel.
TEST_F(ParditTest, TheBackgroundAndExcludedRegionsSubPagesSwitchFieldChangesOffWhenTheyClose) {
    copy_files(source_root / "examples" / "korvcon", dir_);
    struct Case {
        const char* events;
        int dialog;
    } cases[] = {{"button 1133\nbutton 1\n", 118}, {"button 1133\nbutton 2\n", 118},
                 {"button 1134\nbutton 1\n", 119}, {"button 1134\nbutton 2\n", 119}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1004\n" + c.events + "button 2\n" + command(cmd_exit)), 0)
            << screen_;
        // The field-change switches from the sub-page's loading on: on, then off after its unloading.
        std::vector<int> switched;
        bool inside = false, unloaded = false;
        for (const std::string& l : journal_) {
            if (l == "WDialogLoad dialog=" + std::to_string(c.dialog) || l.rfind("WDialogLoad dialog=" + std::to_string(c.dialog) + " ", 0) == 0)
                inside = true;
            if (inside && l.rfind("WDialogUnload dialog=" + std::to_string(c.dialog), 0) == 0) unloaded = true;
            if (inside && l.rfind("WMessageEnable kind=10 ", 0) == 0) {
                switched.push_back(odx_test::int_arg(l, "value"));
                if (unloaded) break;
            }
        }
        EXPECT_TRUE(unloaded);
        EXPECT_EQ(switched, (std::vector<int>{1, 0}));
    }
}
