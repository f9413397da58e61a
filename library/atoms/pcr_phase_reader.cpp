/*
 * Reads the cell, space group and atom list of one phase from the lines of a PCR file. The phase
 * count is found first, then the title line of each phase, and these titles bound the range of
 * lines searched for the chosen phase. Within that range each item is located by its own header or
 * marker. The space group has to be set before the atoms, because site multiplicities are computed
 * from it.
 */
#include "atoms/pcr_phase_reader.h"

#include <algorithm>

#include "atoms/cfl_items.h"
#include "atoms/cfl_structure.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace odx {

namespace pcr_detail {

std::string Work_Copy(const std::string& line) { return ftext::fit(ftext::skip_blanks(line), 132); }

namespace {

bool comment_or_blank(const std::string& w) { return w.empty() || w[0] == '!'; }

// Both arrays are zeroed on each call, so a field the text does not supply reads as 0 and nothing
// remains from an earlier line; n tells how many numbers were found.
void numbers_of(std::string_view text, std::vector<float>& v, std::vector<int>& iv, int& n) {
    v.assign(30, 0.0f);
    iv.assign(30, 0);
    GETNUM(text, v, iv, n);
}

}  // namespace

int Number_Of_Phases(std::span<const std::string> lines, int n_lines) {
    n_lines = std::min<int>(n_lines, static_cast<int>(lines.size()));
    if (n_lines < 1) return 0;
    bool multi = false;
    for (int i = 1; i <= n_lines && !multi; ++i) {
        const std::string w = Work_Copy(lines[static_cast<std::size_t>(i - 1)]);
        // The work copy is blank-padded: "NPATT" at the end of a line is followed by a blank.
        if (!comment_or_blank(w) && (w + ' ').find("NPATT ") != std::string::npos) multi = true;
    }
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    if (multi) {
        // Stops one line early because the line after the header is read; with i counted from 1,
        // index i is that next line.
        for (int i = 1; i < n_lines; ++i) {
            const std::string w = Work_Copy(lines[static_cast<std::size_t>(i - 1)]);
            if (w.rfind("!Nph", 0) != 0) continue;
            numbers_of(Work_Copy(lines[static_cast<std::size_t>(i)]), v, iv, n);
            if (n >= 2) return std::max(iv[0], 0);
        }
        return 0;
    }
    if (n_lines < 2) return 0;
    for (int i = 2; i <= n_lines; ++i) {
        const std::string w = Work_Copy(lines[static_cast<std::size_t>(i - 1)]);
        if (comment_or_blank(w)) continue;
        numbers_of(w, v, iv, n);
        if (n >= 4) return std::max(iv[2], 0);
    }
    return 0;
}

// Alternates between two states: look for a "Data for PHASE" line, then take the next line that is
// not a comment as the title. A blank line counts as a title too. The result is shorter than nph
// when the markers run out, which the caller checks.
std::vector<int> Phase_Title_Lines(std::span<const std::string> lines, int n_lines, int nph) {
    std::vector<int> starts;
    n_lines = std::min<int>(n_lines, static_cast<int>(lines.size()));
    bool searching = true;
    for (int i = 1; i <= n_lines && static_cast<int>(starts.size()) < nph; ++i) {
        const std::string w = Work_Copy(lines[static_cast<std::size_t>(i - 1)]);
        if (searching) {
            if (w.find("Data for PHASE") != std::string::npos) searching = false;
        } else if (w.empty() || w[0] != '!') {  // w[0] of an empty word would read past it
            starts.push_back(i);
            searching = true;
        }
    }
    return starts;
}

}  // namespace pcr_detail

namespace {

bool data_line(const std::string& w) { return !w.empty() && w[0] != '!'; }

// Text cut at a "#" standing in position 2 or later.
std::string cut_hash(const std::string& w) {
    // A "#" in the first position does not cut, so such a line is kept whole.
    const std::size_t h = w.find('#');
    return h != std::string::npos && h >= 1 ? w.substr(0, h) : w;
}

}  // namespace

void Read_PCR_Phase_Structure(std::span<const std::string> lines, int n_lines, Cell_Type& cell,
                              Space_Group_Type& spg, Atom_List_Type& atoms, std::optional<char> Frame_Letter,
                              std::optional<int> Phase_Number) {
    using pcr_detail::Work_Copy;
    // Atoms and space group are reset before any check, so they hold nothing old after an error;
    // the cell is not reset.
    atoms = Atom_List_Type{};
    Init_SpaceGroup(spg);
    n_lines = std::min<int>(n_lines, static_cast<int>(lines.size()));
    const int nph = pcr_detail::Number_Of_Phases(lines, n_lines);
    if (nph < 1) {
        Set_File_Input_Error(pcr_detail::No_Phase_Message);
        return;
    }
    const std::vector<int> titles = pcr_detail::Phase_Title_Lines(lines, n_lines, nph);
    if (static_cast<int>(titles.size()) < nph) {
        Set_File_Input_Error(pcr_detail::Locating_Message);
        return;
    }
    std::vector<int>& table = Phase_Start_Table;
    table.assign(static_cast<std::size_t>(std::max(nph + 1, 21)), n_lines);
    table[0] = 1;
    for (std::size_t k = 0; k < titles.size(); ++k) table[k] = titles[k];
    const int p = Phase_Number.value_or(1);
    // A phase number outside the table leaves only the last line to search.
    int first = n_lines, last = n_lines;
    if (p >= 1 && p < static_cast<int>(table.size())) {
        first = table[static_cast<std::size_t>(p - 1)];
        last = table[static_cast<std::size_t>(p)];
    }
    auto stored = [&](int i) -> const std::string& { return lines[static_cast<std::size_t>(i - 1)]; };
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    auto numbers = [&](std::string_view text) {
        v.assign(30, 0.0f);
        iv.assign(30, 0);
        GETNUM(text, v, iv, n);
    };

    // Cell: without its header or a value line below it the cell is left as it is.
    for (int i = first; i <= last; ++i) {
        const std::string& s = stored(i);
        if (s.find("alpha") == std::string::npos || s.find("gamma") == std::string::npos) continue;
        if (i >= last) break;
        for (int j = i + 1; j <= last; ++j) {
            const std::string w = Work_Copy(stored(j));
            if (!data_line(w)) continue;
            numbers(cut_hash(w));
            // Exactly six numbers are required, three lengths and three angles, counted after any
            // "#" remark is cut off.
            if (n != 6) {
                Set_File_Input_Error(" => Problems reading Cell Parameters on PCR file ", j);
                return;
            }
            // A failure of the cell's construction stays in the cell module's error state.
            Define_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, Frame_Letter);
            break;
        }
        break;
    }

    // Space group: without its line the group keeps its initial state. A failure of the
    // symbol stays in the symmetry module's error state.
    for (int i = first; i <= last; ++i) {
        const std::string w = Work_Copy(stored(i));
        if (!data_line(w)) continue;
        // The marker is sought in the stored line, not in the work copy, which is cut to 132
        // characters; the symbol is the text before it.
        const std::size_t p_sp = stored(i).find("<--Space");
        if (p_sp == std::string::npos) continue;
        const std::string symbol = ftext::fit(ftext::skip_blanks(std::string_view(stored(i)).substr(0, p_sp)), 20);
        if (symbol.empty()) {
            Set_File_Input_Error(" => Problems reading Space group on PCR file ", i);
            return;
        }
        Set_SpaceGroup(symbol, spg);
        break;
    }

    // Number of atoms
    int nat = 0;
    for (int i = first; i <= last; ++i) {
        if (Work_Copy(stored(i)).rfind("!Nat", 0) != 0) continue;
        for (int j = i + 1; j <= last; ++j) {
            const std::string w = Work_Copy(stored(j));
            if (!data_line(w)) continue;
            // Only the first five characters are read, and the first number in them is the count:
            // "12  0  0" gives 12.
            numbers(w.substr(0, std::min<std::size_t>(5, w.size())));
            if (n >= 1) nat = iv[0];
            break;
        }
        break;
    }
    // No atoms is not an error: the list stays empty and the cell and group are kept.
    if (nat < 1) return;
    Allocate_Atom_List(nat, atoms);

    int header = 0;
    for (int i = first; i <= last; ++i) {
        const std::string w = Work_Copy(stored(i));
        if (w.find("!Atom") != std::string::npos && w.find("Typ") != std::string::npos) {
            header = i;
            break;
        }
    }
    if (header == 0 || header >= last) return;
    int k = 0;
    bool skip = false;
    for (int i = header + 1; i <= last; ++i) {
        std::string w = Work_Copy(stored(i));
        if (!data_line(w)) continue;
        // An atom takes two data lines, and this drops the second one. Comments and blank lines do
        // not count, as they are passed over before this test.
        if (skip) {
            skip = false;
            continue;
        }
        w = cut_hash(w);
        ++k;
        Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(k - 1)];
        std::string word;
        // Each call takes the leading word off w, so after the label and the species only the
        // numeric fields remain for the count below.
        Cut_First_Word(w, nullptr, &word, nullptr);
        a.Label = ftext::fit(word, 20);
        Cut_First_Word(w, nullptr, &word, nullptr);
        // A charge after the element (O-2, O2-) is not part of the chemical symbol: "O2" is
        // no element, the engine's form-factor and scattering-length tables have no such
        // species, and a control file written with it would not run.
        a.Chem_Symbol = cfl_detail::Chem_Symbol_From_Species(word);
        numbers(w);
        if (n >= 5) {
            a.Coords = {v[0], v[1], v[2]};
            a.Mult = Site_Multiplicity(a.Coords, spg);
            a.Biso = v[3];
            a.Occ = v[4];
            a.Thermal_Kind = "isotr";
            a.Aniso_Kind = "beta";
            // This is the eighth number after the species; on a shorter line it reads as 0 and the
            // atom stays isotropic.
            if (iv[7] == 2) {
                a.Thermal_Kind = "aniso";
                if (i + 2 <= n_lines) {
                    // The six values come from the second line below the atom, counted in file
                    // lines, comments included. This call overwrites v, so the coordinates, Biso
                    // and occupancy have to be stored before it.
                    numbers(stored(i + 2));
                    for (std::size_t m = 0; m < 6; ++m) a.U[m] = v[m];
                }
            }
            if (k == nat) break;
        } else {
            // Gives the slot back for the next atom. A row of six anisotropic values also ends
            // here: two are taken as words, four numbers remain, and the line below it is then
            // skipped like that of an atom.
            --k;
        }
        skip = true;
    }
}

}  // namespace odx
