/*
 * Rebuilds x, y and z of each atom from its distance and two angles, on a copy that is stored only
 * after the last atom. The error flag is set on failure but not cleared on success, so a caller
 * that tests it must start with it clear.
 */
#include "molecules/spherical_to_cartesian.h"

#include "math/degree_trigonometry.h"
#include "molecules/molecule_support.h"

namespace odx {

void Spherical_to_Cartesian(Molecule_Type& molecule, Molecule_Type* output) {
    Molecule_Type* out = detail::empty_output_molecule(molecule, output);
    if (molecule.Coordinates_Type != "S") {
        detail::set_molecule_error("Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates");
        return;
    }
    if (molecule.N_Atoms <= 0) {
        detail::set_molecule_error("Error in Spherical_to_Cartesian: No atoms are defined");
        return;
    }
    Molecule_Type work = molecule;
    for (int i = 0; i < work.N_Atoms; ++i) {
        Vec3& c = work.Atom_Coor[i];
        // Copied out first because c is overwritten below; (2, 90, 90) gives (0, 2, 0).
        const float d = c[0], theta = c[1], phi = c[2];
        const float st = Sin_Deg_sp(theta), ct = Cos_Deg_sp(theta);
        const float sp = Sin_Deg_sp(phi), cp = Cos_Deg_sp(phi);
        c = {(st * cp) * d, (st * sp) * d, ct * d};
    }
    work.Coordinates_Type = "C";
    detail::deliver_working_copy(work, molecule, out,
                                 "Error in Spherical to Cartesian: The optional variable was not dimensioned!");
}

}  // namespace odx
