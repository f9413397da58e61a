/*
 * Tests the windowed messages without a screen: the gui kit records its calls in a journal and
 * keeps a model of its windows, and the tests read box arguments, answers and window text from
 * these. Echoed records go to a file in a directory of the test process and are read back after
 * the unit is closed. The Info Window's handle and open flag are globals that outlive a test, so
 * the fixture resets them each time. A fatal stop is tested both through a throwing handler and in
 * a forked child that really ends.
 */
#include "messages/messages.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "runtime/channels.h"
#include "runtime/system.h"

namespace odx {
namespace {

namespace fs = std::filesystem;

constexpr int echo_unit = 31;

struct Stopped : std::runtime_error {
    int code;
    explicit Stopped(int c) : std::runtime_error("stop"), code(c) {}
};

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::reset_model();
        // A window left open by the previous test is closed here, which clears the two globals but
        // may add a call to the journal; clearing the journal has to come after it.
        Close_Info_Window();
        gui::clear_journal();
        // The process number keeps test processes that run at the same time out of each other's
        // files.
        dir_ = fs::path(::testing::TempDir()) / ("messages_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        echo_path_ = (dir_ / "echo.txt").string();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // its echo file.
        ASSERT_TRUE(rt::open_write(echo_unit, echo_path_).ok());
    }
    void TearDown() override {
        rt::close(echo_unit);
        fs::remove_all(dir_);
        ::unsetenv(gui::journal_variable);
    }
    // Closes the unit first so that the file is complete; anything echoed afterwards is not seen,
    // so call it after the last message.
    std::vector<std::string> echoed() {
        rt::close(echo_unit);
        std::ifstream in(echo_path_);
        std::vector<std::string> lines;
        for (std::string s; std::getline(in, s);) lines.push_back(s);
        return lines;
    }
    // Returns a copy, since the list of calls is local. With no box recorded it gives an empty
    // entry instead of calling back() on an empty vector.
    static gui::Journal_Entry last_box() {
        const auto boxes = gui::journal_calls("WMessageBox");
        return boxes.empty() ? gui::Journal_Entry{} : boxes.back();
    }
    fs::path dir_;
    std::string echo_path_;
};

TEST_F(MessagesTest, InfoBoxKeepsTrailingBlanksAndEchoesThreeRecords) {
    Show_Info("Cell refined   ", echo_unit);
    // Binding the returned temporary to a const reference keeps it alive to the end of the test.
    const auto& box = last_box();
    EXPECT_EQ(box.int_arg("buttons"), 0);
    EXPECT_EQ(box.int_arg("icon"), 4);
    EXPECT_EQ(box.int_arg("default"), 1);
    EXPECT_EQ(box.arg("message"), "Cell refined   ");
    EXPECT_EQ(box.arg("title"), "Information Message");
    // The echo format puts one blank before each record, so a record of one blank reads back as
    // two, and the text, itself prefixed by a blank, starts in the third column. The echo trims
    // the trailing blanks that the box keeps.
    EXPECT_EQ(echoed(), (std::vector<std::string>{"  ", "  Cell refined", "  "}));
}

TEST_F(MessagesTest, WarningBoxAndItsEcho) {
    Show_Warning("Scale factor negative ", echo_unit);
    EXPECT_EQ(last_box().arg("title"), "Warning Message");
    EXPECT_EQ(last_box().int_arg("icon"), 3);
    EXPECT_EQ(echoed(), (std::vector<std::string>{" ****", " **** WARNING: Scale factor negative", " ****"}));
}

TEST_F(MessagesTest, ErrorWithRoutineAndFalseStopWritesFiveRecordsAndReturns) {
    Show_Error("Zero norm of an orbital, nothing is calculated", echo_unit, "Calc_FF", false);
    EXPECT_EQ(last_box().arg("title"), "Error Message");
    EXPECT_EQ(last_box().int_arg("icon"), 3);
    EXPECT_EQ(echoed(), (std::vector<std::string>{" ****", " **** ERROR: Zero norm of an orbital, nothing is calculated",
                                                  " ****", "  ", " **** Subroutine: Calc_FF"}));
}

TEST_F(MessagesTest, ErrorWithStopButNoUnitShowsTheBoxAndGoesOn) {
    // Without a unit Show_Error returns right after the box, before it looks at the routine or the
    // stop flag.
    Show_Error("bad", std::nullopt, "R", true);
    EXPECT_EQ(gui::journal_calls("WMessageBox").size(), 1u);
    EXPECT_TRUE(echoed().empty());
}

TEST_F(MessagesTest, ErrorWithUnitAndStopAsksTheRunTimeToStop) {
    auto previous = rt::set_stop_handler([](int code, std::string_view) { throw Stopped(code); });
    // Stays -1 if Show_Error returns normally, so a missing stop fails the comparison with 1.
    int code = -1;
    try {
        Show_Error("fatal", echo_unit, std::nullopt, true);
    } catch (const Stopped& s) {
        code = s.code;
    }
    rt::set_stop_handler(previous);
    EXPECT_EQ(code, 1);  // a fatal error ends a failed run
    // The stop has flushed (and closed) the channel: the echo is complete.
    EXPECT_EQ(echoed(), (std::vector<std::string>{" ****", " **** ERROR: fatal", " ****", "  ", "",
                                                  " **** The Program Will Stop Here."}));
}

// Without a handler the fatal stop ends the process with status 1: an output that was
// replacing an earlier file leaves that file whole, a new echo file keeps the error records.
TEST_F(MessagesTest, ErrorWithUnitAndStopEndsAFailedRunAndKeepsTheEarlierFiles) {
    const std::string summary = (dir_ / "run.sum").string();
    const std::string log = (dir_ / "run.out").string();
    // The summary must exist beforehand, for the child opens it to be replaced at close; the log
    // is new.
    std::ofstream(summary) << "the good summary of the last run\n";
    // The real stop ends the whole process, so it runs in a child while the parent examines the
    // exit status and the files.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rt::set_stop_handler({});
        // Statuses 3 (a file did not open) and 4 (Show_Error returned) differ from the expected 1,
        // so a failure tells where the child got to. _exit leaves without running the exit
        // handlers inherited from the test program.
        if (!rt::open_write(41, summary, rt::Replace::at_close).ok() || !rt::open_write(42, log).ok()) ::_exit(3);
        rt::write_record(41, "half of a new summary");
        Show_Error("fatal", 42, "Calc", true);
        ::_exit(4);  // never reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit status has a meaning only after a normal exit, not when a signal ended the child.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(summary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "the good summary of the last run\n");
    std::ifstream out(log);
    std::vector<std::string> lines;
    for (std::string l; std::getline(out, l);) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{" ****", " **** ERROR: fatal", " ****", "  ", " **** Subroutine: Calc", "",
                                               " **** The Program Will Stop Here."}));
    // Counts the names that begin with a dot; echo.txt, run.sum and run.out do not, so they leave
    // the count at zero.
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir_)) entries += e.path().filename().string().starts_with(".") ? 1 : 0;
    EXPECT_EQ(entries, 0u);  // no temporary file left behind
}

TEST_F(MessagesTest, QuestionTakesTheScriptedAnswer) {
    // Button 1 is Yes, so 2 shows that the script, not the default button, closed the box.
    gui::set_answers({2});
    Ask_Question("Re-load PCR File?");
    const auto& box = last_box();
    EXPECT_EQ(box.int_arg("buttons"), 3);
    EXPECT_EQ(box.int_arg("icon"), 2);
    EXPECT_EQ(box.int_arg("default"), 1);
    EXPECT_EQ(box.arg("message"), "Re-load PCR File?");
    EXPECT_EQ(box.arg("title"), std::string(80, ' '));  // no title: a blank one
    EXPECT_EQ(box.int_arg("answer"), 2);
    EXPECT_EQ(gui::WInfoDialog(gui::ExitButtonCommon), 2);

    // With the script used up the box closes with its default button: Yes.
    Ask_Question("Again?");
    EXPECT_EQ(gui::WInfoDialog(4), 1);
}

TEST_F(MessagesTest, StopQuestionHasTheStopIconAndAnEightyCharacterTitle) {
    gui::set_answers({1});
    Ask_Stop_Question("Stop the search?", "Spacefind");
    const auto& box = last_box();
    EXPECT_EQ(box.int_arg("icon"), 1);
    // Nine characters of title and 71 blanks fill the 80-character field.
    EXPECT_EQ(box.arg("title"), "Spacefind" + std::string(71, ' '));
    // A longer title is cut: 80 of the 100 characters remain.
    Ask_Stop_Question("Long", std::string(100, 't'));
    EXPECT_EQ(last_box().arg("title"), std::string(80, 't'));
}

TEST_F(MessagesTest, InfoWindowOpensOnFirstUseAndAppendsLines) {
    // An odd height makes the rounding visible: 901 / 2 = 450.5, which lround takes to 451.
    gui::set_screen_size(1600, 901);
    Info_Window_Write("first line   ");
    EXPECT_TRUE(Info_Window_Open);
    EXPECT_GT(Info_Window_Handle, 0);
    const auto opened = gui::journal_calls("WindowOpenChild");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].int_arg("height"), 451);  // half the screen, rounded away from zero
    EXPECT_EQ(opened[0].arg("title"), "Info Window");
    // Options that Info_Window_Write leaves unset do not appear in the journal.
    EXPECT_FALSE(opened[0].has("width"));
    EXPECT_FALSE(opened[0].has("x"));
    const auto edit = gui::journal_calls("WEditFile");
    ASSERT_EQ(edit.size(), 1u);
    EXPECT_EQ(edit[0].arg("filename"), " ");
    EXPECT_EQ(edit[0].int_arg("flags"), 8388652);
    EXPECT_EQ(edit[0].int_arg("font"), 4);
    EXPECT_FALSE(edit[0].has("mode"));

    Info_Window_Write("second");
    const auto puts = gui::journal_calls("WEditPutTextPart");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].int_arg("position"), 1);
    EXPECT_EQ(puts[0].arg("text"), "first line\r\n");
    // The position is the length of the text already there plus one: "first line" and its two
    // line-end characters make 12, so the next line starts at 13.
    EXPECT_EQ(puts[1].int_arg("position"), 13);
    EXPECT_EQ(gui::model().windows.at(Info_Window_Handle).text, "first line\r\nsecond\r\n");
    // Every write selects the root window again at its end, so the Info Window does not stay the
    // current one for the caller's later kit calls.
    EXPECT_EQ(gui::model().current_window, gui::root_window);
    EXPECT_EQ(gui::journal().back().call, "WindowSelect");
    EXPECT_EQ(gui::journal().back().int_arg("handle"), 0);
}

TEST_F(MessagesTest, InfoWindowModes) {
    Info_Window_Write("x", 1);
    ASSERT_EQ(gui::journal_calls("WEditFile").size(), 1u);
    EXPECT_EQ(gui::journal_calls("WEditFile")[0].int_arg("flags"), 8388644);
    Close_Info_Window();
    // Drops the calls of the first window, so the counts below belong to mode 2 alone.
    gui::clear_journal();
    Info_Window_Write("y", 2);  // no editor, yet the window counts as open
    EXPECT_TRUE(Info_Window_Open);
    EXPECT_TRUE(gui::journal_calls("WEditFile").empty());
    EXPECT_EQ(gui::journal_calls("WindowOpenChild").size(), 1u);
}

TEST_F(MessagesTest, CloseAndReopen) {
    Info_Window_Write("a");
    Close_Info_Window();
    EXPECT_EQ(Info_Window_Handle, -1);
    EXPECT_FALSE(Info_Window_Open);
    EXPECT_EQ(gui::journal_calls("WindowCloseChild").size(), 1u);
    Info_Window_Write("b");
    Info_Window_Write("c");
    EXPECT_EQ(gui::journal_calls("WindowOpenChild").size(), 2u);  // one new window, not two
    // The new window starts empty; the "a" of the closed one is not carried over.
    EXPECT_EQ(gui::model().windows.at(Info_Window_Handle).text, "b\r\nc\r\n");

    Close_Info_Window();
    // Removes the record of the real close, so an empty journal proves that the second close made
    // no call.
    gui::clear_journal();
    Close_Info_Window();  // already closed: no kit call
    EXPECT_TRUE(gui::journal().empty());
    EXPECT_EQ(Info_Window_Handle, -1);
}

TEST_F(MessagesTest, JournalFileNamedByTheEnvironment) {
    const std::string path = (dir_ / "journal.txt").string();
    ::setenv(gui::journal_variable, path.c_str(), 1);
    gui::set_answers({2});
    Ask_Question("Keep \"old\" file?");
    Show_Info("done");
    ::unsetenv(gui::journal_variable);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);) lines.push_back(s);
    // Must be fatal on failure, since the lines are indexed next. Two boxes give two lines;
    // setting the answers adds none.
    ASSERT_EQ(lines.size(), 2u);
    // Quotes inside an argument are written with a backslash before them, and the blank title
    // appears at its full 80 characters.
    EXPECT_EQ(lines[0], "WMessageBox buttons=3 icon=2 default=1 message=\"Keep \\\"old\\\" file?\" title=\"" +
                            std::string(80, ' ') + "\" answer=2");
    // The only scripted answer went to the question, so this box reports its default button, 1.
    EXPECT_EQ(lines[1], "WMessageBox buttons=0 icon=4 default=1 message=\"done\" title=\"Information Message\" answer=1");
}

}  // namespace
}  // namespace odx
