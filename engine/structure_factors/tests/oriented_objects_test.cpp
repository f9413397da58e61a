/*
 * Compares the form factors of oriented ellipsoids, cylinders and boxes with reference transforms
 * worked out independently in double precision. The helpers turn a cell and an hkl into a
 * scattering vector, project it on the object's rotated axes and evaluate the closed form, while
 * the tested side takes the same numbers as a 64-element parameter array that goes through
 * Oriented_Object_Setup before Oriented_Object_Form_Factor can be called. Analytic derivatives are
 * held against central differences of the same functions. A fixture then drives the cached path
 * through the global atom, phase and cycle state and reads back the listing it writes.
 */
#include "structure_factors/oriented_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

constexpr double Pi = 3.141592653589793;
using V3 = std::array<double, 3>;

// With beta at 104.5 degrees a* and c* are not parallel to a and c, so a mix-up of direct and
// reciprocal axes changes the results, which it might not do in an orthogonal cell.
odx::Cell_Type monoclinic() {
    odx::Cell_Type cell;
    odx::Define_Cell({5.1f, 6.3f, 7.2f}, {90.0f, 104.5f, 90.0f}, cell);
    return cell;
}

V3 cross(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// 2 pi (h a* + k b* + l c*) from the direct axes (columns of Cr_Orth_cel).
V3 scattering_vector(const odx::Cell_Type& cell, const odx::Vec3& h) {
    // The indices swap here: ax[i] collects column i of the matrix, so each direct axis becomes
    // one contiguous vector that cross and dot can take.
    V3 ax[3];
    for (int i = 0; i < 3; ++i)
        for (int r = 0; r < 3; ++r) ax[i][r] = cell.Cr_Orth_cel[r][i];
    // The triple product a . (b x c) is the cell volume. Dividing the cross products by it gives
    // reciprocal axes with a* . a = 1, and the factor 2 pi is applied later, in the sum over h.
    const double vol = dot(ax[0], cross(ax[1], ax[2]));
    const V3 rec[3] = {cross(ax[1], ax[2]), cross(ax[2], ax[0]), cross(ax[0], ax[1])};
    V3 q{};
    for (int i = 0; i < 3; ++i)
        for (int r = 0; r < 3; ++r) q[r] += 2.0 * Pi * h[i] * rec[i][r] / vol;
    return q;
}

// Object axes: columns of Rz(a) Ry(b) Rz(c).
std::array<V3, 3> object_axes(double a, double b, double c) {
    // Angles are in radians and the arrays are stored by rows, so element [i][j] is row i, column
    // j, as mul expects.
    const auto rz = [](double t) { return std::array<V3, 3>{{{std::cos(t), -std::sin(t), 0}, {std::sin(t), std::cos(t), 0}, {0, 0, 1}}}; };
    const std::array<V3, 3> ry{{{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}}};
    const auto mul = [](const std::array<V3, 3>& x, const std::array<V3, 3>& y) {
        std::array<V3, 3> z{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) z[i][j] += x[i][k] * y[k][j];
        return z;
    };
    // The order matters because rotations do not commute: the rotation by c acts first, about the
    // object's own z, and a acts last. For an ellipsoid or a cylinder c therefore has no effect on
    // the closed form, which uses just the z axis, whereas boxes depend on it.
    const auto m = mul(mul(rz(a), ry), rz(c));
    std::array<V3, 3> axes{};
    // Transposes m so that axes[i] is its column i, the direction of object axis i in the
    // orthogonal frame.
    for (int i = 0; i < 3; ++i)
        for (int r = 0; r < 3; ++r) axes[i][r] = m[r][i];
    return axes;
}

// Tends to 1 at x = 0, where the formula itself would be 0/0. The cut-off is wider than in the
// next two functions because the numerator is a difference of nearly equal terms divided by x
// cubed, which loses digits much sooner than a division by x.
double sphere_ft(double x) { return std::abs(x) < 1e-6 ? 1.0 : 3.0 * (std::sin(x) - x * std::cos(x)) / (x * x * x); }
double sinc(double x) { return std::abs(x) < 1e-9 ? 1.0 : std::sin(x) / x; }
double two_j1_over_x(double x) { return std::abs(x) < 1e-9 ? 1.0 : 2.0 * std::cyl_bessel_j(1.0, x) / x; }

// One object as the tests describe it: a label for failure messages, the keyword that selects the
// shape (2 boxes, 3 ellipsoids, 4 cylinder) and its parameters. Element k of slots holds the
// parameter of slot 19 + k, so Phi, slot 26, is slots[7].
struct Shape_Case {
    const char* name;
    int keyword;
    std::array<float, 13> slots;   // 19..31
};

// Slot numbers count from 1 while the array counts from 0, so slot 26 is read from c.slots[7] and
// lands in v[25]. Elements outside slots 19 to 31 stay zero.
std::array<float, 64> slots_of(const Shape_Case& c) {
    std::array<float, 64> v{};
    for (int s = 19; s <= 31; ++s) v[s - 1] = c.slots[s - 19];
    return v;
}

// Fourier transforms of the three shapes written from their geometry: the ellipsoid of
// semi-axes (R, R, eR) along the object's z, the cylinder of radius R and length 2H
// (the form factor is half of it), boxes of half-edges along the object's axes.
double closed_form(const Shape_Case& c, const odx::Cell_Type& cell, const odx::Vec3& h) {
    const V3 q = scattering_vector(cell, h);
    const auto& p = c.slots;
    const auto axes = object_axes(p[7], p[8], p[9]);
    // Components of q along the object's axes. Rotating q into the object's frame this way lets
    // each shape be treated as if it were aligned with the coordinate axes.
    const V3 qo{dot(q, axes[0]), dot(q, axes[1]), dot(q, axes[2])};
    const double Q = std::sqrt(dot(q, q));
    // At Q = 0 the direction is undefined, so ct = 1 is an arbitrary choice; it does no harm
    // because sphere_ft, sinc and two_j1_over_x all return 1 there. The max keeps rounding in ct *
    // ct from putting a tiny negative number under the root.
    const double ct = Q > 0 ? qo[2] / Q : 1.0, st = std::sqrt(std::max(0.0, 1.0 - ct * ct));
    if (c.keyword == 3) {
        const double e = p[3];
        // The ellipsoid scatters like a sphere of radius R w: w is e when q lies along the
        // object's z and 1 when q is perpendicular to it.
        const double w = std::sqrt(st * st + e * e * ct * ct);
        double f = 0.0;
        // Each term is weight times volume times the normalised transform, the volume being 4 pi /
        // 3 e R^3. The three ellipsoids share e but have their own radii and weights.
        for (int i = 0; i < 3; ++i) f += p[10 + i] * 4.0 * Pi / 3.0 * e * std::pow(p[i], 3) * sphere_ft(Q * p[i] * w);
        return f;
    }
    if (c.keyword == 4) {
        // H is half the length, hence the 2 H in the volume. For the hollow_cylinder case at Q = 0
        // the sum is pi * 10 * (12.25 - 4) = 82.5 pi, and the returned half is 41.25 pi, about
        // 129.6. The weights -1 and 1 subtract the inner cylinder from the outer one and leave a
        // tube.
        const double H = p[2];
        double f = 0.0;
        for (int i = 0; i < 2; ++i)
            f += p[10 + i] * Pi * p[i] * p[i] * 2.0 * H * sinc(Q * H * ct) * two_j1_over_x(Q * p[i] * st);
        return 0.5 * f;
    }
    double f = 0.0;
    for (int i = 0; i < 2; ++i) {
        // Box i takes its three half-edges from slots 19 to 21 or 22 to 24, so its volume is 8 a b
        // cc. At Q = 0 the boxes case gives 8 * 27 - 0.8 * 8 * 3 = 196.8.
        const double a = p[3 * i], b = p[3 * i + 1], cc = p[3 * i + 2];
        f += p[10 + i] * 8.0 * a * b * cc * sinc(qo[0] * a) * sinc(qo[1] * b) * sinc(qo[2] * cc);
    }
    return f;
}

// Returns (sin theta / lambda)^2. Since q already carries the 2 pi, Q = 4 pi s and s^2 = Q^2 / (16
// pi^2); h and s2 passed together must describe the same reflection for the closed forms to apply.
float s2_of(const odx::Cell_Type& cell, const odx::Vec3& h) {
    const V3 q = scattering_vector(cell, h);
    return static_cast<float>(dot(q, q) / (16.0 * Pi * Pi));
}

//                        19    20    21    22    23    24    25  26(Phi) 27(Th.) 28(Chi) 29(D1) 30(D2) 31(D3)
const Shape_Case shapes[] = {
    {"ellipsoids", 3, {{4.0f, 2.5f, 1.2f, 1.6f, 0, 0, 0, 0.7f, 0.9f, 0.4f, 1.0f, -0.6f, 0.3f}}},
    {"hollow_cylinder", 4, {{2.0f, 3.5f, 5.0f, 0, 0, 0, 0, 1.1f, 0.6f, 0.2f, -1.0f, 1.0f, 0}}},
    {"boxes", 2, {{2.0f, 3.0f, 4.5f, 1.0f, 1.5f, 2.0f, 0, 0.5f, 1.2f, 0.8f, 1.0f, -0.8f, 0}}},
};

// Unequal sizes, weights of both signs and three nonzero angles make each parameter matter. The
// last hkl is fractional, which is legitimate because the transform of a single object is defined
// at every q, not just at lattice points.
TEST(Oriented_Objects, ShapesAgreeWithTheirFourierTransformsInAMonoclinicCell) {
    const odx::Cell_Type cell = monoclinic();
    const odx::Vec3 hkls[] = {{1, 0, 0}, {0, 0, 1}, {1, 2, -1}, {-2, 1, 3}, {0.5f, -1.5f, 0.25f}};
    for (const Shape_Case& c : shapes) {
        Oriented_Object o;
        Oriented_Object_Setup(c.keyword, slots_of(c), o);
        for (const auto& h : hkls) {
            float ffr = 0.0f;
            std::array<float, 12> d{};
            Oriented_Object_Form_Factor(o, cell, s2_of(cell, h), h, false, ffr, d);
            const double want = closed_form(c, cell, h);
            // The tolerance scales with the value at h = 0, the weighted volume, and not with the
            // wanted value. Form factors oscillate through zero, where a purely relative bound
            // would demand more than float arithmetic can deliver.
            EXPECT_NEAR(ffr, want, 2e-5 * std::abs(closed_form(c, cell, {0, 0, 0})) + 1e-4)
                << c.name << " " << h[0] << " " << h[1] << " " << h[2];
        }
    }
}

// With e = 1 the factor w is 1 for every direction, so the angles must drop out of the result. The
// three equal radii then add up to one sphere whose weight is 1.0 + 0.5 + 0.25 = 1.75.
TEST(Oriented_Objects, EqualEllipsoidsOfExcentricityOneAreASphereInAnyOrientation) {
    const odx::Cell_Type cell = monoclinic();
    const float R = 3.0f;
    for (float th : {0.0f, 0.7f, 1.9f}) {
        const Shape_Case c{"sphere", 3, {{R, R, R, 1.0f, 0, 0, 0, 0.3f, th, 1.2f, 1.0f, 0.5f, 0.25f}}};
        Oriented_Object o;
        Oriented_Object_Setup(3, slots_of(c), o);
        const odx::Vec3 h{1, -2, 1};
        const float s2 = s2_of(cell, h);
        float ffr = 0.0f;
        std::array<float, 12> d{};
        Oriented_Object_Form_Factor(o, cell, s2, h, false, ffr, d);
        const double Q = 4.0 * Pi * std::sqrt(s2);
        EXPECT_NEAR(ffr, 4.0 * Pi / 3.0 * 1.75 * R * R * R * sphere_ft(Q * R), 1e-3) << th;
    }
}

TEST(Oriented_Objects, DerivativesAgreeWithCentralDifferences) {
    const odx::Cell_Type cell = monoclinic();
    const odx::Vec3 h{1, 2, -1};
    const float s2 = s2_of(cell, h);
    for (const Shape_Case& c : shapes) {
        Oriented_Object o;
        const auto v = slots_of(c);
        Oriented_Object_Setup(c.keyword, v, o);
        float ffr = 0.0f;
        std::array<float, 12> d{};
        Oriented_Object_Form_Factor(o, cell, s2, h, true, ffr, d);
        for (std::size_t i = 0; i < d.size(); ++i) {
            // d is ordered by Oriented_Output_Slots, whose entries are slot numbers counted from
            // 1, hence the slot - 1 when the parameter array is indexed.
            const int slot = Oriented_Output_Slots[i];
            // The step grows with the parameter, 0.005 for a half-length of 5.0, so that it stays
            // well above the rounding of a float. Parameters below 1, including zeros, use 0.001.
            const float step = 1e-3f * std::max(1.0f, std::abs(v[slot - 1]));
            float fp = 0.0f, fm = 0.0f;
            std::array<float, 12> unused{};
            auto vp = v, vm = v;
            vp[slot - 1] += step;
            vm[slot - 1] -= step;
            Oriented_Object op, om;
            // The parameters enter through the setup, so both shifted arrays need an object of
            // their own before they can be evaluated.
            Oriented_Object_Setup(c.keyword, vp, op);
            Oriented_Object_Setup(c.keyword, vm, om);
            Oriented_Object_Form_Factor(op, cell, s2, h, false, fp, unused);
            Oriented_Object_Form_Factor(om, cell, s2, h, false, fm, unused);
            const double numeric = (static_cast<double>(fp) - fm) / (2.0 * step);
            // The second term allows for rounding in fp and fm, which is proportional to the form
            // factor and is magnified by the division by 2 step. It also covers slots where the
            // numeric derivative is zero.
            EXPECT_NEAR(d[i], numeric, 2e-3 * std::abs(numeric) + 2e-3 * std::max(1.0f, std::abs(ffr)))
                << c.name << " slot " << slot;
        }
    }
}

// Along and across the object's axes and at Q = 0 the shapes take their limits, and
// objects of zero size give finite values.
TEST(Oriented_Objects, DegenerateDirectionsAndSizesGiveLimitsWithoutNaN) {
    // All cell angles are 90 degrees and the objects' angles are 0, so (0,0,1) runs exactly along
    // the object's z and gives st = 0, (1,0,0) gives ct = 0 and (0,0,0) gives Q = 0. Derivatives
    // are requested too, since they can divide by the same quantities.
    odx::Cell_Type cell;
    odx::Define_Cell({6.0f, 6.0f, 8.0f}, {90.0f, 90.0f, 90.0f}, cell);
    const Shape_Case along_c[] = {
        {"cylinder", 4, {{1.0f, 2.0f, 3.0f, 0, 0, 0, 0, 0, 0, 0, -1.0f, 1.0f, 0}}},
        {"boxes", 2, {{1.0f, 1.5f, 2.0f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 1.0f, 1.0f, 0}}},
        {"ellipsoid", 3, {{2.0f, 0, 0, 1.5f, 0, 0, 0, 0, 0, 0, 1.0f, 0, 0}}},
    };
    const odx::Vec3 hkls[] = {{0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
    for (const Shape_Case& c : along_c) {
        Oriented_Object o;
        Oriented_Object_Setup(c.keyword, slots_of(c), o);
        for (const auto& h : hkls) {
            float ffr = 0.0f;
            std::array<float, 12> d{};
            Oriented_Object_Form_Factor(o, cell, s2_of(cell, h), h, true, ffr, d);
            const double want = closed_form(c, cell, h);
            EXPECT_NEAR(ffr, want, 1e-4 * std::max(1.0, std::abs(want))) << c.name << " " << h[0] << h[1] << h[2];
            for (float x : d) EXPECT_TRUE(std::isfinite(x)) << c.name;
        }
    }
    const Shape_Case empty[] = {
        {"ellipsoid_of_radius_0", 3, {{0, 0, 0, 1.0f, 0, 0, 0, 0.2f, 0.3f, 0, 1.0f, 1.0f, 1.0f}}},
        {"cylinder_of_radius_0", 4, {{0, 0, 3.0f, 0, 0, 0, 0, 0.2f, 0.3f, 0, 1.0f, 1.0f, 0}}},
        {"flat_boxes", 2, {{1.0f, 0, 1.0f, 0, 1.0f, 1.0f, 0, 0.2f, 0.3f, 0, 2.0f, 0.5f, 0}}},
    };
    // The wanted values are written out because closed_form would give 0 for the boxes, whose
    // volume factor vanishes. Here the two flat boxes contribute 2.0 * 1 + 0.5 * 1 = 2.5.
    const double want[] = {0.0, 0.0, 2.5};   // a box with an edge 0 counts 1 by its weight
    for (std::size_t i = 0; i < std::size(empty); ++i) {
        Oriented_Object o;
        Oriented_Object_Setup(empty[i].keyword, slots_of(empty[i]), o);
        for (const auto& h : hkls) {
            // Starts at a value that no case wants, so a form factor left unassigned would fail
            // the comparison.
            float ffr = -1.0f;
            std::array<float, 12> d{};
            Oriented_Object_Form_Factor(o, cell, s2_of(cell, h), h, true, ffr, d);
            EXPECT_NEAR(ffr, want[i], 1e-6) << empty[i].name;
            for (float x : d) EXPECT_TRUE(std::isfinite(x)) << empty[i].name;
        }
    }
}

TEST(Oriented_Objects, EllipsoidShapeDerivativesMatchCentralDifferences) {
    const float R = 2.2f, Q = 1.7f, e = 0.6f, t = 0.8f;
    float dR, de, dt;
    const float v = Ellipsoid_Shape_Derivatives(0.0f, R, Q, e, t, dR, de, dt, 1);
    // With these numbers w is about 0.83 and the argument Q R w about 3.1, far from the small-x
    // branch of sphere_ft.
    const double w = std::sqrt(std::sin(t) * std::sin(t) + e * e * std::cos(t) * std::cos(t));
    EXPECT_NEAR(v, sphere_ft(Q * R * w), 1e-6);
    float a, b, c;
    const float h = 1e-3f;
    const auto f = [&](float r, float ee, float tt) { return Ellipsoid_Shape_Derivatives(0.0f, r, Q, ee, tt, a, b, c, 0); };
    EXPECT_NEAR(dR, (f(R + h, e, t) - f(R - h, e, t)) / (2 * h), 2e-3);
    EXPECT_NEAR(de, (f(R, e + h, t) - f(R, e - h, t)) / (2 * h), 2e-3);
    EXPECT_NEAR(dt, (f(R, e, t + h) - f(R, e, t - h)) / (2 * h), 2e-3);
    // A radius of zero must give the exact limits, value 1 and slope 0, so these comparisons have
    // no tolerance.
    EXPECT_EQ(Ellipsoid_Shape_Derivatives(0.0f, 0.0f, Q, e, t, dR, de, dt, 1), 1.0f);
    EXPECT_EQ(dR, 0.0f);
}

// Thrown by the replacement stop handler, so that a stop of the run unwinds to EXPECT_THROW
// instead of ending the test program. Being a type of its own, it cannot be mistaken for another
// exception.
struct Stopped {};

// Gives each cache test a fresh global state and sends the species listing to a file. The stop
// handler and the listing unit outlive a test, so they are saved in SetUp and put back in
// TearDown.
class Object_Cache_Run : public ::testing::Test {
protected:
    void SetUp() override {
        Reset_Atom_Records();
        Reset_Phase_Records();
        Reset_Parameter_Numbers();
        Reset_Species_Tables();
        // Valid flags left by an earlier test could let its object be reused. The cached cycle is
        // set to -1 so that it differs from the current cycle, 1.
        Object_Cache_Valid.fill(false);
        Object_Cache_Cycle = -1;
        Object_Form_Cycle = 1;
        Run_Flags.Refined_Parameter_Count = 0;
        odx::Define_Cell({6.0f, 7.0f, 8.0f}, {90.0f, 90.0f, 90.0f}, Phase_Records[0].Cell);
        previous_ = rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
        ASSERT_TRUE(rt::open_write(31, "objects.out").ok());
        unit_ = Species_Listing_Unit;
        Species_Listing_Unit = 31;
    }
    void TearDown() override {
        rt::set_stop_handler(previous_);
        Species_Listing_Unit = unit_;
        rt::close(31);
    }
    // Fills the record of an atom counted from 1 with an oriented ellipsoid. Index k of the table
    // is slot k + 1, so v[25], v[26] and v[27] are Phi, Theta and Chi, the order in which slots 26
    // to 28 hold them.
    static void ellipsoid(int atom) {
        Atom_Record& a = Atom_Records[atom - 1];
        a.Atom = "Ell1";
        a.Typ = "ELLI";
        auto& v = a.Atom_Parameter_Table;
        v[0] = 0.1f, v[1] = 0.2f, v[2] = 0.3f;
        v[18] = 1.5f, v[19] = 2.0f, v[20] = 0.0f, v[21] = 1.2f;
        v[25] = 0.2f, v[26] = 0.3f, v[27] = 0.1f;
        v[28] = 1.0f, v[29] = -0.5f, v[30] = 0.0f;
    }
    // Closes unit 31 before reading so that buffered output reaches the file. Call it after the
    // last form factor of a test, because the listing cannot be continued afterwards.
    static std::vector<std::string> lines() {
        rt::close(31);
        std::ifstream in("objects.out");
        std::vector<std::string> out;
        for (std::string s; std::getline(in, s);) out.push_back(s);
        return out;
    }
    rt::StopHandler previous_;
    int unit_ = 6;
};

// Three calls are made but two listings are wanted. The second call falls in the same cycle and
// must reuse the object set up with Phi = 0.2, giving a bitwise equal result; the third follows a
// change of Object_Form_Cycle and must pick up Phi = 1.4.
TEST_F(Object_Cache_Run, ObjectIsListedOncePerCycleAndKeepsItsParametersWithinTheCycle) {
    ellipsoid(1);
    const odx::Vec3 h{1, 1, 2};
    const float s2 = 0.05f;
    float r1, i1, r2, i2, r3, i3;
    Object_Form_Factor(1, 1, -1, 1, s2, h, r1, i1, nullptr, nullptr);
    Atom_Records[0].Atom_Parameter_Table[25] = 1.4f;   // Phi changed within the cycle
    Object_Form_Factor(1, 1, -1, 1, s2, h, r2, i2, nullptr, nullptr);
    EXPECT_EQ(r1, r2);
    Object_Form_Cycle = 2;
    Object_Form_Factor(1, 1, -1, 1, s2, h, r3, i3, nullptr, nullptr);
    EXPECT_NE(r1, r3);
    EXPECT_EQ(i1, 0.0f);
    const std::vector<std::string> banner{"", "                                 Form factor option", "",
                                          "               " + std::string(52, '='), ""};
    std::vector<std::string> want = banner;
    const std::vector<std::string> body{"",
                                        " ==> Ell1       0.10000 0.20000 0.30000",
                                        "       R1= 1.500   R2= 2.000   R3= 0.000   Exc.=  1.200",
                                        "       Th.= 0.300   Phi= 0.200   Chi= 0.100",
                                        "       D.sh1.=   1.000   D.sh2=  -0.500   D.sh3=   0.000"};
    want.insert(want.end(), body.begin(), body.end());
    want.insert(want.end(), banner.begin(), banner.end());
    want.insert(want.end(), body.begin(), body.end());
    // The listing ends with the angles and then the densities, so the last but one line is the one
    // in which the second cycle differs.
    want[want.size() - 2] = "       Th.= 0.300   Phi= 1.400   Chi= 0.100";
    EXPECT_EQ(lines(), want);
}

// The record is a complete ellipsoid like that of the other test, and the atom number 101 is what
// sets this call apart.
TEST_F(Object_Cache_Run, ObjectAtomAboveOneHundredStopsTheRun) {
    ellipsoid(101);
    float r, i;
    EXPECT_THROW(Object_Form_Factor(1, 1, -1, 101, 0.05f, {1, 0, 0}, r, i, nullptr, nullptr), Stopped);
}

}  // namespace
}  // namespace korvane
