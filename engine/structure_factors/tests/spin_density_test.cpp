#include "structure_factors/spin_density.h"

#include <gtest/gtest.h>

#include <cmath>

#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "structure_factors/orbital_form_factors.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

using Rows = odx::Mat3i;

class Spin_Density : public ::testing::Test {
protected:
    void SetUp() override {
        Reset_Atom_Records();
        Reset_Phase_Records();
        Reset_Parameter_Numbers();
        Reset_Species_Tables();
        Multipole_Count = 0;
        odx::Define_Cell({4.1f, 4.1f, 5.3f}, {90.0f, 90.0f, 90.0f}, Phase_Records[0].Cell);
        auto& g = Phase_Records[0].Space_Group;
        g.NumLat = 1;
        g.SymOp = {{Rows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {}},
                   {Rows{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.25f}},
                   {Rows{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.5f}},
                   {Rows{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.75f}}};
    }
    // Atom k: a p orbital (amplitudes of 11+, 11-, 10+) with a 2p hydrogen-like radial part.
    static void p_atom(int k, const odx::Vec3& x, const std::array<float, 3>& A) {
        Atom_Record& ar = Atom_Records[static_cast<std::size_t>(k - 1)];
        ar.Typ = "DIPO";
        ar.Spc = ++Multipole_Count;
        Multipole_Records[static_cast<std::size_t>(ar.Spc - 1)].Radial_Exponents = {0, 2, 0, 0, 0, 0};
        auto& v = ar.Atom_Parameter_Table;
        v[0] = x[0], v[1] = x[1], v[2] = x[2];
        v[3] = 0.4f;
        v[4] = 0.9f;
        v[18] = 1.0f;
        v[19] = A[0], v[20] = A[1], v[21] = 0.0f, v[22] = A[2], v[23] = 0.0f;
        v[24] = 3.5f;
        Atom_Species_Index[0][static_cast<std::size_t>(k - 1)] = {-1, 0};
    }
};

// A 4-fold screw axis with a tilted p orbital: summing its four operators is the same
// as writing the four images out, each with its orbital turned by the operator.
TEST_F(Spin_Density, OperatorSumEqualsTheImagesWrittenOut) {
    const odx::Vec3 x{0.12f, 0.31f, 0.07f};
    p_atom(1, x, {1.0f, 0.0f, 1.0f});   // along (1, 0, 1)
    // The images (-y, x, z + 1/4), (-x, -y, z + 1/2), (y, -x, z + 3/4) with orbitals
    // along (0, 1, 1), (-1, 0, 1), (0, -1, 1).
    p_atom(2, x, {1.0f, 0.0f, 1.0f});
    p_atom(3, {-x[1], x[0], x[2] + 0.25f}, {0.0f, 1.0f, 1.0f});
    p_atom(4, {-x[0], -x[1], x[2] + 0.5f}, {-1.0f, 0.0f, 1.0f});
    p_atom(5, {x[1], -x[0], x[2] + 0.75f}, {0.0f, -1.0f, 1.0f});
    for (const odx::Vec3& h : {odx::Vec3{1, 0, 0}, odx::Vec3{1, 2, 1}, odx::Vec3{-2, 1, 3}, odx::Vec3{0, 1, 2}}) {
        float s2 = 0.0f;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s2 += h[i] * Phase_Records[0].Cell.GR[i][j] * h[j] / 4.0f;
        std::array<float, 2> f1{}, f2{}, ab1{}, ab2{};
        Spin_Density_SF(1, 1, 4, 1, 0, 1, h, s2, f1, &ab1);
        Spin_Density_SF(1, 1, 1, 4, 1, 1, h, s2, f2, &ab2);
        EXPECT_NEAR(ab1[0], ab2[0], 1e-5) << h[0] << h[1] << h[2];
        EXPECT_NEAR(ab1[1], ab2[1], 1e-5) << h[0] << h[1] << h[2];
        EXPECT_GT(f1[0], 1e-3);
    }
}

// The local axes of the multipole record turn the orbital: a p orbital along local
// (1, 0, 1) with axes turned 90 degrees about z (a frame given by atoms, so no rotation
// angle in the record) scatters as the orbital along (0, 1, 1) in the crystal axes.
TEST_F(Spin_Density, LocalAxesOfTheRecordTurnTheOrbital) {
    const odx::Vec3 x{0.12f, 0.31f, 0.07f};
    p_atom(1, x, {1.0f, 0.0f, 1.0f});
    Multipole_Record& m = Multipole_Records[static_cast<std::size_t>(Atom_Records[0].Spc - 1)];
    m.Frame_Flag = true;
    m.Local_Axes = {{{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    p_atom(2, x, {0.0f, 1.0f, 1.0f});
    for (const int nops : {1, 4})
        for (const odx::Vec3& h : {odx::Vec3{1, 0, 0}, odx::Vec3{1, 2, 1}, odx::Vec3{-2, 1, 3}}) {
            float s2 = 0.0f;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) s2 += h[i] * Phase_Records[0].Cell.GR[i][j] * h[j] / 4.0f;
            std::array<float, 2> f1{}, f2{}, ab1{}, ab2{};
            Spin_Density_SF(1, 1, nops, 1, 0, 1, h, s2, f1, &ab1);
            Spin_Density_SF(1, 1, nops, 1, 1, 1, h, s2, f2, &ab2);
            EXPECT_NEAR(ab1[0], ab2[0], 1e-5) << nops << " " << h[0] << h[1] << h[2];
            EXPECT_NEAR(ab1[1], ab2[1], 1e-5) << nops << " " << h[0] << h[1] << h[2];
            EXPECT_GT(f2[0], 1e-3) << nops << " " << h[0] << h[1] << h[2];
        }
}

TEST_F(Spin_Density, MpolAtomAtTheOriginAndThePhaseConventions) {
    Atom_Record& ar = Atom_Records[0];
    ar.Typ = "MPOL";
    auto& v = ar.Atom_Parameter_Table;
    v[4] = 1.0f;
    v[18] = 1.0f;   // c0
    Chemical_Species& sp = Chemical_Species_Tables[0].Species[2];
    sp.Form[0] = 0.5f, sp.Form[1] = 10.0f, sp.Form[2] = 0.5f, sp.Form[3] = 3.0f;
    Atom_Species_Index[0][0] = {-1, -3};
    Phase_Records[0].Space_Group.NumLat = 2;
    const float s2 = 0.04f;
    float fr, fi;
    Magnetic_Form_Factor_jl_Plain(1, 3, 1, s2, fr, fi);
    std::array<float, 2> f{}, ab{};
    Spin_Density_SF(1, 1, 1, 1, 0, 1, {1, 0, 0}, s2, f, &ab);
    EXPECT_NEAR(ab[0], 2.0f * fr, 1e-6);
    EXPECT_EQ(ab[1], 0.0f);
    EXPECT_EQ(f[1], 0.0f);
    // Phases: A < 0 -> pi; B > 0, A = 0 -> pi/2; B < 0, A = 0 -> 3 pi/2 (atom at 1/2, 1/4, 3/4).
    const struct {
        odx::Vec3 x;
        float phase;
    } cases[] = {{{0.5f, 0, 0}, 3.1415927f}, {{0.25f, 0, 0}, 1.5707964f}, {{0.75f, 0, 0}, 4.712389f}};
    for (const auto& c : cases) {
        v[0] = c.x[0];
        Spin_Density_SF(1, 1, 1, 1, 0, 1, {1, 0, 0}, s2, f, &ab);
        EXPECT_NEAR(f[1], c.phase, 1e-5) << c.x[0];
    }
    // Centric 2: twice the cosine sum, phase 0 or pi; an atom with a positive species
    // index contributes nothing, and an empty sum keeps the acentric phase.
    v[0] = 0.5f;
    Spin_Density_SF(1, 1, 1, 1, 0, 2, {1, 0, 0}, s2, f, &ab);
    EXPECT_NEAR(ab[0], -2.0f * 2.0f * fr, 1e-5);
    EXPECT_EQ(f[1], 3.1415927f);
    Atom_Species_Index[0][0] = {1, -3};
    f = {0.0f, 1.25f};
    Spin_Density_SF(1, 1, 1, 1, 0, 1, {1, 0, 0}, s2, f, &ab);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(f[1], 1.25f);
}

}  // namespace
}  // namespace korvane
