// The space-group search: the good reflections, the settings of the crystal system tested
// for their absences, the ranking, and the result listing and info window that report it.
#include <cstdlib>
#include <fstream>
#include <numeric>

#include "cell/cell_type.h"
#include "gui/kit.h"
#include "math/degree_trigonometry.h"
#include "math/index_sort.h"
#include "messages/messages.h"
#include "reflections/reflection_generation.h"
#include "reflections/reflection_records.h"
#include "runtime/format.h"
#include "spacefind/spacefind.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace spacefind {

namespace {

namespace ft = odx::ftext;

// Tests the settings of one crystal system against measured reflections and ranks those whose
// systematic absences agree with them. Search_Space_Groups checks the shared Search_Settings,
// loads Reflection_Set, marks the good reflections and drops a setting as soon as a good
// reflection above the threshold falls where that setting demands absence. The survivors go to
// Candidate_List, ordered by confirmed absences for a single crystal or by how few peaks they
// predict for a powder. Report writes to the info window and the .spg listing as the search
// proceeds, so the order of the blocks is the order of the output.
const std::string Dashes = "   " + std::string(71, '-') + " ";
// 5 + 69 = 74 characters, the width of a table row: 10 for the number, 19 blanks, 12 for the
// symbol, 10 blanks, 15 for the Hall symbol and 8 for the figure.
const std::string Rule = "     " + std::string(69, '-');

const std::vector<std::string>& banner() {
    static const std::vector<std::string> b = {
        Dashes,
        "     PROGRAM SPACEFIND: attempt to select the possible space groups from",
        "                          an experimental Powder Diffraction Pattern",
        "                          or a single crystal list of structure factors",
        Dashes,
        "     Author: the Korvane suite developers (version 0.01, based on Ordanex)",
        Dashes,
    };
    return b;
}

// Both outputs, or one.
struct Report {
    std::ofstream listing;
    void both(const std::string& line, std::optional<int> mode = std::nullopt) {
        odx::Info_Window_Write(line, mode);
        listing << line << '\n';
    }
    void info(const std::string& line, std::optional<int> mode = std::nullopt) { odx::Info_Window_Write(line, mode); }
    void file(const std::string& line) { listing << line << '\n'; }
};

// Rows count from 1, the table from 0. The centring letter keeps its case and the rest is lowered,
// so P 1 21/C 1 becomes P 1 21/c 1. The padding also guarantees a first character, which the
// search reads as the centring letter.
std::string table_symbol(int row) {
    const odx::SpaceGroup_Setting_Record& r = odx::SpaceGroup_Settings_Table[row - 1];
    const std::string hm = ft::pad(ft::skip_blanks(r.HM), 12);
    return hm.substr(0, 1) + odx::Lower_Case(hm.substr(1));
}

std::string table_hall(int row) { return ft::pad(odx::SpaceGroup_Settings_Table[row - 1].Hall, 15); }

// Goes through the Hall symbol because it fixes the axes and origin of this particular setting.
// Success is read from a global flag, so nothing that touches symmetry may come between the two
// lines.
bool build_group(int row, odx::Space_Group_Type& g) {
    odx::Set_SpaceGroup(ft::trimmed(table_hall(row)), g, {}, 0, "", "y");
    return !odx::Symmetry_Error_Flag;
}

}  // namespace

// Gives the first and last table row of a system, counted from 1 and both included. Only the six
// upper-case letters are known; for another one the outputs stay untouched and the result is
// false.
bool System_Rows(char system, int& first, int& last, std::string& name) {
    switch (system) {
        case 'M': first = 15, last = 162, name = "Monoclinic"; break;
        case 'O': first = 163, last = 409, name = "Orthorhombic"; break;
        case 'T': first = 410, last = 494, name = "Tetragonal"; break;
        case 'R': first = 495, last = 526, name = "Trigonal"; break;
        case 'H': first = 527, last = 553, name = "Hexagonal"; break;
        case 'C': first = 554, last = 612, name = "Cubic"; break;
        default: return false;
    }
    name = ft::pad(name, 12);
    return true;
}

void Search_Space_Groups() {
    Search_Settings_Type& s = Search_Settings;
    int first = 0, last = 0;
    std::string system_name;
    if (!System_Rows(s.Crystal_System, first, last, system_name)) {
        odx::Show_Error("Please, choose the crystallographic system!");
        return;
    }
    // The wavelength divides the sine in the powder ranking below, so zero has to be stopped here.
    if (s.Powder && s.Wavelength <= 0.0f) {
        odx::Show_Error("Please, give the wavelength of the powder pattern!");
        return;
    }
    if (!s.Is_CIF && s.Reflection_File.find('.') == std::string::npos) s.Reflection_File += ".hkl";
    std::ifstream in(s.Reflection_File);
    if (!in) {
        odx::Show_Error("Sorry, not found the reflection file " + s.Reflection_File);
        return;
    }
    Report out;
    // Opening empties an earlier listing of the same job code. It comes after the checks above, so
    // a run refused by them leaves the old listing as it was.
    out.listing.open(ft::trimmed(s.Job_Code) + ".spg", std::ios::trunc);
    if (!Read_Reflection_File(in, s.Reflection_File)) return;
    in.close();
    Reflection_Set_Type& r = Reflection_Set;

    // Block 1.
    out.info("    ", 1);
    // The listing keeps the banner's 75 characters; the info window drops the trailing blanks.
    for (const std::string& b : banner()) {
        out.info(b);
        out.file(ft::pad(b, 75));
    }
    out.both("    ");
    out.both("   Conditions: ");
    out.both("                Input hkl-file      : " + ft::trimmed(s.Reflection_File));
    out.both("                Crystal System      : " + system_name);
    out.both(std::string("                Check centred cells?: ") + (s.Check_Centred ? "Y" : "N"));
    if (s.Powder) {
        out.both("                Maximum angle       : " + rt::format("(f8.4)", s.Max_Angle));
        out.both("                Number of FWHMs     : " + rt::format("(f8.4)", s.FWHM_Factor));
    }
    out.both("                Threshold in %      : " + rt::format("(f8.2)", s.Threshold_Percent));
    out.both("    ");
    out.both(" => Title of the hkl file: " + ft::trimmed(s.Title));
    out.info("    ");
    out.file("");
    out.file(" => List of read reflections:");
    out.file("");

    // Block 2: the good reflections.
    int good = 0;
    if (s.Powder) {
        out.file("       h   k   l   Intensity       Sigma      2theta       FWHM  Good?");
        // The first peak has no left neighbour for the distance test below, so it is accepted
        // without one.
        if (r.Count > 0) {
            r.Good[0] = 1;
            good = 1;
        }
        for (int j = 0; j < r.Count - 1; ++j) {
            if (j > 0) {
                // A peak is good when both neighbours lie further away than the mean width of the
                // three times the factor. With widths of 0.08 and a factor of 1.5 the gap must
                // exceed 0.24 x 1.5 / 3 = 0.12 degrees on each side.
                const float w = (r.FWHM[j - 1] + r.FWHM[j] + r.FWHM[j + 1]) * s.FWHM_Factor / 3.0f;
                if (r.Two_Theta[j] - w > r.Two_Theta[j - 1] && r.Two_Theta[j + 1] - w > r.Two_Theta[j]) {
                    r.Good[j] = 1;
                    ++good;
                }
            }
            out.file("    " + rt::format("(3i4,4f12.4,i4)", r.HKL[j][0], r.HKL[j][1], r.HKL[j][2], r.Intensity[j],
                                          r.Sigma[j], r.Two_Theta[j], r.FWHM[j], static_cast<int>(r.Good[j])));
        }
    } else {
        out.file("       h   k   l   Intensity       Sigma    Goodness(1: good) ");
        for (int j = 0; j < r.Count; ++j) {
            // The comparison is strict, so a terminator 0 0 0 with zero intensity and sigma is not
            // good. At 3 sigma, an intensity of 10 with sigma 10 fails against 30.
            if (r.Intensity[j] > s.N_Sigma * r.Sigma[j]) {
                r.Good[j] = 1;
                ++good;
            }
            out.file("    " + rt::format("(3i4,2f12.4,i4)", r.HKL[j][0], r.HKL[j][1], r.HKL[j][2], r.Intensity[j],
                                          r.Sigma[j], static_cast<int>(r.Good[j])));
        }
    }
    if (good < 5) {
        // std::exit does not destroy local objects, so the listing must be closed by hand or its
        // last lines could be lost.
        out.listing.close();
        const std::string second = s.Powder ? "... diminish de value of DFW, now DFW= " + rt::format("(f8.4)", s.FWHM_Factor)
                                            : std::string("Humm..., re-measure your crystal! ");
        odx::Ask_Stop_Question("Too few GOOD reflections! \r\n" + second);
        gui::WindowClose();
        std::exit(0);
    }
    // A percentage of the strongest intensity: 1 % of 1000 gives 10.
    const float threshold = r.Max_Intensity * 0.01f * s.Threshold_Percent;

    // The settings of the system.
    std::vector<Candidate>& candidates = Candidate_List;
    // The list outlives a run, and leftovers would make the duplicate test below skip groups.
    candidates.clear();
    odx::Space_Group_Type g;
    for (int row = first; row <= last; ++row) {
        const int number = odx::SpaceGroup_Settings_Table[row - 1].NumSpg;
        bool listed = false;
        // One accepted setting per group number is enough. While the earlier settings of a group
        // have been rejected, its later ones still get their turn.
        for (const Candidate& c : candidates)
            listed = listed || odx::SpaceGroup_Settings_Table[c.Row - 1].NumSpg == number;
        if (listed) continue;
        if (!s.Check_Centred && table_symbol(row)[0] != 'P') continue;
        if (!build_group(row, g)) continue;
        int absences = 0;
        bool rejected = false;
        for (int j = 0; j < r.Count && !rejected; ++j) {
            // An overlapped powder peak cannot be assigned to one reflection, so it says nothing
            // about absences.
            if (s.Powder && !r.Good[j]) continue;
            if (!odx::Is_Absent_Reflection(r.HKL[j], g)) continue;
            // An intensity at the threshold neither counts nor rejects.
            const float i = r.Intensity[j];
            if (i == threshold) continue;
            // One strong good reflection at a forbidden place rules the setting out. A reflection
            // that is not good counts as a confirmed absence even above the threshold.
            if (r.Good[j] && i > threshold) rejected = true;
            else ++absences;
        }
        if (!rejected) candidates.push_back({row, absences, 0});
    }

    // Block 3.
    out.info("   ");
    out.file("");
    out.both(" => Number of good reflections  : " + rt::format("(i5)", good));
    out.both("    Maximum intensity           : " + rt::format("(f12.4)", r.Max_Intensity));
    out.both("    Minimum (for observed)      : " + rt::format("(f12.4)", threshold));
    // This is the size of the row range, including rows the loop skipped: 162 - 15 + 1 = 148 for
    // monoclinic.
    out.both("    Number of Space Group tested: " + rt::format("(i3)", last - first + 1));
    out.info("   ");

    // Block 4: the ranking.
    const int n = static_cast<int>(candidates.size());
    std::vector<int> keys(n), order(n);
    std::vector<Candidate> ranked;
    if (s.Powder) {
        odx::Cell_Type cell;
        odx::Define_Cell(s.Cell_Lengths, s.Cell_Angles, cell);
        // The limit is sin(theta)/lambda, hence half of the 2theta maximum: 90 degrees at 1.5406
        // gives 0.7071 / 1.5406 = 0.459.
        const float smax = odx::Sin_Deg_sp(s.Max_Angle / 2.0f) / s.Wavelength;
        for (Candidate& c : candidates) {
            build_group(c.Row, g);
            const int size = odx::Estimate_Reflection_Count(smax + 0.1f, cell.volume, std::nullopt, g.Multip);
            std::vector<odx::Reflection_Type> list(static_cast<std::size_t>(std::max(size, 1)));
            int count = 0;
            odx::Unique_Reflections(cell, g, true, 0.01f, smax, "s", count, list);
            // Neighbours closer than 0.0001 in S fall on one peak, so S values 0.2000, 0.2000 and
            // 0.2500 make two. Starting at 1 also keeps the merit's divisor from being zero.
            int peaks = 1;
            for (int j = 1; j < count; ++j)
                if (list[j].S - list[j - 1].S >= 0.0001f) ++peaks;
            c.Peak_Count = peaks;
        }
        for (int j = 0; j < n; ++j) keys[j] = candidates[j].Peak_Count;
        if (n > 0) odx::SORT_Int(keys, n, order);
        // Fewest predicted peaks first, since a group that explains the pattern with fewer peaks
        // is the more specific one. The absences below are walked backwards to put the largest
        // count first.
        for (int j = 0; j < n; ++j) ranked.push_back(candidates[order[j]]);
    } else {
        for (int j = 0; j < n; ++j) keys[j] = candidates[j].Absence_Count;
        if (n > 0) odx::SORT_Int(keys, n, order);
        for (int j = n - 1; j >= 0; --j) ranked.push_back(candidates[order[j]]);
    }
    int most_peaks = 0;
    for (const Candidate& c : candidates) most_peaks = std::max(most_peaks, c.Peak_Count);
    out.file("");
    out.both(" => LIST OF POSSIBLE SPACE GROUPS, a total of " + rt::format("(i3)", n) + " groups are possible");
    out.both(Rule);
    const std::string header = s.Powder ? "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit"
                                        : "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences";
    out.info(header);
    out.file(ft::pad(header, 74));
    out.both(Rule);
    for (const Candidate& c : ranked) {
        std::string row = rt::format("(i10)", odx::SpaceGroup_Settings_Table[c.Row - 1].NumSpg) + std::string(19, ' ') +
                          table_symbol(c.Row) + std::string(10, ' ') + table_hall(c.Row);
        // The merit is relative to the candidate with the most peaks, which gets 1.00; one
        // predicting 20 peaks against 40 gets 2.00.
        if (s.Powder) row += rt::format("(f8.2)", static_cast<float>(most_peaks) / static_cast<float>(c.Peak_Count));
        else row += rt::format("(i8)", c.Absence_Count);
        out.both(row);
    }
    out.listing.close();
}

}  // namespace spacefind
