#include "zentrel/window/zentrel_window.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui/kit.h"
#include "gui/dialogs/kit_resources.h"
#include "messages/messages.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/fixed_text.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/generic/generic_graph.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/numors/numor_loading.h"
#include "zentrel/prf_opener.h"
#include "zentrel/series/series_views.h"
#include "zentrel/window/analysis_dialogs.h"
#include "zentrel/window/data_files.h"
#include "zentrel/window/dialogs.h"
#include "zentrel/window/mouse_modes.h"
#include "zentrel/window/profile_dialogs.h"
#include "zentrel/window/run_dialogs.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"
#include "zentrel/window/pdf_export_commands.h"
#include "zentrel_resources.h"
#ifdef ZENTREL_MODEL3D
#include "zentrel/model3d/model3d_window.h"
#endif
#ifdef ZENTREL_DETECTOR
#include "detector/viewer_window.h"
#endif

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;
namespace fs = std::filesystem;

namespace {

const std::string CR(1, char(13));

bool is_directory(const std::string& d) {
    std::error_code ec;
    return !d.empty() && fs::is_directory(d, ec);
}

std::string current_directory() {
    std::string d;
    gui::IOsDirName(d);
    return d;
}

// The first line of a file (up to width characters); false when it cannot be read.
bool first_lines(const std::string& path, std::vector<std::string>& lines, std::size_t count) {
    std::ifstream in(path);
    if (!in) return false;
    std::string l;
    while (lines.size() < count && std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();  // back() of an empty line is undefined
        lines.push_back(l);
    }
    return true;
}

// A file argument of a command line: in double quotes when it holds a blank.
std::string file_argument(const std::string& f) {
    const std::string t = ftext::trimmed(f);
    return t.find(' ') != std::string::npos ? "\"" + t + "\"" : t;
}

// The program's path in the suite folder.
std::string program_path(int index) {
    return ftext::trimmed(Environment_Preferences.suite_directory) + Path_Sep + ftext::trimmed(Program_Names[std::size_t(index)]);
}

// Starts a command line. A program that cannot be started fails in the kit, silently: a
// waiting command then goes on as if it had ended.
void start(const std::string& line, int mode = 0) {
    gui::IOsCommand(line, mode);
}

// The argument derived from the last control file: its text before the last "." and the
// ending, when that file exists.
std::string code_file(const std::string& ending) {
    const std::string pcr = ftext::trimmed(Last_Pcr_File);
    const auto dot = pcr.rfind('.');
    if (pcr.empty() || dot == std::string::npos) return "";
    const std::string f = pcr.substr(0, dot) + ending;
    return fs::exists(f) ? f : "";
}

bool select_file(const std::string& title, const std::string& filter, std::string& name) {
    name.clear();
    gui::WSelectFile(filter, gui::LoadDialog, name, title);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return false;
    name = ftext::trimmed(name.substr(0, name.find('\0')));
    return !name.empty();
}

void move_window(int id) {
    const float w = ViewLimits[1] - ViewLimits[0], h = ViewLimits[3] - ViewLimits[2];
    switch (id) {
        case ids::cmd_left: ViewLimits[0] -= 0.1f * w; ViewLimits[1] -= 0.1f * w; break;
        case ids::cmd_zentrel_right_40109: ViewLimits[0] += 0.1f * w; ViewLimits[1] += 0.1f * w; break;
        case ids::cmd_all_left: ViewLimits[0] = DataRange[0]; ViewLimits[1] = DataRange[0] + w; break;
        case ids::cmd_zentrel_right_40116: {
            const float old = ViewLimits[1];
            ViewLimits[1] = DataRange[1];
            ViewLimits[0] += DataRange[1] - old;
            break;
        }
        case ids::cmd_go_up: ViewLimits[2] -= 0.05f * h; ViewLimits[3] -= 0.05f * h; break;
        case ids::cmd_go_down: ViewLimits[2] += 0.05f * h; ViewLimits[3] += 0.05f * h; break;
        case ids::cmd_contract_graph: ViewLimits[0] -= 0.05f * w; ViewLimits[1] += 0.05f * w; break;
        case ids::cmd_expand_graph: ViewLimits[0] += 0.05f * w; ViewLimits[1] -= 0.05f * w; break;
        default: break;
    }
    const std::string mode = ftext::trimmed(Plot_Mode);
    if (mode == "single" || mode == "multi" || mode == "multi_log" || mode == "calculation") Plot_Redraw();
    else if (id == ids::cmd_left || id == ids::cmd_zentrel_right_40109 || id == ids::cmd_all_left || id == ids::cmd_zentrel_right_40116)
        rt::stop_program(1, "/Fault: /zentl_win_root/ihand_winroot/035 Op. not permitted");
    else
        rt::stop_program(1, "/Fault: /zentl_win_root/ihand_winroot/035 Op. not permited");
}

// A document of the suite's Docs folder in its program; a missing document or program
// fails in the program or in the kit. The path goes in double quotes when it holds a
// blank: left bare, a suite folder such as "my suite" splits it into two words at the
// command interpreter, and the program is asked for two files that do not exist.
void document(const std::string& program, const std::string& file) {
    const std::string docs = ftext::trimmed(Environment_Preferences.suite_directory) + Path_Sep + "Docs" + Path_Sep + file;
    start(ftext::trimmed(program) + " " + file_argument(docs));
}

// Messages of the editor child window.
void Editor_Child_Handler() {
    gui::WindowSelect(Editor_Child_Window);
    if (Message_Type == gui::CloseRequest || (Message_Type == gui::PushButton && Message.value1 == 2))
        gui::WindowCloseChild(Editor_Child_Window);
}

void convert(const char* target, bool check_mixed) {
    if (check_mixed && Mixed_Scat_Var) {
        Show_Error_Box("Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.");
        return;
    }
    int flag = 0;
    std::string message;
    Convert_XSpace(target, flag, message);
    if (flag != 0 && ftext::trimmed(message) != "Cancelled") Show_Error_Box(ftext::trimmed(message));
    Plot_ReMake();
}

void spectral_lines_command(int id) {
    constexpr int lines[4] = {ids::cmd_k_alpha1, ids::cmd_k_alpha2, ids::cmd_k_beta, ids::cmd_l_alpha1_w};
    if (id == ids::cmd_spectral_lines_enable) {
        Spectral_Lines_Enabled = true;
        Set_Item_State(ids::cmd_spectral_lines_enable, gui::ItemEnabled, false);
        Set_Item_State(ids::cmd_spectral_lines_disabled, gui::ItemEnabled, true);
        for (int l : lines) Set_Item_State(l, gui::ItemEnabled, true);
        Set_Item_State(40215, gui::ItemChecked, true);
        const odx::Diffraction_Pattern& p = Store_Pattern[1];
        if (p.wavelengths[0] < 0.1f || p.wavelengths[1] < 0.1f || p.kbeta_wavelength < 0.1f) Wavelength_Dialog();
    } else if (id == ids::cmd_spectral_lines_disabled) {
        Spectral_Lines_Enabled = false;
        Set_Item_State(ids::cmd_spectral_lines_enable, gui::ItemEnabled, true);
        Set_Item_State(ids::cmd_spectral_lines_disabled, gui::ItemEnabled, false);
        for (int l : lines) {
            Set_Item_State(l, gui::ItemChecked, false);
            Set_Item_State(l, gui::ItemEnabled, false);
        }
        Set_Item_State(40215, gui::ItemChecked, false);
        Spectral_Line_Shown = {};
    } else if (id == ids::cmd_settings) {
        Wavelength_Dialog();
    } else {
        for (int i = 0; i < 4; ++i)
            if (lines[i] == id) {
                const bool now = !Get_Item_State(id, gui::ItemChecked);
                Set_Item_State(id, gui::ItemChecked, now);
                Spectral_Line_Shown[std::size_t(i)] = now ? 1 : 0;
            }
    }
}

void copy_profile() {
    if (nperfiles >= Max_Store_Slots) {  // one pattern more would write past Store_Pattern
        Show_Error_Box("The maximum number of profiles has been attained!");
        return;
    }
    const int n = nperfiles + 1;
    Clear_Pattern(Store_Pattern[std::size_t(n)]);
    Clear_Prf_Profile(Store_Profile[std::size_t(n)]);
    Copy_Pattern(Store_Pattern[1], Store_Pattern[std::size_t(n)]);
    Copy_Prf_Profile(Store_Profile[1], Store_Profile[std::size_t(n)]);
    // The profile record's title is its first text, the file name.
    Store_Pattern[std::size_t(n)].title = ftext::fit("Copy of " + ftext::trimmed(Store_Profile[1].file_name), 180);
    Store_Profile[std::size_t(n)].file_name = "<copy>";
    Store_Profile[std::size_t(n)].kind = "COPY";
    nperfiles = n;
    Plot_ReMake();
}

// The File menu: opening and saving files, printing, the recent files, reset and exit.
bool file_command(int id) {
    switch (id) {
        case ids::cmd_open_pattern_file_dat: Open_Data_Files(""); Plot_ReMake(); break;
        case ids::cmd_open_rietveld_profile_file_prf: {
            std::string name;
            if (select_file("Select PRF files to open", "Input PRF File (*.prf)|*.prf;*.kpf|", name)) {
                Open_Prf_File(name);
                Plot_ReMake();
            }
            break;
        }
        case ids::cmd_open_buffer_file_buf: Load_Buffer_File(""); Plot_ReMake(); break;
        case ids::cmd_save_buffer_file: Save_Buffer_File(); break;
        case ids::cmd_open_raw_data_file_zqf_pwe_pwh:
        case ids::cmd_view_header_numor:
        case ids::cmd_open_kvq_instrument_plus_numors:
        case ids::cmd_open_numor_file_kvq: Raw_File_Command(id); break;
        case ids::cmd_save_graphic_into_file: Export_Graphics_File(); break;
        case ids::cmd_zentrel_file_print: Print_Plot(); break;
#ifdef ZENTREL_DETECTOR
        case ids::cmd_zentrel_2d:
            Detector_2D_Mode();
            Detector_2D_Used = true;
            break;
#endif
        case ids::cmd_zentrel_generic_graphs:
        case ids::cmd_view_result_of_sequential_refinements:
            // The generic graphs. From the toolbar they start on the results of sequential
            // refinements and the command ends with the mode: it draws only in its own
            // window, and the root window is current again once that window is closed.
            if (id == ids::cmd_view_result_of_sequential_refinements) {
                Generic_Graphics_Mode(true);
                break;
            }
            Generic_Graphics_Mode();
            gui::WindowSelect(gui::root_window);
            // The plot is remade in the modes that allow it; a series view or the
            // calculation mode, where remaking stops the program, is drawn again.
            if (Opening_Allowed()) Plot_ReMake();
            else Plot_Redraw();
            break;
        case ids::cmd_quick_view_prf:
            Set_Item_State(ids::cmd_quick_view_prf, gui::ItemEnabled, false);
            Open_QuickView_Window();
            QuickView_Open = true;
            break;
        case ids::cmd_reset:
            Delete_All_Profiles();
            Set_PlotMode_None();
            Draw_Start_Screen();
            break;
        case ids::cmd_1_empty:
        case ids::cmd_2_empty:
        case ids::cmd_3_empty:
        case ids::cmd_4_empty:
        case ids::cmd_5_empty: {
            const int e = id == ids::cmd_1_empty ? 0 : id - ids::cmd_about;
            // Greyed in the other modes. A pick that arrives there opens nothing: in a series
            // view or the calculation mode Plot_ReMake stops the program with its mode fault.
            if (!Opening_Allowed()) break;
            Open_File_By_Extension(Recent_Files[std::size_t(e)]);
            Plot_ReMake();
            break;
        }
        case ids::cmd_zentrel_file_exit: Exit_Zentrel(); break;
        default: return false;
    }
    return true;
}

// The Plot menu and the copy of a profile.
bool plot_command(int id) {
    switch (id) {
        case ids::cmd_focus: {
            Autoscale_Y();
            const std::string mode = ftext::trimmed(Plot_Mode);
            if (mode == "single" || mode == "multi" || mode == "multi_log" || mode == "calculation") Plot_Redraw();
            else rt::stop_program(1, "Fault: zentl_win_root/ihand_win_root/017 focus no permited");
            break;
        }
        case ids::cmd_view_target_at_centre:
            // The view target at the centre is the plot's cross-hair flag.
            View_Target_Centre = !View_Target_Centre;
            Set_Item_State(ids::cmd_view_target_at_centre, gui::ItemChecked, View_Target_Centre);
            Plot_Redraw();
            break;
        case ids::cmd_graph_2d:
            Set_PlotMode_Multi();
            plot_graph2d(nperfiles, ViewLimits[0], ViewLimits[1], ViewLimits[2], ViewLimits[3]);
            break;
        case ids::cmd_graph_2d_log_scale:
            Set_PlotMode_Multi("log");
            // The view's limits are counts and the curves logarithms: drawn with the counts
            // as its frame, every curve would lie flat on the bottom line.
            Plot_Graph2D_Log();
            break;
        case ids::cmd_graph_3d:
        case ids::cmd_graph_3d_surface:
        case ids::cmd_graph_2d_contour:
        case ids::cmd_graph_2d_contour_log_scale: Series_View_Command(id); break;
#ifdef ZENTREL_MODEL3D
        case ids::cmd_opengl_3d_model: Open_Model3D_Of_Series(); break;
#endif
        case ids::cmd_copy_profile: copy_profile(); break;
        default: return false;
    }
    return true;
}

// The mouse modes of the plot (dragging, excluded regions) and the preferences.
bool mouse_mode_command(int id) {
    switch (id) {
        case ids::cmd_shift_all_profiles_graphically:
            gui::WCursorShape(gui::CursorHand);
            Set_Item_State(ids::cmd_normal_cursor, gui::ItemEnabled, true);
            Set_Item_State(ids::cmd_shift_all_profiles_graphically, gui::ItemEnabled, false);
            MoveMode = 1;
            break;
        case ids::cmd_normal_cursor:
            gui::WCursorShape(gui::CursorArrow);
            Set_Item_State(ids::cmd_normal_cursor, gui::ItemEnabled, false);
            Set_Item_State(ids::cmd_shift_all_profiles_graphically, gui::ItemEnabled, true);
            MoveMode = 0;
            break;
        case ids::cmd_select_excluded_regions:
            MoveMode = 2;
            Set_Item_State(ids::cmd_select_excluded_regions, gui::ItemEnabled, false);
            break;
        case ids::cmd_zentrel_options_preferences:
            Preferences_Dialog();
            // The preferences leave field changes off; live generator sliders need them.
            HKLGen_Hear_Sliders();
            break;
        default: return false;
    }
    return true;
}

// The X space menu: the conversions of the x axis and their constants.
bool xspace_command(int id) {
    switch (id) {
        case ids::cmd_2theta: convert("2theta", true); break;
        case ids::cmd_time_tof: convert("TOF", true); break;
        case ids::cmd_d_space: convert("d-space", false); break;
        case ids::cmd_q_space: convert("q-space", false); break;
        case ids::cmd_s_space: convert("s-space", false); break;
        case ids::cmd_change_wavelength: { int flag = 0; Change_Wavelength_Dialog(flag); break; }
        case ids::cmd_change_ddt1_dtt2: { int flag = 0; Change_DTT_Dialog(flag); break; }
        default: return false;
    }
    return true;
}

// Peaks, background points and the fitting range picked by hand on the plot.
bool picking_command(int id) {
    switch (id) {
        case ids::cmd_peak_detection_enable:
            Peak_Edit_Action = {false, false};
            Set_PlotMode_Calculation(2);
            gui::WindowStatusBarString(1, "Peaks allocation: ");
            Plot_Redraw();
            break;
        case ids::cmd_background_enable:
            Background_Edit_Action = {false, false};
            Set_PlotMode_Calculation(3);
            gui::WindowStatusBarString(1, "Background allocation: ");
            Plot_Redraw();
            break;
        case ids::cmd_peak_detection_disabled:
        case ids::cmd_background_disabled:
            Set_PlotMode_Calculation(0);
            Set_PlotMode_Single();
            gui::WCursorShape(gui::CursorArrow);
            gui::WindowStatusBarString(1, " ");
            Plot_Redraw();
            break;
        case ids::cmd_insert_peak:
        case ids::cmd_delete_peak:
        case ids::cmd_insert_point:
        case ids::cmd_delete_point: {
            const bool peaks = id == ids::cmd_insert_peak || id == ids::cmd_delete_peak, insert = id == ids::cmd_insert_peak || id == ids::cmd_insert_point;
            (peaks ? Peak_Edit_Action : Background_Edit_Action) = {insert, !insert};
            gui::WCursorShape(gui::CursorCross);
            gui::WindowStatusBarString(1, std::string(peaks ? "Peaks allocation: " : "Background allocation: ") +
                                              (peaks ? (insert ? "Insert peak" : "Delete peak")
                                                     : (insert ? "Insert point" : "Delete point")));
            break;
        }
        case ids::cmd_peak_detection_clear_all:
            Plot_Peaks.count = 0;
            Peaks_Detected = false;
            Plot_Redraw();
            break;
        case ids::cmd_background_clear_all:
            Background_Points.count = 0;
            Plot_Redraw();
            break;
        case ids::cmd_profile_fitting_enable:
            if (Fit_Reset_Pending) {
                Reset_Peak_Fit_Setup();  // the plot options: the picks of the embedded fit
                Fit_Reset_Pending = false;
            }
            Set_PlotMode_Calculation(1);
            gui::WindowStatusBarString(1, "Select the range for fitting procedure on two Background points");
            Plot_Redraw();
            break;
        case ids::cmd_profile_fitting_disabled:
            Clear_Fit_Auto_Detection();
            Set_PlotMode_Calculation(0);
            Set_PlotMode_Single("keep");
            Fit_Result_Shown = false;
            ProfilePRFloaded = false;
            odx::Close_Info_Window();
            gui::WindowStatusBarString(1, " ");
            Plot_Redraw();
            break;
        default: return false;
    }
    return true;
}

// The Tools menu and the movements of the navigation toolbar.
bool tools_command(int id) {
    switch (id) {
        case ids::cmd_hkl_gen: Open_HKLGen(); break;
        case ids::cmd_k_alpha1:
        case ids::cmd_k_alpha2:
        case ids::cmd_k_beta:
        case ids::cmd_l_alpha1_w:
        case ids::cmd_spectral_lines_enable:
        case ids::cmd_spectral_lines_disabled: case ids::cmd_settings:
            spectral_lines_command(id);
            break;
        case ids::cmd_left:
        case ids::cmd_zentrel_right_40109:
        case ids::cmd_all_left:
        case ids::cmd_zentrel_right_40116:
        case ids::cmd_go_up:
        case ids::cmd_go_down:
        case ids::cmd_contract_graph: case ids::cmd_expand_graph:
            move_window(id);
            break;
        default: return false;
    }
    return true;
}

// The other programs: terminal, explorer, editors and the programs of the suite.
bool programs_command(int id) {
    switch (id) {
        case ids::cmd_open_cmd_window: start(Terminal_Cmd); break;
        case ids::cmd_explorer: start(Explorer_Cmd); break;
        case ids::cmd_text_editor:
            if (Environment_Preferences.use_internal_editor) Edit_Text_File(" ");
            else start(ftext::trimmed(Environment_Preferences.text_editor));
            break;
        case ids::cmd_edit_a_pcr_file: Edit_Text_File(Last_Pcr_File); break;
        case ids::cmd_edit_pik_file: {
            std::string name;
            if (select_file("Select PIK/NEW file to open", "Edit PIK/NEW File (*.pik,*.new)|*.pik;*.new|", name))
                Edit_Text_File(name);
            break;
        }
        case ids::cmd_run_pardit: start(program_path(0) + " " + file_argument(Last_Pcr_File)); break;
        case ids::cmd_run_wvalsum: start(program_path(2) + " " + file_argument(code_file(".cfl"))); break;
        case ids::cmd_run_gdensmap: start(program_path(4) + " " + file_argument(code_file(".inp"))); break;
        case ids::cmd_run_kaleidon: start(program_path(1) + " " + file_argument(code_file("1.kvs"))); break;
        case ids::cmd_run_tensora: start(program_path(3)); break;
        case ids::cmd_run_dicvol: {
            std::string f;
            if (select_file("Run DICVOL06 program", "Select DICVOL06 file (*.dic)|*.dic;*.dic04;*.dic06|", f))
                start(program_path(5) + " " + file_argument(f));
            break;
        }
        case ids::cmd_run_treor: {
            std::string f;
            if (select_file("Run TREOR90 program", "Select TREOR90 file (*.inp)|*.inp|", f))
                start(program_path(7) + " " + file_argument(f));
            break;
        }
        case ids::cmd_run_ito: {
            std::string f;
            if (select_file("Run ITO15 program", "Select ITO15 file (*.ito)|*.ito|", f)) {
                gui::IOsCopyFile(f, "ito_inp.dat");
                start(program_path(9) + " ito_inp.dat");
            }
            break;
        }
        case ids::cmd_run_kvexa: {
            std::string f;
            if (select_file("Run Kvexa program", "Select Kvexa file (*.sat)|*.sat;*.cfl|", f))
                start(ftext::trimmed(Environment_Preferences.console_prefix) + " " + program_path(6) + " " + file_argument(f));
            break;
        }
        case ids::cmd_run_fetchnum: {
            std::string f;
            if (select_file("Run Fetchnum program", "Select Fetchnum file (*.inp)|*.inp|", f))
                start(ftext::trimmed(Environment_Preferences.console_prefix) + " " + program_path(8) + " -fil " + file_argument(f));
            break;
        }
        default: return false;
    }
    return true;
}

// The Help menu: each document and the program that shows it.
struct Help_Document {
    int command;
    std::string Environment_Preferences_Type::*program;
    const char* file;
};
constexpr Help_Document Help_Documents[] = {
    {ids::cmd_korvane_user_s_guide_ascii, &Environment_Preferences_Type::text_editor, "korvane.ins"},
    {ids::cmd_pdf_file, &Environment_Preferences_Type::pdf_reader, "Korvane_Manual.pdf"},
    {ids::cmd_html_format, &Environment_Preferences_Type::web_navigator, "kv_frame.htm"},
    {ids::cmd_kaleidon_user_s_guide, &Environment_Preferences_Type::pdf_reader, "Manual_Kaleidon.pdf"},
    {ids::cmd_zentrel_2006_news, &Environment_Preferences_Type::text_editor, "zentrel-2006_news.txt"},
    {ids::cmd_kvnews_text_editor, &Environment_Preferences_Type::text_editor, "korvcon.inf"},
    {ids::cmd_kvnews_html, &Environment_Preferences_Type::web_navigator, "Korvane_News.htm"},
};

// The program's pages on the web, shown by the web navigator.
constexpr const char* Home_Page_Address = "https://www.korvane-suite.org/progs/zentrel";
constexpr const char* Download_Page_Address = "https://www.korvane-suite.org/progs/zentrel/download";

bool help_command(int id) {
    for (const Help_Document& d : Help_Documents)
        if (d.command == id) {
            document(Environment_Preferences.*d.program, d.file);
            return true;
        }
    const std::string browser = ftext::trimmed(Environment_Preferences.web_navigator);
    switch (id) {
        case ids::cmd_zentrel_2006_korvane_web_site: start(browser + " " + Home_Page_Address); return true;
        // Both download items open the same page.
        case ids::cmd_download_zentrel_2006:
        case ids::cmd_download_korvane_suite: start(browser + " " + Download_Page_Address); return true;
        default: return false;
    }
}

void command(int id) {
    if (file_command(id) || plot_command(id) || mouse_mode_command(id) || xspace_command(id) || picking_command(id) ||
        tools_command(id) || programs_command(id) || help_command(id))
        return;
    if (!Analysis_Command(id) && !Profile_Files_Command(id) && !Run_Command(id) && !Profile_List_Command(id) &&
        !View_Dialog_Command(id) && !Selection_Command(id) && !Pdf_Run_Command(id) && !Pattern_Export_Command(id))
        Region_Command(id);
}

}  // namespace

std::string Suite_Program_Path(int index) { return program_path(index); }
std::string File_Argument(const std::string& file) { return file_argument(file); }
void Start_Command_Line(const std::string& line, int mode) { start(line, mode); }

void Show_Error_Box(std::string_view text) {
    gui::WMessageBox(gui::OKOnly, gui::StopIcon, 1, text, "Error Message");
}

void Show_Info_Box(std::string_view text, std::string_view title) {
    gui::WMessageBox(gui::OKOnly, gui::InformationIcon, 1, text, title);
}

void Edit_Text_File(std::string_view file) {
    const std::string name = ftext::trimmed(file);
    if (!Environment_Preferences.use_internal_editor) {
        start(ftext::trimmed(Environment_Preferences.text_editor) + " " + file_argument(name));
        return;
    }
    gui::ChildWindowOptions o;
    o.width = 600;
    o.height = 400;
    o.flags = 39;
    o.title = "Zentrel text editor";
    gui::WindowOpenChild(Editor_Child_Window, o);
    gui::WindowSelect(Editor_Child_Window);
    gui::WEditFile(name.empty() ? " " : name);
}

void init_configure() {
    Prog_Name = "Zentrel-2006";
    Prog_Version = "Version: 0.50";
    Prog_Date = "June 2013";
    Prog_Subtitle_1 = "a Powder Diffraction graphic tool";
    Prog_Subtitle_2 = "for Windows, Linux and MacOS";
    Op_System = "LINU";
    Path_Sep = '/';
    Set_Platform_Preference_Defaults();
    Explorer_Cmd = "gnome-open";
    Terminal_Cmd = "xterm";
    Clipboard_Dialog_Open = false;
    Program_Dir = current_directory();
    Pref_File_Name = Preferences_File_Name_Of(Prog_Version);
    if (Pref_File_Name.empty()) rt::stop_program(1, "Fault: /zentl_initialize/init_configure/03 bad setfilename");
    Recent_File_Name = "zentrel.mlf";
    for (std::string& r : Recent_Files) r = "-";
}

void Init_Directories() {
    std::string& suite = Environment_Preferences.suite_directory;
    if (!is_directory(ftext::trimmed(suite))) {
        gui::IOsVariable("KORVANE", suite);
        if (!is_directory(ftext::trimmed(suite))) suite.clear();
    }
    std::string home;
    gui::IOsVariable("HOME", home);
    Settings_Dir = ftext::trimmed(home) + Path_Sep + ".qvt";
    if (!is_directory(Settings_Dir)) gui::IOsDirMake(Settings_Dir);
    Last_Dir.clear();
    Last_Pcr_File.clear();
    Last_Data_File.clear();
    if (ftext::is_blank(suite)) return;
    suite = ftext::trimmed(suite);
    if (suite.size() > 1 && suite.back() == Path_Sep) suite.pop_back();
    if (Settings_Dir.size() > 1 && Settings_Dir.back() == Path_Sep) Settings_Dir.pop_back();

    const std::string bar = Settings_Dir + Path_Sep + "korvbar.set";
    const std::string dir = Settings_Dir + Path_Sep + "zentrel.dir";
    if (fs::exists(bar)) {
        std::ifstream in(bar);
        if (!in) return;
        for (std::string l; std::getline(in, l);) {
            l = l.substr(0, 132);
            // korvbar writes its keys indented ("  LastDirectory = ..."): a line is left-adjusted
            // before the test, or not one key of the file would be read.
            const std::string a = ftext::adjustl(l);
            if (a.empty() || a[0] == '!') continue;  // a[0] of an empty line is out of bounds
            std::string key = a.substr(0, 5);
            for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (key == "LASTD") {
                const auto eq = a.find('=');
                Last_Dir = eq == std::string::npos ? "" : ftext::adjustl(a.substr(eq + 1));
                break;
            }
        }
        if (!Last_Dir.empty()) gui::IOsDirChange(Last_Dir);
    } else if (fs::exists(dir)) {
        std::vector<std::string> lines;
        if (!first_lines(dir, lines, 1)) return;
        if (!lines.empty()) Last_Dir = ftext::trimmed(lines[0].substr(0, 512));  // lines[0] of an empty file is out of bounds
        if (!Last_Dir.empty()) gui::IOsDirChange(Last_Dir);
    }
    // The last control file of the engine, from the directory memory that korvwin writes in
    // its suite folder: on Linux and macOS that folder is HOME and the file ".korvane_dir"
    // ("korvane.dir" in the KORVANE folder is the Windows name); a "korvane.dir" looked for in
    // ~/.qvt is written by nothing, and the engine's last control file would never be found.
    const std::string memory = ftext::trimmed(home) + Path_Sep + ".korvane_dir";
    if (fs::exists(memory)) {
        std::vector<std::string> lines;
        if (!first_lines(memory, lines, 2)) return;
        if (lines.empty()) return;  // an empty memory file has no lines[0] to read
        Last_Pcr_File = lines[0].substr(0, 512);
        if (lines.size() < 2 || ftext::is_blank(lines[1])) {
            Last_Pcr_File.clear();
        } else {
            const std::string two = ftext::trimmed(lines[1].substr(0, 132));
            Last_Pcr_File = two.find(Path_Sep) != std::string::npos ? ftext::adjustl(two)
                                                                     : ftext::trimmed(Last_Pcr_File) + ftext::adjustl(two);
        }
    }
}

std::string Last_Dir_File() {
    return ftext::trimmed(Environment_Preferences.suite_directory) + Path_Sep + "zentrel.dir";
}

void Exit_Zentrel() {
    Last_Dir = current_directory();
    // A file that cannot be created leaves the last directory unsaved; the exit goes on.
    if (std::ofstream out(Last_Dir_File(), std::ios::trunc); out) out << ftext::trimmed(Last_Dir) << '\n';
    Save_Recent_Files();
    gui::WindowClose();
    rt::stop_program(0);
}

void Ihand_WinRoot() {
    switch (Message_Type) {
        case gui::MenuSelect:
            if (Message.value1 >= ids::cmd_save_background && Message.value1 <= ids::cmd_graph_2d_contour_log_scale) command(Message.value1);
            break;
        case gui::MouseButDown:
        case gui::MouseButUp:
        case gui::MouseMove: Mouse_Dispatch(); break;
        case gui::Expose: Plot_Repaint(); break;
        case gui::Resize:
            // The plot surface has the window's new size: limits kept, frame, axes and
            // ticks laid out again for it.
            Plot_Redraw();
            break;
        case gui::CloseRequest: Exit_Zentrel();
        default: break;
    }
}

void Zentrel_Main(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) {  // arguments[0] of no arguments is out of bounds
        std::string a = arguments[0].substr(0, 256);
        if (!a.empty() && a.front() == '"') a.front() = ' ';  // front() of an empty argument is undefined
        const std::size_t last = ftext::len_trim(a);
        if (last > 0 && a[last - 1] == '"') a[last - 1] = ' ';
        Command_File = ftext::adjustl(a);
    }
    std::vector<std::string> faults;
    gui::load_resources(gui::resources::zentrel(), &faults);
    Register_Root_Items(gui::resources::zentrel());
    Error_Box = [](std::string_view t) { Show_Error_Box(t); };
    Info_Box = [](std::string_view t) { Show_Info_Box(t, "Information Message"); };
    Yes_No_Box = [](std::string_view title, std::string_view text) {
        gui::WMessageBox(gui::YesNo, gui::QuestionIcon, 2, text, title);
        return gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonYes;
    };
    Recent_Files_Changed = [] { Update_Recent_Files_Menu_Entries(); };
    Fit_Result_Drawing = [] { Plot_Redraw(); };
    // The embedded fits' iteration lines and final reports go to the Info window.
    Fit_Info_Line = [](std::string_view t) { odx::Info_Window_Write(t); };
    Question_Box = [](std::string_view text) {
        odx::Ask_Question(text);
        return gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonYes;
    };
    Install_Dialog_Hooks();
#ifdef ZENTREL_DETECTOR
    Viewer_Preferences = [] { Preferences_Dialog(); };
#endif
    // Opened from the generic graphs, the dialog is that window's child.
    Generic_Preferences_Dialog = [](int window) { Preferences_Dialog(window); };
    Install_Series_Views();
    Install_Region_Hooks();
    Raw_File_Hooks = {Add_To_Recent_Files, &Uniform_Series};

    init_configure();
    Start_Dir = current_directory();
    Init_Directories();
    Init_Multi_Plot_Styles();
    const std::string pref = Preferences_File_Path("global");
    const bool found = fs::exists(pref);
    bool error = false;
    std::string message;
    if (found) {
        error = true;
        Read_Preferences(pref, error, message);
        if (error) Init_Multi_Plot_Styles();
    } else {
        Init_Multi_Plot_Styles();
    }
    int width = Main_Width, height = Main_Height;
    if (arguments.size() >= 3) {
        auto number = [](const std::string& s, int fallback) {
            const std::string t = ftext::adjustl(s.substr(0, 30));
            if (t.empty()) return fallback;
            std::size_t used = 0;
            try {
                const int v = std::stoi(t, &used);
                return used == t.size() ? v : fallback;
            } catch (...) {
                return fallback;
            }
        };
        width = number(arguments[1], Main_Width);
        height = number(arguments[2], Main_Height);
    }

    gui::MainWindowOptions o;
    o.title = ftext::trimmed(Prog_Name) + " " + ftext::trimmed(Prog_Version) + "-2012";
    o.width = width;
    o.height = height;
    o.menu = Root_Menu;
    o.toolbar = Toolbar_Start;
    o.more_toolbars = {Toolbar_Navigation};
    o.status_parts = 5;
    gui::WindowOpen(o);
    // Status-bar parts in the order 4500, 1500, 1500, 1500 and the rest: the first wide
    // enough for the longest prompt ("From now, you only need add/delete peaks into the range
    // defined previously"), the read-outs for their numbers.
    gui::WindowStatusBarWidths({Status_Prompt_Width, 130, 130, 130, -1});
    // The plot is drawn on the root window's own surface: it fills the client area and
    // follows the window's size (its mouse and resize messages come as the root window's).
    Plot_Window_Handle = gui::WindowMainSurface();
    Select_Plot_Window();

    Load_Recent_Files();
    Update_Recent_Files_Menu_Entries();
    if (!found) {
        Show_Info_Box("WARNING: No preferences file." + CR + "Default preferences will be used" + CR +
                          "Go to <Options> menu, click on <Preferences>" + CR + "and then on <Save global preferences>",
                      "Loading preferences file");
    } else if (error) {
        Show_Info_Box("ERROR: loading preferences file." + CR + ftext::trimmed(message) + CR + "Default preferences will be used",
                      "Loading preferences file");
    }
    Draw_Start_Screen();
    Delete_All_Profiles();
    Set_PlotMode_None();
    Draw_Start_Screen();
    Select_Plot_Window();

    if (!ftext::is_blank(Command_File)) {
        gui::IOsDirChange(Start_Dir);
        const std::string file = ftext::trimmed(Command_File);
        const auto dot = file.rfind('.');
        if (dot == std::string::npos) {
            Show_Info_Box("ERROR: Unkown Data File format", "Zentrel-2006");
        } else {
            std::string ext = file.substr(dot + 1, 6);
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (ext == "prf" || ext == "kpf") {
                if (First_Prf_Load) {
                    Open_Prf_File(file);
                    Plot_ReMake();
                    First_Prf_Load = false;
                }
            } else if (ext == "dat" || ext == "xys" || ext == "xy" || ext == "uxd" || ext == "xrdml" || ext == "csv" ||
                       ext == "xye" || ext == "udf") {
                Open_Data_Files(file);
                Plot_ReMake();
            }
        }
    }

    for (;;) {
        gui::WMessage(Message_Type, Message);
        Current_Window = Message.win == Plot_Window_Handle ? gui::root_window : Message.win;
        if (Current_Window == gui::root_window) Ihand_WinRoot();
        if (Current_Window == QuickView_Window) ihand_winqvprf();
        if (Current_Window == Editor_Child_Window) Editor_Child_Handler();
        if (Current_Window == Clipboard_Dialog) Clipboard_Dialog_Handler();
        if (Current_Window == HKLGen_Dialog) Ihand_HKLGen();
    }
}

}  // namespace zentrel
