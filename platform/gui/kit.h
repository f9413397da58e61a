#pragma once
// The windowed kit of the suite's programs: message boxes, child windows, editor
// windows and the information queries, with the argument orders and numeric codes of
// the kit. Every call goes to one core model (kit_model.h) and is presented by the
// backend chosen at start-up (backend.h); the headless backend journals each call and
// answers question boxes from a script, so that nothing ever waits for a user.
#include <optional>
#include <string>
#include <string_view>

namespace gui {

inline constexpr int root_window = 0;

// Button types of WMessageBox.
inline constexpr int OKOnly = 0;
inline constexpr int OKCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNo = 3;
inline constexpr int YesNoCancel = 4;
inline constexpr int RetryCancel = 5;
// Icons of WMessageBox.
inline constexpr int StopIcon = 1;
inline constexpr int QuestionIcon = 2;
inline constexpr int ExclamationIcon = 3;
inline constexpr int InformationIcon = 4;
// Buttons that close a box, as WInfoDialog(ExitButtonCommon) gives them.
inline constexpr int CommonOK = 1;
inline constexpr int CommonYes = 1;
inline constexpr int CommonNo = 2;
inline constexpr int CommonCancel = 3;

// Query codes.
inline constexpr int ScreenWidth = 1;        // WInfoScreen
inline constexpr int ScreenHeight = 2;       // WInfoScreen
inline constexpr int EditTextLength = 2;     // WInfoEditor
inline constexpr int ExitButtonCommon = 4;   // WInfoDialog

// A modal message box; the button that closed it is left for WInfoDialog(4).
void WMessageBox(int button_type, int icon, int default_button, std::string_view message, std::string_view title);

// Optional arguments of WindowOpenChild, in the kit's order after the handle;
// absent ones are chosen by the kit.
struct ChildWindowOptions {
    std::optional<int> x, y, width, height, flags;
    std::optional<std::string> title;
};
// Opens a child window of the root window; its handle is returned in handle and it
// becomes the current window.
void WindowOpenChild(int& handle, const ChildWindowOptions& options = {});
void WindowCloseChild(int handle);
// Makes a window (0: the root window) the current one.
void WindowSelect(int handle);

// Optional arguments of WEditFile after the file name, in the kit's order
// (second to sixth argument).
struct EditFileOptions {
    std::optional<int> mode, menu, flags, font, size;
};
// Turns the current window into an editor of the named file (one blank: an unnamed text).
void WEditFile(std::string_view filename, const EditFileOptions& options = {});
// Puts text into the current window's editor before the 1-based position.
void WEditPutTextPart(std::string_view text, int position);

int WInfoScreen(int code);
int WInfoEditor(int handle, int code);
int WInfoDialog(int code);

}  // namespace gui
