/*
 * Reads the head of one phase, from its name to its symmetry, into the phase's slot of
 * Phase_Records. Read_Phase_Block works strictly in file order, since each helper starts at the
 * line where the one before it stopped. Values read early, such as Jbt, Isy, More and the stored
 * command lines, decide which later lines are expected and how they are taken. The first step that
 * fails leaves its message in the control file's error state and ends the reading. Some results go
 * beyond the phase: domain sets, the content table, the current lattice centring and several
 * run-wide flags are shared with the other phases.
 */
#include "control_file/read_phase_block.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "control_file/phase_reading.h"
#include "control_file/read_control_file.h"
#include "control_file/read_phase_symmetry.h"
#include "magnetic/magnetic_pcr_reader.h"
#include "runtime/channels.h"
#include "scattering/chemical_table.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "text/string_utilities.h"

namespace korvane {

using namespace phase_reading;

namespace {

constexpr int Name_Length = 164;
constexpr int Command_Length = 132;
constexpr int Symmetry_Line_Length = 256;

// Appends n to the text through an integer edit descriptor of the given width, so a width of 3
// turns 7 into two blanks and the digit.
std::string numbered(std::string_view text, int n, int width) {
    return std::string(text) + rt::format("(i" + std::to_string(width) + ")", n);
}

// ---------------------------------------------------------------- commands
struct Command_Context {
    int phase;
    int domain_set;   // the set this phase would get (step 1)
    // A reference, so what a command sets is in the phase record at once, even if a later command
    // line fails.
    Phase_Record& rec;
    int line = 0;     // number in the file of the command line being read
};

// The keyword must be present, because the result of find is not tested. The table search in
// read_commands meets this by matching the keyword before it calls apply.
std::string after_keyword(const std::string& upper, std::string_view keyword) {
    const auto k = upper.find(keyword);
    return upper.substr(k + keyword.size());
}

// CONTENT fills all 16 pairs of the table; the species are the leading pairs with a
// non-zero count. The pairs are read into a copy: a text that cannot be read leaves the
// table of an earlier CONTENT whole.
bool read_content(const std::string& written) {
    // The keyword itself takes columns 1 to 7, so the pairs start in column 8.
    std::string line = Columns(written, 8, Command_Length);
    std::string format;
    // FindFMT works on shared counters and messages, so their present values are kept here and put
    // back after the call.
    const int counter = odx::FindFMT_Line_Counter;
    const int status = odx::FindFMT_Status;
    const auto messages = odx::FindFMT_Message_Lines;
    Content_Table_Record t = Content_Table;
    std::vector<rt::InItem> items;
    for (int k = 0; k < Max_Content_Entries; ++k) {
        items.push_back({rt::InItem::Kind::text, &t.Symbol[static_cast<std::size_t>(k)]});
        items.push_back({rt::InItem::Kind::integer, &t.Count[static_cast<std::size_t>(k)]});
    }
    std::string fields;
    for (int k = 0; k < Max_Content_Entries; ++k) fields += "2i";
    odx::FindFMT(0, line, fields, format);
    bool ok = odx::FindFMT_Status == 0 && rt::read_items_from_record(line, format, items).ok();
    // Formatting a text in place reads no line of the file.
    odx::FindFMT_Line_Counter = counter;
    // With the status and messages restored, a CONTENT text that cannot be read is no error of the
    // control file: the caller leaves Content_Given alone and goes on with the block.
    odx::FindFMT_Status = status;
    odx::FindFMT_Message_Lines = messages;
    if (!ok) return false;
    // Counts of 2, 3, 0, 4 give two entries: the fourth pair stays in the table but lies beyond
    // N_Entries.
    int n = 0;
    while (n < Max_Content_Entries && t.Count[static_cast<std::size_t>(n)] != 0) ++n;
    t.N_Entries = n;
    for (int k = 0; k < Max_Content_Entries; ++k) {
        const auto i = static_cast<std::size_t>(k);
        int z = 0;
        // The label is copied because the call below gets the same table slot as its output.
        const std::string label = t.Symbol[i];
        odx::Chemical_Symbol_From_Label(label, t.Symbol[i], z);
        t.Atomic_Number[i] = z;
    }
    Content_Table = t;
    return true;
}

bool read_nn_grid(const std::string& upper, Command_Context& c) {
    std::array<int, 3> g{};
    if (!Read_Free(after_keyword(upper, "NN_GRID"), g[0], g[1], g[2])) {
        Set_Pcr_Error({numbered(" Error reading the grid for density map in phase number: ", c.phase, 3)});
        return false;
    }
    // The grid is stored only after all three numbers have been read, so a bad line leaves the
    // earlier grid in place.
    c.rec.NN_GRID = g;
    return true;
}

// The axis is 1, 2 or 3 for LAYER_A, LAYER_B or LAYER_C. A non-zero Layer_Axis also makes
// Read_Nuclear_Atoms leave out its warning on coordinates above 1.2.
bool read_layer(const std::string& upper, std::string_view keyword, int axis, Command_Context& c) {
    c.rec.Layer_Axis = axis;
    int order = 0;
    if (!Read_Free(after_keyword(upper, keyword), order)) {
        Set_Pcr_Error({numbered(" Error reading the order of the supercell in layered structure. Phase: ", c.phase, 3)});
        return false;
    }
    c.rec.Supercell_Order = order;
    return true;
}

bool read_domain(const std::string& upper, Command_Context& c) {
    if (c.domain_set > Max_Domain_Sets) return true;   // a fourth phase with domains
    // Claims the set for this phase. Every domain line of the phase writes the same number, and
    // step 1 of a later phase looks for it to find the next set.
    c.rec.Domain_Set_Number = c.domain_set;
    Magnetic_Domain_Set& set = Magnetic_Domain_Sets[static_cast<std::size_t>(c.domain_set - 1)];
    if (set.Domain_Count >= Max_Domains) {
        Set_Pcr_Error({numbered(" Too many magnetic domains (limit 24) in phase: ", c.phase, 3)});
        return false;
    }
    const int n = ++set.Domain_Count;
    const auto d = static_cast<std::size_t>(n - 1);
    // TWIN on any one domain line marks the whole set, not just that domain.
    if (Contains(upper, "TWIN")) set.Twin = true;
    const auto k = upper.find("MAGDOM");
    const bool with_translation = upper.compare(k, 7, "MAGDOMT") == 0;
    // The operator: from the second column after the keyword up to the colon, 30 at most.
    const std::size_t start = k + (with_translation ? 7 : 6) + 1;
    // In "MAGDOM x,y,z:0.5 11.0" the keyword is at 0, start is 7 and the colon is at 12, so the
    // operator is the five characters "x,y,z". A colon at or before start gives an empty operator.
    const auto colon = upper.find(':');
    const std::size_t end = std::min(colon == std::string::npos ? upper.size() : colon, upper.size());
    std::string op = start < end ? upper.substr(start, std::min<std::size_t>(end - start, 30)) : std::string();
    op = Trim(op);
    if (with_translation) {
        odx::Read_Symmetry_Operator(op, set.Rotation[d], set.Translation[d]);
        set.MAGDOMT = true;
    } else {
        float number = 0.0f;
        odx::Read_Magnetic_Operator(op, set.Rotation[d], number);
        set.Translation[d] = {};
        // The flag belongs to the set and is not cleared here. From the line that raises it
        // onwards, each domain line must give four numbers after the colon, two populations and
        // then two codes, instead of one of each.
        if (number > 0.001f) set.Two_Populations = true;
    }
    // An operator that does not read ("u,v,w" without its last number leaves a rotation
    // of zeros) would turn every moment of the domain to nothing.
    if (odx::Symmetry_Error_Flag || odx::Rotation_Determinant(set.Rotation[d]) == 0) {
        // The message is copied before the error state is reset, and the reset keeps this failure
        // from being carried into a later symmetry reading.
        const std::string why = odx::Symmetry_Error_Flag ? odx::Symmetry_Error_Message : " The above operator is wrong ";
        odx::Reset_Symmetry_Error();
        Set_Pcr_Error({numbered(" Error reading the operator of a magnetic domain. Phase: ", c.phase, 3), why,
                       Pcr_Line_Message(c.line)});
        return false;
    }
    // The colon is required: without it there is no population to read and the line is refused.
    bool ok = colon != std::string::npos;
    if (ok) {
        const std::string rest = upper.substr(colon + 1);
        auto& pop = set.Population[d];
        auto& code = set.Code[d];
        ok = set.Two_Populations ? Read_Free(rest, pop[0], pop[1], code[0], code[1]) : Read_Free(rest, pop[0], code[0]);
    }
    if (!ok) {
        Set_Pcr_Error({numbered(" Error reading population of magnetic domains. Phase: ", c.phase, 3)});
        return false;
    }
    return true;
}

// A command keyword, what it does and whether the search goes on after it.
struct Command_Keyword {
    std::string_view keyword;
    // When false, the first match ends the search, so a line holding both MAG_MERGE and MAGDOM
    // acts only as MAG_MERGE.
    bool search_goes_on;
    // Gets the line as written and in upper case. CONTENT uses the written form, the other
    // commands that read values use the upper-case one. Returning false ends the whole block, so
    // the function must have set the error first.
    std::function<bool(const std::string& written, const std::string& upper, Command_Context&)> apply;
};

const std::vector<Command_Keyword>& command_keywords() {
    // The order of the rows matters, since keywords are looked for anywhere in the line and tried
    // from top to bottom. CONTENT and NN_GRID come first and let the search go on, so they can
    // share a line with one of the others.
    static const std::vector<Command_Keyword> table = {
        {"CONTENT", true, [](const std::string& w, const std::string&, Command_Context& c) {
             if (read_content(w)) c.rec.Content_Given = true;
             return true;
         }},
        {"NN_GRID", true, [](const std::string&, const std::string& u, Command_Context& c) { return read_nn_grid(u, c); }},
        {"LAYER_A", false, [](const std::string&, const std::string& u, Command_Context& c) { return read_layer(u, "LAYER_A", 1, c); }},
        {"LAYER_B", false, [](const std::string&, const std::string& u, Command_Context& c) { return read_layer(u, "LAYER_B", 2, c); }},
        {"LAYER_C", false, [](const std::string&, const std::string& u, Command_Context& c) { return read_layer(u, "LAYER_C", 3, c); }},
        {"MAG_MERGE", false, [](const std::string&, const std::string&, Command_Context& c) { return c.rec.MAG_MERGE = true; }},
        {"EFF_MOMENT", false, [](const std::string&, const std::string&, Command_Context& c) { return c.rec.EFF_MOMENT = true; }},
        {"SAVE_MAG_STRF", false, [](const std::string&, const std::string&, Command_Context& c) { return c.rec.SAVE_MAG_STRF = true; }},
        {"MAG_ONLY", false, [](const std::string&, const std::string&, Command_Context& c) { return c.rec.MAG_ONLY = true; }},
        {"MAGDOM", false, [](const std::string&, const std::string& u, Command_Context& c) { return read_domain(u, c); }},
    };
    return table;
}

// Step 3: the optional COMMANDS block. Returns false on error; lines counts the lines read.
bool read_commands(Command_Context& c, int& lines) {
    std::string line;
    std::string upper;
    for (;;) {
        if (!Read_Plain_Line(line, Command_Length)) {
            Set_Pcr_Error({numbered(" Error reading the command lines of Phase: ", c.phase, 3)});
            return false;
        }
        ++lines;
        upper = Upper_Left(line);
        // Lines starting with ! or # are passed over but stay counted. An empty line stops the
        // search and so means that the phase has no command block.
        if (upper.empty() || (upper[0] != '!' && upper[0] != '#')) break;
    }
    if (upper.rfind("COMMANDS", 0) != 0) {
        // The line just read belongs to the phase code lines, so it is handed back for
        // read_code_lines to read again.
        Step_Back_Pcr(true);
        --lines;   // counted again when the next reader reads it
        return true;
    }
    int stored = 0;
    for (;;) {
        if (!Read_Plain_Line(line, Command_Length)) {
            Set_Pcr_Error({numbered(" Error reading the command lines of Phase: ", c.phase, 3)});
            return false;
        }
        ++lines;
        upper = Upper_Left(line);
        // Only the start of the line is tested, and the END line is neither stored nor counted in
        // stored. If the file ends before END, the read above fails and the block is refused.
        if (upper.rfind("END", 0) == 0) break;
        ++stored;
        // Lines are stored whether or not they hold a known keyword; hkl_file_commands later looks
        // for FILE_HKL among them. Past the limit, lines are still read up to END, but neither
        // stored nor obeyed, and the error is set after the loop.
        if (stored <= Max_Command_Lines) c.rec.Phase_Command_Lines.push_back(line);
        else continue;
        c.line = odx::FindFMT_Line_Counter + lines;
        for (const Command_Keyword& kw : command_keywords()) {
            if (!Contains(upper, kw.keyword)) continue;
            // MAG_ONLY is none of the editor's keywords: it does not keep MAGDOM from being read.
            if (Editor_Reading_Rules && kw.keyword == "MAG_ONLY") continue;
            if (!kw.apply(line, upper, c)) return false;
            if (!kw.search_goes_on) break;
        }
    }
    if (stored > Max_Command_Lines) {
        Set_Pcr_Error({numbered(" Too many command lines for Phase: ", c.phase, 3) + numbered(" # limited to: ", Max_Command_Lines, 3)});
        return false;
    }
    c.rec.Phase_Command_Count = stored;
    return true;
}

// ---------------------------------------------------------------- code lines
bool without_atoms(int phase, int pattern, bool multi) {
    // The function always returns false, so that read_code_lines can set the error and fail in one
    // return statement.
    std::string first = numbered("  ERROR: You are trying to perform a calculation of intensities without atoms for phase ", phase, 2);
    if (multi) first += numbered(" and pattern #", pattern, 2);
    Set_Pcr_Error({first, "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!!"});
    return false;
}

// Two layouts exist. The short one, with phase and pattern values mixed in the same records,
// applies only to a single-pattern run whose file has no NPATT line; a file that gives NPATT as 1
// takes the general layout with its contribution line.
bool read_code_lines(int phase, Phase_Record& rec) {
    const bool single = Run_Flags.NPATT == 1 && Run_Flags.No_NPATT_Line;
    if (single) {
        Phase_Pattern_Record& pp = rec.Pattern[0];
        auto& pr = pp.Orientation_Axes[0];
        if (!Read_Pcr_Record("iiifffiiiiifiii", rec.Nat, rec.Dis, rec.Ang, pr[0], pr[1], pr[2], rec.Jbt, pp.Irf,
                             rec.Isy, rec.Str, rec.Furth, rec.ATZ, rec.Nvk, pp.Npr, rec.More))
            return false;
        pp.Jtyp = Pattern_Records[0].Job;
        // Profile matching with Irf 0 is accepted only for a Job of 1 or less. Jbt -2 with Irf 0
        // and Job 2 is refused, while the same phase with another Irf passes.
        if (std::abs(rec.Jbt) == 2 && pp.Irf == 0 && Pattern_Records[0].Job > 1) return without_atoms(phase, 1, false);
        if (rec.More != 0) {
            if (!Read_Pcr_Record("iiiiiiffffiiii", rec.Jvi, rec.Jdi, rec.Hel, rec.Sol, rec.Mom, rec.Ter, pp.Brind,
                                 pp.RMua, pp.RMub, pp.RMuc, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift, rec.N_Domains))
                return false;
            // Raised for the whole run and not lowered here, so one phase with domains is enough.
            if (rec.N_Domains != 0) Domains_Present = true;
            // The record has its own Jtyp field, which must be read to keep the fields after it in
            // place, but the pattern's Job replaces the value.
            pp.Jtyp = Pattern_Records[0].Job;
        }
        // This layout has no contribution line: the only pattern always takes part.
        pp.Contribution = 1;
        return true;
    }
    if (!Read_Pcr_Record("iiiiiiifii", rec.Nat, rec.Dis, rec.Ang, rec.Jbt, rec.Isy, rec.Str, rec.Furth, rec.ATZ,
                         rec.Nvk, rec.More))
        return false;
    if (rec.More != 0) {
        if (!Read_Pcr_Record("iiiiiii", rec.Jvi, rec.Jdi, rec.Hel, rec.Sol, rec.Mom, rec.Ter, rec.N_Domains))
            return false;
        if (rec.N_Domains != 0) Domains_Present = true;
    }
    // The contribution record has 82 fields whatever the number of patterns, and only the first
    // npatt values are used.
    std::array<int, 82> contribution{};
    if (!Read_Pcr_Record(Repeat('i', 82), contribution)) return false;
    const int npatt = std::clamp(Run_Flags.NPATT, 0, Max_Phase_Patterns);  // NPATT past Max_Phase_Patterns would read past the phase-pattern blocks
    for (int k = 0; k < npatt; ++k) rec.Pattern[static_cast<std::size_t>(k)].Contribution = contribution[static_cast<std::size_t>(k)];
    for (int k = 0; k < npatt; ++k) {
        Phase_Pattern_Record& pp = rec.Pattern[static_cast<std::size_t>(k)];
        // A pattern without contribution has no lines of its own in the file. Reading for it would
        // take the lines of the next contributing pattern.
        if (pp.Contribution == 0) continue;
        if (!Read_Pcr_Record("iiiii", pp.Irf, pp.Npr, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift)) return false;
        const int job = Pattern_Records[static_cast<std::size_t>(k)].Job;
        if (std::abs(rec.Jbt) == 2 && pp.Irf == 0 && job > 1) return without_atoms(phase, k + 1, true);
        pp.Jtyp = job;
        auto& pr = pp.Orientation_Axes[0];
        if (!Read_Pcr_Record("fffffff", pr[0], pr[1], pr[2], pp.Brind, pp.RMua, pp.RMub, pp.RMuc)) return false;
    }
    return true;
}

void put_fix_xyz(std::string& name) {
    // The editor blanks the first "VARY xyz" only.
    for (auto k = name.find("VARY xyz"); k != std::string::npos; k = name.find("VARY xyz")) {
        // Eight blanks replace the eight characters, so the text after them keeps its columns, and
        // each pass removes one occurrence, which ends the loop.
        name.replace(k, 8, std::string(8, ' '));
        if (Editor_Reading_Rules) break;
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (Contains(name, "FIX xyz")) return;
    // The words start in column 32, or one blank after a name of 31 characters or more. A name of
    // 7 characters is padded to 31, one of 40 is padded to 41.
    const std::size_t start = name.size() < 31 ? 31 : name.size() + 1;
    name.resize(start, ' ');
    name += "FIX xyz";
    if (name.size() > static_cast<std::size_t>(Name_Length)) name.resize(static_cast<std::size_t>(Name_Length));
}

void hkl_file_commands(Phase_Record& rec) {
    for (const std::string& written : rec.Phase_Command_Lines) {
        if (Upper_Left(written).rfind("FILE_HKL", 0) != 0) continue;
        int pattern = 1;
        // The pattern number is optional. "FILE_HKL 2 a.int" names the file of pattern 2, and when
        // no number can be read the file goes to pattern 1.
        if (!Read_Free(Columns(written, 9, Command_Length), pattern)) pattern = 1;
        const std::string trimmed = Trim(written);
        // The file name is the last blank-separated word of the line, so it cannot contain blanks.
        const std::string name = trimmed.substr(trimmed.find_last_of(' ') + 1);
        // A pattern number outside the run names no pattern: the command is ignored.
        if (pattern < 1 || pattern > std::min(Run_Flags.NPATT, Max_Phase_Patterns)) continue;
        // If two commands name the same pattern, the later one wins.
        rec.Pattern[static_cast<std::size_t>(pattern - 1)].Hkl_File_Name = name;
    }
}

void per_pattern_settings(Phase_Record& rec) {
    const int npatt = std::clamp(Run_Flags.NPATT, 0, Max_Phase_Patterns);  // NPATT past Max_Phase_Patterns would read past the phase-pattern blocks
    for (int k = 0; k < npatt; ++k) {
        Phase_Pattern_Record& pp = rec.Pattern[static_cast<std::size_t>(k)];
        Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(k)];
        // This comes first because the tests below look at Irf: a pattern of integrated
        // intensities must reach them with 4, whatever the phase lines gave.
        if (pat.Integrated_Intensities) pp.Irf = 4;
        if (std::abs(pp.Irf) == 4) {
            Integrated_Intensity_Phase_Seen = true;
            // For these phases -4 becomes plain 4; with any other Jbt the sign is kept, which is
            // why the later tests use the absolute value.
            if (std::abs(rec.Jbt) == 1 && pp.Irf == -4) pp.Irf = 4;
        } else if (Run_Flags.Cry == 4) {
            // With Cry at 4 the pattern keeps the Irf it was read with.
            Integrated_Intensity_Phase_Seen = true;
        } else if (Run_Flags.Cry != 0) {
            // Any other non-zero Cry forces Irf to 4 here, so the pattern also gets the Sol and
            // RMua treatment below.
            pp.Irf = 4;
        }
        auto& pr = pp.Orientation_Axes[0];
        // An axis of 0 0 0 has no direction, so it becomes 0 0 1.
        if (std::abs(pr[0]) + std::abs(pr[1]) + std::abs(pr[2]) < 0.01f) pr[2] = 1.0f;
        // This must stay ahead of the next line, which can clear Sol. Sol belongs to the phase, so
        // once one pattern has cleared it the test fails for the patterns after it too.
        if (rec.Sol == 1 && pp.Irf == 1) (Editor_Reading_Rules ? pat.Fou : pat.Hkl) = 0;
        if (std::abs(pp.Irf) == 4 || Run_Flags.Cry == 4) rec.Sol = 0;
        if (std::abs(pp.Irf) == 4 && pp.RMua < 1.0e-5f) pp.RMua = 1.0f;
        // Zero and negative values alike become 1. The RMua default above works the same way, but
        // only for |Irf| equal to 4.
        if (pp.Brind < 1.0e-15f) pp.Brind = 1.0f;
        if (pp.Npr == 0) pp.Npr = pat.Npr;
        if (pp.Jtyp == 0 && rec.More == 0) pp.Jtyp = pat.Job;
    }
}

bool read_bond_valence_lines(Phase_Record& rec) {
    if (!Read_Pcr_Record("ff3", rec.Max_dst, rec.Max_dst_Angles, rec.BVS_Switch)) return false;
    odx::Upper_Case_Inplace(rec.BVS_Switch);
    // Without the word BVS, in any case, the block is this one line and the ion counts and name
    // lines must not be looked for.
    if (rec.BVS_Switch != "BVS") return true;
    if (!Read_Pcr_Record("iif", rec.N_cations, rec.N_anions, rec.Tolerance)) return false;
    if (rec.N_cations > Max_Bond_Valence_Ions || rec.N_anions > Max_Bond_Valence_Ions) {
        Set_Pcr_Error({" Too many cations or anions for the bond-valence calculation (limit 16 each)"});
        return false;
    }
    // Both name lines are read as 16 fields of four characters even when fewer ions are declared;
    // only the declared number is copied to the record.
    const std::string fields = Repeat('4', Max_Bond_Valence_Ions);
    std::array<std::string, Max_Bond_Valence_Ions> names{};
    if (!Read_Pcr_Record(fields, names)) return false;
    for (int k = 0; k < rec.N_cations; ++k) rec.Cation_Names[static_cast<std::size_t>(k)] = names[static_cast<std::size_t>(k)];
    names = {};
    if (!Read_Pcr_Record(fields, names)) return false;
    for (int k = 0; k < rec.N_anions; ++k) rec.Anion_Names[static_cast<std::size_t>(k)] = names[static_cast<std::size_t>(k)];
    return true;
}

// Reduces each run of blanks to one, so "P  n   m a" becomes "P n m a". A leading blank would
// stay, so the caller trims first.
std::string collapse_blanks(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (ch == ' ' && !out.empty() && out.back() == ' ') continue;
        out += ch;
    }
    return out;
}

void symbol_from_hkl_files(Phase_Record& rec) {
    const int npatt = std::clamp(Run_Flags.NPATT, 0, Max_Phase_Patterns);  // NPATT past Max_Phase_Patterns would read past the phase-pattern blocks
    for (int k = 0; k < npatt; ++k) {
        const std::string name = Trim(rec.Pattern[static_cast<std::size_t>(k)].Hkl_File_Name);
        if (name.empty()) continue;
        const int unit = odx::Find_Free_Unit();
        if (unit < 1 || !rt::open_read(unit, name).ok()) {
            Stop_Warning(" => Error opening the file " + name + " when checking space group", 1);
            return;
        }
        std::string first, second;
        const bool two = rt::read_record(unit, first).ok() && rt::read_record(unit, second).ok();
        // Closed before the result is looked at, so that a file with fewer than two records does
        // not keep its unit.
        rt::close(unit);
        if (!two) continue;
        // The editor reads the file's title line as a record of 132 characters.
        if (Editor_Reading_Rules && second.size() > 132) second.resize(132);
        const auto colon = second.find(':');
        if (colon == std::string::npos) continue;
        const auto semi = second.find(';', colon + 1);
        if (semi == std::string::npos) continue;
        // The symbol is taken from between the first colon and the next semicolon of the second
        // record: "SPG: P n m a; set 1" gives " P n m a". A record without both marks changes
        // nothing.
        const std::string text = second.substr(colon + 1, semi - colon - 1);
        // The symbol of the control file stays if the file's text contains it; otherwise the
        // file's text replaces it, cut to 20 characters. With several files, each is compared with
        // the symbol left by the one before.
        if (!Contains(text, Trim(rec.Space_Group_Symbol))) rec.Space_Group_Symbol = Trim(text).substr(0, 20);
    }
}

// The space-group line and the magnetic-group block: in the editor's listing only the
// name, the line after it and the command lines are written of what a phase head
// reads itself.
bool read_symmetry_line(std::string& line) {
    if (!Editor_Reading_Rules) return Read_Plain_Line(line);
    return Read_Pcr_Direct(line);
}

bool read_magnetic_group_block(int phase, Phase_Record& rec) {
    std::string line;
    int lines = 0;
    bool found = false;
    while (read_symmetry_line(line)) {
        ++lines;
        // The line holding "Atom" closes the block. It is consumed and counted but not stored, so
        // the next reader starts after it.
        if (Contains(line, "Atom")) {
            found = true;
            break;
        }
        // Symmetry_Lines already holds the space-group line from step 10, so that line counts
        // towards the limit.
        if (static_cast<int>(rec.Symmetry_Lines.size()) >= Max_Symmetry_Lines) {
            odx::Add_To_Line_Counter(lines);
            Append_Pcr_Error(numbered(" Too many lines in the magnetic group block of phase ", phase, 2));
            return false;
        }
        rec.Symmetry_Lines.push_back(line.substr(0, Symmetry_Line_Length));
    }
    // Counted before the result is tested, so the line counter is right in the error case too. The
    // refusal above returns early and does its own counting.
    odx::Add_To_Line_Counter(lines);
    if (!found) {
        Append_Pcr_Error("Error trying to read Shubnikov Group information");
        return false;
    }
    rec.Symmetry_Line_Count = static_cast<int>(rec.Symmetry_Lines.size());
    odx::Reset_Magnetic_Symmetry_Error();
    odx::Read_PCR_Magnetic_Space_Group(rec.Symmetry_Lines, 1, rec.Symmetry_Line_Count, rec.Magnetic_Group, "PCR",
                                       std::string_view("uvw"));
    if (odx::Magnetic_Symmetry_Error_Flag) {
        Append_Pcr_Error(odx::Magnetic_Symmetry_Error_Message.substr(0, 132));
        return false;
    }
    const odx::Magnetic_Space_Group_Type& g = rec.Magnetic_Group;
    // Codes below 2 count as 1 in the engine, which keeps the factor below from becoming zero; the
    // editor keeps the code as it is.
    rec.Cen = Editor_Reading_Rules || g.Centrosymmetry_Code >= 2 ? g.Centrosymmetry_Code : 1;
    const int n = g.Centring_Count + g.Anti_Centring_Count;
    // This is shared state, overwritten by each phase that has a magnetic block. Num_Lattice
    // covers both kinds of vector, with the centring vectors stored ahead of the anti-centring
    // ones.
    auto& lattice = odx::Current_Lattice_Centring;
    lattice.Num_Lattice = n;
    lattice.Translations = g.Centring_Vectors;
    lattice.Translations.insert(lattice.Translations.end(), g.Anti_Centring_Vectors.begin(), g.Anti_Centring_Vectors.end());
    rec.Symmetry_Factor = static_cast<float>(rec.Cen * n);
    // With Cen 2 and 4 vectors, Symmetry_Factor is 8 and this is 64 in the engine, but 4 under the
    // editor's rules.
    rec.Symmetry_Factor_Squared = Editor_Reading_Rules ? n : (rec.Cen * n) * (rec.Cen * n);
    Space_Group_From_Magnetic_Group(g, rec.Space_Group);
    // These values must be set after the call above, which initialises the whole space-group
    // record and fills it from the parent group.
    if (Editor_Reading_Rules) {
        odx::Space_Group_Type& spg = rec.Space_Group;
        spg.NumSpg = g.Shubnikov_Number;
        spg.SPG_Symb = g.BNS_Symbol.substr(0, 20);
        spg.Hall = g.BNS_Symbol;
        spg.gHall = g.BNS_Symbol;
        spg.SG_setting.clear();
    }
    return true;
}

}  // namespace

// Fills an ordinary space-group record from a magnetic group, so code that expects one can serve
// both. Number and symbol come from the parent group, lattice and operators from the magnetic
// group itself.
void Space_Group_From_Magnetic_Group(const odx::Magnetic_Space_Group_Type& g, odx::Space_Group_Type& spg) {
    odx::Init_SpaceGroup(spg);
    spg.NumSpg = g.Parent_Number;
    spg.SPG_Symb = g.Parent_Symbol.substr(0, 20);
    spg.Hall.clear();
    spg.gHall.clear();
    spg.CrystalSys = g.Crystal_System;
    spg.SPG_latsy = g.BNS_Symbol.substr(0, 2);
    spg.SG_setting = Trim(g.Transform_From_Parent);
    spg.NumLat = g.Centring_Count + g.Anti_Centring_Count;
    spg.Latt_trans = g.Centring_Vectors;
    spg.Latt_trans.insert(spg.Latt_trans.end(), g.Anti_Centring_Vectors.begin(), g.Anti_Centring_Vectors.end());
    spg.Bravais = g.BNS_Symbol;
    spg.Centre = g.Centrosymmetry_Text;
    spg.Centred = g.Centrosymmetry_Code;
    spg.Centre_coord = g.Centre_Coordinates;
    spg.NumOps = g.Reduced_Operator_Count;
    spg.Multip = g.Multip;
    // A negative multiplicity counts as 0 and gives an empty operator list.
    const auto m = static_cast<std::size_t>(std::max(g.Multip, 0));
    spg.SymOp.assign(g.Operators.begin(), g.Operators.begin() + static_cast<std::ptrdiff_t>(std::min(m, g.Operators.size())));  // more operators than the group holds would read past Operators
    spg.SymopSymb.clear();
    // SymopSymb is kept as long as SymOp, with an empty text for an operator that has none, so one
    // index serves both.
    for (std::size_t k = 0; k < spg.SymOp.size(); ++k)
        spg.SymopSymb.push_back(k < g.Operator_Texts.size() ? g.Operator_Texts[k].substr(0, 40) : std::string());
}

// nat is 0 if the reading fails before or in the code lines. After that it holds the phase's Nat
// even when a later step fails, so success has to be judged by the error state.
void Read_Phase_Block(int phase, int& nat) {
    nat = 0;
    // A phase number outside the 16 slots would write beyond the end of the phase table.
    if (phase < 1 || phase > NPHT) {
        Set_Pcr_Error({numbered(" Too many phases! Maximum number of phases: ", NPHT, 3)});
        return;
    }
    Phase_Record& rec = Phase_Records[static_cast<std::size_t>(phase - 1)];

    // Step 1: the domain set this phase would get.
    int domain_set = 1;
    // Looks back for the nearest earlier phase that owns a set. If phases 1 to 3 have sets 1, 0
    // and 2, phase 4 would get 3. This works only if the phases are read in order, and the number
    // is not taken until a MAGDOM line claims it.
    for (int q = phase - 1; q >= 1; --q) {
        const int n = Phase_Records[static_cast<std::size_t>(q - 1)].Domain_Set_Number;
        if (n != 0) {
            domain_set = n + 1;
            break;
        }
    }

    // Step 2: the phase name.
    int lines = 0;
    std::string line;
    for (;;) {
        if (!Read_Plain_Line(line, Name_Length)) {
            odx::Add_To_Line_Counter(lines);
            Set_Pcr_Error({numbered(" Error reading the phase name in PCR file. Phase: ", phase, 3)});
            return;
        }
        ++lines;
        // Only a ! in column 1 marks a comment here; a line starting with # is taken as the name,
        // and an empty line gives an empty name.
        if (line.empty() || line[0] != '!') break;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rec.Phase_Name = line;
    if (Contains(Upper_Left(line), "MAG_ONLY")) rec.MAG_ONLY = true;

    // Steps 3 and 4: commands, then the line count.
    Command_Context context{phase, domain_set, rec};
    const bool commands_ok = read_commands(context, lines);
    // Done once for name and commands together, and before the test, so the counter is right on
    // failure too. Adding earlier would make read_commands count the name lines twice in its line
    // numbers.
    odx::Add_To_Line_Counter(lines);
    if (!commands_ok) return;

    // Step 5: phase code lines.
    if (!read_code_lines(phase, rec)) return;
    nat = rec.Nat;

    // Step 6: derived settings.
    // A symmetry-mode phase with magnetic modes (Jbt = -6) carries its magnetic space group
    // as a block, in the editor too: the engine writes such files, and reading the block's
    // lines as anything else refuses them.
    rec.Magnetic_Group_Block = (std::abs(rec.Jbt) == 10 && rec.Isy == 2) || rec.Jbt == -6;
    if (std::abs(rec.Jbt) == 6) put_fix_xyz(rec.Phase_Name);
    if (rec.Isy == -2 && rec.Jbt == -1) rec.Jbt = 1;
    if (Editor_Reading_Rules) {
        // The third flag integer counts moment restraints in a magnetic phase, angle
        // restraints in any other.
        rec.Moment_Restraint_Count = 0;
        if (std::abs(rec.Jbt) == 1 || std::abs(rec.Jbt) == 5) rec.Moment_Restraint_Count = rec.Ang, rec.Ang = 0;
    }
    // The file names must be in the pattern records before step 11, where symbol_from_hkl_files
    // opens them.
    if (std::abs(rec.Jbt) == 3 && !rec.Phase_Command_Lines.empty()) hkl_file_commands(rec);

    // Step 7: per-pattern settings; step 8: restraints and the sign of Nvk.
    per_pattern_settings(rec);
    const int moments = Editor_Reading_Rules ? rec.Moment_Restraint_Count : rec.Mom;
    if (rec.Dis != 0 || moments != 0 || rec.Ang != 0) Restraints_Present = true;
    // The sign is noted before it is dropped. Nvk -2 gives "Y", 2 vectors and 4 rows; -200 would
    // need 400 rows and is refused, while 200 is accepted.
    rec.Minus_K_Flag = rec.Nvk < 0 ? "Y" : "N";
    rec.Nvk = std::abs(rec.Nvk);
    // The vectors have 384 rows per phase, and a negative Nvk is doubled by the opposite
    // vectors when the codes are completed. Past 384 the vector lines beyond the rows would
    // be read as the lines that follow them, and opposite vectors beyond the rows would
    // have no parameter numbers, so -k would not follow k in the refinement.
    const int vector_rows = rec.Minus_K_Flag == "Y" ? 2 * rec.Nvk : rec.Nvk;
    if (vector_rows > Max_Propagation_Vectors) {
        Set_Pcr_Error({numbered(" Too many propagation vectors (limit 384) in phase ", phase, 2)});
        return;
    }

    // Step 9: distances, angles and bond valences.
    if (rec.More != 0 && (rec.Jdi == 3 || rec.Jdi == 4))
        if (!read_bond_valence_lines(rec)) return;

    // Step 10: the space-group line.
    for (;;) {
        if (!read_symmetry_line(line)) {
            Append_Pcr_Error(numbered("  Error reading the space group symbol of phase ", phase, 2));
            return;
        }
        odx::Add_To_Line_Counter(1);
        line = Left_Adjust(line);
        // The line has been left-adjusted, so a comment is recognised behind leading blanks as
        // well.
        if (line.empty() || line[0] != '!') break;
    }
    // The line becomes the first line of the magnetic block, because read_magnetic_group_block
    // passes the lines to the parser from number 1.
    if (rec.Magnetic_Group_Block) rec.Symmetry_Lines.push_back(line.substr(0, Symmetry_Line_Length));
    if (phase >= 1 && phase <= NPHT) Pcr_Places.Space_Group[static_cast<std::size_t>(phase - 1)] = odx::FindFMT_Line_Counter;
    std::string symbol = Columns(line, 1, 20);
    if (!rec.Magnetic_Group_Block || Editor_Reading_Rules) {
        // Text from < onwards is a remark: "P n m a  <-- symbol" is stored as "P n m a".
        const auto lt = symbol.find('<');
        if (lt != std::string::npos) symbol.resize(lt);
        symbol = collapse_blanks(Trim(symbol));
    }
    while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
    rec.Space_Group_Symbol = symbol;

    // Step 11: the symbol of a reflection-intensity file.
    if (std::abs(rec.Jbt) == 3) symbol_from_hkl_files(rec);

    // Step 12: profile matching.
    if (std::abs(rec.Jbt) == 2) {
        Run_Flags.Ias = 1;
        if (Run_Flags.Dum == 0) Run_Flags.Dum = 1;
    }

    // Step 13: "Mag" after the symbol.
    rec.Magnetic_Symmetry_Below = 0;
    if (std::abs(rec.Jbt) == 10 || std::abs(rec.Jbt) == 15 || rec.Magnetic_Group_Block) {
        // The search starts after the 20 columns of the symbol, and the word must begin in columns
        // 21 to 28. A shorter line finds nothing and leaves the flag at 0.
        const auto k = line.find("Mag", 20);
        if (k != std::string::npos && k <= 27) rec.Magnetic_Symmetry_Below = 1;
    }

    // Step 14: the symmetry of the phase.
    if (rec.Isy == 0) {
        if (odx::Upper_Case(Columns(rec.Space_Group_Symbol, 1, 4)) == "HALL") {
            rec.Symbol_Kind = 1;
            // The keyword is removed from the stored symbol, so "HALL -P 2ac 2n" becomes "-P 2ac
            // 2n" and Symbol_Kind alone records how to read it.
            rec.Space_Group_Symbol = Trim(Columns(rec.Space_Group_Symbol, 5, 20));
            odx::Set_SpaceGroup(rec.Space_Group_Symbol, rec.Space_Group, "HAL");
        } else {
            rec.Symbol_Kind = 0;
            odx::Set_SpaceGroup(rec.Space_Group_Symbol, rec.Space_Group);
        }
        rec.Nsym = rec.Space_Group.NumOps;
        if (rec.Magnetic_Group_Block) return;
    } else if (rec.Magnetic_Group_Block) {
        // The result is not needed, since nothing follows and a failure has already been added to
        // the error state.
        read_magnetic_group_block(phase, rec);
        return;
    } else if (rec.Isy != 2 || !Editor_Reading_Rules) {
        rec.Symbol_Kind = 2;
    }
    // Neutral starting values, set before the symmetry reader runs. Phases with a magnetic block
    // have returned by now, so factors computed from the block are not overwritten.
    rec.Symmetry_Factor = 1.0f;
    rec.Symmetry_Factor_Squared = 1;
    Read_Phase_Symmetry(phase, rec.Space_Group_Symbol);
}

}  // namespace korvane
