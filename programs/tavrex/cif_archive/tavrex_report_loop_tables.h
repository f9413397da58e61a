#pragma once
// Tables 2 to 7 of the structural report, taken from the loops of the archive CIF: atomic
// coordinates, anisotropic displacements, bonds, angles, torsions and hydrogen bonds.

namespace tavrex {

// False when a line of the archive cannot be read: the report then stops where it is.
bool report_CIF_loop_tables();

}  // namespace tavrex
