#pragma once
// Dialog fields beyond the plain ones: multi-line texts, spinners, trackbars, progress bars,
// tree views, list boxes, editable combos, toggle and image buttons, colour swatches and
// pictures; field states and colours; real fields in a display format; tab pages that are
// dialogs of their own; grids whose rows are set at run time, with typed cells, cell and
// column states, cell colours and row labels.
//
// Every call works on the current dialog (WDialogSelect), like the calls of kit.h, and is
// journalled the same way. A read of a real or integer whose text is no number (a user's
// typing, or a grid cell) leaves the value unchanged and ErrBadRead for WInfoError.
//
// Multi-line texts: a line break on the way in is CR LF, LF or CR, each one break; the text
// is kept and given back with LF.
// Real fields: WDialogPutReal shows the value in the field's format (the resource option
// format "(F8.3)", or the one given to the call), written by the run time's format engine
// and without its leading blanks; without a format, "%g" as before.
// Tabs: a tab field's pages are dialogs; loading the dialog loads its pages with it
// (WDialogSelect(page) reaches their fields), and a change of page by the user is the
// message TabChanged with win = the dialog, value1 = the tab field, value2 = the page.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>


namespace gui {

inline constexpr int ErrBadRead = 10;  // WInfoError: the text read is no number

// Ranges and steps: spinners, trackbars and progress bars (values are kept in the range);
// on an integer field (as the resource option range) the range bounds what the user types:
// a value outside it is taken as the nearer limit, as on a real field.
void WDialogRangeInteger(int field, int minimum, int maximum);
void WDialogSpinnerStep(int field, int small_step, int big_step);
void WDialogPutTrackbar(int field, int value);
void WDialogGetTrackbar(int field, int& value);
void WDialogPutProgressBar(int field, int value);
// A real in the given Fortran format, for example "(F8.3)".
void WDialogPutReal(int field, double value, std::string_view format);
// Foreground and background colours of a field as 0xRRGGBB (-1: the kit's own).
void WDialogColour(int field, int foreground, int background);
// Empties a text, list, tree or grid (its row count stays).
void WDialogClearField(int field);
// Items of a drop-down list, list box or combo (the first is selected); WDialogGetMenu
// gives the selected item's number (0 none) and text (a combo's typed text).
void WDialogPutMenu(int field, const std::vector<std::string>& items);
void WDialogGetMenu(int field, int& option, std::string& text);

// Tabs: the page shown (a page dialog's id).
void WDialogSetTab(int field, int page);
void WDialogGetTab(int field, int& page);
// Shows only the first count pages of a tab (the others stay loaded); before the dialog
// is shown (kit_field_labels.cpp).
void WDialogTabPagesShown(int field, int count);

// Tree views: items by id under a parent (0: at the top).
void WDialogTreeAdd(int field, int item, int parent, std::string_view text);
void WDialogTreeText(int field, int item, std::string_view text);
void WDialogTreeExpand(int field, int item, bool expanded);
void WDialogTreeSelect(int field, int item);
void WDialogGetTreeSelected(int field, int& item);

// Colour swatches and pictures (an image button or picture shows a PNG file, else the
// bitmap of its resource). A blank file name puts the resource's bitmap back; either
// replaces what was drawn into a picture (IGrSelect SelectField).
void WDialogPutColour(int field, int rgb);
void WDialogGetColour(int field, int& rgb);
void WDialogPutImage(int field, std::string_view png_file);
struct Field_State;
struct Raster;
struct Toolbar_Button;
namespace detail {
// A press of a spin button of a grid cell (row and column 1-based): its number one up
// (direction +1) or down (-1), written as the column writes its numbers; false when the
// cell has no spin buttons or cannot be edited.
bool spin_grid_cell(Field_State& f, int row, int column, int direction);
// The image a picture or image button shows: its file, else its resource bitmap; false
// (and out empty) when it shows none.
bool field_image(const Field_State& f, Raster& out);
// The picture a toolbar button shows (its square of the toolbar's strip); false (and out
// empty) when it shows its text.
bool toolbar_picture(const Toolbar_Button& b, Raster& out);
// A pixel of a disabled image button's picture: two thirds of the way to the button face.
inline std::uint32_t faded_pixel(std::uint32_t p) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) out |= ((((p >> shift) & 0xFFu) + 2u * 0xF0u) / 3u) << shift;
    return out;
}
}  // namespace detail

// ---- Grids (rows and columns 1-based) ----------------------------------------------------

inline constexpr int GridColumns = 1;  // WInfoGrid
inline constexpr int GridRows = 2;
int WInfoGrid(int field, int code);
// Sets the row count: cells of new rows are blank, cells of dropped rows are lost.
void WGridRows(int field, int rows);
void WGridLabelRow(int field, int row, std::string_view label);
// The title of a column (kit_field_labels.cpp).
void WGridLabelColumn(int field, int column, std::string_view label);
void WGridDeleteRow(int field, int row);
void WGridPutCellString(int field, int row, int column, std::string_view text);
void WGridGetCellString(int field, int row, int column, std::string& text);
// Reals in the column's format (resource option formats), or the one given.
void WGridPutCellReal(int field, int row, int column, double value, std::string_view format = {});
void WGridGetCellReal(int field, int row, int column, double& value);
void WGridPutCellInteger(int field, int row, int column, int value);
void WGridGetCellInteger(int field, int row, int column, int& value);
void WGridPutCellCheckBox(int field, int row, int column, bool checked);
void WGridGetCellCheckBox(int field, int row, int column, bool& checked);
// List cells: the 1-based item of the column's list.
void WGridPutCellOption(int field, int row, int column, int option);
void WGridGetCellOption(int field, int row, int column, int& option);
// A whole column from row 1 on (as many rows as values, at most the row count).
void WGridPutString(int field, int column, const std::vector<std::string>& texts);
void WGridGetString(int field, int column, std::vector<std::string>& texts);
void WGridPutReal(int field, int column, const std::vector<double>& values, std::string_view format = {});
void WGridGetReal(int field, int column, std::vector<double>& values);
// States (FieldDisabled, FieldEnabled, FieldReadOnly) of a cell or a whole column, and the
// text colour of a cell (-1: the kit's own).
void WGridStateCell(int field, int row, int column, int state);
void WGridStateColumn(int field, int column, int state);
void WGridColourCell(int field, int row, int column, int rgb);

}  // namespace gui
