/*
 * Builds molecules with recognisable contents and compares coordinates, angles and whole records
 * for the conversion tests. make_molecule derives the values of an atom from its index, so a
 * record whose atoms were moved or reordered can still be traced back to its input. Comparisons of
 * positions take a tolerance, while same_record is exact and suits records that must not have
 * changed at all.
 */
#pragma once
// Small builders shared by the tests of the molecule conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "molecules/molecule_records.h"

namespace odx::molecule_test {

// New_Molecule comes first because the loop writes into arrays sized for the atom count. Atoms
// beyond the end of species become "C". Index 2, for example, gets label A3, Atom_Z 102, Atom_Biso
// 2.5 and the value 3 in the tenth slot of its Atom_Table_1 row.
inline Molecule_Type make_molecule(const std::vector<Vec3>& coords, const std::string& kind,
                                   const std::vector<std::string>& species = {}) {
    Molecule_Type m;
    New_Molecule(m, static_cast<int>(coords.size()));
    m.Molecule_Name = "test molecule";
    m.Coordinates_Type = kind;
    for (std::size_t i = 0; i < coords.size(); ++i) {
        m.Atom_Coor[i] = coords[i];
        m.Atom_Label[i] = "A" + std::to_string(i + 1);
        m.Atom_Species[i] = i < species.size() ? species[i] : "C";
        m.Atom_Z[i] = static_cast<int>(i) + 100;   // marks the atom when atoms move
        m.Atom_Biso[i] = 0.5f + static_cast<float>(i);
        m.Atom_Table_1[i][9] = static_cast<int>(i) + 1;
    }
    return m;
}

inline float distance(const Vec3& a, const Vec3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Difference of two angles in degrees, modulo 360.
inline float angle_difference(float a, float b) {
    // Takes the shorter way round the circle: 350 and 10 differ by 340, which is returned as 20.
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

inline void expect_vec_near(const Vec3& a, const Vec3& b, float tol) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

// Floats are compared with ==, so a value recomputed with a different rounding makes the records
// differ.
inline bool same_record(const Molecule_Type& a, const Molecule_Type& b) {
    return a.Molecule_Name == b.Molecule_Name && a.N_Atoms == b.N_Atoms && a.In_Crystal == b.In_Crystal &&
           a.Matrix_Defined == b.Matrix_Defined && a.Connectivity_Defined == b.Connectivity_Defined &&
           a.TypeAngles == b.TypeAngles && a.Coordinates_Type == b.Coordinates_Type &&
           a.TypeThermal == b.TypeThermal && a.Centre == b.Centre && a.Orientation == b.Orientation &&
           a.T_Tensor == b.T_Tensor && a.L_Tensor == b.L_Tensor && a.S_Tensor == b.S_Tensor &&
           a.Orientation_Matrix == b.Orientation_Matrix && a.Atom_Label == b.Atom_Label &&
           a.Atom_Species == b.Atom_Species && a.Atom_Z == b.Atom_Z && a.Atom_Coor == b.Atom_Coor &&
           a.Atom_Coor_Codes == b.Atom_Coor_Codes && a.Atom_Biso == b.Atom_Biso && a.Atom_Occ == b.Atom_Occ &&
           a.Atom_Table_1 == b.Atom_Table_1 && a.Atom_Table_2 == b.Atom_Table_2 && a.Atom_Conn == b.Atom_Conn;
}

inline bool is_empty(const Molecule_Type& m) {
    return m.N_Atoms == 0 && m.Atom_Coor.empty() && m.Atom_Label.empty() && m.Atom_Conn.empty() &&
           m.Molecule_Name.empty() && m.Coordinates_Type.empty();
}

}  // namespace odx::molecule_test
