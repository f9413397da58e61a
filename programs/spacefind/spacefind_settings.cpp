// Spacefind's settings: start-up values, the file named on the command line and the
// keyword file.
#include <fstream>

#include "gui/kit.h"
#include "messages/messages.h"
#include "runtime/format.h"
#include "spacefind/spacefind.h"
#include "spacegroups/spacegroup_tables.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace spacefind {

namespace {

namespace ft = odx::ftext;

// Builds Search_Settings, the state the search and the dialog share, in steps that must run in
// order. Start_Spacefind resets it and finds the platform's separator; Take_Command_Line_File
// splits the argument with that separator, moves to its folder and derives the job code;
// Read_Keyword_File then overwrites the defaults line by line. Values are taken by column, counted
// from 1, and a line that is too short gives an empty value. When the reader returns false it has
// already shown a message.
std::string from_column(const std::string& line, std::size_t column) {
    return column - 1 < line.size() ? line.substr(column - 1) : std::string();
}

// The numbers of a value in free format (blanks or commas between them, text after the
// last one not read); false when fewer than n are there.
bool numbers(const std::string& value, std::size_t n, std::vector<float>& v) {
    // Six places are made whatever n is, so a caller can index v without a size check. Any n other
    // than 1 demands all six numbers.
    v.assign(6, 0.0f);
    if (n == 1) return rt::read_list_from(value, v[0]).ok();
    return rt::read_list_from(value, v[0], v[1], v[2], v[3], v[4], v[5]).ok();
}

// The blank returned for an empty value is also the mark of an undefined crystal system, so a bare
// SYST line ends in that message.
char first_non_blank(const std::string& value) {
    const std::string_view v = ft::skip_blanks(value);
    return v.empty() ? ' ' : v[0];
}

}  // namespace

void Start_Spacefind() {
    Open_Root_Window();
    Search_Settings = Search_Settings_Type{};
    Search_Settings_Type& s = Search_Settings;
    s.Platform_Tag = gui::IOsSystem() == gui::OsWindows ? "WIND" : "UNIX";
    s.Separator = gui::IOsDirSeparator();
    std::string suite;
    gui::IOsVariable("KORVANE", suite);
    s.Suite_Folder = ft::trimmed(suite.substr(0, std::min<std::size_t>(150, suite.size())));
    odx::Fill_SpaceGroup_Settings_Table();
}

// For /data/run/p21c.cfl it moves to /data/run/, sets the job code p21c and returns p21c.cfl.
// Without an argument the empty result means that no keyword file is read.
std::string Take_Command_Line_File(int argc, char** argv) {
    if (argc < 2) return {};
    std::string name = argv[1];
    const std::size_t p = name.rfind(Search_Settings.Separator);
    if (p != std::string::npos) {
        gui::IOsDirChange(name.substr(0, p + 1));
        name = name.substr(p + 1);
    }
    // The folder is already gone, so a dot in its name cannot be taken for the extension. The
    // first dot counts: a.b.cfl gives the job code a.
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
        Search_Settings.Job_Code = name.substr(0, std::min<std::size_t>(40, name.size()));
        name += ".cfl";
    } else {
        Search_Settings.Job_Code = name.substr(0, std::min<std::size_t>(40, dot));
    }
    return name;
}

// Later lines override earlier ones and unknown keywords are skipped. After a failure the values
// read up to then remain in the settings.
bool Read_Keyword_File(const std::string& name) {
    Search_Settings_Type& s = Search_Settings;
    std::ifstream in(name);
    if (!in) {
        odx::Show_Error("Error opening the file: " + name);
        return false;
    }
    std::string line;
    int line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        // Files with Windows line ends leave a carriage return that would otherwise stick to
        // titles and file names.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 132) line.resize(132);
        const std::string key = odx::Upper_Case(line.substr(0, std::min<std::size_t>(4, line.size())));
        std::vector<float> v;
        // A number that cannot be read names its keyword and line.
        auto need = [&](std::size_t n) {
            if (numbers(from_column(line, 5), n, v)) return true;
            odx::Show_Error("Cannot read the value of " + key + " in line " + std::to_string(line_number) + " of " +
                            name);
            return false;
        };
        if (key == "TITL") {
            const std::string t = ft::adjustl(from_column(line, 6));
            s.Title = t.substr(0, std::min<std::size_t>(80, t.size()));
        } else if (key == "FILE") {
            const std::string f = ft::adjustl(from_column(line, 6));
            s.Reflection_File = f.substr(0, std::min<std::size_t>(127, f.size()));
        } else if (key == "SYST") {
            // Column 5 follows directly on the four-letter key, so SYSTEM O yields E, which the
            // check at the end refuses.
            s.Crystal_System = first_non_blank(from_column(line, 5));
        } else if (key == "CENT") {
            const char c = first_non_blank(from_column(line, 5));
            // Only an n in either case turns centred cells off; a missing value leaves them on.
            s.Check_Centred = !(c == 'n' || c == 'N');
        } else if (key == "THRE") {
            if (!need(1)) return false;
            s.Threshold_Percent = v[0];
        } else if (key == "NSIG") {
            if (!need(1)) return false;
            s.N_Sigma = v[0];
        } else if (key == "HKL_") {
            int format = 0;
            if (!rt::read_list_from(from_column(line, 6), format).ok()) {
                odx::Show_Error("Cannot read the value of HKL_ in line " + std::to_string(line_number) + " of " + name);
                return false;
            }
            s.Reflection_Format = format;
        } else if (key == "LAMB" || key == "WAVE") {
            if (!need(1)) return false;
            s.Wavelength = v[0];
        } else if (key == "CELL") {
            if (!need(6)) return false;
            s.Cell_Lengths = {v[0], v[1], v[2]};
            s.Cell_Angles = {v[3], v[4], v[5]};
        } else if (key == "POWD") {
            s.Powder = true;
        } else if (key == "ANGM") {
            if (!need(1)) return false;
            s.Max_Angle = v[0];
        } else if (key == "DFWH") {
            if (!need(1)) return false;
            s.FWHM_Factor = v[0];
        }
    }
    // Checked after the whole file, so SYST may stand on any line.
    if (s.Crystal_System == ' ') {
        odx::Ask_Stop_Question("Crystallographic system was undefined!");
        return false;
    }
    // System_Rows compares upper-case letters only, so a lower-case one is raised before it is
    // checked and stored.
    s.Crystal_System = odx::Upper_Case(std::string(1, s.Crystal_System))[0];
    if (std::string_view("MOTRHC").find(s.Crystal_System) == std::string_view::npos) {
        odx::Ask_Stop_Question(std::string("Illegal crystal system: ") + s.Crystal_System);
        return false;
    }
    // The folder is dropped, so the reflection file is looked for in the current folder, the one
    // given with the keyword file on the command line.
    const std::size_t p = s.Reflection_File.rfind(s.Separator);
    if (p != std::string::npos) s.Reflection_File = s.Reflection_File.substr(p + 1);
    return true;
}

}  // namespace spacefind
