/*
 * Checks the two bond-valence cost functions against sums small enough to work out by hand. The
 * fixture builds a three-atom list, derives its species and pair parameters, and writes neighbour
 * lists into the global Coordination_Table, from which the cost functions take their distances. A
 * test that needs another geometry calls set_coordination again before the cost function, because
 * the table is shared state and keeps whatever was written last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bondvalence/bv_cost_functions.h"
#include "geometry/geometry_state.h"

namespace odx {
namespace {

// FE+3 and O-2 with bonds of length 1.759 + 0.37 ln 2, so that each bond carries 0.5:
// six bonds sum to 3 at Fe1, four to 2 at O1.
const float d_half = 1.759f + 0.37f * std::log(2.0f);

// The outer index is the central atom; a pair holds the neighbour's atom index and its distance.
// The matrices have ten rows, so an atom can take ten neighbours at most, and Neighbour_Count
// tells how many rows are filled.
void set_coordination(const std::vector<std::vector<std::pair<int, float>>>& nb) {
    Coordination_Table_Type& ct = Coordination_Table;
    ct.Atom_Count = static_cast<int>(nb.size());
    ct.Max_Neighbours = 10;
    ct.Neighbour_Count.assign(nb.size(), 0);
    ct.Neighbour_Atom = Matrix<int>(10, ct.Atom_Count);
    ct.Neighbour_Distance = Matrix<float>(10, ct.Atom_Count);
    ct.Neighbour_Distance_Sigma = Matrix<float>(10, ct.Atom_Count);
    for (std::size_t i = 0; i < nb.size(); ++i) {
        ct.Neighbour_Count[i] = static_cast<int>(nb[i].size());
        for (std::size_t j = 0; j < nb[i].size(); ++j) {
            ct.Neighbour_Atom(static_cast<int>(j), static_cast<int>(i)) = nb[i][j].first;
            ct.Neighbour_Distance(static_cast<int>(j), static_cast<int>(i)) = nb[i][j].second;
        }
    }
}

class BondValenceCost : public ::testing::Test {
protected:
    Bond_Valence_Atom_List_Type list;
    void SetUp() override {
        Reset_Bond_Valence_Error();
        Atom_List_Type atoms;
        atoms.N_Atoms = 3;
        Allocate_Bond_Valence_Atom_List(atoms, list);
        const char* sym[] = {"Fe", "O", "Fe"};
        const float q[] = {3.0f, -2.0f, 3.0f};
        for (int i = 0; i < 3; ++i) {
            list.Atoms[i].Label = std::string(sym[i]) + std::to_string(i + 1);
            list.Atoms[i].Chem_Symbol = sym[i];
            list.Atoms[i].Charge = q[i];
            list.Atoms[i].Mult = 1;
            list.Atoms[i].Occ = 1.0f;
        }
        Set_Bond_Valence_Species(list);
        Set_Bond_Valence_Table(list);
        // One radius per species, not per atom, so both iron atoms share 0.65. The bond limit
        // becomes (0.65 + 1.40) x 1.2 = 2.46, which leaves d_half = 2.0155 inside it.
        list.Radius = {0.65f, 1.40f};
        list.Tolerance = 0.0f;  // taken as 20 %
        std::vector<std::pair<int, float>> fe(6, {1, d_half}), o(4, {0, d_half}), fe3(6, {1, d_half});
        set_coordination({fe, o, fe3});
    }
};

TEST(BondValenceWithSigma, AtTheParameterDistance) {
    float s = 0.0f, sd = 0.0f;
    Bond_Valence_With_Sigma(1.759f, 0.37f, 1.759f, 0.002f, s, sd);
    // At d = d0 the exponent is zero, so s is exactly 1 and sd reduces to 0.002 / 0.37 = 0.0054.
    EXPECT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(sd, 0.002f / 0.37f);
}

TEST_F(BondValenceCost, MatchedValencesGiveZero) {
    float gii = -1.0f, rep = -1.0f, gii_rms = -1.0f, energy = -1.0f;
    Bond_Valence_Cost(list, gii, &rep);
    EXPECT_NEAR(gii, 0.0f, 1e-3f);
    EXPECT_EQ(rep, 0.0f);
    Bond_Valence_Cost(list, gii_rms, nullptr, true);
    EXPECT_NEAR(gii_rms, 0.0f, 1e-3f);
    Bond_Valence_Coulomb_Cost(list, gii, energy);
    EXPECT_NEAR(gii, 0.0f, 1e-3f);
    EXPECT_EQ(energy, 0.0f);
    // Slot 2 receives the number of bonds counted for the atom.
    EXPECT_FLOAT_EQ(list.Atoms[0].Free_Values[2], 6.0f);
    EXPECT_FLOAT_EQ(list.Atoms[1].Free_Values[2], 4.0f);
}

TEST_F(BondValenceCost, LikeChargedContactsAndExclusion) {
    // Fe1 sees Fe3 at 0.8 x (0.65 + 0.65) and loses one O bond; O1 is marked as excluded.
    std::vector<std::pair<int, float>> fe(5, {1, d_half});
    fe.push_back({2, 0.8f * 1.3f});
    std::vector<std::pair<int, float>> o(4, {0, d_half}), fe3(6, {1, d_half});
    set_coordination({fe, o, fe3});
    list.Atoms[1].Free_Values[4] = 0.5f;
    // A sentinel: if it survives the call, the excluded atom was skipped rather than summed again.
    list.Atoms[1].Free_Values[2] = -7.0f;
    float gii = 0.0f, rep = 0.0f;
    Bond_Valence_Cost(list, gii, &rep);
    EXPECT_NEAR(rep, 1.0f, 1e-4f);
    // |2.5 - 3| x 1 over N_Atoms_UCell = 3
    EXPECT_NEAR(gii, 100.0f * 0.5f / 3.0f, 1e-3f);
    EXPECT_EQ(list.Atoms[1].Free_Values[2], -7.0f);

    float energy = 0.0f;
    set_coordination({{{1, d_half}, {1, d_half}, {1, d_half}, {1, d_half}, {1, d_half}, {2, 1.3f}}, o, fe3});
    Bond_Valence_Coulomb_Cost(list, gii, energy);
    // Charges 3 x 3 over 1.3 give 6.923 for the Fe1-Fe3 contact, which sits at the sum of the two
    // radii; one more unit makes 7.923.
    EXPECT_NEAR(energy, 9.0f / 1.3f + 1.0f, 1e-4f);
    EXPECT_NEAR(gii, 100.0f * 0.5f / 3.0f, 1e-3f);  // O1 rated too, with its matched sum
    // The Coulomb cost pays no heed to the exclusion mark in slot 4, so the sentinel is
    // overwritten.
    EXPECT_FLOAT_EQ(list.Atoms[1].Free_Values[2], 4.0f);
}

TEST_F(BondValenceCost, ToleranceZeroMeansTwentyPercent) {
    const float limit = (0.65f + 1.40f) * 1.2f;
    set_coordination({{{1, limit - 0.001f}}, {}, {}});
    float gii = 0.0f;
    Bond_Valence_Cost(list, gii);
    EXPECT_FLOAT_EQ(list.Atoms[0].Free_Values[2], 1.0f);
    set_coordination({{{1, limit + 0.001f}}, {}, {}});
    Bond_Valence_Cost(list, gii);
    EXPECT_FLOAT_EQ(list.Atoms[0].Free_Values[2], 0.0f);
}

}  // namespace
}  // namespace odx
