// Common dialogs: several files at once, the colour chooser, an editor that saves, help.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Each test begins on the headless backend with a fresh model and a folder for its files. Answers
// to dialogs are queued as script lines with set_event_script before the kit call that uses them
// up, and the outcome is read afterwards from WInfoDialog, WInfoError, the journal or the files on
// disk. The order matters, since a dialog that finds no line left counts as cancelled.
class Common : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(select_backend("headless"));
        reset_model();
        // Nothing here deletes the folder, so files stay from one test or run to the next;
        // none.dat and manual.pdf have to be missing and must not be written by another test.
        dir_ = fs::current_path() / "common";
        fs::create_directories(dir_);
    }
    fs::path dir_;
};

TEST_F(Common, SeveralFilesComeAsTheFolderAndNulEndedNames) {
    for (const char* n : {"a.dat", "b.dat"}) std::ofstream(dir_ / n) << "x";
    const std::string d = dir_.string();
    ASSERT_TRUE(set_event_script("files " + d + "|a.dat|b.dat\nfiles " + d + "|a.dat\nfiles " + d +
                                 "|a.dat|b.dat\nfiles " + d + "|a.dat|none.dat\n"));
    std::string name;
    WSelectFile("Data|*.dat|", LoadDialog | MultiFile | MustExist, name, "Open");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonOK);
    // The s suffix keeps the text after the first NUL, which a plain literal would lose. A file
    // name beginning with a digit from 0 to 7 would not work in this literal, because \0 and the
    // digit read as one octal escape.
    EXPECT_EQ(name, d + "\0a.dat\0b.dat\0"s);
    EXPECT_EQ(chosen_files(name), (std::vector<std::string>{d + "/a.dat", d + "/b.dat"}));
    WSelectFile("Data|*.dat|", LoadDialog | MultiFile, name, "Open");
    EXPECT_EQ(name, d + "/a.dat");  // one file: its full path
    EXPECT_EQ(chosen_files(name), std::vector<std::string>{d + "/a.dat"});
    // Several files for a dialog of one file, or a missing one, choose nothing.
    WSelectFile("Data|*.dat|", LoadDialog, name, "Open");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonCancel);
    EXPECT_EQ(name, d + "/a.dat");
    // MustExist refuses the whole choice when one file is missing: a.dat exists, none.dat does
    // not.
    WSelectFile("Data|*.dat|", LoadDialog | MultiFile | MustExist, name, "Open");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonCancel);
}

TEST_F(Common, TheColourChooserKeepsTheColourUnlessOneIsChosen) {
    ASSERT_TRUE(set_event_script("colour 255 128 0\ncolour cancel\n"));
    int rgb = 0x102030;
    WSelectColour(rgb);
    // Red is the high byte: 255, 128, 0 become FF, 80, 00.
    EXPECT_EQ(rgb, 0xFF8000);
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonOK);
    WSelectColour(rgb);
    EXPECT_EQ(rgb, 0xFF8000);
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonCancel);
    WSelectColour(rgb);  // no answer left
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonCancel);
    int bad = 0;
    EXPECT_FALSE(set_event_script("colour 1 2\n", &bad));
    EXPECT_EQ(bad, 1);
}

TEST_F(Common, AnEditableEditorSavesWhatTheUserTyped) {
    const fs::path file = dir_ / "run.kvs";
    std::ofstream(file) << "first line\n";
    MainWindowOptions o;
    WindowOpen(o);
    int h = 0;
    WindowOpenChild(h);
    EditFileOptions e;
    e.mode = EditModify;
    // WEditFile takes no window handle; the text goes to the child opened just before.
    WEditFile(file.string(), e);
    // The first space after the handle separates, the rest is text: three spaces in the script
    // leave two in the file. A single WMessage call works through both lines.
    ASSERT_TRUE(set_event_script("edit " + std::to_string(h) + "   indented  text\neditsave " + std::to_string(h) + "\n"));
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "first line\n  indented  text\n");
    // A viewer takes no typing; an unnamed text whose save dialog is left is not saved.
    int v = 0;
    WindowOpenChild(v);
    WEditFile(file.string());
    set_event_script("edit " + std::to_string(v) + " more\n");
    WMessage(type, m);
    EXPECT_EQ(find_window(v)->text, "first line\n  indented  text\n");
    // A blank name gives the window a text without a file, so WEditSave has to ask for one, and no
    // script line is left to answer.
    WEditFile(" ");
    WEditSave(v);
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);
    WEditSave(99);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoWindow);
}

TEST_F(Common, HelpShowsDocumentsByKindAndNamesMissingOnes) {
    std::ofstream(dir_ / "index.htm") << "<html></html>";
    std::ofstream(dir_ / "guide.html") << "<html></html>";
    WHelpFile((dir_ / "index.htm").string());
    EXPECT_FALSE(journal().back().has("error"));
    WHelpFile((dir_ / "guide.chm").string());  // its HTML twin
    EXPECT_EQ(journal().back().arg("document"), (dir_ / "guide.html").string());
    EXPECT_FALSE(journal().back().has("error"));
    WHelpFile((dir_ / "manual.pdf").string());
    EXPECT_EQ(journal().back().call, "WMessageBox");
    EXPECT_NE(journal().back().arg("message").find("manual.pdf"), std::string::npos);
    WHelpFile((dir_ / "notes.doc").string());
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);
}

// A browser set for the help shows HTML documents; blank again, the desktop's opener does.
TEST_F(Common, AHelpBrowserShowsTheHtmlDocuments) {
    std::ofstream(dir_ / "index.html") << "<html></html>";
    std::ofstream(dir_ / "notes.txt") << "notes";
    // Blanks around the command are dropped while its own argument stays.
    WHelpBrowser("  lynx -dump  ");
    WHelpFile((dir_ / "index.html").string());
    EXPECT_EQ(journal().back().arg("browser"), "lynx -dump");
    EXPECT_FALSE(journal().back().has("error"));
    WHelpFile((dir_ / "notes.txt").string());  // not HTML: the desktop's opener
    EXPECT_FALSE(journal().back().has("browser"));
    WHelpBrowser("");
    WHelpFile((dir_ / "index.html").string());
    EXPECT_FALSE(journal().back().has("browser"));
}

}  // namespace
}  // namespace gui
