#pragma once
// End-to-end sessions of a windowed program: the built binary run in a folder of its own
// with a script of events (GUI_EVENTS) on the headless backend, or on FLTK under xvfb-run,
// and readers of the journal of kit calls it writes (GUI_JOURNAL).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "text/fixed_text.h"

namespace odx_test {

std::vector<std::string> lines_of(const std::string& text, char end = '\n');
// The lines of a report text (CR LF between them).
std::vector<std::string> report_lines(const std::string& text);
// The unescaped value of key="..." in a journal line, and of key=<n> (-1 when absent).
std::string text_arg(const std::string& line, const std::string& key);
int int_arg(const std::string& line, const std::string& key);
bool call_is(const std::string& line, const std::string& call);
// The text without its trailing blanks: the library's helper under the tests' short name.
inline constexpr auto& trim = odx::ftext::trimmed;
bool tool_exists(const char* name);

// Checks that a picture of a program's main window (pixels 0xRRGGBB, rows from the top) is
// drawn: more than min_side x min_side pixels, more than three colours, texts (5000 dark
// pixels), white field faces on at least 1 / white_divisor of it, and in each horizontal
// quarter more than band_ink pixels that differ from the dialog's face. A window that is
// not drawn is one plain colour.
void expect_window_drawn(int width, int height, const std::vector<std::uint32_t>& pixels, long white_divisor,
                         long band_ink, int min_side = 600);

// The start of a command that runs a program in a fresh Xvfb session (a free display from a
// number that the offset moves, a screen of the given size, 24 bits, at most 120 s).
std::string xvfb_command(int display_offset = 0, const std::string& screen = "1280x1024");
// Runs this test executable again inside an Xvfb session on the FLTK backend, with the
// environment variable session_variable set and only the tests of the gtest filter; the
// screen output of that run, and its exit status in status (-1 when it did not exit). With
// window_manager, openbox manages the session's windows, as on a user's desktop.
std::string run_self_under_xvfb(const std::string& session_variable, const std::string& filter, int& status,
                                int display_offset = 0, bool window_manager = false);

// A fixture for one program: every test gets the folder <suite>_<test> below the test's
// scratch folder.
class Window_Session_Test : public ::testing::Test {
protected:
    explicit Window_Session_Test(std::string program) : program_(std::move(program)) {}
    void SetUp() override;
    // Makes the sub-folder the one the program runs in.
    void use(const std::string& sub);
    // Runs the program with the event script (the folder's path stands for "@"); the journal
    // lines are kept in journal_, the screen output in screen_; the exit status.
    int run(const std::string& script, const std::string& backend = "headless");
    // The same with an environment of the test's own: environment is what follows
    // "env -u DISPLAY " (more -u options and quoted assignments, each ended by a blank),
    // args the program's arguments; the event and journal files stand by full path.
    int run_with_environment(const std::string& script, const std::string& environment, const std::string& args = "",
                             const std::string& backend = "headless");
    std::vector<std::string> calls(const std::string& call) const;
    // The texts put into a field, in order.
    std::vector<std::string> puts(int field, const std::string& call = "WDialogPutString") const;
    // The report lines of the last text of a field.
    std::vector<std::string> output(int field = 1036) const;
    // The journals of one session in the sub-folders "run" (headless) and "fbk" or "xvfb" (FLTK) are
    // the same line for line once the folder reads "@"; the first difference fails.
    void expect_same_journal(std::vector<std::string> headless, std::vector<std::string> fltk) const;
    // The last text put into each field.
    std::map<int, std::string> last_texts() const;
    // Message boxes as "title: message".
    std::vector<std::string> boxes() const;
    // The non-blank texts of a grid's cells after each press of a button, one list a press.
    std::vector<std::vector<std::string>> grids_after(int button, int grid = 1034) const;

    std::string program_;
    // Set, a session ends only when every program it started has ended too, the ones started
    // without waiting included: what their stand-ins write is whole once run returns.
    bool await_started_programs_ = false;
    // The screen of the sessions, on both backends (GUI_SCREEN for the headless one).
    std::string screen_size_ = "1280x1024";
    std::filesystem::path root_, dir_;
    std::vector<std::string> journal_;
    std::string screen_;

private:
    // std::system of the command; with await_started_programs_, then the end of everything
    // it started.
    int run_command(const std::string& command) const;
};

}  // namespace odx_test
