#pragma once
// Resources of a program as text: its dialogs, menus, toolbars and string table, declared
// once in programs/<p>/resources/*.res, embedded at build time (odx_embed_resources in
// platform/gui/CMakeLists.txt) and checked when they are loaded.
//
// One item a line; "#" starts a comment line; words are separated by blanks; a text is
// written in double quotes ("" inside it stands for one quote, \t for a tab).
//
//   string <id> "<text>"
//   menu <id>                        toolbar <id>
// A menu item's text may end in a tab and its accelerator: "&Open...\tCtrl+O".
//   bitmap <id> "<file.png>"         (an image of the program, embedded with the texts)
//   accelerators <id>                (a window's keys, kit_accelerators.h)
//     key "<key>" <command>
//   end
//     item <id> "<text>" [checked] [disabled]      button <id> "<text>" [checked] [disabled]
//          [hint "<text>"] (the status bar's text while the item is highlighted)
//                                                    [tip "<text>" | tip <string id>]
//                                                    [hint "<text>"] (while the pointer rests on it)
//     popup [<id>] "<text>" [hint "<text>"]          end
// (a popup with a number is enabled, disabled and checked by WMenuSetState like an item,
// and may carry a hint)
//       item ...
//       separator                    (a line after the item before it; in a toolbar, a gap
//                                     before the next button)
//     end
//   end
//   dialog <id> "<caption>" [size <w> <h>] [font ["<family>"] <points> [bold]]
//   dialog <id> nocaption [size <w> <h>] [font ["<family>"] <points> [bold]]
//     [child] (after the caption or nocaption, in any order with size and font)
//     (font: the size of the dialog's text, 1 to 72 points at 96 pixels an inch; the kit's
//     own is 9 points, 12 pixels; the layout makes room for it. A family or bold given is
//     the font of every control without a font of its own, as if each had the control
//     option font "<family>" <points> [bold]. nocaption: the dialog is shown without a
//     title bar or frame, as a start picture is. child: the child style, a dialog that
//     lives inside a window of the program (the main window's client area, a tab page, a
//     pane): it has no title bar or frame of its own wherever it is shown, and its caption
//     is kept as its name only)
//     <control>
//     group [<id>] "<title>"  ...controls...  end     a frame with controls inside
//     group [<id>] "<title>" at <x> <y> <w> <h>        a frame at a given place (no end)
//     row  ...controls...  end                          controls side by side
//       stack  ...controls...  end                      in a row: one cell of it, its controls
//                                                     one under the other (a field over its label)
//     buttons  ...push buttons...  end                  the button row at the bottom
//   end
//
// A control: <kind> <id> ["<text>"] [options]; a label or a group may go without an id.
// The text of a text, multitext or combo field is the text it holds when the dialog loads.
// Kinds: label text integer real check radio dropdown grid tab push, and multitext
// spinner trackbar progress tree listbox combo toggle imagebutton swatch picture.
// Options: at <x> <y> <w> <h> (a given place and size, in dialog units), width <w> and
// height <h> (dialog units), items "<a>" "<b>" ... (list items, tab names), columns
// "<a>" ... (grid column titles), rows <n> (grid rows), visible <n> (rows shown of a grid,
// tree or list box), radio <n> (the radio group), chars <n> (width in characters), lines
// <n> (of a multi-line text), range <min> <max> and step <small> <big> (spinners,
// trackbars, progress bars; a grid's range bounds the integers read from its cells, a real
// field's range keeps what is typed into it within), ends "<min>" "<max>" (the texts at a
// trackbar's two ends, in a row below its slider: the first under its left end, the second
// under its right end), format "(F8.3)" (a real field's display), pages <id> ...
// (the page dialogs of a tab, named after their captions unless items are given), cells
// <kind> ... (grid columns: text real integer check list), formats "<f>" ... (of real
// columns, "" for none), list <column> "<a>" ... (the items of a list column), stretch
// (a picture of a client dialog that follows the client area, kit_windows.h), bitmap <id>
// (the bitmap a picture or image button shows until the program puts an image in it),
// caption (an image button shows its text under its picture, in the field's colour), fit
// (a grid's columns as wide as their texts from the start, kit_grid_columns.h), colchars
// <n> (a grid's columns other than check boxes at least n characters wide), default
// (the dialog's default push button, at most one: Enter in the dialog presses it), checked
// (a check box or radio button ticked when its dialog is loaded), disabled (the control
// is greyed when its dialog is loaded, until the program enables it), readonly (a field
// shows its text, which can be selected, but takes no typing when its dialog is loaded,
// until the program enables it; not with disabled), labels
// "<a>" ... (a grid's row labels when its dialog is loaded), collimit <column> <n> (the
// characters one text column of a grid takes from the keyboard, repeated for several), spin <column> (a grid's integer
// or real column with spin buttons in its cells, repeated for several columns; a press
// steps the number by one), colour <r> <g> <b> (a field's
// background when its dialog is loaded, each 0 to 255), textcolour <r> <g> <b> (the colour
// of its text, as colour), labelwidth <n> (the width of a
// grid's row-label column in pixels; without it the column is as wide as its labels), limit <n> (the characters a
// grid's text cell or a text field takes from the keyboard), upper (a text field turns the
// letters typed into capitals), align left|right|centre (a label's text across its box: a
// label aligned right or centre that stands in a column of labels is as wide as the column),
// realrange <column> <min> <max> (the numbers a grid's real column is read within; repeated
// for several columns), font "<family>" <points> [bold] (the control's own font, 1 to 72
// points: Arial and other sans-serif families, Times, Courier, Symbol; the layout makes room
// for it).
// Dialog units are 1.5 pixels across and 1.6 pixels down. Places and sizes go up to 20000
// dialog units, grids up to 10000 rows, chars, lines and visible up to 1000.
//
// Layout, where no place is given: controls stack from the top; a label followed by a
// field makes one row (labels of a frame in one column, their fields in the next); a
// group box takes the full width and lays out its controls the same way inside; a grid
// takes the full width; the button row is at the bottom, at the right. The dialog is as
// large as its contents unless a size is given.
//
// Loading checks the text: known items, kinds and options, numbers where numbers belong,
// closed blocks, ids unique among the dialogs, menus, toolbars and strings and among the
// controls of one dialog. Faults are reported as "<file>:<line>: <what>"; items with a
// fault are left out, the others are defined.
#include <string>
#include <string_view>
#include <vector>

#include "gui/core/kit_base.h"
#include "gui/core/kit_model.h"

namespace gui {

// The thickness of a grid's scroll bars, for which its layout leaves room.
inline constexpr int grid_bar = 16;

inline constexpr double dlu_x_pixels = 1.5;
inline constexpr double dlu_y_pixels = 1.6;

struct Resource_Set {
    std::vector<Dialog_Template> dialogs;
    std::vector<std::pair<int, std::vector<Menu_Item>>> menus;
    std::vector<std::pair<int, std::vector<Toolbar_Button>>> toolbars;
    std::vector<std::pair<int, std::string>> strings;
    std::vector<std::pair<int, std::vector<Accelerator>>> accelerators;  // kit_accelerators.h
    std::vector<std::pair<int, Raster>> bitmaps;
    std::vector<std::string> faults;
};

// Reads resource text; name is the file name that fault messages carry. Lines of the form
// "#file <name>" (as the embedded text has them) change that name for the lines after; a
// line "#bitmap <name> <size>" is followed by the bytes of an embedded image file.
Resource_Set parse_resources(std::string_view text, std::string_view name = "resources");

// Parses, lays out and defines every dialog, menu, toolbar and string of the text in the
// kit; false when the text has faults (the good items are defined all the same; the
// faults are journalled as "ResourceFault text=..." and returned in faults when given).
bool load_resources(std::string_view text, std::vector<std::string>* faults = nullptr);

// A text of the string table; blank when there is none of that id.
std::string resource_string(int id);

// The layout of a dialog: the pixel place and size of every field, and the dialog's size.
// Fields with a given place keep it.
struct Layout_Item {
    std::string kind;  // "control", "group", "row", "buttons"
    Field_Template field;
    bool placed = false;  // a place was given
    int dlu[4] = {0, 0, 0, 0};
    int chars = 0, visible = 0, lines = 0;
    std::vector<Layout_Item> children;
};
// Lays out a dialog from its tree of controls (as parse_resources builds it).
Dialog_Template lay_out_dialog(int id, const std::string& caption, int width_dlu, int height_dlu,
                               const std::vector<Layout_Item>& items, int font_points = 0,
                               bool captioned = true);

// How the kit shows a caption (the text of a label, check box, radio or push button) in a room
// of w x h pixels at a text scale: a text too long for one line wraps at its blanks when it
// may and the room holds two lines at that scale (the lines then start at the room's top,
// as the text of a label of several lines does), and is drawn smaller, down to the smallest caption
// (cells of 4 pixels), until it fits, as the FLTK backend draws it smaller too. fits is
// false when the text is cut even then (it is then shown at the smallest scale).
struct Caption_Fit {
    double scale = 1.0;
    std::vector<std::string> lines;
    int line_height = 0;  // pixels of a line at that scale
    bool fits = true;
};
Caption_Fit fit_caption_text(const std::string& text, int room_w, int room_h, double scale, bool may_wrap);

// Faults of a laid-out dialog: controls that overlap, that stand outside the dialog or
// outside their group box, texts that do not fit their control. Blank when there are none.
std::vector<std::string> layout_faults(const Dialog_Template& dialog);

// The picture of a dialog as the kit draws it (fields at their current values).
Raster draw_dialog(int dialog_id);
Raster draw_dialog_template(const Dialog_Template& dialog);

}  // namespace gui
