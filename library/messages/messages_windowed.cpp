// Windowed body of the library's user messages.
#include <algorithm>
#include <cmath>
#include <string>

#include "gui/kit.h"
#include "messages/messages.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

constexpr std::size_t title_length = 80;
constexpr std::string_view line_end = "\r\n";

// Working copies of the question titles, blank-padded to 80 characters.
std::string question_title(title_length, ' ');
std::string stop_question_title(title_length, ' ');


// One echo record: a blank followed by the text.
void echo(int unit, std::string_view text) { rt::write(unit, "(1x,a)", text); }

std::string joined(std::string_view prefix, std::string_view text) {
    return ftext::cat({prefix, ftext::trim_right(text)});
}

void fill_title(std::string& field, std::optional<std::string_view> title) {
    field.assign(title_length, ' ');
    if (title) field.replace(0, std::min(title->size(), title_length), title->substr(0, title_length));
}

}  // namespace

void Show_Info(std::string_view text, std::optional<int> unit) {
    gui::WMessageBox(gui::OKOnly, gui::InformationIcon, 1, text, "Information Message");
    if (!unit) return;
    echo(*unit, " ");
    echo(*unit, joined(" ", text));
    echo(*unit, " ");
}

void Show_Warning(std::string_view text, std::optional<int> unit) {
    gui::WMessageBox(gui::OKOnly, gui::ExclamationIcon, 1, text, "Warning Message");
    if (!unit) return;
    echo(*unit, "****");
    echo(*unit, joined("**** WARNING: ", text));
    echo(*unit, "****");
}

void Show_Error(std::string_view text, std::optional<int> unit, std::optional<std::string_view> routine,
                std::optional<bool> stop) {
    gui::WMessageBox(gui::OKOnly, gui::ExclamationIcon, 1, text, "Error Message");
    if (!unit) return;
    echo(*unit, "****");
    echo(*unit, joined("**** ERROR: ", text));
    echo(*unit, "****");
    echo(*unit, " ");
    if (routine) echo(*unit, joined("**** Subroutine: ", *routine));
    if (stop && *stop) {
        rt::write(*unit, "(/,1x,a)", "**** The Program Will Stop Here.");
        // A fatal error: a zero exit status would report the failed run as a success, and
        // committing the outputs still open would put their half-written versions over the
        // user's earlier good files; those keep their old contents, new files what was written.
        rt::stop_program(1);
    }
}

void Ask_Question(std::string_view text, std::optional<std::string_view> title) {
    fill_title(question_title, title);
    gui::WMessageBox(gui::YesNo, gui::QuestionIcon, 1, text, question_title);
}

void Ask_Stop_Question(std::string_view text, std::optional<std::string_view> title) {
    fill_title(stop_question_title, title);
    gui::WMessageBox(gui::YesNo, gui::StopIcon, 1, text, stop_question_title);
}

void Info_Window_Write(std::string_view text, std::optional<int> mode) {
    const int m = mode.value_or(0);
    if (!Info_Window_Open) {
        const int h = gui::WInfoScreen(gui::ScreenHeight);
        gui::ChildWindowOptions child;
        child.title = "Info Window";
        child.height = static_cast<int>(std::lround(static_cast<float>(h) / 2.0f));
        gui::WindowOpenChild(Info_Window_Handle, child);
        if (m == 0 || m == 1) {
            gui::EditFileOptions edit;
            edit.flags = m == 0 ? 8388652 : 8388644;
            edit.font = 4;
            gui::WEditFile(" ", edit);
        }
        Info_Window_Open = true;
    }
    gui::WindowSelect(Info_Window_Handle);
    const int position = gui::WInfoEditor(Info_Window_Handle, gui::EditTextLength) + 1;
    std::string line(ftext::trim_right(text));
    line.append(line_end);
    gui::WEditPutTextPart(line, position);
    gui::WindowSelect(gui::root_window);
}

void Close_Info_Window() {
    if (Info_Window_Open) gui::WindowCloseChild(Info_Window_Handle);
    Info_Window_Handle = -1;
    Info_Window_Open = false;
}

}  // namespace odx
