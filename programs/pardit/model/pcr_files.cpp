#include "pardit/model/pcr_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "control_file/constraint_driver.h"
#include "control_file/pcr_lines.h"
#include "control_file/read_control_file.h"
#include "control_file/read_phase_block.h"
#include "control_file/read_phase_profile_data.h"
#include "control_file/refinement_codes.h"
#include "control_file/write_control_file.h"
#include "files/run_files.h"
#include "pardit/model/code_words.h"
#include "pardit/model/pcr_data_model.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace pardit {

using namespace korvane;
namespace ftext = odx::ftext;

namespace {

void take_reader_lines() {
    Error_Lines.clear();
    if (Engine_Error_Flag) {
        Error_Lines.emplace_back(ftext::trim_right(Engine_Error_Text));
        return;
    }
    const auto& m = odx::FindFMT_Message_Lines;
    for (int k = 0; k < m.nlines && k < static_cast<int>(m.line.size()); ++k)  // an nlines above the lines held would read past them
        Error_Lines.push_back(m.line[static_cast<std::size_t>(k)]);
    if (Error_Lines.empty()) Error_Lines.emplace_back(" Error reading the control file");
}

// The domain set of a phase with command lines (null when it has none or no set).
Magnetic_Domain_Set* commanded_domain_set(const Phase_Record& r) {
    if (r.Phase_Command_Lines.empty() || r.Domain_Set_Number < 1 || r.Domain_Set_Number > Max_Domain_Sets) return nullptr;  // a set number outside 1..Max_Domain_Sets would read past Magnetic_Domain_Sets
    return &Magnetic_Domain_Sets[static_cast<std::size_t>(r.Domain_Set_Number - 1)];
}

// The last population of a domain set is fixed by the others: its code becomes 0 before
// the file is written, so that the file carries it.
void fix_last_population(const Phase_Record& r) {
    Magnetic_Domain_Set* set = commanded_domain_set(r);
    if (!set) return;
    const int n = std::clamp(set->Domain_Count, 0, Max_Domains);  // a domain count above Max_Domains would read past the domain lists
    if (n > 0) set->Code[static_cast<std::size_t>(n - 1)][set->Two_Populations ? 1 : 0] = 0.0f;
}

// A MAGDOM line of a phase with a domain set carries the populations and codes of its
// domain after the colon.
void domain_command_lines(Phase_Record& r) {
    Magnetic_Domain_Set* found = commanded_domain_set(r);
    if (!found) return;
    Magnetic_Domain_Set& set = *found;
    const int n = std::clamp(set.Domain_Count, 0, Max_Domains);  // a domain count above Max_Domains would read past the domain lists
    if (n == 0) return;
    int d = 0;
    for (std::string& text : r.Phase_Command_Lines) {
        const auto colon = text.find(':');
        if (colon == std::string::npos || d >= n) continue;
        std::string u = text;
        for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u.find("MAGDOM") == std::string::npos) continue;
        const auto k = static_cast<std::size_t>(d++);
        const std::string tag = set.Twin ? "TWIN" : "    ";
        std::string out = text.substr(0, colon + 1);
        if (set.Two_Populations)
            out += rt::format("(2F10.5,2F8.2,4X,a)", set.Population[k][0], set.Population[k][1], set.Code[k][0],
                              set.Code[k][1], tag);
        else
            out += rt::format("(F10.5,F8.2,4X,a)", set.Population[k][0], set.Code[k][0], tag);
        text = ftext::fit(out, 132);
    }
}

// The Bragg R-factors of a refined file: the engine writes one comment line per phase
// and pattern before the phase's name, "!  Data for PHASE number:   1  ==> Current
// R_Bragg for Pattern#  1:     5.12". The reader skips comments, so they are taken here
// from the file's text; a line whose numbers do not read, or name no phase or pattern
// of the file, is left alone.
void read_bragg_comments(const std::string& name) {
    std::ifstream in(name);
    constexpr std::string_view phase_text = "Data for PHASE number:", pattern_text = "Current R_Bragg for Pattern#";
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos || line[first] != '!') continue;
        const auto a = line.find(phase_text), b = line.find(pattern_text);
        if (a == std::string::npos || b == std::string::npos || b < a) continue;
        const auto colon = line.find(':', b + pattern_text.size());
        if (colon == std::string::npos) continue;
        int phase = 0, pattern = 0;
        float r_bragg = 0.0f;
        const auto after_phase = a + phase_text.size(), after_pattern = b + pattern_text.size();
        if (!Read_Free(std::string_view(line).substr(after_phase, b - after_phase), phase) ||
            !Read_Free(std::string_view(line).substr(after_pattern, colon - after_pattern), pattern) ||
            !Read_Free(std::string_view(line).substr(colon + 1), r_bragg))
            continue;
        if (phase < 1 || phase > std::min(Run_Flags.Nph, NPHT) || pattern < 1 || pattern > std::min(Run_Flags.NPATT, Max_Phase_Patterns))  // a phase or pattern outside the tables would read past Phase_Pattern_Parameters
            continue;
        Phase_Records[static_cast<std::size_t>(phase - 1)].Pattern[static_cast<std::size_t>(pattern - 1)].R_Bragg = r_bragg;
    }
}

}  // namespace

void Read_Pcr_Body() { Read_Pattern_And_Phase_Blocks(); }
void Read_Phase_Head(int phase, int& atoms) { Read_Phase_Block(phase, atoms); }
void Read_Phase_Pattern_Params(int phase) { Read_Phase_Profile_Data(phase); }

std::string Error_Text() {
    std::string s;
    for (std::size_t k = 0; k < Error_Lines.size(); ++k) {
        if (k > 0) s += '\r';
        s += ftext::trim_right(Error_Lines[k]);
    }
    return s;
}

bool Load_Control_File(const std::string& code, bool keep_data_file) {
    Error_Lines.clear();
    Load_Left_Data_Unchanged = false;
    Editor.File_Stamp = {};
    Editor.New_Data_Flag = false;
    Editor.CODEFIL = code;
    if (ftext::is_blank(code)) return false;
    const std::string name = std::string(ftext::trim_right(code)) + ".pcr";
    if (!rt::file_exists(name)) {
        // The box names the file on a line of its own.
        Error_Lines = {"The required input file wasn't found", name};
        Editor.CODEFIL.clear();
        return false;
    }
    // A dimension file that the engine refuses is refused here, before the data in hand
    // are touched.
    if (std::vector<std::string> refusal; !Dimension_File_Accepted(refusal)) {
        for (std::string& l : refusal) l = Engine_Line_Text(l);
        Error_Lines = std::move(refusal);
        Load_Left_Data_Unchanged = true;
        return false;
    }
    Editor.File_Stamp = Stamp_Of(name);
    const std::string data_name = CODFIL[1], data_extension = Data_Extension[0];
    const bool data_known = Editor.Data_File_Known;
    Clear_Control_File_Names();
    Init_Pcr_Data();
    // Pattern 1 has no data-file name until the file or the user gives one; a run finds
    // the data file of a single-pattern file from its code.
    CODFIL[0] = ftext::trim_right(code);
    if (keep_data_file) {
        CODFIL[1] = data_name;
        Data_Extension[0] = data_extension;
    }
    Engine_Error_Flag = false;
    Engine_Error_Text.clear();
    rt::close(Pcr_Unit);
    if (const rt::IoResult r = rt::open_read(Pcr_Unit, name); !r.ok()) {
        Error_Lines = {" Error opening the file: " + name};
        return false;
    }
    bool stop = false;
    Take_Engine_Messages(stop);
    korvane::Editor_Reading_Rules = true;
    Read_Control_File();
    rt::close(Pcr_Unit);
    // A file the reader needs and cannot open: the reader's stop request and its line.
    if (const std::vector<std::string> lines = Take_Engine_Messages(stop); stop) {
        Error_Lines.clear();
        if (!lines.empty()) Error_Lines.push_back(Engine_Line_Text(lines.back()));  // back() of no lines is undefined
        return false;
    }
    if (Engine_Error_Flag || odx::FindFMT_Status != 0) {
        take_reader_lines();
        return false;
    }
    if (!Run_Flags.No_NPATT_Line || (keep_data_file && data_known)) Editor.Data_File_Known = true;
    // The engine's "Current global Chi2" comment is written back only when the file
    // had one: the engine compares its next refinement with it and, when that one ends
    // worse, writes a ".new" file instead of overwriting the values of this one; the
    // reader's starting value is none.
    if (Run_Flags.Current_Global_Chi2 == korvane::Run_Flags_Record{}.Current_Global_Chi2) Run_Flags.Current_Global_Chi2 = 0.0f;
    if (Run_Flags.NPATT > Max_Editor_Patterns) {  // more patterns than the editor holds would be read past Pattern_Records
        odx::FindFMT_Status = 100;
        Error_Lines = {rt::format("(a,i3,a)", " The number of patterns on the NPATT line must be 1 to", Max_Editor_Patterns, " !"),
                       rt::format("(a,i3)", " Number of patterns in the file: ", Run_Flags.NPATT)};
        return false;
    }
    Sign_Background_Kinds();
    Decode_Refinement_Codes();
    if (odx::FindFMT_Status != 0) {
        take_reader_lines();
        return false;
    }
    Build_Code_Words();
    read_bragg_comments(name);
    return true;
}

void Sign_Background_Kinds() {
    for (int p = 1; p <= std::min(Run_Flags.NPATT, Max_Patterns); ++p)  // a pattern count above Max_Patterns would read past Pattern_Records
        if (Nba_Sign(p) == -1) Pattern_Records[static_cast<std::size_t>(p - 1)].Nba *= -1;
}

void Set_Data_File(const std::string& name) {
    const std::string n(ftext::trim_right(name));
    // The extension follows the last "." of the file's own name.
    const auto slash = n.find_last_of('/');
    auto dot = n.rfind('.');
    if (dot != std::string::npos && slash != std::string::npos && dot < slash) dot = std::string::npos;
    CODFIL[1] = dot == std::string::npos ? n : n.substr(0, dot);
    Data_Extension[0] = dot == std::string::npos ? std::string() : n.substr(dot, Data_Extension_Length);
    Editor.Data_File_Known = true;
}

bool Write_Model_File(const std::string& path) {
    namespace fs = std::filesystem;
    Error_Lines.clear();
    const std::string target(ftext::trim_right(path));
    const std::string temporary = target + ".part~";
    rt::close(Pcr_Unit);
    if (const rt::IoResult r = rt::open_write(Pcr_Unit, temporary); !r.ok()) {
        Error_Lines = {"Error opening file: " + target};
        return false;
    }
    Keep_Single_Pattern_Layout = !Editor.Data_File_Known;
    Sign_Background_Kinds();  // the writer gives Nba its sign itself
    Write_Control_File_To_Unit(Pcr_Unit);
    Sign_Background_Kinds();
    Keep_Single_Pattern_Layout = false;
    const rt::IoResult closed = rt::close(Pcr_Unit);
    std::error_code e;
    if (!closed.ok()) {
        fs::remove(temporary, e);
        Error_Lines = {"Error writing file: " + target};
        return false;
    }
    fs::rename(temporary, target, e);
    if (e) {
        fs::remove(temporary, e);
        Error_Lines = {"Error writing file: " + target};
        return false;
    }
    return true;
}

bool Write_Control_Data(const std::string& path) {
    Error_Lines.clear();
    if (korvane::Codes_Decoded) Build_Code_Words();  // the numbering works on code words
    Run_Flags.Pcr = 1;
    for (int j = 1; j <= std::min(Run_Flags.Nph, NPHT); ++j) {  // a phase count above NPHT would read past Phase_Records
        Phase_Record& r = Phase_Records[static_cast<std::size_t>(j - 1)];
        if (r.Minus_K_Flag == "Y") {
            r.Nvk /= 2;
            if (r.Propagation_Vectors.size() > static_cast<std::size_t>(r.Nvk))
                r.Propagation_Vectors.resize(static_cast<std::size_t>(r.Nvk));
        }
    }
    int flags = 0;
    Set_Codes_With_Constraints(flags);
    Number_Unnumbered_Codes();
    odx::FindFMT_Status = 0;
    Decode_Refinement_Codes();
    if (odx::FindFMT_Status != 0) {
        take_reader_lines();
        Build_Code_Words();
        return false;
    }
    for (int j = 1; j <= std::min(Run_Flags.Nph, NPHT); ++j) fix_last_population(Phase_Records[static_cast<std::size_t>(j - 1)]);  // a phase count above NPHT would read past Phase_Records
    if (!Write_Model_File(path)) {
        if (korvane::Codes_Decoded) Build_Code_Words();
        return false;
    }
    Apply_Writer_Side_Effects();
    return true;
}

bool Save_Control_File() {
    if (ftext::is_blank(Editor.CODEFIL)) {
        Error_Lines = {"No control file is named"};
        return false;
    }
    const std::string name = std::string(ftext::trim_right(Editor.CODEFIL)) + ".pcr";
    if (!Write_Control_Data(name)) return false;
    Editor.File_Stamp = Stamp_Of(name);
    return true;
}

void Apply_Writer_Side_Effects() {
    const bool multi = !(Run_Flags.NPATT == 1 && Run_Flags.No_NPATT_Line);
    for (int j = 1; j <= std::min(Run_Flags.Nph, NPHT); ++j) {  // a phase count above NPHT would read past Phase_Records
        Phase_Record& r = Phase_Records[static_cast<std::size_t>(j - 1)];
        if (multi && std::abs(r.Jbt) == 2)
            for (int p = 1; p <= Run_Flags.NPATT; ++p) {
                Phase_Pattern_Record& pp = r.Pattern[static_cast<std::size_t>(p - 1)];
                if (pp.Contribution != 0) pp.Irf = 2;
            }
        fix_last_population(r);
        domain_command_lines(r);
    }
    for (int p = 1; p <= Run_Flags.NPATT; ++p) {
        Pattern_Record& q = Pattern_Records[static_cast<std::size_t>(p - 1)];
        if (!q.Integrated_Intensities && (q.Uni == 1 || q.Uni == 2))
            q.Global_Parameters[static_cast<std::size_t>(Global_Lambda - 1)] = q.Bank_Angle;
    }
}

}  // namespace pardit
