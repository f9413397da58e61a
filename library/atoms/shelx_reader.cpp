#include "atoms/shelx_reader.h"

#include <algorithm>
#include <cmath>

#include "atoms/cfl_structure.h"
#include "cell/cell_conversions.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

constexpr float eight_pi2 = 78.95683f;

void numbers(std::span<const std::string> lines, int& n_ini, int n_end, std::string_view key, std::vector<float>& v,
             std::vector<int>& iv, int& n) {
    v.assign(15, 0.0f);
    iv.assign(15, 0);
    Numbers_After_Keyword(lines, n_ini, n_end, key, v, iv, n);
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

// Instructions whose numbers could pass for an atom line.
bool is_instruction(const std::string& word) {
    static constexpr std::string_view names[] = {"FVAR", "UNIT", "WGHT", "SUMP", "EXTI", "SWAT", "ZERR",
                                                 "CELL", "LATT", "TEMP", "SIZE", "BASF", "FMAP", "PLAN",
                                                 "L.S.", "CGLS", "LIST", "SHEL", "OMIT", "DAMP", "MORE",
                                                 "MOVE", "GRID", "FRAG", "DEFS", "ANSC", "ANSR", "TWIN",
                                                 "SIMU", "DELU", "RIGU", "ISOR", "STIR", "SPEC", "WPDB"};
    const std::string w = Upper_Case(word);
    for (auto n : names)
        if (w == n) return true;
    return false;
}

bool stops_atoms(const std::string& line) {
    const std::string a = Upper_Case(ftext::adjustl(line));
    return a.rfind("HKLF", 0) == 0 || a == "END" || a.rfind("END ", 0) == 0;
}

}  // namespace

void Read_SHELX_Cell(std::span<const std::string> lines, int& n_ini, int n_end, std::array<float, 6>& cell_values,
                     std::array<float, 6>* sigmas, float* wavelength, int* z) {
    cell_values.fill(0.0f);
    if (sigmas) sigmas->fill(0.0f);
    if (wavelength) *wavelength = 0.0f;
    if (z) *z = 0;
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    numbers(lines, n_ini, n_end, "CELL", v, iv, n);
    if (n == 7) {
        if (wavelength) *wavelength = v[0];
        for (std::size_t k = 0; k < 6; ++k) cell_values[k] = v[k + 1];
    }
    numbers(lines, n_ini, n_end, "ZERR", v, iv, n);
    if (n == 7) {
        if (z) *z = iv[0];
        if (sigmas)
            for (std::size_t k = 0; k < 6; ++k) (*sigmas)[k] = v[k + 1];
    }
}

void Read_SHELX_Contents(std::span<const std::string> lines, int& n_ini, int n_end, int& n_elements,
                         std::vector<std::string>& names, std::vector<float>* units) {
    n_elements = 0;
    for (auto& s : names) s.clear();
    if (units) std::fill(units->begin(), units->end(), 0.0f);
    std::string text;
    Text_After_Keyword(lines, n_ini, n_end, "SFAC", text);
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
        numbers(lines, n_ini, n_end, "UNIT", v, iv, n);
        if (n >= 1) {
            if (units->size() < 15) units->resize(15);
            for (std::size_t k = 0; k < 15; ++k) (*units)[k] = k < static_cast<std::size_t>(n) ? v[k] : 0.0f;
        }
    }
}

void Read_SHELX_FVAR(std::span<const std::string> lines, int& n_ini, int n_end, int& n_fvar,
                     std::vector<float>& fvar) {
    if (fvar.size() < 15) fvar.resize(15);
    std::fill(fvar.begin(), fvar.end(), 1.0f);
    n_fvar = 1;
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    numbers(lines, n_ini, n_end, "FVAR", v, iv, n);
    if (n >= 1) {
        n_fvar = n;
        if (fvar.size() < static_cast<std::size_t>(n)) fvar.resize(static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < 15; ++k) fvar[k] = k < static_cast<std::size_t>(n) ? v[k] : 0.0f;
        for (std::size_t k = 15; k < static_cast<std::size_t>(n); ++k) fvar[k] = v[k];
    }
}

void Read_SHELX_Latt(std::span<const std::string> lines, int& n_ini, int n_end, int& latt) {
    latt = 1;
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    numbers(lines, n_ini, n_end, "LATT", v, iv, n);
    if (n == 1) latt = iv[0];
}

void Read_SHELX_Symm(std::span<const std::string> lines, int& n_ini, int n_end, int& n_symm,
                     std::vector<std::string>& texts) {
    n_symm = 0;
    for (auto& t : texts) t.clear();
    int i = n_ini;
    for (;;) {
        std::string text;
        int j = i;
        Text_After_Keyword(lines, j, n_end, "SYMM", text);
        text = ftext::fit(text, 80);
        if (text.empty()) break;
        if (texts.size() <= static_cast<std::size_t>(n_symm)) texts.resize(static_cast<std::size_t>(n_symm) + 1);
        texts[static_cast<std::size_t>(n_symm++)] = text;
        i = j + 1;
        n_ini = i;
    }
}

void Read_SHELX_Title(std::span<const std::string> lines, int& n_ini, int n_end, std::string& title) {
    Text_After_Keyword(lines, n_ini, n_end, "TITL", title);
}

void Read_SHELX_Atoms(std::span<const std::string> lines, int n_ini, int n_end, int n_fvar,
                      const std::vector<float>& fvar, const std::vector<std::string>& elements,
                      const Cell_Type& cell, Atom_List_Type& atoms) {
    atoms = Atom_List_Type{};
    const int last = std::min<int>(n_end, static_cast<int>(lines.size()));
    std::vector<Atom_Type> work;
    std::vector<std::string> words(15);
    for (int i = std::max(n_ini, 1); i <= last; ++i) {
        const std::string line = ftext::fit(lines[static_cast<std::size_t>(i - 1)], 80);
        if (line.empty()) continue;
        // The atom list ends with the reflection-file instruction; residual peaks follow it.
        if (stops_atoms(line)) break;
        int nw = 0;
        Split_Words(line, words, nw);
        if (String_Error_Flag || nw < 5 || nw > 9 || is_instruction(words[0])) continue;
        std::array<float, 9> x{};
        const int need = nw == 9 ? 8 : std::min(nw, 7);
        bool ok = true;
        for (int k = 2; k <= need && ok; ++k) ok = word_number(words[static_cast<std::size_t>(k - 1)], x[static_cast<std::size_t>(k - 1)]);
        if (!ok) continue;
        const int element = static_cast<int>(x[1]);
        // The element number points into the SFAC list.
        if (element < 1 || element > static_cast<int>(elements.size()) || static_cast<float>(element) != x[1]) continue;
        Atom_Type a;
        a.Label = ftext::fit(words[0], 4);
        const std::string& name = elements[static_cast<std::size_t>(element - 1)];
        a.Chem_Symbol = std::string(ftext::trim_right(Upper_Case(name.substr(0, std::min<std::size_t>(1, name.size()))) +
                                                      Lower_Case(name.size() > 1 ? name.substr(1, 1) : std::string())));
        a.Coords = {x[2], x[3], x[4]};
        a.Aniso_Kind = "u_ij";
        if (nw >= 6) a.Occ = x[5];
        if (nw == 7 || nw == 8) {
            a.U_Equiv = x[6];
            a.Thermal_Kind = "isotr";
        } else if (nw == 9) {
            if (i >= static_cast<int>(lines.size())) continue;
            std::vector<float> v;
            std::vector<int> iv;
            int n = 0;
            GETNUM(lines[static_cast<std::size_t>(i)], v, iv, n);
            if (String_Error_Flag || n != 4) continue;
            // SHELX order U11 U22 U33 U23 U13 U12.
            a.U = {x[6], x[7], v[0], v[3], v[2], v[1]};
            a.Thermal_Kind = "aniso";
        }
        work.push_back(a);
    }
    Allocate_Atom_List(static_cast<int>(work.size()), atoms);
    for (std::size_t k = 0; k < work.size(); ++k) atoms.Atoms[k] = work[k];

    for (std::size_t k = 0; k < atoms.Atoms.size(); ++k) {
        Atom_Type& a = atoms.Atoms[k];
        for (float& c : a.Coords)
            if (c >= 10.0f) c -= 10.0f;
        const float occ = a.Occ;
        const float ab = std::abs(occ);
        if (ab > 10.0f) {
            if (occ > 10.0f && occ <= 20.0f) {
                a.Occ = occ - 10.0f;
            } else {
                for (int m = 2; m <= n_fvar && m <= static_cast<int>(fvar.size()); ++m) {
                    const float lo = 10.0f * static_cast<float>(m);
                    if (ab > lo && ab < lo + 10.0f) {
                        const float p = ab - lo;
                        const float fv = fvar[static_cast<std::size_t>(m - 1)];
                        // 10m + p refines as p*fv(m); -(10m + p) as p*(1 - fv(m)).
                        a.Occ = occ > 0.0f ? p * fv : p * (1.0f - fv);
                        break;
                    }
                }
            }
        }
        if (a.Thermal_Kind == "aniso") {
            a.U_Equiv = Isotropic_U_Equivalent(cell, a.U);
            a.Biso = a.U_Equiv * eight_pi2;
        } else if (a.U_Equiv < 0.0f) {
            const float r = std::abs(a.U_Equiv);
            if (r >= 0.5f && r <= 5.0f) {
                for (std::size_t j = k; j-- > 0;) {
                    if (atoms.Atoms[j].Chem_Symbol == "H") continue;
                    a.U_Equiv = r * atoms.Atoms[j].U_Equiv;
                    a.Biso = a.U_Equiv * eight_pi2;
                    break;
                }
            }
        }
    }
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
    // Without a CELL instruction of seven numbers there is no structure to read.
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
    if (ops.empty()) ops.emplace_back("X,Y,Z");
    Set_SpaceGroup(" ", spg, ops, static_cast<int>(ops.size()), "gen");
    if (cfl_detail::Space_Group_Failed(spg)) {
        Set_File_Input_Error(" => The space group cannot be built from the SYMM and LATT instructions: " +
                             std::string(ftext::trim_right(Symmetry_Error_Message)));
        return;
    }

    std::vector<std::string> elements(15);
    int nel = 0;
    {
        std::string text;
        Text_After_Keyword(lines, i, n_lines, "SFAC", text);
        std::vector<std::string> words(15);
        Split_Words(text, words, nel);
        nel = std::min(nel, 15);
        elements.resize(static_cast<std::size_t>(nel));
        for (int k = 0; k < nel; ++k) elements[static_cast<std::size_t>(k)] = ftext::fit(words[static_cast<std::size_t>(k)], 2);
    }
    std::vector<float> fvar(10, 1.0f);
    int nfvar = 1;
    {
        std::vector<float> v;
        std::vector<int> iv;
        int n = 0;
        numbers(lines, i, n_lines, "FVAR", v, iv, n);
        if (n >= 1) {
            nfvar = std::min(n, 10);
            for (std::size_t k = 0; k < 10; ++k) fvar[k] = k < static_cast<std::size_t>(nfvar) ? v[k] : 0.0f;
        }
    }
    Read_SHELX_Atoms(lines, i, n_lines, nfvar, fvar, elements, cell, atoms);
    if (File_Input_Error_Flag) return;
    for (auto& a : atoms.Atoms) {
        a.Mult = Site_Multiplicity(a.Coords, spg);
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
