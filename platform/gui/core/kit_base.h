#pragma once
// The kit's types and codes: what the core model holds and every group of calls shares
// (windows, menus and toolbars; dialog templates; messages; drawing codes). The calls
// themselves are declared by their groups; kit.h gathers them all for the programs.
#include <array>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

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
inline constexpr int CurrentDialog = 5;      // WInfoDialog: id of the current dialog, 0 none
inline constexpr int WindowWidth = 1;        // WInfoWindow: drawing width in pixels
inline constexpr int WindowHeight = 2;       // WInfoWindow: drawing height in pixels
inline constexpr int WindowIsOpen = 3;       // WInfoWindow: 1 when the window is open
inline constexpr int ErrorLast = 1;          // WInfoError: code of the last refused call (then 0)

// Error codes of WInfoError.
inline constexpr int ErrNone = 0;
inline constexpr int ErrNoWindow = 1;
inline constexpr int ErrNoDialog = 2;
inline constexpr int ErrNoField = 3;
inline constexpr int ErrFieldKind = 4;
inline constexpr int ErrNoBitmap = 5;
inline constexpr int ErrNoMenuItem = 6;
inline constexpr int ErrBadValue = 7;
inline constexpr int ErrFile = 8;

// ---- Main window, menus, toolbar, status bar, cursor ------------------------------------

struct Menu_Item {
    int id = 0;  // command number; 0 for a popup
    std::string text;
    bool checked = false;
    bool enabled = true;
    std::vector<Menu_Item> popup;  // items of a popup
    bool checkable = false;  // shown with a check box: checked by its resource or by the program
    bool divider_after = false;  // a separator line follows it in its popup
    std::string hint;  // shown in the main window's status bar while the item is highlighted
};
struct Toolbar_Button {
    int id = 0;  // command number sent when pressed
    std::string text;
    bool checked = false;
    bool enabled = true;
    std::string tooltip;  // shown when the pointer rests on the button
    std::string hint;     // shown in the main window's status bar while the pointer rests on it
    bool gap_before = false;  // a separator gap before it (none at the start of a row)
    // Its picture: the resource bitmap `bitmap`, either square number `picture` (from 0,
    // left to right) of a toolbar's strip of squares `picture_size` pixels a side, or, with
    // no strip (`picture_size` 0), the whole bitmap (16 x 16); 0 shows the text.
    int bitmap = 0, picture = 0, picture_size = 0;
};

struct MainWindowOptions {
    std::string title;
    int width = 640, height = 480;  // pixels, menu and status bar included
    int menu = 0;                   // menu resource, 0 none
    int toolbar = 0;                // toolbar resource, 0 none
    int status_parts = 0;           // parts of the status bar, 0 none
    std::vector<int> more_toolbars; // further toolbar resources, after the first (kit_windows.h)
    // Top left corner on the screen (pixels) and the program's window flags, kept and
    // journalled as given; absent ones are the kit's choice.
    std::optional<int> x, y, flags;
};
// Style bits of MainWindowOptions::flags.  The backends draw every main window with its
// system menu, boxes and fixed frame; StayOnTop keeps it above the other windows.
inline constexpr int SysMenuOn = 1;
inline constexpr int MinButton = 2;
inline constexpr int MaxButton = 4;
inline constexpr int StatusBar = 8;
inline constexpr int FixedSize = 16;
inline constexpr int StayOnTop = 32;
// Opens the main window (handle 0); it becomes the current window.
// Largest width or height of a window in pixels (larger sizes are cut to it).
inline constexpr int max_window_extent = 8192;
// Height of the menu bar, toolbar and status bar strips of the main window.
inline constexpr int menu_bar_height = 25;
inline constexpr int toolbar_height = 28;
inline constexpr int status_bar_height = 22;
// Styles of status-bar parts (WindowStatusBarParts): a plain label, a framed value.
inline constexpr int StatusPlain = 0;
inline constexpr int StatusSunken = 1;
// Toolbar buttons: 8 pixels a character of their text and 6 on each side, 4 between
// buttons, 10 more between toolbars.
inline constexpr int toolbar_margin = 4, toolbar_gap = 10;
// Pixels of the screen's width that a window widened by the kit leaves to the frame.
inline constexpr int screen_frame_margin = 40;
// A button with a picture is as wide as the picture and a margin on each side: a square of
// a toolbar's strip 6 pixels, a picture of its own (16 x 16 pixels) 4.
inline constexpr int toolbar_picture_size = 16;
inline int toolbar_button_width(const Toolbar_Button& b) {
    if (b.picture_size > 0) return b.picture_size + 12;
    return b.bitmap ? toolbar_picture_size + 8 : static_cast<int>(b.text.size()) * 8 + 12;
}

inline constexpr int CursorArrow = 0;
inline constexpr int CursorBusy = 1;
inline constexpr int CursorText = 2;
inline constexpr int CursorCross = 3;  // a cross-hair for picking
inline constexpr int CursorHand = 6;   // a hand for dragging

// ---- Child windows and the editor --------------------------------------------------------

// Optional arguments of WindowOpenChild, in the kit's order after the handle;
// absent ones are chosen by the kit.
struct ChildWindowOptions {
    std::optional<int> x, y, width, height, flags;
    std::optional<std::string> title;
    // kit_windows.h: a menu and a toolbar resource and status-bar parts of the child's own.
    std::optional<int> menu, toolbar, status_parts;
};

// Optional arguments of WEditFile after the file name, in the kit's order
// (second to sixth argument).
struct EditFileOptions {
    std::optional<int> mode, menu, flags, font, size;
};

// ---- Dialogs -----------------------------------------------------------------------------

enum class Field_Kind {
    Label, Group, Text, Integer, Real, CheckBox, Radio, DropDown, Grid, Tab, PushButton,
    // kit_fields.h
    MultiText, Spinner, Trackbar, Progress, Tree, ListBox, Combo, Toggle, ImageButton, Swatch, Picture
};
// Kinds of grid cells, column by column.
enum class Cell_Kind { Text, Real, Integer, CheckBox, List };
// Where a label's text stands across its box (resource option align).
enum class Text_Align { left, right, centre };

struct Field_Template {
    int id = 0;
    Field_Kind kind = Field_Kind::Label;
    std::string label;
    int x = 0, y = 0, width = 100, height = 24;  // pixels within the dialog
    std::vector<std::string> options;           // drop-down items, tab names, grid column titles
    int rows = 0;                               // grid rows
    int radio_group = 0;                        // radio buttons of one group exclude each other
    // kit_fields.h: ranges of spinners, trackbars and progress bars, steps of spinners and
    // trackbars, the display format of real fields ("(F8.3)"), the page dialogs of a tab,
    // the kinds, formats and list items of grid columns, the image of an image button.
    int minimum = 0, maximum = 100, step = 1, big_step = 10;
    // A grid given a range: its integer cells read outside it are refused (WGridGetCellInteger).
    bool range_given = false;
    std::string format;
    std::vector<int> pages;
    std::vector<Cell_Kind> column_kinds;
    std::vector<std::string> column_formats;
    std::vector<std::vector<std::string>> column_items;
    std::string initial_text;  // text, multi-line text, combo and number fields: their text when loaded
    bool stretch = false;      // a picture of a client dialog that follows the client area (kit_windows.h)
    int bitmap = 0;            // a picture, image button, push or radio button: the resource bitmap it shows (kit_resources.h)
    bool caption = false;      // an image button that shows its text under its picture (kit_resources.h)
    bool fit_columns = false;  // a grid whose columns start as wide as their texts (WGridFitColumns)
    int column_chars = 0;      // a grid's columns other than check boxes are at least this many characters wide (resource option colchars)
    bool default_button = false;  // the dialog's default push button: Enter presses it
    bool initially_checked = false;  // a check box or radio button ticked when its dialog is loaded (resource option checked)
    bool initially_disabled = false; // greyed when its dialog is loaded (resource option disabled)
    bool initially_read_only = false; // shown but not typed into when its dialog is loaded (resource option readonly)
    std::vector<std::string> row_labels;  // a grid's row labels when loaded (resource option labels)
    int label_width = 0;  // a grid's row-label column in pixels (resource option labelwidth; 0: as wide as its labels)
    int cell_limit = 0;  // a grid's text cells (not its number cells), or a text field, take at most this many typed characters (0: no limit)
    std::vector<int> column_limits;  // a grid's text columns (0-based) with a limit of their own (resource option collimit; 0: cell_limit)
    bool upper_case = false;  // a text field turns the letters typed into capitals
    std::string tooltip;      // a control's tip, shown while the pointer rests on it (resource option tip)
    // A grid's real columns read within a range: column (1-based), minimum, maximum; a cell
    // read outside it is refused (WGridGetCellReal).
    std::vector<std::array<double, 3>> column_ranges;
    int most_rows = 0;   // a grid takes at most this many rows (resource option most; 0: no limit)
    // A trackbar's texts at its two ends, below the slider (resource option ends); none when
    // both are blank.
    std::array<std::string, 2> end_texts;
    // kit_spinner.h: a spinner of reals, with its range and steps.
    bool real_values = false;
    double real_minimum = 0.0, real_maximum = 100.0, real_step = 1.0, real_big_step = 10.0;
    // A real field given a range (WDialogRangeReal): typed values are kept in it.
    bool real_bounded = false;
    Text_Align align = Text_Align::left;  // a label's text in its box
    // A font of the control's own (resource option font "<family>" <points> [bold]);
    // 0 points: the dialog's.
    std::string font_family;
    int font_points = 0;
    bool font_bold = false;
    // A grid's integer and real columns (1-based) with spin buttons: a press steps the
    // cell's number by one (resource option spin <column>, repeated for several columns).
    std::vector<int> spin_columns;
    // The range and step of a spin column's numbers (resource option spin <column> <min>
    // <max> [<step>]): column (1-based), minimum, maximum, step. A press steps the number by
    // the step and keeps it within the range; a cell read outside it is refused
    // (WGridGetCellInteger), whatever the grid's own range.
    std::vector<std::array<int, 4>> spin_ranges;
    // The field's background when its dialog is loaded, 0xRRGGBB (resource option colour
    // <r> <g> <b>) and its text's (textcolour <r> <g> <b>); -1 the kit's own. WDialogColour
    // changes them afterwards.
    int background = -1;
    int foreground = -1;
};
// Whether a trackbar shows texts at its ends: they take a row below its slider, this many
// pixels high in the kit's own font (more in a larger one), at most half the control.
inline constexpr int end_text_row = 16;
// Whether a grid's column (1-based) has spin buttons, and the width they take at the
// right of its cells, in pixels.
inline bool spin_column(const Field_Template& t, int column) {
    for (int c : t.spin_columns)
        if (c == column) return true;
    return false;
}
inline constexpr int spin_buttons_width = 12;
// The range and step of a spin column (null when the column has none of its own).
inline const std::array<int, 4>* spin_range(const Field_Template& t, int column) {
    for (const auto& r : t.spin_ranges)
        if (r[0] == column) return &r;
    return nullptr;
}
inline bool has_end_texts(const Field_Template& t) {
    return t.kind == Field_Kind::Trackbar && (!t.end_texts[0].empty() || !t.end_texts[1].empty());
}
// The text of a control in a bold font is this much wider than in the regular one.
inline constexpr double bold_widening = 1.1;
// The characters a grid's text cell of column index (0-based) takes from the keyboard (0: no limit).
inline int grid_cell_limit(const Field_Template& t, int index) {
    const std::size_t k = static_cast<std::size_t>(index);
    return index >= 0 && k < t.column_limits.size() && t.column_limits[k] > 0 ? t.column_limits[k] : t.cell_limit;
}
namespace detail {
// What a text field takes of a typed text: at most its limit of characters, its letters in
// capitals when it is an upper-case field.
inline std::string typed_text(const Field_Template& t, std::string text) {
    if (t.cell_limit > 0 && text.size() > static_cast<std::size_t>(t.cell_limit)) text.resize(static_cast<std::size_t>(t.cell_limit));
    if (t.upper_case)
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}
}  // namespace detail

struct Dialog_Template {
    int id = 0;
    std::string caption;
    int width = 400, height = 300;
    int font_size = 0;  // points of the dialog's text; 0: the kit's own (dialog_text_scale)
    bool captioned = true;  // false: shown without a title bar (resource option nocaption)
    bool child = false;     // the child style (resource option child): shown inside a window, never captioned
    std::vector<Field_Template> fields;
};
// The dialogs' text: the kit's own is 12 pixels (9 points at 96 pixels an inch); a
// dialog of another font size draws it larger or smaller by this factor.
inline constexpr int dialog_font_pixels = 12;
inline constexpr int max_font_points = 72;
inline double dialog_text_scale(int points) { return points > 0 ? points * (96.0 / 72.0) / dialog_font_pixels : 1.0; }
// A dialog resource of the program.
inline constexpr int Modal = 1;
inline constexpr int Modeless = 2;
// Field states: 0 disabled, 1 enabled, 2 read-only (shown, not editable).
inline constexpr int FieldDisabled = 0;
inline constexpr int FieldEnabled = 1;
inline constexpr int FieldReadOnly = 2;

// ---- Message loop ------------------------------------------------------------------------

// Message kinds of WMessage.
inline constexpr int KeyDown = 1;
inline constexpr int MenuSelect = 2;    // menu or toolbar command
inline constexpr int PushButton = 3;
inline constexpr int MouseButDown = 4;
inline constexpr int MouseButUp = 5;
inline constexpr int MouseMove = 6;
inline constexpr int Expose = 7;        // the window needs repainting
inline constexpr int Resize = 8;
inline constexpr int CloseRequest = 9;
inline constexpr int FieldChanged = 10;
inline constexpr int TimeExpired = 11;
inline constexpr int TabChanged = 12;
// Modifier bits of mouse and key messages: the keys, then the buttons held down.
inline constexpr int CtrlKey = 1;
inline constexpr int ShiftKey = 2;
inline constexpr int LeftButtonHeld = 4;
inline constexpr int MiddleButtonHeld = 8;
inline constexpr int RightButtonHeld = 16;
inline constexpr int AltKey = 32;

struct Win_Message {
    int win = 0;     // window handle (dialog id for push buttons and fields)
    int value1 = 0;  // command, button or field number (field changes: the field left), mouse button (1 left, 2 middle, 3 right), timer
    int value2 = 0;  // modifier bits of mouse and key messages; field changes: the field entered
    int x = 0, y = 0;             // pointer in pixels of the window
    double gx = 0.0, gy = 0.0;    // the same in the window's graphics units
    int width = 0, height = 0;    // new size of a resized window
    int row = 0, column = 0;      // the grid cell of a FieldChanged message of a grid (0: none)
};

// Keys of KeyDown messages (kit_messages.h): a character's code, or these.
inline constexpr int KeyEnter = 13;
inline constexpr int KeyEscape = 27;
inline constexpr int KeyF1 = 1001;  // F2 = 1002, ... F12 = 1012
// The mouse wheel: buttons 4 (away from the user) and 5 (towards).
inline constexpr int WheelUp = 4;
inline constexpr int WheelDown = 5;
// The code of a key name of scripts and accelerators: "enter", "esc", "F1".."F12", one
// character; 0 for none.
int key_code(std::string_view name);

// ---- 2-D graphics and presentation graphics: codes -------------------------------------

// Drawing goes to the selected surface: a child window or an off-screen bitmap.
inline constexpr int SelectWindow = 1;
inline constexpr int SelectBitmap = 2;
inline constexpr int PlotNormal = 0;
inline constexpr int PlotXOR = 1;
inline constexpr int LineSolid = 0;
inline constexpr int LineDotted = 1;
inline constexpr int LineDashed = 2;
inline constexpr int LineDashDot = 3;  // a dash, a gap, a dot, a gap
inline constexpr int LineDashDotDot = 4;  // a dash, then two dots, each after a gap
inline constexpr int FillOutline = 0;
inline constexpr int FillSolid = 1;
inline constexpr int FillHatched = 2;  // rectangles: the outline and diagonal hatching inside
inline constexpr int MarkerPlus = 1;
inline constexpr int MarkerCross = 2;
inline constexpr int MarkerSquare = 3;
inline constexpr int MarkerDot = 4;
inline constexpr int JustifyLeft = 0;
inline constexpr int JustifyCentre = 1;
inline constexpr int JustifyRight = 2;
inline constexpr int StyleLine = 1;
inline constexpr int StyleMarker = 2;

// The code of the last refused call (then 0), as WInfoError(ErrorLast) gives it.
int WInfoError(int code);

}  // namespace gui
