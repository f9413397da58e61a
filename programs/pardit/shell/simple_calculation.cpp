// The template of a simple calculation: the data in memory (or a structure imported into
// it) made into a file that calculates the pattern of one phase, with or without a
// resolution file.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "control_file/resolution_file.h"
#include "gui/kit.h"
#include "messages/messages.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/shell/shell.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"
#include "pardit/pages/page_cells.h"

namespace pardit {

namespace ftext = odx::ftext;
using namespace korvane;

namespace {

// Only this dialog is loaded; the two pages below are reached by selecting them, and each handler
// that does so has to select this one again.
constexpr int Template_Dialog = 213;
constexpr int Cell_Page = 252;
constexpr int Atoms_Page = 259;

// Slot ranges counted from 1 with both ends included: {3, 5} clears v[2] to v[4]. The five ranges
// cover 22 slots.
constexpr std::array<std::pair<int, int>, 5> Instrumental_Slots = {{{3, 5}, {14, 16}, {33, 37}, {43, 49}, {60, 63}}};

// A fixed-width format pads on the left, so 4.76 in (f11.6) comes out with three leading blanks,
// which are dropped for the grid cell.
std::string number(const char* format, float v) { return std::string(ftext::skip_blanks(rt::format(format, v))); }

// Reads from the dialog selected last, so the caller selects the right page first.
int integer_of(int field) {
    int v = 0;
    gui::WDialogGetInteger(field, v);
    return v;
}

// Sizes grid 1376 by the count in field 1390. A count below 1 disables the grid and leaves its
// rows alone; a count of 150 gives 100 rows. Cell_Page stays selected on return, so callers must
// select their own dialog again.
void magnetic_rows() {
    gui::WDialogSelect(Cell_Page);
    const int n = integer_of(1390);
    if (n < 1) {
        gui::WDialogFieldState(1376, gui::FieldDisabled);
        return;
    }
    gui::WDialogFieldState(1376, gui::FieldEnabled);
    gui::WGridRows(1376, std::min(n, 100));
}

}  // namespace

// Copies the first phase, its cell in the first pattern and its atoms from the records into the
// two pages; nothing is read back from the fields. The template dialog must be loaded, and it is
// the selected one on return.
void Show_Template_Phase() {
    const Phase_Record& r = Phase_Records[0];
    gui::WDialogSelect(Cell_Page);
    const auto& c = r.Pattern[0].Phase_Pattern_Cell;
    // The three cell lengths get six decimals, the three angles three. Grid columns count from 1,
    // hence i + 1.
    for (int i = 0; i < 6; ++i)
        gui::WGridPutCellString(1372, 1, i + 1, number(i < 3 ? "(f11.6)" : "(f11.3)", c[static_cast<std::size_t>(i)]));
    gui::WDialogPutString(1373, ftext::trim_right(ftext::fit(r.Space_Group_Symbol, 20)));
    gui::WDialogFieldState(1390, gui::FieldDisabled);
    gui::WDialogFieldState(1376, gui::FieldDisabled);
    gui::WDialogSelect(Atoms_Page);
    const int nat = std::clamp(r.Nat, 0, NATS);  // more atoms than NATS would read past Atom_Records
    gui::WGridRows(1374, nat);
    // Grid rows count from 1 and Atom_Records from 0. With no atoms the grid has no rows and the
    // loop does not run.
    for (int i = 1; i <= nat; ++i) {
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        gui::WGridLabelRow(1374, i, "Atom #" + std::to_string(i));
        gui::WGridPutCellString(1374, i, 1, ftext::trim_right(ftext::fit(a.Atom, 6)));
        gui::WGridPutCellString(1374, i, 2, ftext::trim_right(ftext::fit(a.Typ, 4)));
        // The five parameters fill columns 3 to 7, after the label and the type.
        for (int j = 0; j < 5; ++j)
            gui::WGridPutCellString(1374, i, 3 + j, number("(f10.5)", a.Atom_Parameter_Table[static_cast<std::size_t>(j)]));
    }
    gui::WDialogFieldState(1395, gui::FieldDisabled);
    gui::WDialogSelect(Template_Dialog);
}

// Runs its own message loop until a close request, button 2 or an accepted OK (button 1). Imports
// write straight into the data in memory, and leaving by button 2 does not undo them here.
void Dialog_Simple_Calculation(std::optional<std::string_view> source_kind) {
    // Only whether a source is named matters: the data then hold a phase to show.
    const bool with_source = source_kind.has_value();
    gui::WDialogLoad(Template_Dialog);
    // The starting choices are Job 2 and no resolution file, which is why 1370 and 1105 start
    // disabled below.
    gui::WDialogPutRadioButton(1377);
    gui::WDialogPutRadioButton(1245);
    gui::WDialogSelect(Cell_Page);
    gui::WDialogFieldState(1390, gui::FieldDisabled);
    gui::WDialogFieldState(1376, gui::FieldDisabled);
    gui::WDialogSelect(Template_Dialog);
    gui::WDialogFieldState(1370, gui::FieldDisabled);
    gui::WDialogFieldState(1105, gui::FieldDisabled);
    // Decides what OK does: while false, OK first makes a new one-phase file; once true, it keeps
    // the structure in memory and sets only the pattern's options.
    bool phase_shown = false;
    bool magnetic = false;
    if (with_source) {
        Show_Template_Phase();
        phase_shown = true;
    }
    gui::WDialogShow(gui::Modal);
    // A named object, so that it lives through the whole loop; a temporary would be gone at the
    // end of this statement.
    const pages::Message_Kind_On field_changes(gui::FieldChanged);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        gui::WDialogSelect(Template_Dialog);
        if (type == gui::CloseRequest) break;
        if (type == gui::FieldChanged) {
            if (m.value1 == 1245 || m.value1 == 1450) {
                // Either button of the pair may report the change, so the state is read from 1450
                // and not from the sender.
                const bool irf = Radio_Selected(1450);
                gui::WDialogFieldState(1370, irf ? gui::FieldEnabled : gui::FieldDisabled);
                gui::WDialogFieldState(1105, irf ? gui::FieldEnabled : gui::FieldDisabled);
            } else if (m.value1 == 1375) {
                gui::WDialogSelect(Cell_Page);
                gui::WDialogGetCheckBox(1375, magnetic);
                gui::WDialogFieldState(1390, magnetic ? gui::FieldEnabled : gui::FieldDisabled);
                // Ticking the box alone does not open the grid: the count in 1390 must also be at
                // least 1.
                if (magnetic) magnetic_rows();
                else gui::WDialogFieldState(1376, gui::FieldDisabled);
                gui::WDialogSelect(Atoms_Page);
                gui::WDialogFieldState(1395, magnetic ? gui::FieldEnabled : gui::FieldDisabled);
            } else if (m.value1 == 1390) {
                magnetic_rows();
            }
            gui::WDialogSelect(Template_Dialog);
            continue;
        }
        if (type != gui::PushButton) continue;
        const int b = m.value1;
        if (b == 1105) {
            // An unconfirmed choice comes back blank and replaces the name the field held; OK then
            // refuses the blank name.
            const std::string name = Choose_File_Or_Blank("Name of Intrumental Resolution File|*.irf|",
                                                          gui::LoadDialog | gui::PromptOn, "IRF Files", ".irf");
            gui::WDialogSelect(Template_Dialog);
            gui::WDialogPutString(1370, name);
        } else if (b == 1456) {
            std::string name = After_Last_Folder("*.*");
            gui::WSelectFile("Ascii Input File|*.*|", gui::LoadDialog | gui::PromptOn | gui::DirChange, name,
                             "Korvane Editor Files");
            if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) {
                Editor_Settings.Last_Directory = Folder_Of(name);  // whole, as the settings keep it
                // The job takes the path up to its last ".", so phase.txt gives the code phase and
                // a later Save writes phase.pcr beside it.
                Editor.CODEFIL = Code_Of(name);
                Import_Keyword_File(std::string(ftext::trim_right(name)));
                Update_Status_Bar();
            }
            Show_Template_Phase();
            phase_shown = true;
        } else if (b == 1451 || b == 1452) {
            if (b == 1451) Dialog_Import_SHELX();
            else Dialog_Import_CIF();
            Show_Template_Phase();
            phase_shown = true;
        } else if (b == 9) {
            Show_Help_Page("dialog_template.htm");
        } else if (b == 2) {
            break;
        } else if (b == 1) {
            if (!phase_shown) {
                // A new file of one phase and one pattern; the title of the data stays.
                Allocate_Refinement_Arrays_Once();
                // The counts and flags below are set after this call so that the initialisation
                // cannot overwrite them.
                Init_Pcr_Data();
                CODFIL[1].clear();
                Editor.Data_File_Known = false;
                Run_Flags.Nph = 1;
                Run_Flags.NPATT = 1;
                Phase_Records[0].Pattern[0].Contribution = 1;
                Single_Pattern_Layout() = true;
                Run_Flags.Pcr = 1;
                // A title kept from earlier data is left as it is; only a blank one becomes COMM,
                // the beginning that marks the single-pattern layout.
                if (ftext::is_blank(Run_Flags.Title)) Run_Flags.Title = ftext::fit("COMM", Title_Length);
                phase_shown = true;  // a second OK after a refused file name keeps these data
            }
            Editor.New_Data_Flag = true;
            Pattern_Record& p = Pattern_Records[0];
            p.Ls2 = 4;
            if (Radio_Selected(1377)) p.Job = 2;
            else if (Radio_Selected(1379)) p.Job = 3;
            else if (Radio_Selected(1384)) {
                p.Job = -3;
                p.Uni = 1;
            }
            if (Radio_Selected(1450)) {
                // Takes at most 150 characters and strips blanks at both ends, so a field of
                // blanks alone counts as empty and is refused.
                const std::string name(ftext::trim_right(std::string(ftext::skip_blanks(Field_Text(1370).substr(0, 150)))));
                if (name.empty()) {
                    odx::Show_Error("Instrumental Resolution File is neccesary...");
                    gui::WDialogSelect(Template_Dialog);
                    continue;
                }
                // Read_Resolution_File receives only the pattern number, so the name and the type
                // go into the record before it is called.
                p.Resolution_File_Name = name;
                p.Res = Get_IRF_Resolution_Type(name);
                // With type 0 the file is not read, and the slots and Npr stay as they were; the
                // name is still kept and the dialog closes.
                if (p.Res != 0) {
                    Read_Resolution_File(1);
                    auto& v = Phase_Pattern_Parameters[0][0].Value;
                    for (const auto& [first, last] : Instrumental_Slots)
                        for (int s = first; s <= last; ++s) v[static_cast<std::size_t>(s - 1)] = 0.0f;
                    // Types 5 and 6 need their own peak shape: a file of type 5 turns Npr into 9.
                    // Other types leave Npr unchanged.
                    if (p.Res == 5) Phase_Records[0].Pattern[0].Npr = 9;
                    if (p.Res == 6) Phase_Records[0].Pattern[0].Npr = 10;
                }
            }
            p.Prf = 3;
            break;
        }
    }
    // The unload names no dialog and acts on the selected one.
    gui::WDialogSelect(Template_Dialog);
    gui::WDialogUnload();
}

}  // namespace pardit
