/*
 * Runs the main window: start-up, the message loop, the dispatch of its buttons, the cell metrics
 * and the optional report file. Each message first brings the file state in line with the check
 * box, then a button press goes to Button_Handler, which calls an action and, for some buttons,
 * Write_Report. Actions leave their result in the shared Output_Text, and Write_Report copies that
 * text to the file, so it must run after the action and before another one replaces the text.
 * Fields are reached by number in the selected dialog, so the main dialog has to be selected again
 * after the selection dialog has been used.
 */
#include "quandrel/quandrel_window.h"

#include <vector>

#include "cell/niggli_reduction.h"
#include "gui/kit.h"
#include "gui/dialogs/kit_resources.h"
#include "magnetic/magnetic_database.h"
#include "messages/messages.h"
#include "quandrel/window_shared.h"
#include "quandrel_resources.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"
#include "text/transformation_text.h"

namespace quandrel {

namespace {

std::string field_text(int field, std::size_t width) {
    std::string text;
    gui::WDialogGetString(field, text);
    if (text.size() > width) text.resize(width);
    return text;
}

// Accepts blanks or commas, so "5,5,5" and "5 5 5" give the same vector. Numbers after the third
// are ignored, and v is left unchanged on failure.
bool three_reals(std::string_view text, odx::Vec3& v) {
    std::vector<float> values;
    std::vector<int> integers;
    int count = 0;
    odx::GETNUM(Blank_Separated(text), values, integers, count);
    if (odx::String_Error_Flag || count < 3) return false;
    v = {values[0], values[1], values[2]};
    return true;
}

void write_header() {
    const std::string rule = "  " + std::string(45, '-');
    rt::write(Output_Unit, "(a)", rule);
    rt::write(Output_Unit, "(a)", "        Output of the program Quandrel");
    rt::write(Output_Unit, "(a)", rule);
    rt::write(Output_Unit, "(a)", "");
}

// The state of box 1027 before every message: the file is opened once, closed when cleared.
void follow_file_box() {
    bool checked = false;
    gui::WDialogGetCheckBox(Write_File_Box, checked);
    if (checked) {
        if (Header_Pending) {
            if (rt::open_write(Output_Unit, Output_File).ok()) {
                write_header();
                Write_Reports = true;
            }
            // Cleared even when the file could not be opened, so the opening is tried, and the
            // header written, at most once in a run.
            Header_Pending = false;
        }
    } else {
        // This branch runs on each message while the box is clear, hence the test before closing.
        if (rt::is_open(Output_Unit)) rt::close(Output_Unit);
        Write_Reports = false;
    }
}

// Dialog 103: the crystal system and the type of the groups to list.
void list_magnetic_groups() {
    gui::WDialogLoad(Selection_Dialog);
    // The starting choice is the first system with all types, matching the defaults of 1 used
    // further down.
    gui::WDialogPutRadioButton(1029);
    gui::WDialogPutRadioButton(1044);
    gui::WDialogShow(gui::Modal);
    // The dialog's own loop: it ends with one of its push buttons (or a close request).
    for (;;) {
        int kind = 0;
        gui::Win_Message m;
        gui::WMessage(kind, m);
        // Any push button of this dialog ends the loop, Cancel included, and the list is made in
        // each case from the buttons as they stand. Other messages are dropped while the dialog is
        // up.
        if (kind == gui::CloseRequest || (kind == gui::PushButton && m.win == Selection_Dialog)) break;
    }
    gui::WDialogSelect(Selection_Dialog);
    int system = 1, type = 1;
    // The position in the array, not the field number, gives the choice: 1038 is sixth and means
    // Hexagonal in the list of systems. Among the types, 1053 is fifth and lists type 4.
    const int systems[] = {1029, 1031, 1032, 1034, 1037, 1038, 1039};
    const int types[] = {1044, 1046, 1047, 1052, 1053};
    for (int i = 0; i < 7; ++i) {
        bool on = false;
        gui::WDialogGetRadioButton(systems[i], on);
        if (on) system = i + 1;
    }
    for (int i = 0; i < 5; ++i) {
        bool on = false;
        gui::WDialogGetRadioButton(types[i], on);
        if (on) type = i + 1;
    }
    gui::WDialogUnload();
    // Needed before the list is made, since its output field belongs to the main dialog.
    gui::WDialogSelect(Main_Dialog);
    List_Groups_By_System(system, type);
}

}  // namespace

void Write_Report() {
    if (!Write_Reports || !rt::is_open(Output_Unit)) return;
    rt::write(Output_Unit, "(a)", odx::ftext::trim_right(Output_Text));
}

// Bad axes or angles refuse the action. A bad setting does not: its message is shown, the cell
// stays in the axes as typed, and the metrics are still shown and written.
bool Metrics_Action() {
    const std::string axes = field_text(Axes_Field, 40);
    if (odx::ftext::is_blank(axes)) {
        odx::Show_Error("The unit cell parameters must be given");
        return false;
    }
    odx::Vec3 lengths{};
    if (!three_reals(axes, lengths)) {
        odx::Show_Error("Bad unit cell parameters!");
        return false;
    }
    const std::string angles_text = field_text(Angles_Field, 40);
    // Blank angles are refused without a message, unlike blank axes.
    if (odx::ftext::is_blank(angles_text)) return false;
    odx::Vec3 angles{};
    if (!three_reals(angles_text, angles)) {
        odx::Show_Error("Bad unit cell angles!");
        return false;
    }
    odx::Reset_Cell_Error();
    odx::Define_Cell(lengths, angles, Current_Cell);
    if (odx::Cell_Error_Flag) {
        odx::Show_Error(odx::ftext::trimmed(odx::Cell_Error_Message));
        return false;
    }
    std::string setting = field_text(Setting_Field, 90);
    // A blank setting is taken as the standard one and also put into the field, where the other
    // actions will read it.
    if (odx::ftext::is_blank(setting)) {
        setting = "a,b,c;0,0,0";
        gui::WDialogPutString(Setting_Field, setting);
    }
    setting = odx::ftext::trimmed(odx::Remove_Blanks(setting));
    // Blanks are already removed, so "a, b, c; 0,0,0" also counts as standard and skips the
    // transformation.
    if (setting != "a,b,c;0,0,0") {
        odx::Mat3 matrix{};
        odx::Vec3 origin{};
        odx::Reset_String_Error();
        odx::Setting_From_String(setting, matrix, origin);
        if (odx::String_Error_Flag) {
            odx::Show_Error(odx::ftext::trimmed(odx::String_Error_Message));
        } else {
            odx::Cell_Type cell;
            odx::Reset_Cell_Error();
            // The result goes to a separate cell because Current_Cell is the source and must
            // survive a failure. With axes 5 5 5 and "2a,b,c;0,0,0" the new a is 10 while b and c
            // stay 5.
            odx::Cell_From_Transformation(Current_Cell, matrix, cell);
            if (odx::Cell_Error_Flag)
                odx::Show_Error(odx::ftext::trimmed(odx::Cell_Error_Message));
            else
                Current_Cell = cell;
        }
    }
    Show_Cell_Metrics(Current_Cell);
    return true;
}

// Only the exit button returns false, which ends the loop in Quandrel_Main; a refused action or an
// unknown button keeps the program running.
bool Button_Handler(int button) {
    switch (button) {
        case Go_Button:
            if (Go_Action()) Write_Report();
            break;
        case Operators_Button:
            List_Group_Operators();
            Write_Report();
            break;
        case Full_Info_Button:
            if (Full_Info_Action()) Write_Report();
            break;
        case Orbit_Button:
            if (Show_Atom_Orbit()) Write_Report();
            break;
        case OG_Family_Button:
        case BNS_Family_Button: {
            const std::string text = field_text(Group_Field, 40);
            if (odx::ftext::is_blank(text)) {
                odx::Show_Error("The symbol of a Crystallographic Space Group must be given!");
                break;
            }
            List_Family_Groups(odx::ftext::trim_right(text), button == OG_Family_Button);
            // The BNS family list is shown but not written to the file; the same holds for the
            // lists by crystal system below.
            if (button == OG_Family_Button) Write_Report();
            break;
        }
        case List_Button: list_magnetic_groups(); break;
        case Metrics_Button:
            if (Metrics_Action()) Write_Report();
            break;
        case Exit_Button: return false;
        default: break;
    }
    return true;
}

int Quandrel_Main() {
    Set_Platform_Tag();
    std::vector<std::string> faults;
    gui::load_resources(gui::resources::quandrel(), &faults);
    gui::MainWindowOptions o;
    o.title = "Magnetic Symmetry Calculator";
    o.x = 20;
    o.y = 125;
    o.flags = 3;
    gui::WindowOpen(o);
    gui::WDialogLoad(Main_Dialog);
    gui::WindowClientDialog(Main_Dialog);
    gui::WDialogSelect(Main_Dialog);
    odx::Load_Magnetic_Database();
    // The window is already open when the database is loaded, so this early way out must unload
    // the dialog and close the window itself.
    if (odx::Database_Error_Flag) {
        odx::Show_Error(odx::ftext::trimmed(odx::Database_Error_Message.substr(0, 256)));
        gui::WDialogUnload();
        gui::WindowClose();
        return 1;
    }
    gui::WMessageEnable(gui::FieldChanged, true);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // The handlers read and write fields of the selected dialog, so the main one is selected
        // before any of them runs.
        gui::WDialogSelect(Main_Dialog);
        // Done before the button is handled, so that a box ticked just before already applies to
        // this button's report.
        follow_file_box();
        if (type == gui::CloseRequest) break;
        if (type == gui::PushButton && !Button_Handler(m.value1)) break;
    }
    // The file is still open here if the box was ticked when the program ends.
    if (rt::is_open(Output_Unit)) rt::close(Output_Unit);
    gui::WDialogUnload();
    gui::WindowClose();
    return 0;
}

}  // namespace quandrel
