// Iso-surface case table rules and the mesh walk.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "maps/isosurface_mesh.h"

namespace odx {
namespace {

// Checks the 256-row case table and the mesh walk that cuts a periodic density grid cube by cube.
// A cube's number has bit n - 1 set when corner n is at or above the level; its row names the cut
// edges, and the walk puts points at their midpoints. Corner pairs are listed here by edge, with
// corners and edges counted from 1, and crossing derives from them the edges a row must name. The
// table, the last steps and the density error flag are global state.
constexpr int kEdgeCorners[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                     {7, 8}, {8, 5}, {1, 5}, {2, 6}, {4, 8}, {3, 7}};

// An edge is cut when exactly one of its two corners is set. For c = 3 corners 1 and 2 are set, so
// edge 1 is not cut, while edges 2, 4, 9 and 10 are.
std::set<int> crossing(int c) {
    std::set<int> out;
    for (int e = 0; e < 12; ++e) {
        const bool a = (c >> (kEdgeCorners[e][0] - 1)) & 1;
        const bool b = (c >> (kEdgeCorners[e][1] - 1)) & 1;
        if (a != b) out.insert(e + 1);
    }
    return out;
}

// Indexed by Group_Type. Types 2 and 5 both take four points, and 3 and 6 both take seven, so a
// point count alone does not identify the type.
int points_per_group(int type) {
    static const int p[7] = {0, 3, 4, 7, 10, 4, 7};
    return p[type];
}

TEST(IsosurfaceCaseTable, RowsObeyTheRules) {
    Fill_Isosurface_Case_Table();
    const auto& t = Isosurface_Case_Table;
    EXPECT_EQ(t[0].Ngroups, 0);
    EXPECT_EQ(t[0].Group_Type, 0);
    EXPECT_EQ(t[255].Ngroups, 0);
    EXPECT_EQ(t[255].Group_Type, 0);
    for (int c = 1; c < 255; ++c) {
        const auto& r = t[static_cast<std::size_t>(c)];
        // These two asserts also keep the lookup in points_per_group inside its seven entries.
        ASSERT_GE(r.Group_Type, 1) << c;
        ASSERT_LE(r.Group_Type, 6) << c;
        if (c >= 128) {
            EXPECT_EQ(r.Group_Type, 1) << c;
        }
        // A row has twelve slots; the groups fill them from the front and the rest has to be zero,
        // since edge numbers start at 1.
        const int used = r.Ngroups * points_per_group(r.Group_Type);
        ASSERT_LE(used, 12) << c;
        std::set<int> edges;
        for (int s = 0; s < 12; ++s) {
            if (s < used) {
                EXPECT_GE(r.Edges[s], 1) << c;
                edges.insert(r.Edges[s]);
            } else {
                EXPECT_EQ(r.Edges[s], 0) << c;
            }
        }
        // Sets are compared because a row may name an edge twice: row 7 fills seven slots with
        // five different edges, repeating 9 and 12. No cut edge may be missing and no uncut one
        // may appear.
        EXPECT_EQ(edges, crossing(c)) << c;
    }
}

TEST(IsosurfaceCaseTable, TellingRows) {
    Fill_Isosurface_Case_Table();
    struct Row {
        int c, groups, type;
        std::vector<int> edges;
    };
    // Complementary cubes have the same cut edges: 127 and 128 both give 7, 8, 11, the edges
    // meeting at corner 8, and 23 and 232 share a row as well.
    const Row rows[] = {
        {1, 1, 1, {1, 4, 9}},
        {3, 1, 2, {2, 4, 9, 10}},
        {5, 2, 1, {1, 4, 9, 2, 3, 12}},
        {7, 1, 3, {9, 10, 12, 3, 4, 9, 12}},
        {21, 1, 3, {2, 3, 12, 1, 4, 8, 5}},
        {23, 3, 1, {3, 4, 12, 4, 5, 8, 5, 10, 12}},
        {30, 1, 4, {5, 8, 9, 10, 11, 12, 1, 10, 11, 4}},
        {31, 1, 6, {5, 10, 8, 11, 12, 10, 8}},
        {90, 4, 1, {1, 4, 9, 2, 3, 12, 5, 6, 10, 7, 8, 11}},
        {127, 1, 1, {7, 8, 11}},
        {128, 1, 1, {7, 8, 11}},
        {135, 4, 1, {3, 4, 11, 7, 8, 9, 7, 9, 12, 9, 10, 12}},
        {232, 3, 1, {3, 4, 12, 4, 5, 8, 5, 10, 12}},
    };
    for (const Row& r : rows) {
        const auto& t = Isosurface_Case_Table[static_cast<std::size_t>(r.c)];
        EXPECT_EQ(t.Ngroups, r.groups) << r.c;
        EXPECT_EQ(t.Group_Type, r.type) << r.c;
        // Slots are compared in order, unlike in the rule test, because the order decides how the
        // points join up.
        for (std::size_t s = 0; s < r.edges.size(); ++s) EXPECT_EQ(t.Edges[s], r.edges[s]) << r.c << " slot " << s;
    }
    // Kinds of row by class: a few from each list.
    const int quad2[] = {60, 85, 105};
    for (int c : quad2) {
        EXPECT_EQ(Isosurface_Case_Table[static_cast<std::size_t>(c)].Group_Type, 2);
        EXPECT_EQ(Isosurface_Case_Table[static_cast<std::size_t>(c)].Ngroups, 2);
    }
    // These rows have four corners set and the next ones five. Only the type is checked, since
    // types 5 and 6 have the same point counts as 2 and 3.
    for (int c : {27, 39, 78, 114}) EXPECT_EQ(Isosurface_Case_Table[static_cast<std::size_t>(c)].Group_Type, 5) << c;
    for (int c : {31, 55, 59}) EXPECT_EQ(Isosurface_Case_Table[static_cast<std::size_t>(c)].Group_Type, 6) << c;
}

TEST(CubeEdgeMidpoint, TableAndOutOfRange) {
    EXPECT_EQ(Cube_Edge_Midpoint(1), (Vec3{0.5f, 0, 0}));
    // Edge 11 joins corners 4 and 8 and edge 12 joins 3 and 7, so they do not follow corner order;
    // swapping them would move points to the wrong side in x.
    EXPECT_EQ(Cube_Edge_Midpoint(11), (Vec3{0, 1, 0.5f}));
    EXPECT_EQ(Cube_Edge_Midpoint(12), (Vec3{1, 1, 0.5f}));
    // An edge number outside 1 to 12 gives the zero vector, which is corner 1 of the cube and no
    // edge's midpoint.
    EXPECT_EQ(Cube_Edge_Midpoint(0), (Vec3{0, 0, 0}));
    EXPECT_EQ(Cube_Edge_Midpoint(13), (Vec3{0, 0, 0}));
}

TEST(CalcIsosurfaceMesh, NoLevelsLeavesOutputsUntouched) {
    Density_Grid g(4, 4, 4, 1.0f);
    // The old contents are markers: with an empty level list neither the counts nor the points are
    // resized or cleared.
    std::vector<int> np{7, 7};
    std::vector<Mesh_Point> pts(3, Mesh_Point{9, 9, 9, 9});
    Calc_Isosurface_Mesh(g, {4, 4, 4}, {}, "TT", np, pts);
    EXPECT_EQ(np, (std::vector<int>{7, 7}));
    EXPECT_EQ(pts.size(), 3u);
}

TEST(CalcIsosurfaceMesh, UniformGridGivesNoPoints) {
    Density_Grid g(4, 4, 4, 1.0f);
    std::vector<int> np;
    std::vector<Mesh_Point> pts;
    // At 2.0 no corner is set and at 0.5 all eight are, so both empty rows, 0 and 255, are used.
    // The empty np grows to one count per level.
    const float levels[2] = {2.0f, 0.5f};
    Calc_Isosurface_Mesh(g, {4, 4, 4}, levels, "TT", np, pts);
    EXPECT_EQ(np, (std::vector<int>{0, 0}));
}

// Makes two meshes comparable whatever order their points come in. Rounding to three decimals
// absorbs float noise, the multiset keeps repeats, and the fourth value is left out. Only the
// first n points are read, n being the count the mesh reported.
std::multiset<std::array<float, 3>> point_set(const std::vector<Mesh_Point>& pts, int n) {
    std::multiset<std::array<float, 3>> s;
    for (int p = 0; p < n; ++p) s.insert({std::round(pts[p][0] * 1000) / 1000, std::round(pts[p][1] * 1000) / 1000,
                                          std::round(pts[p][2] * 1000) / 1000});
    return s;
}

TEST(CalcIsosurfaceMesh, SinglePointGivesEightTriangles) {
    Density_Grid g(10, 10, 10, 0.0f);
    g(5, 5, 5) = 1.0f;  // equal to the level: counts as above
    const float level[1] = {1.0f};
    std::vector<int> np;
    std::vector<Mesh_Point> pts;
    Calc_Isosurface_Mesh(g, {10, 10, 10}, level, "TT", np, pts);
    // Eight cubes meet at the grid point, each with one corner set and so one triangle: 8 * 3 = 24
    // points. They share six positions, each used four times.
    ASSERT_EQ(np[0], 24);
    for (int p = 0; p < 24; ++p) {
        EXPECT_EQ(pts[p][3], 1.0f);
        // Every point is a midpoint of an edge meeting at (0.4, 0.4, 0.4).
        const float d = std::fabs(pts[p][0] - 0.4f) + std::fabs(pts[p][1] - 0.4f) + std::fabs(pts[p][2] - 0.4f);
        EXPECT_NEAR(d, 0.05f, 1e-5f);
    }
    const auto poly = point_set(pts, 24);
    // A one-corner cube is a triangle in either mode, so the modes may change the order of the
    // points but not the set.
    for (const char* mode : {"TR", "tr"}) {
        Calc_Isosurface_Mesh(g, {10, 10, 10}, level, mode, np, pts);
        ASSERT_EQ(np[0], 24) << mode;
        EXPECT_EQ(point_set(pts, 24), poly) << mode;
    }
    Calc_Isosurface_Mesh(g, {10, 10, 10}, level, "Tr", np, pts);
    EXPECT_EQ(np[0], 24);
    const float above[1] = {1.5f};
    Calc_Isosurface_Mesh(g, {10, 10, 10}, above, "TT", np, pts);
    EXPECT_EQ(np[0], 0);
}

// Only the first two characters of the mode count: a leading blank makes " TR" polygon mode,
// which differs from triangle mode where two neighbouring corners stand above the level.
TEST(CalcIsosurfaceMesh, ModeIsItsFirstTwoCharacters) {
    Density_Grid g(10, 10, 10, 0.0f);
    g(5, 5, 5) = 1.0f;
    g(6, 5, 5) = 1.0f;
    const float level[1] = {0.5f};
    // Uses new vectors for every call, so no count can be left over from an earlier mode.
    auto count = [&](const char* mode) {
        std::vector<int> np;
        std::vector<Mesh_Point> pts;
        Calc_Isosurface_Mesh(g, {10, 10, 10}, level, mode, np, pts);
        return np[0];
    };
    const int polygons = count("TT");
    const int triangles = count("TR");
    // The premise of the checks below. Of the twelve cubes touched, eight have one corner set and
    // four have two; those four give quads of 4 points in polygon mode but two triangles, 6
    // points, in triangle mode: 40 against 48.
    ASSERT_NE(polygons, triangles);
    EXPECT_EQ(count(" TR"), polygons);
    EXPECT_EQ(count("T"), polygons);
    EXPECT_EQ(count("trx"), triangles);
}

// gdensmap's name for the mesh: a single point at the level gives the eight triangles of its
// octahedron at the edge midpoints, as many for the same grid under either name.
TEST(DensityIsosurfaceMesh, SinglePointGivesTheEightTrianglesOfItsCorner) {
    Density_Grid g(10, 10, 10, 0.0f);
    g(5, 5, 5) = 1.0f;
    const float level[1] = {1.0f};
    // The old count of 5 has to be replaced by the new one, not added to.
    std::vector<int> np{5};
    std::vector<Mesh_Point> pts;
    Density_Isosurface_Mesh(g, {10, 10, 10}, level, "TT", np, pts);
    ASSERT_EQ(np, (std::vector<int>{24}));
    for (int p = 0; p < 24; ++p) {
        const float d = std::fabs(pts[p][0] - 0.4f) + std::fabs(pts[p][1] - 0.4f) + std::fabs(pts[p][2] - 0.4f);
        EXPECT_NEAR(d, 0.05f, 1e-5f);
    }
    const float everywhere[1] = {0.0f};
    Density_Grid flat(4, 4, 4, 0.0f);
    Density_Isosurface_Mesh(flat, {4, 4, 4}, everywhere, "TT", np, pts);
    EXPECT_EQ(np, (std::vector<int>{0})) << "every corner at the level: configuration 255 folds to 0";
}

TEST(CalcIsosurfaceMesh, TwoCornersGiveQuadOrTwoTriangles) {
    // Grid points (2,2,2) and (3,2,2) above: the cube at origin (2,2,2) has corners 1, 2 set.
    Density_Grid g(6, 6, 6, 0.0f);
    g(2, 2, 2) = 1.0f;
    g(3, 2, 2) = 1.0f;
    const float level[1] = {0.5f};
    std::vector<int> np;
    std::vector<Mesh_Point> pts;
    // All six limits are 1/6, so the box shrinks to the position of grid point 2, as (2 - 1) / 6 =
    // 1/6.
    const std::array<float, 6> box{0.1667f, 0.1667f, 0.1667f, 0.1667f, 0.1667f, 0.1667f};
    // Limits around grid point 2 give cube origins 0..2; find the cube with origin (2,2,2).
    Calc_Isosurface_Mesh(g, {6, 6, 6}, level, "TT", np, pts, box);
    // Edges 2, 4, 9, 10 of the cube at (1/6, 1/6, 1/6), in that order.
    const float six = 6.0f;
    // Each row is (cube origin + edge midpoint) / 6. Edge 2 has its midpoint at (1, 0.5, 0), which
    // with the origin (1, 1, 1) gives (2, 1.5, 1) / 6.
    const float quad[4][3] = {{2 / six, 1.5f / six, 1 / six},
                              {1 / six, 1.5f / six, 1 / six},
                              {1 / six, 1 / six, 1.5f / six},
                              {2 / six, 1 / six, 1.5f / six}};
    bool found = false;
    // The window moves one point at a time because cubes visited earlier may add groups of 3
    // points, so the quad need not start at a multiple of 4.
    for (int p = 0; p + 3 < np[0] && !found; ++p) {
        bool same = true;
        for (int q = 0; q < 4; ++q) {
            // The fourth value of a point is the group type: 2 for the quad here, and 1 throughout
            // in triangle mode below.
            if (pts[p + q][3] != 2.0f) same = false;
            for (int a = 0; a < 3; ++a)
                if (std::fabs(pts[p + q][a] - quad[q][a]) > 1e-5f) same = false;
        }
        found = same;
    }
    EXPECT_TRUE(found);
    const int poly_points = np[0];
    Calc_Isosurface_Mesh(g, {6, 6, 6}, level, "TR", np, pts, box);
    for (int p = 0; p < np[0]; ++p) EXPECT_EQ(pts[p][3], 1.0f);
    EXPECT_GT(np[0], poly_points);
}

// gdensmap's mesh reads its mode after the leading blanks.
TEST(DensityIsosurfaceMesh, ModeIsReadAfterItsLeadingBlanks) {
    Density_Grid g(6, 6, 6, 0.0f);
    g(2, 2, 2) = 1.0f;
    g(3, 2, 2) = 1.0f;
    const float level[1] = {0.5f};
    std::vector<int> np;
    std::vector<Mesh_Point> pts;
    Density_Isosurface_Mesh(g, {6, 6, 6}, level, "TR", np, pts);
    const int reversed = np[0];
    Density_Isosurface_Mesh(g, {6, 6, 6}, level, "TT", np, pts);
    const int normal = np[0];
    // If both modes gave the same count, the cases below could not tell them apart.
    ASSERT_NE(reversed, normal);
    const struct {
        const char* mode;
        bool reversed;
    } cases[] = {{"TR", true}, {"  TR", true}, {" tr", true}, {"Tr", false}, {" TT", false}, {"   ", false}, {"", false}};
    for (const auto& c : cases) {
        Density_Isosurface_Mesh(g, {6, 6, 6}, level, c.mode, np, pts);
        EXPECT_EQ(np[0], c.reversed ? reversed : normal) << '"' << c.mode << '"';
    }
}

TEST(CalcIsosurfaceMesh, RangeStepsAndPeriodicity) {
    Density_Grid g(10, 10, 10, 0.0f);
    g(10, 5, 5) = 1.0f;  // near the upper x face: seen again through index 0
    const float level[1] = {0.5f};
    std::vector<int> np;
    std::vector<Mesh_Point> pts;
    Calc_Isosurface_Mesh(g, {10, 10, 10}, level, "TT", np, pts);
    // Cubes touching x index 10 (origins 9, 10) and its image at index 0 (origins -1, 0).
    ASSERT_EQ(np[0], 48);
    float xmin = 10, xmax = -10;
    for (int p = 0; p < np[0]; ++p) {
        xmin = std::min(xmin, pts[p][0]);
        xmax = std::max(xmax, pts[p][0]);
    }
    EXPECT_NEAR(xmin, -0.15f, 1e-5f);
    EXPECT_NEAR(xmax, 0.95f, 1e-5f);
    // Steps of 2: points at (i - 1 + 2 ex)/n.
    Density_Grid h(10, 10, 10, 0.0f);
    h(5, 5, 5) = 1.0f;
    Calc_Isosurface_Mesh(h, {10, 10, 10}, level, "TT", np, pts, std::nullopt, std::array<int, 3>{2, 2, 2});
    // Keeps the loop from passing on an empty mesh. The corners visited have odd indices, which is
    // why grid point 5 is found at all with steps of 2.
    ASSERT_GT(np[0], 0);
    for (int p = 0; p < np[0]; ++p)
        for (int a = 0; a < 3; ++a) {
            // An edge midpoint has ex = 0, 0.5 or 1, and 2 ex is then a whole number, so scaled
            // coordinates have to be integers.
            const float v = pts[p][a] * 10.0f;  // i - 1 + 2 ex with i odd from -1
            EXPECT_NEAR(v - std::round(v), 0.0f, 1e-4f);
        }
}

TEST(CalcIsosurfaceMesh, KeepsTheStepsOfTheLastCall) {
    Density_Grid g(4, 4, 4, 0.0f);
    const float level[1] = {0.5f};
    std::vector<int> np;
    std::vector<Mesh_Point> pts;
    Calc_Isosurface_Mesh(g, {4, 4, 4}, level, "TT", np, pts, std::nullopt, std::array<int, 3>{2, 3, 1});
    EXPECT_EQ(Isosurface_Steps, (std::array<int, 3>{2, 3, 1}));
    // Leaving the steps out sets them back to 1; the values of the previous call are not reused.
    Calc_Isosurface_Mesh(g, {4, 4, 4}, level, "TT", np, pts);
    EXPECT_EQ(Isosurface_Steps, (std::array<int, 3>{1, 1, 1}));
}

TEST(CalcIsosurfaceMesh, OverflowSetsErrorAndStopsAtTheLimit) {
    // Checkerboard along x: every cube is cut.
    Density_Grid g(100, 100, 60, 0.0f);
    for (int k = 1; k <= 60; ++k)
        for (int j = 1; j <= 100; ++j)
            for (int i = 1; i <= 100; i += 2) g(i, j, k) = 1.0f;
    const float levels[2] = {0.5f, 0.25f};
    std::vector<int> np;
    std::vector<Mesh_Point> pts;
    // The flag is global, so it is cleared first; otherwise an earlier error could make the check
    // pass.
    Reset_Density_Map_Error();
    Calc_Isosurface_Mesh(g, {100, 100, 60}, levels, "TT", np, pts);
    EXPECT_TRUE(Density_Map_Error_Flag);
    EXPECT_EQ(Density_Map_Error_Message, "The number of points (ntr+4) is higher than Max_Points: 500000!");
    EXPECT_LE(np[0] + np[1], Max_Points);
    // The walk stops when the next four points might not fit, so the total ends fewer than four
    // below the limit. Both counts are read, so np needs an entry for each level even when the
    // walk stops early.
    EXPECT_GT(np[0] + np[1], Max_Points - 4);
}

}  // namespace
}  // namespace odx
