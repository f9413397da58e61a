/*
 * Writes a VESTA project as a fixed sequence of text sections, working from the global run, phase
 * and atom records. The structure and the density grid are imported by name, so the names built
 * here have to agree with those of the files written elsewhere in the run. Boundary and bonds come
 * from keywords in the free texts of phase 1, also when the project belongs to a magnetic phase.
 * Atom comments are gone through once to collect bonds and polyhedra before the bond records are
 * written.
 */
#include "export/vesta_file.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

// File scope lets the record-writing lambda use it without a capture; it is set again on each
// call.
int unit = 0;

// The cast matters: toupper is undefined for negative char values. The length is kept, so a
// position found in the result also holds in the source text.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// First word of a left-adjusted text, and the text after the blank that ends it.
std::string first_word(const std::string& s) { return s.substr(0, s.find(' ')); }
std::string after_first_word(const std::string& s) {
    const auto b = s.find(' ');
    return b == std::string::npos ? std::string() : s.substr(b + 1);
}

}  // namespace

void Write_VESTA_File(int phase, int m) {
    const std::string code = ftext::trimmed(CODFIL[0]);
    const bool magnetic = phase >= 1;
    // With code "feo" and phase 2 the stem is feo2, giving feo2.vesta and feo2.mcif; phase 0
    // leaves it at feo.
    const std::string stem = magnetic ? code + std::to_string(phase) : code;
    const int npatt = std::max(Run_Flags.NPATT, 1);
    unit = odx::Find_Free_Unit();
    // A file that cannot be opened ends the call without a message.
    if (!rt::open_write(unit, stem + ".vesta", rt::Replace::at_close).ok()) return;
    auto line = [](std::string_view s) { rt::write_record(unit, s); };

    line("#VESTA_FORMAT_VERSION 3.1.9");
    line(" ");
    line(" ");
    line("CRYSTAL");
    line("TITLE");
    const std::string title = ftext::fit(Run_Flags.Title, Title_Length);
    // The first four characters of the title are left out; a title of four or fewer gives an empty
    // text.
    line("  " + ftext::trimmed(title.size() > 4 ? title.substr(4) : std::string()));
    line(" ");

    // The structure file: the names under which the run writes it.
    line("IMPORT_STRUCTURE");
    std::string structure;
    if (magnetic) {
        structure = stem + ".mcif";
    } else {
        const bool by_data = Run_Flags.Rpa == -4 || Run_Flags.Rpa == -5;
        const std::string base = by_data ? ftext::trimmed(CODFIL[1]) : code;
        // A nonzero Cry takes the run's code name, one pattern takes base.cif and several take
        // base_1.cif.
        structure = Run_Flags.Cry != 0 || npatt == 1 ? (Run_Flags.Cry != 0 ? code : base) + ".cif" : base + "_1.cif";
    }
    line(structure);
    line(" ");

    line("IMPORT_DENSITY 1");
    // The spin-density grid follows the data type of phase 1 in pattern 1.
    std::string density;
    if (Phase_Records[0].Pattern[0].itypd == 2)
        density = code + "_dens.pgrid";
    else
        density = npatt == 1 ? code + ".pgrid" : code + "_" + std::to_string(m >= 1 ? m : npatt) + ".pgrid";
    line("+1.000000E+000 " + density);
    line(" ");

    const Phase_Record& r = Phase_Records[0];
    line("BOUND");
    const std::string cell_text = ftext::pad(r.Cell_Info_Text, 80);
    const auto box = upper(cell_text).find("BOX");
    // The limits are copied from after BOX, in their original case; without the keyword a box
    // slightly larger than the cell is used.
    line(box == std::string::npos ? std::string("    -0.1      1.1      -0.1      1.1      -0.1     1.1 ")
                                  : cell_text.substr(std::min<std::size_t>(box + 3, 80)));
    line("  0   0   0   0  0");

    line("SBOND");
    std::vector<std::string> bonds;
    // The bound keeps a negative atom count from turning into a huge size.
    std::vector<std::string> poly(static_cast<std::size_t>(std::max(r.Nat, 0)), "  ");
    int polys = 0;
    for (int i = 1; i <= r.Nat; ++i) {
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        if (ftext::is_blank(a.Atom_Comment)) continue;
        const std::string t = ftext::pad(a.Atom_Comment, 80);
        const std::string w = upper(t);
        if (const auto k = w.find("CONN"); k != std::string::npos) {
            const std::string rest = ftext::adjustl(t.substr(k + 4));
            const std::string s1 = ftext::pad(first_word(rest), 2);
            const std::string rem = ftext::adjustl(after_first_word(rest));
            const std::string word = first_word(rem);
            // "CONN O1 Fe1 0 3" becomes "O1  Fe1   0 3": two atom names, then the distances as
            // they were typed.
            bonds.push_back(ftext::fit(s1 + "  " + word + " " + "  " + after_first_word(rem), 80));
        }
        if (const auto k = w.find("POLY"); k != std::string::npos) {
            poly[static_cast<std::size_t>(i - 1)] = ftext::pad(ftext::adjustl(t.substr(k + 4)), 2);
            polys = 1;
        }
    }
    // Numbering starts at 1 and follows the order of the atoms, not their record numbers, as atoms
    // without CONN add no bond.
    for (std::size_t c = 0; c < bonds.size(); ++c) {
        const std::string s = ftext::pad(first_word(bonds[c]).substr(0, 2), 2);
        const int p = std::find(poly.begin(), poly.end(), s) != poly.end() ? 1 : 0;
        rt::write(unit, "(I3,A,5I3)", static_cast<int>(c + 1), "  " + ftext::trimmed(bonds[c]), 0, 1, p, 0, 1);
    }
    line("  0 0 0 0");
    line(" ");

    line("STYLE");
    line("MODEL   2  1  0");
    line("SURFS   0  1  1");
    line("SECTS  96  0");
    rt::write(unit, "(A,I1)", "POLYS  ", polys);
    rt::flush(unit);
    rt::close(unit);
}

}  // namespace korvane
