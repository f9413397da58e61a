#pragma once
// Small helpers shared by the bond-valence operations: blank-padded texts, the
// module's error setter and the translation range of an image search.
#include <algorithm>
#include <string>

#include "text/string_utilities.h"

#include "bondvalence/bond_valence.h"
#include "bondvalence/bv_tables.h"
#include "text/fixed_text.h"

namespace odx::bv_detail {

inline std::string pad(const std::string& s, std::size_t n) {
    std::string r = s;
    if (r.size() < n) r.append(n - r.size(), ' ');
    return r;
}

// Sets the module's error state; the message is cut to its 150-character field.
inline void set_error(const std::string& message) {
    Bond_Valence_Error_Flag = true;
    Bond_Valence_Error_Message = ftext::trimmed(message.substr(0, 150));
}

// Translation range along one axis: every cell that may hold an image within reach e of u.
inline void translation_range(float u, float e, int& lower, int& upper) {
    const float lo = u - e;
    lower = static_cast<int>(lo);
    if (!(lo > 0.0f)) lower -= 1;
    upper = static_cast<int>(u + e);
}

// Species number (from 1) of a code in the list; 0 when absent.
inline int species_position(const Bond_Valence_Atom_List_Type& list, const std::string& code) {
    for (int j = 0; j < list.Num_Species && j < static_cast<int>(list.Species.size()); ++j)
        if (list.Species[j] == code) return j + 1;
    return 0;
}

// Cation and anion species numbers of the two codes that open a user parameter line;
// false, with the module's error set, when either is absent or the first is no cation.
inline bool user_line_pair(const Bond_Valence_Atom_List_Type& list, const std::string& w1, const std::string& w2,
                           int& ic, int& ia) {
    const int j1 = species_position(list, ftext::trimmed(Upper_Case(w1).substr(0, 4)));
    const int j2 = species_position(list, ftext::trimmed(Upper_Case(w2).substr(0, 4)));
    if (j1 == 0 || j2 == 0) {
        set_error("The given Cation or Anion cannot be found in the atom list");
        return false;
    }
    ic = std::min(j1, j2);
    ia = std::max(j1, j2);
    if (ic > list.N_Cations) {
        set_error("One of the given cations is not found in the atom list");
        return false;
    }
    return true;
}

// Steps of Set_Bond_Valence_Table after its tables are loaded: the pair tables of the list
// from the given parameter rows, and from the soft rows first when given. False, with the
// module's error set, when the build stopped.
bool Fill_Pair_Tables(const Bond_Valence_Atom_List_Type& list, const std::vector<BVS_Parameter_Type>& bvs_table,
                      const std::vector<Soft_BV_Parameter_Type>* soft_table, const std::vector<std::string>* lines);

}  // namespace odx::bv_detail
