// The toolbar's commands: every menu item and toolbar button ends here.
#include <map>
#include <string>

#include "gui/kit.h"
#include "korvbar/korvbar.h"
#include "korvbar/korvbar_settings.h"
#include "korvbar/korvbar_state.h"
#include "messages/messages.h"
#include "text/fixed_text.h"

#include "korvbar_ids.h"

namespace ids = korvbar_ids;

namespace korvbar {

namespace {

namespace ft = odx::ftext;

constexpr const char* Web_Site = "https://www.korvane-suite.org";

struct Start_Row {
    const char* program;
    bool console;
    const char* suffix;  // blank: never a file
    bool refresh;
};

// Starts on the code file: with the file code + suffix when it exists, else without one.
void start_on_code(std::string_view program, bool console, std::string_view suffix) {
    const std::string c = ft::trimmed(Current_File.Code_File);
    const std::string file = c + std::string(suffix);
    if (!c.empty() && !suffix.empty() && File_Exists(file)) Run_Program(program, Start_Normal, File_Argument(file), console);
    else Run_Program(program, Start_Normal, {}, console);
}

const std::map<int, Start_Row>& start_rows() {
    static const std::map<int, Start_Row> rows = {
        {ids::cmd_programs_sumbrel, {"gsumbrel", false, ".red", true}},   {ids::cmd_programs_spacefind, {"spacefind", false, "", false}},
        {ids::cmd_programs_kvexa, {"kvexa", true, ".sat", true}},       {ids::cmd_tavrex_v_k, {"tavrex", true, ".cfl", true}},
        {ids::cmd_tavrexcon, {"tavrexcon", true, ".cfl", true}},   {ids::cmd_programs_mervola, {"Mervola", true, ".cfl", true}},
        {ids::cmd_mardvell, {"mArdvell", true, ".mcif", true}},   {ids::cmd_bodyfit, {"Bodyfit", true, ".cfl", true}},
        {ids::cmd_bnsquery, {"bnsquery", true, "", true}},        {ids::cmd_open_solidor, {"solidor", false, "", false}},
        {ids::cmd_programs_pardit, {"pardit", false, ".pcr", false}},    {ids::cmd_programs_stackfold, {"Stackfold", true, ".stkd", true}},
        {ids::cmd_programs_ombrix, {"Ombrix", true, ".cfl", true}},      {ids::cmd_programs_valsum, {"wvalsum", false, ".cfl", true}},
        {ids::cmd_programs_tensora, {"wtensora", false, ".smb", true}},   {ids::cmd_latticor, {"latticor", false, "", false}},
    };
    return rows;
}

bool is_windows() { return Toolbar_Settings.Platform_Tag == "WIND"; }
bool is_mac() { return Toolbar_Settings.Platform_Tag == "MACO"; }

// Help rule H (and H2 with strict set): the manual page of a word in the help folder.
void help_file(std::string_view word, bool h2) {
    const std::string& dir = Toolbar_Settings.Help_Directory;
    if (is_windows()) gui::WHelpFile(dir + std::string(word) + ".chm");
    else if (is_mac() || h2) Open_Document(dir + std::string(word) + ".html");
    else gui::WHelpFile(dir + std::string(word) + ".html");
}

// Document rule D: the opener on macOS, the kit's help display elsewhere.
void document_d(const std::string& path) {
    if (is_mac()) Open_Document(path);
    else gui::WHelpFile(path);
}

void select_working_directory() {
    std::string dir = Current_File.Working_Directory;
    gui::WSelectDir(0, dir, "");
    const bool ok = gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK;
    if (ok) Current_File.Working_Directory = dir;
    const char sep = Toolbar_Settings.Directory_Separator;
    std::string& w = Current_File.Working_Directory;
    w = ft::trimmed(w);
    if (!w.empty() && w.back() != sep) w += sep;
    if (!ok) return;
    gui::IOsDirChange(w);
    Update_File_Type_Menu();
    gui::WindowStatusBarString(2, Shortened_Directory(w));
    Write_Toolbar_Settings("");
}

void edit_results() {
    const std::string c = ft::trimmed(Current_File.Code_File);
    if (c.empty()) return;
    std::string name;
    gui::WSelectFile("Results Files|" + c + "*.*|", gui::LoadDialog, name, "Select Results Files");
    if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) Edit_File(ft::trimmed(name));
}

// The folder that holds the help folder.
std::string above_help() {
    std::string h = Toolbar_Settings.Help_Directory;
    const char sep = Toolbar_Settings.Directory_Separator;
    if (!h.empty() && h.back() == sep) h.pop_back();
    const std::size_t p = h.rfind(sep);
    return p == std::string::npos ? std::string() : h.substr(0, p + 1);
}

}  // namespace

void Clear_Current_File() {
    Current_File.Code_File.clear();
    Current_File.File_Type.clear();
    gui::WindowStatusBarString(4, "");
    gui::WindowStatusBarString(6, "");
}

void Dispatch_Menu_Command(int id) {
    if (id < ids::cmd_editor || id > ids::cmd_pdf_refinements_math) return;
    const Toolbar_Settings_Type& t = Toolbar_Settings;
    const std::string& docs = t.Docs_Directory;
    const std::string c = ft::trimmed(Current_File.Code_File);
    const char sep = t.Directory_Separator;

    for (const File_Type_Row& row : File_Types) {
        if (row.command == id) {
            Select_Suite_File_Of_Kind(row.filter);
            return;
        }
    }
    if (auto it = start_rows().find(id); it != start_rows().end()) {
        start_on_code(it->second.program, it->second.console, it->second.suffix);
        if (it->second.refresh) Update_File_Type_Menu();
        return;
    }

    static const std::map<int, std::pair<const char*, bool>> help = {
        {ids::cmd_help_files_tensora, {"tensora", true}},   {ids::cmd_help_files_valsum, {"valsum", true}}, {ids::cmd_help_files_sumbrel, {"sumbrel", true}},
        {ids::cmd_help_files_spacefind, {"spacefind", false}}, {ids::cmd_help_files_dicvol06, {"dicvol06", false}}, {ids::cmd_help_files_pardit, {"pardit", false}},
        {ids::cmd_help_files_densmap, {"densmap", false}},  {ids::cmd_help_files_kaleidon, {"kaleidon", false}},
    };
    if (auto it = help.find(id); it != help.end()) {
        help_file(it->second.first, it->second.second);
        return;
    }
    // PDF documents: rule A (the opener everywhere) or D.
    static const std::map<int, std::pair<const char*, bool>> pdf = {
        {ids::cmd_pdf_files_tensora, {"tensora.pdf", true}},
        {ids::cmd_pdf_files_valsum, {"valsum.pdf", true}},
        {ids::cmd_pdf_files_sumbrel, {"sumbrel.pdf", false}},
        {ids::cmd_pdf_files_spacefind, {"spacefind.pdf", false}},
        {ids::cmd_pdf_files_dicvol06, {"dicvol06.pdf", false}},
        {ids::cmd_pdf_files_pardit, {"pardit.pdf", true}},
        {ids::cmd_pdf_files_stackfold, {"Stackfold_Manual.pdf", true}},
        {ids::cmd_pdf_files_densmap, {"densmap.pdf", true}},
        {ids::cmd_pdf_files_korvane, {"Korvane_Manual.pdf", false}},
        {ids::cmd_korvane_flipping_ratios, {"Flipping_Ratios_in_Korvane.pdf", false}},
        {ids::cmd_korvane_tof, {"TOF_Korvane.pdf", false}},
        {ids::cmd_pdf_files_mervola, {"Mervola.pdf", false}},
        {ids::cmd_pdf_files_ombrix, {"Short_guide_to_Ombrix.pdf", false}},
        {ids::cmd_pdf_refinements_math, {"Computational_aspects_PDF_refinement.pdf", false}},
        {ids::cmd_pdf_files_kaleidon, {"Manual_Kaleidon.pdf", false}},
        {ids::cmd_pdf_files_zentrel, {"zentrel.pdf", false}},
    };
    if (auto it = pdf.find(id); it != pdf.end()) {
        if (it->second.second) Open_Document(docs + it->second.first);
        else document_d(docs + it->second.first);
        return;
    }
    static const std::map<int, const char*> texts = {
        {ids::cmd_text_files_tensora, "tensora.inf"}, {ids::cmd_text_files_valsum, "valsum.inf"}, {ids::cmd_text_files_sumbrel, "sumbrel.inf"}, {ids::cmd_text_files_spacefind, "spacefind.inf"},
        {ids::cmd_text_files_dicvol06, "dicvol06.inf"}, {ids::cmd_ito15, "ito15.inf"},  {ids::cmd_text_files_kvexa, "Kvexa.inf"},   {ids::cmd_halvorn, "Halvorn.inf"},
        {ids::cmd_plenvik, "Plenvik.inf"}, {ids::cmd_treor90, "treor90.inf"}, {ids::cmd_text_files_zentrel, "zentrel.inf"}, {ids::cmd_news_korvane, "korvcon.inf"},
        {ids::cmd_news_zentrel, "zentrel.new"},
    };
    if (auto it = texts.find(id); it != texts.end()) {
        Edit_File(docs + it->second);
        return;
    }
    const std::string tavrex = t.Suite_Directory + "Html" + sep + "Tavrex" + sep;

    switch (id) {
        case ids::cmd_select_working_directory: select_working_directory(); break;
        case ids::cmd_remove_current_selected_file_from_tb:
            Clear_Current_File();
            Update_File_Type_Menu();
            break;
        case ids::cmd_exit: Quit_Requested = 1; break;
        case ids::cmd_editor: Edit_File(ft::trimmed(Current_File.File_Name)); break;
        case ids::cmd_open_a_terminal:
            // The terminal's setting is its command line; it opens in the working directory.
            if (!ft::trimmed(t.Terminal_Program).empty()) gui::IOsCommand(ft::trimmed(t.Terminal_Program), Start_Normal);
            break;
        case ids::cmd_explorer_file_manager:
            // The file manager's command, one blank and the working directory (one argument
            // even with a blank in it).
            if (!ft::trimmed(t.File_Manager).empty())
                gui::IOsCommand(ft::trimmed(t.File_Manager) + " " + File_Argument(Current_File.Working_Directory), Start_Normal);
            break;
        case ids::cmd_dicvol:
            if (is_windows()) start_on_code("wdicvol06", false, ".dic");
            else start_on_code("dicvol06", true, ".dic");
            Update_File_Type_Menu();
            break;
        case ids::cmd_treor_90:
            if (is_windows()) start_on_code("wtreor90", false, ".inp");
            else start_on_code("treor90", true, ".inp");
            Update_File_Type_Menu();
            break;
        case ids::cmd_ardvell:
            start_on_code("Ardvell", true, File_Exists(c + ".buf") ? ".buf" : ".cif");
            Update_File_Type_Menu();
            break;
        case ids::cmd_programs_korvane: Run_Engine(); break;
        case ids::cmd_programs_zentrel:
            if (is_windows()) {
                if (c.empty()) Run_Program("zentrel", Start_Normal);
                else Launch_Zentrel_Menu();
            } else {
                odx::Show_Info("Sorry, this version of Zentrel does not work with Linux/MacOS!\r\nPlease use Zentrel 2006 instead.");
            }
            break;
        case ids::cmd_programs_kaleidon:
            if (c.empty()) Run_Program("kaleidon", Start_Normal);
            else Launch_Kaleidon_Menu();
            break;
        case ids::cmd_gdensmap: start_on_code("gdensmap", false, File_Exists(c + ".inp") ? ".inp" : ".bin"); break;
        case ids::cmd_korvbar_external_programs_not_defined_40117: Run_Program(t.Tools[0].Command, Start_Normal); break;
        case ids::cmd_korvbar_external_programs_not_defined_40112: Run_Program(t.Tools[1].Command, Start_Normal); break;
        case ids::cmd_korvbar_external_programs_not_defined_40114: Run_Program(t.Tools[2].Command, Start_Normal); break;
        case ids::cmd_z6:
            if (c.empty()) Run_Program("zentrel-2006", Start_Normal);
            else Launch_Zentrel2006(true);
            break;
        case ids::cmd_ve:
            if (c.empty()) Run_Program(t.VESTA_Path, Start_Normal);
            else Launch_Vesta(true);
            break;
        case ids::cmd_p2:
            if (!File_Exists(t.Suite_Directory + (is_windows() ? "npardit.exe" : "npardit")))
                odx::Show_Info("Sorry, this version of Pardit is not implemented yet!");
            else start_on_code("npardit", false, ".pcr");
            break;
        case ids::cmd_op:
            Select_Suite_File();
            Write_Toolbar_Settings("");
            break;
        case ids::cmd_settings: Settings_Dialog(); break;
        case ids::cmd_kv_dimensions: Edit_Dimension_File(); break;
        case ids::cmd_run_a_script: Run_Script_Dialog(); break;
        case ids::cmd_edit_results: edit_results(); break;
        case ids::cmd_tavrex: Edit_File(tavrex + "TAVREX_news.txt"); break;
        case ids::cmd_pardit_manual_html: document_d(above_help() + "pardit_htman" + sep + "index.htm"); break;
        case ids::cmd_tavrex_html: document_d(tavrex + "tavrex.html"); break;
        case ids::cmd_tavrex_html_web: Open_In_Browser(std::string(Web_Site) + "/progs/tavrex/tavrex_main.htm"); break;
        case ids::cmd_local_korvane_news_html: document_d(docs + "Korvane_News.htm"); break;
        case ids::cmd_local_zentrel_news_html: document_d(docs + "zentrel_news.htm"); break;
        case ids::cmd_korvane_news_web: Open_In_Browser(std::string(Web_Site) + "/sites/korvane/php/Korvane_News.htm"); break;
        case ids::cmd_check_for_updates: Open_In_Browser(std::string(Web_Site) + "/sites/korvane/php/downloads.html"); break;
        case ids::cmd_about: Show_About_Dialog(); break;
        default: break;
    }
}

}  // namespace korvbar
