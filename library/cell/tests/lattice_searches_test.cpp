/*
 * Checks searches over small integer combinations of lattice vectors, and two routines that work
 * from a finished cell: the crystal family and the derivatives of the orthonormal matrix. Each
 * test builds its cells with make_cell and passes them on with output arguments that are often
 * reused between calls, so stale results would show. Success is reported through an ok argument,
 * an axis count or the global cell error flag, depending on the routine, and outputs may change
 * even on failure.
 */
#include "cell/lattice_searches.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cell_test_support.h"

using namespace odx;
using odx::test::make_cell;

TEST(PlaneBasis, CubicZoneAxisDirect) {
    const Cell_Type c = make_cell({4, 4, 4}, {90, 90, 90});
    Lattice_Plane_Record p;
    // A non-zero start value shows that the call resets the number to 0.
    p.Plane_Number = 5;
    bool ok = false;
    // The final true selects direct space, so the limit 6 is a row length: the edges of 4 fit.
    // With the limit 3 below, the shortest rows in the plane are still 4 long, so the search
    // fails.
    Plane_Basis_From_HKL(6.0f, {0, 0, 1}, c, p, ok, true);
    EXPECT_TRUE(ok);
    EXPECT_EQ(p.Plane_Number, 0);
    EXPECT_EQ(p.Axis, (Vec3i{0, 0, 1}));
    EXPECT_EQ(p.In_Plane_1, (Vec3i{1, 0, 0}));
    EXPECT_EQ(p.In_Plane_2, (Vec3i{0, 1, 0}));
    Plane_Basis_From_HKL(3.0f, {0, 0, 1}, c, p, ok, true);
    EXPECT_FALSE(ok);
    // After a failure the earlier in-plane rows are gone, so they may be used only when ok is
    // true.
    EXPECT_EQ(p.In_Plane_1, (Vec3i{71, 121, 113}));
}

TEST(PlaneBasis, ReciprocalVectorsPerpendicularToAxis) {
    const Cell_Type c = make_cell({5, 6, 7}, {90, 100, 90});
    Lattice_Plane_Record p;
    bool ok = false;
    Plane_Basis_From_HKL(1.0f, {1, -1, 2}, c, p, ok);  // d-spacing limit 1 angstrom
    ASSERT_TRUE(ok);
    // A reciprocal vector hkl is perpendicular to the direct axis [1 -1 2] when h - k + 2l = 0,
    // exactly and in integers, whatever the cell angles are.
    for (const Vec3i& v : {p.In_Plane_1, p.In_Plane_2}) EXPECT_EQ(v[0] - v[1] + 2 * v[2], 0);
    const Vec3i x = p.In_Plane_1, y = p.In_Plane_2;
    const int cross[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    EXPECT_TRUE(cross[0] != 0 || cross[1] != 0 || cross[2] != 0);  // not parallel
    // a zero axis defines no plane and does not divide by zero
    Plane_Basis_From_HKL(1.0f, {0, 0, 0}, c, p, ok);
    EXPECT_FALSE(ok);
}

TEST(TwofoldAxes, CubicTriclinicAndMonoclinic) {
    Twofold_Axes_Record ax;
    Search_Twofold_Axes(make_cell({4, 4, 4}, {90, 90, 90}), 3.0f, ax);
    ASSERT_EQ(ax.N_Axes, 9);
    // The nine axes of a cube are its three edges, length 4, and six face diagonals, length
    // 4*sqrt(2). The list is sorted by length, so the edges come first.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(ax.Axis_Lengths[j], 4.0f, 1e-5f);
    for (int j = 3; j < 9; ++j) EXPECT_NEAR(ax.Axis_Lengths[j], 4.0f * std::sqrt(2.0f), 1e-4f);
    for (int j = 1; j < 9; ++j) EXPECT_LE(ax.Axis_Lengths[j - 1], ax.Axis_Lengths[j]);
    EXPECT_EQ(ax.Tolerance, 3.0f);
    EXPECT_NEAR(ax.Basis_A[0], 4.0f, 1e-6f);

    Search_Twofold_Axes(make_cell({5.1f, 6.3f, 7.7f}, {81, 97.5f, 104}), 3.0f, ax);
    // The record still held nine axes from the cubic cell; the count must drop to zero for a
    // lattice without two-fold axes.
    EXPECT_EQ(ax.N_Axes, 0);

    Search_Twofold_Axes(make_cell({5, 6, 7}, {90, 105, 90}), 3.0f, ax);
    ASSERT_EQ(ax.N_Axes, 1);
    EXPECT_EQ(ax.Direct_Rows[0], (Vec3i{0, 1, 0}));
    EXPECT_EQ(ax.Reciprocal_Rows[0], (Vec3i{0, 1, 0}));
    // The product of the direct and reciprocal rows, 0*0 + 1*1 + 0*0 = 1; the deviation is the
    // angle between the two directions, zero for an exact axis.
    EXPECT_EQ(ax.Row_Products[0], 1);
    EXPECT_NEAR(ax.Deviations[0], 0.0f, 1e-3f);
    EXPECT_NEAR(ax.Axis_Lengths[0], 6.0f, 1e-5f);
}

TEST(PrimitiveCell, BodyCentredCubicAndP) {
    const Cell_Type c = make_cell({4, 4, 4}, {90, 90, 90});
    Cell_Type p;
    Mat3 m{};
    // The leading blank and the lower-case letter are accepted on purpose of this call. Only the
    // third vector is replaced, by half the body diagonal: 4*sqrt(3)/2 = 3.4641, and the volume is
    // halved from 64 to 32.
    Primitive_Cell_Of_Lattice(" i", c, p, m);
    EXPECT_NEAR(p.lengths[0], 4.0f, 1e-5f);
    EXPECT_NEAR(p.lengths[1], 4.0f, 1e-5f);
    EXPECT_NEAR(p.lengths[2], 3.4641016f, 1e-5f);
    EXPECT_NEAR(p.volume, 32.0f, 1e-3f);
    EXPECT_EQ(m[2], (Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(m[0], (Vec3{1, 0, 0}));
    Primitive_Cell_Of_Lattice("R", c, p, m);
    // Each row of the matrix gives one primitive vector in terms of the old axes, with thirds
    // rounded to the nearest float. Only the matrix is checked for this letter.
    EXPECT_EQ(m[0][0], 0.6666667f);
    EXPECT_EQ(m[1][0], -0.33333334f);
    Primitive_Cell_Of_Lattice("F", c, p, m);
    // An F lattice has four points per cell, so the volume is 64/4 = 16.
    EXPECT_NEAR(p.volume, 16.0f, 1e-3f);
    Primitive_Cell_Of_Lattice("P", c, p, m);
    EXPECT_EQ(p.lengths, c.lengths);
    EXPECT_EQ(p.GD, c.GD);
    EXPECT_EQ(m, (Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
}

TEST(MatchingCells, StopsAtTheFirstDeterminantOneMatch) {
    const Cell_Type c = make_cell({4, 5, 6}, {90, 90, 90});
    Mat3 m{};
    bool ok = false;
    Search_Matching_Cells(c, {4, 5, 6, 90, 90, 90}, m, ok);
    EXPECT_TRUE(ok);
    // Several sign changes leave an orthogonal cell as it is; this is the first one the search
    // meets whose determinant is +1, so the expected matrix depends on the order of the search
    // loops.
    EXPECT_EQ(m, (Mat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
    // a sheared setting: new a = a + b (up to signs), b, c
    const float gamma = static_cast<float>(std::acos(5.0 / std::sqrt(41.0)) * 180.0 / 3.141592653589793);
    Search_Matching_Cells(c, {std::sqrt(41.0f), 5, 6, 90, 90, gamma}, m, ok, 0.05f);
    EXPECT_TRUE(ok);
    Cell_Type t;
    // Other sign choices would be equally valid, so the matrix is judged by the cell it produces
    // and not by its entries.
    Cell_From_Transformation(c, m, t);
    EXPECT_NEAR(t.lengths[0], std::sqrt(41.0f), 1e-4f);
    EXPECT_NEAR(t.angles[2], gamma, 1e-2f);
    Search_Matching_Cells(c, {1, 1, 1, 90, 90, 90}, m, ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(m, (Mat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));  // the last matrix tried is kept
}

TEST(CrystalFamily, TableOfCells) {
    struct Case { Vec3 l, a; const char* family; const char* symbol; const char* system; };
    // Equal edges with equal angles other than 90 belong to the hexagonal family but the trigonal
    // system. A single odd angle counts as monoclinic for beta or gamma, yet as triclinic for
    // alpha.
    const Case cases[] = {
        {{5, 5, 5}, {90, 90, 90}, "Cubic", "c", "Cubic"},
        {{5, 5, 7}, {90, 90, 120}, "Hexagonal", "h", "Hexagonal"},
        {{5, 5, 5}, {80, 80, 80}, "Hexagonal", "h", "Trigonal"},
        {{5, 6, 7}, {90, 100, 90}, "Monoclinic", "m", "Monoclinic"},
        {{5, 6, 7}, {90, 90, 100}, "Monoclinic", "m", "Monoclinic"},
        {{5, 6, 7}, {100, 90, 90}, "Triclinic", "a", "Triclinic"},
        {{5, 5, 7}, {90, 90, 90}, "Tetragonal", "t", "Tetragonal"},
        {{5, 6, 7}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
    };
    for (const auto& k : cases) {
        Reset_Cell_Error();
        std::string f = "x", s = "x", y = "x";
        Crystal_Family_From_Cell(make_cell(k.l, k.a), f, s, y);
        EXPECT_EQ(f, k.family);
        EXPECT_EQ(s, k.symbol);
        EXPECT_EQ(y, k.system);
        EXPECT_FALSE(Cell_Error_Flag);
    }
    const Case bad[] = {
        {{5, 6, 7}, {90, 90, 120}, "", "", ""},  // gamma 120 with a different from b
        {{5, 6, 5}, {90, 90, 90}, "", "", ""},   // a = c only
        {{5, 6, 7}, {80, 80, 80}, "", "", ""},
        {{5, 6, 7}, {100, 90, 100}, "", "", ""},
    };
    for (const auto& k : bad) {
        std::string f = "x", s = "x", y = "x";
        // The cell is built first: these parameters are geometrically possible, so Define_Cell
        // clears the flag and the error seen below comes from the family call. The strings start
        // as "x" to prove that they are emptied.
        const Cell_Type c = make_cell(k.l, k.a);
        Crystal_Family_From_Cell(c, f, s, y);
        EXPECT_TRUE(Cell_Error_Flag);
        EXPECT_EQ(Cell_Error_Message, " Error obtaining Crystal Familiy");
        EXPECT_TRUE(f.empty() && s.empty() && y.empty());
    }
}

TEST(OrthonormalDerivatives, MatchFiniteDifferencesInBothFrames) {
    const Vec3 l = {5.1f, 6.3f, 7.7f}, a = {81.0f, 97.5f, 104.0f};
    for (std::optional<char> frame : {std::optional<char>{}, std::optional<char>{'A'}}) {
        const Cell_Type c = make_cell(l, a, frame);
        Orthonormal_Derivatives d;
        // The frame must be the one the cell was built with, since the derivatives belong to the
        // matrix of that frame.
        Orthonormal_Matrix_Derivatives(c, d, frame);
        for (int k = 0; k < 6; ++k) {
            // central differences in double precision of the frame formulas
            const double h = k < 3 ? 1e-3 : 1e-3;
            double p[6] = {l[0], l[1], l[2], a[0], a[1], a[2]};
            auto matrix = [&](const double* q) {
                const double r = 3.141592653589793 / 180.0;
                const double ca = std::cos(q[3] * r), cb = std::cos(q[4] * r), cg = std::cos(q[5] * r);
                const double sa = std::sin(q[3] * r), sb = std::sin(q[4] * r), sg = std::sin(q[5] * r);
                std::array<std::array<double, 3>, 3> m{};
                if (frame) {
                    // cas and sas are the cosine and sine of the reciprocal angle alpha*; the
                    // other branch uses gamma* in the same way.
                    const double cas = (cb * cg - ca) / (sb * sg), sas = std::sqrt(1 - cas * cas);
                    m = {{{q[0], q[1] * cg, q[2] * cb}, {0, q[1] * sg, -q[2] * sb * cas}, {0, 0, q[2] * sb * sas}}};
                } else {
                    const double cgs = (ca * cb - cg) / (sa * sb), sgs = std::sqrt(1 - cgs * cgs);
                    m = {{{q[0] * sb * sgs, 0, 0}, {-q[0] * sb * cgs, q[1] * sa, 0}, {q[0] * cb, q[1] * ca, q[2]}}};
                }
                return m;
            };
            double pp[6], pm[6];
            for (int j = 0; j < 6; ++j) pp[j] = pm[j] = p[j];
            pp[k] += h;
            pm[k] -= h;
            const auto mp = matrix(pp), mm = matrix(pm);
            // The step h is in degrees for k = 3 to 5 while the routine gives derivatives per
            // radian, so those differences are multiplied by 180/pi = 57.3.
            const double scale = k < 3 ? 1.0 : 180.0 / 3.141592653589793;  // per radian
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    const double fd = (mp[i][j] - mm[i][j]) / (2 * h) * scale;
                    // The 1 keeps the tolerance at 2e-3 where the derivative is zero; for larger
                    // ones it grows with their size, to about 0.017 at 7.7.
                    EXPECT_NEAR(d[i][j][k], fd, 2e-3 * (1 + std::fabs(fd))) << i << j << k << " frame " << bool(frame);
                }
        }
    }
}
