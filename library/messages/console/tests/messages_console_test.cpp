/*
 * Runs the console message operations against files instead of a terminal and compares the
 * complete text they leave. The fixture puts the keyboard on unit 5, with a single blank line to
 * read, and the screen on unit 6, and installs a stop handler that throws, so a program stop
 * becomes an exception a test can catch. Reading the screen closes its unit, so a test does it
 * once, after its last message.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "messages/console/console_messages.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "runtime/system.h"

namespace odx {
namespace {

struct Stopped {
    int code;
};

std::string contents(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The screen goes to screen.txt and the keyboard reads keys.txt.
class ConsoleMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream("keys.txt") << "\n";
        rt::open_read(5, "keys.txt");
        rt::open_write(6, "screen.txt");
        previous_ = rt::set_stop_handler([](int code, std::string_view) { throw Stopped{code}; });
    }
    void TearDown() override {
        rt::set_stop_handler(previous_);
        rt::close_all();
    }
    std::string screen() {
        rt::close(6);
        return contents("screen.txt");
    }
    rt::StopHandler previous_;
};

TEST_F(ConsoleMessagesTest, ShowInfoKeepsTrailingBlanksAndGoesToTheUnitGiven) {
    Show_Info("cell read  ");
    rt::open_write(7, "listing.txt");
    Show_Info("to the listing", 7);
    rt::close(7);
    EXPECT_EQ(screen(), " => cell read  \n");
    EXPECT_EQ(contents("listing.txt"), " => to the listing\n");
}

TEST_F(ConsoleMessagesTest, ShowErrorWritesTheRoutineLineOnlyWhenNamed) {
    Show_Error("bad cell   ");
    Show_Error("bad group", std::nullopt, std::string_view("Set_SpaceGroup  "));
    // Presence decides, not content: a routine of blanks still gets its line, trimmed back to the
    // colon and one blank. A stop of false returns like an absent one.
    Show_Error("blank routine", std::nullopt, std::string_view("   "), false);
    EXPECT_EQ(screen(),
              " => Message Error: bad cell\n"
              " => Error in Subroutine: Set_SpaceGroup\n"
              " => Message Error: bad group\n"
              " => Error in Subroutine: \n"
              " => Message Error: blank routine\n");
}

TEST_F(ConsoleMessagesTest, FatalShowErrorWritesToTheUnitAsksOnTheScreenAndStops) {
    rt::open_write(7, "listing.txt");
    try {
        Show_Error("no atoms", 7, std::string_view("Read_Atoms"), true);
        FAIL() << "did not stop";
    } catch (const Stopped& s) {
        EXPECT_EQ(s.code, 1);
    }
    // Both units are closed before either file is read, so that buffered records have reached
    // them.
    rt::close_all();
    EXPECT_EQ(contents("listing.txt"),
              " => Error in Subroutine: Read_Atoms\n"
              " => Message Error: no atoms\n"
              " => Fatal error: the program stops here.\n");
    // The prompt goes to the screen even when the error block went to unit 7.
    EXPECT_EQ(contents("screen.txt"), "\n => Press <enter> to finish \n");
}

TEST_F(ConsoleMessagesTest, WaitMessageLeavesTheCursorBehindItsText) {
    Wait_Message();
    // The first wait used up the only keyboard line; without a new one the second would stop at
    // the end of the input.
    std::ofstream("keys.txt") << "\n";
    rt::open_read(5, "keys.txt");
    Wait_Message(std::string_view("Press <enter> "));
    EXPECT_EQ(screen(), " \n \nPress <enter> ");
}

TEST_F(ConsoleMessagesTest, WaitAtTheEndOfInputStops) {
    rt::close(5);
    // Opening for output and closing at once leaves an empty file, so the first read meets the end
    // of the input.
    std::ofstream("keys.txt").close();
    rt::open_read(5, "keys.txt");
    EXPECT_THROW(Wait_Message(), Stopped);
}

TEST_F(ConsoleMessagesTest, ScreenMessageRule) {
    Write_Screen_Message("");
    Write_Screen_Message("Atoms read  ");
    Write_Screen_Message("=> done");
    // The "=" is the second character here, which is enough to leave out the arrow; the leading
    // blank stays.
    Write_Screen_Message(" ==> next");
    Write_Screen_Line("  plain line   ");
    EXPECT_EQ(screen(), "  \n =>Atoms read\n=> done\n ==> next\n  plain line\n");
}

}  // namespace
}  // namespace odx
