/*
 * Checks the choice of a conventional cell from the two-fold axes of a lattice. Each regular case
 * builds a cell, searches its axes and passes the filled axes record on, in that order, since the
 * last step works from the record and not from the cell. The number of axes decides which lattice
 * types are possible, and the determinant of the integer matrix tells how many times larger the
 * conventional cell is than the input cell.
 */
#include "cell/conventional_cell.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry3d/math3d.h"

using namespace odx;

namespace {
// Everything one run gives back, kept together so that a test can compare the axis count, message,
// matrix and cell of the same run.
struct Result {
    Cell_Type cell;
    Mat3i m{};
    std::string message;
    bool ok = false;
    int n_axes = 0;
};
Result conventional(Vec3 l, Vec3 a) {
    Cell_Type c;
    Define_Cell(l, a, c);
    Twofold_Axes_Record ax;
    // The search tolerance of 3 degrees is stored in ax and goes on to the conversion with it.
    Search_Twofold_Axes(c, 3.0f, ax);
    Result r;
    r.n_axes = ax.N_Axes;
    Conventional_Cell_From_Twofold_Axes(ax, r.cell, r.m, r.message, r.ok);
    return r;
}
}  // namespace

TEST(ConventionalCell, CentredCubicLatticesFromPrimitiveCells) {
    // Equal edges at 60 degrees are half face diagonals of a cube, so the cubic edge is 4*sqrt(2)
    // = 5.657 and the cube holds 4 primitive cells.
    const Result f = conventional({4, 4, 4}, {60, 60, 60});
    EXPECT_EQ(f.n_axes, 9);
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.message, "Cubic, F-centred cell");
    EXPECT_EQ(Determinant_3x3_I(f.m), 4);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(f.cell.angles[k], 90.0f, 1e-3f);
        EXPECT_NEAR(f.cell.lengths[k], 4.0f * std::sqrt(2.0f), 1e-4f);
    }
    // 109.47122 degrees is arccos(-1/3), the angle between half body diagonals. A half diagonal of
    // 4 = a*sqrt(3)/2 gives a = 8/sqrt(3) = 4.619, with 2 primitive cells.
    const Result i = conventional({4, 4, 4}, {109.47122f, 109.47122f, 109.47122f});
    EXPECT_EQ(i.n_axes, 9);
    EXPECT_TRUE(i.ok);
    EXPECT_EQ(i.message, "Cubic, I-centred cell");
    EXPECT_EQ(Determinant_3x3_I(i.m), 2);
    EXPECT_NEAR(i.cell.lengths[0], 8.0f / std::sqrt(3.0f), 1e-3f);
}

TEST(ConventionalCell, OrthorhombicCFromItsPrimitiveCell) {
    // C-centred a = 6, b = 8, c = 10: primitive vectors (a+b)/2, (-a+b)/2, c
    const float l = 5.0f;
    // The vectors (3,4) and (-3,4) have length 5 and enclose 2*atan(3/4) = 73.74 degrees.
    const float g = 2.0f * static_cast<float>(std::atan2(3.0, 4.0) * 180.0 / 3.141592653589793);
    const Result r = conventional({l, l, 10.0f}, {90, 90, g});
    EXPECT_EQ(r.n_axes, 3);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "Orthorhombic, C-centred cell");
    EXPECT_EQ(Determinant_3x3_I(r.m), 2);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.cell.angles[k], 90.0f, 1e-3f);
    EXPECT_NEAR(r.cell.volume, 480.0f, 0.05f);
    // with c shortest the doubled face is bc: an A-centred cell
    const Result a = conventional({l, l, 5.0f}, {90, 90, g});
    // The edges sort as 5, 6, 8, so the centred 6 by 8 face is now the one between b and c.
    EXPECT_EQ(a.message, "Orthorhombic, A-centred cell");
}

TEST(ConventionalCell, MonoclinicPrimitiveGetsObtuseBeta) {
    const Result r = conventional({5, 6, 7}, {90, 80, 90});
    EXPECT_EQ(r.n_axes, 1);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "Monoclinic, primitive cell");
    // Reversing a turns beta from 80 into 180 - 80 = 100; b is reversed as well to keep the
    // determinant at +1.
    EXPECT_EQ(r.m, (Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
    EXPECT_NEAR(r.cell.angles[1], 100.0f, 1e-3f);
    EXPECT_NEAR(r.cell.lengths[0], 5.0f, 1e-5f);
    EXPECT_NEAR(r.cell.lengths[2], 7.0f, 1e-5f);
}

TEST(ConventionalCell, HexagonalTetragonalAndRhombohedral) {
    const Result h = conventional({3.2f, 3.2f, 5.2f}, {90, 90, 120});
    EXPECT_EQ(h.n_axes, 7);
    EXPECT_TRUE(h.ok);
    EXPECT_EQ(h.message, "Hexagonal, Primitive cell");
    EXPECT_NEAR(h.cell.angles[2], 120.0f, 1e-3f);
    EXPECT_NEAR(h.cell.lengths[2], 5.2f, 1e-4f);

    const Result t = conventional({4, 4, 6}, {90, 90, 90});
    EXPECT_EQ(t.n_axes, 5);
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.message, "Tetragonal, Primitive cell");
    EXPECT_NEAR(t.cell.lengths[2], 6.0f, 1e-4f);

    const Result rh = conventional({5, 5, 5}, {75, 75, 75});  // primitive rhombohedral
    EXPECT_EQ(rh.n_axes, 3);
    EXPECT_TRUE(rh.ok) << rh.message;
    // The hexagonal cell of a rhombohedral lattice has three times the primitive volume. Either
    // setting is accepted below, since both describe the same lattice.
    EXPECT_EQ(Determinant_3x3_I(rh.m), 3);
    EXPECT_TRUE(rh.message == "Rhombohedral, obverse setting cell" || rh.message == "Rhombohedral, reverse setting cell")
        << rh.message;
    EXPECT_NEAR(rh.cell.angles[2], 120.0f, 1e-2f);
    EXPECT_NEAR(rh.cell.angles[0], 90.0f, 1e-2f);
}

TEST(ConventionalCell, WrongNumberOfAxes) {
    Twofold_Axes_Record ax;
    ax.N_Axes = 4;
    Cell_Type c;
    // Markers for the rejected call: the volume must stay at -1, while the message and ok must be
    // replaced.
    c.volume = -1.0f;
    Mat3i m{};
    std::string msg = "old";
    bool ok = true;
    Conventional_Cell_From_Twofold_Axes(ax, c, m, msg, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, "Wrong number of two-fold axes!   4");
    EXPECT_EQ(c.volume, -1.0f);
    ax.N_Axes = 0;
    Conventional_Cell_From_Twofold_Axes(ax, c, m, msg, ok);
    EXPECT_EQ(msg, "Wrong number of two-fold axes!   0");
}

TEST(ConventionalCell, WideToleranceKeepsManyMoreThan48Directions) {
    // With a wide angular tolerance most rows of the -3..3 search count as
    // perpendicular to b: far more than 48 directions are kept, without overflow.
    Twofold_Axes_Record ax;
    Cell_Type c;
    Define_Cell({3, 3, 3}, {90, 90, 90}, c);
    // The search is run for the basis vectors and other data it stores in ax; the axis list is
    // then cut down to one hand-made axis along c, which sends a cubic lattice down the monoclinic
    // path.
    Search_Twofold_Axes(c, 3.0f, ax);
    ax.N_Axes = 1;
    ax.Direct_Rows[0] = {0, 0, 1};
    ax.Cartesian_Axes[0] = {0, 0, 3};
    ax.Tolerance = 60.0f;
    Cell_Type out;
    Mat3i m{};
    std::string msg;
    bool ok = false;
    Conventional_Cell_From_Twofold_Axes(ax, out, m, msg, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(msg, "Monoclinic, primitive cell");
    EXPECT_NEAR(out.lengths[0], 3.0f, 1e-5f);
}
