// A session of Zentrel with raw files: a multidetector file opened from the File menu
// (one pattern per cell), a range of numors from the numor-range dialog with the
// retrieval program's instruction file, and the header viewer of two picked numors; the
// same journal on the headless backend and on FLTK.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "numor_fixture.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;
using numor_test::Numor_Writer;
using odx_test::text_arg;

void keep_picture(const fs::path& png, const std::string& name) {
    std::error_code ec;
    fs::create_directories(ZENTREL_PICTURES, ec);
    fs::copy_file(png, fs::path(ZENTREL_PICTURES) / name, fs::copy_options::overwrite_existing, ec);
}

Numor_Writer pwb_run(int numor, int k) {
    Numor_Writer w;
    w.r_block(numor);
    w.a_block(std::string("PWB ") + "    jdoe  " + "12-Mar-19 10:11:12 ");
    w.a_block("Silicon " + std::to_string(k));
    w.s_block();
    auto f = numor_test::zeros(50);
    f[6] = 5.0f;
    f[17] = 2.52f;
    f[45] = 1.5f;
    f[48] = 7.0f;
    w.f_block(f);
    std::vector<int> head(31, 0);
    head[3] = 1;
    head[4] = 1;
    head[8] = 3;
    head[23] = 8;
    for (int i = 24; i < 31; ++i) head[static_cast<std::size_t>(i)] = i + 1;
    w.i_block(head);
    w.f_block({30000, 5000, 42, 20500});
    std::vector<int> counts;
    for (int i = 0; i < 8; ++i) counts.push_back(100 * k + 50 * (i == 4) * k + i);
    w.i_block(counts);
    return w;
}

class RawFilesSession : public odx_test::Window_Session_Test {
protected:
    RawFilesSession() : Window_Session_Test(ZENTREL_PATH) {}
    void SetUp() override {
        Window_Session_Test::SetUp();
        prepare(dir_);
    }
    void prepare(const fs::path& d) {
        // A bank of 50 cells, 40 angles; cell k counts 10 k + a peak at 30 degrees.
        std::ofstream raw(d / "run1.pwe");
        raw << "bank scan\n  lambda : 1.5400\nfree\n";
        for (int k = 1; k <= 50; ++k) raw << 1.0 << ' ';
        raw << '\n';
        for (int k = 1; k <= 50; ++k) raw << 0.1 * (k - 1) << ' ';
        raw << "\n0.3\n100000\n12.5\n295.0\nowner\nfree\nangle counts\n";
        for (int i = 0; i < 40; ++i) {
            const double a = 26.0 + 0.2 * i;
            raw << a;
            for (int k = 1; k <= 50; ++k) raw << ' ' << int(10 * k + 300 * std::exp(-(a - 30.0) * (a - 30.0)));
            raw << " 0\n";
        }
        fs::create_directories(d / "data" / "PWB");
        for (int k = 1; k <= 3; ++k) pwb_run(1000 + k, k).save((d / "data" / "PWB" / ("00100" + std::to_string(k))).string());
    }
    static std::string script() {
        return "command 40157\nfile @/run1.pwe\nbutton 1\nsnapshot 0 @/raw.png\n"
               "command 40211\nfield 1659 @/data/PWB\nfield 1661 1001\nfield 1662 1003\nfield 1667 1\nfield 1679 @\n"
               "button 1\nsnapshot 0 @/numors.png\n"
               "command 40210\nfiles @/data/PWB|001002|001001\nsnapshot 0 @/headers.png\nclose\n"
               "command 40005\n";
    }
};

}  // namespace

TEST_F(RawFilesSession, MultidetectorCellsNumorRangeAndHeaderViewer) {
    ASSERT_EQ(run(script()), 0) << screen_;
    // The instruction file of the retrieval program, and its box.
    std::ifstream in(dir_ / "fetchnum.inp");
    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << [&] {
        std::string t;
        for (const std::string& l : journal_)
            if (l.find("WDialog") != std::string::npos || l.find("WMessageBox") != std::string::npos || l.find("error=") != std::string::npos) t += l + "\n";
        return t;
    }();
    EXPECT_EQ(line, "-ins PWB -dir \"" + (dir_ / "data" / "PWB").string() + "\" -num 1001    1003 -nor 10000.00 -fmt 1");
    bool box = false;
    for (const std::string& b : boxes()) box = box || b.find("Input File for Fetchnum: fetchnum.inp has been created") != std::string::npos;
    EXPECT_TRUE(box);
    // The numors went into the recent files by their full paths, the newest first.
    std::ifstream mlf(dir_ / "zentrel.mlf");
    std::string first;
    ASSERT_TRUE(std::getline(mlf, first)) << screen_;
    EXPECT_NE(first.find("data/PWB/001003"), std::string::npos) << first;
    // The viewer showed the header file of the working folder, removed afterwards.
    const auto edits = calls("WEditFile");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(text_arg(edits[0], "filename"), (dir_ / "headerinfo.tmp").string());
    EXPECT_EQ(edits[0].find("error="), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "headerinfo.tmp"));
    // The raw file was picked in the dialog of the File menu's command, with its filter.
    std::vector<std::string> filters;
    for (const std::string& l : calls("WSelectFile"))
        if (text_arg(l, "title") == "Select RawData file to open") filters.push_back(text_arg(l, "filter"));
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0], "Input RawData File (*.pwe,*.pwh,*.pweo)|*.pwe;*.pwh|");
    // The multidetector plot holds 50 curves, the numor plot 3.
    const auto frames = calls("WBitmapPut");
    gui::Raster raw, numors, headers;
    ASSERT_TRUE(gui::read_png((dir_ / "raw.png").string(), raw));
    ASSERT_TRUE(gui::read_png((dir_ / "numors.png").string(), numors));
    ASSERT_TRUE(gui::read_png((dir_ / "headers.png").string(), headers));
    for (const char* f : {"raw.png", "numors.png", "headers.png"}) keep_picture(dir_ / f, std::string("raw_files_") + f);
    EXPECT_NE(raw.pixels, numors.pixels);
    int sets = 0;
    for (const std::string& l : calls("IPgXYPairs")) sets += 1, (void)l;
    EXPECT_GE(sets, 53) << "50 cells and 3 numors drawn";
}

// A cancelled raw-file dialog does nothing more: the plot of the file opened before is not
// made again (its limits and the toolbar states stay as they are).
TEST_F(RawFilesSession, ACancelledRawFileDialogLeavesThePlotAsItIs) {
    ASSERT_EQ(run("command 40157\nfile @/run1.pwe\nbutton 1\ncommand 40157\ncommand 40005\n"), 0) << screen_;
    std::size_t second_dialog = 0, dialogs = 0;
    for (std::size_t i = 0; i < journal_.size(); ++i)
        if (journal_[i].find("WSelectFile") != std::string::npos && ++dialogs == 2) second_dialog = i;
    ASSERT_EQ(dialogs, 2u);
    std::size_t drawn_before = 0, drawn_after = 0, states_after = 0;
    for (std::size_t i = 0; i < journal_.size(); ++i) {
        const bool xy = journal_[i].find("IPgXYPairs") != std::string::npos;
        (i < second_dialog ? drawn_before : drawn_after) += xy ? 1 : 0;
        if (i > second_dialog && journal_[i].find("WMenuSetState") != std::string::npos) ++states_after;
    }
    EXPECT_GE(drawn_before, 50u) << "the 50 cells of the file opened first";
    EXPECT_EQ(drawn_after, 0u);
    EXPECT_EQ(states_after, 0u);
}

// The instrument of picked numors, for the loader and the header viewer alike: the path
// rule reads the whole path of a single file (a numor right in a folder "data" gives the
// first four characters of its own name, an instrument the readers refuse) and the
// directory of several (no component after "data": the instrument table is asked).
TEST_F(RawFilesSession, ASinglePickedNumorTakesTheInstrumentFromItsWholePath) {
    for (const char* n : {"001002", "001003"})
        fs::copy_file(dir_ / "data" / "PWB" / n, dir_ / "data" / n);
    const struct {
        const char* command;
        const char* pick;
        bool table;
    } cases[] = {{"40212", "file @/data/001002\n", false},
                 {"40212", "files @/data|001002|001003\n", true},
                 {"40210", "file @/data/001002\nclose\n", false},
                 {"40210", "files @/data|001002|001003\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.pick);
        ASSERT_EQ(run(std::string("command ") + c.command + "\n" + c.pick + "command 40005\n"), 0) << screen_;
        bool table = false;
        for (const std::string& l : journal_) table = table || l == "WDialogLoad dialog=180";
        EXPECT_EQ(table, c.table);
        if (!c.table) {
            const auto b = boxes();
            ASSERT_FALSE(b.empty());
            EXPECT_NE(b.back().find("0010"), std::string::npos) << b.back();
        }
        // The viewer shows the headers written before the refused instrument: none.
        if (std::string(c.command) == "40210") {
            EXPECT_EQ(calls("WEditFile").size(), c.table ? 0u : 1u);
        }
    }
}

TEST_F(RawFilesSession, UnderXvfbTheFltkBackendRunsTheRawFilesSessionWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(run(script()), 0) << screen_;
    std::vector<std::string> headless = journal_;
    // A folder name as long as the headless one's: the plot's key holds the numors' paths
    // and is sized to them.
    use("fbk");
    prepare(dir_);
    ASSERT_EQ(run(script(), "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    expect_same_journal(headless, fltk);
    keep_picture(dir_ / "headers.png", "fltk_raw_files_headers.png");
}
