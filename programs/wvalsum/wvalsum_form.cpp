// wvalsum's input form: the record of one input of Valsum, moved to and from dialog 101.
#include <utility>

#include "gui/kit.h"
#include "messages/messages.h"
#include "text/fixed_text.h"
#include "wvalsum/wvalsum.h"

namespace wvalsum {

namespace {

namespace ft = odx::ftext;

// A second copy of the helper in wvalsum_file.cpp, local to each file; a change to the cutting
// rule belongs in both.
std::string cut(std::string_view s, std::size_t n) { return ft::trimmed(s.substr(0, std::min(n, s.size()))); }

// Gives the place of the first button that is on, counted from 1, or 0 when none is. The order of
// the list is therefore the meaning of the result: in {1031, 1028, 1032} button 1028 gives 2, the
// BVEL map.
int selected_of(std::initializer_list<int> group) {
    int i = 0;
    for (int b : group) {
        ++i;
        bool on = false;
        gui::WDialogGetRadioButton(b, on);
        if (on) return i;
    }
    return 0;
}

// A count of 0 disables the grid and leaves its rows alone. Otherwise the row number is set before
// labels and cells are put, and rows beyond the stored strings are filled blank.
void fill_grid(int grid, int count, const std::vector<std::string>& strings, const std::string& label) {
    if (count == 0) {
        gui::WDialogFieldState(grid, gui::FieldDisabled);
        return;
    }
    gui::WDialogFieldState(grid, gui::FieldEnabled);
    gui::WGridRows(grid, count);
    for (int i = 1; i <= count; ++i) {
        gui::WGridLabelRow(grid, i, label + std::to_string(i));
        gui::WGridPutCellString(grid, i, 1, i <= static_cast<int>(strings.size()) ? strings[i - 1] : std::string());
    }
}

// Rows of a grid into strings; false when a row cannot be read or is blank.
bool read_grid(int grid, int count, std::vector<std::string>& strings, std::size_t width) {
    bool good = true;
    // The vector grows but is not shortened; entries past count are harmless because the writer
    // stops at the count.
    if (static_cast<int>(strings.size()) < count) strings.resize(count);
    for (int i = 1; i <= count; ++i) {
        // Discards an error left from earlier calls, so that the test after the read sees the
        // error of this cell alone. A bad row does not end the loop, and the remaining rows are
        // still stored.
        gui::WInfoError(gui::ErrorLast);
        std::string t;
        gui::WGridGetCellString(grid, i, 1, t);
        if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone || ft::is_blank(t)) good = false;
        strings[i - 1] = cut(t, width);
    }
    return good;
}

}  // namespace

// Gives the job's texts, tables and switches their starting state. What start-up determines once,
// such as Separator, Vesta_Path and Line_Break, stays. The texts of the limits are defaults that
// go into the file unchanged if nobody edits them.
void Reset_Cfl_Form_Data() {
    Cfl_Form_Data_Type& f = Cfl_Form_Data;
    f.Check_Failed = false;
    f.Title.clear();
    f.Space_Group_Symbol.clear();
    f.Code_With_Directory.clear();
    f.Code.clear();
    f.Working_Directory.clear();
    f.Atom_Strings.clear();
    f.Parameter_Strings.clear();
    f.Command_Strings.clear();
    f.Atom_Count = f.Parameter_Count = f.Command_Count = 0;
    f.Group_By_Operators = false;
    f.Distances = f.Restraints = f.Soft_BVS = false;
    f.Cell_Text.clear();
    f.Map_Text.clear();
    f.Lines = odx::File_Lines_Type{};
    f.Dmax_Text = "  3.200  0.000";
    f.Restraint_Limits_Text = "  2.500  95.00";
    f.Restraints_File = "ODX_Restraints.tpcr";
    f.Tolerance_Text = "   30.00";
}

// Carries the record into the dialogs, the counterpart of Check_Cfl_Form. A field added to one
// needs its line in the other with the same number, and the form is the selected dialog on return.
void Fill_Cfl_Form() {
    Cfl_Form_Data_Type& f = Cfl_Form_Data;
    f.Operator_Text.clear();
    for (int i = 0; i < f.Group.Multip && i < static_cast<int>(f.Group.SymopSymb.size()); ++i) {
        const std::string line = "Symm  " + cut(f.Group.SymopSymb[i], 50);
        // Each line joins the text trimmed of its trailing blanks: off Windows the blank of
        // the line break "CR blank" stands after the last line only.
        std::string text = ft::trimmed(f.Operator_Text) + ft::trimmed(line) + f.Line_Break;
        // The longer text is built aside and taken over only if it fits, so a list that is too
        // long ends after a whole operator.
        if (text.size() > 65500) break;
        f.Operator_Text = std::move(text);
    }
    // Puts go to the dialog currently selected, so field 1046 has to be filled between loading
    // this dialog and selecting the form again.
    gui::WDialogLoad(Operators_Dialog);
    gui::WDialogPutString(1046, f.Operator_Text);
    gui::WDialogSelect(Form_Dialog);
    gui::WDialogPutString(1002, f.Code);
    gui::WDialogPutString(1041, f.Restraints_File);
    gui::WDialogPutCheckBox(1044, f.Group_By_Operators);
    // Overwrites the stored directory with the current one, so the form shows where files will
    // really be read and written.
    gui::IOsDirName(f.Working_Directory);
    gui::WDialogPutString(1022, f.Working_Directory);
    gui::WDialogPutString(1004, f.Title);
    gui::WDialogPutString(1006, f.Space_Group_Symbol);
    gui::WDialogPutString(1012, f.Cell_Text);
    gui::WDialogPutString(1016, f.Tolerance_Text);
    gui::WDialogPutString(1014, f.Dmax_Text);
    gui::WDialogPutString(1040, f.Restraint_Limits_Text);
    gui::WDialogPutCheckBox(1009, f.Distances);
    gui::WDialogPutCheckBox(1011, f.Restraints);
    gui::WDialogPutCheckBox(1036, f.Soft_BVS);
    // Both lists must keep the order that Check_Cfl_Form hands to selected_of. A choice of 0 puts
    // no button, which also keeps the index from becoming -1.
    const int maps[] = {1031, 1028, 1032}, ascii[] = {1037, 1038, 1039};
    if (f.Map_Choice >= 1 && f.Map_Choice <= 3) gui::WDialogPutRadioButton(maps[f.Map_Choice - 1]);
    if (f.Ascii_Map >= 1 && f.Ascii_Map <= 3) gui::WDialogPutRadioButton(ascii[f.Ascii_Map - 1]);
    gui::WDialogPutInteger(1020, f.Atom_Count);
    fill_grid(1013, f.Atom_Count, f.Atom_Strings, "Atom #");
    gui::WDialogPutString(1029, f.Map_Text);
    gui::WDialogPutInteger(1025, f.Parameter_Count);
    fill_grid(1015, f.Parameter_Count, f.Parameter_Strings, "BVSpar #");
    gui::WDialogPutInteger(1035, f.Command_Count);
    fill_grid(1033, f.Command_Count, f.Command_Strings, "Kvs #");
}

// Answers a change of one of the three count fields; other field numbers match no entry and do
// nothing. The strings in the record are blanked, but the cells on screen are not written here.
// Check_Cfl_Form reads those cells, and the atom count, before a save.
void Update_Cfl_Grid_Rows(int field) {
    Cfl_Form_Data_Type& f = Cfl_Form_Data;
    struct Grid {
        int spinner, grid, empty_rows;
        const char* label;
    };
    for (const Grid g : {Grid{1020, 1013, 3, "Atom #"}, Grid{1025, 1015, 2, "BVSpar #"}, Grid{1035, 1033, 2, "Kvs #"}}) {
        if (g.spinner != field) continue;
        int n = 0;
        gui::WDialogGetInteger(g.spinner, n);
        // A count of 0 leaves the table as it is.
        if (field == 1020 && n > 0) f.Atom_Strings.assign(n, std::string());
        if (field == 1025) {
            f.Parameter_Count = n;
            if (n > 0) f.Parameter_Strings.assign(n, std::string());
        }
        if (field == 1035) {
            f.Command_Count = n;
            if (n > 0) f.Command_Strings.assign(n, std::string());
        }
        // An empty table keeps a few blank rows on view but is disabled. Returning is enough,
        // since each spinner stands in the list once.
        if (n <= 0) {
            gui::WGridRows(g.grid, g.empty_rows);
            gui::WDialogFieldState(g.grid, gui::FieldDisabled);
            return;
        }
        gui::WDialogFieldState(g.grid, gui::FieldEnabled);
        gui::WGridRows(g.grid, n);
        for (int i = 1; i <= n; ++i) gui::WGridLabelRow(g.grid, i, g.label + std::to_string(i));
    }
}

// Carries the form into the record and must run before Write_Cfl_File. A fault does not stop it:
// each one shows its message and sets Check_Failed, the remaining fields are still read, and the
// caller decides whether to save.
void Check_Cfl_Form() {
    Cfl_Form_Data_Type& f = Cfl_Form_Data;
    f.Check_Failed = false;
    gui::WDialogSelect(Form_Dialog);
    auto failed = [&](const char* m) {
        odx::Show_Error(m);
        f.Check_Failed = true;
    };
    auto text = [](int field, std::size_t width) {
        std::string t;
        gui::WDialogGetString(field, t);
        return cut(t, width);
    };
    gui::WInfoError(gui::ErrorLast);
    f.Code = ft::adjustl(text(1002, 150));
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone || f.Code.empty()) failed("Codefil is not defined");
    f.Restraints_File = ft::adjustl(text(1041, 130));
    f.Working_Directory = ft::adjustl(text(1022, 256));
    // Changes the directory of the whole program, so the save and the run that follow happen
    // there; a blank field keeps the current one.
    if (!f.Working_Directory.empty()) gui::IOsDirChange(f.Working_Directory);
    f.Title = text(1004, 80);
    // With operators the file gets Symm lines from Group, so a symbol is neither read nor
    // demanded.
    if (!f.Group_By_Operators) {
        gui::WInfoError(gui::ErrorLast);
        f.Space_Group_Symbol = text(1006, 80);
        if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone || ft::is_blank(f.Space_Group_Symbol))
            failed("Space Group is not defined");
    }
    f.Cell_Text = text(1012, 130);
    f.Tolerance_Text = text(1016, 130);
    f.Dmax_Text = text(1014, 130);
    f.Restraint_Limits_Text = text(1040, 130);
    gui::WDialogGetCheckBox(1009, f.Distances);
    gui::WDialogGetCheckBox(1011, f.Restraints);
    gui::WDialogGetCheckBox(1036, f.Soft_BVS);
    f.Map_Choice = selected_of({1031, 1028, 1032});
    f.Ascii_Map = selected_of({1037, 1038, 1039});
    gui::WDialogGetInteger(1020, f.Atom_Count);
    if (f.Atom_Count > 0 && !read_grid(1013, f.Atom_Count, f.Atom_Strings, 130))
        failed("Maybe some cells of the Atom information lines are not defined");
    f.Map_Text = text(1029, 130);
    gui::WDialogGetInteger(1025, f.Parameter_Count);
    if (f.Parameter_Count > 0 && !read_grid(1015, f.Parameter_Count, f.Parameter_Strings, 80))
        failed("Maybe some cells of the BVS parameters grids are not defined");
    gui::WDialogGetInteger(1035, f.Command_Count);
    if (f.Command_Count > 0 && !read_grid(1033, f.Command_Count, f.Command_Strings, 80))
        failed("Maybe some cells of the KVS commands grids are not defined");
}

// The stored directory is cleared first, so cancel leaves the field blank, and Check_Cfl_Form then
// stays in the current directory.
void Select_Cfl_Working_Directory() {
    Cfl_Form_Data_Type& f = Cfl_Form_Data;
    f.Working_Directory.clear();
    std::string dir;
    gui::WSelectDir(gui::DirChange, dir, "Select Working Directory");
    gui::WDialogSelect(Form_Dialog);
    if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) f.Working_Directory = cut(dir, 256);
    gui::WDialogPutString(1022, f.Working_Directory);
}

}  // namespace wvalsum
