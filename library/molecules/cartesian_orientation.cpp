/*
 * Shifts the renumbered working copy from Fix_Reference so that its first atom is the origin,
 * builds axes from the second and third atoms, turns the remaining atoms into those axes and
 * delivers the copy last.
 */
#include "molecules/cartesian_orientation.h"

#include "geometry3d/math3d.h"
#include "molecules/molecule_geometry.h"
#include "molecules/molecule_support.h"
#include "molecules/reference_frame.h"

namespace odx {

void Fix_Orient_Cartesian(Molecule_Type& molecule, Molecule_Type* output, std::optional<int> na, std::optional<int> nb,
                          std::optional<int> nc, Mat3* frame) {
    Molecule_Type* out = detail::empty_output_molecule(molecule, output);
    Molecule_Type work;
    Fix_Reference(molecule, &work, na.value_or(1), nb.value_or(2), nc.value_or(3));
    if (Molecule_Error_Flag) return;

    const int n = work.N_Atoms;
    const Vec3 origin = work.Atom_Coor[0];
    for (int i = 1; i < n; ++i)
        for (int k = 0; k < 3; ++k) work.Atom_Coor[i][k] -= origin[k];
    work.Atom_Coor[0] = {0.0f, 0.0f, 0.0f};

    // Missing atoms 2 or 3 count as points at the origin: the frame then falls back
    // to the x axis and to an axis normal to it.
    const Vec3 p2 = n >= 2 ? work.Atom_Coor[1] : Vec3{};
    const Vec3 p3 = n >= 3 ? work.Atom_Coor[2] : Vec3{};
    const Mat3 f = molecule_geometry::frame_from_two_points(p2, p3);
    if (frame != nullptr) *frame = f;

    for (int i = 1; i < n; ++i) {
        // The axes are the columns of f, so its transpose is applied: with y as the first axis,
        // f[1][0] = 1 and an atom at (0, 2, 0) gets x = 2. p is a copy because the row is
        // overwritten while it is being used.
        const Vec3 p = work.Atom_Coor[i];
        for (int k = 0; k < 3; ++k) work.Atom_Coor[i][k] = f[0][k] * p[0] + f[1][k] * p[1] + f[2][k] * p[2];
    }
    detail::deliver_working_copy(work, molecule, out,
                                 "Error in Fix_Orient_Cartesian: The optional variable was not dimensioned!");
}

}  // namespace odx
