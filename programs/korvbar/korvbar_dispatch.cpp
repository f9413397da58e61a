// The toolbar's commands: every menu item and toolbar button ends here.
#include <map>
#include <string>

#include "gui/kit.h"
#include "korvbar/korvbar.h"
#include "korvbar/korvbar_settings.h"
#include "korvbar/korvbar_state.h"
#include "messages/messages.h"
#include "text/fixed_text.h"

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
    if (!c.empty() && !suffix.empty() && File_Exists(file)) Run_Program(program, Start_Normal, file, console);
    else Run_Program(program, Start_Normal, {}, console);
}

const std::map<int, Start_Row>& start_rows() {
    static const std::map<int, Start_Row> rows = {
        {40006, {"gsumbrel", false, ".red", true}},   {40007, {"spacefind", false, "", false}},
        {40118, {"kvexa", true, ".sat", true}},       {40067, {"tavrex", true, ".cfl", true}},
        {40069, {"tavrexcon", true, ".cfl", true}},   {40120, {"Mervola", true, ".cfl", true}},
        {40123, {"mArdvell", true, ".mcif", true}},   {40124, {"bodyfit", true, ".cfl", true}},
        {40125, {"bnsquery", true, "", true}},        {40115, {"solidor", false, "", false}},
        {40103, {"pardit", false, ".pcr", false}},    {40053, {"stackfold", true, ".stkd", true}},
        {40133, {"Ombrix", true, ".cfl", true}},      {40101, {"wvalsum", false, ".cfl", true}},
        {40110, {"wtensora", false, ".smb", true}},   {40113, {"latticor", false, "", false}},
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
    if (id < 40003 || id > 40137) return;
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
        {40074, {"tensora", true}},   {40046, {"valsum", true}}, {40047, {"sumbrel", true}},
        {40083, {"spacefind", false}}, {40086, {"dicvol06", false}}, {40092, {"pardit", false}},
        {40062, {"densmap", false}},  {40090, {"kaleidon", false}},
    };
    if (auto it = help.find(id); it != help.end()) {
        help_file(it->second.first, it->second.second);
        return;
    }
    // PDF documents: rule A (the opener everywhere) or D.
    static const std::map<int, std::pair<const char*, bool>> pdf = {
        {40077, {"tensora.pdf", true}},
        {40080, {"valsum.pdf", true}},
        {40075, {"sumbrel.pdf", false}},
        {40084, {"spacefind.pdf", false}},
        {40087, {"dicvol06.pdf", false}},
        {40093, {"pardit.pdf", true}},
        {40064, {"Stackfold_Manual.pdf", true}},
        {40089, {"densmap.pdf", true}},
        {40098, {"Korvane_Manual.pdf", false}},
        {40049, {"Flipping_Ratios_in_Korvane.pdf", false}},
        {40099, {"TOF_Korvane.pdf", false}},
        {40121, {"Mervola.pdf", false}},
        {40008, {"Short_guide_to_Ombrix.pdf", false}},
        {40137, {"Computational_aspects_PDF_refinement.pdf", false}},
        {40091, {"Manual_Kaleidon.pdf", false}},
        {40095, {"zentrel.pdf", false}},
    };
    if (auto it = pdf.find(id); it != pdf.end()) {
        if (it->second.second) Open_Document(docs + it->second.first);
        else document_d(docs + it->second.first);
        return;
    }
    static const std::map<int, const char*> texts = {
        {40079, "tensora.inf"}, {40081, "valsum.inf"}, {40082, "sumbrel.inf"}, {40085, "spacefind.inf"},
        {40088, "dicvol06.inf"}, {40054, "ito15.inf"},  {40094, "Kvexa.inf"},   {40058, "Halvorn.inf"},
        {40015, "Plenvik.inf"}, {40073, "treor90.inf"}, {40096, "zentrel.inf"}, {40061, "korvcon.inf"},
        {40097, "zentrel.new"},
    };
    if (auto it = texts.find(id); it != texts.end()) {
        Edit_File(docs + it->second);
        return;
    }
    const std::string tavrex = t.Suite_Directory + "Html" + sep + "Tavrex" + sep;

    switch (id) {
        case 40043: select_working_directory(); break;
        case 40055:
            Clear_Current_File();
            Update_File_Type_Menu();
            break;
        case 40009: Quit_Requested = 1; break;
        case 40003: Edit_File(ft::trimmed(Current_File.File_Name)); break;
        case 40011: Run_Program(t.Terminal_Program, Start_Normal, {}, false, "the terminal"); break;
        case 40122:
            Run_Program(t.File_Manager, Start_Normal, ft::trimmed(Current_File.Working_Directory), false, "the file manager");
            break;
        case 40102:
            if (is_windows()) start_on_code("wdicvol06", false, ".dic");
            else start_on_code("dicvol06", true, ".dic");
            Update_File_Type_Menu();
            break;
        case 40109:
            if (is_windows()) start_on_code("wtreor90", false, ".inp");
            else start_on_code("treor90", true, ".inp");
            Update_File_Type_Menu();
            break;
        case 40132:
            start_on_code("ardvell", true, File_Exists(c + ".buf") ? ".buf" : ".cif");
            Update_File_Type_Menu();
            break;
        case 40104: Run_Engine(); break;
        case 40108:
            if (is_windows()) {
                if (c.empty()) Run_Program("zentrel", Start_Normal);
                else Launch_Zentrel_Menu();
            } else {
                odx::Show_Info("Sorry, this version of Zentrel does not work with Linux/MacOS!\r\nPlease use Zentrel 2006 instead.");
            }
            break;
        case 40107:
            if (c.empty()) Run_Program("kaleidon", Start_Normal);
            else Launch_Kaleidon_Menu();
            break;
        case 40105: start_on_code("gdensmap", false, File_Exists(c + ".inp") ? ".inp" : ".bin"); break;
        case 40117: Run_Program(t.Tools[0].Command, Start_Normal, {}, false, "external program 1"); break;
        case 40112: Run_Program(t.Tools[1].Command, Start_Normal, {}, false, "external program 2"); break;
        case 40114: Run_Program(t.Tools[2].Command, Start_Normal, {}, false, "external program 3"); break;
        case 40111:
            if (c.empty()) Run_Program("zentrel-2006", Start_Normal);
            else Launch_Zentrel2006(true);
            break;
        case 40116:
            if (c.empty()) Run_Program(t.VESTA_Path, Start_Normal, {}, false, "VESTA");
            else Launch_Vesta(true);
            break;
        case 40119:
            if (!File_Exists(t.Suite_Directory + (is_windows() ? "npardit.exe" : "npardit")))
                odx::Show_Info("Sorry, this version of Pardit is not implemented yet!");
            else start_on_code("npardit", false, ".pcr");
            break;
        case 40005:
            Select_Suite_File();
            Write_Toolbar_Settings("");
            break;
        case 40010: Settings_Dialog(); break;
        case 40071: Edit_Dimension_File(); break;
        case 40070: Run_Script_Dialog(); break;
        case 40136: edit_results(); break;
        case 40100: Edit_File(tavrex + "TAVREX_news.txt"); break;
        case 40050: document_d(above_help() + "pardit_htman" + sep + "index.htm"); break;
        case 40072: document_d(tavrex + "tavrex.html"); break;
        case 40106: Open_In_Browser(std::string(Web_Site) + "/progs/tavrex/tavrex_main.htm"); break;
        case 40060: document_d(docs + "Korvane_News.htm"); break;
        case 40068: document_d(docs + "zentrel_news.htm"); break;
        case 40016: Open_In_Browser(std::string(Web_Site) + "/sites/korvane/php/Korvane_News.htm"); break;
        case 40013: Open_In_Browser(std::string(Web_Site) + "/sites/korvane/php/downloads.html"); break;
        case 40014: Show_About_Dialog(); break;
        default: break;
    }
}

}  // namespace korvbar
