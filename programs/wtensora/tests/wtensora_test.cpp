// End-to-end tests of wtensora: the built front end in a folder of its own, with the built
// Tensora on PATH, driven by a script of events on the headless backend (and on FLTK under
// Xvfb); the input files it writes, Tensora's reading of them and the journal.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"
#include "wtensora_ids.h"
#include "wtensora_resources.h"

namespace {

namespace fs = std::filesystem;
using odx_test::int_arg;
using odx_test::lines_of;
using odx_test::text_arg;
using odx_test::tool_exists;
using namespace wtensora_ids;

std::string contents(const fs::path& p) { return odx_test::file_text(p.string()); }

// The script line of a command of the menus and the toolbar.
std::string command(int id) { return "command " + std::to_string(id) + "\n"; }

class WtensoraTest : public odx_test::Window_Session_Test {
protected:
    WtensoraTest() : Window_Session_Test(WTENSORA_PATH) {}

    int session(const std::string& script, const std::string& args = "", const std::string& backend = "headless") {
        return run_with_environment(script, "-u KORVANE PATH='" + std::string(TENSORA_DIR) + ":/usr/bin:/bin' ", args,
                                    backend);
    }
};

// The Mn site of LaMnO3 at k = 0, typed into the form.
const std::string Lamno3_Form =
    "field 1002 pnma_gamma_mn\n"
    "field 1004 LaMnO3: Mn site at k=0\n"
    "field 1006 P n m a\n"
    "field 1007 1 1 0\n"
    "field 1007 1 2 0\n"
    "field 1007 1 3 0\n"
    "field 1012 GM\n"
    "field 1016 1\n"
    "field 1027 0\n"
    "field 1020 1\n"
    "field 1013 1 1 Mn\n"
    "field 1013 1 2 0.0\n"
    "field 1013 1 3 0.0\n"
    "field 1013 1 4 0.5\n";

TEST_F(WtensoraTest, TheFormWritesTensorasInputRunsItAndShowsItsListing) {
    ASSERT_EQ(session(Lamno3_Form + command(cmd_run) + "close 1\n"), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    EXPECT_EQ(contents(dir_ / "pnma_gamma_mn.smb"),
              "TITLE LaMnO3: Mn site at k=0\n"
              "SPGR  P n m a\n"
              "KVEC   0.0000  0.0000  0.0000 GM\n"
              "BASIR AXIAL\n"
              "ATOM Mn   Mn    0.00000  0.00000  0.50000\n");
    // Tensora ran hidden and waited for on the code, and wrote the block file it writes
    // for the hand-written input of the same site.
    const auto runs = calls("IOsCommand");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(text_arg(runs[0], "command"), "tensora pnma_gamma_mn");
    EXPECT_EQ(int_arg(runs[0], "mode"), 3);
    EXPECT_EQ(int_arg(runs[0], "status"), 0);
    EXPECT_EQ(contents(dir_ / "pnma_gamma_mn.kv"), contents(fs::path(TENSORA_DATA) / "pnma_gamma_mn_expected.kv"));
    ASSERT_EQ(calls("WindowOpenChild").size(), 1u);
    EXPECT_EQ(text_arg(calls("WindowOpenChild")[0], "title"), "Tensora Text Editor");
    EXPECT_EQ(text_arg(calls("WEditFile").at(0), "filename"), "pnma_gamma_mn.tsr");
    EXPECT_GT(contents(dir_ / "pnma_gamma_mn.tsr").size(), 1000u);
    EXPECT_EQ(calls("WindowCloseChild").size(), 1u);
}

// A form filled in without touching the vector kind or the output options keeps the
// states it opened with: polar vectors (no AXIAL) and short output.
TEST_F(WtensoraTest, AFormLeftAsItOpenedWritesPolarVectorsAndShortOutput) {
    ASSERT_EQ(session("field 1002 p1\nfield 1004 P1 cell\nfield 1006 P 1\nfield 1007 1 1 0\nfield 1007 1 2 0\n"
                      "field 1007 1 3 0\nfield 1012 gm\nfield 1020 1\nfield 1013 1 1 Fe\nfield 1013 1 2 0.1\n"
                      "field 1013 1 3 0.2\nfield 1013 1 4 0.3\n" + command(cmd_save) + command(cmd_exit)),
              0)
        << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    EXPECT_EQ(contents(dir_ / "p1.smb"),
              "TITLE P1 cell\n"
              "SHORT_OUTPUT\n"
              "SPGR  P 1\n"
              "KVEC   0.0000  0.0000  0.0000 GM\n"
              "BASIR\n"
              "ATOM Fe   Fe    0.10000  0.20000  0.30000\n");
}

TEST_F(WtensoraTest, AnEmptyFormReportsEachMissingInputAndNeitherWritesNorRuns) {
    ASSERT_EQ(session(command(cmd_run) +
                      "field 1020 2\nfield 1002 x\nfield 1006 P 1\nfield 1007 1 1 0\nfield 1007 1 2 0\n"
                      "field 1007 1 3 0\nfield 1012 gm\n" + command(cmd_save)),
              0)
        << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Error Message: Codefil isn't defined, please enter a code for files!",
                           "Error Message: Space Group isn't defined", "Error Message: K-Vector isn't defined",
                           "Error Message: Brillouin zone isn't defined",
                           "Error Message: Maybe some cells on Atoms informations aren't defined"}));
    EXPECT_TRUE(calls("IOsCommand").empty());
    EXPECT_FALSE(fs::exists(dir_ / "x.smb"));
    // The spinner gave the grid two labelled rows.
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WGridRows field=1013 rows=2"), journal_.end());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WGridLabelRow field=1013 row=2 text=\"Atom #           2\""), journal_.end());
}

// The atom rows follow a change of the atom spinner and of nothing else: after New the grid
// keeps its five rows while another field changes; the spinner at 0 gives it three.
TEST_F(WtensoraTest, OnlyAChangeOfTheAtomSpinnerSetsTheAtomRows) {
    struct Case {
        std::string after_new;
        int rows;  // of the last WGridRows of the atom grid
    } cases[] = {{"field 1004 another title\n", 5},
                 {"field 1006 P 1\nfocus 1004 1006\n", 5},
                 {"field 1020 0\n", 3},
                 {"focus 1020 1004\n", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after_new);
        ASSERT_EQ(session("field 1020 5\n" + command(cmd_new) + c.after_new + "close\n"), 0) << screen_;
        std::vector<std::string> rows;
        for (const auto& l : calls("WGridRows"))
            if (int_arg(l, "field") == 1013) rows.push_back(l);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(int_arg(rows.back(), "rows"), c.rows) << rows.back();
    }
}

// The menu bar: File (New, Open..., a line, Save, Save as ..., a line, Exit), Run, Results
// (TSR Files, KV Files), Help, Exit.
TEST(WtensoraMenu, TheFileMenuHasItsSeparators) {
    // The texts as the program embeds them, with their images.
    const gui::Resource_Set s = gui::parse_resources(gui::resources::wtensora(), "wtensora.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults.front();
    const auto menu = std::find_if(s.menus.begin(), s.menus.end(), [](const auto& m) { return m.first == 30001; });
    ASSERT_NE(menu, s.menus.end());
    std::vector<std::string> bar;
    for (const gui::Menu_Item& it : menu->second) bar.push_back(it.text);
    EXPECT_EQ(bar, (std::vector<std::string>{"File", "Run", "Results", "Help", "Exit"}));
    std::vector<std::string> file;
    for (const gui::Menu_Item& it : menu->second.at(0).popup) file.push_back(it.text + (it.divider_after ? " |" : ""));
    EXPECT_EQ(file, (std::vector<std::string>{"New", "Open... |", "Save", "Save as ... |", "Exit"}));
}

// One toolbar: New, Open, Save, Save as, a gap, Run, View results, a gap, Help, Edit current
// input file, a gap, Exit; each button with its tooltip.
TEST(WtensoraMenu, TheToolbarHoldsEveryButtonInItsGroups) {
    // The texts as the program embeds them, with their images.
    const gui::Resource_Set s = gui::parse_resources(gui::resources::wtensora(), "wtensora.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults.front();
    ASSERT_EQ(s.toolbars.size(), 1u);
    EXPECT_EQ(s.toolbars[0].first, 30101);
    std::vector<std::string> buttons;
    for (const auto& b : s.toolbars[0].second) buttons.push_back((b.gap_before ? "| " : "") + std::to_string(b.id));
    EXPECT_EQ(buttons, (std::vector<std::string>{"40005", "40006", "40008", "40009", "| 40002", "40012", "| 40003", "40102",
                                                 "| 40004"}));
    std::vector<std::string> shown;
    for (const auto& b : s.toolbars[0].second) shown.push_back(b.tooltip);
    EXPECT_EQ(shown, (std::vector<std::string>{"New Data", "Open File", "Save data on File", "Save Data File as...",
                                               "Run Tensora program", "View results of Tensora calculations", "Help",
                                               "Edit current input file", "Quit of program"}));
    std::vector<std::string> hints;
    for (const auto& b : s.toolbars[0].second) hints.push_back(b.hint);
    EXPECT_EQ(hints, (std::vector<std::string>{"New Data", "Open file", "Save data", "Save data as...", "Run Calculations",
                                               "View Calculations", "Help", "", "Quit of the Program"}));
    // Every button shows its own 16 x 16 square of the toolbar's strip.
    const gui::Raster* strip = nullptr;
    for (const auto& [id, raster] : s.bitmaps)
        if (id == 30101) strip = &raster;
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->width, 16 * 9);
    EXPECT_EQ(strip->height, 16);
    int square = 0;
    for (const auto& b : s.toolbars[0].second) {
        EXPECT_EQ(b.bitmap, 30101) << b.id;
        EXPECT_EQ(b.picture, square++) << b.id;
        EXPECT_EQ(b.picture_size, 16) << b.id;
    }
}

// The k-vector grid: one row of three real cells without column titles (its row label
// names it); the atom grid's columns carry theirs.
TEST(WtensoraForm, TheKVectorGridHasNoColumnTitlesAndASymbolTakesFourCharacters) {
    // The texts as the program embeds them, with their images.
    const gui::Resource_Set s = gui::parse_resources(gui::resources::wtensora(), "wtensora.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults.front();
    std::map<int, const gui::Field_Template*> grids;
    for (const gui::Dialog_Template& d : s.dialogs)
        if (d.id == 101)
            for (const gui::Field_Template& f : d.fields)
                if (f.kind == gui::Field_Kind::Grid) grids[f.id] = &f;
    ASSERT_TRUE(grids.count(1007) && grids.count(1013));
    EXPECT_EQ(grids[1007]->options, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(grids[1007]->column_kinds, (std::vector<gui::Cell_Kind>{gui::Cell_Kind::Real, gui::Cell_Kind::Real, gui::Cell_Kind::Real}));
    EXPECT_EQ(grids[1013]->options, (std::vector<std::string>{"Symbol", "x/a", "y/a", "z/a"}));
    // An atom's symbol takes at most four characters from the keyboard.
    EXPECT_EQ(grids[1013]->cell_limit, 4);
}

// The form opens with its banner, the picture 1024 of the program's resources.
TEST(WtensoraForm, TheFormBeginsWithItsBanner) {
    const gui::Resource_Set s = gui::parse_resources(gui::resources::wtensora(), "wtensora.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults.front();
    const gui::Dialog_Template* form = nullptr;
    for (const gui::Dialog_Template& d : s.dialogs)
        if (d.id == 101) form = &d;
    ASSERT_NE(form, nullptr);
    ASSERT_FALSE(form->fields.empty());
    const gui::Field_Template& banner = form->fields.front();
    EXPECT_EQ(banner.kind, gui::Field_Kind::Picture);
    EXPECT_EQ(banner.id, 1024);
    const auto image = std::find_if(s.bitmaps.begin(), s.bitmaps.end(), [&](const auto& b) { return b.first == banner.bitmap; });
    ASSERT_NE(image, s.bitmaps.end());
    EXPECT_EQ(image->second.width, 552);
    EXPECT_EQ(image->second.height, 96);
}

// The form as its resource gives it: 382 x 299 dialog units in MS Sans Serif 8, each
// control at its place and size, the grids' row labels 60 units wide, and the states the
// form shows until a file is read: polar vectors, short output, the atom grid greyed with
// its first three rows named.
TEST(WtensoraForm, TheFormCarriesItsPlacesSizesAndInitialStates) {
    const gui::Resource_Set s = gui::parse_resources(gui::resources::wtensora(), "wtensora.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults.front();
    const gui::Dialog_Template* form = nullptr;
    for (const gui::Dialog_Template& d : s.dialogs)
        if (d.id == 101) form = &d;
    ASSERT_NE(form, nullptr);
    auto px = [](double units, double per) { return static_cast<int>(std::lround(units * per)); };
    EXPECT_EQ(form->width, px(382, gui::dlu_x_pixels));
    EXPECT_EQ(form->height, px(299, gui::dlu_y_pixels));
    EXPECT_EQ(form->font_size, 8);
    std::map<int, const gui::Field_Template*> fields;
    for (const gui::Field_Template& f : form->fields)
        if (f.id > 0) fields[f.id] = &f;
    struct Place {
        int id, x, y, w, h;
    };
    for (const Place& p : std::vector<Place>{
             {1024, 6, 8, 368, 60},   {1001, 20, 80, 64, 12},   {1002, 92, 80, 80, 12},   {1021, 20, 100, 64, 10},
             {1022, 92, 96, 218, 14}, {1023, 322, 96, 40, 14},  {1018, 16, 120, 348, 171}, {1003, 32, 133, 18, 10},
             {1004, 52, 132, 298, 12}, {1005, 32, 148, 106, 16}, {1006, 146, 148, 206, 16}, {1007, 32, 172, 204, 15},
             {1011, 254, 172, 66, 11}, {1012, 324, 172, 30, 12}, {1015, 19, 196, 60, 12},  {1016, 80, 196, 60, 12},
             {1025, 148, 196, 94, 12}, {1028, 248, 196, 110, 12}, {1019, 32, 218, 58, 10}, {1020, 92, 216, 30, 12},
             {1026, 149, 216, 80, 12}, {1017, 242, 216, 80, 12}, {1013, 33, 232, 254, 52}, {1027, 305, 255, 58, 11}}) {
        ASSERT_TRUE(fields.count(p.id)) << p.id;
        const gui::Field_Template& f = *fields[p.id];
        EXPECT_EQ(f.x, px(p.x, gui::dlu_x_pixels)) << p.id;
        EXPECT_EQ(f.y, px(p.y, gui::dlu_y_pixels)) << p.id;
        EXPECT_EQ(f.width, px(p.w, gui::dlu_x_pixels)) << p.id;
        EXPECT_EQ(f.height, px(p.h, gui::dlu_y_pixels)) << p.id;
    }
    for (int id : {1015, 1027}) EXPECT_TRUE(fields[id]->initially_checked) << id;
    for (int id : {1016, 1017, 1025, 1026, 1028}) EXPECT_FALSE(fields[id]->initially_checked) << id;
    EXPECT_TRUE(fields[1013]->initially_disabled);
    EXPECT_FALSE(fields[1007]->initially_disabled);
    for (int id : {1007, 1013}) EXPECT_EQ(fields[id]->label_width, px(60, gui::dlu_x_pixels)) << id;
    EXPECT_EQ(fields[1007]->row_labels, std::vector<std::string>{"K-Vector"});
    EXPECT_EQ(fields[1013]->row_labels, (std::vector<std::string>{"Atom #1", "Atom #2", "Atom #3"}));
    EXPECT_EQ(fields[1013]->rows, 24);
}

// The Brillouin-zone label takes two characters, in capitals, as they are typed.
TEST(WtensoraForm, TheZoneLabelTakesTwoCapitals) {
    // The texts as the program embeds them, with their images.
    const gui::Resource_Set s = gui::parse_resources(gui::resources::wtensora(), "wtensora.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults.front();
    const gui::Field_Template* zone = nullptr;
    for (const gui::Dialog_Template& d : s.dialogs)
        if (d.id == 101)
            for (const gui::Field_Template& f : d.fields)
                if (f.id == 1012) zone = &f;
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(gui::detail::typed_text(*zone, "gmx"), "GM");
}

// The status bar's first part shows the hint of the menu item the pointer rests on (of the
// toolbar button for the command of the toolbar alone), and nothing once the menu has closed;
// on both backends alike.
TEST_F(WtensoraTest, TheStatusBarShowsTheHintOfTheHighlightedMenuItem) {
    const std::vector<std::pair<int, std::string>> hints{
        {40005, "New Data"},          {40006, "Open file"},
        {40008, "Save data"},         {40009, "Save data as..."},
        {40011, "Exit of the  program"}, {40002, "Run Calculations"},
        {40007, "View a TSR extension files"}, {40010, "View a KV extenxion files"},
        {40003, "Help"},              {40004, "Quit of the Program"},
        {40012, "View Calculations"},
    };
    std::string script;
    for (const auto& h : hints) script += "highlight " + std::to_string(h.first) + "\n";
    script += "highlight 0\n" + command(cmd_exit);
    ASSERT_EQ(session(script), 0) << screen_;
    std::vector<std::pair<int, std::string>> shown;
    for (const std::string& l : calls("WMenuHighlight")) shown.emplace_back(int_arg(l, "item"), text_arg(l, "hint"));
    std::vector<std::pair<int, std::string>> expected = hints;
    expected.emplace_back(0, "");
    EXPECT_EQ(shown, expected);
    const std::vector<std::string> headless = journal_;
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    use("fbk");
    ASSERT_EQ(session(script, "", "fltk"), 0) << screen_;
    expect_same_journal(headless, journal_);
}

TEST_F(WtensoraTest, SublatticesAndGeneratorsAreWrittenAndReadBackIntoTheForm) {
    const std::string form =
        "field 1002 fe2o\n"
        "field 1004 Two sublattices\n"
        "field 1006 x,y,z;-x,y+1/2,-z\n"
        "field 1007 1 1 0.5\n"
        "field 1007 1 2 0\n"
        "field 1007 1 3 0.5\n"
        "field 1012 x\n"
        "field 1017 1\n"
        "field 1026 1\n"
        "field 1020 3\n"
        "field 1013 1 1 Fe_1\nfield 1013 1 2 0.1\nfield 1013 1 3 0.2\nfield 1013 1 4 0.3\n"
        "field 1013 2 1 Fe_2\nfield 1013 2 2 0.9\nfield 1013 2 3 0.8\nfield 1013 2 4 0.7\n"
        "field 1013 3 1 O_1\nfield 1013 3 2 0.25\nfield 1013 3 3 0\nfield 1013 3 4 0\n" +
        command(cmd_save) + command(cmd_new) + command(cmd_open) + "file @/fe2o.smb\n";
    ASSERT_EQ(session(form), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const std::string written = contents(dir_ / "fe2o.smb");
    EXPECT_EQ(written,
              "TITLE Two sublattices\n"
              "SHORT_OUTPUT\n"
              "GEN  x,y,z;-x,y+1/2,-z\n"
              "KVEC   0.5000  0.0000  0.5000 X \n"
              "BASIR CEL\n"
              "SUBL Fe       2\n"
              "At     0.10000  0.20000  0.30000\n"
              "At     0.90000  0.80000  0.70000\n"
              "SUBL O        1\n"
              "At     0.25000  0.00000  0.00000\n");
    // Opened again: the form shows what was written, the positions named after their sublattice.
    const auto t = last_texts();
    EXPECT_EQ(t.at(1002), "fe2o");
    EXPECT_EQ(t.at(1006), "x,y,z;-x,y+1/2,-z");
    EXPECT_EQ(t.at(1012), "X");
    // the working directory shows the folder the program works in
    EXPECT_EQ(fs::path(t.at(1022)), fs::canonical(dir_));
    std::vector<std::string> symbols;
    for (const std::string& l : calls("WGridPutCellString"))
        if (int_arg(l, "field") == 1013 && int_arg(l, "column") == 1) symbols.push_back(text_arg(l, "text"));
    EXPECT_EQ(symbols, (std::vector<std::string>{"Fe_1", "Fe_2", "O_1"}));
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutCheckBox field=1017 value=1"), journal_.end());
}

// An input file read into the form sets Short Output, with or without its SHORT_OUTPUT line:
// the run of the form writes the short listing, where Tensora on the file without the line
// writes the whole one.
TEST_F(WtensoraTest, AnOpenedFileSetsShortOutputWithOrWithoutItsLine) {
    const std::string smb = contents(fs::path(EXAMPLES_DIR) / "tensora" / "pnma_gamma_mn.smb");
    ASSERT_EQ(smb.find("SHORT"), std::string::npos);
    const std::string with_line = "TITLE  LaMnO3: Mn site at k=0\nSHORT_OUTPUT\n" + smb.substr(smb.find('\n') + 1);
    const fs::path batch = dir_ / "console";
    fs::create_directories(batch);
    std::ofstream(batch / "long.smb") << smb;
    std::ofstream(batch / "short.smb") << with_line;
    for (const char* code : {"long", "short"}) {
        const std::string command = "cd '" + batch.string() + "' && '" + TENSORA_DIR + "/tensora' " + code + " > screen.txt 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    const std::string long_listing = contents(batch / "long.tsr"), short_listing = contents(batch / "short.tsr");
    ASSERT_GT(lines_of(long_listing).size(), lines_of(short_listing).size());
    const std::regex clock("[0-9]{1,2}:[0-9]{2}:[0-9]{2}|[0-9]{1,2}/[0-9]{1,2}/[0-9]{4}|[0-9]{4}-[0-9]{2}-[0-9]{2}");
    for (const bool with_short : {false, true}) {
        use(with_short ? "short" : "long");
        std::ofstream(dir_ / "pnma_gamma_mn.smb") << (with_short ? with_line : smb);
        ASSERT_EQ(session(command(cmd_open) + "file @/pnma_gamma_mn.smb\n" + command(cmd_run) + "close\n"), 0) << screen_;
        EXPECT_TRUE(boxes().empty()) << boxes().front();
        EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutCheckBox field=1027 value=1"), journal_.end());
        EXPECT_EQ(journal_.end(), std::find(journal_.begin(), journal_.end(), "WDialogPutCheckBox field=1027 value=0"));
        EXPECT_NE(contents(dir_ / "pnma_gamma_mn.smb").find("\nSHORT_OUTPUT\n"), std::string::npos);
        // The listing of the form's run is Tensora's short one, but for the run's date and time.
        const std::string a = std::regex_replace(contents(dir_ / "pnma_gamma_mn.tsr"), clock, "#"),
                          b = std::regex_replace(short_listing, clock, "#");
        EXPECT_EQ(lines_of(a).size(), lines_of(b).size()) << (with_short ? "short" : "long") << " file";
    }
}

// A file without a BASIR line given on the command line shows Axial Vector (the record's
// polar flag starts at 0 and the start-up read keeps it); opened with Open after New it
// shows Polar Vector. The atom rows are labelled "Atom #" and the number as a list write
// puts it.
TEST_F(WtensoraTest, WithoutBasirTheStartUpFileShowsAxialVectorsAndAnOpenedOnePolarOnes) {
    std::ofstream(dir_ / "nobas.smb") << "TITLE no basis line\nSPGR  P 1\nKVEC  0 0 0 GM\nATOM Fe Fe 0.1 0.2 0.3\n";
    // The radio button the form shows last (the dialog's load puts its initial state first).
    auto shown_radio = [&] {
        std::string last;
        for (const std::string& l : calls("WDialogPutRadioButton")) last = l;
        return last;
    };
    ASSERT_EQ(session("", "nobas.smb"), 0) << screen_;
    EXPECT_EQ(shown_radio(), "WDialogPutRadioButton field=1016");
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WGridLabelRow field=1013 row=1 text=\"Atom #           1\""),
              journal_.end());
    use("opened");
    std::ofstream(dir_ / "nobas.smb") << "TITLE no basis line\nSPGR  P 1\nKVEC  0 0 0 GM\n";
    ASSERT_EQ(session(command(cmd_open) + "file @/nobas.smb\n"), 0) << screen_;
    EXPECT_EQ(shown_radio(), "WDialogPutRadioButton field=1015");
}

// The command-line file is its first 250 characters: a name whose "." stands beyond them
// gives no code, so nothing is read and nothing is said.
TEST_F(WtensoraTest, TheCommandLineFileIsItsFirst250Characters) {
    const std::string long_name = std::string(255, 'a') + ".smb";
    ASSERT_EQ(session("", long_name), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
}

// The BASIR line's key is read in any case, its AXIAL and CEL only in capitals, as Tensora
// reads them.
TEST_F(WtensoraTest, TheBasisLineTakesAxialAndCellInCapitalsOnly) {
    const struct {
        const char* line;
        const char* radio;
        int cell;
    } cases[] = {
        {"BASIR AXIAL CEL", "WDialogPutRadioButton field=1016", 1},
        {"basir AXIAL", "WDialogPutRadioButton field=1016", 0},
        {"BASIR axial cel", "WDialogPutRadioButton field=1015", 0},
        {"BASIR CELL", "WDialogPutRadioButton field=1015", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        use(std::string("case") + std::to_string(&c - cases));
        std::ofstream(dir_ / "basis.smb") << "TITLE basis\nSPGR  P 1\nKVEC  0 0 0 GM\n" << c.line
                                            << "\nATOM Fe Fe 0.1 0.2 0.3\n";
        ASSERT_EQ(session("", "basis.smb"), 0) << screen_;
        std::string radio, cell;
        for (const std::string& l : calls("WDialogPutRadioButton")) radio = l;
        for (const std::string& l : calls("WDialogPutCheckBox"))
            if (int_arg(l, "field") == 1017) cell = l;
        EXPECT_EQ(radio, c.radio);
        EXPECT_EQ(cell, "WDialogPutCheckBox field=1017 value=" + std::to_string(c.cell));
    }
}

// The basis functions of a listing <code>.kv: for each representation, its lines of the
// real and imaginary parts of the basis functions, atom by atom (the operator that takes
// the first atom to another may be a different one of the same coset of the site).
std::vector<std::vector<std::string>> basis_functions(const fs::path& kv) {
    std::vector<std::vector<std::string>> blocks;
    for (const std::string& l : lines_of(contents(kv))) {
        if (l.find("Basis functions of Representation") != std::string::npos) {
            blocks.emplace_back();
        } else if (!blocks.empty() && (l.rfind("BASR", 0) == 0 || l.rfind("BASI", 0) == 0)) blocks.back().push_back(l);
    }
    return blocks;
}

// Each representation of Tensora's own run has one of the database run whose basis functions
// begin with its own: those of the first arm of the star (the full group's representation
// adds those of the other arms).
void expect_same_first_arm_functions(const std::vector<std::vector<std::string>>& own,
                                     std::vector<std::vector<std::string>> pir, const std::string& name) {
    ASSERT_EQ(own.size(), pir.size()) << name;
    for (const auto& o : own) {
        auto match = std::find_if(pir.begin(), pir.end(), [&](const std::vector<std::string>& p) {
            if (p.size() != o.size()) return false;
            for (std::size_t i = 0; i < o.size(); ++i)
                if (p[i].compare(0, o[i].size(), o[i]) != 0) return false;
            return true;
        });
        std::string all;
        for (const auto& p : pir) all += p.front() + "\n";
        ASSERT_NE(match, pir.end()) << name << ": " << o.front() << "\n among\n" << all;
        pir.erase(match);
    }
}

struct Pir_Case {
    const char *code, *group, *k[3], *label, *atom[4];
};

// The block of the full group's representations filled from the database of the source
// tree (KORVANE unset), read by Tensora: the same basis functions as Tensora finds with its
// own representations of the little group.
TEST_F(WtensoraTest, FullPirFillsTheBlockFromTheDatabaseAndTensoraFindsItsOwnBasisFunctions) {
    const Pir_Case cases[] = {
        {"pnma_gm", "P n m a", {"0", "0", "0"}, "GM", {"Mn", "0.0", "0.0", "0.5"}},
        {"pm3m_x", "P m -3 m", {"0.5", "0", "0"}, "X", {"Fe", "0.0", "0.0", "0.0"}},
    };
    for (const Pir_Case& c : cases) {
        std::vector<std::vector<std::string>> found[2];
        for (int pir = 0; pir < 2; ++pir) {
            const std::string code = std::string(c.code) + (pir ? "_pir" : "_own");
            std::string form = "field 1002 " + code + "\nfield 1004 basis functions\nfield 1006 " + c.group + "\n";
            for (int i = 0; i < 3; ++i) form += "field 1007 1 " + std::to_string(i + 1) + " " + c.k[i] + "\n";
            form += std::string("field 1012 ") + c.label + "\nfield 1016 1\nfield 1027 0\nfield 1020 1\n";
            for (int i = 0; i < 4; ++i) form += "field 1013 1 " + std::to_string(i + 1) + " " + c.atom[i] + "\n";
            if (pir) form += "field 1025 1\n";
            ASSERT_EQ(session(form + command(cmd_run) + "close\n"), 0) << screen_;
            EXPECT_TRUE(boxes().empty()) << boxes().front();
            const std::string smb = contents(dir_ / (code + ".smb"));
            EXPECT_EQ(smb.find("FULL_GROUP_IR") != std::string::npos, pir == 1) << smb;
            EXPECT_EQ(smb.find("Warning"), std::string::npos) << smb;
            found[pir] = basis_functions(dir_ / (code + ".kv"));
        }
        ASSERT_FALSE(found[0].empty()) << c.code;
        expect_same_first_arm_functions(found[0], found[1], c.code);
        // with one arm (k = 0) the functions are the same
        if (std::string(c.k[0]) == "0" && std::string(c.k[1]) == "0" && std::string(c.k[2]) == "0") {
            EXPECT_EQ(found[1], found[0]) << c.code;
        }
    }
}

// At a general k the database holds the irrep of the full group too: the block is written,
// with no warning in its place, and Tensora runs on it without a non-integer multiplicity.
// Another arm of the star than the one the database lists matches no entry: the file gets
// the warning line in place of the block, and the rest of the input.
TEST_F(WtensoraTest, FullPirOnAnotherArmThanTheDatabasesWritesTheWarningLine) {
    const std::string form = "field 1002 pm3m_y\nfield 1004 other arm\nfield 1006 P m -3 m\nfield 1007 1 1 0\n"
                             "field 1007 1 2 0.5\nfield 1007 1 3 0\nfield 1012 X\nfield 1020 1\nfield 1013 1 1 Fe\n"
                             "field 1013 1 2 0\nfield 1013 1 3 0\nfield 1013 1 4 0\nfield 1025 1\n";
    ASSERT_EQ(session(form + command(cmd_save)), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    EXPECT_EQ(contents(dir_ / "pm3m_y.smb"),
              "TITLE other arm\n"
              "SHORT_OUTPUT\n"
              "SPGR  P m -3 m\n"
              "! Warning! The writing of the Irreps from the database PIR_data failed! \n"
              "KVEC   0.0000  0.5000  0.0000 X \n"
              "BASIR\n"
              "ATOM Fe   Fe    0.00000  0.00000  0.00000\n");
}

TEST_F(WtensoraTest, FullPirAtAGeneralKFillsTheBlock) {
    std::string form = "field 1002 pnma_general\nfield 1004 general k\nfield 1006 P n m a\n";
    const char* k[3] = {"0.1", "0.2", "0.3"};
    for (int i = 0; i < 3; ++i) form += "field 1007 1 " + std::to_string(i + 1) + " " + k[i] + "\n";
    form += "field 1012 GP\nfield 1016 1\nfield 1027 0\nfield 1020 1\n";
    const char* atom[4] = {"Mn", "0.0", "0.0", "0.5"};
    for (int i = 0; i < 4; ++i) form += "field 1013 1 " + std::to_string(i + 1) + " " + atom[i] + "\n";
    form += "field 1025 1\n";
    ASSERT_EQ(session(form + command(cmd_run) + "close\n"), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const std::string smb = contents(dir_ / "pnma_general.smb");
    EXPECT_NE(smb.find("FULL_GROUP_IR    8   1  8\n"), std::string::npos) << smb;
    EXPECT_EQ(smb.find("Warning"), std::string::npos) << smb;
    const std::string tsr = contents(dir_ / "pnma_general.tsr");
    // Mn on 4b: 4 atoms x 3 components x 8 arms = 8 x 12
    EXPECT_NE(tsr.find(" -> GAMMA(Magnetic):  12 Irep_k( 1)\n"), std::string::npos) << tsr;
}

// On FLTK under Xvfb the same session fills the same block from the database.
TEST_F(WtensoraTest, UnderXvfbTheFullPirBlockIsTheOneOfTheHeadlessSession) {
    const std::string form = Lamno3_Form + "field 1025 1\n" + command(cmd_save) + command(cmd_exit);
    ASSERT_EQ(session(form), 0) << screen_;
    const std::string headless = contents(dir_ / "pnma_gamma_mn.smb");
    EXPECT_NE(headless.find("FULL_GROUP_IR    8   8  1  1  1  1  1  1  1  1\n"), std::string::npos) << headless;
    EXPECT_NE(headless.find("IRREPR#1(1a1):"), std::string::npos) << headless;
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    use("fbk");
    ASSERT_EQ(session(form, "", "fltk"), 0) << screen_;
    EXPECT_EQ(contents(dir_ / "pnma_gamma_mn.smb"), headless);
}

// Without a readable database: a box names the file, the program fails, and neither the
// input file nor a run of Tensora follows.
TEST_F(WtensoraTest, WithoutItsDatabaseTheFullPirOptionWritesNothingAndFails) {
    fs::create_directories(dir_ / "suite");
    fs::create_directories(dir_ / "dirsuite" / "PIR_data.txt");
    for (const std::string suite : {"suite", "dirsuite"}) {
        const int status = run_with_environment(Lamno3_Form + "field 1025 1\n" + command(cmd_run) + "close\n",
                                                "KORVANE='" + (dir_ / suite).string() + "' PATH='" +
                                                    std::string(TENSORA_DIR) + ":/usr/bin:/bin' ");
        EXPECT_EQ(status, 1) << screen_;
        ASSERT_EQ(boxes().size(), 1u) << screen_;
        EXPECT_EQ(boxes()[0], "Error Message: The database of irreducible representations " + (dir_ / suite).string() +
                                  "/PIR_data.txt cannot be read: pnma_gamma_mn.smb is not written");
        EXPECT_FALSE(fs::exists(dir_ / "pnma_gamma_mn.smb"));
        EXPECT_TRUE(calls("IOsCommand").empty());
    }
}

// The form is drawn: a dialog face with white fields and texts in each quarter (a window
// that is not drawn is one plain colour).
void expect_form_drawn(const fs::path& png) {
    gui::Raster r;
    ASSERT_TRUE(gui::read_png(png.string(), r)) << png;
    EXPECT_GT(r.width, 500);
    EXPECT_GT(r.height, 400);
    long dark = 0, white = 0;
    long quarter_ink[4] = {0, 0, 0, 0};
    const std::uint32_t face = r.pixels[static_cast<std::size_t>(r.height / 2) * r.width + 2];
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const std::uint32_t p = r.pixels[static_cast<std::size_t>(y) * r.width + x];
            dark += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 200;
            white += p == 0xFFFFFF;
            quarter_ink[4 * y / r.height] += p != face;
        }
    EXPECT_GT(dark, 2000) << "texts";
    EXPECT_GT(white, static_cast<long>(r.width) * r.height / 20) << "field faces";
    for (long ink : quarter_ink) EXPECT_GT(ink, r.width * 3L);
}

// The listing's editor after a run holds the program until it is closed: a menu command
// given meanwhile is not served (no second editor on the block file), the main window's close
// box closes the editor only, and the form goes on after it (another editor, Save as).
const std::string Viewer_Session = Lamno3_Form + command(cmd_run) + command(cmd_kv_files) +
                                   "close\n"
                                   "field 1004 LaMnO3 after the viewer\n" +
                                   command(cmd_input) + "close 2\n" + command(cmd_save_as) +
                                   "file @/after.smb\n" + command(cmd_exit);

void check_viewer_session(const fs::path& dir, const std::vector<std::string>& journal) {
    EXPECT_NE(contents(dir / "after.smb").find("TITLE LaMnO3 after the viewer"), std::string::npos);
    std::vector<std::string> order;
    for (const std::string& l : journal)
        if (odx_test::call_is(l, "WindowOpenChild") || odx_test::call_is(l, "WindowCloseChild"))
            order.push_back(l.substr(0, l.find(' ')) + " " + std::to_string(int_arg(l, "handle")));
        else if (odx_test::call_is(l, "WSelectFile"))
            order.push_back("save " + fs::path(text_arg(l, "chosen")).filename().string());
        else if (odx_test::call_is(l, "WEditFile"))
            order.push_back("edit " + fs::path(text_arg(l, "filename")).filename().string());
    EXPECT_EQ(order, (std::vector<std::string>{"WindowOpenChild 1", "edit pnma_gamma_mn.tsr", "WindowCloseChild 1",
                                               "WindowOpenChild 2", "edit pnma_gamma_mn.smb", "WindowCloseChild 2",
                                               "save after.smb"}));
}

TEST_F(WtensoraTest, TheEditorHoldsTheProgramUntilItIsClosed) {
    ASSERT_EQ(session(Viewer_Session), 0) << screen_;
    check_viewer_session(dir_, journal_);
    const std::vector<std::string> headless = journal_;
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    use("fbk");
    ASSERT_EQ(session(Viewer_Session, "", "fltk"), 0) << screen_;
    check_viewer_session(dir_, journal_);
    expect_same_journal(headless, journal_);
}

const std::string Fltk_Session =
    "field 1002 pnma_gamma_mn\n"
    "field 1004 LaMnO3: Mn site at k=0\n"
    "field 1006 P n m a\n"
    "field 1012 GM\n"
    "field 1020 1\n"
    "snapshot 0 @/main.png\n" +
    command(cmd_exit);

TEST_F(WtensoraTest, UnderXvfbTheFltkBackendRunsTheSameSessionWithTheSameJournal) {
    ASSERT_EQ(session(Fltk_Session), 0) << screen_;
    std::vector<std::string> headless = journal_;
    expect_form_drawn(dir_ / "main.png");
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    use("fbk");
    ASSERT_EQ(session(Fltk_Session, "", "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    expect_same_journal(headless, fltk);
    expect_form_drawn(dir_ / "main.png");
}

// On a 1024-pixel screen the whole form shows in the window, without a scroll bar across
// it (the window is cut to the screen less the frame's room), on both backends alike.
TEST_F(WtensoraTest, OnAScreenOf1024PixelsTheFormFitsTheWindowWithoutScrolling) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    screen_size_ = "1024x768";
    ASSERT_EQ(session(Fltk_Session), 0) << screen_;
    std::vector<std::string> headless = journal_;
    int form_width = -1;
    for (const std::string& l : calls("WindowClientDialog")) form_width = int_arg(l, "width");
    EXPECT_EQ(form_width, 573) << "382 dialog units of 1.5 pixels";
    EXPECT_LE(form_width, 1024 - gui::screen_frame_margin) << "the form is wider than a 1024-pixel screen allows";
    use("fbk");
    ASSERT_EQ(session(Fltk_Session, "", "fltk"), 0) << screen_;
    expect_same_journal(headless, journal_);
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "main.png").string(), r));
    EXPECT_EQ(r.width, form_width) << "the window does not show the whole form";
    expect_form_drawn(dir_ / "main.png");
}

}  // namespace
