// The Input Data dialog of gdensmap and its eight pages: each page routine selects its
// page dialog and acts on an action word ("init", "write", "read", "button", "modify").
#include <algorithm>
#include <cctype>
#include <cmath>

#include "gdensmap/window/gdensmap_window.h"
#include "gui/kit.h"
#include "messages/messages.h"
#include "spacegroups/spacegroup_tables.h"
#include "text/fixed_text.h"

namespace gdensmap {

namespace ft = odx::ftext;

namespace {

constexpr int Input_Dialog = 116;
constexpr int Tab_Field = 1002;
constexpr int Title_Field = 1147;
// Filling and reading both follow this order, so on OK the pages are checked from 102 to 105 and
// the first one that fails decides which message the user sees.
const std::array<int, 8> Page_Order{102, 103, 104, 106, 118, 115, 109, 105};

// The field that the last field-change message named (the page's "modify" reacts to it).
int Changed_Field = 0;
// The field entered by the last field change: the same as Changed_Field for a change inside
// one field, another one for a move of the input focus.
int Entered_Field = 0;

// Only the first letter counts, in either case, so "Write" and "w" select the same branch. An
// empty word gives a blank, which matches no branch. The cast to unsigned char is needed because
// tolower is undefined for negative char values.
char action_letter(std::string_view action) {
    return action.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(action[0])));
}

// Queries the last error and drops the answer. The "read" branches call it before their first get,
// so that kit_error() afterwards speaks of that page's own fields and not of an earlier call; this
// relies on the query resetting the error.
void clear_kit_error() { gui::WInfoError(gui::ErrorLast); }
bool kit_error() { return gui::WInfoError(gui::ErrorLast) != gui::ErrNone; }

// Like the other small field helpers, this one names no dialog and works on the currently selected
// one, so a page routine must call WDialogSelect before using them.
std::string get_text(int field) {
    std::string s;
    gui::WDialogGetString(field, s);
    return s;
}
// The variable starts at keep, so keep is the result whenever the kit leaves it untouched. The kit
// works in double and the stored data in float, hence the cast.
float get_real(int field, float keep) {
    double v = keep;
    gui::WDialogGetReal(field, v);
    return static_cast<float>(v);
}
int get_int(int field, int keep) {
    int v = keep;
    gui::WDialogGetInteger(field, v);
    return v;
}
bool checked(int field) {
    bool on = false;
    gui::WDialogGetCheckBox(field, on);
    return on;
}
bool radio(int field) {
    bool on = false;
    gui::WDialogGetRadioButton(field, on);
    return on;
}
void state(int field, bool enabled) { gui::WDialogFieldState(field, enabled ? gui::FieldEnabled : gui::FieldDisabled); }

// Reports the message and raises Error_Flag, but does not leave the caller: code after it still
// runs unless the caller returns. Input_Data_Dialog tests the flag between pages.
void fail(std::string_view message) {
    odx::Show_Error(message);
    Error_Flag = true;
}

// Maps a page dialog number to its routine. An unknown number, such as the 0 that current_tab()
// starts from, does nothing.
void Page_Action(int page, std::string_view action) {
    switch (page) {
        case 102: Page_Data_Files(action); break;
        case 103: Page_Cell_Parameters(action); break;
        case 104: Page_Space_Group(action); break;
        case 106: Page_Fourier_Calculations(action); break;
        case 118: Page_Atoms_List(action); break;
        case 115: Page_Reflections(action); break;
        case 109: Page_Search_Peaks(action); break;
        case 105: Page_Output_Information(action); break;
        default: break;
    }
}

// Gives the dialog number of the page in front, such as 102, not its position among the tabs. It
// leaves Input_Dialog selected, and the page routine called next selects its own dialog.
int current_tab() {
    gui::WDialogSelect(Input_Dialog);
    int page = 0;
    gui::WDialogGetTab(Tab_Field, page);
    return page;
}

// Space-group lists: the 612 settings in table order.
void fill_group_lists() {
    // The table may be empty because "read" on the space-group page removes it.
    if (odx::SpaceGroup_Settings_Table.empty()) odx::Fill_SpaceGroup_Settings_Table();
    std::vector<std::string> hm, hall;
    for (const auto& r : odx::SpaceGroup_Settings_Table) {
        hm.push_back(ft::pad(r.HM, 12));
        hall.push_back(ft::pad(r.Hall, 16));
    }
    // Both lists are filled in table order, so item k of either list is table row k - 1. The
    // space-group page depends on this to keep the two lists and the number in step.
    gui::WDialogPutMenu(1017, hm);
    gui::WDialogPutMenu(1018, hall);
}

// Returns a row counted from 1, ready for WDialogPutOption: a number first found at index 4 gives
// 5. Several settings can share a number and the first is taken. 0 means not found and, used as an
// option, selects no item.
int first_row_of_number(int n) {
    for (std::size_t i = 0; i < odx::SpaceGroup_Settings_Table.size(); ++i)
        if (odx::SpaceGroup_Settings_Table[i].NumSpg == n) return static_cast<int>(i) + 1;
    return 0;
}

// The grid keeps at least three rows. With n = 2, rows 1 and 2 are labelled and open for input
// while row 3 is read-only; with n = 5 there are five open rows.
void lay_out_atom_rows(int n) {
    gui::WGridRows(1007, std::max(n, 3));
    for (int r = 1; r <= std::max(n, 3); ++r) {
        if (r <= n) {
            gui::WGridLabelRow(1007, r, "Atom " + std::to_string(r));
            for (int c = 1; c <= 6; ++c) gui::WGridStateCell(1007, r, c, gui::FieldEnabled);
        } else {
            for (int c = 1; c <= 6; ++c) gui::WGridStateCell(1007, r, c, gui::FieldReadOnly);
        }
    }
}

// Start value for the file selectors: the working directory without trailing blanks plus a
// separator, or an empty string if no directory is set, so that a blank one does not become a bare
// separator.
std::string browse_start() {
    const std::string& w = Input_Data.Work_Directory;
    return ft::is_blank(w) ? std::string() : ft::cat({ft::trim_right(w), Path_Separator});
}

}  // namespace

// Page 0 opens the dialog with initial fields; another value fills it from Input_Data, and a
// positive one also brings that tab to the front. In that second case Data_Modified is cleared at
// the start and set again only by an accepted OK. The result is left in the shared variables:
// Input_Data, Data_Modified and Dialog_Cancelled.
void Input_Data_Dialog(int page) {
    if (page != 0) Data_Modified = false;
    gui::WDialogLoad(Input_Dialog);
    for (int p : Page_Order) Page_Action(p, page == 0 ? "init" : "write");
    // The page routines leave their own dialog selected, so the outer dialog must be selected
    // again before the title and tab fields are used.
    gui::WDialogSelect(Input_Dialog);
    if (page != 0) gui::WDialogPutString(Title_Field, ft::trim_right(Input_Data.Title));
    if (page > 0) gui::WDialogSetTab(Tab_Field, page);
    gui::WDialogShow(gui::SemiModeless);
    // Field-change messages are switched on only after the pages have been filled, and switched
    // off again before the dialog is unloaded.
    gui::WMessageEnable(gui::FieldChanged, true);
    for (;;) {
        int type = 0;
        gui::Win_Message msg;
        gui::WMessage(type, msg);
        if (type == gui::PushButton) {
            // This button acts only while page 102 is in front.
            if (msg.value1 == 1082) {
                if (current_tab() == 102) Page_Action(102, "button");
            } else if (msg.value1 == 1271) {
                // Pages 118 and 115 share this button number, so the tab in front decides which
                // file selector opens.
                const int tab = current_tab();
                if (tab == 118 || tab == 115) Page_Action(tab, "button");
            } else if (msg.value1 == 2) {
                Dialog_Cancelled = true;
                break;
            } else if (msg.value1 == 1) {
                gui::WDialogSelect(Input_Dialog);
                Input_Data.Title = ft::fit(get_text(Title_Field), 80);
                // Each page stores its values as it is read, and the first failure skips the rest.
                // If page 103 fails, the values of page 102 are already in Input_Data while page
                // 104 and the later ones have not been read.
                for (int p : Page_Order)
                    if (!Error_Flag) Page_Action(p, "read");
                if (Error_Flag) {
                    // Clearing the flag keeps the dialog open and lets the next OK read the pages
                    // again; left set, it would make the loop above skip every page.
                    Error_Flag = false;
                } else {
                    if (page != 0) Data_Modified = true;
                    break;
                }
            }
        } else if (type == gui::FieldChanged) {
            // An action word carries no field numbers, so these two variables must be set before
            // Page_Action is called with "modify".
            Changed_Field = msg.value1;
            Entered_Field = msg.value2;
            const int tab = current_tab();
            // The cell page has no "modify" branch. Other pages without one ignore the word
            // through their default case.
            if (tab != 103) Page_Action(tab, "modify");
        } else if (type == gui::CloseRequest && gui::WMessageInputEnded()) {
            // No input can come any more: the dialog goes as Cancel. (A close request of the
            // main window is otherwise a message the dialog has no use for.)
            Dialog_Cancelled = true;
            break;
        }
        // A page routine may have changed the selection during this round, so the outer dialog is
        // selected again for the next one.
        gui::WDialogSelect(Input_Dialog);
    }
    // OK leaves the loop with a page still selected, and the unload below must act on the outer
    // dialog.
    gui::WDialogSelect(Input_Dialog);
    gui::WMessageEnable(gui::FieldChanged, false);
    gui::WDialogUnload();
}

// The texts are stored through a fit to 150 characters, and "write" takes the trailing blanks off
// again for display.
void Page_Data_Files(std::string_view action) {
    gui::WDialogSelect(102);
    Input_Data_Type& d = Input_Data;
    switch (action_letter(action)) {
        case 'i':
            for (int f : {1028, 1078, 1049}) gui::WDialogClearField(f);
            gui::WDialogPutCheckBox(1063, false);
            break;
        case 'w':
            gui::WDialogPutString(1028, ft::trim_right(d.Code_File));
            gui::WDialogPutCheckBox(1063, d.Binary_Output == 1);
            gui::WDialogPutString(1078, ft::trim_right(d.Work_Directory));
            gui::WDialogPutString(1049, ft::trim_right(d.Output_File));
            break;
        case 'r':
            clear_kit_error();
            d.Code_File = ft::fit(get_text(1028), 150);
            d.Binary_Output = checked(1063) ? 1 : 0;
            d.Work_Directory = ft::fit(get_text(1078), 150);
            d.Output_File = ft::fit(get_text(1049), 150);
            // Of the three texts only the code file must be non-blank; the directory and the
            // output file are tested for kit errors alone.
            if (kit_error() || ft::is_blank(d.Code_File)) fail("Some fields are undefined on Data File Dialog");
            break;
        case 'b': {
            // The selector starts from the stored directory, not from text typed in the field
            // since the last "read".
            std::string dir = ft::trimmed(d.Work_Directory);
            gui::WSelectDir(0, dir, "Working Directory");
            if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) {
                // The chosen directory goes into the field only; Work_Directory receives it at the
                // next "read".
                gui::WDialogSelect(102);
                gui::WDialogPutString(1078, dir);
            }
            break;
        }
        default: break;
    }
}

void Page_Cell_Parameters(std::string_view action) {
    gui::WDialogSelect(103);
    odx::Cell_Type& c = Input_Data.Cell;
    // The first three fields are the lengths and the last three the angles, hence the i + 3 below:
    // field 1011 belongs to angles[0].
    const std::array<int, 6> fields{1008, 1009, 1010, 1011, 1012, 1013};
    switch (action_letter(action)) {
        case 'i':
            for (int f : fields) gui::WDialogClearField(f);
            break;
        case 'w':
            for (int i = 0; i < 3; ++i) gui::WDialogPutReal(fields[static_cast<std::size_t>(i)], c.lengths[static_cast<std::size_t>(i)]);
            for (int i = 0; i < 3; ++i) gui::WDialogPutReal(fields[static_cast<std::size_t>(i + 3)], c.angles[static_cast<std::size_t>(i)]);
            break;
        case 'r': {
            clear_kit_error();
            for (int i = 0; i < 3; ++i) c.lengths[static_cast<std::size_t>(i)] = get_real(fields[static_cast<std::size_t>(i)], c.lengths[static_cast<std::size_t>(i)]);
            for (int i = 0; i < 3; ++i) c.angles[static_cast<std::size_t>(i)] = get_real(fields[static_cast<std::size_t>(i + 3)], c.angles[static_cast<std::size_t>(i)]);
            if (kit_error()) fail("Some fields are undefined on Cell parameters");
            break;
        }
        default: break;
    }
}

void Page_Space_Group(std::string_view action) {
    gui::WDialogSelect(104);
    // The table is refilled on demand for any action, since "read" drops it while the dialog may
    // stay open. If a later page fails on OK, the next change in a list here needs the rows again.
    if (odx::SpaceGroup_Settings_Table.empty()) odx::Fill_SpaceGroup_Settings_Table();
    const auto& table = odx::SpaceGroup_Settings_Table;
    std::string& symbol = Input_Data.Spg_Symbol;
    switch (action_letter(action)) {
        case 'i':
            fill_group_lists();
            gui::WDialogPutOption(1017, 0);  // no item selected
            gui::WDialogPutOption(1018, 0);
            // The page starts with selection by number: both lists are disabled, and button 1022
            // or 1023 opens one of them.
            gui::WDialogPutRadioButton(1021);
            state(1017, false);
            state(1018, false);
            break;
        case 'w': {
            fill_group_lists();
            gui::WDialogPutRadioButton(1022);
            state(1020, false);
            state(1018, false);
            // The symbol is a reference into Input_Data, so the stored text itself becomes upper
            // case. The comparison below is exact and depends on it.
            for (char& ch : symbol) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            // Both sides are compared at a width of 12: "P 1" is filled with nine blanks, and a
            // longer symbol is cut to its first 12 characters.
            const std::string key = ft::pad(symbol, 12).substr(0, 12);
            int row = 0;
            // Stops at the first match. Rows count from 1, so 0 is left to mean that no setting
            // matched.
            for (std::size_t i = 0; i < table.size() && row == 0; ++i)
                if (ft::pad(table[i].HM, 12) == key) row = static_cast<int>(i) + 1;
            if (row > 0) {
                gui::WDialogPutInteger(1020, table[static_cast<std::size_t>(row - 1)].NumSpg);
                gui::WDialogPutOption(1017, row);
                gui::WDialogPutOption(1018, row);
            } else {
                odx::Show_Error("Space Group undetermined");
                gui::WDialogSelect(104);
            }
            break;
        }
        case 'r': {
            clear_kit_error();
            // Cleared first, so that a missing selection or an unknown number leaves it blank and
            // is caught by the test below instead of keeping the former symbol.
            symbol.clear();
            if (radio(1021)) {
                // A number does not tell its settings apart, so the first setting in the table
                // with that number supplies the symbol.
                const int row = first_row_of_number(get_int(1020, 0));
                if (row > 0) symbol = ft::fit(table[static_cast<std::size_t>(row - 1)].HM, 20);
            } else {
                // Buttons 1022 and 1023 both end here. A choice in the Hall list is covered too,
                // because "modify" moves the Hermann-Mauguin list to the same row.
                int option = 0;
                std::string text;
                // The text of the item selected in the Hermann-Mauguin list.
                gui::WDialogGetMenu(1017, option, text);
                if (option > 0) symbol = ft::fit(text, 20);
            }
            symbol = ft::trimmed(symbol);
            if (kit_error() || ft::is_blank(symbol)) fail("The SpaceGroup Information is undefined");
            // The table goes even if the check above failed. The reference named table then sees
            // an empty table, so no row may be used after this call.
            odx::Remove_SpaceGroup_Settings_Table();
            break;
        }
        case 'm': {
            // Only a change inside one field; a move of the focus changes nothing here.
            if (Entered_Field != Changed_Field) break;
            int option = 0;
            std::string text;
            switch (Changed_Field) {
                case 1017:
                    gui::WDialogGetMenu(1017, option, text);
                    // Options count from 1, so option 5 reads table row 4. Option 0 has no row and
                    // shows the number 0.
                    gui::WDialogPutInteger(1020, option > 0 ? table[static_cast<std::size_t>(option - 1)].NumSpg : 0);
                    gui::WDialogPutOption(1018, option);
                    break;
                case 1018:
                    gui::WDialogGetMenu(1018, option, text);
                    gui::WDialogPutInteger(1020, option > 0 ? table[static_cast<std::size_t>(option - 1)].NumSpg : 0);
                    gui::WDialogPutOption(1017, option);
                    break;
                case 1020: {
                    // An unknown number gives row 0, which takes the selection off both lists.
                    const int row = first_row_of_number(get_int(1020, 0));
                    gui::WDialogPutOption(1017, row);
                    gui::WDialogPutOption(1018, row);
                    break;
                }
                // Each of the three buttons opens its own input and closes the other two, so
                // number and lists are never open for input together.
                case 1021: state(1020, true); state(1017, false); state(1018, false); break;
                case 1022: state(1017, true); state(1020, false); state(1018, false); break;
                case 1023: state(1018, true); state(1020, false); state(1017, false); break;
                default: break;
            }
            break;
        }
        default: break;
    }
}

void Page_Fourier_Calculations(std::string_view action) {
    gui::WDialogSelect(106);
    Input_Data_Type& d = Input_Data;
    const std::array<int, 3> grid{1025, 1026, 1027};
    switch (action_letter(action)) {
        case 'i':
            gui::WDialogPutOption(1016, 1);
            gui::WDialogPutRadioButton(1019);
            for (int f : grid) state(f, false);
            break;
        case 'w': {
            gui::WDialogPutOption(1016, d.Fourier_Type);
            gui::WDialogPutReal(1014, d.F000);
            gui::WDialogPutReal(1015, d.Scale);
            // One zero is enough to make the grid automatic: {64, 0, 64} disables all three fields
            // and puts no numbers in them.
            const bool automatic = d.Grid[0] == 0 || d.Grid[1] == 0 || d.Grid[2] == 0;
            gui::WDialogPutRadioButton(automatic ? 1019 : 1024);
            for (int i = 0; i < 3; ++i) {
                state(grid[static_cast<std::size_t>(i)], !automatic);
                if (!automatic) gui::WDialogPutInteger(grid[static_cast<std::size_t>(i)], d.Grid[static_cast<std::size_t>(i)]);
            }
            break;
        }
        case 'r': {
            clear_kit_error();
            // Zeros are how an automatic grid is stored. They are replaced below only if button
            // 1024 is on, and the next "write" turns them back into the automatic choice.
            d.Grid = {0, 0, 0};
            int option = 1;
            std::string text;
            gui::WDialogGetMenu(1016, option, text);
            d.Fourier_Type = option;
            d.F000 = get_real(1014, d.F000);
            d.Scale = get_real(1015, d.Scale);
            if (radio(1024))
                for (int i = 0; i < 3; ++i) d.Grid[static_cast<std::size_t>(i)] = get_int(grid[static_cast<std::size_t>(i)], 0);
            if (kit_error()) fail("Some fields on Fourier FFT are undefined");
            break;
        }
        case 'm':
            // Only a change inside one field; a move of the focus changes nothing here.
            if (Entered_Field != Changed_Field) break;
            if (Changed_Field == 1019)
                for (int f : grid) state(f, false);
            if (Changed_Field == 1024)
                for (int f : grid) state(f, true);
            break;
        default: break;
    }
}

void Page_Output_Information(std::string_view action) {
    gui::WDialogSelect(105);
    Input_Data_Type& d = Input_Data;
    const std::array<int, 3> dist{1119, 1122, 1126};
    switch (action_letter(action)) {
        case 'i':
            for (int f : dist) state(f, false);
            break;
        case 'w': {
            gui::WDialogPutCheckBox(1064, (d.List_Option & 1) != 0);
            gui::WDialogPutCheckBox(1118, (d.List_Option & 2) != 0);
            // List_Option holds two switches, 1 for box 1064 and 2 for box 1118. For the values 0
            // to 3 that "read" produces, this test is the same as box 1118 being on.
            const bool geometry = d.List_Option == 2 || d.List_Option == 3;
            for (int f : dist) state(f, geometry);
            if (geometry) {
                gui::WDialogPutReal(1119, d.D_Min, "(f8.3)");
                gui::WDialogPutReal(1122, d.D_Max, "(f8.3)");
                gui::WDialogPutReal(1126, d.D_Max_Angles, "(f8.3)");
            }
            break;
        }
        case 'r': {
            clear_kit_error();
            const bool geometry = checked(1118);
            // Both boxes on give 1 + 2 = 3; box 1118 alone gives 2.
            d.List_Option = (checked(1064) ? 1 : 0) + (geometry ? 2 : 0);
            // With the box off the distance fields are disabled and not read, so the three stored
            // limits keep their values.
            if (geometry) {
                d.D_Min = get_real(1119, d.D_Min);
                d.D_Max = get_real(1122, d.D_Max);
                d.D_Max_Angles = get_real(1126, d.D_Max_Angles);
            }
            if (kit_error()) fail("Some fields are undefined on List Information");
            break;
        }
        case 'm':
            if (Entered_Field != Changed_Field) break;
            if (Changed_Field == 1118) {
                const bool on = checked(1118);
                for (int f : dist) state(f, on);
            }
            break;
        default: break;
    }
}

void Page_Search_Peaks(std::string_view action) {
    gui::WDialogSelect(109);
    Input_Data_Type& d = Input_Data;
    switch (action_letter(action)) {
        case 'i':
            state(1030, false);
            gui::WDialogFieldState(1123, gui::FieldReadOnly);  // shown only
            break;
        case 'w':
            gui::WDialogFieldState(1123, gui::FieldReadOnly);
            // The number of peaks alone decides what is shown; Search_Peaks is not consulted. This
            // fits "read", which stores 0 peaks when the box is off.
            if (d.Number_Of_Peaks == 0) {
                gui::WDialogPutCheckBox(1031, false);
                state(1030, false);
            } else {
                gui::WDialogPutCheckBox(1031, true);
                gui::WDialogPutInteger(1030, d.Number_Of_Peaks);
                // The name shown is derived from the code file: "abc" gives "abc.pks".
                gui::WDialogPutString(1123, ft::cat({ft::trim_right(d.Code_File), ".pks"}));
            }
            break;
        case 'r':
            clear_kit_error();
            d.Number_Of_Peaks = 0;
            d.Search_Peaks = checked(1031) ? 1 : 0;
            if (d.Search_Peaks == 1) d.Number_Of_Peaks = get_int(1030, 0);
            if (kit_error()) fail("Some fields are undefined on Peaks Dialog");
            break;
        case 'm':
            if (Entered_Field != Changed_Field) break;
            if (Changed_Field == 1031) {
                const bool on = checked(1031);
                state(1030, on);
                // A fixed text is shown while the box is being changed; the name built from the
                // code file is put by "write".
                gui::WDialogPutString(1123, on ? "codefil.pks" : "");
            }
            break;
        default: break;
    }
}

void Page_Atoms_List(std::string_view action) {
    gui::WDialogSelect(118);
    Input_Data_Type& d = Input_Data;
    // Sets the file name with its browse button and the atom count as two groups. The grid 1007 is
    // left out because its state also depends on the count, so each caller sets it separately.
    auto source_states = [](bool file, bool list) {
        state(1006, file);
        state(1271, file);
        state(1268, list);
    };
    switch (action_letter(action)) {
        case 'i':
            source_states(false, false);
            state(1007, false);
            break;
        case 'w':
            // Three cases in order of precedence: no atoms, atoms from a file, atoms typed in the
            // grid. With atoms present, a non-blank file name wins and the grid stays closed.
            if (d.Atoms.N_Atoms <= 0) {
                gui::WDialogPutRadioButton(1003);
                source_states(false, false);
                state(1007, false);
            } else if (!ft::is_blank(d.Atoms_File)) {
                gui::WDialogPutRadioButton(1004);
                gui::WDialogPutString(1006, ft::trim_right(d.Atoms_File));
                source_states(true, false);
                state(1007, false);
            } else {
                gui::WDialogPutRadioButton(1005);
                source_states(false, true);
                const int n = d.Atoms.N_Atoms;
                gui::WDialogPutInteger(1268, n);
                state(1007, true);
                lay_out_atom_rows(n);
                // The grid takes whole columns, so the atoms are turned from records into one
                // vector per column, each in atom order.
                std::vector<std::string> labels;
                std::vector<double> x, y, z, occ, b;
                for (int i = 0; i < n; ++i) {
                    const odx::Atom_Type& a = d.Atoms.Atoms[static_cast<std::size_t>(i)];
                    labels.push_back(ft::trimmed(a.Label));
                    x.push_back(a.Coords[0]);
                    y.push_back(a.Coords[1]);
                    z.push_back(a.Coords[2]);
                    occ.push_back(a.Occ);
                    b.push_back(a.Biso);
                }
                gui::WGridPutString(1007, 1, labels);
                gui::WGridPutReal(1007, 2, x, "(f8.4)");
                gui::WGridPutReal(1007, 3, y, "(f8.4)");
                gui::WGridPutReal(1007, 4, z, "(f8.4)");
                gui::WGridPutReal(1007, 5, occ, "(f8.4)");
                gui::WGridPutReal(1007, 6, b, "(f8.4)");
            }
            break;
        case 'r':
            clear_kit_error();
            if (radio(1004)) {
                d.Atoms_File = ft::fit(get_text(1006), 150);
                if (ft::is_blank(d.Atoms_File)) {
                    fail("Some fields on Atoms informations are undefined");
                    // Leaves at once, so that the kit check at the end cannot report the same page
                    // a second time.
                    return;
                }
            } else if (radio(1005)) {
                const int n = get_int(1268, 0);
                if (n <= 0) {
                    d.Atoms = odx::Atom_List_Type{};
                } else {
                    // Atoms already in the list keep their values and only added ones get
                    // defaults: going from 2 to 5 sets indices 2 to 4. When the list shrinks, the
                    // loop does not run.
                    const int old = static_cast<int>(d.Atoms.Atoms.size());
                    d.Atoms.Atoms.resize(static_cast<std::size_t>(n));
                    for (int i = old; i < n; ++i) odx::Default_Atom(d.Atoms.Atoms[static_cast<std::size_t>(i)]);
                    d.Atoms.N_Atoms = n;
                    // Rows 1 to n give label, x, y, z, occupancy and B; a blank or unreadable
                    // number is a kit error. The disabled rows below n are not read.
                    for (int i = 0; i < n; ++i) {
                        odx::Atom_Type& a = d.Atoms.Atoms[static_cast<std::size_t>(i)];
                        std::string label;
                        gui::WGridGetCellString(1007, i + 1, 1, label);
                        // Leading blanks go before the cut to four characters, so "  Fe12a"
                        // becomes "Fe12" and not "Fe".
                        a.Label = ft::trimmed(ft::adjustl(label).substr(0, 4));
                        // Grid columns 2 to 6 map to entries 0 to 4, hence c - 2 below; column 1
                        // is the label.
                        float* targets[5] = {&a.Coords[0], &a.Coords[1], &a.Coords[2], &a.Occ, &a.Biso};
                        for (int c = 2; c <= 6; ++c) {
                            // The kit fills a double, so the float goes through a temporary that
                            // starts from the atom's present value.
                            double v = *targets[c - 2];
                            gui::WGridGetCellReal(1007, i + 1, c, v);
                            *targets[c - 2] = static_cast<float>(v);
                        }
                    }
                }
            }
            // One check covers the buttons, the count and all cells read above, so several bad
            // cells still give a single message.
            if (kit_error()) fail("Some fields on Atoms informations are undefined");
            break;
        case 'b': {
            std::string name = browse_start();
            gui::WSelectFile("Fourier Atoms File|*.atm|", gui::LoadDialog, name, "Load Atoms File");
            if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) {
                gui::WDialogSelect(118);
                // Only the name is put in the field here; Atoms_File is set by the next "read".
                gui::WDialogPutString(1006, name);
            }
            break;
        }
        case 'm':
            // Only a change inside one field; a move of the focus changes nothing here.
            if (Entered_Field != Changed_Field) break;
            switch (Changed_Field) {
                case 1003: source_states(false, false); state(1007, false); break;
                case 1004: source_states(true, false); state(1007, false); break;
                // The grid opens only if a count is already there; with 0 it waits for a change of
                // field 1268.
                case 1005: source_states(false, true); state(1007, get_int(1268, 0) != 0); break;
                case 1268: {
                    const int n = get_int(1268, 0);
                    state(1007, n != 0);
                    // The rows follow the count as it changes, so the rows open for input are
                    // those that "read" will take.
                    if (n != 0) lay_out_atom_rows(n);
                    break;
                }
                default: break;
            }
            break;
        default: break;
    }
}

void Page_Reflections(std::string_view action) {
    gui::WDialogSelect(115);
    Input_Data_Type& d = Input_Data;
    // h, k, l, Fo, Fc, sigma, phase, A, B
    const std::array<int, 9> columns{1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
    const std::array<int, 3> limits{1077, 1149, 1150};
    switch (action_letter(action)) {
        case 'i':
            // The columns and limits stay closed until a file has been picked with the browse
            // button, which opens them below.
            for (int f : columns) state(f, false);
            for (int f : limits) state(f, false);
            break;
        case 'w':
            gui::WDialogPutString(1050, ft::trim_right(d.Reflections_File));
            gui::WDialogPutReal(1077, d.S_Min, "(f8.3)");
            gui::WDialogPutReal(1149, d.S_Max, "(f8.3)");
            gui::WDialogPutReal(1150, d.Sigma_Cut, "(f8.3)");
            // Entry i of the field array belongs to entry i of Columns, here and in "read", so the
            // two orders must be changed together.
            for (std::size_t i = 0; i < 9; ++i) gui::WDialogPutInteger(columns[i], d.Columns[i]);
            break;
        case 'r':
            clear_kit_error();
            d.Reflections_File = ft::fit(get_text(1050), 150);
            if (ft::is_blank(d.Reflections_File)) {
                fail("You need select a reflection file");
                // Without a file the remaining fields are not read, so the limits and columns keep
                // their stored values and only this message appears.
                return;
            }
            d.S_Min = get_real(1077, d.S_Min);
            d.S_Max = get_real(1149, d.S_Max);
            d.Sigma_Cut = get_real(1150, d.Sigma_Cut);
            for (std::size_t i = 0; i < 9; ++i) d.Columns[i] = get_int(columns[i], d.Columns[i]);
            if (kit_error()) fail("Some fields are undefined on Reflections Information");
            break;
        case 'b': {
            std::string name = browse_start();
            gui::WSelectFile("Fourier Reflections File|*.fou|", gui::LoadDialog, name, "Load Reflections File");
            if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) {
                gui::WDialogSelect(115);
                gui::WDialogPutString(1050, name);
                // Picking a file opens the fields for input; their contents are not changed here.
                for (int f : columns) state(f, true);
                for (int f : limits) state(f, true);
            }
            break;
        }
        default: break;
    }
}

}  // namespace gdensmap
