/*
 * Prints records as fixed-column text through rt::write, from whole crystal down to single atom.
 * Write_Molecular_Crystal sets the order of the sections and hands each free-atom block and
 * molecule to the other two writers, which can also be called alone. The first letter of
 * Coordinates_Type selects the headings and decides whether a centre is printed, while In_Crystal
 * adds the placement block and the Biso and Occ columns. The counts stored in the records are not
 * relied on for reading: the loops also stop at the end of the arrays.
 */
#include "molecules/molecular_crystal_listing.h"

#include <cmath>
#include <string>
#include <string_view>

#include "cell/cell_type.h"
#include "runtime/format.h"
#include "spacegroups/spacegroup_listing.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

// Gives a blank past the end, so an empty or short type string matches none of the letters tested
// and needs no length check by the callers.
char letter_at(const std::string& s, std::size_t k) { return k < s.size() ? s[k] : ' '; }

// Changes only a to z, independent of the locale; other characters pass through.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view description_line(char kind) {
    switch (upper(kind)) {
        case 'C': return "            Type of Molecular description: CARTESIAN COORDINATES";
        case 'F': return "            Type of Molecular description: FRACTIONAL COORDINATES";
        case 'S': return "            Type of Molecular description: SPHERICAL COORDINATES";
        case 'Z': return "            Type of Molecular description: Z-MATRIX";
        default: return "            Type of Molecular description: UNKNOWN ";
    }
}

// The five headings share one layout, so a single cut position serves them all.
std::string_view atom_header(char kind, bool in_crystal) {
    std::string_view h;
    switch (upper(kind)) {
        case 'C': h = "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ "; break;
        case 'F': h = "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ "; break;
        case 'S': h = "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ "; break;
        case 'Z': h = "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ "; break;
        default: h = "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ "; break;
    }
    // The first 61 characters end just after N3, which drops the Biso and Occ headings; the rows
    // without crystal information have no such columns.
    return in_crystal ? h : h.substr(0, 61);
}

}  // namespace

// The heading shows n as given, even when the rows stop earlier at the end of atoms.
void Write_Free_Atoms(std::span<const Atom_Type> atoms, int n, int channel) {
    rt::write(channel, "(A)", " ");
    rt::write(channel, "(A,I4)", " => Number of Free Atoms: ", n);
    rt::write(channel, "(A)", " ");
    rt::write(channel, "(T5,A)", " Atom      Chem        x/a        y/b        z/c       Occ     Biso");
    rt::write(channel, "(T5,A)", std::string(68, '='));
    // A count above the atoms passed would read past them.
    for (int i = 0; i < n && static_cast<std::size_t>(i) < atoms.size(); ++i) {
        // Occ comes before Biso here, the reverse of the order in the molecule table. T21 also
        // puts the first number over the last four columns (21-24) of the label.
        const Atom_Type& a = atoms[static_cast<std::size_t>(i)];
        // absolute tabs: the symbol overwrites columns 16-17 of the 20-character label
        rt::write(channel, "(T5,A,T16,A,T21,5F11.4)", ftext::pad(a.Label, 20), ftext::pad(a.Chem_Symbol, 2), a.Coords[0],
                  a.Coords[1], a.Coords[2], a.Occ, a.Biso);
    }
}

// Lists one molecule from top to bottom, gathering the coordinate sum while the atom rows are
// written, so the centre can only follow the table.
void Write_Molecule(const Molecule_Type& m, int channel) {
    const std::string name(ftext::trim_right(m.Molecule_Name));
    const char kind = letter_at(m.Coordinates_Type, 0);
    rt::write(channel, "(/,/,A,A)", " =>  MOLECULE of name :  ", name);
    rt::write(channel, "(A)", description_line(kind));
    rt::write(channel, "(A,I3)", "                          Number of atoms: ", m.N_Atoms);

    if (m.In_Crystal) {
        rt::write(channel, "(A,3F11.5)", "         Fractional coordinates of centre: ", m.Centre);
        rt::write(channel, "(A,3F11.5)", "                         Refinement codes: ", m.Centre_Codes);
        // The angles are held in degrees and shown in both units; the product is formed in double,
        // so 90 appears as 1.57080.
        constexpr double to_radians = 0.017453292519943295;
        const std::string_view label = letter_at(m.TypeAngles, 0) == 'E'
                                           ? "   Orientation EULER angles (alp,bet,gam): "
                                           : "   Orientation POLAR angles (PHI,THE,CHI): ";
        rt::write(channel, "(A,3F11.5,A,3F9.5,A)", label, m.Orientation, " (radians:",
                  static_cast<double>(m.Orientation[0]) * to_radians,
                  static_cast<double>(m.Orientation[1]) * to_radians,
                  static_cast<double>(m.Orientation[2]) * to_radians, ")");
        rt::write(channel, "(A,3F11.5)", "                         Refinement codes: ", m.Orientation_Codes);
        // Each letter is tested at its own position, T first, L second, S third: "TLS" prints all
        // three tensors, and a lone "S" prints none because it stands in the place of T.
        if (letter_at(m.TypeThermal, 0) == 'T') {
            rt::write(channel, "(A,6F11.5)", "       T-tensor (T11,T22,T33,T12,T13,T23): ", m.T_Tensor);
            rt::write(channel, "(A,6F11.5)", "                         Refinement codes: ", m.T_Codes);
        }
        if (letter_at(m.TypeThermal, 1) == 'L') {
            rt::write(channel, "(A,6F11.5)", "       L-tensor (L11,L22,L33,L12,L13,L23): ", m.L_Tensor);
            rt::write(channel, "(A,6F11.5)", "                         Refinement codes: ", m.L_Codes);
        }
        if (letter_at(m.TypeThermal, 2) == 'S') {
            constexpr std::string_view s_labels[3] = {"       S-tensor             (S11,S12,S13): ",
                                                      "     + Refinement codes     (S21,S22,S23): ",
                                                      "                            (S31,S32,S33): "};
            // Each row of S shares its line with the matching row of codes, unlike T and L, whose
            // codes get a line of their own.
            for (int i = 0; i < 3; ++i)
                rt::write(channel, "(A,3F11.5,5X,3F11.5)", s_labels[i], m.S_Tensor[i], m.S_Codes[i]);
        }
    }

    rt::write(channel, "(T29,A)", atom_header(kind, m.In_Crystal));

    Vec3 sum{};
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned number. Only the length of Atom_Coor is tested in the loop, so the other per-atom
    // arrays must be at least as long.
    const std::size_t n = m.N_Atoms > 0 ? static_cast<std::size_t>(m.N_Atoms) : 0;
    for (std::size_t i = 0; i < n && i < m.Atom_Coor.size(); ++i) {  // N_Atoms past the atom arrays: not read
        // The padding to four characters is what lets the comparisons with "ZE  " and "DU  " match
        // a species stored without trailing blanks.
        const std::string species = ftext::pad(m.Atom_Species[i], 4);
        const Vec3& c = m.Atom_Coor[i];
        // dummy atoms: "ZE" is left out of the centre of a placed molecule, "DU" otherwise
        const bool counted = m.In_Crystal ? species != "ZE  " : species != "DU  ";
        if (counted)
            for (int k = 0; k < 3; ++k) sum[k] += c[k];
        if (m.In_Crystal) {
            rt::write(channel, "(T29,A,2X,A,3F12.5,3I4,2F12.5)", ftext::pad(m.Atom_Label[i], 20), species, c,
                      m.Atom_Conn[i], m.Atom_Biso[i], m.Atom_Occ[i]);
            const Vec3& cc = m.Atom_Coor_Codes[i];
            constexpr float eps = 1.0e-5f;
            // The second line appears when at least one of the five codes differs from zero by
            // more than eps, in either direction, so an atom without codes takes a single row. Its
            // 12X is as wide as the three I4 reference numbers.
            if (std::fabs(cc[0]) > eps || std::fabs(cc[1]) > eps || std::fabs(cc[2]) > eps ||
                std::fabs(m.Atom_Biso_Code[i]) > eps || std::fabs(m.Atom_Occ_Code[i]) > eps)
                rt::write(channel, "(T41,3F12.5,12X,2F12.5)", cc, m.Atom_Biso_Code[i], m.Atom_Occ_Code[i]);
        } else {
            rt::write(channel, "(T29,A,2X,A,3F12.5,3I4)", ftext::pad(m.Atom_Label[i], 20), species, c, m.Atom_Conn[i]);
        }
    }

    // A mean of distances and angles would not be a point in space, so spherical and Z-matrix
    // descriptions get no centre, nor do unknown letters.
    if (upper(kind) == 'C' || upper(kind) == 'F') {
        // An empty molecule lists the zero sum as its centre.
        Vec3 centre = sum;
        if (m.N_Atoms > 0)
            for (int k = 0; k < 3; ++k) centre[k] = sum[k] / static_cast<float>(m.N_Atoms);
        rt::write(channel, "(/,/,A,3F10.5)", ftext::cat({"  => Geometrical centre of molecule ( ", name, " ):"}),
                  centre);
    }
    // Printed for every molecule, also one without crystal information, with the matrix as stored;
    // nothing is built from the angles here.
    rt::write(channel, "(/,A)", ftext::cat({"  => Euler Matrix of molecule ( ", name, " ):"}));
    for (int i = 0; i < 3; ++i) rt::write(channel, "(T29,3F10.5)", m.Orientation_Matrix[i]);
}

void Write_Molecular_Crystal(const Molecular_Crystal_Type& crystal, int channel) {
    rt::write(channel, "(/,/,A)", "      Molecular Crystal Information  ");
    rt::write(channel, "(A)", "      ----------------------------- ");
    rt::write(channel, "(A)", " ");
    List_Cell(crystal.Cell, channel);
    rt::write(channel, "(A)", " ");
    rt::write(channel, "(A)", " ");
    Write_SpaceGroup_Info(crystal.SpG, channel);
    rt::write(channel, "(A)", " ");
    // The whole section, heading included, is dropped when there are no free atoms.
    if (crystal.N_Free > 0) {
        rt::write(channel, "(A)", " ");
        Write_Free_Atoms(crystal.Free_Atoms, crystal.N_Free, channel);
        rt::write(channel, "(A)", " ");
    }
    // N_Mol above the molecules held would read past them.
    for (int j = 0; j < crystal.N_Mol && static_cast<std::size_t>(j) < crystal.Molecules.size(); ++j) {
        rt::write(channel, "(A)", " ");
        Write_Molecule(crystal.Molecules[static_cast<std::size_t>(j)], channel);
        rt::write(channel, "(A)", " ");
    }
}

}  // namespace odx
