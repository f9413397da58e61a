#pragma once
// What every refinement page shares: the last event a page took from the kit, the grid
// cells that show a refinable value coloured by the state of its code word beside its
// refine box, the state rule of a code word, and the small read helpers the pages use
// when they store their controls back.
#include <string>
#include <string_view>

namespace korvane {
struct Atom_Record;
}

namespace pardit::pages {

// The last event of the kit's queue that the current page took. For a field change the
// first and second values are the field left and the field entered (the kit reports an
// edit inside one field, so both are that field); for a grid, the cell left and the cell
// entered (column, row), both the edited cell.
struct Dialog_Event_Record {
    int kind = 0;     // gui::PushButton, gui::FieldChanged, gui::TabChanged, others
    int dialog = 0;   // the dialog it came from
    int first = 0;    // the button pressed, or the field left
    int second = 0;   // the field entered, or the tab page shown
    int lost_column = 0, lost_row = 0, gained_column = 0, gained_row = 0;
};
inline Dialog_Event_Record Dialog_Event;

// Scratch of the cell being redrawn.
inline float Cell_Code_Word = 0.0f;
inline float Cell_Value = 0.0f;
inline std::string Cell_State_Text;

// The help call of a page: the page in the shell's folder of help pages.
void Show_Help(std::string_view page);
// A name in the shell's last folder of the file dialogs: the folder, the separator and
// the name, left-adjusted; the name alone while that folder is blank.
std::string In_File_Dialog_Folder(std::string_view name);

// Takes the next message of the kit into Dialog_Event. A close request of the main
// window (the kit has no more input) is turned into Cancel (button 2), so that a page
// never loops on it.
void Next_Dialog_Event();

// Message kinds switched for the whole kit as this program last set them (every kind is
// on at the start). A dialog that acts on a kind holds a Message_Kind_On while it is
// open: the kind is on meanwhile, and back as it was found when the dialog closes, so
// that a page never leaves another without the messages it needs.
bool Message_Kind_Enabled(int kind);
void Set_Message_Kind(int kind, bool on);
class Message_Kind_On {
public:
    explicit Message_Kind_On(int kind);
    ~Message_Kind_On();
    Message_Kind_On(const Message_Kind_On&) = delete;
    Message_Kind_On& operator=(const Message_Kind_On&) = delete;

private:
    int kind_;
    bool was_on_;
};
// A kind on while a dialog is open and off when it closes, whatever it found.
class Message_Kind_Until_Closed {
public:
    explicit Message_Kind_Until_Closed(int kind) : kind_(kind) { Set_Message_Kind(kind, true); }
    ~Message_Kind_Until_Closed() { Set_Message_Kind(kind_, false); }
    Message_Kind_Until_Closed(const Message_Kind_Until_Closed&) = delete;
    Message_Kind_Until_Closed& operator=(const Message_Kind_Until_Closed&) = delete;

private:
    int kind_;
};

// "fixed", "refin" or "refco" for a code word: shared numbers counted over every code
// word of the data (atoms, propagation vectors, phase-and-pattern, global).
std::string Code_State_Text(float code);

// Redraws the value cell beside a refine box just turned over in the grid of the event
// (a change inside one cell whose column is a multiple of step).
void Update_Grid_Code_Cell(int step, std::string_view format);
// Not ticked: 0; ticked and |code| < 0.001: 1 (refined, not numbered); else kept.
void Get_Grid_Code_Checkbox(int grid, int column, int row, float& code);
// Value cell coloured by the state, the value in the format, the refine box beside it.
void Put_Grid_Code_Cell(int grid, int column, int row, float value, std::string_view state, std::string_view format);
// Refine All / Fix All on one value cell: the cell's own value put back with the state;
// a cell that does not read as a number is skipped.
void Bulk_Grid_Code_Cell(int grid, int column, int row, std::string_view state, std::string_view format);
// The redraw of a cell from its refine box (after rows were added, or a mode change).
void Redraw_Grid_Code_Cell(int grid, int column, int row, std::string_view format);

// The read error of the page: cleared before a page reads its controls back, set by
// every read below that finds no number.
inline bool Read_Error = false;
inline void Clear_Read_Error() { Read_Error = false; }

// A value as the page shows it in a format (leading blanks dropped), as the kit writes it.
std::string Format_Value(double value, std::string_view format);
// Reads a real cell into value. A cell whose text is still the text of value in the
// format keeps value as it is, so that a page closed with OK loses no digits that its
// format does not show. A cell that is no number leaves value and sets Read_Error.
void Get_Cell_Real(int grid, int column, int row, float& value, std::string_view format);
void Get_Cell_Integer(int grid, int column, int row, int& value);
// The same for real and integer fields of the current dialog.
void Get_Field_Real(int field, float& value, std::string_view format);
void Get_Field_Integer(int field, int& value);
bool Get_Cell_Check(int grid, int column, int row);
std::string Get_Cell_Text(int grid, int column, int row);
// The label and chemical type of an atom grid's row (columns 1 and 2), cut to the widths
// the control file gives them (6 and 4).
void Get_Atom_Label_And_Type(int grid, int row, korvane::Atom_Record& a);

// Row header "<stem>" followed by n in "(i3)".
std::string Row_Label(std::string_view stem, int n);

// The atoms of phase ph follow those of the phases before it in the one atom table:
// the index before its first atom, and the table made ready for count atoms of the
// phase (later phases moved up or down; false when the table would overflow).
int Atom_Offset(int phase);
bool Make_Atom_Room(int phase, int count);

// "Some fields are undefined" and the like, in the library's error box.
void Show_Error_Box(std::string_view text);
// After a page has read its controls back: true when all were read, otherwise false with
// "Some fields are undefined" in the error box.
bool Fields_Read();
// The page's dialog selected and unloaded.
void Unload_Page(int dialog);
// Unloads a page opened from the "Refinement Information" page and makes that page (dialog
// 104) current again, when it is loaded.
void Return_To_Refinement_Page(int dialog);

// The code word a parameter name stands for (global, atom, phase-and-pattern or
// propagation-vector code of the data in hand); null when the name does not locate one.
float* Parameter_Code(const std::string& name);

// The thermal menu of an atom row (isotropic, anisotropic, 4, -2) and the atom's N_t:
// the option of N_t (0 when the menu has none), and N_t of an option (kept when none: an
// atom of a kind the menu cannot show, a multipolar or SASH one of N_t 5 or -4, would
// otherwise be stored isotropic at OK and lose its form-factor lines).
int Thermal_Option(int n_t);
int Thermal_Kind(int option, int kept);

// Parameter number parameter (1-based) of an atom as a value cell with its refine box
// in the next column, put and read back.
void Put_Atom_Code_Cell(int grid, int column, int row, const korvane::Atom_Record& a, int parameter, std::string_view format);
void Get_Atom_Code_Cell(int grid, int column, int row, korvane::Atom_Record& a, int parameter, std::string_view format);

}  // namespace pardit::pages
