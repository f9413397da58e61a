// Buffer files in sessions of the built Zentrel: the list of the loaded data profiles
// written (an existing file only after the question) and read back into the store, and a
// buffer file named without its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class BufferFileSession : public odx_test::Window_Session_Test {
  protected:
    BufferFileSession() : Window_Session_Test(ZENTREL_PATH) {}
    void SetUp() override {
        Window_Session_Test::SetUp();
        const fs::path data =
            fs::path(EXAMPLES_DIR) / ".." / "programs" / "kelpaz" / "tests" / "data" / "synth_cw.xys";
        for (const char* n : {"a.xys", "b.xys"}) fs::copy_file(data, dir_ / n);
    }
    int session(const std::string& body) {
        return run_with_environment(body + "command 40005\n", "HOME='" + dir_.string() + "' ");
    }
    // The boxes of the session that report an error.
    std::vector<std::string> error_boxes() const {
        std::vector<std::string> e;
        for (const std::string& b : boxes())
            if (b.find("ERROR") != std::string::npos || b.find("Unable") != std::string::npos) e.push_back(b);
        return e;
    }
};

TEST_F(BufferFileSession, SavedListIsAskedBeforeOverwritingAndReadsBack) {
    std::ofstream(dir_ / "list.buf") << "kept\n";
    const std::string body =
        "command 40014\nfile @/a.xys\ncommand 40014\nfile @/b.xys\n"
        "command 40009\nfile @/list.buf\nanswer no\n"
        "command 40009\nfile @/list.buf\nanswer yes\n"
        // The list read back (free format of XY files), then the four profiles listed again.
        "command 40015\nfile @/list.buf\nfield 1010 1\nbutton 1\n"
        "command 40009\nfile @/again.buf\n";
    ASSERT_EQ(session(body), 0) << screen_;
    EXPECT_TRUE(error_boxes().empty()) << error_boxes().front();
    int asked = 0;
    for (const std::string& b : boxes())
        if (b == "Over Write BUF file?: The file exist,\rDo you want overwrite it?") ++asked;
    EXPECT_EQ(asked, 2);
    const std::string a = dir_.string() + "/a.xys\n", b = dir_.string() + "/b.xys\n";
    EXPECT_EQ(file_text(dir_ / "list.buf"), a + b);
    EXPECT_EQ(file_text(dir_ / "again.buf"), a + b + a + b);
}

// The show dialog stands semi-modeless, but "Save Buffer file..." still comes from the main
// menu while it is open; other commands of the main window wait.
TEST_F(BufferFileSession, TheShowDialogLetsTheBufferFileBeSavedWhileItIsOpen) {
    const std::string body =
        "command 40014\nfile @/a.xys\ncommand 40014\nfile @/b.xys\n"
        "command 40023\ncommand 40102\ncommand 40009\nfile @/shown.buf\nbutton 2\n";
    ASSERT_EQ(session(body), 0) << screen_;
    EXPECT_TRUE(error_boxes().empty()) << error_boxes().front();
    EXPECT_EQ(file_text(dir_ / "shown.buf"), dir_.string() + "/a.xys\n" + dir_.string() + "/b.xys\n");
    EXPECT_EQ(calls("WMessageDrop").size(), 1u) << "the copy command waits";
}

TEST_F(BufferFileSession, BufferNamedWithoutItsFolderReadsItsEntriesBesideIt) {
    std::ofstream(dir_ / "rel.buf") << "TITLE  series\na.xys\n/b.xys\n";
    const std::string body =
        "command 40015\nfile rel.buf\nfield 1010 1\nbutton 1\n"
        "command 40009\nfile @/out.buf\n";
    ASSERT_EQ(session(body), 0) << screen_;
    EXPECT_TRUE(error_boxes().empty()) << error_boxes().front();
    // Entries without a folder keep none, and are written back as the buffer's own.
    EXPECT_EQ(file_text(dir_ / "out.buf"), "/a.xys\n/b.xys\n");
}

TEST_F(BufferFileSession, AMissingBufferFileIsAskedForAndThenNotRead) {
    // Cancel ends at the question; OK goes on to the format and the failed opening, and the
    // name still heads the recent files.
    const std::string body =
        "command 40015\nfile @/missing.buf\nanswer cancel\n"
        "command 40015\nfile @/missing.buf\nanswer ok\nfield 1010 1\nbutton 1\n";
    ASSERT_EQ(session(body), 0) << screen_;
    std::vector<std::string> seen;
    for (const std::string& b : boxes())
        if (b.find("doesn't") != std::string::npos || b.find("buffer") != std::string::npos)
            seen.push_back(b);
    EXPECT_EQ(seen, (std::vector<std::string>{"File doesn't exist: File doesn't exist...",
                                              "File doesn't exist: File doesn't exist...",
                                              "Error Message: Unable to read buffer file "}));
    EXPECT_EQ(odx_test::trim(odx_test::lines_of(file_text(dir_ / "zentrel.mlf")).at(0)),
              dir_.string() + "/missing.buf");
}

// A COMMENT line of the header names the plot of several profiles: its columns 9 to 58,
// kept in the preferences saved afterwards (line 31 of the file).
TEST_F(BufferFileSession, TheCommentLineTitlesThePlotOfSeveralProfiles) {
    std::ofstream(dir_ / "titled.buf") << "! two runs\nCOMMENT Series at 300 K\na.xys\nb.xys\n";
    const std::string body = "command 40015\nfile @/titled.buf\nfield 1010 1\nbutton 1\n"
                             "command 40033\nbutton 1076\nbutton 2\n";
    ASSERT_EQ(session(body), 0) << screen_;
    EXPECT_TRUE(error_boxes().empty()) << error_boxes().front();
    const std::vector<std::string> pref = odx_test::lines_of(file_text(dir_ / ".qvt" / "zentr050.set"));
    ASSERT_GT(pref.size(), 30u);
    EXPECT_EQ(odx_test::trim(pref[30]), "Series at 300 K");
}

}  // namespace
