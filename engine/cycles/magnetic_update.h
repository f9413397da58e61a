#pragma once
// Update and listing of the magnetic parameters of a phase after a solution: the
// magnetic-domain populations, the moment slots of every magnetic atom in the phase's
// moment description (crystallographic components, spherical, basis functions,
// helical, user-defined, or moments built from magnetic symmetry modes) with their
// range rules and couplings, the moment moduli and components they imply, the
// moment-restraint summary and the magnetisation per unit cell.
#include <vector>

#include "geometry3d/vec3_types.h"

namespace korvane {

// nat atoms of phase t (1-based) after the offset atoms of the earlier phases;
// n_jpout the running count of parameters stopped at a limit; spherical 1 when the
// moments are given as modulus and angles (0 otherwise); list_out and list_sum select the output
// and summary listings (list_sum also the archive records and the magnetisation);
// par_stored one flag per refined parameter (element n-1).
void Update_Magnetic_Parameters(int nat, int t, int offset, int& n_jpout, int spherical, bool list_out,
                                bool list_sum, std::vector<char>& par_stored);

// The phase-wide steps of the same call, in their order.
void Update_Domain_Populations(int t, int& n_jpout, bool list_out, bool list_sum, std::vector<char>& par_stored);
void List_Moment_Restraints(int t, bool list_out, bool list_sum);
void List_Magnetisation(int t, int magnetic_atoms);

// Crystallographic moment components, their deviations and the occupancy of each
// magnetic atom of the phase met in the last call ([t-1][k-1]), for the magnetisation.
struct Stored_Moment {
    odx::Vec3 Moment{}, Sigma{};
    float Occupancy = 0.0f;
};
inline std::vector<std::vector<Stored_Moment>> MAG_MOMENTS(16);
// Moment k (1-based) of phase t and its deviations.
inline odx::Vec3& MAG_MOMENT_CRYST(int t, int k) {
    return MAG_MOMENTS[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(k - 1)].Moment;
}
inline odx::Vec3& MAG_MOMENT_SIGMA(int t, int k) {
    return MAG_MOMENTS[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(k - 1)].Sigma;
}
// The same list under the name the export writers read it by.
inline std::vector<std::vector<Stored_Moment>>& Phase_Moment_List = MAG_MOMENTS;

}  // namespace korvane
