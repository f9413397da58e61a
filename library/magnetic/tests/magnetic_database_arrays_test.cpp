#include <gtest/gtest.h>

#include "magnetic/magnetic_database.h"

using namespace odx;

// The array names read the per-group records with the arrays' index order: component
// first, then operator (or triplet and site), group last; what a group lacks reads 0.
TEST(MagneticDatabaseArrays, IndicesInTheOrderOfTheArrays) {
    const auto saved = Magnetic_Group_Database;
    Magnetic_Group_Database.assign(2, Magnetic_Database_Group{});
    Magnetic_Database_Group& g = Magnetic_Group_Database[1];
    g.BNS_Operators.resize(2);
    g.BNS_Operators[1] = {7, {1, 2, 3}, 4, -1};
    g.OG_Operators.resize(1);
    g.OG_Operators[0] = {5, {6, 7, 8}, 2, 1};
    g.OG_Lattice_Count = 1;
    g.OG_Lattice = {{{0, 1, 1}, 2}};
    g.Sites.resize(1);
    Magnetic_Database_Triplet t;
    t.Shift = {1, 0, 3};
    t.Shift_Denominator = 4;
    t.Position_Matrix = Mat3i{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    t.Moment_Matrix = Mat3i{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    g.Sites[0].BNS = {Magnetic_Database_Triplet{}, t};

    EXPECT_EQ(BNS_Op_Point_Op(2, 2), 7);
    EXPECT_EQ(BNS_Op_Translation(3, 2, 2), 3);
    EXPECT_EQ(BNS_Op_Denominator(2, 2), 4);
    EXPECT_EQ(BNS_Op_Time_Reversal(2, 2), -1);
    EXPECT_EQ(OG_Op_Translation(1, 1, 2), 6);
    EXPECT_EQ(OG_Lattice_Count(2), 1);
    EXPECT_EQ(OG_Lattice_Vectors(3, 1, 2), 1);
    EXPECT_EQ(OG_Lattice_Denominators(1, 2), 2);
    EXPECT_EQ(BNS_Wyckoff_Shift(3, 2, 1, 2), 3);
    EXPECT_EQ(BNS_Wyckoff_Shift_Denominator(2, 1, 2), 4);
    EXPECT_EQ(BNS_Wyckoff_Position_Matrix(2, 1, 2, 1, 2), -1);  // row 2, column 1
    EXPECT_EQ(BNS_Wyckoff_Moment_Matrix(1, 2, 2, 1, 2), -1);
    for (int v : {BNS_Op_Point_Op(3, 2), BNS_Op_Point_Op(1, 3), BNS_Op_Translation(4, 2, 2), OG_Wyckoff_Shift(1, 1, 1, 2),
                  BNS_Wyckoff_Position_Matrix(1, 1, 1, 2, 2), OG_Lattice_Count(0)})
        EXPECT_EQ(v, 0);
    Magnetic_Group_Database = saved;
}
