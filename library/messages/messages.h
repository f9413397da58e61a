#pragma once
// The library's user messages: information, warning and error boxes that can echo
// their text to an open output unit, Yes/No questions, and the "Info Window" to which
// text lines are appended.
//
// One header, two bodies: odx_messages is the body of the windowed programs (boxes
// through the gui kit); console programs link a console body of the same operations
// instead. A program links exactly one.
//
// The questions return nothing: the caller reads the button that closed the box right
// after the call with gui::WInfoDialog(4) in the windowed body, where 1 means Yes.
#include <optional>
#include <string_view>

namespace odx {

// Kit handle of the Info Window, -1 while it is closed.
inline int Info_Window_Handle = -1;
inline bool Info_Window_Open = false;

// Box "Information Message"; with a unit, echoes " ", the text and " " to it.
void Show_Info(std::string_view text, std::optional<int> unit = std::nullopt);
// Box "Warning Message"; with a unit, echoes a "**** WARNING: " block.
void Show_Warning(std::string_view text, std::optional<int> unit = std::nullopt);
// Box "Error Message"; with a unit, echoes a "**** ERROR: " block, the routine name
// when given, and with stop true ends the program through rt::stop_program.
void Show_Error(std::string_view text, std::optional<int> unit = std::nullopt,
                std::optional<std::string_view> routine = std::nullopt, std::optional<bool> stop = std::nullopt);
// Yes/No boxes with the question and the stop icon; the title is blank when absent.
void Ask_Question(std::string_view text, std::optional<std::string_view> title = std::nullopt);
void Ask_Stop_Question(std::string_view text, std::optional<std::string_view> title = std::nullopt);

// Appends the text (trailing blanks removed) as one line to the Info Window, opening
// it on first use; mode 0 (default) or 1 choose the editor's options, another mode
// opens the window without an editor.
void Info_Window_Write(std::string_view text, std::optional<int> mode = std::nullopt);
void Close_Info_Window();

}  // namespace odx
