/*
 * Writes a molecular crystal as keyword text in the order cell and group, free atoms, molecule
 * blocks. A block runs from the MOLEX line through placement, refinement codes and the tensors
 * named by the thermal letters to the atom lines. Stored counts are limited by the sizes of the
 * vectors before they drive a loop. Column headings start with '!', which the molecule-line test
 * of the keyword reader passes over.
 */
#include "molecules/cfl_molecular_writer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "atoms/cfl_writer.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

Atom_List_Type free_atom_list(const Molecular_Crystal_Type& crystal) {
    Atom_List_Type list;
    // A count above the vector's size is cut to it, and a zero or negative count leaves the list
    // empty: N_Free = 5 with 3 stored atoms gives 3.
    const int n = std::min<int>(crystal.N_Free, static_cast<int>(crystal.Free_Atoms.size()));
    if (n > 0) {
        list.N_Atoms = n;
        list.Atoms.assign(crystal.Free_Atoms.begin(), crystal.Free_Atoms.begin() + n);
    }
    return list;
}

// The heading follows the kind letter because the three numbers of an atom line change meaning
// with it; an unknown letter gets neutral column names.
std::string_view atom_comment(char kind) {
    switch (kind) {
        case 'C': case 'c': return "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ";
        case 'F': case 'f': return "!Atom   Type        X           Y           Z     N1  N2  N3      Biso        Occ ";
        case 'S': case 's': return "!Atom   Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ";
        case 'Z': case 'z': return "!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ";
        default: return "!Atom   Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
    }
}

}  // namespace

void Write_CFL_Atoms(const Molecular_Crystal_Type& crystal, int unit) {
    Write_CFL_Atoms(free_atom_list(crystal), unit, &crystal.Cell);
}

void Write_CFL_Molecular_Content(const Molecular_Crystal_Type& crystal, int unit) {
    if (crystal.N_Free >= 1) Write_CFL_Atoms(crystal, unit);
    const int n_mol = std::min<int>(crystal.N_Mol, static_cast<int>(crystal.Molecules.size()));
    for (int j = 0; j < n_mol; ++j) {
        const Molecule_Type& m = crystal.Molecules[static_cast<std::size_t>(j)];
        const std::string kind = ftext::pad(m.Coordinates_Type, 1);
        rt::write_record(unit, "");
        rt::write(unit, "(A,I3,A,A,A,A)", "MOLEX  ", m.N_Atoms, "  ", ftext::trim_right(m.Molecule_Name), "  ", kind);
        rt::write_record(unit, "!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles TypeThermal");
        // The placement line must hold eight words to be read back: blank letters are
        // written as "P" (what the reader makes of any letter but E) and "---" (no tensor).
        const std::string angles = m.TypeAngles.empty() || m.TypeAngles[0] == ' ' ? "P" : ftext::pad(m.TypeAngles, 1);
        // Padding to three letters keeps the tests of thermal[0] to thermal[2] below within the
        // string; "TL" becomes "TL " and calls for two tensors.
        const std::string thermal = ftext::is_blank(m.TypeThermal) ? "---" : ftext::pad(m.TypeThermal, 3);
        rt::write(unit, "(6F11.5,6X,A,10X,A)", m.Centre, m.Orientation, angles, thermal);
        // The codes are kept as read (reals); the file carries them as integers.
        std::array<int, 6> codes{};
        for (int k = 0; k < 3; ++k) {
            // The cast drops the fraction towards zero, so 10.9 is written as 10. Centre codes
            // take places 0 to 2 and orientation codes 3 to 5, the order of the placement line.
            codes[static_cast<std::size_t>(k)] = static_cast<int>(m.Centre_Codes[k]);
            codes[static_cast<std::size_t>(k + 3)] = static_cast<int>(m.Orientation_Codes[k]);
        }
        rt::write(unit, "(6I10,2X,A)", codes, " ! Refinemencodes");
        // The tensor lines that the thermal letters call for, so that the block reads back.
        auto as_ints = [](const auto& v) {
            std::vector<int> r;
            for (float x : v) r.push_back(static_cast<int>(x));
            return r;
        };
        if (thermal[0] == 'T') {
            rt::write(unit, "(6F11.5)", m.T_Tensor);
            rt::write(unit, "(6I10)", as_ints(m.T_Codes));
        }
        if (thermal[1] == 'L') {
            rt::write(unit, "(6F11.5)", m.L_Tensor);
            rt::write(unit, "(6I10)", as_ints(m.L_Codes));
        }
        if (thermal[2] == 'S') {
            // The 3 by 3 tensor and its codes are flattened alike, element (i, j) landing at 3 i +
            // j, so that a code stands in the same place as its value.
            std::vector<float> s, sc;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    s.push_back(m.S_Tensor[i][j]);  // row by row
                    sc.push_back(m.S_Codes[i][j]);
                }
            rt::write(unit, "(9F11.5)", s);
            rt::write(unit, "(9I10)", as_ints(sc));
        }
        rt::write_record(unit, atom_comment(kind[0]));
        // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
        // unsigned number and let the size of Atom_Coor decide.
        const std::size_t n = std::min<std::size_t>(m.N_Atoms > 0 ? static_cast<std::size_t>(m.N_Atoms) : 0,
                                                    m.Atom_Coor.size());
        for (std::size_t i = 0; i < n; ++i)
            rt::write(unit, "(A,2X,A,3F12.5,3I4,2F12.5)", ftext::pad(m.Atom_Label[i], 20), ftext::pad(m.Atom_Species[i], 4),
                      m.Atom_Coor[i], m.Atom_Conn[i], m.Atom_Biso[i], m.Atom_Occ[i]);
    }
}

void Write_CFL(int unit, const Molecular_Crystal_Type& crystal, std::optional<std::string_view> title) {
    cfl_detail::Write_CFL_Cell_And_Group(unit, crystal.Cell, crystal.SpG, title);
    Write_CFL_Molecular_Content(crystal, unit);
}

}  // namespace odx
