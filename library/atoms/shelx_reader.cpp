#include "atoms/shelx_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "atoms/cfl_items.h"
#include "atoms/cfl_structure.h"
#include "atoms/site_images.h"
#include "cell/cell_conversions.h"
#include "spacegroups/set_spacegroup.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

constexpr float eight_pi2 = 78.95683f;

// The first line of N_Ini..N_End that holds the keyword anywhere, in any case (after its
// leading blanks; empty lines and lines beginning with "!" passed over), with the text
// after the word that holds it, less any comment after "!"; the line number (1-based)
// or 0. Free text (TITL and REM lines) is searched only for TITL itself: a title or a
// remark that mentions the cell or the symmetry would stand for the instruction, and a
// comment after "!" would leave "CELL 0.71073 5 6 7 90 90 90 ! old" without its numbers.
int find_instruction(std::span<const std::string> lines, int N_Ini, int N_End, std::string_view key,
                     std::string& after) {
    after.clear();
    const std::string k = Upper_Case(key);
    const int last = std::min<int>(N_End, static_cast<int>(lines.size()));
    for (int i = std::max(N_Ini, 1); i <= last; ++i) {
        std::string_view l = ftext::skip_blanks(lines[static_cast<std::size_t>(i - 1)]);
        if (l.empty() || l[0] == '!') continue;  // l[0] of an empty line would read past it
        const std::string head = Upper_Case(ftext::fit(l, 4));
        const bool free_text = head == "TITL" || head.substr(0, 3) == "REM";
        if (free_text && k != "TITL") continue;
        // Free text keeps its "!".
        if (!free_text) {
            const std::size_t bang = l.find('!');
            if (bang != std::string_view::npos) l = l.substr(0, bang);
        }
        const std::size_t at = Upper_Case(l).find(k);
        if (at == std::string::npos) continue;
        std::size_t e = at;
        while (e < l.size() && l[e] != ' ' && l[e] != '\t') ++e;
        after = ftext::adjustl(std::string(ftext::trim_right(l.substr(e))));
        return i;
    }
    return 0;
}

void numbers(std::span<const std::string> lines, int& N_Ini, int N_End, std::string_view key, std::vector<float>& v,
             std::vector<int>& iv, int& n) {
    v.assign(15, 0.0f);
    iv.assign(15, 0);
    n = 0;
    std::string after;
    const int found = find_instruction(lines, N_Ini, N_End, key, after);
    if (found == 0) return;
    GETNUM(after, v, iv, n);
    if (!String_Error_Flag) N_Ini = found;
}

void text_of(std::span<const std::string> lines, int& N_Ini, int N_End, std::string_view key, std::string& text) {
    const int found = find_instruction(lines, N_Ini, N_End, key, text);
    if (found > 0) N_Ini = found;
}

// One word read as exactly one number, in double precision: SHELX codes a fixed value as
// 10 + p, and single precision would leave p (an occupation factor 0.02083) with an error
// of 1e-5 of its value.
bool word_double(const std::string& w, double& value) {
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    GETNUM(w, v, iv, n);
    if (String_Error_Flag || n != 1) return false;
    char* end = nullptr;
    const double d = std::strtod(w.c_str(), &end);
    value = end && *end == '\0' ? d : static_cast<double>(v[0]);
    return true;
}

// One word read as exactly one number.
bool word_number(const std::string& w, float& value) {
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    GETNUM(w, v, iv, n);
    if (String_Error_Flag || n != 1) return false;
    value = v[0];
    return true;
}

// The instructions of the SHELX programs (the first four characters of the first word
// name an instruction: restraints carry suffixes such as SADI_A). A line that begins
// with none of them is an atom.
bool is_instruction(const std::string& word) {
    static constexpr std::string_view names[] = {
        "TITL", "CELL", "ZERR", "LATT", "SYMM", "SFAC", "DISP", "UNIT", "LAUE", "REM",  "MORE", "TIME", "HKLF",
        "OMIT", "SHEL", "BASF", "TWIN", "TWST", "EXTI", "SWAT", "HOPE", "MERG", "SPEC", "RESI", "MOVE", "ANIS",
        "AFIX", "HFIX", "FRAG", "FEND", "EXYZ", "EADP", "EQIV", "CONN", "PART", "BIND", "FREE", "DFIX", "DANG",
        "BUMP", "SAME", "SADI", "CHIV", "FLAT", "DELU", "SIMU", "RIGU", "DEFS", "ISOR", "NCSY", "SUMP", "L.S.",
        "CGLS", "BLOC", "DAMP", "STIR", "WGHT", "FVAR", "BOND", "CONF", "MPLA", "RTAB", "HTAB", "LIST", "ACTA",
        "SIZE", "TEMP", "WPDB", "FMAP", "GRID", "PLAN", "MOLE", "PRIG", "WIGL", "XNPD", "ABIN", "ANSC", "ANSR",
        "NEUT", "BEDE", "LONE", "NOTR", "TREF", "PATT", "ESEL", "EGEN", "FIND", "PSEE", "INIT", "PHAN", "TEXP",
        "VECT", "DSUL", "SPIN"};
    // A whole word, or the name with a residue or restraint suffix ("SADI_A").
    const std::string w = Upper_Case(word);
    for (auto n : names)
        if (w.rfind(n, 0) == 0 && (w.size() == n.size() || w[n.size()] == '_')) return true;
    return false;
}

// One instruction: its text with continuation lines joined (a line ending in "="
// goes on in the next line; "!" starts a comment) and the number of its first line.
struct Instruction_Line {
    int line = 0;
    std::string text;
};

std::string without_comment(std::string_view line) {
    const std::size_t k = line.find('!');
    return std::string(ftext::trim_right(k == std::string_view::npos ? line : line.substr(0, k)));
}

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> w;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t j = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > j) w.emplace_back(text.substr(j, i - j));
    }
    return w;
}

// Lines are taken whole, not cut at column 80: programs that write SHELX files with more
// decimals run an atom line past column 80, and "C1 1 0.10000 ... 0.02571" cut there would
// keep "0.0" as its U12, or lose its last words and with them the atom. A "!" remark is
// cut from every line: "C1 1 0.1 0.2 0.3 11.0 0.05 ! ring" has nine words and, read as
// they stand, the eighth, "!", is no number: the line would give no atom, and C1 be lost.
std::vector<Instruction_Line> instruction_lines(std::span<const std::string> lines, int N_Ini, int N_End) {
    std::vector<Instruction_Line> out;
    const int last = std::min<int>(N_End, static_cast<int>(lines.size()));
    for (int i = std::max(N_Ini, 1); i <= last; ++i) {
        Instruction_Line l{i, without_comment(lines[static_cast<std::size_t>(i - 1)])};
        const std::string head = Upper_Case(ftext::fit(ftext::skip_blanks(l.text), 4));
        // Free text is never continued.
        if (head != "REM" && head != "TITL")
            while (!l.text.empty() && l.text.back() == '=') {  // back() of an empty line would read before it
                l.text.back() = ' ';
                if (i >= last) break;
                l.text += without_comment(lines[static_cast<std::size_t>(i++)]);
            }
        out.push_back(std::move(l));
    }
    return out;
}

// A coordinate or displacement value with SHELX's codes: 10m + p (|p| < 5) is p fixed
// for m = 1, p times free variable m for m > 1, and -(10m) + p is p times (free variable
// m - 1). Taken as written, a fixed Uiso 10.05 would be a U of 10.05 and a coordinate
// tied to a free variable (21.0) another position. False when the value names a free
// variable the file does not give.
bool decode(double value, int n_fvar, const std::vector<float>& fvar, float& out) {
    const double m = std::nearbyint(value / 10.0);
    const double p = value - 10.0 * m;
    const double am = std::fabs(m);
    if (am < 1.0) {
        out = static_cast<float>(value);
    } else if (am < 2.0) {
        out = static_cast<float>(p);
    } else {
        if (am > static_cast<double>(std::min<int>(n_fvar, static_cast<int>(fvar.size())))) return false;
        const double fv = fvar[static_cast<std::size_t>(am) - 1];
        out = static_cast<float>(m > 0.0 ? p * fv : p * (fv - 1.0));
    }
    return true;
}

// An occupancy with SHELX's codes: above 10 and at most 20 it is fixed (less 10); with
// 10m < |Occ| < 10(m + 1) for a free variable m >= 2 and p = |Occ| - 10m it is p times
// free variable m, or for a negative code p times (1 - free variable m): the second part
// of a disordered pair (-21 against 21) takes the rest of the site, not a negative
// occupancy. Other values stay. False when the code names a free variable the file does
// not give (occupancy 31 would stay 31).
bool occupancy(double value, int n_fvar, const std::vector<float>& fvar, float& out) {
    const double a = std::fabs(value);
    out = static_cast<float>(value);
    if (a <= 10.0) return true;
    if (value > 10.0 && value <= 20.0) {
        out = static_cast<float>(value - 10.0);
        return true;
    }
    const double m = std::floor(a / 10.0);
    if (m < 2.0 || a == 10.0 * m) return true;
    if (m > static_cast<double>(std::min<int>(n_fvar, static_cast<int>(fvar.size())))) return false;
    const double p = a - 10.0 * m;
    const double fv = fvar[static_cast<std::size_t>(m) - 1];
    out = static_cast<float>(value > 0.0 ? p * fv : p * (1.0 - fv));
    return true;
}

std::string line_error(int line, std::string_view what, std::string_view text) {
    return ftext::cat({" => SHELX line ", std::to_string(line), ": ", what, ": ", ftext::trim_right(text)});
}

}  // namespace

void Read_SHELX_Cell(std::span<const std::string> lines, int& N_Ini, int N_End, std::array<float, 6>& cell_values,
                     std::array<float, 6>* sigmas, float* wavelength, int* z) {
    cell_values.fill(0.0f);
    if (sigmas) sigmas->fill(0.0f);
    if (wavelength) *wavelength = 0.0f;
    if (z) *z = 0;
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    numbers(lines, N_Ini, N_End, "CELL", v, iv, n);
    if (n == 7) {
        if (wavelength) *wavelength = v[0];
        for (std::size_t k = 0; k < 6; ++k) cell_values[k] = v[k + 1];
    }
    numbers(lines, N_Ini, N_End, "ZERR", v, iv, n);
    if (n == 7) {
        if (z) *z = iv[0];
        if (sigmas)
            for (std::size_t k = 0; k < 6; ++k) (*sigmas)[k] = v[k + 1];
    }
}

void Read_SHELX_Contents(std::span<const std::string> lines, int& N_Ini, int N_End, int& n_elements,
                         std::vector<std::string>& names, std::vector<float>* units) {
    n_elements = 0;
    for (auto& s : names) s.clear();
    if (units) std::fill(units->begin(), units->end(), 0.0f);
    std::string text;
    text_of(lines, N_Ini, N_End, "SFAC", text);
    std::vector<std::string> words(std::max<std::size_t>(names.size(), 15));
    int nw = 0;
    Split_Words(text, words, nw);
    nw = std::min<int>(nw, static_cast<int>(words.size()));
    if (names.size() < static_cast<std::size_t>(nw)) names.resize(static_cast<std::size_t>(nw));
    for (int k = 0; k < nw; ++k) names[static_cast<std::size_t>(k)] = words[static_cast<std::size_t>(k)];
    n_elements = nw;
    if (units) {
        std::vector<float> v;
        std::vector<int> iv;
        int n = 0;
        numbers(lines, N_Ini, N_End, "UNIT", v, iv, n);
        if (n >= 1) {
            // a shorter list would be written past its end by the 15 UNIT counts below
            if (units->size() < 15) units->resize(15);
            for (std::size_t k = 0; k < 15; ++k) (*units)[k] = k < static_cast<std::size_t>(n) ? v[k] : 0.0f;
        }
    }
}

void Read_SHELX_FVAR(std::span<const std::string> lines, int& N_Ini, int N_End, int& n_fvar,
                     std::vector<float>& fvar) {
    if (fvar.size() < 15) fvar.resize(15);
    std::fill(fvar.begin(), fvar.end(), 1.0f);
    n_fvar = 1;
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    numbers(lines, N_Ini, N_End, "FVAR", v, iv, n);
    if (n >= 1) {
        n_fvar = n;
        if (fvar.size() < static_cast<std::size_t>(n)) fvar.resize(static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < 15; ++k) fvar[k] = k < static_cast<std::size_t>(n) ? v[k] : 0.0f;
        for (std::size_t k = 15; k < static_cast<std::size_t>(n); ++k) fvar[k] = v[k];
    }
}

void Read_SHELX_Latt(std::span<const std::string> lines, int& N_Ini, int N_End, int& latt) {
    latt = 1;
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    numbers(lines, N_Ini, N_End, "LATT", v, iv, n);
    if (n == 1) latt = iv[0];
}

void Read_SHELX_Symm(std::span<const std::string> lines, int& N_Ini, int N_End, int& n_symm,
                     std::vector<std::string>& texts) {
    n_symm = 0;
    for (auto& t : texts) t.clear();
    int i = N_Ini;
    for (;;) {
        std::string text;
        int j = i;
        text_of(lines, j, N_End, "SYMM", text);
        text = ftext::fit(text, 80);
        if (text.empty()) break;
        if (texts.size() <= static_cast<std::size_t>(n_symm)) texts.resize(static_cast<std::size_t>(n_symm) + 1);
        texts[static_cast<std::size_t>(n_symm++)] = text;
        i = j + 1;
        N_Ini = i;
    }
}

void Read_SHELX_Title(std::span<const std::string> lines, int& N_Ini, int N_End, std::string& title) {
    text_of(lines, N_Ini, N_End, "TITL", title);
}

void Read_SHELX_Atoms(std::span<const std::string> lines, int N_Ini, int N_End, int n_fvar,
                      const std::vector<float>& fvar, const std::vector<std::string>& elements,
                      const Cell_Type& cell, Atom_List_Type& atoms) {
    atoms = Atom_List_Type{};
    std::vector<Atom_Type> work;
    for (const Instruction_Line& l : instruction_lines(lines, N_Ini, N_End)) {
        const std::vector<std::string> w = words_of(l.text);
        if (w.empty()) continue;
        const std::string first = Upper_Case(w[0]);
        // The atom list ends with the reflection-file instruction; the residual peaks that
        // follow it (Q1 1 x y z 11.0 0.05 1.2) would otherwise be read as atoms.
        if (first.rfind("HKLF", 0) == 0 || first == "END") break;
        // Instruction lines are no atoms: read by their word count, "FVAR 1 0.3 0.5 0.2" or
        // "UNIT 4 8 12 16" would be atoms named FVAR or UNIT.
        if (is_instruction(first)) continue;
        auto fail = [&](std::string_view what) { Set_File_Input_Error(line_error(l.line, what, l.text), l.line); };
        // label sfac x y z [sof [U]] [peak], or label sfac x y z sof U11 U22 U33 U23 U13 U12
        // with its "=" continuations joined, wherever the line is broken: an atom broken
        // elsewhere than after U22, or written on one line, would be lost.
        // A line whose second word is no element number (an instruction not listed above,
        // an included file) is passed over.
        const std::size_t nw = w.size();
        double second = 0.0;
        if (nw < 2 || !word_double(w[1], second)) continue;
        // A line that begins as an atom (a label and a number) but does not complete one is
        // refused, not passed over: a damaged or cut file would be read without that atom
        // and the read would report success.
        if (nw < 5 || (nw > 8 && nw != 12))
            return fail("an atom is a label, the element number, x y z, the occupation factor and Uiso or six Uij");
        const std::size_t need = nw == 8 ? 7 : nw;
        std::array<double, 12> x{};
        for (std::size_t k = 1; k < need; ++k) {
            double v = 0.0;
            // Likewise a damaged value ("O.3" for 0.3): passed over, the atom would be lost.
            if (!word_double(w[k], v) || !std::isfinite(v)) return fail("a value is not a number");
            x[k] = v;
        }
        // The element number points into the SFAC list; its range is tested before it
        // becomes an integer.
        if (!(x[1] >= 1.0 && x[1] <= static_cast<double>(elements.size()) && x[1] == std::floor(x[1])))
            return fail("the element number points to no SFAC entry");
        Atom_Type a;
        a.Label = ftext::fit(w[0], 4);
        const std::string& name = elements[static_cast<std::size_t>(x[1]) - 1];
        a.Chem_Symbol = std::string(ftext::trim_right(
            ftext::cat({Upper_Case(ftext::fit(name, 1)), Lower_Case(ftext::fit(name, 2).substr(1))})));
        // The form-factor tables and the structure writers look the atom up by this symbol:
        // left blank, no scattering factor would be found for any atom of the file.
        a.Scatt_Symbol = a.Chem_Symbol;
        bool ok = true;
        for (std::size_t k = 0; k < 3; ++k) ok = ok && decode(x[k + 2], n_fvar, fvar, a.Coords[k]);
        // Without an occupation factor the occupancy stays at the record's 0, without a U
        // the atom stays isotropic with U 0.
        if (nw >= 6) ok = ok && occupancy(x[5], n_fvar, fvar, a.Occ);
        a.Aniso_Kind = "u_ij";
        a.Thermal_Kind = "isotr";
        if (nw == 12) {
            std::array<float, 6> u{};
            for (std::size_t k = 0; k < 6; ++k) ok = ok && decode(x[k + 6], n_fvar, fvar, u[k]);
            // SHELX order U11 U22 U33 U23 U13 U12.
            a.U = {u[0], u[1], u[2], u[5], u[4], u[3]};
            a.Thermal_Kind = "aniso";
            a.U_Equiv = Isotropic_U_Equivalent(cell, a.U);
        } else if (nw >= 7) {
            const double uiso = x[6];
            if (uiso <= -0.5 && uiso >= -5.0) {
                // Riding: r times the U of the nearest preceding atom that is no hydrogen.
                a.U_Equiv = static_cast<float>(uiso);
                for (std::size_t j = work.size(); j-- > 0;) {
                    if (work[j].Chem_Symbol == "H") continue;
                    a.U_Equiv = static_cast<float>(-uiso) * work[j].U_Equiv;
                    break;
                }
            } else {
                ok = ok && decode(uiso, n_fvar, fvar, a.U_Equiv);
            }
        }
        // A code past the free variables the file gives is refused: kept as written, an
        // occupancy 31.0 would stand as a site 31 times full, a coordinate 31.0 as 31.
        if (!ok) return fail("a value refers to a free variable that no FVAR instruction gives");
        // Every atom gets the B of its U, isotropic ones too: the direct callers (the SHELX
        // imports of the editor and the calculator) write and use Biso, and left at the
        // record's 0 an atom with Uiso 0.05 would go on with B 0 instead of 3.948.
        a.Biso = a.U_Equiv * eight_pi2;
        work.push_back(a);
    }
    Allocate_Atom_List(static_cast<int>(work.size()), atoms);
    for (std::size_t k = 0; k < work.size(); ++k) atoms.Atoms[k] = work[k];
}

void Read_SHELX_Structure(std::span<const std::string> lines, int n_lines, Cell_Type& cell, Space_Group_Type& spg,
                          Atom_List_Type& atoms, std::optional<char> frame) {
    atoms = Atom_List_Type{};
    Init_SpaceGroup(spg);
    n_lines = std::min<int>(n_lines, static_cast<int>(lines.size()));
    // Free text (title, remarks) is kept out of the instruction searches: a remark that
    // mentions the cell or the symmetry must not stand for the instruction.
    std::vector<std::string> kept(lines.begin(), lines.begin() + n_lines);
    for (auto& l : kept) {
        const std::string head = Upper_Case(ftext::fit(ftext::skip_blanks(l), 4));
        if (head == "REM" || head == "TITL") l.clear();
    }
    lines = kept;
    int i = 1;
    std::array<float, 6> c{}, s{};
    Read_SHELX_Cell(lines, i, n_lines, c, &s);
    Reset_Cell_Error();
    Define_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell, frame.value_or('A'), Vec3{s[0], s[1], s[2]},
                Vec3{s[3], s[4], s[5]});
    cell.lengths_sigma = {s[0], s[1], s[2]};
    cell.angles_sigma = {s[3], s[4], s[5]};
    // Without a CELL instruction of seven numbers there is no structure to read. The
    // failure goes to the file-input error: reported only by the cell module, the read
    // would count as a success and the programs would compute distances and structure
    // factors in a cell of zero volume.
    if (cfl_detail::Cell_Failed(cell)) {
        Set_File_Input_Error(" Bad Cell Parameters...");
        return;
    }

    int latt = 1;
    Read_SHELX_Latt(lines, i, n_lines, latt);
    std::vector<std::string> ops;
    int nsymm = 0;
    Read_SHELX_Symm(lines, i, n_lines, nsymm, ops);
    ops.resize(static_cast<std::size_t>(nsymm));
    for (auto& t : ops) t = ftext::fit(t, 60);
    if (latt > 0) ops.emplace_back("-X,-Y,-Z");
    switch (std::abs(latt)) {
        case 2: ops.emplace_back("X+1/2,Y+1/2,Z+1/2"); break;
        case 3:
            ops.emplace_back("X+2/3,Y+1/3,Z+1/3");
            ops.emplace_back("X+1/3,Y+2/3,Z+2/3");
            break;
        case 4:
            ops.emplace_back("X,Y+1/2,Z+1/2");
            ops.emplace_back("X+1/2,Y,Z+1/2");
            ops.emplace_back("X+1/2,Y+1/2,Z");
            break;
        case 5: ops.emplace_back("X,Y+1/2,Z+1/2"); break;
        case 6: ops.emplace_back("X+1/2,Y,Z+1/2"); break;
        case 7: ops.emplace_back("X+1/2,Y+1/2,Z"); break;
        default: break;
    }
    // P1 (LATT -1 without SYMM) has no generator text: the group is built from the identity,
    // as it cannot be built from none.
    if (ops.empty()) ops.emplace_back("X,Y,Z");
    Set_SpaceGroup(" ", spg, ops, static_cast<int>(ops.size()), "gen");
    // Likewise a group that cannot be built is not handed on as read.
    if (cfl_detail::Space_Group_Failed(spg)) {
        Set_File_Input_Error(" => The space group cannot be built from the SYMM and LATT instructions: " +
                             std::string(ftext::trim_right(Symmetry_Error_Message)));
        return;
    }

    // Elements and free variables are collected from the whole file, not from the first
    // SFAC and FVAR lines alone, and without a limit of ten free variables.
    // Elements: every SFAC instruction in turn, either a list of element names or one
    // element followed by the coefficients of its scattering factor (the first SFAC line
    // alone would leave the atoms of the other lines without an element, and its
    // coefficients would pass for elements). Free variables:
    // every FVAR instruction in turn, all their numbers (atoms refer to free variables
    // past the tenth, as sof 121.0 does to the twelfth: with ten kept it would be refused,
    // or taken as an occupancy of 121).
    std::vector<std::string> elements;
    std::vector<float> fvar;
    for (const Instruction_Line& l : instruction_lines(lines, 1, n_lines)) {
        const std::vector<std::string> w = words_of(l.text);
        if (w.empty()) continue;
        const std::string first = Upper_Case(w[0]);
        if (first.rfind("HKLF", 0) == 0 || first == "END") break;
        if (first == "SFAC") {
            float v = 0.0f;
            const std::size_t n = w.size() > 2 && word_number(w[2], v) ? 2 : w.size();
            for (std::size_t k = 1; k < n; ++k) elements.push_back(ftext::fit(w[k], 2));
        } else if (first == "FVAR") {
            for (std::size_t k = 1; k < w.size(); ++k) {
                float v = 0.0f;
                if (word_number(w[k], v)) fvar.push_back(v);
            }
        }
    }
    if (fvar.empty()) fvar.push_back(1.0f);
    const int nfvar = static_cast<int>(fvar.size());
    // The atoms are read from the line that the instruction searches reached.
    {
        std::string text;
        text_of(lines, i, n_lines, "SFAC", text);
        std::vector<float> v;
        std::vector<int> iv;
        int n = 0;
        numbers(lines, i, n_lines, "FVAR", v, iv, n);
    }
    Read_SHELX_Atoms(lines, i, n_lines, nfvar, fvar, elements, cell, atoms);
    if (File_Input_Error_Flag) return;
    for (auto& a : atoms.Atoms) {
        // Images closer than the merge distance count once: SHELX writes coordinates to four
        // or five decimals, and 0.3333 0.6667 on a threefold axis would otherwise count as
        // three distinct images: multiplicity 3 instead of 1, and the site taken three times.
        a.Mult = Merged_Site_Multiplicity(a.Coords, spg, cell);
        if (a.Thermal_Kind == "isotr") {
            a.Biso = a.U_Equiv * eight_pi2;
        } else if (a.Thermal_Kind == "aniso") {
            a.U_Equiv = Isotropic_U_Equivalent(cell, a.U);
            a.Biso = a.U_Equiv * eight_pi2;
            cfl_detail::Anisotropic_Terms_To_Betas(cell, a);
        } else {
            a.U_Equiv = 0.05f;
            a.Biso = 3.9478416f;
            a.Thermal_Kind = "isotr";
        }
    }
}

}  // namespace odx
