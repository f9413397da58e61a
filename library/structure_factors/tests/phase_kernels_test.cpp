// Sine and cosine of phases in cycles, the baseline and AVX2 builds of the row kernels,
// and the list sums against the same sums in double precision.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "sf_test_support.h"
#include "structure_factors/reflection_list_sf.h"
#include "structure_factors/structure_factor_kernels.h"

using namespace odx;
using namespace odx::sftest;
using namespace odx::sfac_detail;

namespace {

template <class T>
bool Same_Bits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(T) * a.size()) == 0;
}

// Atoms of five elements with nb distinct Biso, every fourth one anisotropic, one far
// outside the cell when `far` (its phases pass 2^21 cycles).
Atom_List_Type Atoms(int n, bool far, int nb = 6) {
    const char* el[] = {"Fe", "O", "Si", "Ca", "C"};
    std::vector<Atom_Type> list;
    for (int i = 0; i < n; ++i) {
        Vec3 x{std::fmod(0.037f * static_cast<float>(i) + 0.01f, 1.0f),
               std::fmod(0.11f + 0.029f * static_cast<float>(i), 1.0f),
               std::fmod(0.7f + 0.0237f * static_cast<float>(i), 1.0f)};
        Atom_Type a = Make_Atom(el[i % 5], el[i % 5], x, 1.0f - 0.01f * static_cast<float>(i % 4),
                                0.3f + 0.07f * static_cast<float>(i % nb));
        if (i % 4 == 2) {
            a.Thermal_Kind = "aniso";
            a.U = {0.004f, 0.003f, 0.002f, 0.0005f * static_cast<float>(i % 3), 0.0003f, -0.0002f};
        }
        list.push_back(a);
    }
    if (far) list[1].Coords = {70000.25f, 0.3f, -123456.5f};
    return Make_List(list);
}

Reflection_List_Type Reflections(int hmax, int n) {
    std::vector<Vec3i> hkl;
    std::vector<float> s;
    for (int h = -hmax; h <= hmax; ++h)
        for (int k = 0; k <= hmax; ++k)
            for (int l = -hmax; l <= hmax; ++l) {
                if (static_cast<int>(hkl.size()) == n) break;
                hkl.push_back({h, k, l});
                s.push_back(0.04f * std::sqrt(static_cast<float>(h * h + k * k + l * l)));
            }
    return Make_Reflections(hkl, s);
}

}  // namespace

// The angle is the phase in cycles times 2 pi rounded to single precision, so that even
// the quarter cycles keep the rounding of pi/2: cos(2 pi 1/4) is cos(1.5707964f), not 0.
TEST(CyclePhase, QuarterCyclesKeepTheRoundingOfTheAngle) {
    struct Case {
        float p, phi, s, c;
    };
    const Case cases[] = {{0.0f, 0.0f, 0.0f, 1.0f},
                          {-0.0f, -0.0f, -0.0f, 1.0f},
                          {0.25f, 1.5707964f, 1.0f, -4.3711388e-08f},
                          {0.5f, 3.1415927f, -8.742278e-08f, -1.0f},
                          {-0.5f, -3.1415927f, 8.742278e-08f, -1.0f},
                          {17.0f, 106.81415f, -2.2728343e-06f, 1.0f}};
    for (const Case& t : cases) {
        EXPECT_EQ(Phase_Angle(t.p), t.phi) << t.p;
        float s = 9.0f, c = 9.0f;
        Cycle_Sin_Cos(t.p, s, c);
        EXPECT_FLOAT_EQ(s, t.s) << t.p;
        EXPECT_FLOAT_EQ(c, t.c) << t.p;
        EXPECT_EQ(Cycle_Cos(t.p), c) << t.p;
    }
    for (float p : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        float s, c;
        Cycle_Sin_Cos(p, s, c);
        EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << p;
    }
}

// Over many cycles the sine and cosine are those of the rounded angle (to the last bit
// of single precision), not those of the phase in cycles.
TEST(CyclePhase, SineAndCosineOfTheAngleInSinglePrecision) {
    std::mt19937 gen(7);
    for (float range : {1.0f, 40.0f, 3000.0f}) {
        std::uniform_real_distribution<float> u(-range, range);
        int off_cycle = 0;
        for (int n = 0; n < 200000; ++n) {
            const float p = u(gen);
            float s, c;
            Cycle_Sin_Cos(p, s, c);
            const float phi = static_cast<float>(static_cast<double>(p) * 6.283185307179586);
            const double ds = std::sin(static_cast<double>(phi)), dc = std::cos(static_cast<double>(phi));
            // within one unit of the last place of the value in double precision
            const auto ulp = [](double v) {
                const float f = static_cast<float>(v);
                return static_cast<double>(std::nextafter(std::fabs(f), 2.0f) - std::fabs(f));
            };
            ASSERT_LE(std::fabs(s - ds), ulp(ds)) << p;
            ASSERT_LE(std::fabs(c - dc), ulp(dc)) << p;
            ASSERT_EQ(Cycle_Cos(p), c) << p;
            const double r = static_cast<double>(p) - std::nearbyint(static_cast<double>(p));
            if (std::fabs(s - std::sin(6.283185307179586 * r)) > 4.0e-7) ++off_cycle;
        }
        // beyond a few cycles the rounding of the angle shows in the seventh digit
        if (range > 1.0f) {
            EXPECT_GT(off_cycle, 1000) << range;
        }
    }
}

TEST(RowKernels, BaselineAndAvx2BuildsAgreeBitForBit) {
    if (!Avx2_Kernels()) GTEST_SKIP() << "no AVX2 on this processor";
    // 21 atoms: not a whole number of blocks; 6, 11 and 21 distinct displacement
    // factors (with the anisotropic atoms' 1, up to one, two or more registers of them)
    for (const char* symbol : {"P 1 21/c 1", "P 1 21 1", "F m -3 m"})
        for (int nb : {6, 11, 40})
            for (const char* mode : {"XRA", "NUC"}) {
                const bool far = nb == 11;
                const Atom_List_Type atoms = Atoms(21, far, nb);
                const Space_Group_Type g = Group(symbol);
                Reflection_List_Type refl = Reflections(9, 700);
                Sfac.Scattering_Tables_Ready = false;
                Set_Structure_Factor_Tables(refl, atoms, g, mode, 1.54059f);
                ASSERT_FALSE(Structure_Factor_Error_Flag) << Structure_Factor_Error_Message;
                const bool centric = g.Centred == 2;
                const std::vector<Phase_Atom_Type> p = Phase_Atoms(atoms);
                const Phase_Columns cols = Make_Phase_Columns(p, {}, static_cast<int>(p.size()));
                const Thermal_Columns thermal = Make_Thermal_Columns(atoms.Atoms);
                std::vector<float> s;
                for (const auto& r : refl.Reflections) s.push_back(r.S);
                struct Out {
                    Structure_Factor_Data_Type d;
                    std::vector<float> a, b;
                };
                auto run = [&](bool avx2) {
                    Out o{Sfac, std::vector<float>(s.size()), std::vector<float>(s.size())};
                    List_Tables l;
                    l.Phase = &cols;
                    l.Thermal = &thermal;
                    l.S = s;
                    l.HR = &o.d.HR;
                    l.HTR = &o.d.HTR;
                    l.AF0 = std::string(mode) == "XRA" ? &o.d.AF0 : nullptr;
                    l.F2 = l.AF0 ? o.d.AFPP.data() : o.d.AFP.data();
                    l.Atoms = static_cast<int>(p.size());
                    l.Centric = centric;
                    l.TH = &o.d.TH;
                    l.Aj = &o.d.Aj;
                    l.Bj = &o.d.Bj;
                    (avx2 ? List_Rows_Avx2 : List_Rows_Baseline)(l, 0, static_cast<int>(s.size()), o.a.data(),
                                                                  o.b.data());
                    return o;
                };
                const Out base = run(false), wide = run(true);
                const std::string what = std::string(symbol) + " " + mode + " " + std::to_string(nb);
                EXPECT_TRUE(Same_Bits(base.d.TH.data, wide.d.TH.data)) << what;
                EXPECT_TRUE(Same_Bits(base.d.Aj.data, wide.d.Aj.data)) << what;
                EXPECT_TRUE(Same_Bits(base.d.Bj.data, wide.d.Bj.data)) << what;
                EXPECT_TRUE(Same_Bits(base.a, wide.a)) << what;
                EXPECT_TRUE(Same_Bits(base.b, wide.b)) << what;
                // the separate phase-sum fill: the same sums as the one pass
                Structure_Factor_Data_Type x = Sfac, y = Sfac;
                Phase_Sum_Rows_Baseline(cols, x.HR, x.HTR, centric, 0, x.Aj.rows(), x.Aj, x.Bj);
                Phase_Sum_Rows_Avx2(cols, y.HR, y.HTR, centric, 0, y.Aj.rows(), y.Aj, y.Bj);
                EXPECT_TRUE(Same_Bits(x.Aj.data, y.Aj.data)) << what;
                EXPECT_TRUE(Same_Bits(x.Bj.data, y.Bj.data)) << what;
                EXPECT_TRUE(Same_Bits(x.Aj.data, base.d.Aj.data)) << what;
            }
}

TEST(ListSums, CloseToTheSumsInDoublePrecision) {
    // The reference takes the same tables (f, TH, f'', h.R, h.t) and coordinates and
    // forms every phase and sum in double precision.
    for (const char* symbol : {"P 1 21/c 1", "P 1 21 1", "P 41 21 2"}) {
        const Atom_List_Type atoms = Atoms(37, false);
        const Space_Group_Type g = Group(symbol);
        Reflection_List_Type refl = Reflections(14, 4000);
        Sfac.Scattering_Tables_Ready = false;
        Reflection_List_Structure_Factors(atoms, g, refl, "XRA", 1.54059f);
        ASSERT_FALSE(Structure_Factor_Error_Flag) << Structure_Factor_Error_Message;
        const Structure_Factor_Data_Type& d = Sfac;
        const double two_pi = 6.283185307179586;
        double f2 = 0.0, e2 = 0.0, emax = 0.0;
        for (int j = 0; j < refl.Num_Reflections; ++j) {
            double a = 0.0, b = 0.0;
            for (int i = 0; i < atoms.N_Atoms; ++i) {
                const Atom_Type& at = atoms.Atoms[static_cast<std::size_t>(i)];
                double aj = 0.0, bj = 0.0;
                for (int k = 0; k < d.HR.cols(); ++k) {
                    const Vec3i& h = d.HR(j, k);
                    double t = 1.0;
                    if (at.Thermal_Kind == "aniso") {
                        const Six& u = at.U;
                        t = std::exp(-(u[0] * h[0] * h[0] + u[1] * h[1] * h[1] + u[2] * h[2] * h[2] +
                                       2.0 * u[3] * h[0] * h[1] + 2.0 * u[4] * h[0] * h[2] +
                                       2.0 * u[5] * h[1] * h[2]));
                    }
                    const double phi = two_pi * (h[0] * static_cast<double>(at.Coords[0]) +
                                                 h[1] * static_cast<double>(at.Coords[1]) +
                                                 h[2] * static_cast<double>(at.Coords[2]) + d.HTR(j, k));
                    aj += t * std::cos(phi);
                    bj += t * std::sin(phi);
                }
                if (g.Centred == 2) bj = 0.0;
                const double th = d.TH(j, i), f = d.AF0(j, i), fpp = d.AFPP[static_cast<std::size_t>(i)];
                a += th * (f * aj - fpp * bj);
                b += th * (f * bj + fpp * aj);
            }
            const auto& r = refl.Reflections[static_cast<std::size_t>(j)];
            const double e = std::hypot(r.F_Real - a, r.F_Imag - b);
            f2 += a * a + b * b;
            e2 += e * e;
            emax = std::max(emax, e);
        }
        const double rms_f = std::sqrt(f2 / refl.Num_Reflections);
        // most of it the rounding of the phases of up to 40 cycles as formed in single
        // precision (about 2e-6 cycles)
        EXPECT_LT(std::sqrt(e2 / refl.Num_Reflections) / rms_f, 3.0e-6) << symbol;
        EXPECT_LT(emax / rms_f, 2.0e-5) << symbol;
    }
}

TEST(ListSums, CentricSumsLeaveBjZeroWhateverFilledItBefore) {
    const Atom_List_Type atoms = Atoms(13, false);
    const Space_Group_Type acentric = Group("P 1 21 1"), centric = Group("P 1 21/c 1");
    auto all_zero = [] {
        for (float v : Sfac.Bj.data)
            if (std::bit_cast<std::uint32_t>(v) != 0) return false;
        return !Sfac.Bj.data.empty();
    };
    // what writes Bj before the centric sums on the same tables
    for (int writer = 0; writer < 4; ++writer) {
        Reflection_List_Type refl = Reflections(6, 900);
        Sfac.Scattering_Tables_Ready = false;
        Set_Structure_Factor_Tables(refl, atoms, centric, "XRA", 1.54059f);
        const std::vector<Phase_Atom_Type> p = Phase_Atoms(atoms);
        const int moved[] = {3};
        if (writer == 1) Reflection_List_Structure_Factors(atoms, acentric, refl, "XRA");
        if (writer == 2) Fill_Phase_Sum_Rows(Sfac.HR, Sfac.HTR, p, {}, false, 0, 900, Sfac.Aj, Sfac.Bj);
        if (writer == 3) Update_Structure_Factors(refl, atoms, acentric, moved, 1, "CO", "XRA");
        if (writer != 0) {
            ASSERT_FALSE(all_zero()) << writer;
        }
        Reflection_List_Structure_Factors(atoms, centric, refl, "XRA");
        EXPECT_TRUE(all_zero()) << writer;
        Reflection_List_Structure_Factors(atoms, centric, refl, "XRA");
        EXPECT_TRUE(all_zero()) << writer;
    }
}

TEST(ListSums, ThermalTableFollowsEveryChangeOfItsInputs) {
    const Space_Group_Type g = Group("P 1 21/c 1");
    Atom_List_Type atoms = Atoms(19, false);
    Reflection_List_Type refl = Reflections(7, 1500);
    Sfac.Scattering_Tables_Ready = false;
    Set_Structure_Factor_Tables(refl, atoms, g, "XRA", 1.54059f);
    // TH as a fill of its own computes it from the atoms as they are now
    auto fresh = [&] {
        Structure_Factor_Data_Type d = Sfac;
        d.TH = Matrix<float>(d.TH.rows(), d.TH.cols());
        Fill_TH_Table(refl, atoms, d);
        return d.TH.data;
    };
    auto list_and_check = [&](const std::string& what) {
        Reflection_List_Structure_Factors(atoms, g, refl, "XRA");
        EXPECT_TRUE(Same_Bits(Sfac.TH.data, fresh())) << what;
    };
    list_and_check("first");
    list_and_check("unchanged");
    atoms.Atoms[4].Coords[0] += 0.01f;
    list_and_check("moved");
    atoms.Atoms[4].Biso += 0.3f;
    list_and_check("B changed");
    atoms.Atoms[6].Occ = 0.5f;
    list_and_check("occupancy changed");
    atoms.Atoms[6].Thermal_Kind = "aniso";
    list_and_check("made anisotropic");
    refl.Reflections[10].S *= 1.5f;
    list_and_check("s changed");
    // an update of TH for changed atoms, then the atoms as before
    const float b = atoms.Atoms[1].Biso;  // an isotropic atom
    atoms.Atoms[1].Biso = b + 1.0f;
    const int changed[] = {2};
    Update_Structure_Factors(refl, atoms, g, changed, 1, "TH", "XRA");
    atoms.Atoms[1].Biso = b;
    list_and_check("after an update");
    // a fill of TH from other atoms
    Atom_List_Type other = atoms;
    for (auto& a : other.Atoms) a.Biso += 0.2f;
    Fill_TH_Table(refl, other);
    list_and_check("after a fill");
    Fill_Thermal_Occupancy_Rows(std::vector<float>(1500, 0.3f), other.Atoms, 0, 1500, Sfac.TH);
    list_and_check("after a kernel fill");
}
