/*
 * Turns short literals into the atom lists, space groups and reflection lists that the
 * structure-factor calls take, and holds the thread count of the sums for a scope. The group alone
 * is built by library code, through Set_SpaceGroup; the other builders just fill records.
 */
#pragma once
// Small structures shared by the structure-factor tests.
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "reflections/reflection_records.h"
#include "spacegroups/set_spacegroup.h"
#include "structure_factors/structure_factor_data.h"

namespace odx::sftest {

inline Atom_Type Make_Atom(const std::string& chem, const std::string& scatt, Vec3 x, float occ, float biso) {
    Atom_Type a;
    a.Label = chem;
    a.Chem_Symbol = chem;
    a.Scatt_Symbol = scatt;
    a.Coords = x;
    a.Occ = occ;
    a.Biso = biso;
    return a;
}

inline Atom_List_Type Make_List(const std::vector<Atom_Type>& atoms) {
    Atom_List_Type l;
    l.N_Atoms = static_cast<int>(atoms.size());
    l.Atoms = atoms;
    return l;
}

inline Space_Group_Type Group(const std::string& symbol) {
    Space_Group_Type g;
    Set_SpaceGroup(symbol, g);
    return g;
}

// s is indexed by the position in hkl, so it must hold at least as many values. Every reflection
// gets multiplicity 1.
inline Reflection_List_Type Make_Reflections(const std::vector<Vec3i>& hkl, const std::vector<float>& s) {
    Reflection_List_Type r;
    r.Num_Reflections = static_cast<int>(hkl.size());
    r.Reflections.resize(hkl.size());
    for (std::size_t i = 0; i < hkl.size(); ++i) {
        r.Reflections[i].Hkl = hkl[i];
        r.Reflections[i].S = s[i];
        r.Reflections[i].Mult = 1;
    }
    return r;
}

// The number of threads of the structure-factor sums for one scope.
struct Thread_Count {
    explicit Thread_Count(int n) { Structure_Factor_Threads = n; }
    // This sets 1, not the count found on entry.
    ~Thread_Count() { Structure_Factor_Threads = 1; }
    Thread_Count(const Thread_Count&) = delete;
    Thread_Count& operator=(const Thread_Count&) = delete;
};

}  // namespace odx::sftest
