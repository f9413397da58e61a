/*
 * Puts a structure on an already open channel as keyword lines that Read_CFL_Structure can take in
 * again: the cell, the space group, then an Atom line per atom with its anisotropic terms beneath.
 * Values and their deviations go through one formatter, which gives fixed-width columns. The group
 * goes out as its symbol or, in the variant that first rebuilds it from that symbol and finds
 * other operators, as a list of operators. Lines starting with "!" inform people only; the keyword
 * search passes over them.
 */
#include "atoms/cfl_writer.h"

#include <algorithm>
#include <string>

#include "cell/cell_conversions.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"
#include "text/value_sigma.h"

namespace odx {

namespace {

// The first w characters of the 30-character value(sigma) text.
std::string vs_field(float value, float sigma, std::size_t w) {
    std::string t = Value_Sigma_String(value, sigma, 30);
    // Padding to 30 before the cut gives exactly w characters even for a short text, so the
    // columns stay aligned.
    t.resize(30, ' ');
    return t.substr(0, w);
}

std::string six_fields(const Six& v, const Six& s) {
    std::string line;
    for (std::size_t k = 0; k < 6; ++k) line += vs_field(v[k], s[k], 14);
    return line;
}

// The opening comments and the Cell line of a written keyword file.
void write_cell_lines(int unit, const Cell_Type& cell) {
    rt::write_record(unit, "!  Automatically generated CFL file (Write_CFL)");
    rt::write_record(unit, "!         a               b               c            alpha           beta            gamma");
    // The reader accepts the cell only when it finds six numbers, lengths before angles.
    std::string line = "Cell ";
    for (std::size_t k = 0; k < 3; ++k) line += vs_field(cell.lengths[k], cell.lengths_sigma[k], 16);
    for (std::size_t k = 0; k < 3; ++k) line += vs_field(cell.angles[k], cell.angles_sigma[k], 16);
    rt::write_record(unit, line);
}

}  // namespace

void Write_CFL_Atoms(const Atom_List_Type& atoms, int unit, const Cell_Type* cell) {
    // The smaller of the two counts, so an N_Atoms larger than the array never indexes past its
    // end.
    const int n = std::min<int>(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
    if (n <= 0) {
        rt::write_record(unit, "!  No atoms ...");
        return;
    }
    // Longest trimmed label, at least 4. No label exceeds w, which keeps the unsigned w + 1 -
    // label.size() below from wrapping round. With w = 6, "Fe1" gets 4 blanks and a six-character
    // label 1, and both end in column 14.
    std::size_t w = 4;
    for (int i = 0; i < n; ++i) w = std::max(w, ftext::len_trim(atoms.Atoms[static_cast<std::size_t>(i)].Label));
    std::string header(6 + w - 3, ' ');
    header[0] = '!';
    header.append("Atom  Type     x/a           y/b           z/c           Biso          Occ           Spin    Charge    Info");
    rt::write_record(unit, header);
    for (int i = 0; i < n; ++i) {
        const Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
        const std::string label(ftext::trim_right(a.Label));
        std::string chem = a.Chem_Symbol.substr(0, std::min<std::size_t>(2, a.Chem_Symbol.size()));
        chem.resize(2, ' ');
        std::string line = "Atom   " + std::string(w + 1 - label.size(), ' ') + label + "  " + chem + "   ";
        for (std::size_t k = 0; k < 3; ++k) line += vs_field(a.Coords[k], a.Coords_Sigma[k], 14);
        line += vs_field(a.Biso, a.Biso_Sigma, 14);
        line += vs_field(a.Occ, a.Occ_Sigma, 14);
        line += rt::format("(2f8.2)", a.Moment, a.Charge);
        std::string info = a.Info.substr(0, std::min<std::size_t>(40, a.Info.size()));
        info.resize(40, ' ');
        line += "   # " + info;
        rt::write_record(unit, line);
        if (a.Thermal_Kind != "aniso") continue;
        if (a.Aniso_Kind == "beta") {
            rt::write_record(unit, "Beta   " + six_fields(a.U, a.U_Sigma));
            // The converted terms need the cell and stay behind "!", so only the Beta line above
            // counts as data. They come second because the reader expects the anisotropic line
            // right after its atom.
            if (cell) rt::write_record(unit, "!U_ij  " + six_fields(Betas_To_U(a.U, *cell), Betas_To_U(a.U_Sigma, *cell)));
        } else if (a.Aniso_Kind == "u_ij") {
            rt::write_record(unit, "U_ij  " + six_fields(a.U, a.U_Sigma));
            if (cell) rt::write_record(unit, "!Beta  " + six_fields(U_To_Betas(a.U, *cell), U_To_Betas(a.U_Sigma, *cell)));
        }
    }
}

namespace cfl_detail {

void Write_CFL_Cell_And_Group(int unit, const Cell_Type& cell, const Space_Group_Type& spg,
                              std::optional<std::string_view> title) {
    if (title) rt::write_record(unit, "TITLE " + std::string(ftext::trim_right(*title)));
    write_cell_lines(unit, cell);
    rt::write_record(unit, rt::format("(a,i3)", "!     Space Group # ", spg.NumSpg));
    // Cut to the 20 characters the reader keeps of this text.
    std::string symbol = spg.SPG_Symb.substr(0, std::min<std::size_t>(20, spg.SPG_Symb.size()));
    symbol.resize(20, ' ');
    rt::write_record(unit, "Spgr  " + symbol);
}

}  // namespace cfl_detail

void Write_CFL(int unit, const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms,
               std::optional<std::string_view> title) {
    cfl_detail::Write_CFL_Cell_And_Group(unit, cell, spg, title);
    Write_CFL_Atoms(atoms, unit, &cell);
}

bool CFL_Symbol_Reads_Back(const Space_Group_Type& spg) {
    const std::string sym(ftext::trim_right(spg.SPG_Symb));
    if (sym.empty() || sym.size() > 20 || sym.find('(') != std::string::npos) return false;
    // A question only: the symmetry error state is left as it was.
    const bool flag = Symmetry_Error_Flag;
    const std::string message = Symmetry_Error_Message;
    Space_Group_Type h;
    Set_SpaceGroup(sym, h);
    // The flag is tested first, so a failed build is never compared. The result must be taken
    // before the saved state is put back, since that overwrites the flag.
    const bool same = !Symmetry_Error_Flag && same_operators_modulo_lattice(spg, h);
    Symmetry_Error_Flag = flag;
    Symmetry_Error_Message = message;
    return same;
}

void Write_CFL_Reading_Back(int unit, const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms) {
    if (CFL_Symbol_Reads_Back(spg)) {
        Write_CFL(unit, cell, spg, atoms);
        return;
    }
    write_cell_lines(unit, cell);
    rt::write(unit, "(a,i3,a,a)", "!     Space Group # ", spg.NumSpg, "  ", std::string(ftext::trim_right(spg.SPG_Symb)));
    for (int i = 0; i < spg.Multip && i < static_cast<int>(spg.SymopSymb.size()); ++i)
        rt::write_record(unit, "SYMM  " + Remove_Blanks(std::string(ftext::trim_right(spg.SymopSymb[static_cast<std::size_t>(i)]))));
    Write_CFL_Atoms(atoms, unit, &cell);
}

}  // namespace odx
