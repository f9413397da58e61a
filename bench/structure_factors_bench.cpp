// Structure factors of a reflection list (tables and sums) and of single reflections;
// a full |F|^2 of a 200-atom P2_1/c structure (29,729 reflections, on one and on
// several threads) and of PbSO4 (Pnma, five sites, sin(theta)/lambda <= 0.6) beside
// libObjCryst on the same structures and reflections when that library is installed.
// The large case reports its floating-point work per second against the single-core
// peak of a multiply-add loop (BM_Peak_*), and both cases their error against the same
// sums in double precision.
#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "reflections/reflection_generation.h"
#include "spacegroups/set_spacegroup.h"
#include "structure_factors/reflection_list_sf.h"
#include "structure_factors/single_reflection_sf.h"

using namespace odx;

namespace {

struct Fixture {
    Atom_List_Type atoms;
    Space_Group_Type group;
    Reflection_List_Type refl;
    Fixture() {
        Set_SpaceGroup("P 1 21/c 1", group);
        const char* el[] = {"fe", "o", "si", "ca"};
        atoms.N_Atoms = 24;
        atoms.Atoms.resize(24);
        for (int i = 0; i < 24; ++i) {
            Atom_Type& a = atoms.Atoms[i];
            a.Chem_Symbol = el[i % 4];
            a.Scatt_Symbol = el[i % 4];
            a.Coords = {0.037f * i, 0.11f + 0.029f * i, 0.7f - 0.023f * i};
            a.Occ = 1.0f;
            a.Biso = 0.6f;
        }
        for (int h = -8; h <= 8; ++h)
            for (int k = 0; k <= 8; ++k)
                for (int l = 0; l <= 8; ++l) {
                    Reflection_Data_Type r;
                    r.Hkl = {h, k, l};
                    r.S = 0.05f * std::sqrt(static_cast<float>(h * h + k * k + l * l));
                    refl.Reflections.push_back(r);
                }
        refl.Num_Reflections = static_cast<int>(refl.Reflections.size());
    }
};

void BM_TableSetUp(benchmark::State& st) {
    Fixture f;
    for (auto _ : st) Set_Structure_Factor_Tables(f.refl, f.atoms, f.group, "XRA", 1.54059f);
    st.SetItemsProcessed(st.iterations() * f.refl.Num_Reflections);
}
BENCHMARK(BM_TableSetUp);

void BM_ListStructureFactors(benchmark::State& st) {
    Fixture f;
    Set_Structure_Factor_Tables(f.refl, f.atoms, f.group, "XRA", 1.54059f);
    for (auto _ : st) Reflection_List_Structure_Factors(f.atoms, f.group, f.refl, "XRA");
    st.SetItemsProcessed(st.iterations() * f.refl.Num_Reflections);
}
BENCHMARK(BM_ListStructureFactors);

void BM_UpdateOneAtom(benchmark::State& st) {
    Fixture f;
    Set_Structure_Factor_Tables(f.refl, f.atoms, f.group, "XRA", 1.54059f);
    Reflection_List_Structure_Factors(f.atoms, f.group, f.refl, "XRA");
    const int list[] = {3};
    for (auto _ : st) Update_Structure_Factors(f.refl, f.atoms, f.group, list, 1);
    st.SetItemsProcessed(st.iterations() * f.refl.Num_Reflections);
}
BENCHMARK(BM_UpdateOneAtom);

void BM_SingleReflectionWithDerivatives(benchmark::State& st) {
    Fixture f;
    for (auto& a : f.atoms.Atoms) a.Coords_Code = {1, 2, 3};
    Set_Species_Scattering_Factors(f.atoms, "XRA", 1.54059f);
    std::vector<float> d(3);
    float sf2;
    for (auto _ : st) {
        Single_Reflection_Structure_Factor('P', 'X', {3, 2, -5}, 0.1f, f.atoms, f.group, sf2, d);
        benchmark::DoNotOptimize(sf2);
    }
}
BENCHMARK(BM_SingleReflectionWithDerivatives);

// 200 isotropic atoms of six elements in P2_1/c, unique reflections up to the 29,729th.
struct Large_Structure {
    static constexpr const char* Elements[] = {"Fe", "O", "Si", "Ca", "C", "N"};
    static constexpr float Lengths[] = {18.2f, 21.4f, 38.6f};
    static constexpr float Beta = 97.5f;
    Cell_Type cell;
    Atom_List_Type atoms;
    Space_Group_Type group;
    Reflection_List_Type refl;
    Large_Structure() {
        Define_Cell({Lengths[0], Lengths[1], Lengths[2]}, {90.0f, Beta, 90.0f}, cell);
        Set_SpaceGroup("P 1 21/c 1", group);
        atoms.N_Atoms = 200;
        atoms.Atoms.resize(200);
        for (int i = 0; i < 200; ++i) {
            Atom_Type& a = atoms.Atoms[i];
            a.Chem_Symbol = Elements[i % 6];
            a.Scatt_Symbol = Elements[i % 6];
            a.Coords = X(i);
            a.Occ = 1.0f;
            a.Biso = 0.5f + 0.01f * static_cast<float>(i % 13);
        }
        Unique_Reflection_List(cell, group, true, 0.0f, 0.6198f, "s", 100000, refl);
        refl.Num_Reflections = std::min(refl.Num_Reflections, 29729);
        refl.Reflections.resize(static_cast<std::size_t>(refl.Num_Reflections));
    }
    static Vec3 X(int i) {
        return {std::fmod(0.037f * static_cast<float>(i) + 0.01f, 1.0f),
                std::fmod(0.11f + 0.029f * static_cast<float>(i), 1.0f),
                std::fmod(0.7f + 0.0237f * static_cast<float>(i), 1.0f)};
    }
};

const Large_Structure& Large() {
    static const Large_Structure s;
    return s;
}

// |Fc| against the same sums in double precision over the same tables (AF0, TH, f'',
// h.R, h.t) and coordinates, so that only the rounding of the phase sums counts:
// rms and largest |Fc - F| over the rms F.
struct Accuracy {
    double rms = 0.0, max = 0.0;
};

Accuracy Against_Double(const Reflection_List_Type& refl, const Atom_List_Type& atoms, int code) {
    const Structure_Factor_Data_Type& d = Sfac;
    const double two_pi = 6.283185307179586;
    double sum_f2 = 0.0, sum_e2 = 0.0, emax = 0.0;
    const int na = atoms.N_Atoms, no = d.HR.cols();
    for (int j = 0; j < refl.Num_Reflections; ++j) {
        double a = 0.0, b = 0.0;
        for (int i = 0; i < na; ++i) {
            const Vec3& x = atoms.Atoms[static_cast<std::size_t>(i)].Coords;
            double aj = 0.0, bj = 0.0;
            for (int k = 0; k < no; ++k) {
                const Vec3i& h = d.HR(j, k);
                double phi = two_pi * (h[0] * static_cast<double>(x[0]) + h[1] * static_cast<double>(x[1]) +
                                       h[2] * static_cast<double>(x[2]) + static_cast<double>(d.HTR(j, k)));
                aj += std::cos(phi);
                if (code != 2) bj += std::sin(phi);
            }
            double th = d.TH(j, i), f = d.AF0(j, i), fpp = d.AFPP[static_cast<std::size_t>(i)];
            a += th * (f * aj - fpp * bj);
            b += th * (f * bj + fpp * aj);
        }
        double fc = std::hypot(a, b);
        double e = static_cast<double>(refl.Reflections[static_cast<std::size_t>(j)].Fc) - fc;
        sum_f2 += fc * fc;
        sum_e2 += e * e;
        emax = std::max(emax, std::fabs(e));
    }
    double rms_f = std::sqrt(sum_f2 / std::max(refl.Num_Reflections, 1));
    return {std::sqrt(sum_e2 / std::max(refl.Num_Reflections, 1)) / rms_f, emax / rms_f};
}

// Single-core single-precision peak: twelve independent 8-lane accumulators, each
// a = a m + c, which keeps two multiply and two add pipes busy (a fused form beside
// it on processors that have one). Best rate of five runs of 2^22 steps, in
// floating-point operations per second.
using Peak_Loop = double (*)(long);

[[gnu::target("avx2")]] double Peak_Mul_Add_Avx2(long steps) {
    __m256 a[12];
    for (int i = 0; i < 12; ++i) a[i] = _mm256_set1_ps(0.5f + 0.01f * static_cast<float>(i));
    const __m256 m = _mm256_set1_ps(0.9999999f), c = _mm256_set1_ps(1.0e-7f);
    for (long n = 0; n < steps; ++n)
        for (int i = 0; i < 12; ++i) a[i] = _mm256_add_ps(_mm256_mul_ps(a[i], m), c);
    float sink = 0.0f;
    for (int i = 0; i < 12; ++i) sink += _mm256_cvtss_f32(a[i]);
    benchmark::DoNotOptimize(sink);
    return 12.0 * 8.0 * 2.0 * static_cast<double>(steps);
}

[[gnu::target("avx2,fma")]] double Peak_Fused_Avx2(long steps) {
    __m256 a[12];
    for (int i = 0; i < 12; ++i) a[i] = _mm256_set1_ps(0.5f + 0.01f * static_cast<float>(i));
    const __m256 m = _mm256_set1_ps(0.9999999f), c = _mm256_set1_ps(1.0e-7f);
    for (long n = 0; n < steps; ++n)
        for (int i = 0; i < 12; ++i) a[i] = _mm256_fmadd_ps(a[i], m, c);
    float sink = 0.0f;
    for (int i = 0; i < 12; ++i) sink += _mm256_cvtss_f32(a[i]);
    benchmark::DoNotOptimize(sink);
    return 12.0 * 8.0 * 2.0 * static_cast<double>(steps);
}

double Peak_Mul_Add_Sse(long steps) {
    __m128 a[12];
    for (int i = 0; i < 12; ++i) a[i] = _mm_set1_ps(0.5f + 0.01f * static_cast<float>(i));
    const __m128 m = _mm_set1_ps(0.9999999f), c = _mm_set1_ps(1.0e-7f);
    for (long n = 0; n < steps; ++n)
        for (int i = 0; i < 12; ++i) a[i] = _mm_add_ps(_mm_mul_ps(a[i], m), c);
    float sink = 0.0f;
    for (int i = 0; i < 12; ++i) sink += _mm_cvtss_f32(a[i]);
    benchmark::DoNotOptimize(sink);
    return 12.0 * 4.0 * 2.0 * static_cast<double>(steps);
}

double Best_Rate(Peak_Loop loop) {
    double best = 0.0;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        const double flops = loop(1L << 22);
        const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::max(best, flops / sec);
    }
    return best;
}

// The loop vectorised as the structure-factor kernels run on this processor (AVX2
// multiplies and adds, else SSE2), and, to keep the share honest, the fused form
// where it is faster.
double Single_Core_Peak() {
    static const double peak = [] {
        if (!__builtin_cpu_supports("avx2")) return Best_Rate(Peak_Mul_Add_Sse);
        double p = Best_Rate(Peak_Mul_Add_Avx2);
        if (__builtin_cpu_supports("fma")) p = std::max(p, Best_Rate(Peak_Fused_Avx2));
        return p;
    }();
    return peak;
}

void BM_Peak_MulAdd(benchmark::State& st) {
    const bool avx2 = __builtin_cpu_supports("avx2");
    double flops = 0.0;
    for (auto _ : st) flops += avx2 ? Peak_Mul_Add_Avx2(1L << 20) : Peak_Mul_Add_Sse(1L << 20);
    st.counters["flops"] = benchmark::Counter(flops, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Peak_MulAdd)->Unit(benchmark::kMillisecond);

void BM_Peak_FusedMulAdd(benchmark::State& st) {
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
        st.SkipWithError("no AVX2 and FMA");
        return;
    }
    double flops = 0.0;
    for (auto _ : st) flops += Peak_Fused_Avx2(1L << 20);
    st.counters["flops"] = benchmark::Counter(flops, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Peak_FusedMulAdd)->Unit(benchmark::kMillisecond);

// Floating-point work of one Reflection_List_Structure_Factors over nr reflections, na
// atoms (na_aniso of them anisotropic) with nb distinct isotropic B and nops reduced
// operators, counted from the operations the kernels perform: one per add, subtract or
// multiply of a lane that holds an atom, in single or double precision (the unused
// lanes of a block of eight, exponentials, square roots, arctangents, comparisons, bit
// operations and conversions are not counted; a double-precision operation runs on
// half as many lanes of a register as a single-precision one).
//   reflection x atom x operator, centric: phase h1 x1 + h2 x2 + h3 x3 + h.t 6, angle
//     (times 2 pi in double precision) 1, reduction by k pi/2 9 (k by the shifted
//     product 3, three products and three differences 6), r^2 1, sine series 13,
//     cosine series 15 (both are formed: the quadrant picks either), accumulation 1;
//   acentric: + 1 (the second accumulation);
//   anisotropic atom: + 20 for the exponent of T and 1 (centric) or 2 products by T;
//   reflection x atom: occupancy times exponential 1; X-ray sums 6 centric (T f Aj and
//     T f'' Aj, each two multiplies and an add), 10 acentric;
//   reflection: s^2 1, -B s^2 for each distinct B, the pairwise lane totals 14.
double Structure_Factor_Work(double nr, double na, double na_aniso, double nb, double nops, bool centric) {
    const double term = 6.0 + 1.0 + 9.0 + 1.0 + 13.0 + 15.0 + 1.0 + (centric ? 0.0 : 1.0);
    const double aniso = 20.0 + (centric ? 1.0 : 2.0);
    const double per_atom = 1.0 + (centric ? 6.0 : 10.0);
    return nr * (nops * (na * term + na_aniso * aniso) + na * per_atom + 1.0 + nb + 14.0);
}

// Tables set up once; each iteration moves an atom and computes every |F|^2 again
// (displacement-occupancy and phase-sum tables, then the sums), single-threaded.
void BM_FullStructureFactors_200Atoms(benchmark::State& st) {
    Large_Structure s = Large();
    Sfac.Scattering_Tables_Ready = false;
    Set_Structure_Factor_Tables(s.refl, s.atoms, s.group, "XRA", 1.54059f);
    float x0 = s.atoms.Atoms[0].Coords[0];
    int n = 0;
    const double peak = Single_Core_Peak();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : st) {
        s.atoms.Atoms[0].Coords[0] = x0 + 1.0e-4f * static_cast<float>(n++ % 7);
        Reflection_List_Structure_Factors(s.atoms, s.group, s.refl, "XRA");
        benchmark::DoNotOptimize(s.refl.Reflections[5].Fc);
    }
    const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    st.counters["reflections"] = s.refl.Num_Reflections;
    // 200 isotropic atoms, 13 distinct B, two reduced operators, centric; the work as
    // floating-point operations per second, and as a share of the peak loop's
    const double work = Structure_Factor_Work(s.refl.Num_Reflections, 200, 0, 13, s.group.NumOps, true);
    const double rate = work * static_cast<double>(st.iterations()) / sec;
    st.counters["GFLOPS"] = rate * 1.0e-9;
    st.counters["peak_GFLOPS"] = peak * 1.0e-9;
    st.counters["peak_share"] = rate / peak;
    s.atoms.Atoms[0].Coords[0] = x0;
    Reflection_List_Structure_Factors(s.atoms, s.group, s.refl, "XRA");
    const Accuracy e = Against_Double(s.refl, s.atoms, s.group.Centred);
    st.counters["F_err_rms"] = e.rms;
    st.counters["F_err_max"] = e.max;
    st.SetItemsProcessed(st.iterations() * s.refl.Num_Reflections);
}
BENCHMARK(BM_FullStructureFactors_200Atoms)->Unit(benchmark::kMillisecond);

// The same on several threads (Structure_Factor_Threads): 1, 4, 8 and 15.
void BM_FullStructureFactors_200Atoms_Threads(benchmark::State& st) {
    Large_Structure s = Large();
    Sfac.Scattering_Tables_Ready = false;
    Set_Structure_Factor_Tables(s.refl, s.atoms, s.group, "XRA", 1.54059f);
    Structure_Factor_Threads = static_cast<int>(st.range(0));
    float x0 = s.atoms.Atoms[0].Coords[0];
    int n = 0;
    for (auto _ : st) {
        s.atoms.Atoms[0].Coords[0] = x0 + 1.0e-4f * static_cast<float>(n++ % 7);
        Reflection_List_Structure_Factors(s.atoms, s.group, s.refl, "XRA");
        benchmark::DoNotOptimize(s.refl.Reflections[5].Fc);
    }
    Structure_Factor_Threads = 1;
    st.counters["threads"] = static_cast<double>(st.range(0));
    st.SetItemsProcessed(st.iterations() * s.refl.Num_Reflections);
}
BENCHMARK(BM_FullStructureFactors_200Atoms_Threads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every atom moved and every Biso changed before each pass, as in a refinement cycle:
// nothing of the last pass's tables can be kept. Argument: threads.
void BM_FullStructureFactors_200Atoms_AllMoved(benchmark::State& st) {
    Large_Structure s = Large();
    Sfac.Scattering_Tables_Ready = false;
    Set_Structure_Factor_Tables(s.refl, s.atoms, s.group, "XRA", 1.54059f);
    Structure_Factor_Threads = static_cast<int>(st.range(0));
    const Atom_List_Type start = s.atoms;
    int n = 0;
    for (auto _ : st) {
        const float d = 1.0e-4f * static_cast<float>(1 + n++ % 7);
        for (int i = 0; i < s.atoms.N_Atoms; ++i) {
            for (int k = 0; k < 3; ++k) s.atoms.Atoms[i].Coords[k] = start.Atoms[i].Coords[k] + d;
            s.atoms.Atoms[i].Biso = start.Atoms[i].Biso + d;
        }
        Reflection_List_Structure_Factors(s.atoms, s.group, s.refl, "XRA");
        benchmark::DoNotOptimize(s.refl.Reflections[5].Fc);
    }
    Structure_Factor_Threads = 1;
    st.counters["threads"] = static_cast<double>(st.range(0));
    st.SetItemsProcessed(st.iterations() * s.refl.Num_Reflections);
}
BENCHMARK(BM_FullStructureFactors_200Atoms_AllMoved)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// The speed-up on n threads: passes on one thread and on n threads taken in turn, so
// that both see the same load of a shared machine; the medians of each, and their
// ratio. The iteration time is that of the pass on n threads.
void BM_FullStructureFactors_200Atoms_Scaling(benchmark::State& st) {
    Large_Structure s = Large();
    Sfac.Scattering_Tables_Ready = false;
    Set_Structure_Factor_Tables(s.refl, s.atoms, s.group, "XRA", 1.54059f);
    const int threads = static_cast<int>(st.range(0));
    float x0 = s.atoms.Atoms[0].Coords[0];
    int n = 0;
    std::vector<double> one, many;
    auto pass = [&](int t) {
        Structure_Factor_Threads = t;
        s.atoms.Atoms[0].Coords[0] = x0 + 1.0e-4f * static_cast<float>(n++ % 7);
        const auto t0 = std::chrono::steady_clock::now();
        Reflection_List_Structure_Factors(s.atoms, s.group, s.refl, "XRA");
        benchmark::DoNotOptimize(s.refl.Reflections[5].Fc);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    for (auto _ : st) {
        one.push_back(pass(1));
        many.push_back(pass(threads));
        st.SetIterationTime(many.back());
    }
    Structure_Factor_Threads = 1;
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double t1 = median(one), tn = median(many);
    st.counters["threads"] = threads;
    st.counters["ms_1_thread"] = t1 * 1.0e3;
    st.counters["ms_n_threads"] = tn * 1.0e3;
    st.counters["speedup"] = tn > 0.0 ? t1 / tn : 0.0;
}
BENCHMARK(BM_FullStructureFactors_200Atoms_Scaling)->Arg(15)->Unit(benchmark::kMillisecond)->UseManualTime();

// PbSO4 (anglesite, Pnma, five sites), the unique reflections to sin(theta)/lambda 0.6.
struct Anglesite {
    struct Site {
        const char* label;
        const char* element;
        Vec3 x;
        float biso;
    };
    static constexpr float Lengths[] = {8.482f, 5.398f, 6.959f};
    static constexpr Site Sites[] = {{"Pb", "Pb", {0.1879f, 0.25f, 0.1670f}, 1.48f},
                                     {"S", "S", {0.0654f, 0.25f, 0.6839f}, 0.38f},
                                     {"O1", "O", {0.9077f, 0.25f, 0.5956f}, 1.95f},
                                     {"O2", "O", {0.1935f, 0.25f, 0.5436f}, 1.56f},
                                     {"O3", "O", {0.0810f, 0.0269f, 0.8089f}, 1.48f}};
    Cell_Type cell;
    Atom_List_Type atoms;
    Space_Group_Type group;
    Reflection_List_Type refl;
    Anglesite() {
        Define_Cell({Lengths[0], Lengths[1], Lengths[2]}, {90.0f, 90.0f, 90.0f}, cell);
        Set_SpaceGroup("P n m a", group);
        atoms.N_Atoms = 5;
        atoms.Atoms.resize(5);
        for (int i = 0; i < 5; ++i) {
            Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
            a.Label = Sites[i].label;
            a.Chem_Symbol = Sites[i].element;
            a.Scatt_Symbol = Sites[i].element;
            a.Coords = Sites[i].x;
            a.Occ = 1.0f;
            a.Biso = Sites[i].biso;
        }
        Unique_Reflection_List(cell, group, true, 0.0f, 0.6f, "s", 10000, refl);
    }
};

const Anglesite& PbSO4() {
    static const Anglesite s;
    return s;
}

void BM_FullStructureFactors_PbSO4(benchmark::State& st) {
    Anglesite s = PbSO4();
    Sfac.Scattering_Tables_Ready = false;
    Set_Structure_Factor_Tables(s.refl, s.atoms, s.group, "XRA", 1.54059f);
    float x0 = s.atoms.Atoms[0].Coords[0];
    int n = 0;
    for (auto _ : st) {
        s.atoms.Atoms[0].Coords[0] = x0 + 1.0e-4f * static_cast<float>(n++ % 7);
        Reflection_List_Structure_Factors(s.atoms, s.group, s.refl, "XRA");
        benchmark::DoNotOptimize(s.refl.Reflections[5].Fc);
    }
    st.counters["reflections"] = s.refl.Num_Reflections;
    s.atoms.Atoms[0].Coords[0] = x0;
    Reflection_List_Structure_Factors(s.atoms, s.group, s.refl, "XRA");
    const Accuracy e = Against_Double(s.refl, s.atoms, s.group.Centred);
    st.counters["F_err_rms"] = e.rms;
    st.counters["F_err_max"] = e.max;
    st.SetItemsProcessed(st.iterations() * s.refl.Num_Reflections);
}
BENCHMARK(BM_FullStructureFactors_PbSO4)->Unit(benchmark::kMicrosecond);

// The same on 1 and 15 threads (Structure_Factor_Threads).
void BM_FullStructureFactors_PbSO4_Threads(benchmark::State& st) {
    Anglesite s = PbSO4();
    Sfac.Scattering_Tables_Ready = false;
    Set_Structure_Factor_Tables(s.refl, s.atoms, s.group, "XRA", 1.54059f);
    Structure_Factor_Threads = static_cast<int>(st.range(0));
    float x0 = s.atoms.Atoms[0].Coords[0];
    int n = 0;
    for (auto _ : st) {
        s.atoms.Atoms[0].Coords[0] = x0 + 1.0e-4f * static_cast<float>(n++ % 7);
        Reflection_List_Structure_Factors(s.atoms, s.group, s.refl, "XRA");
        benchmark::DoNotOptimize(s.refl.Reflections[5].Fc);
    }
    Structure_Factor_Threads = 1;
    st.counters["threads"] = static_cast<double>(st.range(0));
    st.counters["reflections"] = s.refl.Num_Reflections;
    st.SetItemsProcessed(st.iterations() * s.refl.Num_Reflections);
}
BENCHMARK(BM_FullStructureFactors_PbSO4_Threads)->Arg(1)->Arg(15)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

#ifdef ODX_HAVE_OBJCRYST
#include "ObjCryst/ObjCryst/Atom.h"
#include "ObjCryst/ObjCryst/Crystal.h"
#include "ObjCryst/ObjCryst/DiffractionDataSingleCrystal.h"
#include "ObjCryst/ObjCryst/ScatteringPower.h"

namespace {

// The same structure and reflections in libObjCryst (double precision): each iteration
// moves an atom and asks for every |F|^2 again.
void BM_ObjCryst_FullStructureFactors_200Atoms(benchmark::State& st) {
    const Large_Structure& s = Large();
    const double rad = 3.14159265358979323846 / 180.0;
    ObjCryst::Crystal* cryst = new ObjCryst::Crystal(Large_Structure::Lengths[0], Large_Structure::Lengths[1],
                                                     Large_Structure::Lengths[2], 90.0 * rad,
                                                     Large_Structure::Beta * rad, 90.0 * rad, "P 1 21/c 1");
    std::vector<ObjCryst::ScatteringPowerAtom*> powers;
    for (const char* e : Large_Structure::Elements) {
        powers.push_back(new ObjCryst::ScatteringPowerAtom(e, e, 0.5));
        cryst->AddScatteringPower(powers.back());
    }
    std::vector<ObjCryst::Atom*> atoms;
    for (int i = 0; i < 200; ++i) {
        const Atom_Type& a = s.atoms.Atoms[i];
        // One scattering power per element: its B is that of the element's first atom.
        Vec3 x = a.Coords;
        atoms.push_back(new ObjCryst::Atom(x[0], x[1], x[2], "A" + std::to_string(i), powers[i % 6], a.Occ));
        cryst->AddScatterer(atoms.back());
    }
    ObjCryst::DiffractionDataSingleCrystal data(*cryst);
    data.SetWavelength(1.54059);
    int n = s.refl.Num_Reflections;
    CrystVector_REAL h(n), k(n), l(n);
    for (int j = 0; j < n; ++j) {
        h(j) = s.refl.Reflections[j].Hkl[0];
        k(j) = s.refl.Reflections[j].Hkl[1];
        l(j) = s.refl.Reflections[j].Hkl[2];
    }
    data.SetHKL(h, k, l);
    double x0 = s.atoms.Atoms[0].Coords[0];
    int it = 0;
    for (auto _ : st) {
        atoms[0]->SetX(x0 + 1.0e-4 * static_cast<double>(it++ % 7));
        const CrystVector_REAL& f2 = data.GetFhklCalcSq();
        benchmark::DoNotOptimize(f2(5));
    }
    st.counters["reflections"] = static_cast<double>(data.GetNbRefl());
    st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(BM_ObjCryst_FullStructureFactors_200Atoms)->Unit(benchmark::kMillisecond);

// PbSO4 in libObjCryst: one scattering power per site (its own B), the same reflections.
void BM_ObjCryst_FullStructureFactors_PbSO4(benchmark::State& st) {
    const Anglesite& s = PbSO4();
    ObjCryst::Crystal* cryst = new ObjCryst::Crystal(Anglesite::Lengths[0], Anglesite::Lengths[1],
                                                     Anglesite::Lengths[2], "P n m a");
    std::vector<ObjCryst::Atom*> atoms;
    for (const auto& site : Anglesite::Sites) {
        auto* power = new ObjCryst::ScatteringPowerAtom(site.label, site.element, site.biso);
        cryst->AddScatteringPower(power);
        atoms.push_back(new ObjCryst::Atom(site.x[0], site.x[1], site.x[2], site.label, power, 1.0));
        cryst->AddScatterer(atoms.back());
    }
    ObjCryst::DiffractionDataSingleCrystal data(*cryst);
    data.SetWavelength(1.54059);
    int n = s.refl.Num_Reflections;
    CrystVector_REAL h(n), k(n), l(n);
    for (int j = 0; j < n; ++j) {
        h(j) = s.refl.Reflections[static_cast<std::size_t>(j)].Hkl[0];
        k(j) = s.refl.Reflections[static_cast<std::size_t>(j)].Hkl[1];
        l(j) = s.refl.Reflections[static_cast<std::size_t>(j)].Hkl[2];
    }
    data.SetHKL(h, k, l);
    const double x0 = Anglesite::Sites[0].x[0];
    int it = 0;
    for (auto _ : st) {
        atoms[0]->SetX(x0 + 1.0e-4 * static_cast<double>(it++ % 7));
        const CrystVector_REAL& f2 = data.GetFhklCalcSq();
        benchmark::DoNotOptimize(f2(5));
    }
    st.counters["reflections"] = static_cast<double>(data.GetNbRefl());
    st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(BM_ObjCryst_FullStructureFactors_PbSO4)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
