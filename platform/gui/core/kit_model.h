#pragma once
// The one core model of the windowed kit: windows, menus, editors, dialogs, drawing
// surfaces, the message queue, the journal of calls and the scripts. A backend only
// presents it and turns input into messages; all drawing is done here, into rasters.
//
// Journal: one entry per kit call, in call order. As a text line (Journal_Entry::line,
// and the file named by GUI_JOURNAL, to which each line is appended as it happens):
//
//   <call> <key>=<value> <key>=<value> ...
//
// Integer values are written in decimal, other values and texts in double quotes with
// \" \\ \r \n \t escaped (a text keeps its trailing blanks); absent optional arguments are
// left out. A refused call ends with error="<reason>". Real numbers are written with six
// significant digits. Entries carry the call's arguments and its results, for example:
//   WMessageBox buttons=<n> icon=<n> default=<n> message="..." title="..." answer=<n>
//   WindowOpenChild handle=<n> [x= y= width= height= flags= title=]
//   WEditPutTextPart window=<n> position=<n> text="..."
//   WSelectFile filter="..." flags=<n> title="..." name="..." answer=<n>
//   WMessage type=<n> win=<n> value1=<n> value2=<n> x=<n> y=<n>
//   IPgXYPairs count=<n> style=<n> ...
//
// Script of answers: the buttons that close the next boxes with a choice (all but the
// OK box), taken in order; when it is empty the box closes with its default button.
// Set by a test or a user through set_answers / push_answer, or by the environment
// variable GUI_ANSWERS, read once at start: a list separated by commas or blanks of
// numbers or the words ok, yes, no, cancel (1, 1, 2, 3).
//
// Script of events (GUI_EVENTS names a file, or set_event_script): one item a line, blank
// lines and lines starting with "#" ignored. Message items feed WMessage in order once the
// queue of real input is empty; answer items feed the next file dialog or box:
//   command <n> [<win>]               menu or toolbar command (of a child's own: its handle)
//   button <n>                        push button of the current dialog
//   mousedown <win> <button> <x> <y> [<modifiers>]    pixels of the window
//   mouseup <win> <button> <x> <y> [<modifiers>]
//   mousemove <win> <x> <y> [<modifiers>]
//   expose <win> | resize <win> <width> <height> | timer <n>
//   close [<win>]                     close request of the main window (or of a child)
//   idle                              a moment with no input: WMessagePeek finds no message
//                                     waiting (WMessage passes it over)
//   field <n> <value...>              sets a field of the current dialog, then FieldChanged
//                                     (in a multi-line text "\n" stands for a line end)
//   field <n> <row> <column> <text...>    the same for one cell of a grid (empty text clears it)
//                                     (the words are joined by one blank; in a text, of a field
//                                     or a cell, "\s" stands for one blank of its own)
//   file <path> | file cancel         answer of the next file or folder dialog
//   answer <yes|no|cancel|ok|n>       answer of the next question box
//   snapshot <win> <file.png>         saves a window's picture (0: the main window), no message
//   tab <field> <page>                shows a page of a tab of the current dialog, then TabChanged
//   focus <left> <entered>            the focus moves between two fields: FieldChanged with the
//                                     field left and the field entered (a field item names its
//                                     field as both)
//   key <name> [ctrl] [shift] [<win>] a key: enter, esc, F1..F12 or one character (kit_messages.h),
//                                     in a window (kit_accelerators.h)
//   wheel <win> up|down <x> <y>       the mouse wheel over a window: buttons 4 and 5
//   files <folder>|<name>|...         several files for the next file dialog (kit_common.h)
//   colour <r> <g> <b> | colour cancel    answer of the next colour chooser
//   edit <win> <text...>              a line typed at the end of an editor, no message
//   editsave <win>                    the user saves an editor, no message
//   highlight <item>                  the pointer rests on an item of the main window's menu or a
//                                     toolbar button (0: the menu closes, the pointer leaves):
//                                     its hint in the status bar, no message
//   tree <n> <item>                   selects an item of a tree view, then FieldChanged
//   trackbar <n> <value>              moves a trackbar, then FieldChanged
//   grid <n> <row> <column> check     turns a check cell of a grid over, then FieldChanged
//   dialogsnapshot <dialog> <file.png>    saves a dialog's picture, no message
//   in <dialog> <item>                a button, field, tab, tree, trackbar or grid item for that
//                                     dialog (one of several modeless ones) instead of the current
// GUI_SCREEN=<width>x<height> gives the headless backend's screen (1280x1024 without it), so
// that a session on a small screen runs as it does on FLTK, whose screen is the display's.
// Without a script item the headless backend has no input: file dialogs are cancelled and
// WMessage reports a close request.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/core/draw_state.h"
#include "gui/core/kit_accelerators.h"
#include "gui/core/kit_base.h"

namespace gui {

inline constexpr const char* journal_variable = "GUI_JOURNAL";
inline constexpr const char* answers_variable = "GUI_ANSWERS";
inline constexpr const char* backend_variable = "GUI_BACKEND";
inline constexpr const char* events_variable = "GUI_EVENTS";
inline constexpr const char* screen_variable = "GUI_SCREEN";

struct Journal_Entry {
    std::string call;
    std::vector<std::pair<std::string, std::string>> args;  // texts unquoted, unescaped

    bool has(std::string_view key) const;
    // The value of an argument, blank when absent.
    std::string arg(std::string_view key) const;
    int int_arg(std::string_view key, int absent = -1) const;
    std::string line() const;
};

// Pixels 0xRRGGBB, row by row from the top.
struct Raster {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    void resize(int w, int h);  // white
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
// Writes an 8-bit RGB PNG; false when the file cannot be written.
bool write_png(const Raster& r, const std::string& path);
// Reads an 8-bit RGB or RGBA PNG without interlacing (every filter type); false, and r
// empty, for any other file.
bool read_png(const std::string& path, Raster& r);
// The same from the bytes of a PNG file (a bitmap embedded in a program's resources).
bool decode_png(std::string_view bytes, Raster& r);

// Drawing state of one surface.
struct Graphics_State {
    double area[4] = {0.0, 0.0, 1.0, 1.0};   // fractions of the surface: x1 y1 x2 y2
    double units[4] = {0.0, 0.0, 1.0, 1.0};  // left bottom right top
    double plot_area[4] = {0.0, 0.0, 1.0, 1.0};  // presentation graphics, in units
    double plot_units[4] = {0.0, 0.0, 1.0, 1.0};
    std::uint32_t colour = 0x000000;
    int plot_mode = PlotNormal;
    int line_type = LineSolid;
    int fill = FillOutline;
    // The hatching of FillHatched: density 1 (sparse) to 4 (dense), angle 1 rising
    // diagonals, 2 falling diagonals, 3 horizontal, 4 vertical lines.
    int fill_density = 3;
    int fill_angle = 1;
    int justify = JustifyLeft;
    bool vertical = false;
    double pen_x = 0.0, pen_y = 0.0;
    Draw_State d;  // line width, font, presentation graphics
    // The pixel row below the numbers of the last x scale and the column left of those of
    // the last y scale (-1: none), and the area, units, plot area and plot units they were
    // drawn in: the axis titles keep clear of them while those are the same (units set
    // otherwise for a drawing between the scales and the titles, then back, keep them).
    double x_numbers_bottom = -1.0, y_numbers_left = -1.0;
    std::array<double, 16> numbers_frame{};
    std::array<double, 16> frame_key() const {
        std::array<double, 16> k{};
        for (std::size_t i = 0; i < 4; ++i) {
            k[i] = area[i];
            k[4 + i] = units[i];
            k[8 + i] = plot_area[i];
            k[12 + i] = plot_units[i];
        }
        return k;
    }
    bool numbers_known() const { return numbers_frame == frame_key(); }
};
struct Surface {
    Raster raster;
    Graphics_State g;
    int revision = 0;  // counts the changes of the raster (backends redraw on change)
};

struct Window_State {
    int handle = 0;
    ChildWindowOptions options;
    int x = 0, y = 0, width = 0, height = 0;  // resolved pixels
    std::string title;
    bool editor = false;
    bool viewer = false;  // opened by WindowOpenViewer
    EditFileOptions edit;
    std::string filename;
    std::string text;  // the editor's text
    Surface surface;
    // kit_windows.h: a dialog in a pane at the left of the drawing surface (0 none), and the
    // pane's width; the surface (x, width) is what is right of it.
    int pane_dialog = 0, pane_width = 0;
    // A child's own menu, toolbar and status bar: strips above and below its drawing
    // surface (x, y, width, height are the surface's; the strips take bars_top above and
    // bars_bottom below).
    std::vector<Menu_Item> menu;
    std::vector<Toolbar_Button> toolbar;
    std::vector<std::string> status;
    int bars_top = 0, bars_bottom = 0;
    std::vector<int> status_widths;  // kit_child_status.h: pixels of its parts (empty: equal parts)
};

struct Main_Window_State {
    bool open = false;
    MainWindowOptions options;
    std::string title;
    std::vector<Menu_Item> menu;
    std::vector<Toolbar_Button> toolbar;
    std::vector<std::string> status;
    // While a menu item's hint covers the status bar: the first part's own text.
    std::optional<std::string> status_under_hint;
    int cursor = CursorArrow;
    // kit_windows.h: the dialog shown as the client area (0 none), the widths of the
    // status-bar parts in pixels (-1: the rest), the toolbars by resource and the number of
    // their buttons in toolbar, one after the other.
    int client_dialog = 0;
    std::vector<int> status_widths;
    // WindowStatusBarParts: the widths are ten-thousandths of the bar's width, and each
    // part has a style (StatusPlain or StatusSunken; none given: all sunken).
    bool status_relative = false;
    std::vector<int> status_styles;
    std::vector<int> toolbar_ids, toolbar_counts;
    int surface = 0;  // the child window that is the main window's drawing surface (kit_main_surface.h)
    // Left edge and width of each status-bar part.
    std::vector<std::pair<int, int>> status_geometry() const;
    int status_style(int part) const;  // 0-based part: StatusPlain or StatusSunken
    // Client area (below the menu and toolbar, above the status bar).
    int client_top() const;
    int client_height() const;
    // The toolbar buttons, one toolbar after the other with a gap between them, in rows no
    // wider than the screen leaves a window (a toolbar that fits a row of its own starts
    // one rather than break): each button's left edge and row, the widest row's right edge
    // (the window is at least that wide) and the number of rows.
    struct Toolbar_Layout {
        std::vector<int> x, row;
        int width = 0, rows = 0;
    };
    Toolbar_Layout toolbar_layout() const;
    Toolbar_Layout toolbar_layout(int limit) const;  // in rows of at most limit pixels
    // The buttons' width in one row: the kit widens the window towards it, as far as the
    // screen allows.
    int toolbar_width() const;
    // Height of the toolbar rows, and what the kit added to the window's height for the rows
    // after the first, so that the client area keeps the height the program asked for.
    int toolbar_strip_height() const;
    int toolbar_rows_added = 0;
    // The client dialog's fields as laid out for the dialog's own size (kit_windows.h): the
    // dialog follows the client area from these.
    std::vector<std::array<int, 4>> client_base;
    int client_base_width = 0, client_base_height = 0;
};

// A dialog field: the part every kind has (its template, shown text, value, state and
// colours), then the parts of the kinds that need more.
struct Grid_Field_Part {
    std::vector<std::string> cells;  // rows x columns, row by row
    // States and colours of cells (-1: the column's), states of columns, row labels.
    std::vector<int> cell_state, cell_colour, column_state;
    std::vector<std::string> row_labels;
    std::vector<char> column_hidden;  // 1 for a column hidden from view (kit_grid_columns.h)
    bool columns_fit = false;         // columns as wide as their texts (kit_grid_columns.h)
};
struct Tree_Field_Part {
    struct Tree_Node {
        int id = 0, parent = 0;      // parent 0: a top item
        std::string text;
        bool expanded = false;
    };
    std::vector<Tree_Node> nodes;    // in insertion order
    int selected = 0;                // the selected item, 0 none
};
struct Picture_Field_Part {
    std::uint32_t colour = 0xFFFFFF; // colour swatch
    std::string image;               // picture field or image button: a PNG file
};
struct Tab_Field_Part {
    int page = 0;                    // the page dialog shown
    std::vector<int> pages_off;      // the page dialogs disabled (kit_tabs.h)
};
struct Field_State : Grid_Field_Part, Tree_Field_Part, Picture_Field_Part, Tab_Field_Part {
    Field_Template t;
    std::string text;
    int integer = 0;
    double real = 0.0;
    bool checked = false;
    int option = 1;
    bool enabled = true;
    // kit_fields.h
    int state = FieldEnabled;        // enabled is state != FieldDisabled
    int fore = -1, back = -1;        // colours 0xRRGGBB, -1 the kit's own
    bool bad_read = false;           // the text of a real or integer field is no number
};
// The text a real field shows: its display text (set through its format), else the value.
std::string real_field_text(const Field_State& f);
struct Dialog_State {
    int id = 0;
    std::string caption;
    int width = 0, height = 0;
    int font_size = 0;  // points of its text (Dialog_Template)
    bool captioned = true;  // shown with a title bar (Dialog_Template)
    bool child = false;     // of the child style (Dialog_Template)
    std::vector<Field_State> fields;
    bool shown = false;
    int type = 0;
    int shown_order = 0;  // the count of the kit's dialog shows when it was last shown
    Field_State* field(int id);
    // A page of a tab: the dialog and tab field that hold it (0 none).
    int parent = 0, parent_tab = 0;
    // The window it was loaded as a child of (WDialogLoad with a window): 0 the root window.
    int owner = 0;
    // Where it is shown (kit_windows.h): DialogDefault, DialogCentred or DialogAt x, y.
    int placement = 0, place_x = 0, place_y = 0;
    std::vector<int> kinds_off;  // message kinds switched off for this dialog (kit_page_messages.h)
    int focus = 0;               // the field given the input focus (WDialogSetField), 0 none
    std::vector<int> passed_commands;  // main-window commands that come while it is semi-modeless
};

struct Queued_Message {
    int type = 0;
    Win_Message message;
};
struct Script_Item {
    std::string verb;
    std::vector<std::string> words;
    int line = 0;
    int dialog = 0;  // "in <dialog> ...": the dialog the item is for (0: the current one)
};
struct Timer {
    int id = 0;
    int interval = 0;
    bool repeat = false;
    double due = 0.0;  // seconds of the kit's clock
};

struct Kit_Model {
    Main_Window_State main;
    std::map<int, Window_State> windows;  // child windows by handle
    int next_handle = 1;
    int current_window = root_window;
    int screen_width = 1280;
    int screen_height = 1024;
    int exit_button = 0;  // button that closed the last box or dialog
    std::string help_browser;  // command that shows HTML help documents; blank: the desktop's opener
    int last_error = ErrNone;
    std::vector<Journal_Entry> journal;
    std::deque<int> answers;
    // Resources.
    std::map<int, std::vector<Menu_Item>> menus;
    std::map<int, std::vector<Toolbar_Button>> toolbars;
    std::map<int, Dialog_Template> dialog_templates;
    // Dialogs loaded, and the current one (0 none).
    std::map<int, Dialog_State> dialogs;
    int current_dialog = 0;
    int dialog_shows = 0;  // dialogs shown so far (Dialog_State::shown_order)
    // Drawing.
    std::map<int, Surface> bitmaps;
    int next_bitmap = 1;
    int target_kind = SelectWindow;
    int target_handle = 0;
    // Input.
    std::deque<Queued_Message> queue;  // messages of real input, posted by the backend
    std::deque<Script_Item> script;    // message items of the event script
    std::deque<Script_Item> file_answers;
    std::deque<Script_Item> colour_answers;  // kit_common.h
    bool scripted = false;  // a script or answers were given: boxes never wait for a user
    bool input_ended = false;  // the last message is the close request of no more input (WMessageInputEnded)
    std::vector<Timer> timers;
    // Palette and hard copy (the hard copy draws into bitmap hardcopy_bitmap).
    Draw_Model draw;
    // Pictures of dialog fields drawn into (IGrSelect kind SelectField), by dialog and field.
    std::map<std::pair<int, int>, Surface> field_surfaces;
    // kit_messages.h: message kinds switched off.
    std::vector<int> kinds_off;
    // kit_accelerators.h: accelerator tables by id, and the table of each window.
    std::map<int, std::vector<Accelerator>> accelerator_tables;
    std::map<int, int> window_accelerators;
    // kit_file_dialog.h: the filter last used, by filter text.
    std::map<std::string, int> remembered_filters;
    // The string table of the program's resources.
    std::map<int, std::string> strings;
    // The bitmaps of the program's resources, by number.
    std::map<int, Raster> resource_bitmaps;
    // The virtual clock of the headless backend (seconds since the start).
    double virtual_time = 0.0;
};
inline constexpr int hardcopy_bitmap = -1;

namespace detail {
// Integer texts of the journal and the scripts: digits with an optional "-", and their
// value (false when it is not one or does not fit an int).
bool is_integer_text(std::string_view s);
bool integer_value(std::string_view s, int& v);
}  // namespace detail

// The model, created on first use (the scripts of GUI_ANSWERS and GUI_EVENTS loaded then).
Kit_Model& model();
// Back to the start: no windows, empty journal and scripts, default screen.
void reset_model();

// The journal in memory holds at most this many entries: past it, the older half is dropped.
inline constexpr std::size_t journal_memory_limit = 400000;
const std::vector<Journal_Entry>& journal();
void clear_journal();
// Entries of one call, in order.
std::vector<Journal_Entry> journal_calls(std::string_view call);

void set_answers(const std::vector<int>& buttons);
void push_answer(int button);
// Parses a script text as GUI_ANSWERS holds it.
std::vector<int> parse_answers(std::string_view text);
// Replaces the script of events by the text (lines as described above); false, and the
// line of the first item that is not understood in error_line, when it has bad items
// (the good items are kept).
bool set_event_script(std::string_view text, int* error_line = nullptr);

void set_screen_size(int width, int height);

// The kit's clock in seconds (timers, waits, process polling): real time on a backend with
// a user, a virtual clock on the headless backend, which moves on over every wait, so that
// scripted sessions never sleep and do not depend on the speed of the machine.
bool clock_is_virtual();
double kit_clock();
// Lets the given seconds pass: a sleep on the real clock, a step of the virtual one.
void kit_sleep(double seconds);

// For backends: post a message of real input; the surface a drawing call targets.
void post_message(int type, const Win_Message& message);
Window_State* find_window(int handle);
// Called with a child window's handle after its raster took a new size (the OpenGL layer
// sets it, so that a frame buffer follows its window).
inline void (*surface_resized_hook)(int window_handle) = nullptr;
// The text of a menu item as a menu bar shows it: without its accelerator, the "&" before
// its mnemonic letter dropped ("&&" stands for one "&").
std::string menu_label(std::string_view text);
// The picture of a window (0: the main window with its children) as the model draws it.
Raster compose_window(int handle);
// Draws a text into a raster with the kit's 7x13 font (top-left corner at x, y).
void draw_text(Raster& r, int x, int y, std::string_view text, std::uint32_t colour, bool vertical = false);
inline constexpr int font_cell_width = 7;
inline constexpr int font_cell_height = 13;

}  // namespace gui
