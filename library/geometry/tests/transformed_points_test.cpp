// Points carried into a transformed cell.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/transformed_cell_points.h"

namespace odx {
namespace {

// The arrays are allocated to exactly the length of the list, so a result built with this helper
// has no spare room.
Point_List_Type points(const std::vector<std::pair<std::string, Vec3>>& list) {
    Point_List_Type p;
    int status = 0;
    Allocate_Point_List(static_cast<int>(list.size()), p, status);
    p.Num_Points = static_cast<int>(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        p.Point_Name[i] = list[i].first;
        p.Point_Coords[i] = list[i].second;
    }
    return p;
}

const Mat3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

void expect_near(const Vec3& a, const Vec3& b) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << i;
}

TEST(TransformedCellPoints, IdentityReturnsEachDistinctPointOnceReduced) {
    // Fe1 reduces to (0.25, 0.75, 0.5), which is exactly Fe2, so the later name is dropped. The
    // number in a name counts the points kept over the whole list, hence O1_2 and not O1_1.
    const Point_List_Type in = points({{"Fe1", {1.25f, -0.25f, 0.5f}}, {"Fe2", {0.25f, 0.75f, 0.5f}},
                                       {"O1", {0.1f, 0.2f, 0.3f}}});
    Point_List_Type out;
    int status = -1;
    Allocate_Point_List(10, out, status);
    Points_In_Transformed_Cell(identity, {0, 0, 0}, in, out, status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(out.Num_Points, 2);  // Fe2 falls on Fe1's position
    EXPECT_EQ(out.Point_Name[0], "Fe1_1");
    EXPECT_EQ(out.Point_Name[1], "O1_2");
    expect_near(out.Point_Coords[0], {0.25f, 0.75f, 0.5f});
    expect_near(out.Point_Coords[1], {0.1f, 0.2f, 0.3f});
}

// A cell 10 x 10 x 11 times the old one holds 1100 images of a point; from the thousandth
// on the names keep their distinct numbers (a three-digit field would give them all "***").
TEST(TransformedCellPoints, PointsFromTheThousandthKeepTheirOwnNumbers) {
    // The translations run over 0..10, 0..10 and 0..11, giving 11 * 11 * 12 = 1452 candidates. The
    // 352 on the far faces repeat earlier ones, which leaves 1100.
    const Mat3 m{{{10, 0, 0}, {0, 10, 0}, {0, 0, 11}}};
    const Point_List_Type in = points({{"A", {0.5f, 0.5f, 0.5f}}});
    Point_List_Type out;
    int status = 0;
    Allocate_Point_List(1100, out, status);
    Points_In_Transformed_Cell(m, {0, 0, 0}, in, out, status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(out.Num_Points, 1100);
    EXPECT_EQ(out.Point_Name[998], "A_999");
    EXPECT_EQ(out.Point_Name[999], "A_1000");
    EXPECT_EQ(out.Point_Name[1099], "A_1100");
}

TEST(TransformedCellPoints, DoubledCellAndOriginShift) {
    const Mat3 m{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const Point_List_Type in = points({{"A", {0.3f, 0.0f, 0.0f}}});
    Point_List_Type out;
    int status = 0;
    Allocate_Point_List(4, out, status);
    Points_In_Transformed_Cell(m, {0, 0, 0}, in, out, status);
    ASSERT_EQ(out.Num_Points, 2);
    // The old x of 0.3 becomes 0.3 / 2 = 0.15, and the next old cell gives 1.3 / 2 = 0.65.
    expect_near(out.Point_Coords[0], {0.15f, 0.0f, 0.0f});  // l1 runs 0, 1, 2; l1 = 2 repeats the first
    expect_near(out.Point_Coords[1], {0.65f, 0.0f, 0.0f});
    EXPECT_EQ(out.Point_Name[1], "A_2");

    // The output of the previous call is reused: counting restarts at zero, so its two points must
    // not block or join the new one. The origin is subtracted first: 0.3 - 0.1 = 0.2, and 0 - 0.5
    // = -0.5 reduces to 0.5.
    Points_In_Transformed_Cell(identity, {0.1f, 0.0f, 0.5f}, in, out, status);
    ASSERT_EQ(out.Num_Points, 1);
    expect_near(out.Point_Coords[0], {0.2f, 0.0f, 0.5f});
}

TEST(TransformedCellPoints, SingularMatrixLeavesOutputUntouched) {
    // The second row is twice the first, so the matrix has no inverse.
    const Mat3 m{{{1, 0, 0}, {2, 0, 0}, {0, 0, 1}}};
    const Point_List_Type in = points({{"A", {0.3f, 0.0f, 0.0f}}});
    Point_List_Type out = points({{"keep", {0.5f, 0.5f, 0.5f}}});
    int status = 0;
    Points_In_Transformed_Cell(m, {0, 0, 0}, in, out, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.Num_Points, 1);
    EXPECT_EQ(out.Point_Name[0], "keep");
}

TEST(TransformedCellPoints, NameNumbersWidenAndOutputGrows) {
    // a 5 x 5 x 5 supercell: 125 copies of one point
    const Mat3 m{{{5, 0, 0}, {0, 5, 0}, {0, 0, 5}}};
    const Point_List_Type in = points({{"O2", {0.0f, 0.0f, 0.0f}}});
    Point_List_Type out;
    int status = 0;
    // Room for one point is far too little for 125, so the call has to lengthen the arrays itself.
    Allocate_Point_List(1, out, status);
    Points_In_Transformed_Cell(m, {0, 0, 0}, in, out, status);
    ASSERT_EQ(out.Num_Points, 125);
    EXPECT_EQ(out.Point_Name[8], "O2_9");
    EXPECT_EQ(out.Point_Name[9], "O2_10");
    EXPECT_EQ(out.Point_Name[99], "O2_100");
    for (int p = 0; p < 125; ++p)
        for (int k = 0; k < 3; ++k) {
            // The images of the origin lie at multiples of 1/5, so five times a coordinate must be
            // a whole number.
            const float v = out.Point_Coords[p][k] * 5.0f;
            EXPECT_NEAR(v, std::round(v), 1e-4f);
        }
}

TEST(TransformedCellPoints, EmptyInputGivesNoPoints) {
    Point_List_Type in;
    Point_List_Type out = points({{"keep", {0.5f, 0.5f, 0.5f}}});
    int status = 0;
    Points_In_Transformed_Cell(identity, {0, 0, 0}, in, out, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.Num_Points, 0);
    // Only the count drops to zero; old entries stay in the arrays, so callers have to go by
    // Num_Points and not by the array sizes.
    EXPECT_EQ(out.Point_Name[0], "keep");
}

}  // namespace
}  // namespace odx
