// Space groups compatible with the systematic absences of the reflection list, and the
// monoclinic-angle and tetragonal-axis searches by internal agreement.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "math/index_sort.h"
#include "reflections/reflection_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"
#include "text/string_utilities.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace tavrex {

namespace {

// Tests rows of a space-group settings table against the reflection list, drops a group as soon as
// one strong reflection sits where the group demands an absence, and ranks the rest by the number
// of weak reflections found at such places. The two axis searches compare Rint values instead:
// they make a group current, run calcul_global_Rint and read the answer from
// hkl_tools.Rint_result. Data passes between these steps through global state, so the group must
// be set before the Rint call and a new list read before it is tested. The tetragonal search uses
// search_SPGR to pick the group for each setting.
void trace(const std::string& text) {
    if (debug.debug_level_2) write_debug_trace(2, text);
}

// Resizing cuts as well as pads, so the width must cover the longest text: "Orthorhombic" and
// "Rhombohedral" fill the 12 columns used for the system name exactly.
std::string padded(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
}

// Letters after the lattice letter in lower case: "P 1 21/C 1" gives "P 1 21/c 1".
std::string lower_after_lattice(const std::string& symbol) {
    std::string s = adjust_left(symbol);
    // Starting at 1 keeps the lattice letter in upper case. The cast to unsigned char is needed
    // because std::tolower has undefined behaviour for negative char values.
    for (std::size_t i = 1; i < s.size(); ++i) s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    return s;
}

// Makes a symbol the program's current space group. The axis searches rely on this being done just
// before calcul_global_Rint, and search_SPGR uses it to publish its best candidate.
void set_current_group(const std::string& symbol) {
    auto& s = space_group_state;
    // The stored text is limited to 20 characters, while the library gets the full symbol. The
    // keyword flag follows the resulting group number, so a symbol that yields number 0 also
    // clears a flag set earlier.
    s.space_group_symbol = symbol.substr(0, std::min<std::size_t>(20, symbol.size()));
    odx::Set_SpaceGroup(symbol, s.space_group);
    s.keyword_SPGR = s.space_group.NumSpg != 0;
}

}  // namespace

// Needs the FILE keyword, a crystal system in hkl_tools and a filled reflection list. Mode text
// beginning with "out" turns on the report; with other text the search runs the same way, but the
// table of candidates is not printed. The current group changes only when spgr_get is set, and the
// early returns leave it as it was.
void search_SPGR(std::string_view mode_in) {
    auto& a = HKL_arrays;
    auto& t = hkl_tools;
    bool out = std::string(mode_in).substr(0, 3) == "out";
    odx::Space_Group_Type trial;
    trace("search_SPGR");
    if (!hkl_file_state.keyword_FILE) {
        hkl_message("  !! FILE keyword mandatory for the search group procedure !!");
        return;
    }
    // The settings table must be filled before the row loop indexes it.
    odx::Fill_SpaceGroup_Settings_Table();
    const std::string& system = t.spgr_crystal_system;
    // First and last row of the crystal system, both included and counted from 1, hence the
    // table[r - 1] below. The monoclinic range 15 to 162 covers 148 rows, since a group can have
    // several settings. These bounds depend on the row order of the library's table.
    int first = 0, last = 0;
    std::string system_name;
    if (system == "MONO") first = 15, last = 162, system_name = "Monoclinic";
    else if (system == "ORTHO") first = 163, last = 409, system_name = "Orthorhombic";
    else if (system == "TETRA") first = 410, last = 494, system_name = "Tetragonal";
    else if (system == "RHOMB" || system == "TRIG") first = 495, last = 526, system_name = "Rhombohedral";
    else if (system == "HEXA") first = 527, last = 553, system_name = "Hexagonal";
    else if (system == "CUB") first = 554, last = 612, system_name = "Cubic";
    else if (system == "TRICL" || system == "TRIC") {
        hkl_message("  > triclinic case: only P1 and P-1 space groups available !");
        return;
    } else {
        hkl_message("  > Unknown crystal system. SPACEFIND can not be executed !");
        return;
    }
    // Unique axis of a monoclinic cell: the one angle away from 90 degrees.
    int mono_axis = -1;
    // Finds an axis only if one angle is off by more than mono_delta_max while the other two are
    // within 0.001 of 90. Angles 90, 95, 90 with a limit of 2 give d = 0, 5, 0 and mono_axis = 1.
    // Two oblique angles leave it at -1, which turns off the axis filter further down.
    if (t.spgr_mono_axis_only && system == "MONO") {
        std::array<float, 3> d{};
        for (int i = 0; i < 3; ++i) d[i] = std::fabs(cell_state.cell_parameters[3 + i] - 90.0f);
        for (int i = 0; i < 3; ++i)
            if (d[i] > t.mono_delta_max && d[(i + 1) % 3] < 0.001f && d[(i + 2) % 3] < 0.001f) mono_axis = i;
    }
    const std::string dashes = "   ----------------------------------------------------------------------- ";
    if (out) {
        write_screen_and_log("");
        write_screen_and_log(dashes);
        write_screen_and_log("     PROGRAM SPACEFIND: attempt to select the possible space groups from ");
        write_screen_and_log("                          a single crystal list of structure factors       ");
        write_screen_and_log(dashes);
        write_screen_and_log("     version 0.01, built on the space-group routines of the Ordanex library");
        write_screen_and_log(dashes);
        write_screen_and_log("    ");
    }
    // Rewrites the shared HKL_good flags for the whole list with the present criterion. With a
    // criterion of 3 and a sigma of 2, an F2 must be above 6 to count as good.
    int good = 0;
    for (int i = 0; i < a.n_ref; ++i) {
        a.HKL_good[i] = a.F2[i] > a.sig_F2[i] * t.I_sig_criterion ? 1 : 0;
        good += a.HKL_good[i];
    }
    // Fewer than five good reflections cannot decide anything here, and the current space group is
    // left untouched even if spgr_get is set.
    if (good < 5) {
        if (out) write_screen_and_log("Too few GOOD reflections! Humm..., re-measure your crystal or another one!");
        return;
    }
    // max_element of an empty F2 range would be dereferenced past the list
    float Imax = a.n_ref > 0 ? *std::max_element(a.F2.begin(), a.F2.begin() + a.n_ref) : 0.0f;
    // Ithr is a fraction of the strongest intensity: with Imax = 1000 and a threshold of 0.03 it
    // is 30. A good reflection of 50 then counts as truly present, while one of 20 may still pass
    // as an absence.
    float Ithr = Imax * t.spgr_threshold;
    // The text "?" stands for a lattice letter that is not known, and is tested as such in both
    // filters below.
    const std::string& letter = t.lattice_letter_known;
    struct candidate {
        int row = 0, absences = 0;
    };
    std::vector<candidate> candidates;
    const auto& table = odx::SpaceGroup_Settings_Table;
    for (int r = first; r <= last; ++r) {
        const auto& row = table[r - 1];
        // One accepted setting per group number is enough. Rejected rows are not stored, so a
        // later setting of the same number still gets its turn when an earlier one failed.
        if (std::any_of(candidates.begin(), candidates.end(),
                        [&](const candidate& c) { return table[c.row - 1].NumSpg == row.NumSpg; }))
            continue;
        std::string hm = adjust_left(row.HM);
        bool primitive = !hm.empty() && hm[0] == 'P';
        if (!primitive && !t.spgr_allow_centred) continue;
        // The Hall symbol is used for the test because it fixes the setting and origin along with
        // the group, so the absence conditions belong to this very row.
        odx::Set_SpaceGroup(row.Hall, trial, "HAL");
        int count = 0;
        bool rejected = false;
        for (int i = 0; i < a.n_ref; ++i) {
            // Reflections the trial group allows say nothing against it and are passed over. Only
            // those it forbids can reject the group or add to its count.
            if (!odx::Is_Absent_Reflection({a.h[i], a.k[i], a.l[i]}, trial)) continue;
            // A single reflection that is both good and above Ithr at a forbidden place is enough
            // to reject the group, so the rest of the list need not be read.
            if (a.HKL_good[i] == 1 && a.F2[i] > Ithr) {
                rejected = true;
                break;
            }
            // Counts the forbidden reflections that are indeed weak or not significant. This
            // number is the evidence for the group and decides its place in the ranking.
            if (a.HKL_good[i] != 1 || a.F2[i] < Ithr) ++count;
        }
        if (rejected) continue;
        // With an unknown lattice letter, primitive groups are dropped here unless spgr_all is set
        // or both centring options are off. The letter test in the listing loop acts later, on the
        // groups that pass this point.
        if (!t.spgr_all && primitive && letter == "?" && (t.spgr_allow_centred || t.spgr_only_centred)) continue;
        if (candidates.size() < 1000) candidates.push_back({r, count});
    }
    if (out) {
        write_screen_and_log(rt::format("(A,I5,A,F4.1,A)", " => Number of good reflections  : ", good, "  (F2/sig > ",
                                        t.I_sig_criterion, ")"));
        write_screen_and_log(rt::format("(A,F12.4)", "    Maximum intensity           : ", Imax));
        write_screen_and_log(rt::format("(A,F12.4,A,F5.2,A)", "    Minimum (for observed)      : ", Ithr, "  (",
                                        t.spgr_threshold, "*MAX(F2))"));
        write_screen_and_log("    Crystal system tested       : " + padded(system_name, 12));
        write_screen_and_log(rt::format("(A,I3)", "    Number of Space Group tested: ", last - first + 1));
        if (!t.spgr_allow_centred)
            write_screen_and_log("    Search restriction          : only Primitive space groups");
        else if (!t.spgr_only_centred)
            write_screen_and_log("    Search restriction          : no");
        else
            write_screen_and_log("    Search restriction          : only centered space groups");
        write_screen_and_log("   ");
        write_screen_and_log("   ");
        // With the report on, an empty result ends the search here and the spgr_get step is not
        // reached. In silent mode the same result goes on to that step and sets the group to "?".
        if (candidates.empty()) {
            write_screen_and_log(" => NO POSSIBLE SPACE GROUPS ! Strange !!");
            return;
        }
        write_screen_and_log(rt::format("(A,I3,A)", " => LIST OF POSSIBLE SPACE GROUPS, a total of ",
                                        static_cast<int>(candidates.size()), " groups are possible"));
        write_screen_and_log("   ");
        const std::string head_dashes =
            "     ------------------------------------------------------------------------------------";
        write_screen_and_log(head_dashes);
        write_screen_and_log("     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences     Centric   ");
        write_screen_and_log(head_dashes);
        write_screen_and_log("   ");
    }
    int nc = static_cast<int>(candidates.size());
    // The order list keeps at least one element even with no candidates, whereas counts may be
    // empty. The loop below does not run in that case.
    std::vector<int> counts(static_cast<std::size_t>(nc)), order(static_cast<std::size_t>(std::max(nc, 1)));
    for (int i = 0; i < nc; ++i) counts[i] = candidates[i].absences;
    odx::SORT_Int(counts, nc, order);
    std::string most_probable;
    int listed = 0;
    // Reads the sort order from its last entry back to the first. The entries are indices into
    // candidates, counted from 0, so the row and its absence count stay together.
    for (int w = nc - 1; w >= 0; --w) {
        const candidate& c = candidates[order[w]];
        const auto& row = table[c.row - 1];
        std::string hm = adjust_left(row.HM);
        bool primitive = !hm.empty() && hm[0] == 'P';
        // Drops settings whose unique axis is not the oblique one of the cell. The text after the
        // lattice letter is split into its three axis fields: "P 1 21/c 1" gives 1, 21_c, 1, and
        // with mono_axis = 1 the middle field is not "1", so it stays. "P 1 1 2" has "1" in the
        // middle and on another axis, so it is skipped.
        if (mono_axis >= 0) {
            std::string rest = hm.size() > 1 ? hm.substr(1) : std::string();
            std::replace(rest.begin(), rest.end(), '/', '_');
            std::istringstream in(rest);
            std::vector<std::string> fields;
            for (std::string f; in >> f;) fields.push_back(f);
            if (fields.size() == 3 && fields[mono_axis] == "1" &&
                (fields[(mono_axis + 1) % 3] == "1" || fields[(mono_axis + 2) % 3] == "1"))
                continue;
        }
        // Decides by centring whether a surviving group is shown. The order of the cases matters:
        // the ban on centred groups comes first, then the unknown letter, and only after these is
        // the lattice letter of the symbol compared with the known one.
        bool list;
        if (!t.spgr_allow_centred)
            list = primitive;
        else if (letter == "?")
            list = !(t.spgr_only_centred && primitive);
        else if (primitive && t.spgr_only_centred)
            list = false;
        else
            list = t.spgr_all || hm.substr(0, 1) == letter.substr(0, 1) || t.spgr_only_centred;
        if (!list) continue;
        ++listed;
        std::string symbol = lower_after_lattice(hm);
        // The first group that passes the filters becomes the answer, so a filtered group cannot
        // be chosen even if it has more absences.
        if (listed == 1) most_probable = symbol;
        // The trial group was last set by the test loop to some other row, so it is set again for
        // this symbol before its Centred value is printed.
        odx::Set_SpaceGroup(symbol, trial);
        if (out)
            write_screen_and_log(rt::format("(I3,A,I6,19X,A,10X,A,I8,5X,A)", listed, ".", row.NumSpg, padded(symbol, 12),
                                            padded(row.Hall, 15), c.absences, trial.Centred == 1 ? "N" : "Y"));
    }
    // Makes the best listed group current for the steps that follow, such as the Rint calculation
    // of the tetragonal search. The result is printed even in silent mode.
    if (t.spgr_get) {
        if (!most_probable.empty()) {
            if (out) write_screen_and_log("");
            write_screen_and_log("   => MOST PROBABLE SPACE GROUP: " + trim_right(most_probable));
            write_screen_and_log("");
            set_current_group(most_probable);
        } else {
            set_current_group("?");
            write_screen_and_log("   ");
            write_screen_and_log("   => NO SPACE GROUP FOUND !!");
        }
    }
}

// Tries each axis as the unique one by making the matching P2 group current and merging the list
// in it; the right choice should give the lowest Rint. It reports the result and the cell in the
// beta setting, but transforms neither the cell nor the list. The current group stays at the last
// one tried.
void search_monoclinic_angle() {
    auto& t = hkl_tools;
    const auto& p = cell_state.cell_parameters;
    trace("search_monoclinic_angle");
    const char* length_names[3] = {"cell_a", "cell_b", "cell_c"};
    const char* angle_names[3] = {"alfa", "beta", "gamma"};
    const char* groups[3] = {"P 2 1 1", "P 1 2 1", "P 1 1 2"};
    if (details_on_screen) {
        for (int i = 0; i < 3; ++i)
            write_screen_and_log(rt::format("(5X,A,A,A,F5.2,A)", ". ", padded(length_names[i], 6), " = ", p[i], " A"));
        for (int i = 0; i < 3; ++i)
            write_screen_and_log(rt::format("(5X,A,A,A,F5.2,A)", ". ", padded(angle_names[i], 6), " = ", p[3 + i], " deg."));
        write_screen_and_log(rt::format("(5X,A,F5.2,A)", ". delta_max  = ", t.mono_delta_max, " deg."));
        write_screen_and_log(rt::format("(5X,A,F6.2,A)", ". ratio_Rint = ", 100.0f * t.mono_ratio_Rint, " %"));
        write_screen_and_log("");
    }
    std::array<bool, 3> out_of_range{};
    for (int i = 0; i < 3; ++i) out_of_range[i] = std::fabs(90.0f - p[3 + i]) > t.mono_delta_max;
    // A monoclinic cell has at most one oblique angle, so two or more beyond the limit end the
    // search. The reason is shown only if details are on screen.
    if (std::count(out_of_range.begin(), out_of_range.end(), true) > 1) {
        if (details_on_screen)
            for (int i = 0; i < 3; ++i)
                if (out_of_range[i])
                    write_screen_and_log(rt::format("(A,A,A,F10.5,A,F5.2,A)", "    => Angle ", padded(angle_names[i], 5), " (",
                                                    p[3 + i], ") too far from 90.0 deg. !! [delta_max = ",
                                                    t.mono_delta_max, "]"));
        return;
    }
    if (!hkl_file_state.keyword_FILE) {
        hkl_message("  !! FILE keyword mandatory for the Rint calculation procedure !!");
        return;
    }
    // The value 100 is a placeholder for an axis that is not tested, so it loses the comparison to
    // a computed Rint below 100.
    std::array<float, 3> R{100.0f, 100.0f, 100.0f};
    std::array<bool, 3> excluded{};
    for (int j = 0; j < 3; ++j) {
        if (details_on_screen) write_screen_and_log("    ..... Check if monoclinic angle is " + padded(angle_names[j], 5));
        // Axis j is ruled out if another angle is too far from 90. With beta = 95 and a limit of
        // 2, both alfa and gamma are excluded, and just beta gets a Rint.
        for (int o = 0; o < 3; ++o) {
            if (o == j || !out_of_range[o]) continue;
            excluded[j] = true;
            if (details_on_screen) {
                write_screen_and_log(rt::format("(5X,A,A,A,F10.5,A,F5.2,A)", "=> Angle ", padded(angle_names[o], 6), " (",
                                                p[3 + o], ") too far from 90.0 deg. !! [delta_max = ", t.mono_delta_max,
                                                "]"));
                write_screen_and_log("");
            }
        }
        if (excluded[j]) continue;
        // The group must be current before the call, and the result has to be copied at once
        // because the next pass overwrites Rint_result.
        set_current_group(groups[j]);
        calcul_global_Rint("mono", details_on_screen ? "out" : "no_out");
        R[j] = t.Rint_result;
        if (details_on_screen) {
            write_screen_and_log(rt::format("(8X,A,F6.2)", " Rint : ", R[j]));
            write_screen_and_log("");
        }
    }
    // Picks the lowest Rint. The comparisons are strict, so equal values keep the earlier axis.
    int k = 0;
    if (R[1] < R[0]) k = 1;
    if (R[2] < std::min(R[0], R[1])) k = 2;
    // The winner must stand clear of both other axes by the relative margin. With R = 12, 4, 10
    // and a ratio of 0.2, k is 1 and the margins are 2.0 and 1.5, so beta is accepted; with R =
    // 4.2, 4, 10 the first margin is just 0.05 and this test fails.
    bool all_exceed = true;
    for (int j = 0; j < 3; ++j)
        // a zero Rint would divide by zero in the ratio test
        if (j != k && !(R[k] > 0.0f ? std::fabs(R[j] - R[k]) / R[k] > t.mono_ratio_Rint : R[j] > 0.0f))
            all_exceed = false;
    if (all_exceed || excluded[2]) {
        if (k == 1) {
            write_screen_and_log("   >> Probable monoclinic angle : beta (no transformation)");
            write_screen_and_log(rt::format("(A,F6.2)", "      Rint : ", R[k]));
        } else {
            write_screen_and_log(rt::format("(A,A,A,F10.5,A)", "   >> Probable monoclinic angle : ",
                                            padded(angle_names[k], 8), "=", p[3 + k], " deg."));
            write_screen_and_log(rt::format("(A,F6.2)", "      Rint : ", R[k]));
            write_screen_and_log(std::string("      > Transformation matrix to get beta monoclinic angle : ") +
                                 (k == 0 ? "c a b" : "b c a"));
            // Both cases are cyclic permutations, which keep the handedness of the axes, and each
            // brings the oblique angle into the beta place. For k = 0 the new lengths are c, a, b
            // and the new angles gamma, alfa, beta, so an alfa of 95 is printed as beta. For k = 2
            // the old gamma p[5] lands there.
            std::array<float, 6> n = k == 0 ? std::array<float, 6>{p[2], p[0], p[1], p[5], p[3], p[4]}
                                            : std::array<float, 6>{p[1], p[2], p[0], p[4], p[5], p[3]};
            for (int i = 0; i < 3; ++i)
                write_screen_and_log(rt::format("(8X,A,A,A,F5.2,A)", ". ", length_names[i], " = ", n[i], " A"));
            for (int i = 0; i < 3; ++i)
                write_screen_and_log(rt::format("(8X,A,A,A,F5.2,A)", ". ", angle_names[i], " = ", n[3 + i], " deg."));
        }
        write_screen_and_log("");
    } else {
        write_screen_and_log(rt::format("(A,F5.2,A)", "   >> No obvious monoclinic angle !! [criteria : ", t.mono_ratio_Rint, "]"));
    }
}

// For a nearly cubic cell, finds which axis is the fourfold one by testing three settings of the
// same data. It overwrites search options, transformation matrix, file names and current group,
// and nothing at the end restores the first setting.
void search_tetragonal_axis() {
    auto& t = hkl_tools;
    auto& a = HKL_arrays;
    trace("search_tetragonal_axis");
    std::string shelx = trim_right(a.HKL_SHELX_file);
    // Takes the name up to the first ".hkl" in lower case. The base also starts the name of the
    // result file.
    auto pos = shelx.find(".hkl");
    std::string base = pos == std::string::npos ? std::string() : shelx.substr(0, pos);
    const auto& p = cell_state.cell_parameters;
    const char* letters[3] = {"a", "b", "c"};
    const char* angle_names[3] = {"alfa", "beta", "gamma"};
    for (int i = 0; i < 3; ++i)
        write_screen_and_log(rt::format("(5X,A,A,A,F10.5,A)", ". ", letters[i], " = ", p[i], " A"));
    for (int i = 0; i < 3; ++i)
        write_screen_and_log(rt::format("(5X,A,A,A,F6.2,A)", ". ", padded(angle_names[i], 5), " = ", p[3 + i], " deg."));
    write_screen_and_log(rt::format("(5X,A,F5.2,A)", ". delta_max_parameters  = ", t.tetra_delta_max_parameters, " A"));
    write_screen_and_log(rt::format("(5X,A,F5.2,A)", ". delta_max_angles      = ", t.tetra_delta_max_angles, " deg."));
    write_screen_and_log(rt::format("(5X,A,F6.2,A)", ". ratio_Rint            = ", 100.0f * t.tetra_ratio_Rint, " %"));
    write_screen_and_log("");
    // Each length is compared with the mean of the three, not with the other lengths. Lengths
    // 10.0, 10.1 and 12.0 have a mean of 10.7, so with a limit of 1.0 only the last one, 1.3 away,
    // is reported. All offenders are printed before the return.
    float m = (p[0] + p[1] + p[2]) / 3.0f;
    bool bad = false;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(m - p[i]) > t.tetra_delta_max_parameters) {
            bad = true;
            write_screen_and_log(rt::format("(A,A,A,F10.5,A,F5.2,A)", "    => Cell parameter ", letters[i], " (", p[i],
                                            ") too far from the others !! [delta_max = ", t.tetra_delta_max_parameters,
                                            " A]"));
        }
    if (bad) return;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(90.0f - p[3 + i]) > t.tetra_delta_max_angles) {
            bad = true;
            write_screen_and_log(rt::format("(A,A,A,F10.5,A,F5.2,A)", "    => Angle ", padded(angle_names[i], 5), " (",
                                            p[3 + i], ") too far from 90.0 deg. !! [delta_max = ",
                                            t.tetra_delta_max_angles, "]"));
        }
    if (bad) return;
    if (!hkl_file_state.keyword_FILE) {
        hkl_message("  !! FILE keyword mandatory for the Rint calculation procedure !!");
        return;
    }
    const char* labels[3] = {"abc", "cab", "bca"};
    std::array<float, 3> R{};
    std::array<std::string, 3> symbols;
    std::array<std::string, 3> files;
    std::string mode = details_on_screen ? "out" : "no_out";
    // Restricts search_SPGR to tetragonal groups and has it make its best candidate current, which
    // the Rint calculation then uses.
    t.spgr_crystal_system = "TETRA";
    t.spgr_get = true;
    // The abc setting is the SHELX-format copy of the list (scaled, or converted from a CIF
    // or raw file), not the file that was read. With no ".hkl" in its name the base is empty:
    // the list is then that copy itself, since a file ".hkl" is none of this list (the Rint
    // would be of a missing or foreign file, and the copy to "_abc.hkl" lost).
    files[0] = base.empty() ? trim_right(a.HKL_SHELX_file) : base + ".hkl";
    // The first setting is searched on the list already in memory, without a report, before a
    // transformation touches it.
    search_SPGR("no_out");
    symbols[0] = trim_right(space_group_state.space_group_symbol);
    calcul_global_Rint("", mode);
    R[0] = t.Rint_result;
    // Both passes use the same matrix, and the second one works on the result of the first: abc
    // becomes cab, and cab becomes bca. Changing the start state or skipping a pass would make the
    // labels wrong.
    for (int s = 1; s < 3; ++s) {
        auto& tr = transformation_state;
        // Rows give the new axes as c, a, b. It is a cyclic permutation with determinant +1, so
        // indices stay whole numbers and the handedness is kept.
        tr.Mat = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
        tr.Mat_det = 1.0f;
        tr.Mat_integer = true;
        write_screen_and_log("    >>> Matrix transformation : c a b");
        transf_cell_parameters();
        // The transformed file is named after the file it is made from.
        reflection_file_names.HKL_SHELX_file_name = a.HKL_SHELX_file;
        reflection_file_names.HKL_file_name = a.HKL_SHELX_file;
        transf_HKl_file();
        std::string source = trim_right(a.HKL_SHELX_file);
        auto dot = source.rfind('.');
        a.HKL_file = (dot == std::string::npos ? std::string() : source.substr(0, dot)) + "_trans.HKL";
        // Remembered because the winning setting is copied from this file at the end.
        files[s] = a.HKL_file;
        // The list in memory still belongs to the previous setting, so its read and sorted flags
        // are cleared before the new file is loaded.
        a.HKL_already_read = false;
        a.sorted_by_theta = false;
        auto& f = hkl_file_state;
        // The source may have been of another format, but the transformed file is a plain HKL
        // list, so kind_HKL must be the one flag left set among these.
        f.kind_CIF = f.kind_RAW = f.kind_M91 = f.kind_M95 = f.kind_INT = f.kind_COL = false;
        f.kind_HKL = true;
        READ_AND_SORT_HKL("sort", mode);
        t.spgr_crystal_system = "TETRA";
        t.spgr_get = true;
        search_SPGR(mode);
        symbols[s] = trim_right(space_group_state.space_group_symbol);
        calcul_global_Rint("", mode);
        R[s] = t.Rint_result;
    }
    for (int s = 0; s < 3; ++s)
        write_screen_and_log(rt::format("(8X,A,A,F6.2,A)", labels[s], " setting : Rint = ", R[s], "   [") + symbols[s] + "]");
    write_screen_and_log("");
    int k = 0;
    if (R[1] < R[0]) k = 1;
    if (R[2] < std::min(R[0], R[1])) k = 2;
    // One setting that is clearly worse than the best is enough here, unlike the monoclinic
    // search, which compares against both others. With R = 5.0, 5.2, 15.0 and a ratio of 0.2, the
    // third value alone makes the condition true.
    bool any_exceeds = false;
    for (int j = 0; j < 3; ++j)
        // a zero Rint would divide by zero in the ratio test
        if (j != k && (R[k] > 0.0f ? std::fabs(R[j] - R[k]) / R[k] > t.tetra_ratio_Rint : R[j] > 0.0f))
            any_exceeds = true;
    if (any_exceeds) {
        // The tested groups have their fourfold axis along c of each setting: the initial c,
        // b and a axes in turn.
        const char* axis[3] = {"c", "b", "a"};
        std::string target = base + "_" + labels[k] + ".hkl";
        write_screen_and_log(std::string("     >> Probable tetragonal axis : ") + axis[k] + " (setting = " + labels[k] + ")");
        write_screen_and_log("     >> HKL file : " + target);
        write_screen_and_log("");
        std::error_code ec;
        // An existing target is overwritten. Passing the error code makes a failed copy give a
        // message instead of an exception.
        std::filesystem::copy_file(trim_right(files[k]), target, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) hkl_message("   >>> Error writing the " + target + " file <<<");
    } else {
        write_screen_and_log(rt::format("(A,F5.2,A)", "   >> No obvious preferential tetragonal axis !! [criteria : ",
                                        t.tetra_ratio_Rint, "]"));
    }
}

}  // namespace tavrex
