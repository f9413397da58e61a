/*
 * Scores a structure by how far its bond-valence sums lie from the atomic charges, adding a
 * repulsion for neighbours of like charge. Both cost functions run rate_atom on the atoms, weight
 * the deviations by atoms per cell and divide by N_Atoms_UCell. The species numbers, radii, pair
 * matrices and Coordination_Table must be set beforehand and describe the same atom list.
 */
#include "bondvalence/bv_cost_functions.h"

#include <cmath>

#include "geometry/geometry_state.h"

namespace odx {

namespace {

// Sums over the neighbours of atom i; like_contact(k, d, r_i + r_k) is called for
// every neighbour of the same charge sign.
template <class Like>
void rate_atom(Bond_Valence_Atom_List_Type& list, int i, float limit, float& dev, float& w, Like like_contact) {
    const Coordination_Table_Type& ct = Coordination_Table;
    const int natoms = static_cast<int>(list.Atoms.size());
    Atom_Type& ai = list.Atoms[i];
    const float sig_i = ai.Charge < 0.0f ? -1.0f : 1.0f;
    const int si = BV_Species_Number(ai);
    const int ns = list.Num_Species;
    // An atom without a valid species number skips the neighbour loop, so its sum is 0 and its
    // deviation is minus the size of its charge.
    const bool ok_i = si >= 1 && si <= ns && si <= static_cast<int>(list.Radius.size());
    float bvs = 0.0f, neff = 0.0f;
    const int nn = (i < ct.Atom_Count && i < static_cast<int>(ct.Neighbour_Count.size())) ? ct.Neighbour_Count[i] : 0;
    for (int j = 0; ok_i && j < nn && j < ct.Max_Neighbours; ++j) {
        const int k = ct.Neighbour_Atom(j, i);
        if (k < 0 || k >= natoms) continue;
        const Atom_Type& ak = list.Atoms[k];
        const int sk = BV_Species_Number(ak);
        if (sk < 1 || sk > ns || sk > static_cast<int>(list.Radius.size())) continue;
        const float d = ct.Neighbour_Distance(j, i);
        const float rsum = list.Radius[si - 1] + list.Radius[sk - 1];
        const float sig_k = ak.Charge < 0.0f ? -1.0f : 1.0f;
        if (sig_k == sig_i) {
            like_contact(ak, d, rsum);
        } else if (d <= rsum * limit) {
            // A bond at d = d0 adds 1 times the neighbour's occupation; one longer by B0 adds 1/e
            // of that.
            bvs += BV_Occupation(ak) * std::exp((Pair_D0_Table(si - 1, sk - 1) - d) / Pair_B0_Table(si - 1, sk - 1));
            neff += BV_Occupation(ak);
        }
    }
    // Leaves the occupied coordination number on the atom, overwritten at each evaluation.
    ai.Free_Values[2] = neff;
    dev = bvs - std::fabs(ai.Charge);
    w = static_cast<float>(ai.Mult) * BV_Occupation(ai);
}

float limit_factor(const Bond_Valence_Atom_List_Type& list) {
    // A tolerance of 20 percent gives 1.2, so radii summing to 2.0 count bonds up to 2.4. Values
    // near zero or negative fall back to 20 percent.
    float t = list.Tolerance * 0.01f;
    if (t <= 0.001f) t = 0.2f;
    return 1.0f + t;
}

}  // namespace

void Bond_Valence_With_Sigma(float d0, float b0, float d, float sd, float& s, float& sd_s) {
    s = std::exp((d0 - d) / b0);
    // First-order propagation of the distance error alone; d0 and b0 count as exact.
    sd_s = s * sd / b0;
}

void Bond_Valence_Cost(Bond_Valence_Atom_List_Type& list, float& gii, float* repulsion, bool rms_switch) {
    const float limit = limit_factor(list);
    float s1 = 0.0f, s2 = 0.0f, r = 0.0f;
    const int natoms = std::min<int>(list.Num_Atoms, static_cast<int>(list.Atoms.size()));
    for (int i = 0; i < natoms; ++i) {
        // A left-out atom adds no deviation of its own but still counts as a neighbour of others.
        if (list.Atoms[i].Free_Values[4] > 0.01f) continue;
        float dev = 0.0f, w = 0.0f;
        rate_atom(list, i, limit, dev, w,
                  [&](const Atom_Type&, float d, float rsum) { r += std::pow(0.8f * rsum / d, 18.0f); });
        s1 += std::fabs(dev) * w;
        s2 += dev * dev * w;
    }
    if (repulsion) *repulsion = r;
    // An empty cell count leaves the index at 0 rather than dividing by zero.
    const float n = list.N_Atoms_UCell;
    if (n <= 0.0f)
        gii = 0.0f;
    else
        gii = rms_switch ? 100.0f * std::sqrt(s2 / n) : 100.0f * s1 / n;
}

void Bond_Valence_Coulomb_Cost(Bond_Valence_Atom_List_Type& list, float& gii, float& energy) {
    const float limit = limit_factor(list);
    float s1 = 0.0f, u = 0.0f;
    const int natoms = std::min<int>(list.Num_Atoms, static_cast<int>(list.Atoms.size()));
    for (int i = 0; i < natoms; ++i) {
        const float qi = list.Atoms[i].Charge;
        float dev = 0.0f, w = 0.0f;
        rate_atom(list, i, limit, dev, w, [&](const Atom_Type& ak, float d, float rsum) {
            // Sums over like-charged contacts; the repulsion term is 1 where d equals the radius
            // sum.
            u += qi * ak.Charge / d + std::pow(rsum / d, 18.0f);
        });
        s1 += std::fabs(dev) * w;
    }
    energy = u;
    const float n = list.N_Atoms_UCell;
    gii = n > 0.0f ? 100.0f * s1 / n : 0.0f;
}

}  // namespace odx
