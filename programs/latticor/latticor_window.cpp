/*
 * Runs the main window of a symmetry calculator: a message loop turns button presses into commands
 * that read the dialog fields, update the shared Current_Group or Current_Cell and write the
 * results back. The group commands build Current_Group from a symbol or from generators, apply the
 * optional change of setting, then refresh the fields, the operator grid and the output text. The
 * metrics command takes the same path for Current_Cell. The report commands started from the loop
 * describe whatever Current_Group holds at that moment. Library errors arrive in global flags,
 * which are tested after the call.
 */
#include "latticor/latticor_window.h"

#include <algorithm>

#include "cell/niggli_reduction.h"
#include "gui/kit.h"
#include "gui/dialogs/kit_resources.h"
#include "latticor_resources.h"
#include "messages/messages.h"
#include "quandrel/window_shared.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_settings.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"
#include "text/fraction_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"
#include "text/transformation_text.h"

namespace latticor {

namespace {

// Holds no blanks because it is compared with the field text after the blanks are removed.
constexpr std::string_view identity_setting = "a,b,c;0,0,0";
constexpr int Max_Generators = 10;
constexpr std::size_t Generator_Width = 60;

// The text of a field, cut to the width the program reads.
std::string field_text(int field, std::size_t width) {
    std::string text;
    gui::WDialogGetString(field, text);
    if (text.size() > width) text.resize(width);
    return text;
}

std::string trimmed_message(const std::string& message) { return odx::ftext::trimmed(message.substr(0, 150)); }

// Three reals of a text read in free format; false when the text does not hold them.
bool three_reals(std::string_view text, odx::Vec3& v) {
    // Numbers beyond the third are accepted and ignored; v is left untouched on failure.
    std::vector<float> values;
    std::vector<int> integers;
    int count = 0;
    odx::GETNUM(quandrel::Blank_Separated(text), values, integers, count);
    if (odx::String_Error_Flag || count < 3) return false;
    v = {values[0], values[1], values[2]};
    return true;
}

// Reads the setting field; false (nothing more to do) for the identity. A blank field is
// filled with the identity.
bool read_setting(odx::Mat3& matrix, odx::Vec3& origin, bool& ok) {
    // The return value and ok give three outcomes: false for the identity, true with ok false for
    // an error already shown, and true with ok true when matrix and origin have been read. Callers
    // transform only in the last case.
    ok = false;
    Setting_Text = field_text(Setting_Field, 90);
    if (odx::ftext::is_blank(Setting_Text)) {
        Setting_Text = std::string(identity_setting);
        gui::WDialogPutString(Setting_Field, Setting_Text);
    }
    Setting_Text = odx::ftext::trimmed(odx::Remove_Blanks(Setting_Text));
    if (Setting_Text.substr(0, identity_setting.size()) == identity_setting) return false;
    // Clears the flag so that an error from an earlier text is not taken for a failure of this
    // one.
    odx::Reset_String_Error();
    odx::Setting_From_String(Setting_Text, matrix, origin);
    if (odx::String_Error_Flag) {
        odx::Show_Error(trimmed_message(odx::String_Error_Message));
        return true;
    }
    ok = true;
    return true;
}

// The setting step for the group: a change of setting replaces the current group whole.
void group_setting_step() {
    // The result is built in Transformed_Group and copied only once the error flag is found clear,
    // so a failed change leaves Current_Group in the setting it had, and the caller then displays
    // that group.
    odx::Mat3 matrix{};
    odx::Vec3 origin{};
    bool ok = false;
    if (!read_setting(matrix, origin, ok) || !ok) return;
    odx::Reset_Symmetry_Error();
    odx::Init_SpaceGroup(Transformed_Group);
    // The matrix holds the new basis vectors in its rows, as the setting text gives them.
    odx::Setting_Change_NonConv(matrix, origin, Current_Group, Transformed_Group, "");
    if (odx::Symmetry_Error_Flag) {
        odx::Show_Error(trimmed_message(odx::Symmetry_Error_Message));
        return;
    }
    Current_Group = Transformed_Group;
}

// The setting step for the cell: the cell of the new basis (the origin plays no part).
void cell_setting_step() {
    odx::Mat3 matrix{};
    odx::Vec3 origin{};
    bool ok = false;
    if (!read_setting(matrix, origin, ok) || !ok) return;
    odx::Reset_Cell_Error();
    odx::Cell_From_Transformation(Current_Cell, matrix, Transformed_Cell);
    if (odx::Cell_Error_Flag) {
        odx::Show_Error(trimmed_message(odx::Cell_Error_Message));
        return;
    }
    Current_Cell = Transformed_Cell;
}

bool radio_selected(int field) {
    bool on = false;
    gui::WDialogGetRadioButton(field, on);
    return on;
}

void start_window() {
    quandrel::Set_Platform_Tag();
    std::vector<std::string> faults;
    gui::load_resources(gui::resources::latticor(), &faults);
    gui::MainWindowOptions o;
    o.title = "Symmetry Calculator";
    // Near the top-left corner, with a system menu and a minimise box.
    o.x = 20;
    o.y = 125;
    o.flags = 3;
    gui::WindowOpen(o);
    gui::WDialogLoad(Main_Dialog);
    gui::WindowClientDialog(Main_Dialog);
    gui::WDialogSelect(Main_Dialog);
    Generators_Failed = 0;
    // Without these messages a click on one of the list radio buttons would not reach the loop in
    // Latticor_Main.
    gui::WMessageEnable(gui::FieldChanged, true);
}

}  // namespace

// A blank field does nothing. An error returns before the display step, so the window goes on
// showing the former values.
void Go_Command() {
    const std::string text = field_text(Group_Field, 40);
    if (odx::ftext::is_blank(text)) return;
    odx::Set_SpaceGroup(odx::ftext::trim_right(text), Current_Group);
    if (odx::Symmetry_Error_Flag) {
        odx::Show_Error(trimmed_message(odx::Symmetry_Error_Message));
        return;
    }
    // The group has just been rebuilt from the symbol, so pressing the button again applies the
    // setting once and does not stack it on an earlier change.
    group_setting_step();
    Show_Space_Group_Information();
}

void Group_From_Generators() {
    Generators_Failed = 0;
    Generators.assign(Max_Generators, std::string());
    Generator_Count = 0;
    std::string text = field_text(Generators_Field, 512);
    if (odx::ftext::is_blank(text)) {
        odx::Show_Info("You need introduce generators separed by \";\" !");
        return;
    }
    std::string rest(odx::ftext::skip_blanks(text));
    // Cuts the text at semicolons, up to Max_Generators pieces. For "x,y,z;-x,-y,z;" the first
    // pass stores "x,y,z" and the second "-x,-y,z"; the rest is then blank, so the closing
    // semicolon adds no third generator.
    while (Generator_Count < Max_Generators) {
        const std::size_t semicolon = rest.find(';');
        if (semicolon == std::string::npos) {
            if (!odx::ftext::is_blank(rest)) Generators[Generator_Count++] = odx::ftext::fit(rest, Generator_Width);
            break;
        }
        Generators[Generator_Count++] = odx::ftext::fit(rest.substr(0, semicolon), Generator_Width);
        rest = rest.substr(semicolon + 1);
        if (odx::ftext::is_blank(rest)) break;
    }
    std::vector<std::string> gens;
    for (int i = 0; i < Generator_Count; ++i) gens.push_back(odx::ftext::trimmed(Generators[i]));
    odx::Set_SpaceGroup(" ", Current_Group, gens, Generator_Count, "gen");
    if (odx::Symmetry_Error_Flag) {
        odx::Show_Error(trimmed_message(odx::Symmetry_Error_Message));
        Generators_Failed = 1;
    }
}

void Generators_Command() {
    Group_From_Generators();
    if (Generators_Failed) return;
    group_setting_step();
    Show_Space_Group_Information();
}

void Metrics_Command() {
    const std::string axes = field_text(Axes_Field, 40);
    if (odx::ftext::is_blank(axes)) return;
    odx::Vec3 lengths{};
    if (!three_reals(axes, lengths)) {
        odx::Show_Error("Bad unit cell parameters!");
        return;
    }
    // Both fields are read before Define_Cell is called, so a blank or malformed entry leaves
    // Current_Cell as it was.
    const std::string angles_text = field_text(Angles_Field, 40);
    if (odx::ftext::is_blank(angles_text)) return;
    odx::Vec3 angles{};
    if (!three_reals(angles_text, angles)) {
        odx::Show_Error("Bad unit cell angles!");
        return;
    }
    odx::Reset_Cell_Error();
    odx::Define_Cell(lengths, angles, Current_Cell);
    if (odx::Cell_Error_Flag) {
        odx::Show_Error(trimmed_message(odx::Cell_Error_Message));
        return;
    }
    // Runs before the display so that the metrics are those of the new basis; with the identity
    // setting, or after an error in this step, the cell as typed is shown.
    cell_setting_step();
    quandrel::Show_Cell_Metrics(Current_Cell);
}

int Listed_Operator_Count() {
    const odx::Space_Group_Type& g = Current_Group;
    if (radio_selected(Reduced_Set_Radio)) return g.NumOps;
    // Centred equal to 1 keeps the count and other values double it: NumOps 4 gives 4 or 8.
    // Callers list that many entries from the start of SymopSymb, so the choice relies on the
    // order of that list.
    if (radio_selected(No_Centring_Radio)) return g.Centred == 1 ? g.NumOps : 2 * g.NumOps;
    return g.Multip;
}

void Show_Space_Group_Information() {
    const odx::Space_Group_Type& g = Current_Group;
    gui::WDialogPutInteger(Number_Field, g.NumSpg);
    gui::WDialogPutString(HM_Field, g.SPG_Symb);
    gui::WDialogPutString(Hall_Field, g.Hall);
    gui::WDialogPutString(General_Symbol_Field, g.gHall);
    gui::WDialogPutString(System_Field, g.CrystalSys);
    gui::WDialogPutString(Laue_Field, g.Laue);
    gui::WDialogPutString(Point_Group_Field, g.PG);
    gui::WDialogPutString(Lattice_Field, g.SPG_lat);
    gui::WDialogPutInteger(Reduced_Ops_Field, g.NumOps);
    gui::WDialogPutInteger(Multiplicity_Field, g.Multip);
    gui::WDialogPutString(Centre_Field, g.Centre);

    const int n = std::min<int>(Listed_Operator_Count(), static_cast<int>(g.SymopSymb.size()));
    // The grid keeps at least six rows. With 4 operators, rows 5 and 6 are blanked and made
    // read-only below, which also wipes entries of a longer list shown before.
    gui::WGridRows(Operator_Grid, std::max(n, 6));
    for (int i = 1; i <= n; ++i) {
        gui::WGridLabelRow(Operator_Grid, i, rt::format("(i3)", i));
        gui::WGridPutCellString(Operator_Grid, i, 1, odx::ftext::fit(odx::ftext::trim_right(g.SymopSymb[i - 1]), 50));
        gui::WGridStateCell(Operator_Grid, i, 1, gui::FieldEnabled);
    }
    for (int i = n + 1; i <= 6; ++i) {
        gui::WGridLabelRow(Operator_Grid, i, " ");
        gui::WGridPutCellString(Operator_Grid, i, 1, " ");
        gui::WGridStateCell(Operator_Grid, i, 1, gui::FieldReadOnly);
    }

    quandrel::Clear_Output_Text();
    quandrel::Output_Text = "Setting: " + odx::ftext::trimmed(g.SG_setting) + "\r\n\r\n";
    // Entry 1 is skipped and the label counts from one: NumLat 4 lists vectors 1 to 3, NumLat 1
    // lists none.
    for (int k = 2; k <= g.NumLat && k <= static_cast<int>(g.Latt_trans.size()); ++k) {
        const std::string line = "   Lattice centring vector # " + rt::format("(i3)", k - 1) + "   " +
                                 odx::Vector_To_Fraction_Text_10(g.Latt_trans[k - 1]);
        quandrel::Append_Output_Line(line);
    }
    gui::WDialogPutString(Output_Field, odx::ftext::trim_right(quandrel::Output_Text));
}

void Latticor_Main() {
    start_window();
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // The handlers address fields without naming a dialog, so the main one is made current
        // before the message is handled.
        gui::WDialogSelect(Main_Dialog);
        if (type == gui::CloseRequest) break;
        if (type == gui::FieldChanged) {
            // A click on a radio button, not the focus passing over it.
            if (m.value1 == m.value2 &&
                (m.value1 == Full_List_Radio || m.value1 == Reduced_Set_Radio || m.value1 == No_Centring_Radio))
                Show_Space_Group_Information();
            continue;
        }
        if (type != gui::PushButton) continue;
        switch (m.value1) {
            case Go_Button: Go_Command(); break;
            case Generators_Button: Generators_Command(); break;
            case Metrics_Button: Metrics_Command(); break;
            case Symbol_Operators_Button: Show_Symmetry_Operators(); break;
            case Wyckoff_Button: Show_Wyckoff_Positions(); break;
            case Extinctions_Button: Show_Reflection_Conditions(); break;
            case Orbit_Button: Show_Orbit_Of_Atom(); break;
            default: break;
        }
    }
    gui::WDialogUnload();
    gui::WindowClose();
}

}  // namespace latticor
