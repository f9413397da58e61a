// The settings dialog, which edits the toolbar's settings, and the script dialog, which runs
// a program or script through the console prefix.
#include <string>

#include "gui/kit.h"
#include "korvbar/korvbar.h"
#include "korvbar/korvbar_settings.h"
#include "text/fixed_text.h"

namespace korvbar {

namespace {

namespace ft = odx::ftext;

constexpr int Command_Fields[3] = {1005, 1020, 1024};
constexpr int Label_Fields[3] = {1019, 1023, 1027};

std::string field(int id) {
    std::string s;
    gui::WDialogGetString(id, s);
    return ft::trimmed(s);
}

bool checked(int id) {
    bool on = false;
    gui::WDialogGetCheckBox(id, on);
    return on;
}

// The dialog's own loop: the next push button of the dialog (2, Cancel, for a close request).
int next_button(int dialog) {
    for (;;) {
        int kind = 0;
        gui::Win_Message m;
        gui::WMessage(kind, m);
        if (kind == gui::CloseRequest) return 2;
        if (kind == gui::PushButton && m.win == dialog) return m.value1;
    }
}

// A file-open dialog for a program; the chosen path, or blank when it was left.
std::string browse(std::string_view title, const std::string& start, int flags) {
    std::string name = start;
    gui::WSelectFile("Programs files|*.exe;*|", gui::LoadDialog | gui::MustExist | flags, name, title);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return {};
    return ft::trimmed(name);
}

void take_dialog_content() {
    Toolbar_Settings_Type& t = Toolbar_Settings;
    t.Editor = field(1014);
    t.Browser = field(1015);
    t.VESTA_Path = field(1053);
    t.PDF_Viewer = t.Platform_Tag == "WIND" ? std::string() : field(1001);
    t.PS_Viewer = field(1003);
    t.Tools_Count = 0;
    for (int i = 0; i < 3; ++i) {
        const std::string command = field(Command_Fields[i]);
        if (command.empty()) continue;
        Tool_Entry& e = t.Tools[t.Tools_Count++];
        e.Command = ft::trimmed(command);
        const std::string label = field(Label_Fields[i]);
        e.Label = ft::trimmed(label.substr(0, std::min(label.size(), Label_Width)));
    }
    // Entries above the count are blanked, so that a program taken out does not come back.
    for (int i = t.Tools_Count; i < 3; ++i) t.Tools[i] = Tool_Entry{};
    Update_External_Programs_Menu();
    gui::WDialogSelect(Settings_Dialog_Id);
    t.Console_Prefix = field(1045);
    t.Behaviour = checked(1032) ? "onTop" : "Expose";
    t.Run_Densmap = checked(1011);
    t.Run_Zentrel2006 = checked(1012);
    t.Run_Zentrel = checked(1028);
    t.Run_Kaleidon = checked(1029);
    t.Run_VESTA = checked(1031);
    t.Run_Korvcon = checked(1030);
    t.Engine_Program = t.Run_Korvcon ? "korvcon" : "korvwin";
}

}  // namespace

void Settings_Dialog() {
    Toolbar_Settings_Type& t = Toolbar_Settings;
    const bool windows = t.Platform_Tag == "WIND";
    gui::WDialogLoad(Settings_Dialog_Id);
    gui::WDialogPutString(1014, t.Editor);
    gui::WDialogPutString(1015, t.Browser);
    if (windows) gui::WDialogFieldState(1001, gui::FieldDisabled);
    else gui::WDialogPutString(1001, t.PDF_Viewer);
    gui::WDialogPutString(1003, t.PS_Viewer);
    gui::WDialogPutString(1053, t.VESTA_Path);
    for (int i = 0; i < 3; ++i) {
        gui::WDialogPutString(Command_Fields[i], t.Tools[i].Command);
        gui::WDialogPutString(Label_Fields[i], t.Tools[i].Label);
    }
    gui::WDialogPutCheckBox(1032, t.Behaviour == "onTop");
    gui::WDialogPutCheckBox(1011, t.Run_Densmap);
    gui::WDialogPutCheckBox(1012, t.Run_Zentrel2006);
    gui::WDialogPutCheckBox(1028, t.Run_Zentrel);
    gui::WDialogPutCheckBox(1029, t.Run_Kaleidon);
    gui::WDialogPutCheckBox(1030, t.Run_Korvcon);
    gui::WDialogPutCheckBox(1031, t.Run_VESTA);
    gui::WDialogPutString(1045, t.Console_Prefix);
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);

    struct Browse_Button {
        int button;
        const char* title;
        int field;
        std::string* setting;
        int tool;  // 0: not an external program
    };
    const Browse_Button browsers[] = {
        {1040, "Select editor program", 1014, &t.Editor, 0},
        {1041, "Select browser program", 1015, &t.Browser, 0},
        {1042, "Select PDF viewer program", 1001, &t.PDF_Viewer, 0},
        {1043, "Select PostScript viewer program", 1003, &t.PS_Viewer, 0},
        {1054, "Select VESTA program", 1053, &t.VESTA_Path, 0},
        {1034, "Select external program #1", 1005, &t.Tools[0].Command, 1},
        {1035, "Select external program #2", 1020, &t.Tools[1].Command, 2},
        {1036, "Select external program #3", 1024, &t.Tools[2].Command, 3},
    };
    for (;;) {
        const int button = next_button(Settings_Dialog_Id);
        gui::WDialogSelect(Settings_Dialog_Id);
        if (button == 2) break;
        if (button == 1 || button == 1033) {
            take_dialog_content();
            if (button == 1) break;
            Write_Toolbar_Settings("dialog_box");
            continue;
        }
        for (const Browse_Button& b : browsers) {
            if (b.button != button) continue;
            if (b.button == 1042 && windows) break;
            std::string chosen = browse(b.title, *b.setting, 0);
            gui::WDialogSelect(Settings_Dialog_Id);
            if (chosen.empty()) break;
            if (b.tool) chosen = ft::trimmed(chosen);
            *b.setting = chosen;
            gui::WDialogPutString(b.field, chosen);
            break;
        }
    }
    gui::WDialogSelect(Settings_Dialog_Id);
    gui::WDialogUnload();
}

void Run_Script_Dialog() {
    gui::WDialogLoad(Script_Dialog);
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);
    for (;;) {
        const int button = next_button(Script_Dialog);
        gui::WDialogSelect(Script_Dialog);
        if (button == 2) break;
        if (button == 1047) {
            std::string name;
            gui::WSelectFile("Programs/Scripts files|*.exe;*;*.bat|", gui::LoadDialog | gui::MustExist | gui::DirChange,
                             name, "Select Script/Program");
            gui::WDialogSelect(Script_Dialog);
            if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) gui::WDialogPutString(1046, name);
            continue;
        }
        if (button == 1) {
            const std::string text = field(1046);
            gui::IOsCommand(ft::trimmed(ft::trimmed(Toolbar_Settings.Console_Prefix) + " " + text), 0);
            break;
        }
    }
    gui::WDialogSelect(Script_Dialog);
    gui::WDialogUnload();
}

}  // namespace korvbar
