// Groups of Hall symbols with an inversion among their generators: the exact
// closure (which adds the inversion's coset to the group of the other
// generators when the inversion normalises it) gives the operators, in their
// order, that the real-valued closure of the same generators gives, and the
// set of operators that a naive closure of all products gives.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <utility>

#include "spacegroups/hall_symbols.h"
#include "spacegroups/set_spacegroup.h"

using namespace odx;

namespace {

// Operators with translations in 1/24, reduced into [0, 24).
using Op = std::pair<Mat3i, std::array<int, 3>>;

Op exact_of(const Symmetry_Operator_Type& o) {
    Op e{o.Rot, {}};
    for (int i = 0; i < 3; ++i) e.second[i] = ((static_cast<int>(std::lround(o.Tr[i] * 24.0f)) % 24) + 24) % 24;
    return e;
}

// Every product of every two operators until nothing new comes.
std::set<Op> naive_closure(const std::vector<Symmetry_Operator_Type>& gens) {
    std::set<Op> all{Op{Identity_Rotation, {0, 0, 0}}};
    for (const auto& g : gens) all.insert(exact_of(g));
    for (bool grew = true; grew && all.size() <= 400;) {
        grew = false;
        const std::vector<Op> now(all.begin(), all.end());
        for (const Op& a : now)
            for (const Op& b : now) {
                Op c{};
                for (int i = 0; i < 3; ++i) {
                    for (int j = 0; j < 3; ++j)
                        c.first[i][j] = a.first[i][0] * b.first[0][j] + a.first[i][1] * b.first[1][j] + a.first[i][2] * b.first[2][j];
                    const int t = a.first[i][0] * b.second[0] + a.first[i][1] * b.second[1] + a.first[i][2] * b.second[2] + a.second[i];
                    c.second[i] = ((t % 24) + 24) % 24;
                }
                grew |= all.insert(c).second;
            }
    }
    return all;
}

}  // namespace

TEST(CentrosymmetricClosure, EqualsTheRealValuedClosureOfTheSameGenerators) {
    // Primitive lattices, so that the generators are the symbol's alone.
    const char* symbols[] = {
        "-P 2",          // inversion at the origin
        "-P 4 2 3",      // 48 operators
        "-P 6c 2c",      // screw axes: rotations with translations
        "P 2 -1a",       // inversion off the origin, normalising
        "P 2 -1d",       // t - 2t not a lattice vector: the group gains a centring
        "P 4 -1d",       // the same with a 4-fold axis
        "P 3 -1n",       // off-origin inversion with a 3-fold axis
        "P -2 -1",       // a mirror among the others
        "P 2 2 -1ab",    // inversion at (1/4 1/4 0)
    };
    for (const char* h : symbols) {
        SCOPED_TRACE(h);
        Space_Group_Type exact;
        Set_SpaceGroup(h, exact, "HAL");
        ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
        Hall_Generators hg;
        ASSERT_TRUE(Read_Hall_Symbol(h, hg));
        ASSERT_EQ(hg.Lattice, 'P');
        Space_Group_Type real;
        ASSERT_TRUE(Group_From_Operators(hg.Generators, real));
        EXPECT_EQ(exact.Multip, real.Multip);
        EXPECT_EQ(exact.NumOps, real.NumOps);
        EXPECT_EQ(exact.Centred, real.Centred);
        EXPECT_EQ(exact.NumLat, real.NumLat);
        EXPECT_EQ(exact.Num_gen, real.Num_gen);
        ASSERT_EQ(exact.SymOp.size(), real.SymOp.size());
        for (std::size_t i = 0; i < exact.SymOp.size(); ++i) {
            EXPECT_EQ(exact.SymOp[i].Rot, real.SymOp[i].Rot) << "operator " << i + 1;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(exact.SymOp[i].Tr[k], real.SymOp[i].Tr[k], 1.0e-5f) << "operator " << i + 1;
        }
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(exact.Centre_coord[k], real.Centre_coord[k], 1.0e-5f);
        std::set<Op> built;
        for (const auto& o : exact.SymOp) built.insert(exact_of(o));
        EXPECT_EQ(built.size(), exact.SymOp.size());
        EXPECT_EQ(built, naive_closure(hg.Generators));
    }
}
