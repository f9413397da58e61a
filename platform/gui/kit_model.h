#pragma once
// The one core model of the windowed kit: windows, editors, the screen, the state of
// the last dialog, the journal of calls and the script of answers. A backend only
// presents it.
//
// Journal: one entry per kit call, in call order. As a text line (Journal_Entry::line,
// and the file named by GUI_JOURNAL, to which each line is appended as it happens):
//
//   <call> <key>=<value> <key>=<value> ...
//
// Integer values are written in decimal, texts in double quotes with \" \\ \r \n \t
// escaped (a text keeps its trailing blanks); absent optional arguments are left out.
// Entries:
//   WMessageBox buttons=<n> icon=<n> default=<n> message="..." title="..." answer=<n>
//   WindowOpenChild handle=<n> [x= y= width= height= flags= title=]
//   WindowCloseChild handle=<n>
//   WindowSelect handle=<n>
//   WEditFile window=<n> filename="..." [mode= menu= flags= font= size=]
//   WEditPutTextPart window=<n> position=<n> text="..."
//   WInfoScreen code=<n> value=<n>
//   WInfoEditor handle=<n> code=<n> value=<n>
//   WInfoDialog code=<n> value=<n>
//
// Script of answers: the buttons that close the next boxes with a choice (all but the
// OK box), taken in order; when it is empty the box closes with its default button.
// Set by a test or a user through set_answers / push_answer, or by the environment
// variable GUI_ANSWERS, read once at start: a list separated by commas or blanks of
// numbers or the words ok, yes, no, cancel (1, 1, 2, 3).
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/kit.h"

namespace gui {

inline constexpr const char* journal_variable = "GUI_JOURNAL";
inline constexpr const char* answers_variable = "GUI_ANSWERS";
inline constexpr const char* backend_variable = "GUI_BACKEND";

struct Journal_Entry {
    std::string call;
    std::vector<std::pair<std::string, std::string>> args;  // texts unquoted, unescaped

    bool has(std::string_view key) const;
    // The value of an argument, blank when absent.
    std::string arg(std::string_view key) const;
    int int_arg(std::string_view key, int absent = -1) const;
    std::string line() const;
};

struct Window_State {
    int handle = 0;
    ChildWindowOptions options;
    bool editor = false;
    EditFileOptions edit;
    std::string filename;
    std::string text;  // the editor's text
};

struct Kit_Model {
    std::map<int, Window_State> windows;  // child windows by handle
    int next_handle = 1;
    int current_window = root_window;
    int screen_width = 1280;
    int screen_height = 1024;
    int exit_button = 0;  // button that closed the last box
    std::vector<Journal_Entry> journal;
    std::deque<int> answers;
};

// The model, created on first use (the script of GUI_ANSWERS loaded then).
Kit_Model& model();
// Back to the start: no windows, empty journal and script, default screen.
void reset_model();

const std::vector<Journal_Entry>& journal();
void clear_journal();
// Entries of one call, in order.
std::vector<Journal_Entry> journal_calls(std::string_view call);

void set_answers(const std::vector<int>& buttons);
void push_answer(int button);
// Parses a script text as GUI_ANSWERS holds it.
std::vector<int> parse_answers(std::string_view text);

void set_screen_size(int width, int height);

}  // namespace gui
