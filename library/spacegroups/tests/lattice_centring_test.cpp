// Centring translations and lattice-vector tests.
#include <gtest/gtest.h>

#include "spacegroups/space_groups.h"

using namespace odx;

// Lattice_Centring_Vectors leaves its result in Current_Lattice_Centring. Leading blanks, a
// leading minus and the case of the letter do not matter: "-a 2" gives 'A'. The count includes the
// zero vector, so F has 4.
TEST(LatticeCentring, StandardLettersSetTheModuleState) {
    struct Case {
        const char* symbol;
        char letter;
        int index, count;
    } cases[] = {{"P 21/c", 'P', 1, 1}, {"-a 2", 'A', 2, 2}, {"b", 'B', 3, 2}, {" C m c m", 'C', 4, 2},
                 {"-I 4", 'I', 5, 2},   {"r -3 m", 'R', 6, 3}, {"F d -3 m", 'F', 7, 4}};
    for (const auto& c : cases) {
        Reset_Symmetry_Error();
        Lattice_Centring_Vectors(c.symbol);
        EXPECT_FALSE(Symmetry_Error_Flag) << c.symbol;
        EXPECT_EQ(Current_Lattice_Centring.Lattice_Letter, std::string(1, c.letter));
        EXPECT_EQ(Current_Lattice_Centring.Lattice_Index, c.index);
        EXPECT_EQ(Current_Lattice_Centring.Num_Lattice, c.count);
        EXPECT_EQ(Current_Lattice_Centring.Translations.front(), (Vec3{0.0f, 0.0f, 0.0f}));
    }
    // Relies on F being the last case, since the state is that of the latest call and other
    // letters have fewer than four translations.
    EXPECT_FLOAT_EQ(Current_Lattice_Centring.Translations[3][2], 0.0f);  // F: (1/2,1/2,0) last
}

TEST(LatticeCentring, ErrorsLeaveTheIndexAndDropTheCount) {
    // Sets index 5 first, so that the failed call below can be seen to leave it while the count
    // falls to 1.
    Lattice_Centring_Vectors("I");
    Reset_Symmetry_Error();
    Lattice_Centring_Vectors("Q 2");
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(Symmetry_Error_Message, "Wrong Lattice Symbol Q");
    EXPECT_EQ(Current_Lattice_Centring.Lattice_Index, 5);
    EXPECT_EQ(Current_Lattice_Centring.Num_Lattice, 1);
    Reset_Symmetry_Error();
    Lattice_Centring_Vectors("Z");
    EXPECT_EQ(Symmetry_Error_Message, "Unconventional Lattice Symbol Z needs centring vectors");
    Reset_Symmetry_Error();
    // The count of 2 includes the zero vector, which the list leaves out.
    Lattice_Centring_Vectors("Z", 2, {Vec3{0.5f, 0.0f, 0.0f}});
    EXPECT_FALSE(Symmetry_Error_Flag);
    EXPECT_EQ(Current_Lattice_Centring.Num_Lattice, 2);
    // Taking off the stored (1/2,0,0) leaves the whole numbers (1,2,-1).
    EXPECT_TRUE(Is_Lattice_Vector(Vec3{1.5f, 2.0f, -1.0f}, "Z"));
    EXPECT_FALSE(Is_Lattice_Vector(Vec3{0.0f, 0.5f, 0.0f}, "Z"));
}

TEST(LatticeCentring, TypeFromVectors) {
    EXPECT_EQ(Lattice_Type_From_Vectors(0, {}), 'P');
    EXPECT_EQ(Lattice_Type_From_Vectors(1, {Vec3{0.5f, 0.5f, 0.5f}}), 'I');
    EXPECT_EQ(Lattice_Type_From_Vectors(1, {Vec3{-0.5f, 0.5f, 0.0f}}), 'C');
    EXPECT_EQ(Lattice_Type_From_Vectors(2, {Vec3{1.0f / 3, 2.0f / 3, 2.0f / 3}, Vec3{2.0f / 3, 1.0f / 3, 1.0f / 3}}), 'R');
    EXPECT_EQ(Lattice_Type_From_Vectors(3, {Vec3{0.5f, 0.5f, 0.0f}, Vec3{0.0f, 0.5f, 0.5f}, Vec3{0.5f, 0.0f, 0.5f}}), 'F');
    EXPECT_EQ(Lattice_Type_From_Vectors(1, {Vec3{0.5f, 0.0f, 0.0f}}), 'Z');
}

TEST(LatticeCentring, IsLatticeVector) {
    EXPECT_TRUE(Is_Lattice_Vector(Vec3{1.0f, -2.0f, 0.0f}, "P"));
    EXPECT_FALSE(Is_Lattice_Vector(Vec3{0.5f, 0.5f, 0.0f}, "p"));
    EXPECT_TRUE(Is_Lattice_Vector(Vec3{0.5f, 1.5f, 3.0f}, "c"));
    // Equals (2/3,1/3,1/3) after adding 1 to the first component.
    EXPECT_TRUE(Is_Lattice_Vector(Vec3{-1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, "R"));
    EXPECT_FALSE(Is_Lattice_Vector(Vec3{0.5f, 0.5f, 0.0f}, "I"));
    EXPECT_TRUE(Is_Lattice_Vector(Vec3{0.5f, 0.0f, 0.5f}, "F"));
    // The tolerance must stay below 1.0e-4, or this offset would pass.
    EXPECT_FALSE(Is_Lattice_Vector(Vec3{0.5f + 1.0e-4f, 0.0f, 0.5f}, "F"));
}
