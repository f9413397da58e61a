#include "tavrex/structure/tavrex_readers.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/core/tavrex_text_tools.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "scattering/chemical_table.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_chemistry_state.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/structure/tavrex_shelx.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_symmetry.h"
#include "tavrex/core/tavrex_fractions.h"
#include "tavrex/core/tavrex_utilities.h"

namespace tavrex {

namespace {

void trace(std::string_view name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}

bool next_line(int unit, std::string& line) {
    if (!rt::read_record(unit, line).ok()) return false;
    if (line.size() > 256) line.resize(256);
    return true;
}

bool read_int(const std::string& w, int& v) {
    int x = 0;
    if (w.find_first_of("./") != std::string::npos || !rt::read_list_from(w, x).ok()) return false;
    v = x;
    return true;
}

void ensure_atoms(int n) {
    n = std::clamp(n, 0, max_atoms);  // a negative count would wrap to a huge size and the resize would throw
    atom_list_state.atoms.resize(n);
}

std::string element_of_z(int z, const std::string& fallback) {
    odx::Fill_Chemical_Table();
    for (const auto& e : odx::Chemical_Table)
        if (e.Z == z && !trim_right(e.Symbol).empty()) return trim_right(e.Symbol);
    return fallback;
}

void Set_SpaceGroup_from_symbol(const std::string& symbol) {
    auto& s = space_group_state;
    s.space_group_symbol = symbol.substr(0, 20);
    odx::Set_SpaceGroup(adjust_left(s.space_group_symbol), s.space_group);
    // A symbol the tables cannot read leaves an empty record (group 0, no operators): taken
    // as known, distances and structure factors would be computed without any symmetry.
    s.keyword_SPGR = s.space_group.NumSpg != 0;
}

}  // namespace

// The file name as typed on the keyword line (the argument words are upper-cased). The
// arguments are looked for one after the other behind the keyword, each where a word starts,
// so that a letter of the keyword or of an earlier argument never gives the spelling.
std::string typed_file_name(const std::string& word, int index) {
    const std::string upper = odx::Upper_Case(line_as_typed);
    auto word_at = [&](const std::string& w, std::size_t from) {
        for (auto p = upper.find(w, from); p != std::string::npos; p = upper.find(w, p + 1))
            if (p == 0 || std::string(" ,='\"").find(upper[p - 1]) != std::string::npos) return p;
        return std::string::npos;
    };
    std::size_t from = std::min(trim_right(adjust_left(keyword_input.keyword)).size(), upper.size());
    for (int j = 0; j < index && j < 20; ++j) {
        const std::string earlier = odx::Upper_Case(trim_right(keyword_input.argument[j]));
        auto p = earlier.empty() ? std::string::npos : word_at(earlier, from);
        if (p == std::string::npos) return word;
        from = p + earlier.size();
    }
    const std::string wanted = odx::Upper_Case(word);
    auto p = wanted.empty() ? std::string::npos : word_at(wanted, from);
    return p == std::string::npos ? word : line_as_typed.substr(p, word.size());
}

void read_PCR_input_file() {
    trace("read_PCR_input_file");
    const int u = pcr_unit;
    bool details = details_on_screen;
    auto& b = beam_state;
    auto& s = space_group_state;
    auto& atoms = atom_list_state.atoms;
    std::string line;
    if (!next_line(u, line)) return;
    {
        std::string first = odx::Upper_Case(adjust_left(line));
        if (first.rfind("COMM", 0) == 0) {
            b.main_title = first.size() > 4 ? first.substr(4, 80) : std::string();
            if (details) {
                write_screen_and_log(" ");
                write_screen_and_log("  . TITL: " + trim_right(b.main_title));
            }
        } else {
            b.main_title.clear();
        }
    }
    // Wavelength of the first pattern.
    bool at_end = true;
    while (next_line(u, line)) {
        if (odx::Lower_Case(line).find("! lambda1") != std::string::npos) {
            at_end = false;
            break;
        }
    }
    if (!at_end) {
        if (next_line(u, line)) {
            auto w = words_of(line);
            if (!w.empty()) read_real_word(w[0], b.wavelength);
            b.keyword_WAVE = true;
            if (details) write_screen_and_log("  > WAVE: " + rt::format("(F10.5)", b.wavelength));
        } else {
            at_end = true;
        }
    }
    // Number of atoms, then the atom block.
    int nb_atom = static_cast<int>(atoms.size());
    bool found_nat = false;
    if (!at_end) {
        while (next_line(u, line))
            if (line.find("!Nat") != std::string::npos) {
                found_nat = true;
                break;
            }
        if (found_nat && next_line(u, line)) {
            auto w = words_of(line);
            if (!w.empty()) read_int(w[0], nb_atom);
            ensure_atoms(nb_atom);
        }
    }
    bool found_atoms = false;
    if (found_nat) {
        while (next_line(u, line))
            if (odx::Lower_Case(line).find("!atom") != std::string::npos) {
                found_atoms = true;
                break;
            }
    }
    if (found_atoms) {
        bool have = false;
        while (next_line(u, line)) {
            if (adjust_left(line).rfind('!', 0) != 0) {
                have = true;
                break;
            }
        }
        ensure_atoms(nb_atom);
        for (int i = 0; i < static_cast<int>(atoms.size()) && have; ++i) {
            auto& a = atoms[i];
            auto w = words_of(line);
            int kind = 0;
            do {
                if (w.size() < 1) break;  // w[0] of an empty line would read past the word list
                a.label = w[0].substr(0, 16);
                if (w.size() < 2) break;  // w[1] of a one-word line would read past the word list
                a.typ = w[1].substr(0, 4);
                float* reals[5] = {&a.coord[0], &a.coord[1], &a.coord[2], &a.Biso, &a.occ};
                bool ok = true;
                for (int k = 0; k < 5 && ok; ++k) ok = w.size() > std::size_t(2 + k) && read_real_word(w[2 + k], *reals[k]);
                if (!ok) break;
                int in = 0, fin = 0;
                // w[7] to w[9] of a shorter line would read past the word list
                if (w.size() < 10 || !read_int(w[7], in) || !read_int(w[8], fin) || !read_int(w[9], kind)) break;
            } while (false);
            a.aniso = kind == 2;
            int skip = kind == 2 ? 3 : 1;
            for (int k = 0; k < skip; ++k)
                if (!next_line(u, line)) break;
            if (details)
                write_screen_and_log("  > ATOM: " + rt::format("(2A6,5(1X,F8.5))", trim_right(a.label), trim_right(a.typ),
                                                               a.coord, a.Biso, a.occ));
            if (i + 1 < static_cast<int>(atoms.size())) have = next_line(u, line);
        }
    }
    // Space group, searched from the top.
    rt::rewind(u);
    bool group_found = false;
    while (next_line(u, line)) {
        auto p = line.find("<--Space group symbol");
        if (p == std::string::npos) continue;
        s.space_group_symbol = adjust_left(line.substr(0, std::min<std::size_t>(p, 20)));
        if (details) write_screen_and_log("  > Space group : " + trim_right(s.space_group_symbol));
        s.keyword_SPGR = true;
        SPACE_GROUP_INFO();
        group_found = true;
        break;
    }
    // Chemical occupancies, the first atom taken as fully occupied. A group that could not be
    // built (number 0, no multiplicities) or a first atom of occupancy 0 would divide the scale
    // by zero, and without atoms there is no first one: the occupancies then stay as they were.
    const auto& g = s.space_group;
    if (s.keyword_SPGR && g.NumSpg != 0 && !atoms.empty() && atoms[0].occ != 0.0f) {
        int M = g.Multip;
        auto mult = [&](const atom_record& a) {
            return odx::Site_Multiplicity(odx::Vec3{a.coord[0], a.coord[1], a.coord[2]}, g);
        };
        float scale = static_cast<float>(mult(atoms[0])) / (static_cast<float>(M) * atoms[0].occ);
        for (auto& a : atoms) {
            a.mult = mult(a);
            // an atom of multiplicity 0 would divide by zero: a crash
            a.occ_perc = a.occ * scale * static_cast<float>(M / std::max(a.mult, 1));
        }
    }
    // Cell, read forward from the space group.
    if (!group_found) return;
    while (next_line(u, line)) {
        if (odx::Lower_Case(line).find("!     a          b         c        alpha      beta       gamma") ==
            std::string::npos)
            continue;
        std::vector<float> values;
        bool bad = false;
        while (values.size() < 6 && !bad && next_line(u, line)) {
            for (const auto& w : words_of(line)) {
                if (values.size() == 6) break;
                float v = 0.0f;
                if (!read_real_word(w, v)) {
                    bad = true;
                    break;
                }
                values.push_back(v);
            }
        }
        auto& c = cell_state;
        for (std::size_t i = 0; i < values.size(); ++i) c.cell_parameters[i] = values[i];
        if (details) write_screen_and_log("  > CELL PARAMETERS: " + rt::format("(6F10.4)", c.cell_parameters));
        c.keyword_CELL = true;
        c.cell_volume = 0.0f;
        return;
    }
}

void read_CEL_input_file(std::string_view file_name) {
    trace("read_CEL_input_file");
    const int u = cel_unit;
    std::string name = trim_right(file_name);
    auto fail = [&](const std::string& text) {
        write_screen_and_log("");
        write_screen_and_log(text);
        write_screen_and_log("");
        // The message above is the report; the file is only recorded for the run's status.
        note_input_error(name);
        rt::close(u);
    };
    std::string line;
    if (!next_line(u, line) || odx::Upper_Case(adjust_left(line)).rfind("CELL", 0) != 0) {
        fail(" Error reading " + name + " at line 1 (CELL).");
        return;
    }
    {
        std::string rest = adjust_left(line);
        rest = rest.size() > 5 ? rest.substr(5) : std::string();
        auto w = words_of(rest);
        std::array<float, 6> p = cell_state.cell_parameters;
        for (std::size_t i = 0; i < 6; ++i)
            // a CELL line with fewer than six words would read past w
            if (i >= w.size() || !read_real_word(w[i], p[i])) {
                fail(" Error reading " + name + " at line 1 (CELL).");
                return;
            }
        cell_state.cell_parameters = p;
        cell_state.keyword_CELL = true;
        cell_state.cell_volume = 0.0f;
    }
    if (!next_line(u, line)) {
        fail(" Error reading " + name + " at line 2 (natom).");
        return;
    }
    int nb_atom = 1;
    bool pending = true;
    std::string left = adjust_left(line);
    if (odx::Upper_Case(left).rfind("NATOM", 0) == 0) {
        auto w = words_of(left.size() > 6 ? left.substr(6) : std::string());
        if (w.empty() || !read_int(w[0], nb_atom)) {
            fail(" Error reading " + name + " at line 2 (natom).");
            return;
        }
        pending = false;
    }
    auto& atoms = atom_list_state.atoms;
    ensure_atoms(nb_atom);
    for (int i = 0; i < static_cast<int>(atoms.size()); ++i) {
        if (!pending && !next_line(u, line)) break;
        pending = false;
        auto w = words_of(line);
        int n = get_number_of_fields(line);
        if (n < 5) {
            fail("  > Problem reading " + name + " file. Wrong format ?");
            return;
        }
        auto& a = atoms[i];
        int z = 0;
        float x = 0, y = 0, zc = 0;
        if (!read_int(w[1], z) || !read_real_word(w[2], x) || !read_real_word(w[3], y) || !read_real_word(w[4], zc)) {
            fail("  > Problem reading " + name + " file. Wrong format ?");
            return;
        }
        a.label = w[0].substr(0, 16);
        a.coord = {x, y, zc};
        a.typ = element_of_z(z, a.typ);
        if (n == 6 || n == 7) {
            if (!read_real_word(w[5], a.occ_perc)) {
                fail("  > Problem reading " + name + " file. Wrong format ?");
                return;
            }
            if (n == 7 && !read_real_word(w[6], a.Biso)) {
                fail("  > Problem reading " + name + " file. Wrong format ?");
                return;
            }
        } else {
            a.occ_perc = 1.0f;
        }
        // The control-file occupancy follows the chemical one: the writers of control and
        // instruction files would otherwise take an earlier structure's value, or 0.
        a.occ = a.occ_perc;
    }
    if (!next_line(u, line)) {
        fail(" Error reading " + name + " (rgnr).");
        return;
    }
    std::string l = adjust_left(line);
    if (odx::Upper_Case(l).rfind("RGNR", 0) == 0) {
        auto& s = space_group_state;
        s.space_group_symbol = adjust_left(l.size() > 5 ? l.substr(5, 20) : std::string());
        SPACE_GROUP_INFO();
        if (s.space_group.NumSpg != 0) s.keyword_SPGR = true;
    }
    rt::close(u);
}

bool read_cell_file(const std::string& file_name, const std::string& extension) {
    struct record {
        const char* name;
        std::size_t column;  // 1-based column the values start in
        int kind;            // 0 cell, 1 sigmas (then stop), 2 wavelength, 3 space group
    };
    struct reader {
        const char* extension;
        const char* routine;
        int unit;
        bool upper;
        std::vector<record> records;
    };
    static const std::vector<reader> readers = {
        {".M50", "READ_M50_FILE", 60, false, {{"cell", 5, 0}, {"esdcell", 8, 1}, {"lambda", 7, 2}}},
        {".RED", "READ_RED_INPUT_FILE", 65, true, {{"CELL", 5, 0}, {"WAVE", 7, 2}, {"SPGR", 5, 3}}},
        {".X", "READ_X_INPUT_FILE", 61, false, {{"unit", 10, 0}, {"wavelength", 11, 2}}},
        {".RMAT", "READ_RMAT_INPUT_FILE", 62, false, {{"CELL", 5, 0}}},
    };
    const reader* rd = nullptr;
    for (const auto& r : readers)
        if (extension == r.extension) rd = &r;
    if (!rd) return false;
    // The DIRAX reader writes its own line to the debug file.
    if (std::string_view(rd->routine) == "READ_RMAT_INPUT_FILE") {
        if (debug.debug_on) rt::write_record(debug.debug_unit, " . routine : READ_RMAT_INPUT_FILE");
    } else {
        trace(rd->routine);
    }
    bool exists = false;
    test_file_exist(file_name, exists, "out");
    if (!exists) {
        // The existence test has named the file; the run still ends as a failed one.
        note_input_error(file_name);
        return false;
    }
    if (!rt::open_read(rd->unit, file_name).ok()) return false;
    bool ok = false;
    std::string line;
    while (next_line(rd->unit, line)) {
        auto w = words_of(line);
        if (w.empty()) continue;
        std::string first = w[0].substr(0, 16);
        if (rd->upper) first = odx::Upper_Case(first);
        bool stop = false;
        for (const auto& rec : rd->records) {
            if (first != rec.name) continue;
            // a line shorter than the column would start substr past its end and throw
            std::string rest = line.size() >= rec.column ? line.substr(rec.column - 1) : std::string();
            if (rec.kind == 3) {
                // The first word of the record (P21/c stays whole; of P 21/c only P is taken).
                auto v = words_of(rest);
                Set_SpaceGroup_from_symbol(v.empty() ? std::string() : v[0].substr(0, 40));
                continue;
            }
            auto v = words_of(rest);
            std::size_t want = rec.kind == 2 ? 1 : 6;
            std::vector<float> x;
            for (std::size_t i = 0; i < v.size() && x.size() < want; ++i) {
                float f = 0.0f;
                if (!read_real_word(v[i], f)) break;
                x.push_back(f);
            }
            if (x.size() < want) {
                write_screen_and_log("");
                write_screen_and_log(" >>> Wrong " + std::string(rec.name) + " record in " + file_name + " !");
                write_screen_and_log("");
                continue;
            }
            if (rec.kind == 0) {
                for (int i = 0; i < 6; ++i) cell_state.cell_parameters[i] = x[i];
                // The volume is computed anew for this cell: the one held is an earlier cell's,
                // which SUPERCELL would multiply and list as the volume of this one.
                cell_state.cell_volume = 0.0f;
                ok = true;
            } else if (rec.kind == 1) {
                for (int i = 0; i < 6; ++i) cell_state.cell_esd[i] = x[i];
                experiment_state.cell_esd_known = cell_state.cell_esd_given = true;
                stop = true;
            } else {
                beam_state.wavelength = x[0];
                beam_state.keyword_WAVE = true;
            }
        }
        if (stop) break;
    }
    rt::close(rd->unit);
    return ok;
}

void READ_M50_FILE(const std::string& file_name, bool& status) { status = read_cell_file(file_name, ".M50"); }
void READ_RED_INPUT_FILE(const std::string& file_name, bool& status) { status = read_cell_file(file_name, ".RED"); }
void READ_X_INPUT_FILE(const std::string& file_name, bool& status) { status = read_cell_file(file_name, ".X"); }
void READ_RMAT_INPUT_FILE(const std::string& file_name, bool& status) { status = read_cell_file(file_name, ".RMAT"); }

void read_TIDY_out_input_file() {
    trace("read_TIDY_out_input_file");
    constexpr int u = 66;
    auto& atoms = atom_list_state.atoms;
    auto& s = space_group_state;
    atoms.clear();
    std::string line;
    while (next_line(u, line)) {
        std::string l = odx::Upper_Case(adjust_left(line));
        std::string t = trim_right(l);
        if (t == "TRANS" || t == "OTHER" || t == "END OF STIDY") break;
        if (l.rfind('(', 0) == 0) {
            auto p = l.find(')');
            // The symbol ends at a dash standing alone; the first dash when there is none.
            auto m = p == std::string::npos ? std::string::npos : l.find(" - ", p);
            if (m != std::string::npos) ++m;
            if (m == std::string::npos && p != std::string::npos) m = l.find('-', p);
            if (p != std::string::npos && m != std::string::npos && m > p + 1) {
                s.space_group_symbol = adjust_left(l.substr(p + 1, m - p - 1)).substr(0, 20);
                odx::Set_SpaceGroup(s.space_group_symbol, s.space_group);
                beam_state.main_title = " TIDY output in " + trim_right(s.space_group_symbol);
                s.keyword_SPGR = true;
                // Z of the cell content: one formula unit per general position.
                chemical_content.Z_unit = static_cast<float>(s.space_group.Multip);
                chemical_content.Z_unit_int = s.space_group.Multip;
                chemical_content.keyword_ZUNIT = true;
            }
        } else if (l.rfind("CELL", 0) == 0) {
            auto& c = cell_state.cell_parameters;
            c[3] = c[4] = c[5] = 90.0f;
            std::vector<float> v;
            for (const auto& w : words_of(l.substr(4))) {
                float x = 0.0f;
                if (!read_real_word(w, x)) break;
                v.push_back(x);
            }
            std::string system = trim_right(s.space_group.CrystalSys);
            if (system.rfind("Trigonal", 0) == 0) {
                // Trigonal groups: the cell of their axes.
                system = s.space_group.SPG_lat == "R" && !s.space_group.Hexa ? "Rhombohedral" : "Hexagonal";
            }
            auto need = [&](std::size_t n) {
                if (v.size() >= n) return true;
                write_screen_and_log("");
                write_screen_and_log(" >>> Wrong CELL line in the TIDY output: " + trim_right(l));
                write_screen_and_log("");
                return false;
            };
            if (system.rfind("Triclinic", 0) == 0) {
                if (!need(6)) continue;
                c = {v[0], v[1], v[2], v[3], v[4], v[5]};
            } else if (system.rfind("Monoclinic", 0) == 0) {
                if (!need(4)) continue;
                c = {v[0], v[1], v[2], 90, v[3], 90};
            } else if (system.rfind("Orthorhombic", 0) == 0) {
                if (!need(3)) continue;
                c = {v[0], v[1], v[2], 90, 90, 90};
            } else if (system.rfind("Tetragonal", 0) == 0) {
                if (!need(2)) continue;
                c = {v[0], v[0], v[1], 90, 90, 90};
            } else if (system.rfind("Rhombohedral", 0) == 0) {
                if (!need(2)) continue;
                c = {v[0], v[0], v[0], v[1], v[1], v[1]};
            } else if (system.rfind("Hexagonal", 0) == 0) {
                if (!need(2)) continue;
                c = {v[0], v[0], v[1], 90, 90, 120};
            } else if (system.rfind("Cubic", 0) == 0) {
                if (!need(1)) continue;
                c = {v[0], v[0], v[0], 90, 90, 90};
            }
            cell_state.keyword_CELL = true;
            cell_state.cell_volume = 0.0f;  // an earlier cell's volume would stand for this cell's
        } else if (l.rfind("ATOM", 0) == 0) {
            if (static_cast<int>(atoms.size()) >= max_atoms) continue;
            std::string text = adjust_left(l.substr(4));
            atoms.push_back(atom_record{});
            auto& a = atoms.back();
            auto w = words_of(text);
            if (!w.empty()) a.label = w[0].substr(0, 16);
            auto o = text.find('('), cl = text.find(')');
            if (o == std::string::npos || cl == std::string::npos || o == cl) continue;
            int mult = 0;
            read_int(adjust_left(text.substr(o >= 3 ? o - 3 : 0, o >= 3 ? 3 : o)), mult);
            a.mult = mult;
            std::string rest = trim_right(text.substr(cl + 1));
            rest = rest.size() > 4 ? rest.substr(0, rest.size() - 4) : std::string();
            if (!GET_ATOM_COORD(rest)) {
                // No atom is made of coordinates that cannot be read.
                atoms.pop_back();
                write_screen_and_log("");
                write_screen_and_log(" >>> Wrong ATOM line in the TIDY output: " + trim_right(l));
                write_screen_and_log("");
                continue;
            }
            // a group of no operator would store an infinite occupancy
            int M = std::max(s.space_group.Multip, 1);
            a.occ = static_cast<float>(mult) / static_cast<float>(M);
        }
    }
}

void read_faces_file(const std::string& file_name) {
    trace("read_faces_file");
    constexpr int u = 57;
    if (!rt::is_open(u) && !rt::open_read(u, file_name).ok()) return;
    auto& e = experiment_state;
    e.nb_face = 0;
    bool first = true;
    std::string line;
    while (next_line(u, line)) {
        std::string l = adjust_left(line);
        if (l.empty() || l[0] == '#') continue;
        if (l.rfind("CELL", 0) == 0) {
            auto w = words_of(l.substr(4));
            std::array<float, 6> c{};
            bool ok = w.size() >= 6;
            for (int i = 0; i < 6 && ok; ++i) ok = read_real_word(w[i], c[i]);
            if (ok) {
                cell_state.cell_parameters = c;
                cell_state.keyword_CELL = true;
                cell_state.cell_volume = 0.0f;  // an earlier cell's volume would stand for this cell's
            }
        } else if (l.rfind("FACE", 0) == 0) {
            if (first) write_screen_and_log("");
            first = false;
            write_screen_and_log("     " + trim_right(l));
            auto w = words_of(l.substr(4));
            std::array<int, 3> hkl{};
            float distance = 0.0f;
            bool ok = w.size() >= 4 && read_int(w[0], hkl[0]) && read_int(w[1], hkl[1]) && read_int(w[2], hkl[2]) &&
                      read_real_word(w[3], distance);
            if (ok && e.nb_face < max_faces) {
                e.face_hkl[e.nb_face] = hkl;
                e.face_dist[e.nb_face] = distance;
                ++e.nb_face;
            }
        }
    }
}

// A name without its extension takes the default one, in capitals; folders here tell the
// letter case apart, so the small-letter file is taken when only it is there.
std::string with_default_extension(const std::string& name, const std::string& extension) {
    const std::string lower = odx::Lower_Case(extension);
    return name + (rt::file_exists(name + lower) && !rt::file_exists(name + extension) ? lower : extension);
}

std::string name_on_disk(const std::string& name) {
    if (rt::file_exists(name)) return name;
    const std::string lower = odx::Lower_Case(name);
    return rt::file_exists(lower) ? lower : name;
}

std::string spelling_on_disk(const std::string& name) {
    if (name.empty() || rt::file_exists(name)) return name;
    const std::filesystem::path path(name);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string wanted = odx::Lower_Case(path.filename().string());
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string found = it->path().filename().string();
        if (odx::Lower_Case(found) == wanted && it->is_regular_file(error))
            return path.has_parent_path() ? (folder / found).string() : found;
    }
    return name;
}

void identify_reader_file(const std::vector<std::string>& args, std::string_view kind) {
    auto& r = structure_requests;
    if (kind == "INS") {
        auto& sh = shelx_state;
        sh.keyword_read_INS = false;
        if (args.empty()) {
            write_argument_warning("0", "READ_INS");
            return;
        }
        std::string name = typed_file_name(args[0]);
        if (name.find('.') == std::string::npos) name = with_default_extension(name, ".INS");
        // The options first: the viewer CIF (PYMOL) and the Q peaks of the file. No viewer
        // name is built here: write_CIF_PYMOL_file names the file it writes (X.INS gives
        // X_ins_pml.CIF), and a name kept from here (X_INS_pml.CIF) would not be that file.
        auto& viewer = file_creation_settings.create_CIF_PYMOL_switch;
        viewer = args.size() >= 2 && std::find(args.begin() + 1, args.end(), "PYMOL") != args.end();
        sh.Q_peaks = std::find(args.begin() + 1, args.end(), "Q_PEAKS") != args.end();
        if (!rt::file_exists(name)) {
            write_screen_and_log("");
            write_screen_and_log(" >>> " + name + " does not exist !");
            note_input_error(name);
            write_screen_and_log("");
            sh.INS_file_name.clear();  // no file of an earlier line stands in for it
            return;
        }
        sh.INS_file_name = name;
        sh.keyword_read_INS = true;
        cell_state.keyword_CELL = true;  // the instruction file gives the cell, as a CIF does
        return;
    }
    if (kind == "TIDY" || kind == "FACES") {
        bool tidy = kind == "TIDY";
        (tidy ? r.keyword_READ_TIDY : r.keyword_READ_FACES) = false;
        // Without an argument the files of the absorption and TIDY programs are read.
        std::string name = args.empty() ? std::string(tidy ? "stidy.out" : "absorb.ins") : typed_file_name(args[0]);
        if (!tidy && !args.empty() && name.find('.') == std::string::npos) name = with_default_extension(name, ".INS");
        if (!rt::file_exists(name)) {
            write_screen_and_log("");
            write_screen_and_log(" >>> " + name + " does not exist !");
            note_input_error(name);
            write_screen_and_log("");
            (tidy ? r.TIDY_file_name : r.faces_file_name).clear();
            return;
        }
        (tidy ? r.TIDY_file_name : r.faces_file_name) = name;
        (tidy ? r.keyword_READ_TIDY : r.keyword_READ_FACES) = true;
        return;
    }
    bool pcr = kind == "PCR";
    (pcr ? r.keyword_READ_PCR : r.keyword_READ_CEL) = false;
    if (args.empty()) {
        write_argument_warning("0", pcr ? "READ_PCR" : "READ_CEL");
        return;
    }
    std::string name = typed_file_name(args[0]);
    // A control-file name always ends with .PCR; a cell file without extension takes .CEL.
    if (pcr ? odx::Upper_Case(name).find(".PCR") == std::string::npos : name.find('.') == std::string::npos)
        name = with_default_extension(name, pcr ? ".PCR" : ".CEL");
    if (!rt::file_exists(name)) {
        write_screen_and_log("");
        write_screen_and_log(" >>> " + name + " does not exist !");
        note_input_error(name);
        write_screen_and_log("");
        (pcr ? r.PCR_file_name : r.CEL_file_name).clear();
        return;
    }
    (pcr ? r.PCR_file_name : r.CEL_file_name) = name;
    (pcr ? r.keyword_READ_PCR : r.keyword_READ_CEL) = true;
    if (!pcr) {
        // PYMOL among the arguments asks for the viewer CIF of the cell file. No viewer name
        // is built here: write_CIF_PYMOL_file names the file it writes (X.CEL gives
        // X_cel_pml.CIF), and a name kept from here (X_CEL_pml.CIF) would not be that file.
        const bool viewer = args.size() >= 2 && std::any_of(args.begin() + 1, args.end(), [](const std::string& w) {
                                return w.rfind("PYMOL", 0) == 0;
                            });
        file_creation_settings.create_CIF_PYMOL_switch = viewer;
    }
}

void run_reader(std::string_view kind) {
    auto& r = structure_requests;
    if (kind == "TIDY") {
        if (!r.keyword_READ_TIDY) return;
        write_screen_and_log("");
        write_screen_and_log("  . TIDY output file: " + trim_right(r.TIDY_file_name));
        write_screen_and_log("");
        if (!rt::open_read(66, r.TIDY_file_name).ok()) return;
        read_TIDY_out_input_file();
        rt::close(66);
        if (space_group_state.keyword_SPGR) SPACE_GROUP_INFO();
        return;
    }
    if (kind == "FACES") {
        if (!r.keyword_READ_FACES) return;
        if (!rt::open_read(57, r.faces_file_name).ok()) return;
        read_faces_file(r.faces_file_name);
        rt::close(57);
        return;
    }
    if (kind == "INS") {
        auto& sh = shelx_state;
        if (!sh.keyword_read_INS) return;
        read_INS_input_file(sh.INS_file_name, "ALL");
        if (rt::open_read(57, sh.INS_file_name).ok()) {
            read_INS_SHELX_lines();
            rt::close(57);
        }
        // Operators of no tabulated group leave a blank symbol, and without a listing the flag of
        // an earlier SPGR stays set: listed, the record would be rebuilt from that blank symbol,
        // an "Erroneous space group" of a file that has none, and the record of its operators lost.
        if (space_group_state.keyword_SPGR && !space_group_state.space_group_symbol.empty()) SPACE_GROUP_INFO();
        if (space_group_state.keyword_SYMM) decode_sym_op();
        return;
    }
    if (kind == "PCR") {
        if (!r.keyword_READ_PCR) return;
        if (!rt::open_read(pcr_unit, r.PCR_file_name).ok()) return;
        read_PCR_input_file();
        rt::close(pcr_unit);
        if (space_group_state.keyword_SPGR) SPACE_GROUP_INFO();
        if (space_group_state.keyword_SYMM) decode_sym_op();
    } else {
        if (!r.keyword_READ_CEL) return;
        if (!rt::open_read(cel_unit, r.CEL_file_name).ok()) return;
        read_CEL_input_file(r.CEL_file_name);
        rt::close(cel_unit);
    }
}

void INCIDENT_BEAM() {
    if (debug.debug_level_2) write_debug_trace(2, "INCIDENT_BEAM");
    auto& b = beam_state;
    b.X_rays = true;
    b.neutrons = false;
    for (auto& a : b.anode_table) a.selected = false;
    // The first anode whose K-alpha1 lies within the lock of the wavelength gives it exactly.
    for (auto& a : b.anode_table)
        if (std::fabs(b.wavelength - a.K_alpha1) < LOCK_wave_value) {
            b.wavelength = a.K_alpha1;
            a.selected = true;
            b.anode_selected = true;
            return;
        }
    b.anode_selected = false;
}

void reset_space_group() {
    auto& g = space_group_state.space_group;
    g.NumSpg = 0;
    g.Multip = 0;
    g.SPG_Symb = std::string(20, ' ');
    g.CrystalSys = std::string(12, ' ');
    g.Laue = std::string(5, ' ');
    g.Bravais = std::string(51, ' ');
    g.Centre = std::string(80, ' ');
}

}  // namespace tavrex
