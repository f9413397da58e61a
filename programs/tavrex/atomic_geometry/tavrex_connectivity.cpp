/*
 * Lists the neighbours, distances and angles of atoms for the CONN keyword.
 * identify_connectivity_keyword turns the words into conn_request, and run_connectivity_keyword
 * checks the data and starts calcul_connectivity_atom. With SHAPE or VOL, calcul_connect searches
 * the neighbours itself, centre by centre. Otherwise the library, calc_PDB and the bond-valence
 * routine write their sections in that order to valsum.out, and filter_all or filter_atom read the
 * text back and print what was asked for. The filters find their data by heading texts and fixed
 * columns, so a change in the layout of the listing has to be followed there.
 */
#include "tavrex/atomic_geometry/tavrex_connectivity.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "bondvalence/bond_valence.h"
#include "cell/cell_conversions.h"
#include "geometry/geometry_state.h"
#include "geometry/restraints_file.h"
#include "geometry3d/math3d.h"
#include "geometry3d/planes_polyhedra.h"
#include "math/index_sort.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/orbits.h"
#include "spacegroups/symmetry_operators.h"
#include "text/string_utilities.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/cif_output/tavrex_connectivity_cif.h"
#include "tavrex/atomic_geometry/tavrex_distances.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace tavrex {

namespace {

constexpr int valsum_unit = 55;
constexpr int shape_unit = 22;
// Limit for one block of distances or one bond table. too_many_distances spells out 1000 in its
// message, so the two change together.
constexpr std::size_t max_block_distances = 1000;

bool is_conn(const std::string& k) { return k == "CONN" || k == "CONNECT" || k == "CONNECTIVITY"; }

void blank() { write_screen_and_log(""); }

// Cuts or fills to exactly the given width, which the fixed-column rows rely on: width 4 turns
// "O1" into "O1" and two blanks, and "TI1_12" into "TI1_".
std::string padded(const std::string& text, std::size_t width) {
    std::string t = text.substr(0, std::min(width, text.size()));
    t.resize(width, ' ');
    return t;
}

// Columns first..last (1-based) of a line, blank-padded.
std::string columns(const std::string& line, std::size_t first, std::size_t last) {
    // Padding up to the last column first keeps substr in range on short lines: columns 2 to 5 of
    // "abc" give "bc" and two blanks.
    return padded(line, last).substr(first - 1, last - first + 1);
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
bool ten_dashes(const std::string& line) { return starts_with(adjust_left(line), std::string(10, '-')); }

// The value of the caller is left untouched on failure. Blank text is refused before the list
// reader sees it.
bool read_float(const std::string& text, float& value) {
    std::string t = trim_right(adjust_left(text));
    if (t.empty()) return false;
    float v = 0.0f;
    if (!rt::read_list_from(t, v).ok()) return false;
    value = v;
    return true;
}

// Label after the first ":" of a block head, 8 characters.
std::string label_after_colon(const std::string& line) {
    auto p = line.find(':');
    if (p == std::string::npos) return "";
    std::string rest = adjust_left(line.substr(p + 1));
    // The label ends at the first blank or after 8 characters. Without a blank, find returns npos
    // and min settles on 8.
    return trim_right(rest.substr(0, std::min<std::size_t>(8, rest.find(' '))));
}

void too_many_distances() {
    blank();
    write_screen_and_log(" !! Number of calculated distances too large (max=1000).");
    write_screen_and_log("    Try remove H atoms in the distances calculation (\"no_H\" argument) ?");
    blank();
}

// The lines of valsum.out, read once; the filters walk them with an index.
std::vector<std::string> read_listing() {
    // A listing that cannot be opened gives no lines, and the filters then print nothing. The
    // channel is left open after the last record, because close_listing decides whether the file
    // is kept or deleted as it closes.
    std::vector<std::string> lines;
    if (!rt::open_read(valsum_unit, "valsum.out").ok()) return lines;
    std::string line;
    while (rt::read_record(valsum_unit, line).ok()) lines.push_back(line.substr(0, std::min<std::size_t>(256, line.size())));
    return lines;
}

void close_listing() {
    if (keep_valsum_out)
        rt::close(valsum_unit);
    else
        // "del valsum.out" is a command of the Windows interpreter: here the file is removed
        // as it is closed, with no command interpreter.
        rt::close_delete(valsum_unit);
}

// Columns 26 to 31 hold the label of the second atom. Both tests compare the beginning of that
// label with the case as stored, so NO_O drops O1 and O12 alike, and ONLY_TI keeps TI1 and TI2.
bool second_label_excluded(const std::string& line) {
    const auto& r = conn_request;
    std::string second = adjust_left(columns(line, 26, 31));
    if (r.no_species && starts_with(second, trim_right(r.excluded_species))) return true;
    if (r.only_species && !starts_with(second, trim_right(r.species))) return true;
    return false;
}

bool is_distance_line(const std::string& line) { return columns(line, 16, 16) == "("; }

// "( O1   )-( TI1  )-( O1   ): 90.0000" is the angle at TI1.
bool angle_at(const std::string& line, const std::string& label) {
    const std::string t = adjust_left(line);
    // The middle label stands between the two ")-(" separators; a line with fewer than two of them
    // is not an angle. The labels are compared without regard to case.
    if (t.empty() || t[0] != '(') return false;
    auto a = t.find(")-(");
    if (a == std::string::npos) return false;
    auto b = t.find(")-(", a + 3);
    if (b == std::string::npos) return false;
    return odx::Upper_Case(trim_right(adjust_left(t.substr(a + 3, b - a - 3)))) == odx::Upper_Case(trim_right(label));
}

// The full form copies the listing from the start line on, drops its blank lines and puts its own
// around the headings. The condensed form makes two passes, distances first and angles second, so
// that in the CIF the rows of one loop are not mixed with those of the other.
void filter_all(const std::vector<std::string>& lines, std::size_t start) {
    const auto& r = conn_request;
    if (!r.condensed) {
        bool previous_empty = false;
        for (std::size_t i = start; i < lines.size(); ++i) {
            const std::string l = trim_right(lines[i]);
            if (l.empty()) {
                // Remembered for the next line that is not blank: a dashed rule gets a blank line
                // in front only if the listing had one there.
                previous_empty = true;
                continue;
            }
            if (l.find("Orig. extr. p.equiv.") != std::string::npos) {
                blank();
                write_screen_and_log(l);
                blank();
            } else if (previous_empty && l.find(std::string(15, '-')) != std::string::npos) {
                blank();
                write_screen_and_log(l);
            } else if (l.find("Bond type:") != std::string::npos) {
                blank();
                write_screen_and_log(l);
            } else {
                write_screen_and_log(l);
            }
            previous_empty = false;
        }
        return;
    }
    bool heading = false;
    for (std::size_t i = start; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // The distance rows end where the section written by calc_PDB begins.
        if (starts_with(l, "  {--- BONDS DISTRIBUTIONS") || starts_with(l, "{--- BONDS DISTRIBUTIONS")) break;
        // The first such heading writes the title and the CIF loop header; later ones are skipped,
        // so the rows of all atoms follow under one header.
        if (starts_with(adjust_left(l), "Distances less than")) {
            if (!heading) {
                blank();
                write_screen_and_log("    ..... Interatomic distances .....");
                blank();
                heading = true;
                if (keyword_ACTA) write_CIF_file("DIST");
            }
            continue;
        }
        // A closing bracket in column 32 followed by a colon marks a distance row. Columns 16 to
        // 45 hold the two labels and the value, which is the part that is printed.
        if (columns(l, 32, 33) == "):" && !second_label_excluded(l)) {
            write_screen_and_log("    " + trim_right(columns(l, 16, 45)));
            if (keyword_ACTA) write_CIF_distance_line(l);
        }
    }
    heading = false;
    bool block_open = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.find("-  Angles around atom:") != std::string::npos && !heading) {
            blank();
            write_screen_and_log("    ..... Interatomic angles .....");
            blank();
            heading = true;
            if (keyword_ACTA) write_CIF_file("ANG");
        }
        // A column heading arms the flag, and the first row after it with brackets in columns 5,
        // 14 and 23 is printed and disarms it. One angle row per heading therefore comes through,
        // and the other lines of the block are passed over.
        if (starts_with(adjust_left(l), "Atm-1")) {
            block_open = true;
            continue;
        }
        if (block_open && columns(l, 5, 5) == "(" && columns(l, 14, 14) == "(" && columns(l, 23, 23) == "(") {
            write_screen_and_log(trim_right(l));
            if (keyword_ACTA) write_CIF_angle_line(l);
            block_open = false;
        }
    }
}

// The distortion is the mean of ((d - mean) / mean) squared: for 1.9 and 2.1 the mean is 2.0, both
// terms are 0.0025, and so is the result. The list must not be empty, because its size is a
// divisor; the caller asks for at least two distances.
void statistics(const std::vector<float>& d) {
    const float n = static_cast<float>(d.size());
    float mean = 0.0f;
    for (float x : d) mean += x;
    mean /= n;
    float distortion = 0.0f;
    for (float x : d) distortion += ((x - mean) / mean) * ((x - mean) / mean);
    distortion /= n;
    blank();
    write_screen_and_log(rt::format("(3X,A,F8.4)", " Mean distance        = ", mean));
    write_screen_and_log(rt::format("(3X,A,I3)", " Number of ligands    = ", static_cast<int>(d.size())));
    write_screen_and_log(rt::format("(3X,A,F8.4)", " Polyedron distorsion = ", distortion));
    blank();
}

// Returns false when the routine must end (too many distances).
bool filter_atom(const std::vector<std::string>& lines, std::size_t start) {
    const auto& r = conn_request;
    const std::string wanted = odx::Upper_Case(trim_right(r.label));
    int block = 0;
    // Angles are listed around the CONN atom and the atoms that ALL_<species> selected.
    auto angles_shown = [&](const std::string& label) {
        const std::string u = odx::Upper_Case(trim_right(label));
        if (u == wanted) return true;
        if (!r.all_species) return false;
        const auto& atoms = atom_list_state.atoms;
        for (std::size_t k = 0; k < atoms.size() && k < r.selected.size(); ++k)
            if (r.selected[k] && odx::Upper_Case(trim_right(atoms[k].label)) == u) return true;
        return false;
    };
    // One bond loop and one angle loop per call in the CIF, in every mode: the
    // condensed distance rows without a bond-loop header would stand in the CIF outside any
    // loop, and an angle-loop header per shown atom would repeat the same loop tags in one
    // data block; either way the CIF would not read back (a corrupted output file).
    bool bond_loop = false, angle_loop = false;
    auto CIF_bond = [&](const std::string& line) {
        if (!keyword_ACTA) return;
        if (!bond_loop) write_CIF_file("DIST");
        bond_loop = true;
        write_CIF_distance_line(line);
    };
    auto CIF_angle_loop = [&] {
        if (keyword_ACTA && !angle_loop) write_CIF_file("ANG");
        angle_loop = true;
    };
    for (std::size_t i = start; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // Both texts are required, so that a heading without an atom does not advance the block
        // number.
        if (l.find("Distances less than") == std::string::npos || l.find("to atom:") == std::string::npos) continue;
        std::string label = label_after_colon(l);
        // Counted before the tests below can skip the block: block n stands for atom n of the list
        // and is looked up as selected[n - 1]. Counting shown blocks alone would shift the flags
        // to other atoms.
        ++block;
        if (r.only_species && !starts_with(label, trim_right(r.species))) continue;
        bool selected = r.all_species && block <= static_cast<int>(r.selected.size()) && r.selected[block - 1];
        if (!(odx::Upper_Case(label) == wanted || selected || r.only_species)) continue;
        write_screen_and_log(trim_right(l));
        // The line under the heading is printed and stepped over here. The loop below stops at ten
        // dashes, so a dashed rule in this place would otherwise end the block before its first
        // distance.
        if (i + 1 < lines.size()) write_screen_and_log(trim_right(lines[++i]));
        if (r.condensed) blank();
        std::vector<float> d;
        int self_lines = 0;
        for (++i; i < lines.size() && !ten_dashes(lines[i]); ++i) {
            const std::string& x = lines[i];
            if (is_distance_line(x)) {
                std::size_t close = std::string::npos;
                std::string area = columns(x, 32, 44);
                auto open = area.find('(');
                // The number lies between the colon and a bracket that may follow it; the
                // bracketed part is not read. A bracket in column 42 is found at position 10 of
                // the area, which makes column 41 the last one read. Without a bracket, reading
                // goes on to column 45.
                std::size_t end = open == std::string::npos ? 45 : 32 + open - 1;
                auto colon = x.find(':');
                float v = 0.0f;
                if (colon == std::string::npos || !read_float(padded(x, 45).substr(colon + 1, end - colon - 1), v)) continue;
                // Rows dropped here do not enter the list, so neither the limit of 1000 nor the
                // mean and the distortion take them into account.
                if (v < r.d_min || second_label_excluded(x)) continue;
                d.push_back(v);
                if (d.size() > max_block_distances) {
                    too_many_distances();
                    return false;
                }
                // Columns 18 to 22 and 27 to 31 hold the two labels; they are equal for a distance
                // between an atom and a symmetry image of itself, such as O1 to O1.
                const bool same = columns(x, 18, 22) == columns(x, 27, 31);
                if (r.condensed) {
                    if (r.self && !same) continue;
                    // The search starts beyond column 32, where the bracket of the second label
                    // closes, and so finds the end of the bracketed part after the number. The
                    // printed text then includes that part.
                    close = x.find(')', 34);
                    std::size_t last = open == std::string::npos || close == std::string::npos ? 45 : close + 1;
                    write_screen_and_log(rt::format("(5X,I3)", static_cast<int>(d.size())) + ". " +
                                         trim_right(columns(x, 16, last)));
                    CIF_bond(x);
                } else if (r.self) {
                    if (same) {
                        write_screen_and_log(trim_right(x));
                        ++self_lines;
                    }
                } else {
                    write_screen_and_log(trim_right(x));
                    CIF_bond(x);
                }
                continue;
            }
            if (r.condensed) continue;
            const std::string t = trim_right(x);
            if (t.find("Orig. extr. p.equiv.") != std::string::npos) {
                blank();
                write_screen_and_log(t);
                if (!r.self) blank();
            } else if (!t.empty() && !r.self) {
                write_screen_and_log(t);
            }
        }
        // A mean needs two distances or more, and it describes the surroundings of a chosen
        // centre, so the SELF and ONLY_ listings go without it.
        if (d.size() >= 2 && self_lines == 0 && !r.self && !r.only_species) statistics(d);
    }
    // Angles around the shown atoms.
    if (r.ang) {
        // The angle blocks are sought in a second walk from the same start line, so the distances
        // of all shown atoms are printed before the first angle.
        for (std::size_t i = start; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            if (l.find("Angles around atom") == std::string::npos) continue;
            std::string label = label_after_colon(l);
            if (!angles_shown(label)) continue;
            blank();
            write_screen_and_log(trim_right(l));
            if (i + 1 < lines.size()) write_screen_and_log(trim_right(lines[++i]));
            if (r.condensed) blank();
            CIF_angle_loop();
            int count = 0;
            bool block_open = false;
            for (++i; i < lines.size() && !ten_dashes(lines[i]); ++i) {
                const std::string t = trim_right(lines[i]);
                // The condensed form keeps the first bracketed row after each "Atm" heading and
                // numbers the rows afresh for each atom.
                if (r.condensed) {
                    if (t.empty()) continue;
                    if (starts_with(adjust_left(t), "Atm")) {
                        block_open = true;
                        continue;
                    }
                    if (block_open && starts_with(adjust_left(t), "(")) {
                        write_screen_and_log(rt::format("(5X,I3)", ++count) + ". " + t);
                        if (keyword_ACTA) write_CIF_angle_line(t);
                        block_open = false;
                    }
                    continue;
                }
                auto p = t.find("d12 =");
                float d12 = 0.0f;
                // An angle line that carries d12 is dropped if this distance is below the minimum,
                // in line with the distance rows. Lines without a readable d12 pass through.
                if (p != std::string::npos && read_float(columns(t, 44, 50), d12) && d12 < r.d_min) continue;
                write_screen_and_log(t);
                // The angle at the block's atom: the line that has it between the other two.
                if (keyword_ACTA && angle_at(t, label)) write_CIF_angle_line(t);
            }
            --i;
        }
    }
    // These three forms end with the distances and angles; a BVS request given with one of them
    // prints no bond-valence section.
    if (r.condensed || r.self || r.only_species) return true;
    // Bond distributions of the central element.
    const std::string element = odx::Upper_Case(trim_right(r.central_element));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("{--- BONDS DISTRIBUTIONS") == std::string::npos) continue;
        blank();
        write_screen_and_log(trim_right(lines[i]));
        blank();
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const std::string& l = lines[j];
            if (l.find("{--- BOND-VALENCE") != std::string::npos) break;
            if (l.find("Bond type:") == std::string::npos) continue;
            // Reads the heading written by calc_PDB: the first species follows the colon up to a
            // blank, the second starts in column 18. calc_PDB lists each pair in both orders, so
            // comparing the first species alone still finds the tables of the central element.
            std::string first = adjust_left(l.substr(l.find(':') + 1));
            first = first.substr(0, first.find(' '));
            std::string second = trim_right(adjust_left(columns(l, 18, 20)));
            if (r.no_species && starts_with(second, trim_right(r.excluded_species))) continue;
            if (odx::Upper_Case(first) != element) continue;
            write_screen_and_log(trim_right(l));
            if (j + 1 < lines.size()) write_screen_and_log(trim_right(lines[++j]));
            std::vector<float> rr;
            for (++j; j < lines.size(); ++j) {
                const std::string t = trim_right(lines[j]);
                // The blank line that ends a table is the one calc_PDB writes in front of the next
                // heading.
                if (t.empty()) {
                    blank();
                    break;
                }
                float n = 0.0f, dist = 0.0f;
                // Lines that do not hold two numbers are passed over without ending the table.
                if (!rt::read_list_from(t, n, dist).ok()) continue;
                if (dist <= r.d_min) continue;
                rr.push_back(dist);
                if (rr.size() > max_block_distances) {
                    too_many_distances();
                    return false;
                }
                write_screen_and_log(t);
            }
            if (rr.empty()) {
                write_screen_and_log(rt::format("(A,F6.2,A,F6.2,A)", "  >> No atomic distance between ", r.d_min, " and ",
                                                r.d_max, " A !"));
            } else {
                // r_eff is the cube root of n divided by the sum of 1/r3, so short distances weigh
                // more than in the plain mean. For 1.9 and 2.1 the sum is 0.2538, and the cube
                // root of 2 / 0.2538 is 1.990, against a mean of 2.0.
                float inv3 = 0.0f, sum = 0.0f;
                for (float x : rr) {
                    inv3 += 1.0f / (x * x * x);
                    sum += x;
                }
                const float n = static_cast<float>(rr.size());
                write_screen_and_log(rt::format("(A,I4)", "  >> n_eff = ", static_cast<int>(rr.size())));
                write_screen_and_log(rt::format("(A,F15.5)", "  >> r_eff = ", std::cbrt(n / inv3)));
                write_screen_and_log(rt::format("(A,F15.5)", "  >> <r>   = ", sum / n));
            }
            blank();
        }
        break;
    }
    if (!r.bvs) return true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("{--- BOND-VALENCE") == std::string::npos) continue;
        write_screen_and_log(trim_right(lines[i]));
        blank();
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            // The block of the CONN atom is copied from its heading to the line with the rms term,
            // which closes it; blocks of other atoms are passed over.
            if (lines[j].find("=> Bond-valence and coordination of atom:") == std::string::npos) continue;
            if (odx::Upper_Case(label_after_colon(lines[j])) != wanted) continue;
            for (; j < lines.size(); ++j) {
                write_screen_and_log(trim_right(lines[j]));
                if (lines[j].find("{r2=<sij-<sij>>rms}") != std::string::npos) break;
            }
            break;
        }
        break;
    }
    return true;
}

// Copies the atom list into the library's own type, with element and charge derived from the
// species text. It also writes to the program's list: a multiplicity still at 0 is computed here
// and kept there for later use.
odx::Atom_List_Type library_atoms(const odx::Space_Group_Type& g) {
    auto& atoms = atom_list_state.atoms;
    odx::Atom_List_Type list;
    odx::Allocate_Atom_List(static_cast<int>(atoms.size()), list);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        auto& a = list.Atoms[i];
        auto& s = atoms[i];
        a.Label = trim_right(s.label);
        a.Chem_Symbol = get_element_from_ion(trim_right(s.typ));
        a.Coords = {s.coord[0], s.coord[1], s.coord[2]};
        a.Coords_Sigma = {0.0f, 0.0f, 0.0f};
        a.Biso = s.Biso;
        if (s.mult == 0) s.mult = odx::Site_Multiplicity(a.Coords, g);
        a.Mult = s.mult;
        // Occupancy is expressed as site multiplicity over the number of general positions: a site
        // of 4 in a group of 8 gives 0.5. It describes a fully occupied site; the occupancy stored
        // with the atom is not used.
        a.Occ = static_cast<float>(a.Mult) / static_cast<float>(g.Multip);
        a.Charge = static_cast<float>(get_charge_from_ion(trim_right(s.typ)));
    }
    return list;
}

}  // namespace

// A sign inside the text ends the element, so "Fe+3" gives "Fe". A sign at the very end is taken
// to follow one digit, and the last two characters go: "Fe3+" gives "Fe". Text without a sign is
// returned as it is.
std::string get_element_from_ion(const std::string& ion) {
    std::string t = trim_right(ion);
    auto p = t.find('+');
    if (p == std::string::npos) p = t.find('-');
    if (p == std::string::npos) return t;
    if (p + 1 == t.size()) return t.size() >= 2 ? t.substr(0, t.size() - 2) : std::string();
    return t.substr(0, p);
}

int get_charge_from_ion(const std::string& ion) {
    const std::string t = trim_right(ion);
    for (char sign : {'+', '-'}) {
        auto p = t.find(sign);
        if (p == std::string::npos || p < 1) continue;
        auto digit = [&](std::size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : -1; };
        // The place of the sign tells where the digit is. In "O-2" the sign is at 1 and the digit
        // after it; in "Fe3+" it is at 3 and the digit before it. At 2 both forms occur: "O2-" has
        // its digit at 1, while "Fe+3" has a letter there and is read at 3. Without a digit the
        // charge is 0.
        int q = -1;
        if (p == 1) q = digit(2);
        else if (p == 2) q = digit(1) >= 0 ? digit(1) : digit(3);
        else if (p == 3) q = digit(2);
        if (q < 0) return 0;
        return sign == '+' ? q : -q;
    }
    return 0;
}

// Sorts the contacts by pair of species and writes one table per pair. It reads the library's
// shared Coordination_Table and does not fill it, so the distance calculation for the same atom
// list has to come first, as in calcul_connectivity_atom.
void calc_PDB(const odx::Atom_List_Type& atoms, float d_max, int channel) {
    if (debug.debug_level_2) write_debug_trace(2, "calc_PDB");
    if (atoms.N_Atoms < 1) return;
    rt::write_record(channel, "");
    rt::write_record(channel, "  ---------------------------------------------");
    rt::write(channel, "(A,F6.3,A)", "  {--- BONDS DISTRIBUTIONS (UP TO ", d_max, " ) ---}");
    rt::write_record(channel, "  ---------------------------------------------");
    std::vector<std::string> species;
    // Gives for each atom the index of its species, so that the loops below compare integers
    // instead of symbols.
    std::vector<int> of(atoms.N_Atoms, 0);
    for (int i = 0; i < atoms.N_Atoms; ++i) {
        // The species is the 2-character symbol, so a one-letter one keeps its blank.
        const std::string s = padded(odx::Upper_Case(trim_right(atoms.Atoms[i].Chem_Symbol)).substr(0, 2), 2);
        auto it = std::find(species.begin(), species.end(), s);
        if (it == species.end()) {
            // A species beyond the twentieth ends the section with a message, after the title and
            // before any table.
            if (species.size() == 20) {
                rt::write_record(channel, "");
                rt::write_record(channel, "Overflow the number of different species the program can use");
                return;
            }
            species.push_back(s);
            it = species.end() - 1;
        }
        of[i] = static_cast<int>(it - species.begin());
    }
    const auto& t = odx::Coordination_Table;
    const int n = static_cast<int>(species.size());
    std::vector<std::vector<int>> count;
    try {
        count.assign(n, std::vector<int>(n, 0));
    } catch (const std::bad_alloc&) {
        write_alloc_error("bond_spec");
    }
    // The counts serve to skip pairs without a contact. Both orders are raised, so a contact
    // listed for one of the two atoms is enough to have both tables examined. The smaller of the
    // two atom numbers keeps the loop inside the table and inside the species index.
    for (int i = 0; i < std::min(atoms.N_Atoms, t.Atom_Count); ++i)
        for (int j = 0; j < t.Neighbour_Count[i]; ++j) {
            int k = t.Neighbour_Atom(j, i);
            ++count[of[i]][of[k]];
            ++count[of[k]][of[i]];
        }
    for (int u = 0; u < n; ++u)
        for (int v = 0; v < n; ++v) {
            if (count[u][v] == 0) continue;
            std::vector<float> d;
            for (int i = 0; i < std::min(atoms.N_Atoms, t.Atom_Count); ++i) {
                if (of[i] != u) continue;
                for (int j = 0; j < t.Neighbour_Count[i]; ++j) {
                    if (of[t.Neighbour_Atom(j, i)] != v) continue;
                    // Tested before the append: 8000 distances fit, and one more ends the whole
                    // section, not just this table.
                    if (d.size() == 8000) {
                        rt::write(channel, "(A,I6,/)", "Overflow the number of distances the program can handle: ", 8000);
                        return;
                    }
                    d.push_back(t.Neighbour_Distance(j, i));
                }
            }
            std::vector<int> order(d.size());
            // The sort supplies positions, and the values are then gathered in that order. The
            // grouping below needs equal distances side by side.
            if (!d.empty()) odx::SORT_Real(d, static_cast<int>(d.size()), order);
            std::vector<float> sorted(d.size());
            for (std::size_t k = 0; k < d.size(); ++k) sorted[k] = d[static_cast<std::size_t>(order[k])];
            d = std::move(sorted);
            rt::write_record(channel, "");
            // The second species has to start in column 18, where filter_atom reads it: 12
            // characters of text, 2 of the first species and 3 of the separator come before it.
            // This is why the symbols keep their blank.
            rt::write(channel, "(A,I4)", padded(" Bond type: " + species[u] + " - " + species[v] + "      Num: ", 30),
                      static_cast<int>(d.size()));
            rt::write_record(channel, "  Num. Bonds         Distance");
            // Distances within 0.001 of the first one of a group share a row. 1.9500, 1.9505 and
            // 1.9512 give 2 bonds at 1.9500 and 1 at 1.9512, as the third is compared with the
            // first and not with its neighbour. The first one always matches itself, so the loop
            // advances.
            for (std::size_t g = 0; g < d.size();) {
                std::size_t e = g;
                while (e < d.size() && std::fabs(d[e] - d[g]) <= 0.001f) ++e;
                rt::write(channel, "(3X,I3,12X,F12.4)", static_cast<int>(e - g), d[g]);
                g = e;
            }
        }
}

// Lists the surroundings of the atom in conn_request.label by trying the symmetry images of the
// atoms with lattice translations. The points found feed the listing, the CIF rows, the SHAPE file
// and the polyhedron volume. A label that is not found ends the routine before anything is listed
// here.
void calcul_connect() {
    const auto& r = conn_request;
    Position centre{};
    int centre_atom = 0;
    // The centre is looked up as the first label of distance pair 1, which it replaces; with
    // no distance pair typed the list holds no pair 1 to replace.
    auto& pairs = label_requests.dist;
    if (!pairs.empty()) pairs[0][0] = r.label.substr(0, 8);
    if (!get_label_atom_coord(pairs.empty() ? r.label : pairs[0][0], centre, centre_atom)) return;
    if (debug.debug_level_3) write_debug_trace(3, "Atom connectivity");
    // The library cell record is rebuilt from the six parameters before the Cartesian
    // positions: a record left from an earlier cell would give them in another metric.
    create_cell_type();
    const auto& cell = cell_state.crystal_cell;
    auto cart = [&](const Position& p) { return odx::Vector_To_Cartesian("D", {p[0], p[1], p[2]}, cell); };
    const std::string label = trim_right(r.label);
    odx::Vec3 c0 = cart(centre);
    blank();
    write_screen_and_log("  >> Connectivity around : " + label + "     " + rt::format("(3F10.5)", centre) + "     " +
                         "{cart. coord. = " + rt::format("(3F10.5)", c0) + "}");
    write_screen_and_log("     d_max : " + rt::format("(F6.2)", r.d_max) + " A");
    blank();
    const auto& p = cell_state.cell_parameters;
    const int na = static_cast<int>(p[0] / r.d_max) + 1, nb = static_cast<int>(p[1] / r.d_max) + 1,
              nc = static_cast<int>(p[2] / r.d_max) + 1;
    // The row table is blanked for every centre, but the row count runs on over all the
    // centres of one CONN keyword: rows 1 to the count go out, and 2000 rows in all are kept.
    constexpr int max_CIF_rows = 2000;
    bond_CIF_lines.assign(static_cast<std::size_t>(bond_CIF_line_count), std::string());
    if (keyword_ACTA) write_CIF_file("DIST");
    // The centre is point 0, so the index of a later point is its number in the listing, and the
    // number of neighbours is the size less one.
    std::vector<Position> points{centre};
    std::vector<std::string> labels{label.substr(0, 4)};
    const auto& g = space_group_state.space_group;
    const auto& atoms = atom_list_state.atoms;
    for (const auto& candidate : atoms) {
        // The excluded species is compared with the beginning of the label, so the excluded atoms
        // are missing from the SHAPE file and the volume as well.
        if (r.no_species && starts_with(trim_right(candidate.label), trim_right(r.excluded_species))) continue;
        Position x{};
        for (const auto& a : atoms)
            if (odx::Upper_Case(trim_right(a.label)) == odx::Upper_Case(trim_right(candidate.label))) x = a.coord;
        for (int k = 0; k < g.Multip; ++k) {
            odx::Vec3 image = odx::Apply_Symmetry_Operator(g.SymOp[k], {x[0], x[1], x[2]});
            const std::string op = trim_right(g.SymopSymb[k]);
            for (int tx = -na; tx <= na; ++tx)
                for (int ty = -nb; ty <= nb; ++ty)
                    for (int tz = -nc; tz <= nc; ++tz) {
                        Position q{image[0] + tx, image[1] + ty, image[2] + tz};
                        bool seen = false;
                        // An atom on a special position is produced by several operators, and this
                        // test keeps one of the equal images. Points count as equal if their
                        // fractional coordinates differ by less than 0.01 in sum. The label is not
                        // looked at, so a second atom on an occupied site is not added either.
                        for (const auto& s : points)
                            if (std::fabs(q[0] - s[0]) + std::fabs(q[1] - s[1]) + std::fabs(q[2] - s[2]) < 0.01f) {
                                seen = true;
                                break;
                            }
                        if (seen) continue;
                        const float d = distance_between_points(centre, q);
                        // The lower bound removes points that practically coincide with the
                        // centre.
                        if (d < 0.1f || d > r.d_max) continue;
                        points.push_back(q);
                        labels.push_back(trim_right(candidate.label).substr(0, 4));
                        const int n = static_cast<int>(points.size()) - 1;
                        const int pad = std::max(0, 22 - static_cast<int>(op.size()));
                        write_screen_and_log(rt::format("(2X,I3)", n) + ". d(" + padded(label, 4) + " - " +
                                             padded(trim_right(candidate.label), 4) + ") = " + rt::format("(F10.5)", d) +
                                             " A" + "     " + rt::format("(3F10.5)", q) + "  " + "  T=[" +
                                             rt::format("(3I3)", tx, ty, tz) + "]  (" + op + ")" + std::string(pad, ' ') +
                                             "{cart. coord. = " + rt::format("(3F10.5)", cart(q)) + "}");
                        // Operators are numbered from 1 in the CIF row, hence k + 1. Beyond the
                        // row limit the neighbours still appear in the listing and count for the
                        // volume.
                        if (keyword_ACTA && bond_CIF_line_count < max_CIF_rows) {
                            bond_CIF_lines.push_back(CIF_bond_row(label, trim_right(candidate.label), d, k + 1, tx, ty, tz));
                            ++bond_CIF_line_count;
                        }
                    }
        }
    }
    const int n = static_cast<int>(points.size()) - 1;
    if (n == 0)
        write_screen_and_log("   >>> No atom connected to " + padded(r.label, 8) +
                             " until dmax = " + rt::format("(F6.2)", r.d_max) + " A. Try increase dmax !");
    // The rows are written after the search is complete, under the loop header sent before it; the
    // table is then emptied, while the row count carries on to the next centre.
    if (keyword_ACTA) write_CIF_file("DIST_values");
    bond_CIF_lines.clear();
    const std::string file = "shape_" + label + ".dat";
    if (r.shape) {
        create_cell_type();
        rt::open_write(shape_unit, file, rt::Replace::at_close);
        rt::write_record(shape_unit, "! Input file for SHAPE, created by TAVREX (VK/ZELVA-PWNQ Vestrand)");
        rt::write_record(shape_unit, "$ " + trim_right(beam_state.main_title));
        rt::write_record(shape_unit, "! Ligands    central atom (line 1 in the atoms list)");
        // The 1 names the first line of the atom list as the central atom, which holds because
        // point 0 is the centre. n counts the ligands without it.
        rt::write_record(shape_unit, adjust_left(rt::format("(2(1X,I3))", n, 1)));
        rt::write_record(shape_unit, "! Polyedron will be compared to any kind of polyedra");
        rt::write_record(shape_unit, "1 2 3 4 5 6 7 8 9 10 11 12 13");
        rt::write_record(shape_unit, "! Label for the polyedron");
        rt::write_record(shape_unit, "POLY_" + label);
        rt::write_record(shape_unit, "! List of cartesian atomic coordinates");
        blank();
        for (std::size_t i = 0; i < points.size(); ++i)
            rt::write_record(shape_unit, padded(labels[i], 4) + "  " + rt::format("(3F12.6)", cart(points[i])));
    }
    if (r.vol) {
        // One column per neighbour, with the centre passed separately as c0. At least one column
        // is allocated, so an atom without neighbours does not ask for an empty matrix.
        odx::Matrix<float> x(3, std::max(n, 1));
        for (int i = 0; i < n; ++i) {
            odx::Vec3 v = cart(points[i + 1]);
            for (int k = 0; k < 3; ++k) x(k, i) = v[k];
        }
        const float volume = odx::Convex_Hull_Volume(n, x, c0);
        blank();
        write_screen_and_log(rt::format("(5X,A,F15.5,A)", " >> Polyedron volume = ", volume, " A3"));
        blank();
    }
    rt::close(shape_unit);
    if (r.shape) {
        blank();
        write_screen_and_log("   > " + file + " for SHAPE has been created (" + "cartesian frame type: " +
                             std::string(trim_right(cartesian_frame_text())) + ").");
        blank();
    }
}

void calcul_connectivity_atom() {
    if (debug.debug_level_2) write_debug_trace(2, "calcul_connectivity_atom");
    // A second search writes its rows into the bond and angle loops of the first.
    repeated_CIF_loops_merge merge;
    auto& r = conn_request;
    auto& atoms = atom_list_state.atoms;
    // One flag per atom, in the order of the atom list, cleared for each run; filter_atom relies
    // on that order when it numbers the blocks.
    r.selected.assign(atoms.size(), false);
    // The species compared case-insensitively on both routes: the keyword line is
    // upper-cased, so an exact comparison could never match a species kept in mixed case
    // (read from a CIF, "Fe3+"): ALL_FE3+ with SHAPE or VOL would select no atom and write
    // nothing, without a word.
    auto species_matches = [&](const atom_record& a) {
        return odx::Upper_Case(trim_right(a.typ)) == odx::Upper_Case(trim_right(r.species));
    };
    // SHAPE and VOL need the points themselves, so this route calls calcul_connect for each centre
    // and leaves without writing valsum.out.
    if (r.shape || r.vol) {
        // calcul_connect takes its centre from r.label, which is overwritten for each atom and put
        // back at the end.
        const std::string kept = r.label;
        // Reset once per keyword and not per centre, because the CIF rows of all centres are
        // numbered in one run.
        bond_CIF_line_count = 0;
        // One bond loop per centre: the CONN keyword merges the repeated loops afterwards.
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            if (r.all || (r.all_species && species_matches(atoms[i]))) {
                r.selected[i] = r.all_species;
                r.label = trim_right(atoms[i].label).substr(0, 8);
                calcul_connect();
            }
        }
        if (!r.all && !r.all_species) calcul_connect();
        r.label = kept;
        return;
    }
    // Finds the element of the centre, which filter_atom needs for the bond distributions. With
    // ALL_ the loop goes through the whole list to flag each matching atom, and the label and
    // element of the last match remain. ALL and ONLY_ have no single centre and skip the step.
    if (!r.all && !r.only_species) {
        bool found = false;
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            if (r.all_species) {
                if (!species_matches(atoms[i])) continue;
                r.label = trim_right(atoms[i].label).substr(0, 8);
                r.selected[i] = true;
            }
            if (odx::Upper_Case(trim_right(r.label)) == odx::Upper_Case(trim_right(atoms[i].label))) {
                r.central_element = get_element_from_ion(trim_right(atoms[i].typ));
                found = true;
                if (!r.all_species) break;
            }
        }
        if (!found) {
            blank();
            write_screen_and_log(" Wrong atom for connectivity calculations !");
            blank();
            note_input_error({});  // the message alone; nothing was computed, so the run has failed
            return;
        }
    }
    create_cell_type();
    odx::Space_Group_Type g;
    odx::Set_SpaceGroup(adjust_left(space_group_state.space_group_symbol), g);
    odx::Atom_List_Type list = library_atoms(g);
    // A run that ended early, on a bond-valence error or on too many distances, leaves this
    // channel open, so it is closed before the file is opened anew.
    rt::close(valsum_unit);
    rt::open_write(valsum_unit, "valsum.out", rt::Replace::at_close);
    // The order of the sections matters to the filters: distances and angles, then the
    // distributions, then the bond valences. The angle limit equals the distance limit with ANG
    // and is 0 without it.
    odx::Write_Distances_Angles_Restraints(r.d_max, r.ang ? r.d_max : 0.0f, cell_state.crystal_cell, g, list, valsum_unit);
    calc_PDB(list, r.d_max, valsum_unit);
    if (r.bvs) {
        odx::Bond_Valence_Atom_List_Type bv;
        odx::Allocate_Bond_Valence_Atom_List(list, bv);
        // The allocation makes default records: the atoms themselves are copied in here.
        for (int i = 0; i < std::min<int>(list.N_Atoms, static_cast<int>(bv.Atoms.size())); ++i) bv.Atoms[i] = list.Atoms[i];
        // The error flag is shared library state; left over from an earlier run, it would block
        // the table step below and end this run with an old message.
        odx::Reset_Bond_Valence_Error();
        odx::Set_Bond_Valence_Species(bv, g.Multip, 20.0f);
        if (!odx::Bond_Valence_Error_Flag) odx::Set_Bond_Valence_Table(bv);
        if (odx::Bond_Valence_Error_Flag) {
            write_screen_and_log(" ");
            write_screen_and_log("   Species on list: " + odx::Bond_Valence_Error_Message);
            write_screen_and_log("    ==> PROGRAM VALSUM finished in error!");
            blank();
            return;
        }
        odx::Calc_BVS(bv, valsum_unit);
    }
    // Closed after writing because read_listing opens the same channel again for reading.
    rt::close(valsum_unit);
    blank();
    blank();
    write_screen_and_log("   >> Atomic connectivity calculation (QJV-XQD Valsum routine) : ");
    blank();
    if (r.no_species) {
        write_screen_and_log("    !! " + trim_right(r.excluded_species) + " atoms are excluded from listing !!");
        blank();
    }
    if (r.self) {
        write_screen_and_log("    !! Only distances between identical labels are output !!");
        blank();
    }
    if (r.only_species) {
        write_screen_and_log("    !! Only distances between identical species are output !!");
        blank();
    }
    auto lines = read_listing();
    // The filters start on the line after the first dashed rule. If there is none, start ends up
    // past the last line and their loops from it do not run.
    std::size_t start = 0;
    while (start < lines.size() && !ten_dashes(lines[start])) ++start;
    ++start;
    bool finished = r.all ? (filter_all(lines, start), true) : filter_atom(lines, start);
    if (!finished) return;  // the listing stays for a look
    close_listing();
}

// An option word of CONN: the option itself (the scan stops there), or the option followed
// by "_" and anything (the last such word counts); every SHAPE_A or SHAPE_C met on the
// way chooses the Cartesian frame. The word found leaves the list.
void take_option_word(const std::string& option, std::vector<std::string>& words, bool& found) {
    if (debug.debug_level_2) write_debug_trace(2, "take_option_word");
    int at = -1;
    for (int i = 0; i < static_cast<int>(words.size()); ++i) {
        const std::string& x = words[i];
        const auto bar = x.find('_');
        if (bar == std::string::npos) {
            if (x == option) {
                at = i;
                break;
            }
        } else if (x.substr(0, bar) == option) {
            at = i;
            // Position 6 is the letter after "SHAPE_". With the words ALL, SHAPE_A and 3.0, the
            // frame A is set, the word is removed, and ALL and 3.0 remain for the later steps.
            if (x == "SHAPE_A" || x == "SHAPE_C") set_cartesian_frame(x[6], true);
        }
    }
    if (at < 0) return;
    words.erase(words.begin() + at);
    found = true;
}

// Option words are taken out of the list first, so that the target is left as the first word and a
// maximum as the last. From TI1, 3.0 and ANG, the option ANG is removed, TI1 becomes the label and
// 3.0 the maximum. The result is kept in conn_request for run_connectivity_keyword.
bool identify_connectivity_keyword(const std::string& k, int argument_count) {
    if (!is_conn(k)) return false;
    auto& r = conn_request;
    // ONLY_ is cleared with the others: kept from an earlier line it would turn the next
    // "CONN Ti1" into a list of the distances between identical species of every atom.
    r.all = r.all_species = r.only_species = r.self = r.ang = r.condensed = r.bvs = r.no_species = r.shape =
        r.vol = false;
    std::vector<std::string> w;
    // A copy of at most 20 words is worked on, so the stored arguments stay complete.
    for (int i = 0; i < std::min(argument_count, 20); ++i) w.push_back(keyword_input.argument[i]);
    auto extract = [&](const char* option) {
        bool found = false;
        take_option_word(option, w, found);
        return found;
    };
    if (!w.empty()) {
        if (extract("BVS")) r.bvs = true;
        if (!w.empty() && extract("SHAPE")) r.shape = true;
        if (!w.empty() && extract("VOL")) r.vol = true;
        if (!w.empty() && extract("ANG")) r.ang = true;
        if (!w.empty() && (extract("CONDENSED") || extract("SHORT"))) r.condensed = true;
        if (!w.empty() && (extract("SELF") || extract("AUTO"))) {
            // Identical labels only: the options taken so far are dropped; the words that
            // follow (ALL, NO_, a maximum) still count.
            r.self = true;
            r.all = r.all_species = r.only_species = r.ang = r.no_species = r.bvs = r.shape = r.vol = false;
        }
    }
    // Returns -1 if the word is absent, which tells the callers to keep the present limit. A value
    // that cannot be read, a minimum under 0.05 or a maximum over 25 is replaced by the default:
    // MAX=3.5 gives 3.5, MAX=30 the default. If the word is repeated, the last one decides and is
    // removed.
    auto read_limit = [&](const char* prefix, float fallback, bool minimum) {
        float value = -1.0f;
        int last = -1;
        for (int i = 0; i < static_cast<int>(w.size()); ++i)
            if (w[i].size() >= 5 && starts_with(w[i], prefix)) {
                float v = 0.0f;
                bool ok = read_float(w[i].substr(4), v);
                value = !ok || (minimum ? v < 0.05f : v > 25.0f) ? fallback : v;
                last = i;
            }
        if (last >= 0) w.erase(w.begin() + last);
        return value;
    };
    if (!w.empty()) {
        float mn = read_limit("MIN=", connectivity_d_min, true);
        if (mn >= 0.0f) r.d_min = mn;
        float mx = read_limit("MAX=", connectivity_d_max, false);
        if (mx >= 0.0f) r.d_max = mx;
        for (const auto& x : w)
            if (x.size() >= 4 && starts_with(x, "NO_")) {
                r.no_species = true;
                r.excluded_species = x.substr(3, 8);
            }
    }
    // The length tests make sure that something follows the underscore: ALL_TI selects the species
    // TI, while a bare "ALL_" is treated as a label.
    if (!w.empty()) {
        const std::string& a = w[0];
        if (a == "ALL") {
            r.all = true;
        } else if (a.size() >= 5 && starts_with(a, "ALL_")) {
            r.all_species = true;
            r.species = a.substr(4, 8);
        } else if (a.size() >= 6 && starts_with(a, "ONLY_")) {
            r.only_species = true;
            r.species = a.substr(5, 8);
        } else {
            r.label = a.substr(0, 8);
        }
        // The last word is the maximum, unless NO_ was given: the NO_ words stay in the list,
        // and with them the maximum is set by MAX= only.
        if (w.size() >= 2 && !r.no_species) {
            float v = 0.0f;
            // A last word that is not a number from 0.1 to 25 sets the default maximum, not the
            // one of an earlier CONN line.
            r.d_max = read_float(w.back(), v) && v >= 0.1f && v <= 25.0f ? v : connectivity_d_max;
        }
    } else {
        // Nothing left after the options means all atoms, so "CONN ANG" works like "CONN ALL ANG".
        r.all = true;
    }
    // Limits in the wrong order would let no distance through, so both go back to their defaults.
    if (r.d_max < r.d_min) {
        r.d_min = connectivity_d_min;
        r.d_max = connectivity_d_max;
    }
    r.keyword_CONN = true;
    return true;
}

// The result says whether the keyword belongs here, not whether the calculation succeeded: it is
// true after a missing CELL, SPGR or ATOM as well, once the message is written.
bool run_connectivity_keyword(const std::string& k) {
    if (!is_conn(k)) return false;
    // The data are tested first, in this order, then the request itself.
    for (auto [given, name] : {std::pair{cell_state.keyword_CELL, "CELL"}, std::pair{space_group_state.keyword_SPGR, "SPGR"},
                               std::pair{!atom_list_state.atoms.empty(), "ATOM"}})
        if (!given) {
            blank();
            write_screen_and_log(std::string(" ") + name + " keyword is mandatory for connectivity calculations");
            blank();
            return true;
        }
    if (conn_request.keyword_CONN) calcul_connectivity_atom();
    return true;
}

}  // namespace tavrex
