/*
 * Leads from the choice of a control file to its run. Select_Control_File splits the chosen name,
 * scans the file for its job number and multi-pattern mark, then either names the data after the
 * control file or calls Find_Data_File, which needs CODFIL[0] without its extension. Results pass
 * through globals such as CODFIL, Data_Extension and Multi_Pattern_Flag. Start_Run branches on
 * Sequential_Mode, which a new choice sets back to 0.
 */
#include "windowed/control_file_selection.h"

#include <array>
#include <filesystem>

#include "files/run_files.h"
#include "gui/kit.h"
#include "run/run_control_file.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/run_log.h"
#include "state/run_mode.h"
#include "state/sequential_series.h"
#include "text/fixed_text.h"
#include "windowed/pattern_graph.h"
#include "windowed/sequential_runs.h"
#include "windowed/windowed_log.h"
#include "windowed/windowed_state.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

constexpr int scan_unit = 1;

// Cuts at the last dot, so "a.b.pcr" gives "a.b". It does not look for separators, so the name
// should come without its directory.
std::string without_extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

void Split_Path(const std::string& full, std::string& file, std::string& directory) {
    const std::size_t at = full.rfind(Directory_Separator);
    // Written while full is still needed for the file name, so the caller must not pass the same
    // string for full and directory.
    directory = at == std::string::npos ? std::string() : full.substr(0, at + 1);
    file = std::string(ftext::trim_right(at == std::string::npos ? std::string_view(full)
                                                                 : std::string_view(full).substr(at + 1)));
}

void Find_Data_File() {
    // The order is the preference: when both a ".dat" and a ".xys" file exist for the code, the
    // ".dat" file is taken.
    static const std::array<const char*, 8> extensions = {".dat", ".uxd", ".int", "1.int",
                                                          ".udf", ".csv", ".xrdml", ".xys"};
    const std::string code(ftext::trim_right(CODFIL[0]));
    for (const char* e : extensions) {
        if (!rt::file_exists(code + e)) continue;
        CODFIL[1] = code;
        Data_Extension[0] = std::string(e) == "1.int" ? ".int" : e;
        return;
    }
    std::string name = CODFIL[1];
    gui::WSelectFile("Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|", gui::LoadDialog | gui::MustExist | gui::DirChange, name, "Select data file");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) {
        CODFIL[1].clear();
        Data_Extension[0].clear();
        return;
    }
    std::string file, directory;
    Split_Path(name, file, directory);
    Current_Directory = directory;
    const std::size_t dot = file.rfind('.');
    // A name without a "." sets neither: the run then reports the data file it cannot open.
    if (dot != std::string::npos) {
        // The extension keeps its dot and is cut at Data_Extension_Length characters.
        Data_Extension[0] = file.substr(dot, static_cast<std::size_t>(Data_Extension_Length));
        CODFIL[1] = file.substr(0, dot);
    }
}

void Select_Control_File(int& cancelled) {
    cancelled = 0;
    Sequential_Mode = 0;
    // Cleared before the dialog, so no data code of an earlier choice survives, even when the
    // dialog is cancelled.
    CODFIL[1].clear();
    CODFIL[0] = Current_Directory;
    std::string name = CODFIL[0];
    gui::WSelectFile("PCR files|*.pcr;*.new|", gui::LoadDialog | gui::MustExist | gui::DirChange, name,
                     "Select input PCR file");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) {
        // On this way out CODFIL[0] holds the directory, not a control file, so a caller has to
        // test cancelled before using it.
        cancelled = -1;
        return;
    }
    std::string file, directory;
    Split_Path(name, file, directory);
    // From here on the name is bare. The copy and the open below resolve it against the working
    // directory, which must be the chosen one by then.
    CODFIL[0] = file;
    Current_Directory = directory;

    // A ".new" file replaces the ".pcr" file of its code, which is then run.
    const std::size_t dot = file.rfind('.');
    if (dot != std::string::npos) {
        const std::string ext = file.substr(dot + 1);
        // The test is for "new" or "NEW" anywhere after the last dot; "abc.new" is copied over
        // "abc.pcr", and the scan then reads "abc.pcr".
        if (ext.find("new") != std::string::npos || ext.find("NEW") != std::string::npos) {
            const std::string pcr = file.substr(0, dot) + ".pcr";
            std::error_code ec;
            std::filesystem::copy_file(file, pcr, std::filesystem::copy_options::overwrite_existing, ec);
            CODFIL[0] = pcr;
        }
    }
    // The scan only ever sets this flag, so a value from the file chosen before has to be cleared
    // first.
    Multi_Pattern_Flag = false;

    // Each step of the scan tests its own read and goes on after its box: the run that
    // follows stops on the missing or broken file itself.
    const std::string shown(ftext::trim_right(CODFIL[0]));
    const std::string reading_failed = "! Error reading the " + shown + " file !";
    // Stays 0 when the scan fails, which leads to the search for a data file unless an NPATT line
    // was met.
    int Job = 0;
    // A failed open must leave no earlier file on the unit, or the reads below would take
    // that file's job.
    if (rt::is_open(scan_unit)) rt::close(scan_unit);
    if (!rt::open_read(scan_unit, CODFIL[0]).ok()) Error_Message_Box("! error opening the " + shown + " file !");
    std::string line;
    // The first record is read and dropped without a test, so a title that begins with "!" or
    // NPATT has no effect.
    if (!rt::read_record(scan_unit, line).ok()) Error_Message_Box(reading_failed);
    bool found = false;
    // Passes over comment, NPATT and W_PAT lines and stops at the first other record, whose first
    // number is the job. After a title, "! Job" and "2 7 1", Job is 2.
    while (rt::read_record(scan_unit, line).ok()) {
        const std::string head = line.substr(0, 5);
        if (head == "NPATT") Multi_Pattern_Flag = true;
        if ((!line.empty() && line[0] == '!') || head == "NPATT" || head == "W_PAT") continue;  // an empty line has no line[0] to read
        found = true;
        break;
    }
    if (!found || !rt::read_list_from(line, Job).ok()) Error_Message_Box(reading_failed);
    if (rt::is_open(scan_unit)) rt::close(scan_unit);
    // Must come before Find_Data_File, which appends each extension to this code: "abc.pcr" would
    // otherwise be tried as "abc.pcr.dat".
    CODFIL[0] = without_extension(CODFIL[0]);

    // These cases skip the search for a data file: the data code is the control code and the
    // extension stays blank.
    if (Job == 2 || Job == 3 || Job == -3 || Multi_Pattern_Flag || Sequential_Mode == 1) {
        CODFIL[1] = CODFIL[0];
        Data_Extension[0].clear();
        return;
    }
    Find_Data_File();
}

std::vector<std::string> Run_Banner() {
    std::string platform;
    // Platform_Word is tested first, so Platform_Tag matters only when it is not "WIND"; anything
    // left over counts as Linux.
    if (Platform_Word == "WIND") platform = "              (Multi_Pattern: Windows-version)";
    else if (Platform_Tag == "MAC") platform = "              (Multi_Pattern:  MAC OS-version)";
    else platform = "              (Multi_Pattern:  Linux-version)";
    return {" ",
            "  **********************************************************",
            ftext::cat({"  ** PROGRAM ", Program_Name, " ", Program_Version, " **"}),
            "  **********************************************************",
            "                  M U L T I -- P A T T E R N                ",
            "       Rietveld, Profile Matching & Integrated Intensity",
            "           Refinement of X-ray and/or Neutron Data",
            platform,
            " "};
}

void Start_Run() {
    // Without a graph window the root window is selected and cleared instead.
    const int graph = Graph_Window > 0 ? Graph_Window : gui::root_window;
    gui::WindowSelect(graph);
    gui::IGrSelect(gui::SelectWindow, graph);
    gui::IGrAreaClear();
    gui::WCursorShape(gui::CursorBusy);
    if (Sequential_Mode != 0) {
        // Set before the series starts; a command without the word leaves the flag as it was.
        if (Sequential_Command.find("multi_pattern") != std::string::npos) Multi_Pattern_Flag = true;
        Sequential_Runs(Sequential_Command);
    } else {
        for (const std::string& line : Run_Banner()) Write_Message(line);
        Numfile = 0;
        Run_Control_File(0, 1);
    }
    gui::WCursorShape(gui::CursorArrow);
    // Update_Pattern_Graph takes this up once Graph_Ready is set: it works out the limits again,
    // redraws the frame and clears the request. Without it the next curves would be drawn within
    // the old limits.
    Graph_Rescale_Request = true;
}

}  // namespace korvane
