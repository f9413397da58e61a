// korvbar's window: start-up and end, the command line, the main window with its toolbar
// and status bar, the message loop with the quit question, the About dialog, the
// external-program slots, the editor, the file-type menu and the current-file selection.
#include <cstdio>
#include <filesystem>

#include "gui/kit.h"
#include "gui/windows/kit_menu_items.h"
#include "gui/dialogs/kit_resources.h"
#include "korvbar/korvbar.h"
#include "korvbar/korvbar_settings.h"
#include "korvbar/korvbar_state.h"
#include "korvbar_resources.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/fixed_text.h"

#include "korvbar_ids.h"

namespace ids = korvbar_ids;

namespace korvbar {

namespace {

namespace ft = odx::ftext;

constexpr int External_Programs_Popup = 40044;
// The position in this array is the index into Toolbar_Settings.Tools: slot i shows and enables
// tool i.
constexpr int External_Slots[3] = {ids::cmd_korvbar_external_programs_not_defined_40117, ids::cmd_korvbar_external_programs_not_defined_40112, ids::cmd_korvbar_external_programs_not_defined_40114};

// The callers that need a closing separator add it themselves.
std::string current_directory() {
    std::string d;
    gui::IOsDirName(d);
    return d;
}

// Cuts without trimming, unlike the function of the same name in the settings code.
std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// Splits a file name at a dot into the code and the type (cut to 5 characters).
void split_name(std::string_view name, std::size_t dot) {
    // The dot belongs to neither part. For "a.b.pcr" the first dot gives code "a" and type
    // "b.pcr", the last dot gives "a.b" and "pcr". Without a dot the whole name is the code and
    // the old type is cleared.
    if (dot == std::string_view::npos) {
        Current_File.Code_File = std::string(name);
        Current_File.File_Type.clear();
    } else {
        Current_File.Code_File = std::string(name.substr(0, dot));
        Current_File.File_Type = cut(name.substr(dot + 1), File_Type_Width);
    }
}

std::string upper(std::string s) {
    // Changes the letters a to z alone, by their ASCII distance of 32; other characters pass
    // through whatever the locale.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// Runs the file dialog of the selections; the dot is the first or the last of the name.
void select_file(std::string_view filter, bool last_dot) {
    // Current_File is changed after the dialog has been confirmed and a folder found in the name,
    // so a cancelled selection leaves the previous file and the status bar as they were.
    std::string name;
    gui::WSelectFile(filter, gui::LoadDialog | gui::DirChange | gui::PromptOn | gui::AppendExt, name, "Select Korvane Suite Files");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    const std::size_t p = name.rfind(Toolbar_Settings.Directory_Separator);
    if (p == std::string::npos) return;
    // The separator stays with the folder, which keeps the rule that Working_Directory ends with
    // one and can be joined to File_Name directly.
    Current_File.Working_Directory = name.substr(0, p + 1);
    gui::WindowStatusBarString(2, Shortened_Directory(Current_File.Working_Directory));
    Current_File.File_Name = name.substr(p + 1);
    const std::string& f = Current_File.File_Name;
    split_name(f, last_dot ? f.rfind('.') : f.find('.'));
    // Upper case is applied before the status bar is filled, so a chosen "x.pcr" shows as type
    // PCR.
    Current_File.File_Type = upper(Current_File.File_Type);
    gui::WindowStatusBarString(4, Current_File.Code_File);
    gui::WindowStatusBarString(6, Current_File.File_Type);
}

}  // namespace

// Ties each menu command to the pattern that decides whether it is enabled and to the filter text
// for a file dialog. The pattern is a single one, while a filter may list several, as the Kaleidon
// row does. File_Type_Count has to keep step with the rows: too small does not compile, too large
// leaves empty rows at the end.
const File_Type_Row File_Types[File_Type_Count] = {
    {ids::cmd_atm_atom_list_files, "*.atm", "Atom List File|*.atm|"},
    {ids::cmd_bac_background_files, "*.bac", "Background File|*.bac|"},
    {ids::cmd_tsr_output_tensora_information, "*.tsr", "Output Tensora File|*.tsr|"},
    {ids::cmd_bvs_bond_valence_information_files, "*.bvs", "Bond Valence Information File|*.bvs|"},
    {ids::cmd_cfl_general_input_files, "*.cfl", "General Input File|*.cfl|"},
    {ids::cmd_cif_crystallographic_information_files, "*.cif", "Crystallographic Information File|*.cif|"},
    {ids::cmd_mcif_magnetic_cif, "*.mcif", "Magnetic Crystallographic Information File|*.mcif|"},
    {ids::cmd_col_reflections_files, "*.col", "Reflection File|*.col|"},
    {ids::cmd_cor_intensity_correction_files, "*.cor", "Intensity Correction File|*.cor|"},
    {ids::cmd_dat_input_data_files, "*.dat", "Input Data File|*.dat|"},
    {ids::cmd_dic_dicvol_input_files, "*.dic", "DicVOL input Files|*.dic|"},
    {ids::cmd_xy_xys_xy_or_xys_files_instr_10, "*.xys", "XY/XYS File|*.xy; *.xys|"},
    {ids::cmd_dis_geometric_calculations_files, "*.dis", "Geometric Calculations File|*.dis|"},
    {ids::cmd_stkd_stackfold_files, "*.stkd", "Stackfold input File|*.stkd|"},
    {ids::cmd_fou_structure_factors_files, "*.fou", "Structure Factors File|*.fou|"},
    {ids::cmd_fsq_reflections_data_files, "*.fsq", "Reflections Data File|*.fsq|"},
    {ids::cmd_kvs_kaleidon_files, "*.kvs", "Kaleidon File|*.kvs;*.cfl|"},
    {ids::cmd_hkl_general_reflections_files, "*.hkl", "General Reflections File|*.hkl|"},
    {ids::cmd_inp_densmap_input_files, "*.inp", "Input densmap File|*.inp|"},
    {ids::cmd_int_integrated_intensity_files, "*.int", "Integrated Intensity File|*.int|"},
    {ids::cmd_irf_instrumental_resolution_files, "*.irf", "Instrumental Resolution File|*.irf|"},
    {ids::cmd_mic_microstructural_information_files, "*.mic", "Microestructural Information File|*.mic|"},
    {ids::cmd_mrg_merged_reflection_files, "*.mrg", "Merged reflection File|*.mrg|"},
    {ids::cmd_out_general_output_information, "*.out", "Output General File|*.out|"},
    {ids::cmd_pcr_korvane_input_control_files, "*.pcr", "Input Control File|*.pcr|"},
    {ids::cmd_pks_peaks_from_fourier_maps, "*.pks", "Peaks from Fourier Maps|*.pks|"},
    {ids::cmd_prf_profile_refinement_files, "*.prf", "Profile Refinement File|*.prf|"},
    {ids::cmd_red_input_sumbrel_files, "*.red", "Input Sumbrel File|*.red|"},
    {ids::cmd_rej_rejected_reflections_files, "*.rej", "Rejected Reflections File|*.rej|"},
    {ids::cmd_sat_input_file_for_kvexa, "*.sat", "Input file for Kvexa|*.sat|"},
    {ids::cmd_shp_numerical_profile_files, "*.shp", "Numerical Profile File|*.shp|"},
    {ids::cmd_smb_input_tensora_files, "*.smb", "Input Tensora File|*.smb|"},
    {ids::cmd_sub_profile_output_files, "*.sub", "Profile Output File|*.sub|"},
    {ids::cmd_sum_summary_information_files, "*.sum", "Summary Information File|*.sum|"},
    {ids::cmd_sup_output_file_of_kvexa, "*.sup", "Kvexa Output File|*.kup|"},
    {ids::cmd_sym_symmetry_output_files, "*.sym", "Symmetry Output File|*.sym|"},
    {ids::cmd_tpcr_info_to_be_pasted_in_pcr_files, "*.tpcr", "Info to be Pasted in PCR Files|*.tpcr|"},
};

std::string Shortened_Directory(const std::string& directory) {
    const std::string d = ft::trimmed(directory);
    // From 76 characters on, the result is 5 + 3 + 67 = 75 long. The same limit keeps the
    // subtraction below from wrapping round and the head and tail from overlapping.
    if (d.size() < 76) return d;
    return d.substr(0, 5) + "..." + d.substr(d.size() - 67);
}

bool File_Exists(std::string_view name) {
    std::error_code ec;
    // The error_code form answers false for a missing or unreadable path instead of throwing. A
    // folder also gives false, as it is not a regular file.
    return !name.empty() && std::filesystem::is_regular_file(std::filesystem::path(std::string(name)), ec);
}

// Fills Current_File from the first argument and makes its folder the working one. The separator
// must be known, so the settings are read first; the folder they put in Current_File is wiped
// here, but the directory change they made remains and is picked up again below.
void Set_Current_File_From_Command_Line(int argc, char** argv) {
    Current_File = Current_File_Type{};
    const char sep = Toolbar_Settings.Directory_Separator;
    const int args = argc - 1;
    // The name is taken from the first argument; a second one is accepted but not used here. With
    // none, or more than two, no file is set.
    if (args == 1 || args == 2) {
        std::string name = std::string(argv[1]);
        const std::size_t p = name.rfind(sep);
        // A name without a folder leaves Working_Directory empty, which selects the current
        // directory in the next step.
        if (p != std::string::npos) {
            Current_File.Working_Directory = name.substr(0, p + 1);
            name = name.substr(p + 1);
        }
        Current_File.File_Name = name;
    }
    if (Current_File.Working_Directory.empty()) {
        // The separator is added by hand because the other ways of setting this field leave one at
        // the end.
        Current_File.Working_Directory = current_directory() + sep;
    } else {
        gui::IOsDirChange(Current_File.Working_Directory);
    }
    // Splits at the first dot, so "a.b.pcr" has the code "a" here.
    if (!Current_File.File_Name.empty()) split_name(Current_File.File_Name, Current_File.File_Name.find('.'));
}

// The even parts of the status bar hold the values and the odd ones their captions, which are
// written once when the window opens. Call it after the window exists.
void Show_Current_File() {
    gui::WindowStatusBarString(2, Shortened_Directory(Current_File.Working_Directory));
    gui::WindowStatusBarString(4, Current_File.Code_File);
    gui::WindowStatusBarString(6, Current_File.File_Type);
}

void Open_Main_Window() {
    // Faults found while loading the resources are printed and the start goes on. The loading
    // comes before the window is opened with its menu and toolbar.
    std::vector<std::string> faults;
    gui::load_resources(gui::resources::korvbar(), &faults);
    for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    gui::MainWindowOptions o;
    o.title = "Korvane Suite ToolBar";
    o.width = 1024;
    // Only the bars: the kit gives the window the height they take.
    o.height = gui::menu_bar_height + gui::toolbar_height + gui::status_bar_height;
    o.menu = Main_Menu;
    o.toolbar = Main_Toolbar;
    // Four captions, each followed by its value. The list of widths below must have as many
    // entries: seven shares and the closing -1.
    o.status_parts = 8;
    o.x = 10;
    o.y = 10;
    // Behaviour takes effect here, when the window is opened; a text other than "onTop" adds no
    // flag.
    o.flags = gui::SysMenuOn | gui::MinButton | gui::MaxButton | gui::StatusBar | gui::FixedSize |
              (ft::trimmed(Toolbar_Settings.Behaviour) == "onTop" ? gui::StayOnTop : 0);
    gui::WindowOpen(o);
    // Shares of the width the window has: on a narrow screen the kit cuts it.
    const int width = gui::WInfoWindow(gui::root_window, gui::WindowWidth);
    std::vector<int> widths;
    // The shares are hundredths of a percent, and adding 5000 before the division rounds to the
    // nearest pixel: at a width of 1024, 1200 gives 1233800 / 10000 = 123. Together the seven take
    // 89.95 percent, and the rest is left to the last part.
    for (int hundredths : {1200, 4350, 650, 1400, 410, 560, 425}) widths.push_back((width * hundredths + 5000) / 10000);
    widths.push_back(-1);
    gui::WindowStatusBarWidths(widths);
    gui::WindowStatusBarString(1, "Working Directory:");
    gui::WindowStatusBarString(3, "Code File:");
    gui::WindowStatusBarString(5, "Type:");
    gui::WindowStatusBarString(7, "Date:");
    Show_Current_File();
    const rt::DateTime now = rt::now();
    // Set once, so the date stays that of the start. i2.2 keeps the leading zeros: day 5 of month
    // 3 begins "05/03/".
    gui::WindowStatusBarString(8, rt::format("(i2.2,'/',i2.2,'/',i4)", now.day, now.month, now.year));
}

// Brings the three slots in menu and toolbar into line with the tools. It works from Tools_Count,
// so it has to be called again after the tools change.
void Update_External_Programs_Menu() {
    const Toolbar_Settings_Type& t = Toolbar_Settings;
    for (int i = 0; i < 3; ++i) {
        const bool defined = i < t.Tools_Count;
        // Undefined slots are set as well as defined ones, so a slot whose tool has gone loses its
        // old label and is disabled.
        gui::WMenuSetState(External_Slots[i], gui::ItemEnabled, defined ? 1 : 0);
        gui::WMenuSetString(External_Slots[i], defined ? ft::trimmed(t.Tools[i].Label) : "---- Not Defined ----");
        gui::WToolbarSetState(External_Slots[i], gui::ItemEnabled, defined ? 1 : 0);
    }
    // The popup itself, so that it cannot be opened on three undefined slots.
    gui::WMenuSetState(External_Programs_Popup, gui::ItemEnabled, t.Tools_Count > 0 ? 1 : 0);
}

// Enables the entries whose pattern finds at least one file. The counts are taken at the time of
// the call, so a change of folder or new files show after the next one.
void Update_File_Type_Menu() {
    for (const File_Type_Row& row : File_Types) {
        int count = 0;
        gui::IOsDirCount("", row.pattern, count);
        gui::WMenuSetState(row.command, gui::ItemEnabled, count >= 1 ? 1 : 0);
    }
}

// Splits at the last dot, so dots inside a name stay in the code.
void Select_Suite_File() {
    select_file(
        "Input Control Files (*.pcr)|*.pcr|Stackfold Input Files (*.stkd)|*.stkd|General Input Files (*.cfl)|*.cfl|"
        "Cristallographic Information Files (*.cif)|*.cif|"
        "Input Tensora Files (*.smb)|*.smb|densmap Input Files (*.inp)|*.inp|General Output Information (*.out)|*.out|",
        true);
}

// Splits at the first dot, unlike the general selection above.
void Select_Suite_File_Of_Kind(std::string_view filter) { select_file(filter, false); }

// Builds the command line from the editor setting and a file name, adding quotes where blanks
// would split a path. A blank name yields the editor alone.
std::string Editor_Command(std::string_view editor_text, std::string_view name) {
    const std::string editor = ft::adjustl(editor_text);
    std::string command;
    // An editor text that already has quotes is taken as written, options included.
    if (editor.find_first_of("\"'") != std::string::npos) {
        command = editor;
    } else {
        // Options start at the first blank followed by a hyphen and must stay outside the quotes:
        // open -e becomes "open" -e. Without such a mark the whole text is quoted as one path,
        // blanks included.
        const std::size_t option = editor.find(" -");
        if (option != std::string::npos) command = "\"" + editor.substr(0, option) + "\"" + editor.substr(option);
        else command = "\"" + editor + "\"";
    }
    const std::string file = ft::trimmed(name);
    if (!file.empty()) {
        // A name with its own quotes is not quoted again; otherwise quotes are added when it
        // contains a blank.
        if (file.find_first_of("\"'") != std::string::npos) command += "  " + file;
        else if (file.find(' ') != std::string::npos) command += " \"" + file + "\"";
        else command += " " + file;
    }
    return ft::trimmed(command);
}

// A blank editor setting opens the kit's own editor in a child window; otherwise the external
// program is started through a command line.
void Edit_File(std::string_view name) {
    const std::string& editor = Toolbar_Settings.Editor;
    if (ft::is_blank(editor)) {
        // One built-in editor at a time: while its window is open, a further request returns
        // without loading the new name. The message loop resets the handle when that window is
        // closed.
        if (Editor_Child_Handle > 0) return;
        gui::ChildWindowOptions o;
        o.title = "Korvane Suite Editor";
        // System menu, minimise and maximise boxes and a status bar; the kit places and sizes it.
        o.flags = gui::SysMenuOn | gui::MinButton | gui::MaxButton | gui::StatusBar;
        o.status_parts = 1;
        gui::WindowOpenChild(Editor_Child_Handle, o);
        gui::WEditFile(name, gui::EditFileOptions{gui::EditModify, {}, {}, {}, {}});
        return;
    }
    const std::string command = Editor_Command(editor, name);
    rt::write_record(rt::screen_unit, "Prog_Editor: " + command);
    // Flushed so that the line is out before the editor is started.
    rt::flush(rt::screen_unit);
    gui::IOsCommand(command, 0);
}

// Runs its own message loop until the dialog is dismissed; messages of other kinds that arrive
// meanwhile are dropped.
void Show_About_Dialog() {
    gui::WDialogLoad(About_Dialog);
    gui::WDialogPutString(1021, "Toolbar Korvane Suite Program (3.00)");
    gui::WDialogPutString(1023, "June-2015");
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::Modal);
    for (;;) {
        int kind = 0;
        gui::Win_Message m;
        gui::WMessage(kind, m);
        // A button counts if it belongs to this dialog, while a close request ends the loop
        // whichever window it names.
        if (kind == gui::CloseRequest || (kind == gui::PushButton && m.win == About_Dialog)) break;
    }
    // WDialogUnload names no dialog, so the one to unload is selected first.
    gui::WDialogSelect(About_Dialog);
    gui::WDialogUnload();
}

// Handles messages until a menu command sets Quit_Requested to 1 or the user confirms a close
// request. Both ways return to the caller, which saves the settings.
void Toolbar_Message_Loop() {
    Quit_Requested = 0;
    // Both menus are brought up to date before the first message, so the first click already meets
    // the right enabled states.
    Update_File_Type_Menu();
    Update_External_Programs_Menu();
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::MenuSelect) {
            Dispatch_Menu_Command(m.value1);
            // The flag is looked at right after the dispatch, so a quit chosen from the menu ends
            // the loop without the question below.
            if (Quit_Requested == 1) break;
        } else if (type == gui::CloseRequest) {
            // Has to come before the question: the editor's close request arrives in the same loop
            // and would otherwise ask to quit the toolbar.
            if (Editor_Child_Handle > 0 && m.win == Editor_Child_Handle) {
                gui::WindowCloseChild(Editor_Child_Handle);
                // With the handle back at -1, Edit_File can open the built-in editor again.
                Editor_Child_Handle = -1;
                continue;
            }
            gui::WMessageBox(gui::YesNo, gui::QuestionIcon, 1, "Do you really want to quit the Korvane Suite toolbar ?",
                             "Exit");
            // An answer other than Yes falls through and the loop waits for the next message.
            if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonYes) break;
        }
    }
}

// The order matters: the settings supply the separator for splitting the argument and the
// Behaviour for the window, and the current file must be set before the window shows it. A folder
// on the command line is applied after the saved one and so wins. Saving after the loop records
// the folder in use at the end.
void Toolbar_Main(int argc, char** argv) {
    Read_Toolbar_Settings();
    Set_Current_File_From_Command_Line(argc, argv);
    Open_Main_Window();
    Toolbar_Message_Loop();
    Write_Toolbar_Settings("");
    gui::WindowClose();
}

}  // namespace korvbar
