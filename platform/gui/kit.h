#pragma once
// The windowed kit of the suite's programs: the main window with its menu, toolbar and
// status bar, child windows (editors and drawing surfaces), message and question boxes,
// file and folder selection, dialogs with their fields, the message loop, cursor shapes,
// 2-D graphics with off-screen bitmaps and the presentation-graphics x-y plot. Every call
// goes to one core model (kit_model.h) and is presented by the backend chosen at start-up
// (backend.h); the headless backend journals each call and answers boxes, dialogs and the
// message loop from a script, so that nothing ever waits for a user.
//
// A call on a window, bitmap, dialog or field that does not exist changes nothing; it is
// journalled with error="..." and leaves its code for WInfoError(ErrorLast).
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// ---- Message boxes ---------------------------------------------------------------------

// A modal message box; the button that closed it is left for WInfoDialog(4).
void WMessageBox(int button_type, int icon, int default_button, std::string_view message, std::string_view title);

// ---- Main window, menus, toolbar, status bar, cursor ------------------------------------

struct Menu_Item {
    int id = 0;  // command number; 0 for a popup
    std::string text;
    bool checked = false;
    bool enabled = true;
    std::vector<Menu_Item> popup;  // items of a popup
    bool checkable = false;  // shown with a check box: checked by its resource or by the program
};
struct Toolbar_Button {
    int id = 0;  // command number sent when pressed
    std::string text;
    bool checked = false;
    bool enabled = true;
    std::string tooltip;  // shown when the pointer rests on the button
};
// Resources of a program: a menu and a toolbar by number.
void WMenuDefine(int menu_id, std::vector<Menu_Item> items);
void WToolbarDefine(int toolbar_id, std::vector<Toolbar_Button> buttons);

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
// Opens the main window (handle 0); it becomes the current window.
void WindowOpen(const MainWindowOptions& options);
// Closes every window, the main window included, and every dialog.
void WindowClose();
void WindowTitle(int handle, std::string_view title);
int WInfoWindow(int handle, int code);
// Largest width or height of a window in pixels (larger sizes are cut to it).
inline constexpr int max_window_extent = 8192;
// Height of the menu bar, toolbar and status bar strips of the main window.
inline constexpr int menu_bar_height = 25;
inline constexpr int toolbar_height = 28;
inline constexpr int status_bar_height = 22;

// Menu and toolbar item states.
inline constexpr int ItemEnabled = 1;
inline constexpr int ItemChecked = 2;
void WMenuSetState(int item, int kind, int value);
int WMenuGetState(int item, int kind);
void WToolbarSetState(int button, int kind, int value);
int WToolbarGetState(int button, int kind);
// Text of one part (1-based) of the status bar.
void WindowStatusBarString(int part, std::string_view text);

inline constexpr int CursorArrow = 0;
inline constexpr int CursorBusy = 1;
inline constexpr int CursorText = 2;
inline constexpr int CursorCross = 3;  // a cross-hair for picking
inline constexpr int CursorHand = 6;   // a hand for dragging
void WCursorShape(int shape);

// ---- Child windows and the editor --------------------------------------------------------

// Optional arguments of WindowOpenChild, in the kit's order after the handle;
// absent ones are chosen by the kit.
struct ChildWindowOptions {
    std::optional<int> x, y, width, height, flags;
    std::optional<std::string> title;
    // kit_windows.h: a menu and a toolbar resource and status-bar parts of the child's own.
    std::optional<int> menu, toolbar, status_parts;
};
// Opens a child window of the main window (position in pixels of the main window's client
// area, below the menu bar and toolbar); its handle is returned in handle and it becomes the
// current window. A child is a drawing surface until WEditFile makes it an editor.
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
// A viewer of a file: a child window with the given title holding the kit's editor on the
// file (one blank: an unnamed text), opened without a place (on FLTK a window of its own);
// the root window is current again after it. The program goes on while it is open: each
// close request goes to WViewerClosed first, which closes the viewer it names and says so.
struct Win_Message;
void WindowOpenViewer(int& handle, std::string_view title, std::string_view filename,
                      const EditFileOptions& options = {});
bool WViewerClosed(int type, const Win_Message& message);

int WInfoScreen(int code);
int WInfoEditor(int handle, int code);
int WInfoDialog(int code);
int WInfoError(int code);

// ---- File and folder selection -----------------------------------------------------------

inline constexpr int LoadDialog = 1;    // open an existing file
inline constexpr int SaveDialog = 2;    // choose a name to write
inline constexpr int MustExist = 4;     // accept existing files only
inline constexpr int DirChange = 8;     // the chosen file's folder becomes the working directory
// A file dialog: filter "description|patterns|..." (patterns separated by ";"), flags above,
// name in: the starting folder or file, out: the chosen path. WInfoDialog(ExitButtonCommon)
// gives CommonOK for a choice, CommonCancel when the dialog was left without one (the name
// is then unchanged).
void WSelectFile(std::string_view filter, int flags, std::string& name, std::string_view title);
void WSelectDir(int flags, std::string& directory, std::string_view title);

// ---- Dialogs -----------------------------------------------------------------------------

enum class Field_Kind {
    Label, Group, Text, Integer, Real, CheckBox, Radio, DropDown, Grid, Tab, PushButton,
    // kit_fields.h
    MultiText, Spinner, Trackbar, Progress, Tree, ListBox, Combo, Toggle, ImageButton, Swatch, Picture
};
// Kinds of grid cells, column by column.
enum class Cell_Kind { Text, Real, Integer, CheckBox, List };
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
    std::string format;
    std::vector<int> pages;
    std::vector<Cell_Kind> column_kinds;
    std::vector<std::string> column_formats;
    std::vector<std::vector<std::string>> column_items;
    std::string initial_text;  // text, multi-line text, combo and number fields: their text when loaded
    // kit_spinner.h: a spinner of reals, with its range and steps.
    bool real_values = false;
    double real_minimum = 0.0, real_maximum = 100.0, real_step = 1.0, real_big_step = 10.0;
};
struct Dialog_Template {
    int id = 0;
    std::string caption;
    int width = 400, height = 300;
    std::vector<Field_Template> fields;
};
// A dialog resource of the program.
void WDialogDefine(Dialog_Template dialog);
// Loads a dialog (fields at their initial values) and makes it the current dialog.
void WDialogLoad(int dialog_id);
inline constexpr int Modal = 1;
inline constexpr int Modeless = 2;
// Shows the current dialog; a modal dialog takes the message loop until it is hidden.
void WDialogShow(int type);
void WDialogHide();
void WDialogUnload();
// Makes a loaded dialog the current one.
void WDialogSelect(int dialog_id);

void WDialogPutString(int field, std::string_view text);
void WDialogGetString(int field, std::string& text);
void WDialogPutInteger(int field, int value);
void WDialogGetInteger(int field, int& value);
void WDialogPutReal(int field, double value);
void WDialogGetReal(int field, double& value);
void WDialogPutCheckBox(int field, bool checked);
void WDialogGetCheckBox(int field, bool& checked);
void WDialogPutRadioButton(int field);  // selects it, clears the others of its group
void WDialogGetRadioButton(int field, bool& selected);
void WDialogPutOption(int field, int option);  // drop-down or tab: 1-based item
void WDialogGetOption(int field, int& option);
void WDialogPutCell(int field, int row, int column, std::string_view text);  // grid, 1-based
void WDialogGetCell(int field, int row, int column, std::string& text);
// Field states: 0 disabled, 1 enabled, 2 read-only (shown, not editable).
inline constexpr int FieldDisabled = 0;
inline constexpr int FieldEnabled = 1;
inline constexpr int FieldReadOnly = 2;
void WDialogFieldState(int field, int state);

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
// Waits for the next message. Without input to wait for (headless, script at its end),
// the message is a close request of the main window.
void WMessage(int& type, Win_Message& message);
// A timer message after the given milliseconds (repeating when repeat is set).
void WMessageTimer(int milliseconds, int timer_id, bool repeat = false);

// ---- 2-D graphics ------------------------------------------------------------------------

// Drawing goes to the selected surface: a child window or an off-screen bitmap.
inline constexpr int SelectWindow = 1;
inline constexpr int SelectBitmap = 2;
void IGrSelect(int kind, int handle);
// Drawing area in fractions of the surface (0..1, y upward) and its units.
void IGrArea(double x1, double y1, double x2, double y2);
void IGrUnits(double left, double bottom, double right, double top);
inline constexpr int ColourBits24 = 24;
void IGrPaletteRGB(int bits);  // colour model: 24-bit RGB or the palette (kit_colour.h)
void IGrColourRGB(int red, int green, int blue);
// Named colours: "Black", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "Grey".
void IGrColourName(std::string_view name);
// Fills the surface (not only the area) with the background: white until palette entry 0
// is set (kit_draw.h).
void IGrAreaClear();
inline constexpr int PlotNormal = 0;
inline constexpr int PlotXOR = 1;
void IGrPlotMode(int mode);
inline constexpr int LineSolid = 0;
inline constexpr int LineDotted = 1;
inline constexpr int LineDashed = 2;
void IGrLineType(int type);
inline constexpr int FillOutline = 0;
inline constexpr int FillSolid = 1;
void IGrFillPattern(int pattern);
void IGrMoveTo(double x, double y);
void IGrLineTo(double x, double y);
void IGrLine(double x1, double y1, double x2, double y2);
void IGrRectangle(double x1, double y1, double x2, double y2);
void IGrPolygon(std::span<const double> x, std::span<const double> y);
inline constexpr int MarkerPlus = 1;
inline constexpr int MarkerCross = 2;
inline constexpr int MarkerSquare = 3;
inline constexpr int MarkerDot = 4;
void IGrMarker(double x, double y, int shape);
inline constexpr int JustifyLeft = 0;
inline constexpr int JustifyCentre = 1;
inline constexpr int JustifyRight = 2;
void IGrCharJustify(int justify);
void IGrCharDirection(bool vertical);
void IGrCharOut(double x, double y, std::string_view text);

// Off-screen bitmaps (white when created).
void WBitmapCreate(int& handle, int width, int height);
void WBitmapDestroy(int handle);
// Copies a bitmap into the current window at its top-left corner.
void WBitmapPut(int handle);
// Saves a bitmap, or a window (0: the main window with its children), as a PNG file.
void WBitmapSavePNG(int handle, std::string_view filename);
void WindowSavePNG(int handle, std::string_view filename);

// ---- Presentation graphics: the x-y plot -------------------------------------------------

// Plot area in graphics units of the drawing area, and its world units.
void IPgArea(double x1, double y1, double x2, double y2);
void IPgUnits(double xmin, double ymin, double xmax, double ymax);
inline constexpr int StyleLine = 1;
inline constexpr int StyleMarker = 2;
// One data set in the current colour, clipped to the plot area.
void IPgXYPairs(std::span<const float> x, std::span<const float> y, int style, int marker = MarkerPlus);
// Segments (x1, y1)-(x2, y2) in world units, in the current colour, clipped to the plot area.
void IPgSegments(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
                 std::span<const float> y2);
// A rectangle in world units (outline or filled, as IGrFillPattern says), clipped to the plot area.
void IPgRectangle(double x1, double y1, double x2, double y2);
// Error bars from y - e to y + e.
void IPgErrorBars(std::span<const float> x, std::span<const float> y, std::span<const float> e);
// Axes with ticks and numbers, the x axis at world y = x_axis_at, the y axis at xmin.
void IPgAxes(double x_axis_at);
void IPgXTitle(std::string_view title, int justify);
void IPgYTitle(std::string_view title, int justify);  // rotated by 90 degrees
void IPgTitle(std::string_view title, int justify);   // above the plot area
// World units of the current plot from graphics units of the drawing area.
void IPgUnitsFromGrUnits(double gx, double gy, double& x, double& y);

}  // namespace gui

// ---- Drawing, presentation graphics and hard copy beyond the calls above ---------------
#include "gui/kit_draw.h"
#include "gui/kit_presentation.h"
#include "gui/kit_hardcopy.h"
// Further families, each in a header of its own.
#include "gui/kit_fields.h"
#include "gui/kit_os.h"
#include "gui/kit_windows.h"
#include "gui/kit_messages.h"
#include "gui/kit_common.h"
#include "gui/kit_menu_items.h"
#include "gui/kit_colour.h"
#include "gui/kit_spinner.h"
#include "gui/kit_tabs.h"
#include "gui/kit_main_surface.h"
#include "gui/kit_bars.h"
#include "gui/kit_accelerators.h"
#include "gui/kit_page_messages.h"
#include "gui/kit_file_dialog.h"
