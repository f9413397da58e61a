/*
 * Checks scattering factors of extended objects at three levels. Closed-form expectations are
 * compared with the isotropic form factor, the sphere shape functions are probed for continuity
 * and for consistent derivatives, and the object parameters are then perturbed inside a small
 * two-atom phase to compare the kernel's analytic derivatives with finite differences. The levels
 * build on each other, so a failure in the shape functions will usually show up in the sphere
 * cases of the kernel test too.
 */
#include "structure_factors/object_form_factor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "structure_factors/nuclear_kernel.h"

namespace korvane {
namespace {

Chemical_Species oxygen_like() {
    Chemical_Species s;
    // Four amplitude/exponent pairs, then the constant 0.2508. The expected f in the first test
    // repeats these numbers and Dfp as literals, so change both together.
    s.Form = {3.0485f, 13.2771f, 2.2868f, 5.7011f, 1.5463f, 0.3239f, 0.867f, 32.9089f, 0.2508f, 8.0f, 8.0f};
    s.Dfp = 0.047f;
    s.Dfpp = 0.032f;
    return s;
}

TEST(Object_Form_Factor, ValuesOfTheIsotropicObjects) {
    const Chemical_Species o = oxygen_like();
    const float s2 = 0.04f, Q = 12.566371f * 0.2f;
    const double f = 3.0485 * std::exp(-13.2771 * s2) + 2.2868 * std::exp(-5.7011 * s2) +
                     1.5463 * std::exp(-0.3239 * s2) + 0.867 * std::exp(-32.9089 * s2) + 0.2508 + 0.047;
    const double x = Q * 1.5;
    const double sph = 3 * (std::sin(x) - x * std::cos(x)) / (x * x * x);
    // Tends to 1 as x goes to 0: the x and x^3 terms of the bracket cancel, leaving x^5/60.
    const double g2 = 60 * (x * std::cos(x) - 3 * std::sin(x) + 2 * x) / std::pow(x, 5);
    const struct {
        const char* name;
        int keyword;
        float p19, p20, p21;
        double ffr, ffi;
    } cases[] = {
        {"shell_of_radius_0", 1, 0.0f, 6.0f, 0.0f, 6 * f, 0.032},
        {"shell", 1, 1.5f, 6.0f, 0.0f, 6 * f * std::sin(x) / x, 0.032},
        {"anomalous", 8, 0.4f, 1.3f, 0.0f, f - 0.047 + 0.4, 1.3},
        {"sphere", 7, 1.5f, 2.0f, 1.0f, 2 * sph, 0.0},
        {"sphere_code_1_9", 7, 1.5f, 2.0f, 1.9f, 2 * sph, 0.0},
        {"sphere_profile_2", 7, 1.5f, 2.0f, 2.0f, 2 * g2, 0.0},
        {"sphere_code_3", 7, 1.5f, 2.0f, 3.0f, 1.0, 0.0},
        {"dipole_keyword", 10, 1.5f, 2.0f, 0.0f, 1.0, 0.0},
    };
    for (const auto& c : cases) {
        Object_Form_Result r;
        Isotropic_Object_Form_Factor(c.keyword, c.p19, c.p20, c.p21, &o, false, s2, r);
        EXPECT_NEAR(r.ffr, c.ffr, 1e-5 * std::abs(c.ffr) + 1e-6) << c.name;
        EXPECT_NEAR(r.ffi, c.ffi, 1e-6) << c.name;
    }
    // Electrons: the shell's chemical factor follows Mott-Bethe.
    Object_Form_Result r;
    Isotropic_Object_Form_Factor(1, 0.0f, 1.0f, 0.0f, &o, true, s2, r);
    // Radius 0 and scale 1 leave the chemical factor alone; f is about 5.67, giving roughly 1.39.
    EXPECT_NEAR(r.ffr, 0.023934 * (8 - f) / s2, 1e-4);
}

TEST(Object_Form_Factor, SphereShapesContinuousAtTheSeriesLimit) {
    for (auto fn : {&Sphere_Shape, &Sphere_Profile_2})
        for (double x : {0.2, 0.5}) {
            double v1, d1, v2, d2;
            // The two points lie 2e-9 * x apart, so the functions' own slope moves the values by
            // far less than the tolerance and a larger gap means two branches disagree.
            fn(x * (1 - 1e-9), v1, d1);
            fn(x * (1 + 1e-9), v2, d2);
            EXPECT_NEAR(v1, v2, 1e-9);
            EXPECT_NEAR(d1, d2, 1e-8);
            double v0, d0;
            fn(0.0, v0, d0);
            // The closed forms are 0/0 here, so exact equality requires a separate path for small
            // x.
            EXPECT_EQ(v0, 1.0);
            EXPECT_EQ(d0, 0.0);
        }
    // Derivative against central differences away from 0.
    for (auto fn : {&Sphere_Shape, &Sphere_Profile_2})
        for (double x : {0.1, 0.3, 2.0, 7.5}) {
            double v, d, vp, vm, dd;
            fn(x, v, d);
            fn(x + 1e-6, vp, dd);
            fn(x - 1e-6, vm, dd);
            EXPECT_NEAR(d, (vp - vm) / 2e-6, 1e-6);
        }
}

// Object parameters reach DERIV through the nuclear kernel.
struct Object_Case {
    const char* name;
    int keyword;
    float p21;
};
class Object_Derivatives : public ::testing::TestWithParam<Object_Case> {};

TEST_P(Object_Derivatives, SlotsNineteenAndTwentyAgreeWithCentralDifferences) {
    const Object_Case c = GetParam();
    static const Chemical_Species o = oxygen_like();
    Nuclear_Phase p;
    SF_Operator id, two;
    id.R = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    two.R = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
    two.t = {0.0f, 0.0f, 0.5f};
    p.Operators = {id, two};
    p.Derivatives = true;
    Nuclear_Atom point;
    point.x = {0.3f, 0.1f, 0.2f};
    point.Occ = 1.0f;
    point.Species = &o;
    Nuclear_Atom obj;
    obj.x = {0.1f, 0.4f, 0.35f};
    obj.Occ = 0.5f;
    obj.Biso = 0.6f;
    obj.N_t = 3;
    obj.Object = c.keyword;
    obj.Object_Parameters = {1.3f, 4.0f, c.p21};
    obj.Object_Species = &o;
    // Numbers are 1-based: index 18 (slot 19) feeds deriv[0] and index 19 feeds deriv[1]. Unit
    // multipliers keep the derivatives unscaled.
    obj.Number[18] = 1;
    obj.Number[19] = 2;
    obj.Multiplier[18] = obj.Multiplier[19] = 1.0f;
    p.Atoms = {point, obj};
    const odx::Vec3 hkl{1, 2, 1};
    const float s2 = 0.05f;
    std::vector<float> deriv(2, 0.0f);
    Nuclear_SF_Result out;
    Nuclear_SF_Kernel(p, hkl, s2, 0, 0, out, deriv);
    for (int q = 0; q < 2; ++q) {
        Nuclear_Phase m = p;
        m.Derivatives = false;
        const float step = 1e-3f;
        Nuclear_SF_Result plus, minus;
        m.Atoms[1].Object_Parameters[q] += step;
        Nuclear_SF_Kernel(m, hkl, s2, 0, 0, plus, {});
        // Steps from +step to -step, e.g. 1.301 to 1.299 for the first parameter.
        m.Atoms[1].Object_Parameters[q] -= 2 * step;
        Nuclear_SF_Kernel(m, hkl, s2, 0, 0, minus, {});
        const double fd = (static_cast<double>(plus.Value) - minus.Value) / (2.0 * step);
        // The term in out.Value keeps the tolerance meaningful when the derivative is near zero
        // and float rounding dominates the difference.
        EXPECT_NEAR(deriv[q], fd, 2e-3 * std::abs(fd) + 5e-4 * out.Value) << c.name << " slot " << 19 + q;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Object_Derivatives,
                         ::testing::Values(Object_Case{"shell", 1, 0.0f}, Object_Case{"sphere", 7, 1.0f},
                                           Object_Case{"sphere_profile_2", 7, 2.0f},
                                           Object_Case{"anomalous", 8, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane
