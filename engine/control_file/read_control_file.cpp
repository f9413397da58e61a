#include "control_file/read_control_file.h"

#include <cstdlib>
#include "control_file/constraint_driver.h"
#include "control_file/resolution_file.h"
#include "files/run_files.h"

#include <algorithm>
#include <array>
#include <string>

#include "control_file/pcr_lines.h"
#include "control_file/pcr_sections.h"
#include "control_file/reset_run_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/spacegroup_tables.h"
#include "state/pattern_records.h"
#include "state/dimensions.h"
#include "state/phase_records.h"
#include "state/record_access.h"
#include "state/refinement_arrays.h"
#include "state/resolution_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/run_mode.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace korvane {

namespace {

using odx::FindFMT_Status;
namespace ftext = odx::ftext;

constexpr std::string_view chi2_text = "! Current global Chi2 (Bragg contrib.) = ";

std::string tail_from(std::string_view s, std::size_t column) {  // column 1-based
    return column - 1 < s.size() ? std::string(s.substr(column - 1)) : std::string();
}

// Where the integers of a global flag line go: a run-wide value, a value of the pattern
// or a switch that is not stored as a number.
enum class Flag_Switch { none, opt, aut, integrated };
struct Flag_Target {
    int Run_Flags_Record::*run = nullptr;
    int Pattern_Record::*pattern = nullptr;
    Flag_Switch sw = Flag_Switch::none;
};
constexpr Flag_Target run_field(int Run_Flags_Record::*m) { return {m, nullptr, Flag_Switch::none}; }
constexpr Flag_Target pattern_field(int Pattern_Record::*m) { return {nullptr, m, Flag_Switch::none}; }
constexpr Flag_Target switch_field(Flag_Switch s) { return {nullptr, nullptr, s}; }

using R = Run_Flags_Record;
using P = Pattern_Record;

// Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
constexpr std::array<Flag_Target, 19> single_flag_line = {
    pattern_field(&P::Job), pattern_field(&P::Npr), run_field(&R::Nph), pattern_field(&P::Nba),
    pattern_field(&P::Nex), pattern_field(&P::Nsc), pattern_field(&P::Nor), run_field(&R::Dum),
    pattern_field(&P::Iwg), pattern_field(&P::Ilo), run_field(&R::Ias), pattern_field(&P::Res),
    pattern_field(&P::Ste), run_field(&R::Nre), run_field(&R::Cry), pattern_field(&P::Uni),
    pattern_field(&P::Cor), switch_field(Flag_Switch::opt), switch_field(Flag_Switch::aut)};
// Nph Dum Ias Nre Cry Opt Aut
constexpr std::array<Flag_Target, 7> multi_flag_line = {
    run_field(&R::Nph), run_field(&R::Dum), run_field(&R::Ias), run_field(&R::Nre),
    run_field(&R::Cry), switch_field(Flag_Switch::opt), switch_field(Flag_Switch::aut)};
// Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
constexpr std::array<Flag_Target, 14> multi_pattern_flag_line = {
    pattern_field(&P::Job), pattern_field(&P::Npr), pattern_field(&P::Nba), pattern_field(&P::Nex),
    pattern_field(&P::Nsc), pattern_field(&P::Nor), pattern_field(&P::Iwg), pattern_field(&P::Ilo),
    pattern_field(&P::Res), pattern_field(&P::Ste), pattern_field(&P::Uni), pattern_field(&P::Cor),
    pattern_field(&P::Anm), switch_field(Flag_Switch::integrated)};
// Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
constexpr std::array<Flag_Target, 17> single_output_line = {
    pattern_field(&P::Ipr), pattern_field(&P::Ppl), pattern_field(&P::Ioc), run_field(&R::Mat),
    run_field(&R::Pcr),     pattern_field(&P::Ls1), pattern_field(&P::Ls2), pattern_field(&P::Ls3),
    run_field(&R::NLI),     pattern_field(&P::Prf), pattern_field(&P::Ins), run_field(&R::Rpa),
    run_field(&R::Sym),     pattern_field(&P::Hkl), pattern_field(&P::Fou), run_field(&R::Sho),
    pattern_field(&P::Ana)};
// Mat Pcr NLI Rpa Sym Sho
constexpr std::array<Flag_Target, 6> multi_output_line = {run_field(&R::Mat), run_field(&R::Pcr),
                                                          run_field(&R::NLI), run_field(&R::Rpa),
                                                          run_field(&R::Sym), run_field(&R::Sho)};
// Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
constexpr std::array<Flag_Target, 11> multi_pattern_output_line = {
    pattern_field(&P::Ipr), pattern_field(&P::Ppl), pattern_field(&P::Ioc), pattern_field(&P::Ls1),
    pattern_field(&P::Ls2), pattern_field(&P::Ls3), pattern_field(&P::Prf), pattern_field(&P::Ins),
    pattern_field(&P::Hkl), pattern_field(&P::Fou), pattern_field(&P::Ana)};

// Reads one template record of integers and sends them to their places.
template <std::size_t N>
bool read_flag_line(const std::array<Flag_Target, N>& targets, Pattern_Record& pattern) {
    std::array<int, N> v{};
    if (!Read_Pcr_Record(std::string(N, 'i'), v)) return false;
    for (std::size_t k = 0; k < N; ++k) {
        const Flag_Target& t = targets[k];
        if (t.run) {
            Run_Flags.*(t.run) = v[k];
        } else if (t.pattern) {
            pattern.*(t.pattern) = v[k];
        } else if (t.sw == Flag_Switch::opt) {
            if (v[k] == 1) Run_Flags.Opt_Switch = true;
        } else if (t.sw == Flag_Switch::aut) {
            if (v[k] == 1) Run_Flags.Aut = true;
        } else if (t.sw == Flag_Switch::integrated) {
            pattern.Int = v[k];
            if (v[k] != 0) pattern.Integrated_Intensities = true;
        }
    }
    return true;
}

void set_job_ilo_switch(Pattern_Record& p) {
    p.Job_Ilo = p.Job == 1 || p.Job == 3 || p.Ilo == 3 || p.Ilo == -2;
}

void end_of_file_error() {
    FindFMT_Status = -1;
    auto& m = odx::FindFMT_Message_Lines;
    m.nlines = 1;
    m.line[0] = Pcr_End_Of_File_Message();
}

// The editor's listing takes the title, the leading comments, the NPATT and W_PAT lines
// and the data-file lines as whole records (blank-filled to their length); the engine's
// takes every line as read.
void echo_whole(std::string_view rec, std::size_t length = Pcr_Record_Length) {
    if (Editor_Reading_Rules) Echo_Pcr(ftext::pad(rec, length));
    else Echo_Pcr(rec);
}
void echo_trimmed(std::string_view rec) { Echo_Pcr(Editor_Reading_Rules ? ftext::trim_right(rec) : rec); }

// Direct reads of one section: counted, added to the line counter when the section ends.
struct Direct_Reads {
    int count = 0;
    bool next(std::string& record) {
        if (!Read_Pcr_Direct(record)) return false;
        ++count;
        return true;
    }
    void back() {
        Step_Back_Pcr();
        --count;
    }
    void done() {
        odx::Add_To_Line_Counter(count);
        count = 0;
    }
    // The editor's line counter leaves these lines out.
    void done_unless_editor() {
        if (Editor_Reading_Rules) count = 0;
        done();
    }
};

// WGHT lines of pattern i into its weighting record (step back over the first record
// that is not one).
void read_wght_lines(int i, float first_default) {
    Direct_Reads d;
    std::string rec;
    while (d.next(rec)) {
        if (!rec.empty() && rec[0] == '!') continue;  // an empty record has no rec[0] to read
        const std::string head = rec.substr(0, 4);
        if (head == "WGHT" || head == "Wght" || head == "wght") {
            // Without a record for the pattern the values would be written outside the table.
            if (!WGHT.allocated || static_cast<std::size_t>(i) > WGHT.size()) continue;
            Weighting_Record& w = WGHT[static_cast<std::size_t>(i - 1)];
            std::array<float, 6> c{};
            std::string word;
            bool read = Read_Free(tail_from(rec, 5), c, word);
            if (!read) {
                // The closing word may be left out: the six values still hold (the editor
                // reads them too, else a file it saves back would lose them).
                c = {};
                word.clear();
                read = Read_Free(tail_from(rec, 5), c);
            }
            if (read) {
                w.Coefficient = c;
                // The word is a text of six characters: "refined" reads as "refine".
                if (ftext::trim_right(word.substr(0, 6)) == "refine") w.Refine = true;
            } else {
                w.Coefficient = {first_default, 0.0f, 0.0f, 0.0f, 0.0f, 0.33333334f};
                w.Refine = false;
            }
            continue;
        }
        d.back();
        break;
    }
    d.done();
}

// Records until one that does not begin with "!" (after left adjustment); each counted
// and copied to the listing. False at the end of the file.
bool next_name_line(Direct_Reads& d, std::string& rec, bool whole = false) {
    while (d.next(rec)) {
        if (whole) echo_whole(rec);
        else echo_trimmed(rec);
        rec = ftext::adjustl(rec);
        if (rec.empty() || rec[0] != '!') return true;
    }
    return false;
}

void split_name(const std::string& name, std::string& code, std::string& extension, const char* no_dot_ext) {
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
        code = ftext::trimmed(name);
        extension = no_dot_ext;
    } else {
        code = name.substr(0, dot);
        extension = ftext::trimmed(name.substr(dot, Data_Extension_Length));
    }
}

bool read_data_file_names() {
    Direct_Reads d;
    std::string rec;
    for (int i = 1; i <= Run_Flags.NPATT; ++i) {
        if (!next_name_line(d, rec, true)) {
            d.done();
            end_of_file_error();
            return false;
        }
        auto& code = CODFIL[static_cast<std::size_t>(i)];
        auto& ext = Data_Extension[static_cast<std::size_t>(i - 1)];
        if (Sequential_Mode == 1 && !Multi_Pattern_Flag) {
            code = CODFIL[1];
            ext = Data_Extension[0];
        } else {
            split_name(rec, code, ext, ".dat");
            if (rec.find('.') == std::string::npos && !rt::file_exists(ftext::trimmed(code) + ".dat")) ext = ".int";
        }
        const std::string file = ftext::trimmed(code) + ftext::trimmed(ext);
        if (!rt::file_exists(file)) {
            d.done();
            Set_Pcr_Error({rt::format_whole("(a,a,a,i3)", " The data file: ", file, " does not exist! -> Pattern#", i)});
            return false;
        }
    }
    d.done();
    return true;
}

bool read_resolution_file_names() {
    Direct_Reads d;
    std::string rec;
    for (int i = 1; i <= Run_Flags.NPATT; ++i) {
        Pattern_Record& p = pattern_of(i);
        if (p.Res == 0) continue;
        if (!next_name_line(d, rec)) {
            d.done();
            Set_Pcr_Error({rt::format_whole("(a,i3)", " Error reading the name of resolution file of pattern ", i)});
            return false;
        }
        p.Resolution_File_Name = ftext::trimmed(rec);
        if (!rt::file_exists(p.Resolution_File_Name)) {
            d.done();
            Set_Pcr_Error({rt::format_whole("(a,a,a,i3)", " The IRF file: ", p.Resolution_File_Name,
                                      " does not exist! -> Pattern#", i)});
            return false;
        }
    }
    d.done();
    return true;
}

bool per_pattern_checks() {
    for (int i = 1; i <= Run_Flags.NPATT; ++i) {
        Pattern_Record& p = pattern_of(i);
        const int signed_nba = p.Nba;
        p.Background_Sign = signed_nba < 0 ? -1 : 1;
        if (signed_nba < 0) p.Nba = -signed_nba;
        p.Background_From_Table = signed_nba == 1 || signed_nba == -2 || signed_nba == -3;
        if (p.Nba > Max_Background_Points) {
            const std::string n = rt::format_whole("(a,i4)", "         Number of backg. points/pattern:", p.Nba);
            const std::string most =
                rt::format_whole("(a,i4)", " Maximum Number of backg. points/pattern:", Max_Background_Points);
            Set_Pcr_Error({n, most, " Too many background points "});
            return false;
        }
        if (p.Nex > Max_Excluded_Regions) {
            Set_Pcr_Error({rt::format_whole("(a,i4)", "          Number of excl. regions/pattern: ", p.Nex),
                           rt::format_whole("(a,i4)", "  Maximum number of excl. regions/pattern: ", Max_Excluded_Regions),
                           " Too many excluded regions "});
            return false;
        }
        // Tables of fixed size: a file beyond them is refused, never overrun.
        if (p.Nsc_Abs > Max_Scattering_Factors) {
            Set_Pcr_Error({rt::format_whole("(a,i4)", "   Number of scattering factors/pattern: ", p.Nsc_Abs),
                           rt::format_whole("(a,i4)", " Maximum number of scatt. factors/pattern: ", Max_Scattering_Factors),
                           " Too many scattering factor entries "});
            return false;
        }
        // The resolution file is read here, before the lines it stands for.
        if (p.Res != 0) {
            const std::array<float*, 5> range = {&p.Thmin, &p.Step, &p.Thmax, &p.PSD, &p.Sent0};
            std::array<float, 5> before{};
            for (std::size_t k = 0; k < range.size(); ++k) before[k] = *range[k];
            Read_Resolution_File(i);
            if (Engine_Error_Flag) return false;
            if (i <= static_cast<int>(Range_From_Resolution_File.size()))
                for (std::size_t k = 0; k < range.size(); ++k)
                    Range_From_Resolution_File[static_cast<std::size_t>(i - 1)][k] =
                        *range[k] != before[k] ||
                        (k < 3 && Resolution_Records[static_cast<std::size_t>(i - 1)].Res_Range_Given);
        }
    }
    return true;
}

bool read_spr_name(Direct_Reads& d, int i) {
    std::string rec;
    if (!next_name_line(d, rec)) {
        d.done_unless_editor();
        Set_Pcr_Error({rt::format_whole("(a,i3)", " Error reading the name of *.spr file of pattern ", i)});
        return false;
    }
    pattern_of(i).Spr_File_Name = ftext::trimmed(rec);
    return true;
}

bool read_output_flags() {
    Direct_Reads d;
    if (Run_Flags.No_NPATT_Line) {
        Pattern_Record& p = pattern_of(1);
        if (!read_flag_line(single_output_line, p)) return false;
        if (p.Res != 0 && p.Ioc == 0) p.Ioc = 1;
        if (p.Ipr == -2 && !read_spr_name(d, 1)) return false;
        if (p.Ipr == -1) p.Spr_File_Name = ftext::adjustl(CODFIL[0]);
    } else {
        if (!read_flag_line(multi_output_line, pattern_of(1))) return false;
        for (int i = 1; i <= Run_Flags.NPATT; ++i) {
            Pattern_Record& p = pattern_of(i);
            if (!read_flag_line(multi_pattern_output_line, p)) {
                d.done_unless_editor();
                return false;
            }
            if (p.Res != 0 && p.Ioc == 0) p.Ioc = 1;
            if (p.Ipr == -2 && !read_spr_name(d, i)) return false;
            if (p.Ipr == -1) p.Spr_File_Name = ftext::adjustl(CODFIL[0]);
        }
    }
    d.done_unless_editor();
    return true;
}

void job_kind_output_overrides() {
    if (std::abs(Run_Flags.Cry) >= 2) {
        Pattern_Records.For_Every_Slot([](Pattern_Record& p) {
            p.Ppl = p.Ls1 = p.Ls3 = p.Ana = p.Hkl = 0;
            p.Ioc = 1;
        });
        Run_Flags.Mat = Run_Flags.Sho = 0;
    }
    if (Run_Flags.Cry == 4) {
        Run_Flags.Nph = 1;
        int& job = Pattern_Records[0].Job;
        if (job == 0) job = 2;
        else if (job == 1) job = 3;
        else if (job == 4) job = -4;
    }
    if (Sequential_Mode == 1) {
        if (Run_Flags.Rpa == 0) Run_Flags.Rpa = -2;
        else if (Run_Flags.Rpa == -1) Run_Flags.Rpa = -4;
        Run_Flags.Sym = 0;
        Pattern_Records.For_Every_Slot([](Pattern_Record& p) {
            p.Ipr = p.Ppl = p.Ls1 = p.Ls3 = p.Hkl = p.Fou = p.Ana = 0;
            p.Ioc = 1;
        });
        Run_Flags.Mat = 0;
        Run_Flags.Pcr = 1;
        Run_Flags.Sho = 1;
    }
}

// Title, leading comments, NPATT and W_PAT lines, or the question for the data file.
// Returns false on a failure (status set); lines_read counts the records used.
bool read_file_head(int& lines_read) {
    std::string rec;
    if (!Read_Pcr_Direct(rec, Title_Length)) {
        FindFMT_Status = -2;
        odx::FindFMT_Message_Lines.nlines = 1;
        odx::FindFMT_Message_Lines.line[0] = "  Error reading the *.PCR at the first line";
        return false;
    }
    Run_Flags.Title = ftext::trimmed(rec);
    Run_Flags.Print_Pcr = odx::Lower_Case(Run_Flags.Title).find("print_pcr") != std::string::npos;
    if (Run_Flags.Print_Pcr && rt::open_write(Debug_Listing_Unit, Debug_Listing).ok()) {
        Pcr_Cursor.Echo_Unit = Debug_Listing_Unit;
        echo_whole(Run_Flags.Title, Title_Length);
    }

    // Leading comment lines, one of which may carry the current global Chi2.
    for (;;) {
        if (!Read_Pcr_Direct(rec)) {
            end_of_file_error();
            return false;
        }
        ++lines_read;
        echo_whole(rec);
        rec = ftext::adjustl(rec);
        if (rec.find(chi2_text) != std::string::npos) {
            float chi2 = 0.0f;
            if (Read_Free(tail_from(rec, 42), chi2)) Run_Flags.Current_Global_Chi2 = chi2;
        }
        if (rec.empty() || rec[0] != '!') break;
    }

    const std::string head = rec.substr(0, 5);
    if (head == "npatt" || head == "NPATT") {
        int npatt = 0;
        // A count below 1 is refused also by the editor's reading: with no pattern the lines of
        // pattern 1 that follow would be taken for the next section's (the flag line of
        // pattern 1 read as the output flags, wrong values or a failure lines later), and a
        // negative count cannot size the flag and weight lists.
        if (!Read_Free(rec.substr(5, 10), npatt) || npatt < 1 || npatt > Max_Patterns) {
            Set_Pcr_Error({rt::format_whole("(a,i3,a)", " The number of patterns on the NPATT line must be 1 to", Max_Patterns, " !"),
                           rt::format_whole("(a,i6,a)", " => Please check your input file at line: ", lines_read, " !")});
            return false;
        }
        Run_Flags.NPATT = npatt;
        std::vector<int> flags(static_cast<std::size_t>(npatt), 1);
        if (!Read_Free(tail_from(rec, 15), flags)) flags.assign(flags.size(), 1);
        for (int i = 1; i <= npatt; ++i) pattern_of(i).Flag = flags[static_cast<std::size_t>(i - 1)];

        std::string wline;
        if (Read_Pcr_Direct(wline)) {
            ++lines_read;
            echo_whole(wline);
        } else if (Editor_Reading_Rules) {
            // The W_PAT line must follow the NPATT line.
            end_of_file_error();
            return false;
        }
        std::vector<float> w(static_cast<std::size_t>(npatt), 1.0f);
        if (!Read_Free(tail_from(wline, 6), w)) w.assign(w.size(), 1.0f);
        for (int i = 1; i <= npatt; ++i) pattern_of(i).W_PAT = w[static_cast<std::size_t>(i - 1)];
        // The NPATT and W_PAT lines are both counted already: one more count would put
        // every later line number in the messages one line past the faulty record.
        Run_Flags.No_NPATT_Line = false;
    } else {
        Step_Back_Pcr();
        --lines_read;
        if (!Editor_Reading_Rules && ftext::is_blank(CODFIL[1])) {
            Write_Message("==> Give the name of data file (yy for yy.dat)");
            Write_Message("                           (yy.uxd, or yy.acq)");
            Write_Message(ftext::cat({"                 (<cr> =", ftext::trim_right(CODFIL[0]), "): "}));
            std::string answer;
            Read_Answer_Line(answer);
            answer = ftext::adjustl(answer);
            if (answer.empty()) {
                CODFIL[1] = CODFIL[0];
                Data_Extension[0].clear();
            } else {
                split_name(answer, CODFIL[1], Data_Extension[0], "");
            }
        }
    }
    return true;
}

void normalise_weights() {
    float s = 0.0f;
    for (int i = 1; i <= Run_Flags.NPATT; ++i)
        if (pattern_of(i).Flag != 0) s += pattern_of(i).W_PAT;
    if (s == 0.0f) return;  // no pattern refined: the weights stay as given
    for (int i = 1; i <= Run_Flags.NPATT; ++i) pattern_of(i).W_PAT /= s;
}

bool read_global_flags() {
    if (Run_Flags.No_NPATT_Line) {
        Pattern_Record& p = pattern_of(1);
        if (!read_flag_line(single_flag_line, p)) return false;
        Pcr_Places.Pattern_Flags[0] = odx::FindFMT_Line_Counter;
        if (p.Uni == 10 && Run_Flags.Cry == 0) Run_Flags.Cry = 1;
        set_job_ilo_switch(p);
        if (p.Iwg == 3) read_wght_lines(1, 0.1f);
    } else {
        if (!read_flag_line(multi_flag_line, pattern_of(1))) return false;
        for (int i = 1; i <= Run_Flags.NPATT; ++i) {
            Pattern_Record& p = pattern_of(i);
            if (!read_flag_line(multi_pattern_flag_line, p)) return false;
            Pcr_Places.Pattern_Flags[static_cast<std::size_t>(i - 1)] = odx::FindFMT_Line_Counter;
            set_job_ilo_switch(p);
        }
    }
    if (Run_Flags.Cry >= 1) Pattern_Records[0].Integrated_Intensities = true;
    if (Run_Flags.Cry == 3) Allocate_SimAnneal_Arrays();
    if (!Run_Flags.No_NPATT_Line)
        for (int i = 1; i <= Run_Flags.NPATT; ++i)
            if (pattern_of(i).Iwg == 3) read_wght_lines(i, 0.2f);
    return true;
}

void job_kind_adjustments() {
    if (Run_Flags.Cry != 0) {
        Run_Flags.NPATT = 1;
        Pattern_Records.For_Every_Slot([](Pattern_Record& p) { p.Npr = p.Nba = p.Nex = p.Res = p.Ste = 0; });
        Run_Flags.Dum = 0;
    } else if (Run_Flags.Dum == 3) {
        Pattern_Records.For_Every_Slot([](Pattern_Record& p) { p.Dum_Factor = 1.0f; });
    }
    if (Run_Flags.Nph == 0) Run_Flags.Nph = 1;
}

void closing_record() {
    // Pattern 1 is plotted over its own range unless the closing record says otherwise.
    Pattern_Record& p1 = Pattern_Records[0];
    p1.Plot_Range_Min = p1.Thmin;
    p1.Plot_Range_Max = p1.Thmax;
    Run_Flags.Plot_Pattern = 1;
    Direct_Reads d;
    std::string rec;
    bool found = false;
    while (d.next(rec)) {
        echo_trimmed(rec);
        if (rec.find("Pattern to plot") != std::string::npos) {
            found = true;
            break;
        }
    }
    if (found && d.next(rec)) {
        if (!Editor_Reading_Rules) Echo_Pcr(rec);
        float x1 = 0.0f, x2 = 0.0f;
        int ip = 0;
        if (Read_Free(rec, x1, x2, ip)) {
            Run_Flags.Plot_Pattern = ip;
            if (ip >= 1 && ip <= Run_Flags.NPATT) {
                Pattern_Record& pp = pattern_of(ip);
                pp.Plot_Range_Min = x1;
                pp.Plot_Range_Max = x2;
            }
        }
    }
    if (Run_Flags.NPATT == 1) {
        Run_Flags.Plot_Pattern = 1;
        if (Run_Flags.Cry == 0) {
            for (int n = 0; n < Run_Flags.Nph && n < Max_Phases; ++n)
                if (Phase_Records[static_cast<std::size_t>(n)].Pattern[0].Irf == 4) p1.Ls2 = 0;
        } else if (Phase_Records[0].Pattern[0].Irf == 0) {
            Phase_Records[0].Pattern[0].Irf = 4;
        }
    }
    // A pattern to plot outside the patterns of the file is pattern 1: the per-pattern
    // arrays hold only NPATT columns.
    if (Run_Flags.Plot_Pattern < 1 || Run_Flags.Plot_Pattern > Run_Flags.NPATT) Run_Flags.Plot_Pattern = 1;
    Pattern_Record& shown = pattern_of(Run_Flags.Plot_Pattern);
    if (shown.Ls2 == 0) shown.Ls2 = 4;
    d.done();
}

}  // namespace

void Read_Control_File(std::optional<int> plot_request) {
    FindFMT_Status = 0;
    odx::Reset_FindFMT(0);
    Pcr_Cursor.Echo_Unit = 0;

    // Starting values of what is read before the model is reset.
    Run_Flags.Opt_Switch = false;
    Run_Flags.Aut = false;
    Run_Flags.No_NPATT_Line = true;
    Run_Flags.NPATT = 1;
    Run_Flags.Current_Global_Chi2 = 1.0e8f;
    Pattern_Records.For_Every_Slot([](Pattern_Record& p) {
        p.Flag = 1;
        p.Regenerate_Reflections_Flag = 1;
    });
    Pattern_Records[0].W_PAT = 1.0f;
    Phase_Records.For_Every_Slot([](Phase_Record& ph) { ph.Cell_Stored = false; });
    int lines_read = 1;

    // The listing is closed at a normal end; a failure leaves it open until the next read
    // opens it again, flushed so that it can be read meanwhile up to the failing line.
    auto finish = [](bool failed) {
        if (Pcr_Cursor.Echo_Unit > 0) {
            if (!failed && FindFMT_Status == 0) {
                rt::close(Pcr_Cursor.Echo_Unit);
                Pcr_Cursor.Echo_Unit = 0;
            } else {
                rt::flush(Pcr_Cursor.Echo_Unit);
            }
        }
        // The editor shows the number reader's own lines, which end with the line reached
        // (its end-of-file report alone names none).
        auto& m = odx::FindFMT_Message_Lines;
        if (Editor_Reading_Rules && FindFMT_Status == -1 && m.nlines >= 1 &&
            m.nlines < static_cast<int>(m.line.size()) && m.line[0].find("Non FATAL End of file") != std::string::npos)
            m.line[static_cast<std::size_t>(m.nlines++)] = Pcr_Line_Message(odx::FindFMT_Line_Counter);
    };

    if (!read_file_head(lines_read)) return finish(true);

    // The dynamic arrays are made again for the dimensions and NPATT of this file; then
    // the model takes its starting values.
    Deallocate_Refinement_Arrays();
    Read_Dimension_File();
    Allocate_Refinement_Arrays();
    if (Editor_Reading_Rules && Editor_Model_Reset) {
        // The global Chi2 of the comment lines read above stays: the engine compares its
        // next refinement with it before it overwrites the file.
        const float chi2 = Run_Flags.Current_Global_Chi2;
        Editor_Model_Reset();
        Run_Flags.Current_Global_Chi2 = chi2;
    } else {
        Reset_Run_Arrays(Arrays_Fresh::yes);
    }

    normalise_weights();
    odx::Reset_FindFMT(lines_read);
    Pcr_Places = {};
    Pcr_Places.File = rt::unit_file_name(Pcr_Unit);
    FindFMT_Status = 0;

    if (!read_global_flags()) return finish(true);
    if (!Run_Flags.No_NPATT_Line && !read_data_file_names()) return finish(true);
    Pattern_Records.For_Every_Slot([](Pattern_Record& p) { p.Nsc_Abs = std::abs(p.Nsc); });
    odx::Fill_SpaceGroup_Settings_Table();
    job_kind_adjustments();
    if (!read_resolution_file_names()) return finish(true);
    if (!per_pattern_checks()) return finish(true);
    if (!read_output_flags()) return finish(true);

    if (plot_request && *plot_request == 1) {
        bool any = false;
        for (int i = 1; i <= Run_Flags.NPATT; ++i) any = any || pattern_of(i).Ls2 == 4;
        // Pattern 1 shown with -4 (graph and stop-file poll) is shown already: turning its
        // -4 into 4 would end the stop and finish requests of the windowed run and write
        // 4 back into the control file.
        any = any || (Run_Flags.NPATT >= 1 && pattern_of(1).Ls2 == -4);
        if (!any) Pattern_Records[0].Ls2 = 4;
    }
    job_kind_output_overrides();

    Read_Pattern_Data_Sections();
    if (FindFMT_Status != 0) return finish(true);
    Read_Pattern_And_Phase_Blocks();
    if (FindFMT_Status != 0) return finish(true);

    // The codes the phases ask for, by keyword and by site symmetry.
    int constraint_flags = 0;
    Set_Codes_With_Constraints(constraint_flags);

    closing_record();
    finish(false);
}

}  // namespace korvane
