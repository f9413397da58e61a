// Spacefind's window: the dialog of a search, filled from the settings and read back at
// each Run, the preview of a chosen reflection file, and the message loop.
#include <fstream>

#include "atoms/atom_records.h"
#include "atoms/structure_input.h"
#include "cell/cell_type.h"
#include "gui/kit.h"
#include "gui/dialogs/kit_resources.h"
#include "messages/messages.h"
#include "runtime/format.h"
#include "spacefind/spacefind.h"
#include "spacefind_resources.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace spacefind {

namespace {

namespace ft = odx::ftext;

// Runs the program from one dialog and moves values between its fields and Search_Settings in both
// directions. Spacefind_Main prepares the settings and hands over to Run_Spacefind_Window, whose
// loop answers the messages: Browse previews a file and fills fields from it, Run reads the fields
// back and searches if they are accepted, and Exit or a close request ends the loop. What the
// fields show at Run overrides what was stored before. Format item 4 means powder and items 1 to 3
// the single-crystal formats 0 to 2, a mapping several functions repeat and must keep in step.
enum Field : int {
    Code_Field = 1008,
    Title_Field = 1018,
    Cell_Field = 1020,
    Lambda_Field = 1022,
    System_List = 1005,
    Centred_Box = 1006,
    File_Field = 1002,
    Browse_Button = 1003,
    Format_List = 1024,
    Threshold_Field = 1012,
    Sigma_Label = 1026,
    Sigma_Field = 1027,
    Angle_Label = 1009,
    Angle_Field = 1010,
    FWHM_Label = 1011,
    FWHM_Field = 1015,
    Run_Button = 1028,
    Exit_Button = 1029,
};

// The position of a letter plus 1 is its item in the system list, so T is item 3. system_item and
// the CIF words in preview_file use the same numbering.
constexpr const char* System_Letters = "MOTRHC";

std::string text_of(int field, std::size_t width) {
    std::string t;
    gui::WDialogGetString(field, t);
    return ft::trimmed(t.substr(0, std::min(width, t.size())));
}

// The exact opposite of powder_states: each enables the fields its kind of data needs and disables
// the others, so a field added to one belongs in both.
void single_crystal_states() {
    for (int f : {Sigma_Label, Sigma_Field}) gui::WDialogFieldState(f, gui::FieldEnabled);
    for (int f : {Angle_Label, Angle_Field, FWHM_Label, FWHM_Field}) gui::WDialogFieldState(f, gui::FieldDisabled);
}

void powder_states() {
    for (int f : {Sigma_Label, Sigma_Field}) gui::WDialogFieldState(f, gui::FieldDisabled);
    for (int f : {Angle_Label, Angle_Field, FWHM_Label, FWHM_Field}) gui::WDialogFieldState(f, gui::FieldEnabled);
}

// The crystal-system item of a group's crystal-system text; 0 for none.
int system_item(std::string_view crystal_system) {
    const std::string three(crystal_system.substr(0, std::min<std::size_t>(3, crystal_system.size())));
    // The order is that of the list items. Trigonal matches none of these names and gives 0, which
    // lets preview_file try the CIF's own wording.
    const char* names[] = {"Mon", "Ort", "Tet", "Rho", "Hex", "Cub"};
    for (int i = 0; i < 6; ++i)
        if (three == names[i]) return i + 1;
    return 0;
}

// Selects the powder item itself, so callers need not set the format list first.
void show_powder_values() {
    const Search_Settings_Type& s = Search_Settings;
    gui::WDialogPutOption(Format_List, 4);
    powder_states();
    gui::WDialogPutReal(Angle_Field, s.Max_Angle, "(F8.4)");
    gui::WDialogPutReal(FWHM_Field, s.FWHM_Factor, "(F8.4)");
}

// Fills the dialog from the head of the chosen file without reading its reflections. What the file
// does not state leaves the corresponding field as it was.
void preview_file() {
    Search_Settings_Type& s = Search_Settings;
    std::string chosen;
    gui::WSelectFile("Reflections File|*.hkl;*.cif|", gui::LoadDialog | gui::MustExist | gui::DirChange, chosen,
                     "Load Reflections File");
    // The field calls name no dialog, so the main one is made current again after the file
    // selector.
    gui::WDialogSelect(Main_Dialog);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    chosen = chosen.substr(0, std::min<std::size_t>(150, chosen.size()));
    gui::WDialogPutString(File_Field, chosen);
    const std::size_t p = chosen.rfind(s.Separator);
    // The settings get the bare name while the field keeps the full path; Run later takes the
    // field's text.
    const std::string name = p == std::string::npos ? chosen : chosen.substr(p + 1);
    s.Reflection_File = name;
    // Lowering the case makes .CIF count as well, and the last dot decides, so a.b.cif is a CIF
    // too.
    const std::string lower = odx::Lower_Case(chosen);
    const std::size_t dot = lower.rfind('.');
    s.Is_CIF = dot != std::string::npos && lower.substr(dot) == ".cif";
    s.Job_Code = text_of(Code_Field, 40);
    // A code already typed is kept. Otherwise the lower-case name up to its first dot is used, at
    // most 40 characters: Cubic.int gives cubic.
    if (s.Job_Code.empty()) {
        const std::string l = odx::Lower_Case(name);
        s.Job_Code = l.substr(0, std::min(l.find('.'), std::min<std::size_t>(40, l.size())));
        gui::WDialogPutString(Code_Field, s.Job_Code);
    }
    std::ifstream in(chosen);
    if (s.Is_CIF) {
        s.Powder = false;
        s.Reflection_Format = 2;
        gui::WDialogPutOption(Format_List, 3);
        single_crystal_states();
        gui::WDialogPutReal(Sigma_Field, s.N_Sigma, "(F4.2)");
        odx::Cell_Type cell;
        odx::Space_Group_Type g;
        odx::Atom_List_Type atoms;
        odx::Structure_From_Lines(chosen, cell, g, atoms, "CIF");
        gui::WDialogSelect(Main_Dialog);
        gui::WDialogPutString(Cell_Field, rt::format("(3f10.5,3f10.4)", cell.lengths[0], cell.lengths[1], cell.lengths[2],
                                                     cell.angles[0], cell.angles[1], cell.angles[2]));
        int item = system_item(g.CrystalSys);
        // The group's own system comes first and the CIF's word is the fallback. The comparison is
        // exact, so trigonal gives item 4 while Trigonal gives none and the list keeps its choice.
        if (item == 0) {
            const std::string v = Get_CIF_Item_Value(in, "symmetry");
            if (v == "monoclinic") item = 1;
            else if (v == "orthorhombic") item = 2;
            else if (v == "tetragonal") item = 3;
            else if (v == "rhomboedric" || v == "trigonalh" || v == "trigonal" || v == "rhombohedral") item = 4;
            else if (v == "hexagonal") item = 5;
            else if (v == "cubic") item = 6;
        }
        if (item > 0) gui::WDialogPutOption(System_List, item);
        const std::string wave = Get_CIF_Item_Value(in, "wave");
        float w = 0.0f;
        // A missing or unreadable wavelength keeps the earlier setting, which is then shown.
        if (!wave.empty() && rt::read_list_from(wave, w).ok()) s.Wavelength = w;
        gui::WDialogPutReal(Lambda_Field, s.Wavelength, "(F9.5)");
        return;
    }
    std::string line;
    if (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = line.substr(0, std::min<std::size_t>(150, line.size()));
        // The word Pattern in the first line is what marks a powder file; any other first line is
        // taken as single-crystal data in format 0.
        if (line.find("Pattern") != std::string::npos) {
            s.Powder = true;
            show_powder_values();
        } else {
            s.Powder = false;
            s.Reflection_Format = 0;
            gui::WDialogPutOption(Format_List, 1);
            single_crystal_states();
            gui::WDialogPutReal(Sigma_Field, s.N_Sigma, "(F4.2)");
        }
        gui::WDialogPutReal(Threshold_Field, s.Threshold_Percent, "(F8.2)");
        // The number starts 7 characters on, behind the label: Lambda: 1.54060 gives 1.5406.
        if (const std::size_t at = line.find("Lambda:"); at != std::string::npos) {
            float w = 0.0f;
            if (rt::read_list_from(line.substr(at + 7), w).ok()) {
                s.Wavelength = w;
                gui::WDialogPutReal(Lambda_Field, w, "(F8.4)");
            }
        }
        // The text goes into the field unchecked; Read_Search_Dialog counts its numbers at Run.
        if (const std::size_t at = line.find("CELL:"); at != std::string::npos)
            gui::WDialogPutString(Cell_Field, ft::adjustl(line.substr(at + 5)));
        std::string second;
        if (std::getline(in, second)) {
            if (!second.empty() && second.back() == '\r') second.pop_back();
            second = second.substr(0, std::min<std::size_t>(150, second.size()));
            // The symbol stands between the two marks, and both are needed. From SPGr: P m -3 m <-
            // the group P m -3 m is built, whose cubic system selects item 6.
            const std::size_t a = second.find("SPGr:");
            const std::size_t b = a == std::string::npos ? a : second.find("<-", a);
            if (b != std::string::npos) {
                std::string symbol = ft::adjustl(second.substr(a + 5, b - a - 5));
                symbol = symbol.substr(0, std::min<std::size_t>(40, symbol.size()));
                if (!symbol.empty()) {
                    odx::Fill_SpaceGroup_Settings_Table();
                    odx::Space_Group_Type g;
                    odx::Set_SpaceGroup(symbol, g);
                    // A symbol that cannot be interpreted is passed over silently and the list
                    // keeps its item.
                    if (!odx::Symmetry_Error_Flag)
                        if (const int item = system_item(g.CrystalSys)) gui::WDialogPutOption(System_List, item);
                }
            }
        }
    }
}

}  // namespace

void Fill_Search_Dialog() {
    const Search_Settings_Type& s = Search_Settings;
    gui::WDialogPutString(Code_Field, s.Job_Code);
    gui::WDialogPutString(Title_Field, s.Title);
    const odx::Vec3& a = s.Cell_Lengths;
    const odx::Vec3& b = s.Cell_Angles;
    // A cell that was not given shows as an empty field rather than zeros, and Run refuses it
    // until six numbers are typed.
    if (a[0] > 0.1f || a[1] > 0.1f || a[2] > 0.1f)
        gui::WDialogPutString(Cell_Field, rt::format("(3f8.4,3f8.3)", a[0], a[1], a[2], b[0], b[1], b[2]));
    else gui::WDialogPutString(Cell_Field, "");
    if (s.Wavelength > 0.05f) gui::WDialogPutReal(Lambda_Field, s.Wavelength, "(F8.4)");
    // An undefined system is not among the letters, so the item set before this call stays.
    const std::size_t item = std::string_view(System_Letters).find(s.Crystal_System);
    if (item != std::string_view::npos) gui::WDialogPutOption(System_List, static_cast<int>(item) + 1);
    gui::WDialogPutCheckBox(Centred_Box, s.Check_Centred);
    gui::WDialogPutString(File_Field, s.Reflection_File);
    if (s.Reflection_Format >= 0 && s.Reflection_Format <= 2) {
        gui::WDialogPutOption(Format_List, s.Reflection_Format + 1);
        single_crystal_states();
        gui::WDialogPutReal(Sigma_Field, s.N_Sigma, "(F4.2)");
    }
    // This must follow the format block: a powder search can still carry a format from 0 to 2, and
    // the later call decides the list item and the field states.
    if (s.Powder) show_powder_values();
    gui::WDialogPutReal(Threshold_Field, s.Threshold_Percent, "(F8.2)");
}

// False means that no search may start, not that nothing changed: fields read before the fault are
// already in the settings.
bool Read_Search_Dialog() {
    Search_Settings_Type& s = Search_Settings;
    // The result is dropped on purpose, so that an error left by earlier window calls is not
    // blamed on the fields read below.
    gui::WInfoError(gui::ErrorLast);
    bool failed = false;
    // A fault is remembered while the remaining fields are still read, and one warning at the end
    // covers them all.
    auto check = [&] { failed = failed || gui::WInfoError(gui::ErrorLast) != gui::ErrNone; };
    s.Job_Code = text_of(Code_Field, 40);
    s.Title = text_of(Title_Field, 80);
    const std::string cell = text_of(Cell_Field, 80);
    check();
    std::vector<float> v;
    std::vector<int> iv;
    int count = 0;
    // The error flag is global, so a fault from an earlier text would otherwise condemn a good
    // cell.
    odx::Reset_String_Error();
    odx::GETNUM(cell, v, iv, count);
    // Exactly six numbers are accepted; 1 2 3 4 5 is refused.
    if (count != 6 || odx::String_Error_Flag) {
        odx::Show_Error("Bad Cell Parameters!");
        return false;
    }
    s.Cell_Lengths = {v[0], v[1], v[2]};
    s.Cell_Angles = {v[3], v[4], v[5]};
    double d = 0.0;
    gui::WDialogGetReal(Lambda_Field, d);
    check();
    s.Wavelength = static_cast<float>(d);
    bool on = true;
    gui::WDialogGetCheckBox(Centred_Box, on);
    s.Check_Centred = on;
    int item = 0;
    gui::WDialogGetOption(System_List, item);
    // An item outside the list becomes a blank, which passes here and is refused by
    // Search_Space_Groups.
    s.Crystal_System = item >= 1 && item <= 6 ? System_Letters[item - 1] : ' ';
    s.Reflection_File = text_of(File_Field, 256);
    d = s.Threshold_Percent;
    gui::WDialogGetReal(Threshold_Field, d);
    check();
    s.Threshold_Percent = static_cast<float>(d);
    int format = 1;
    gui::WDialogGetOption(Format_List, format);
    // Only the fields that belong to the chosen kind of data are read; the values of the other
    // kind stay as they were.
    if (format >= 1 && format <= 3) {
        s.Reflection_Format = format - 1;
        s.Powder = false;
        d = s.N_Sigma;
        gui::WDialogGetReal(Sigma_Field, d);
        check();
        s.N_Sigma = static_cast<float>(d);
    } else {
        s.Powder = true;
        d = s.Max_Angle;
        gui::WDialogGetReal(Angle_Field, d);
        check();
        s.Max_Angle = static_cast<float>(d);
        d = s.FWHM_Factor;
        gui::WDialogGetReal(FWHM_Field, d);
        check();
        s.FWHM_Factor = static_cast<float>(d);
    }
    if (failed || s.Reflection_File.empty()) {
        odx::Show_Warning("Please, Check your Input Information. Try again!");
        return false;
    }
    return true;
}

void Run_Spacefind_Window(const std::string& keyword_file) {
    // A faulty keyword file ends the program before the dialog is loaded.
    if (!keyword_file.empty() && !Read_Keyword_File(keyword_file)) return;
    gui::WDialogLoad(Main_Dialog);
    gui::WDialogSelect(Main_Dialog);
    gui::WDialogShow(gui::Modeless);
    // The texts the real fields show at first.
    gui::WDialogPutReal(Lambda_Field, 0.0, "(F8.4)");
    gui::WDialogPutReal(Angle_Field, 0.0, "(F8.4)");
    gui::WDialogPutReal(FWHM_Field, 0.0, "(F8.4)");
    gui::WDialogPutReal(Threshold_Field, 0.0, "(F8.2)");
    // The threshold takes no negative percentage (the n-sigma spinner has its range).
    gui::WDialogRangeReal(Threshold_Field, 0.0, 3.4028e38);
    gui::WDialogPutReal(Sigma_Field, 3.0, "(F4.2)");
    gui::WDialogPutOption(System_List, 1);
    gui::WDialogPutCheckBox(Centred_Box, true);
    // Runs after the start values above because it skips what the settings leave undefined, such
    // as the system or the wavelength; in the other order the start values would erase the
    // settings.
    Fill_Search_Dialog();
    gui::WMessageEnable(gui::FieldChanged, true);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        gui::WDialogSelect(Main_Dialog);
        // A close request of any of the program's windows ends it.
        if (type == gui::CloseRequest) break;
        if (type == gui::PushButton && m.value1 == 9) {
            const Search_Settings_Type& s = Search_Settings;
            // Without the suite folder there is no help page to name, so the button does nothing.
            if (s.Suite_Folder.empty()) continue;
            const std::string sep(1, s.Separator);
            gui::WHelpFile(s.Platform_Tag == "WIND" ? s.Suite_Folder + sep + "Help" + sep + "spacefind.chm"
                                                    : s.Suite_Folder + sep + "Html" + sep + "spacefind.html");
            continue;
        }
        // A choice in the format list (from and to the list), not the focus leaving it.
        if (type == gui::FieldChanged && m.value1 == Format_List && m.value2 == Format_List) {
            int item = 1;
            gui::WDialogGetOption(Format_List, item);
            if (item >= 1 && item <= 3) {
                Search_Settings.Reflection_Format = item - 1;
                Search_Settings.Powder = false;
                single_crystal_states();
            } else {
                Search_Settings.Powder = true;
                powder_states();
            }
            continue;
        }
        if (type != gui::PushButton) continue;
        if (m.value1 == Browse_Button) {
            preview_file();
        } else if (m.value1 == Run_Button) {
            // The loop goes on after a search, so the fields can be changed and Run pressed again.
            if (Read_Search_Dialog()) Search_Space_Groups();
        } else if (m.value1 == Exit_Button) {
            // The closing lines are written only when an info window is already there to take
            // them.
            if (odx::Info_Window_Open) {
                odx::Info_Window_Write("   ");
                odx::Info_Window_Write(" Program finished OK!");
                odx::Info_Window_Write("   ");
            }
            // The unload call names no dialog either, so the main one has to be current.
            gui::WDialogSelect(Main_Dialog);
            gui::WDialogUnload();
            break;
        }
    }
}

void Open_Root_Window() {
    std::vector<std::string> faults;
    gui::load_resources(gui::resources::spacefind(), &faults);
    // Resource faults are reported on the error stream and do not stop the start.
    for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    gui::MainWindowOptions o;
    o.title = "Spacefind Program";
    // The root window's flags; the user works in the dialog.
    o.flags = 128;
    gui::WindowOpen(o);
}

// The start must come first, since splitting the command line needs the separator it stores. The
// settings table is given up only after the loop has ended, because searches and previews use it.
void Spacefind_Main(int argc, char** argv) {
    Start_Spacefind();
    const std::string keyword_file = Take_Command_Line_File(argc, argv);
    Run_Spacefind_Window(keyword_file);
    odx::Remove_SpaceGroup_Settings_Table();
    gui::WindowClose();
}

}  // namespace spacefind
