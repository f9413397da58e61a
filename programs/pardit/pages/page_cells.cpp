/*
 * Moves values and their code words between the program's records and the grids and fields of the
 * refinement pages. A page puts a value with its colour and refine box, takes events into the
 * shared Dialog_Event, redraws a cell when its box is turned over, and finally reads the controls
 * back into the records. The colour comes from a state that depends on how many code words of the
 * whole data carry the same number. Read-back needs an order of calls: Clear_Read_Error, then the
 * reads, then Fields_Read, because failed reads only raise the shared Read_Error flag.
 */
#include "pardit/pages/page_cells.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "control_file/parameter_names.h"
#include "gui/core/kit_model.h"
#include "gui/kit.h"
#include "gui/messages/kit_messages.h"
#include "messages/messages.h"
#include "pardit/pardit_state.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"

namespace pardit::pages {

using namespace korvane;

namespace {

// Number of a stored code word: the integer part of |code| / 10.
int stored_number(float code) { return static_cast<int>(std::fabs(code) / 10.0f); }

// Code words of the data that carry parameter number n.
int count_number_uses(int n) {
    int count = 0;
    auto take = [&](float code) {
        const int k = stored_number(code);
        // Code words below 10 in size give 0 and carry no number, so a plain 1.0 is never counted
        // as shared. With n = 2, the words 21.0 and -21.0 both count.
        if (k != 0 && k == n) ++count;
    };
    const int nph = std::clamp(Run_Flags.Nph, 0, NPHT);  // a phase count above NPHT would read past Phase_Records
    const int npatt = std::clamp(Run_Flags.NPATT, 0, Max_Phase_Patterns);  // a pattern count above the table would read past Phase_Pattern_Parameters
    int offset = 0;
    for (int ph = 0; ph < nph; ++ph) {
        const Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph)];
        // Atoms of all phases lie one after another, so offset is the index of this phase's first
        // atom: with 3 atoms in the first phase, the second starts at index 3.
        for (int a = 0; a < r.Nat && offset + a < NATS; ++a)  // atoms past NATS would read past Atom_Records
            for (float c : Atom_Records[static_cast<std::size_t>(offset + a)].Atom_Code_Table) take(c);
        // A negative count adds nothing, so it cannot pull offset back onto atoms of an earlier
        // phase.
        offset += std::max(0, r.Nat);
        // Nvk may exceed the vectors held, so the smaller of the two bounds the loop; a negative
        // Nvk gives no pass.
        const int nvk = std::min<int>(r.Nvk, static_cast<int>(r.Propagation_Vectors.size()));
        for (int v = 0; v < nvk; ++v)
            for (int c = 0; c < 3; ++c) take(r.Propagation_Vectors[static_cast<std::size_t>(v)].Code[c]);
    }
    for (int p = 0; p < npatt; ++p)
        for (int ph = 0; ph < nph; ++ph)
            for (float c : Phase_Pattern_Parameters[static_cast<std::size_t>(ph)][static_cast<std::size_t>(p)].Code) take(c);
    for (int p = 0; p < npatt; ++p)
        for (float c : Pattern_Records[static_cast<std::size_t>(p)].Global_Codes) take(c);
    return count;
}

// The state names are those Code_State_Text returns. Another text gives -2, which
// Put_Grid_Code_Cell takes as no change of colour.
int state_colour(std::string_view state) {
    if (state == "refco") return 0xFF0000;
    if (state == "refin") return 0x0000FF;
    if (state == "fixed") return 0x000000;
    return -2;  // leaves the colour as it is
}

}  // namespace

namespace {
// Off kinds, by the kit's message numbers.
std::array<bool, 16> kind_off{};
bool known_kind(int kind) { return kind >= 0 && kind < static_cast<int>(kind_off.size()); }  // a kind outside kind_off would read past it
}  // namespace

// A kind outside the table is reported as on, since its state is not recorded. A Message_Kind_On
// for such a kind therefore leaves it on when it ends.
bool Message_Kind_Enabled(int kind) { return !known_kind(kind) || !kind_off[static_cast<std::size_t>(kind)]; }

// The kit is told of every kind, but only kinds within the table are remembered. Switching a kind
// by calling the kit directly would leave kind_off out of step.
void Set_Message_Kind(int kind, bool on) {
    gui::WMessageEnable(kind, on);
    if (known_kind(kind)) kind_off[static_cast<std::size_t>(kind)] = !on;
}

// The earlier state is read in the initialiser, before the body switches the kind on; read
// afterwards it would always be on. With two guards nested on a kind that was off, the inner one
// finds it on and leaves it so, and the outer one switches it off.
Message_Kind_On::Message_Kind_On(int kind) : kind_(kind), was_on_(Message_Kind_Enabled(kind)) { Set_Message_Kind(kind, true); }

Message_Kind_On::~Message_Kind_On() {
    if (!was_on_) Set_Message_Kind(kind_, false);
}

// Folder and page are joined with nothing between them, so a separator has to be part of one of
// the two.
void Show_Help(std::string_view page) {
    gui::WHelpFile(odx::ftext::trimmed(Editor_Settings.Help_Directory) + std::string(page));
}

std::string In_File_Dialog_Folder(std::string_view name) {
    const std::string path = odx::ftext::adjustl(Editor_Settings.Last_Directory);
    // No folder yet is the working folder: with the separator alone the dialog would
    // start in the root of the file system.
    return path.empty() ? std::string(name) : path + Editor_Settings.Separator + std::string(name);
}

void Next_Dialog_Event() {
    int type = 0;
    gui::Win_Message m;
    gui::WMessage(type, m);
    // The record is reset first, so that the cell position of an earlier field change does not
    // linger in an event that has none.
    Dialog_Event = Dialog_Event_Record{};
    Dialog_Event.kind = type;
    Dialog_Event.dialog = m.win;
    Dialog_Event.first = m.value1;
    // A field change names the field left and the field entered (the same field for a
    // change within it); a tab change the page shown.
    Dialog_Event.second = m.value2;
    // The kit gives one cell position, which fills both the lost and the gained cell;
    // Update_Grid_Code_Cell relies on the two being equal.
    if (type == gui::FieldChanged) {
        Dialog_Event.lost_column = Dialog_Event.gained_column = m.column;
        Dialog_Event.lost_row = Dialog_Event.gained_row = m.row;
    }
    if (type == gui::CloseRequest) {
        Dialog_Event.kind = gui::PushButton;
        Dialog_Event.first = 2;
    }
}

// Sizes up to 0.001 are fixed and those within 0.001 of 1 are refined. For 21.0 the number is 21 /
// 10 = 2, and the result is refco when at least two code words carry 2, else refin. Only numbered
// words reach the count, which walks all the tables on each call.
std::string Code_State_Text(float code) {
    const float a = std::fabs(code);
    if (a <= 0.001f) return "fixed";
    if (std::fabs(1.0f - a) <= 0.001f) return "refin";
    const int n = static_cast<int>(std::lround(a)) / 10;
    if (n == 0) return "refin";
    // Two uses are needed because a code word already stored in the tables is itself one of those
    // counted.
    return count_number_uses(n) >= 2 ? "refco" : "refin";
}

// Column comes before row here, while the kit's grid calls take row before column. A ticked box
// keeps a code of 21.0 with its number; unticking makes it 0, and ticking again then gives 1, so
// the number does not come back.
void Get_Grid_Code_Checkbox(int grid, int column, int row, float& code) {
    bool ticked = false;
    gui::WGridGetCellCheckBox(grid, row, column, ticked);
    if (!ticked) code = 0.0f;
    else if (std::fabs(code) < 0.001f) code = 1.0f;
}

// The box must sit in the column directly right of the value. An unknown state leaves the colour
// alone but still ticks the box, since only "fixed" clears it.
void Put_Grid_Code_Cell(int grid, int column, int row, float value, std::string_view state, std::string_view format) {
    const int colour = state_colour(state);
    if (colour != -2) gui::WGridColourCell(grid, row, column, colour);
    gui::WGridPutCellReal(grid, row, column, value, format);
    gui::WGridPutCellCheckBox(grid, row, column + 1, state != "fixed");
}

namespace {
// Whether a column of a grid holds check boxes (true for a grid the kit does not know).
bool refine_box_column(int dialog, int grid, int column) {
    auto& dialogs = gui::model().dialogs;
    const auto d = dialogs.find(dialog);
    if (d == dialogs.end()) return true;
    const gui::Field_State* f = d->second.field(grid);
    if (!f) return true;
    const auto& kinds = f->t.column_kinds;
    // Grid columns count from 1 and column_kinds from 0, so column 4 is looked up at index 3.
    const std::size_t k = static_cast<std::size_t>(column - 1);
    return k >= kinds.size() || kinds[k] == gui::Cell_Kind::CheckBox;  // a column past kinds would read past it
}
}  // namespace

void Update_Grid_Code_Cell(int step, std::string_view format) {
    const Dialog_Event_Record& e = Dialog_Event;
    if (e.lost_column != e.gained_column || e.lost_row != e.gained_row) return;
    const int column = e.gained_column, row = e.gained_row, grid = e.second;
    // With step 2, columns 2, 4 and 6 go on and column 3 is dropped. The value lies at column - 1,
    // hence the lower limit of 2, and step is tested before the remainder so that a zero step
    // never divides.
    if (column < 2 || row < 1 || step < 1 || column % step != 0) return;
    // Only a refine box redraws the value before it: a number or menu cell that falls on
    // the step (a spinner of counts, a species) is no box, and neither it nor the cell
    // before it is touched.
    if (!refine_box_column(e.dialog, grid, column)) return;
    Get_Grid_Code_Checkbox(grid, column, row, Cell_Code_Word);
    std::string text;
    gui::WGridGetCellString(grid, row, column - 1, text);
    double v = 0.0;
    // The result is dropped on purpose: asking once before the read keeps an error left by an
    // earlier kit call from being taken for a failure of this one. The other numeric reads use the
    // same pair of calls.
    gui::WInfoError(gui::ErrorLast);
    gui::WGridGetCellReal(grid, row, column - 1, v);
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone || odx::ftext::adjustl(text).empty()) return;
    Cell_Value = static_cast<float>(v);
    Cell_State_Text = Code_State_Text(Cell_Code_Word);
    Put_Grid_Code_Cell(grid, column - 1, row, Cell_Value, Cell_State_Text, format);
}

// Only the grid changes here. The code words in the records stay as they are until the page reads
// its boxes back.
void Bulk_Grid_Code_Cell(int grid, int column, int row, std::string_view state, std::string_view format) {
    std::string text;
    gui::WGridGetCellString(grid, row, column, text);
    if (odx::ftext::adjustl(text).empty()) return;
    double v = 0.0;
    gui::WInfoError(gui::ErrorLast);
    gui::WGridGetCellReal(grid, row, column, v);
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone) return;
    Put_Grid_Code_Cell(grid, column, row, static_cast<float>(v), state, format);
}

// Here column is that of the value and the box is at column + 1, whereas Update_Grid_Code_Cell
// starts from the box. Cell_Code_Word is updated even when the cell proves blank or unreadable and
// is not redrawn.
void Redraw_Grid_Code_Cell(int grid, int column, int row, std::string_view format) {
    Get_Grid_Code_Checkbox(grid, column + 1, row, Cell_Code_Word);
    std::string text;
    gui::WGridGetCellString(grid, row, column, text);
    if (odx::ftext::adjustl(text).empty()) return;
    double v = 0.0;
    gui::WInfoError(gui::ErrorLast);
    gui::WGridGetCellReal(grid, row, column, v);
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone) return;
    Cell_Value = static_cast<float>(v);
    Cell_State_Text = Code_State_Text(Cell_Code_Word);
    Put_Grid_Code_Cell(grid, column, row, Cell_Value, Cell_State_Text, format);
}

std::string Format_Value(double value, std::string_view format) {
    std::string out;
    if (!rt::format_to(out, format, value).ok()) return std::to_string(value);
    // For a text of blanks only, the search gives npos and the erase empties the string.
    out.erase(0, out.find_first_not_of(' '));
    return out;
}

// The format must be the one the cell was put with. If 0.123456 is shown as 0.1235, an untouched
// cell keeps 0.123456; with another format the texts would differ and 0.1235 would be stored. An
// empty format turns the comparison off.
void Get_Cell_Real(int grid, int column, int row, float& value, std::string_view format) {
    std::string text;
    gui::WGridGetCellString(grid, row, column, text);
    if (!format.empty() && odx::ftext::adjustl(text) == odx::ftext::adjustl(Format_Value(value, format))) return;
    double v = 0.0;
    gui::WInfoError(gui::ErrorLast);
    gui::WGridGetCellReal(grid, row, column, v);
    // A blank cell counts as a read error here, while the redraw functions just pass over it.
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone || odx::ftext::adjustl(text).empty()) {
        Read_Error = true;
        return;
    }
    value = static_cast<float>(v);
}

void Get_Cell_Integer(int grid, int column, int row, int& value) {
    int v = value;
    gui::WInfoError(gui::ErrorLast);
    gui::WGridGetCellInteger(grid, row, column, v);
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone) {
        Read_Error = true;
        return;
    }
    value = v;
}

void Get_Field_Real(int field, float& value, std::string_view format) {
    std::string text;
    gui::WDialogGetString(field, text);
    if (!format.empty() && odx::ftext::adjustl(text) == odx::ftext::adjustl(Format_Value(value, format))) return;
    // Starting from the present value means that a read that reports no error but leaves v alone
    // changes nothing.
    double v = value;
    gui::WInfoError(gui::ErrorLast);
    gui::WDialogGetReal(field, v);
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone) {
        Read_Error = true;
        return;
    }
    value = static_cast<float>(v);
}

void Get_Field_Integer(int field, int& value) {
    int v = value;
    gui::WInfoError(gui::ErrorLast);
    gui::WDialogGetInteger(field, v);
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone) {
        Read_Error = true;
        return;
    }
    value = v;
}

bool Get_Cell_Check(int grid, int column, int row) {
    bool ticked = false;
    gui::WGridGetCellCheckBox(grid, row, column, ticked);
    return ticked;
}

std::string Get_Cell_Text(int grid, int column, int row) {
    std::string text;
    gui::WGridGetCellString(grid, row, column, text);
    return text;
}

void Get_Atom_Label_And_Type(int grid, int row, korvane::Atom_Record& a) {
    std::string label = Get_Cell_Text(grid, 1, row);
    // For a blank label the search gives npos, and npos + 1 is 0, so the whole text is erased and
    // an empty label is stored. Trimming comes before the cut to width.
    label.erase(label.find_last_not_of(' ') + 1);
    a.Atom = label.substr(0, 6);
    std::string type = Get_Cell_Text(grid, 2, row);
    type.erase(type.find_last_not_of(' ') + 1);
    a.Typ = type.substr(0, 4);
}

std::string Row_Label(std::string_view stem, int n) {
    std::string out;
    // The number is set right in three places, so 7 follows the stem as two blanks and a 7.
    if (!rt::format_to(out, "(i3)", n).ok()) out = std::to_string(n);
    return std::string(stem) + out;
}

void Show_Error_Box(std::string_view text) { odx::Show_Error(text); }

bool Fields_Read() {
    // The flag is not cleared here, so a page must call Clear_Read_Error before its next round of
    // reads or an old failure is reported again.
    if (!Read_Error) return true;
    Show_Error_Box("Some fields are undefined");
    return false;
}

void Unload_Page(int dialog) {
    // The unload call takes no dialog number and acts on the current dialog, so the selection must
    // come first.
    gui::WDialogSelect(dialog);
    gui::WDialogUnload();
}

void Return_To_Refinement_Page(int dialog) {
    Unload_Page(dialog);
    constexpr int refinement_page = 104;
    if (gui::model().dialogs.count(refinement_page)) gui::WDialogSelect(refinement_page);
}

// The pointer leads into the live records, so writing through it changes the data itself. Numbers
// in the reference count from 1 and are checked before they become indexes; a failed parse, an
// unknown kind or a number out of range gives null.
float* Parameter_Code(const std::string& name) {
    Parameter_Reference ref;
    int status = 0;
    Parse_Parameter_Name(odx::ftext::adjustl(name), ref, status);
    if (status != 0) return nullptr;
    const int np = std::clamp(Run_Flags.NPATT, 0, Max_Phase_Patterns), nph = std::clamp(Run_Flags.Nph, 0, NPHT);  // counts above the tables would read past Phase_Pattern_Parameters and Phase_Records
    switch (ref.kind) {
        case 1:
            if (ref.pattern >= 1 && ref.pattern <= np && ref.slot >= 1 && ref.slot <= Max_Global_Parameters)
                return &Pattern_Records[static_cast<std::size_t>(ref.pattern - 1)].Global_Codes[static_cast<std::size_t>(ref.slot - 1)];
            break;
        case 2:
            // The atom number counts through the whole atom table rather than within a phase, and
            // its limit is the size of the table.
            if (ref.atom >= 1 && ref.atom <= NATS && ref.slot >= 1 && ref.slot <= N_Atom_Columns)
                return &Atom_Records[static_cast<std::size_t>(ref.atom - 1)].Atom_Code_Table[static_cast<std::size_t>(ref.slot - 1)];
            break;
        case 3:
            if (ref.phase >= 1 && ref.phase <= nph && ref.pattern >= 1 && ref.pattern <= np && ref.slot >= 1 &&
                ref.slot <= N_Phase_Slots)
                return &Phase_Pattern_Parameters[static_cast<std::size_t>(ref.phase - 1)][static_cast<std::size_t>(ref.pattern - 1)]
                            .Code[static_cast<std::size_t>(ref.slot - 1)];
            break;
        case 4:
            if (ref.phase >= 1 && ref.phase <= nph && ref.slot >= 1 && ref.slot <= 3) {
                auto& v = Phase_Records[static_cast<std::size_t>(ref.phase - 1)].Propagation_Vectors;
                if (ref.vector >= 1 && static_cast<std::size_t>(ref.vector) <= v.size())  // a vector number outside the list would read past Propagation_Vectors
                    return &v[static_cast<std::size_t>(ref.vector - 1)].Code[ref.slot - 1];
            }
            break;
        default: break;
    }
    return nullptr;
}

// Thermal_Kind is the inverse and the two tables must change together: N_t 4 gives option 3, which
// gives 4 again. N_t 5 gives option 0, for which Thermal_Kind returns the kept value.
int Thermal_Option(int n_t) {
    switch (n_t) {
        case 0: return 1;
        case 2: return 2;
        case 4: return 3;
        case -2: return 4;
        default: return 0;
    }
}

int Thermal_Kind(int option, int kept) {
    switch (option) {
        case 1: return 0;
        case 2: return 2;
        case 3: return 4;
        case 4: return -2;
        default: return kept;
    }
}

void Put_Atom_Code_Cell(int grid, int column, int row, const Atom_Record& a, int parameter, std::string_view format) {
    // The parameter number counts from 1 and is not checked, so the caller must keep it within the
    // atom's tables; value and code word share the index.
    const auto s = static_cast<std::size_t>(parameter - 1);
    Put_Grid_Code_Cell(grid, column, row, a.Atom_Parameter_Table[s], Code_State_Text(a.Atom_Code_Table[s]), format);
}
void Get_Atom_Code_Cell(int grid, int column, int row, Atom_Record& a, int parameter, std::string_view format) {
    const auto s = static_cast<std::size_t>(parameter - 1);
    // Value and box are read independently: when the value cannot be read it stays and Read_Error
    // is set, yet the code word still follows the box. Passing the atom's own code word lets a box
    // left ticked keep its number.
    Get_Cell_Real(grid, column, row, a.Atom_Parameter_Table[s], format);
    Get_Grid_Code_Checkbox(grid, column + 1, row, a.Atom_Code_Table[s]);
}

}  // namespace pardit::pages
