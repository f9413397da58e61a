/*
 * Sets the refinement codes of the phases from the directives in their name and command lines and
 * from symmetry. A code is 10 times a parameter number plus a multiplier, with a sign; zero is not
 * refined. Set_Codes_With_Constraints brings Maximum_Lcode to the largest number in use, then for
 * each phase adds opposite vectors, reads the directives and, with Aut on and Cry not 3, sets the
 * cell codes and then the atom codes. These steps raise the shared Maximum_Lcode, so their order
 * decides which number a parameter gets.
 */
#include "control_file/constraint_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "control_file/cell_constraints.h"
#include "control_file/read_control_file.h"
#include "control_file/refinement_codes.h"
#include "control_file/site_constraints.h"
#include "magnetic/magnetic_orbits.h"
#include "math/math_state.h"
#include "math/vector_utilities.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/orbits.h"
#include "state/atom_records.h"
#include "state/distance_limits.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace korvane {

namespace {

constexpr int Debug_Unit = 98;
// Atom slots (0-based).
constexpr int X_ = 0, B_ = 3, M_ = 5, Beta_ = 12;
// The values index Label_Prefixes and the label lists, so both must keep this order. L_x, L_y and
// L_z must stay consecutive, because atom_constraints reaches them as L_x + i.
enum Label_Kind { L_xyz = 0, L_x, L_y, L_z, L_b };
// The blank before z_ keeps it from matching the end of "xyz_": otherwise "xyz_O1" would also put
// O1 in the list for z alone.
constexpr std::array<std::string_view, 5> Label_Prefixes = {"xyz_", "x_", "y_", " z_", "b_"};

// VARY steps fill free codes only, so a code given in the control file keeps its number and
// multiplier.
bool is_free(float code) { return std::fabs(code) < 0.001f; }
// The sign and the multiplier drop out: 251 and -251 both give 25, while a bare multiplier such as
// 1.0 gives 0, meaning not numbered yet.
int number_of(float code) { return static_cast<int>(std::fabs(code) / 10.0f); }

// The text from two characters after the end of a word at `pos` of length `len`.
std::string_view after_word(std::string_view line, std::size_t pos, std::size_t len) {
    const std::size_t from = pos + len + 1;
    return from < line.size() ? line.substr(from) : std::string_view{};
}

// Multiplier written after a group word. In "xyz 0.5 b" the text read is "0.5 b" and gives 0.5; in
// "xyz b" no number can be read and the multiplier is 1.
float number_after(std::string_view line, std::size_t pos, std::size_t len) {
    float v = 1.0f;
    const std::string text(after_word(line, pos, len));
    if (text.find_first_not_of(' ') == std::string::npos || !rt::read_list_from(text, v).ok()) return 1.0f;
    return v;
}

// Phase must already be within 1 to NPHT, as Read_Phase_Directives checks. The pair is reported
// before it is tested, so the message also appears for a pair that is then refused.
void apply_dlim(int phase, std::string_view text) {
    int n_pat = 0;
    float dlim = 0.0f;
    const bool ok = rt::read_list_from(std::string(text), n_pat, dlim).ok();
    // The line keeps its leading blank: it is only trimmed at its end.
    Write_Message(rt::format(Editor_Reading_Rules ? "(a,i3,f8.3)" : "(a,i4,f10.4)", " Values of n_pat and dlim: ", n_pat, dlim));
    // The editor keeps a limit for any of its pattern slots; the engine only for a pattern it has.
    const int last = Editor_Reading_Rules ? 7 : std::min(Run_Flags.NPATT, Max_Phase_Patterns);
    if (!ok || n_pat < 1 || n_pat > last) {
        Write_Message(" => W A R N I N G: Dlim not applied!");
        return;
    }
    Phase_Dlim[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(n_pat - 1)] = dlim;
}

// Every "DLIM" of the text from column `from` (0-based), each pair read after it.
void dlim_occurrences(int phase, std::string_view line, std::size_t from) {
    // Pairs are applied from left to right, so of two limits for the same pattern the later one
    // stays.
    for (std::size_t p = line.find("DLIM", from); p != std::string_view::npos; p = line.find("DLIM", p + 4))
        apply_dlim(phase, after_word(line, p, 4));
}

// Labels after every occurrence of each prefix, appended to the lists.
void collect_labels(std::string_view line, std::array<std::vector<std::string>, 5>& lists) {
    for (std::size_t k = 0; k < Label_Prefixes.size(); ++k) {
        const std::string_view prefix = Label_Prefixes[k];
        for (std::size_t p = line.find(prefix); p != std::string_view::npos; p = line.find(prefix, p + 1)) {
            std::size_t b = p + prefix.size();
            std::size_t e = line.find(' ', b);
            if (e == std::string_view::npos) e = line.size();
            // A label ends at the next blank and is cut to six characters. A prefix followed
            // directly by a blank gives an empty label, which is not kept, and labels past
            // Max_Directive_Labels are dropped.
            std::string label(line.substr(b, std::min<std::size_t>(e - b, 6)));
            if (!label.empty() && lists[k].size() < Max_Directive_Labels) lists[k].push_back(label);
        }
    }
}

// The first occurrence of a word, when it is not followed directly by "_".
std::size_t group_word(std::string_view line, std::string_view word) {
    const std::size_t p = line.find(word);
    if (p == std::string_view::npos) return p;
    const std::size_t e = p + word.size();
    // With "_" after it the word is the prefix of a label, as in "b_O1", which concerns one atom
    // and is left to collect_labels.
    return (e < line.size() && line[e] == '_') ? std::string_view::npos : p;
}

// The keywords are in capitals and the group words in small letters, so the VARY at the head of
// the region cannot itself match a group.
void vary_region(std::string_view region, Phase_Directives& d) {
    if (auto p = region.find("xyz"); p != std::string_view::npos) d.vary_xyz = true, d.m_xyz = number_after(region, p, 3);
    if (auto p = region.find("mxmymz"); p != std::string_view::npos)
        d.vary_mag = true, d.m_mag = number_after(region, p, 6);
    if (auto p = region.find('b'); p != std::string_view::npos) d.vary_b = true, d.m_b = number_after(region, p, 1);
    if (region.find("cell") != std::string_view::npos) d.vary_cell = true;
}

void name_line_directives(std::string_view line, Phase_Directives& d) {
    const std::size_t pv = line.find("VARY"), pf = line.find("FIX");
    if (pv != std::string_view::npos) {
        // The VARY part ends where FIX begins: "VARY xyz b FIX cell" varies xyz and b and fixes
        // the cell. Without this cut the cell would be marked as varied too.
        const std::size_t end = pf == std::string_view::npos ? line.size() : pf;
        if (pv < end) vary_region(line.substr(pv, end - pv), d);
    }
    if (pf != std::string_view::npos) {
        const std::string_view r = line.substr(pf);
        if (r.find("xyz") != std::string_view::npos) d.fix_xyz = true;
        if (r.find("mxmymz") != std::string_view::npos) d.fix_mag = true;
        if (r.find('b') != std::string_view::npos) d.fix_b = true;
        if (r.find("cell") != std::string_view::npos) d.fix_cell = true;
    }
}

// Group words and labels may share a line: "VARY xyz 0.5 b_O1" sets the multiplier 0.5 for all
// positions and puts O1 in the list for B.
void vary_line(std::string_view line, Phase_Directives& d) {
    if (auto p = group_word(line, "xyz"); p != std::string_view::npos) d.vary_xyz = true, d.m_xyz = number_after(line, p, 3);
    if (auto p = group_word(line, "mxmymz"); p != std::string_view::npos)
        d.vary_mag = true, d.m_mag = number_after(line, p, 6);
    if (auto p = group_word(line, "b"); p != std::string_view::npos) d.vary_b = true, d.m_b = number_after(line, p, 1);
    if (line.find("cell") != std::string_view::npos) d.vary_cell = true;
    collect_labels(line, d.vary_labels);
}

void fix_line(std::string_view line, Phase_Directives& d) {
    if (group_word(line, "xyz") != std::string_view::npos) d.fix_xyz = true;
    if (group_word(line, "b") != std::string_view::npos) d.fix_b = true;
    if (line.find("cell") != std::string_view::npos) d.fix_cell = true;
    collect_labels(line, d.fix_labels);
}

// The column counts from 1, as in the 10 used for SAME and the 8 for FIX_. Capacity bounds the
// number of words and length the characters kept of each.
std::vector<std::string> words_from(std::string_view line, std::size_t column, int capacity, std::size_t length) {
    std::vector<std::string> dire(static_cast<std::size_t>(capacity));
    int count = 0;
    const std::string_view rest = column - 1 < line.size() ? line.substr(column - 1) : std::string_view{};
    odx::Split_Words(rest, dire, count, length);
    dire.resize(static_cast<std::size_t>(std::clamp(count, 0, capacity)));  // a negative count would resize to a huge length and throw
    return dire;
}

// The words go in pairs, a species and a value, and each pair reserves one parameter number
// whether or not an atom uses it later. Five words make two pairs; the last word gets no number.
void same_line(std::string& line, Phase_Directives& d, int& maximum_lcode) {
    d.same_words = words_from(line, 10, 20, 12);
    d.same_numbers.clear();
    for (std::size_t i = 0; i < d.same_words.size() / 2; ++i)
        d.same_numbers.push_back(++maximum_lcode);
    const auto last = line.find_last_not_of(' ');
    if (last != std::string::npos)
        for (std::size_t i = 0; i <= last; ++i)
            if (line[i] == '-') line[i] = ' ';
}

bool in_list(const std::vector<std::string>& list, const std::string& label) {
    const std::string l = odx::ftext::adjustl(label);
    return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return odx::ftext::adjustl(s) == l; });
}

// SAME words may hold up to 12 characters and FIX_ words 4, so both sides of a comparison are cut
// to four.
std::string species4(const std::string& s) {
    return odx::ftext::adjustl(s.substr(0, std::min<std::size_t>(s.size(), 4)));
}

bool magnetic_phase(const Phase_Record& r) {
    // The editor constrains the moments of phases with magnetic symmetry operators only
    // (the engine also those of type -6).
    if (Editor_Reading_Rules) return (r.Jbt == 10 || r.Jbt == -10) && r.Isy == 2;
    return ((r.Jbt == 10 || r.Jbt == -10) && r.Isy == 2) || r.Jbt == -6;
}

// Opposite propagation vectors of a phase whose Nvk was given negative.
void opposite_vectors(Phase_Record& r) {
    if (r.Minus_K_Flag != "Y") return;
    // Vectors past those the phase holds would be read beyond the end of its vector list.
    const int n = std::clamp(r.Nvk, 0, static_cast<int>(r.Propagation_Vectors.size()));
    // Past the 384 rows of the parameter-number table the opposite vectors would have no
    // numbers, so -k would not follow k; the phase reader refuses such an Nvk.
    if (2 * n > Max_Propagation_Vectors) return;
    // Resized before any reference is taken, since growing the vector may move its elements and
    // leave v and w dangling.
    r.Propagation_Vectors.resize(static_cast<std::size_t>(2 * n));
    for (int i = 0; i < n; ++i) {
        Propagation_Vector& v = r.Propagation_Vectors[static_cast<std::size_t>(i)];
        for (int c = 0; c < 3; ++c) {
            float& code = v.Code[c];
            // Numbered before it is copied, so that k and -k share one parameter. With
            // Maximum_Lcode at 30, code 1.0 becomes 311 and the opposite vector gets -311: a shift
            // of one is the negative shift of the other.
            if (Run_Flags.Aut && number_of(code) == 0 && std::fabs(code) > 1.0e-4f) {
                ++Maximum_Lcode;
                code = (code < 0.0f ? -1.0f : 1.0f) * (10.0f * static_cast<float>(Maximum_Lcode) + std::fabs(code));
            }
        }
        Propagation_Vector& w = r.Propagation_Vectors[static_cast<std::size_t>(n + i)];
        for (int c = 0; c < 3; ++c) {
            w.Value[c] = -v.Value[c];
            w.Code[c] = -v.Code[c];
        }
    }
    r.Nvk = 2 * n;
}

// The constrained cell values stay in Working_Cell after the step.
void cell_codes(int phase, const Phase_Directives& d) {
    for (int p = 1; p <= std::min(Run_Flags.NPATT, Max_Phase_Patterns); ++p) {  // NPATT past Max_Phase_Patterns would read past the phase-pattern blocks
        auto& code = Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(p - 1)].Code;
        // FIX comes after VARY and so wins when both name the cell. The 1.0 written here is a
        // multiplier without a number; Apply_Cell_Constraints then numbers A, and D on
        // rhombohedral axes, and zeroes or copies the terms the Laue class binds.
        if (d.vary_cell)
            for (int i = 5; i < 11; ++i)
                if (is_free(code[i])) code[i] = 1.0f;
        if (d.fix_cell)
            for (int i = 5; i < 11; ++i) code[i] = 0.0f;
        Apply_Cell_Constraints(phase, p, &Maximum_Lcode);
    }
}

// The counter is raised before it is used, so the number is new: from 24 it gives code 251,
// parameter 25 with multiplier 1.
void new_parameter(float& code) {
    ++Maximum_Lcode;
    code = static_cast<float>(10 * Maximum_Lcode + 1);
}

bool anisotropic(int n_t) { return n_t == 2 || n_t == 5; }

// The order of the steps sets which directive wins. VARY fills free codes first; FIX_ clears all
// codes of a species; SAME may then give B a code again; FIX labels and groups clear last, and the
// site constraints act on what is left. Here first is the index of the phase's first atom and a
// that of the atom, both 0-based over all phases.
void atom_constraints(int phase, int first, int a, const Phase_Directives& d, bool debug) {
    Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    Atom_Record& at = Atom_Records[static_cast<std::size_t>(a)];
    auto& v = at.Atom_Parameter_Table;
    auto& c = at.Atom_Code_Table;

    // 1. B turned into betas.
    if (at.N_t == -2 || at.N_t == -5) {
        at.N_t = at.N_t == -2 ? 2 : 5;
        std::array<float, 6> betas{}, codes{};
        Biso_To_Betas(phase, v[B_], c[B_], betas, codes);
        for (int i = 0; i < 6; ++i) v[Beta_ + i] = betas[i], c[Beta_ + i] = codes[i];
        v[B_] = c[B_] = 0.0f;
    }
    // 2. VARY b.
    if (d.vary_b || in_list(d.vary_labels[L_b], at.Atom)) {
        if (anisotropic(at.N_t)) {
            for (int i = 0; i < 6; ++i)
                if (is_free(c[Beta_ + i])) new_parameter(c[Beta_ + i]);
        } else if (is_free(c[B_])) {
            new_parameter(c[B_]);
        }
    }
    // 3. A mixed site takes the codes of the earlier atom on it.
    for (int p = a - 1; p >= first; --p) {
        const Atom_Record& o = Atom_Records[static_cast<std::size_t>(p)];
        bool same = o.N_t == at.N_t;
        for (int i = 0; i < 3 && same; ++i) same = std::fabs(o.Atom_Parameter_Table[i] - v[i]) <= 0.001f;
        if (!same) continue;
        for (int i = 0; i < 3; ++i) c[X_ + i] = o.Atom_Code_Table[X_ + i], v[X_ + i] = o.Atom_Parameter_Table[X_ + i];
        if (at.N_t != 0) {
            for (int i = 0; i < 6; ++i) c[Beta_ + i] = o.Atom_Code_Table[Beta_ + i];
        } else {
            c[B_] = o.Atom_Code_Table[B_];
        }
        return;
    }
    // 4. Stabilizer of the site.
    const odx::Vec3 x{v[0], v[1], v[2]};
    const odx::Vec3 xr{odx::Reduce_To_Cell(v[0]), odx::Reduce_To_Cell(v[1]), odx::Reduce_To_Cell(v[2])};
    // Found once, from the coordinates reduced to the cell, and handed on to the position, beta
    // and moment constraints in step 11.
    Site_Stabilizer_Record st;
    odx::Site_Stabilizer(xr, r.Space_Group, st.order, st.ptr, st.atr);
    // 5. VARY labels; 6. VARY groups.
    if (in_list(d.vary_labels[L_xyz], at.Atom))
        for (int i = 0; i < 3; ++i)
            if (is_free(c[X_ + i])) c[X_ + i] = 1.0f;
    for (int i = 0; i < 3; ++i)
        if (in_list(d.vary_labels[L_x + i], at.Atom) && is_free(c[X_ + i])) c[X_ + i] = 1.0f;
    // Labels were handled before the group, so their multiplier of 1 stands: with "VARY xyz 0.5
    // xyz_O1" the free positions of O1 get 1.0 and those of the other atoms 0.5.
    if (d.vary_xyz)
        for (int i = 0; i < 3; ++i)
            if (is_free(c[X_ + i])) c[X_ + i] = d.m_xyz;
    // Moment codes are filled only for atoms with N_t 1 or 3, the same ones whose moments are
    // constrained in step 11.
    if (d.vary_mag && (at.N_t == 1 || at.N_t == 3))
        for (int i = 0; i < 3; ++i)
            if (is_free(c[M_ + i])) c[M_ + i] = d.m_mag;
    // 7. FIX_ species.
    const std::string sp = species4(at.Typ);
    if (std::any_of(d.fix_species.begin(), d.fix_species.end(), [&](const std::string& w) { return species4(w) == sp; }))
        c.fill(0.0f);
    // 8. SAME.
    for (std::size_t k = 0; k < d.same_numbers.size(); ++k) {
        // The first pair whose species fits is used and the rest are skipped. A value of -0.5 sets
        // B to 0.5 on every atom that gets here; a positive or unreadable one keeps B as read. All
        // atoms of the species get the same code, so their B refine as one.
        if (species4(d.same_words[2 * k]) != sp) continue;
        float value = 0.0f;
        if (rt::read_list_from(d.same_words[2 * k + 1], value).ok() && value < 0.0f) v[B_] = std::fabs(value);
        c[B_] = static_cast<float>(10 * d.same_numbers[k] + 1);
        break;
    }
    // 9. FIX labels; 10. FIX groups.
    if (in_list(d.fix_labels[L_xyz], at.Atom))
        for (int i = 0; i < 3; ++i) c[X_ + i] = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (in_list(d.fix_labels[L_x + i], at.Atom)) c[X_ + i] = 0.0f;
    if (in_list(d.fix_labels[L_b], at.Atom)) {
        if (anisotropic(at.N_t))
            for (int i = 0; i < 6; ++i) c[Beta_ + i] = 0.0f;
        else
            c[B_] = 0.0f;
    }
    if (d.fix_xyz)
        for (int i = 0; i < 3; ++i) c[X_ + i] = 0.0f;
    if (d.fix_mag)
        for (int i = 0; i < 3; ++i) c[M_ + i] = 0.0f;
    if (d.fix_b) {
        c[B_] = 0.0f;
        if (anisotropic(at.N_t))
            for (int i = 0; i < 6; ++i) c[Beta_ + i] = 0.0f;
    }
    // 11. Site constraints.
    const std::optional<int> unit = debug ? std::optional<int>(Debug_Unit) : std::nullopt;
    std::array<float, 3> pc{c[0], c[1], c[2]};
    // Runs after all VARY and FIX steps, so the codes it leaves in pc are the ones that stay.
    // Maximum_Lcode is passed on for numbering.
    Get_atompos_ctr(x, r.Space_Group, Maximum_Lcode, pc, &st, unit);
    for (int i = 0; i < 3; ++i) c[i] = pc[i];
    if (anisotropic(at.N_t)) {
        std::array<float, 6> betas{}, bc{};
        for (int i = 0; i < 6; ++i) betas[i] = v[Beta_ + i], bc[i] = c[Beta_ + i];
        // The beta values are copied back along with their codes, since the routine receives both.
        get_atombet_ctr(x, betas, r.Space_Group, Maximum_Lcode, bc, &st, unit);
        for (int i = 0; i < 6; ++i) v[Beta_ + i] = betas[i], c[Beta_ + i] = bc[i];
    }
    // A Jbt -10 phase holds its moments as modulus, azimuth and polar angle: the stabilizer
    // relations are between crystal-axis components, so they would fix or tie the wrong quantities.
    if ((at.N_t == 1 || at.N_t == 3) && magnetic_phase(r) && r.Jbt != -10) {
        odx::Vec3 moment{v[M_], v[M_ + 1], v[M_ + 2]};
        odx::Vec3 mc{c[M_], c[M_ + 1], c[M_ + 2]};
        odx::Moment_Site_Constraints(x, moment, r.Magnetic_Group, Maximum_Lcode, mc, &st.order, &st.ptr, &st.atr, unit);
        for (int i = 0; i < 3; ++i) v[M_ + i] = moment[i], c[M_ + i] = mc[i];
    }
}

// New numbers start above this maximum. It covers the codes of the propagation vectors too, where
// the sign is dropped: -311 counts as 31.
void recompute_maximum_lcode() {
    int largest = 0;
    Largest_Code_Number(largest);
    for (int ph = 0; ph < std::clamp(Run_Flags.Nph, 0, NPHT); ++ph) {  // Nph past NPHT would read past Phase_Records
        const Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph)];
        const int n = std::clamp(r.Nvk, 0, static_cast<int>(r.Propagation_Vectors.size()));  // Nvk past the vectors held would read past Propagation_Vectors
        for (int v = 0; v < n; ++v)
            for (float c : r.Propagation_Vectors[static_cast<std::size_t>(v)].Code) largest = std::max(largest, number_of(c));
    }
    Maximum_Lcode = largest;
}

}  // namespace

// Limits on the name line are applied even when the other directives are not wanted, so their
// search stands before the test of Aut and Cry. An unknown phase gives directives that ask for
// nothing. The counter is raised here only by SAME lines.
Phase_Directives Read_Phase_Directives(int phase, int& maximum_lcode) {
    Phase_Directives d;
    if (phase < 1 || phase > NPHT) return d;
    Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    dlim_occurrences(phase, r.Phase_Name, 0);
    if (!Run_Flags.Aut || Run_Flags.Cry == 3) return d;
    name_line_directives(r.Phase_Name, d);
    const std::size_t n = std::min<std::size_t>(r.Phase_Command_Lines.size(),
                                                static_cast<std::size_t>(std::max(r.Phase_Command_Count, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        std::string& stored = r.Phase_Command_Lines[i];
        // The engine takes each line left-adjusted; the editor takes it by its columns as written.
        const std::string line = Editor_Reading_Rules ? stored : odx::ftext::adjustl(stored);
        const std::string_view key = std::string_view(line).substr(0, 4);
        if (key == "DLIM") {
            // A line with no pair after the keyword is reported and refused like any other.
            apply_dlim(phase, line.size() > 5 ? std::string_view(line).substr(5) : std::string_view{});
            // The first pair was taken just above; starting at column 5 finds further DLIM words
            // without reading that one twice.
            dlim_occurrences(phase, line, 5);
        } else if (key == "VARY") {
            vary_line(line, d);
        } else if (key == "FIX_") {
            // A further FIX_ line replaces the species of the one before, while VARY and FIX lines
            // add to what is already set.
            auto w = words_from(line, 8, 10, 4);
            d.fix_species = std::move(w);
        } else if (key == "SAME") {
            std::string copy = line;
            same_line(copy, d, maximum_lcode);
            const auto lead = stored.find_first_not_of(' ');
            // The blanks in front were lost when the line was left-adjusted, so they are put back.
            // A line taken as written has none here, or its first four characters would not be
            // SAME.
            stored = (lead == std::string::npos ? std::string() : stored.substr(0, lead)) + copy;
        } else if (key == "FIX ") {
            fix_line(line, d);
        }
    }
    return d;
}

// The lowest bit of flags asks for the debug listing. The tolerance of 0.001 set here holds for
// the whole pass and is reset at the end, so a return added in between would leave it in force for
// later code.
void Set_Codes_With_Constraints(int& flags) {
    odx::Set_Epsilon_Math(0.001f);
    recompute_maximum_lcode();
    const bool debug = (flags & 1) != 0;
    if (debug) {
        std::string code = odx::ftext::adjustl(CODFIL[0]);
        rt::open_write(Debug_Unit, code + "_debug.inf");
        rt::write(Debug_Unit, "(a)", "    -----------------------------------------------------------------");
        rt::write(Debug_Unit, "(a)", "    Debug symmetry constraints on PCR-file: " + code + ".pcr");
        rt::write(Debug_Unit, "(a)", "    -----------------------------------------------------------------");
    }
    // Index of the current phase's first atom; the atoms of the phases follow one another in
    // Atom_Records.
    int first = 0;
    for (int ph = 1; ph <= std::clamp(Run_Flags.Nph, 0, NPHT); ++ph) {  // Nph past NPHT would read past Phase_Records
        Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph - 1)];
        const int nat = std::max(r.Nat, 0);
        opposite_vectors(r);
        if (debug) {
            // The editor's listing parts the phases by two empty lines.
            if (Editor_Reading_Rules) {
                rt::write(Debug_Unit, "(a)", "");
                rt::write(Debug_Unit, "(a)", "");
            }
            // The symbol and the Hall symbol in their 20 and 16 characters.
            rt::write(Debug_Unit, "(a,i4,4x,a)", "    Space Group        of phase: ", ph, odx::ftext::pad(r.Space_Group.SPG_Symb, 20));
            rt::write(Debug_Unit, "(a,i4,a,i3)", "    Space Group number of phase: ", ph, " -> ", r.Space_Group.NumSpg);
            rt::write(Debug_Unit, "(a,a)", "    Hall Symbol of Space Group : ", odx::ftext::pad(r.Space_Group.Hall, 16));
            rt::write(Debug_Unit, "(a,i4)", "    Maximum_Lcode before CELL_const: ", Maximum_Lcode);
        }
        // Called for every phase, also with Aut off, because of the limits on the name line.
        // Numbers reserved by SAME come before those of the cell and the atoms.
        const Phase_Directives d = Read_Phase_Directives(ph, Maximum_Lcode);
        if (Run_Flags.Aut && Run_Flags.Cry != 3) {
            if (debug) {
                if (d.vary_xyz) rt::write(Debug_Unit, "(a,f8.4)", "    Multiplier for    xyz: ", d.m_xyz);
                if (d.vary_b) rt::write(Debug_Unit, "(a,f8.4)", "    Multiplier for      b: ", d.m_b);
                if (d.vary_mag) rt::write(Debug_Unit, "(a,f8.4)", "    Multiplier for mxmymz: ", d.m_mag);
            }
            cell_codes(ph, d);
            if (debug) rt::write(Debug_Unit, "(a,i4)", "    Maximum_Lcode  after CELL_const: ", Maximum_Lcode);
            const int j = r.Jbt;
            // Phases of any other type keep their atom codes as read, though their cell codes have
            // been set.
            if (j == 0 || j == 10 || j == -10 || j == 6 || j == -6) {
                odx::Lattice_Centring_Vectors(r.Space_Group.SPG_lat);
                for (int a = first; a < std::min(first + nat, NATS); ++a) atom_constraints(ph, first, a, d, debug);  // atoms past NATS would read past the atom tables
                if (debug)
                    rt::write(Debug_Unit, "(a,i4)", "    Maximum_Lcode after Get_atompos_ctr/get_atombet_ctr: ",
                              Maximum_Lcode);
            }
        }
        // Done for skipped phases as well, or the next phase would start on the atoms of this one.
        first += nat;
    }
    odx::Reset_Epsilon_Math();
    if (debug) rt::close(Debug_Unit);
}

}  // namespace korvane
