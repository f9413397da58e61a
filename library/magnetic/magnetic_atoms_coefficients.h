#pragma once
// The magnetic-atom lines of a magnetic-structure block: "matom" (label,
// form-factor symbol, position, Biso, occupancy), "skp" (Fourier components),
// "chi" (local susceptibility) and "bfcoef" (basis-function coefficients), and
// the magnetic form-factor row of each atom.
#include <array>
#include <string_view>

#include "atoms/atom_records.h"
#include "geometry3d/vec3_types.h"

namespace odx {

// The cell as the spherical conversion needs it.
struct Magnetic_Block_Cell {
    Vec3 lengths{};
    Mat3 Orth_Cr_cel{};
};

// (modulus, phi, theta), angles in degrees, to components along the cell axes.
Vec3 Crystal_From_Spherical_Moment(const Vec3& rpt, const Magnetic_Block_Cell& cell);

// A "matom" line as in the file (case kept, shifted left). False when unreadable.
bool Read_Magnetic_Atom_Line(std::string_view line, Magnetic_Atom_Type& atom);

// A "skp" line (working line). `counter` is the atom's coefficient count after
// this line. False when unreadable or when the propagation-vector number is
// outside 1..12.
bool Read_Fourier_Coefficient_Line(std::string_view line, int counter, bool spherical,
                                   const Magnetic_Block_Cell& cell, Magnetic_Atom_Type& atom);

// A "chi" line (working line). False when unreadable.
bool Read_Susceptibility_Line(std::string_view line, Magnetic_Atom_Type& atom);

// A "bfcoef" line (working line), with the per-representation basis-function
// counts of the symmetry record. False when unreadable or when the vector
// number lies outside 1..12 or the representation outside 1..4.
bool Read_Basis_Coefficient_Line(std::string_view line, int counter, const std::array<int, 4>& basis_counts,
                                 Magnetic_Atom_Type& atom);

// Fills the magnetic form-factor tables and gives each atom the row of its
// ion in the <j0> table (first of rows 1..119 whose symbol equals the atom's
// upper-cased symbol); an atom without a match keeps its index.
void Set_Magnetic_Form_Indices(Magnetic_Atom_List_Type& atoms);

}  // namespace odx
