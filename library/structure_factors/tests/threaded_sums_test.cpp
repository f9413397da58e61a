// The fills and sums of a reflection list on several threads give the results
// of one thread bit for bit, whatever the number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sf_test_support.h"
#include "structure_factors/reflection_list_sf.h"

using namespace odx;
using namespace odx::sftest;

namespace {

// far: one atom far outside the cell, whose phases pass 2^21 cycles.
Atom_List_Type Thirty_Atoms(bool far = false) {
    const char* el[] = {"Fe", "O", "Si", "Ca", "C"};
    std::vector<Atom_Type> list;
    for (int i = 0; i < 30; ++i) {
        Vec3 x{std::fmod(0.037f * static_cast<float>(i) + 0.01f, 1.0f), std::fmod(0.11f + 0.029f * static_cast<float>(i), 1.0f),
               std::fmod(0.7f + 0.0237f * static_cast<float>(i), 1.0f)};
        std::string e = el[i % 5];
        std::string s = e;
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        Atom_Type a = Make_Atom(e, s, x, 1.0f - 0.01f * static_cast<float>(i % 4), 0.4f + 0.05f * static_cast<float>(i % 7));
        // Atoms 4, 13 and 22 (0-based) get an anisotropic tensor, so both thermal kinds occur in
        // one list and each thread count has to reproduce both.
        if (i % 9 == 4) {
            a.Thermal_Kind = "aniso";
            a.U = {0.004f, 0.003f, 0.002f, 0.0005f, 0.0003f, -0.0002f};
        }
        list.push_back(a);
    }
    // For h = -12 and l = 12 the phase is about -840003 - 1481478 = -2321481 cycles, beyond 2^21 =
    // 2097152, where a float has few bits left for the fraction of a cycle.
    if (far) list[2].Coords = {70000.25f, 0.3f, -123456.5f};
    return Make_List(list);
}

// The size test in each loop condition ends the whole nest once n entries exist. The ranges hold
// 25 * 13 * 25 = 8125 indices, so a larger n would give a shorter list.
Reflection_List_Type Reflections(int n) {
    std::vector<Vec3i> hkl;
    std::vector<float> s;
    for (int h = -12; h <= 12 && static_cast<int>(hkl.size()) < n; ++h)
        for (int k = 0; k <= 12 && static_cast<int>(hkl.size()) < n; ++k)
            for (int l = -12; l <= 12 && static_cast<int>(hkl.size()) < n; ++l) {
                hkl.push_back({h, k, l});
                s.push_back(0.04f * std::sqrt(static_cast<float>(h * h + k * k + l * l)));
            }
    return Make_Reflections(hkl, s);
}

struct Result {
    std::vector<float> fc, phase, re, im;
    // The defaulted comparison uses float == on each element with no tolerance, so a difference in
    // the last bit of one value fails the test.
    bool operator==(const Result&) const = default;
};

Result Compute(int threads, const char* symbol, const char* mode, int nrefl, bool update, bool far = false) {
    const Thread_Count use(threads);
    Atom_List_Type atoms = Thirty_Atoms(far);
    Space_Group_Type g = Group(symbol);
    Reflection_List_Type refl = Reflections(nrefl);
    // Sfac outlives the call, so the flag is cleared to keep a run from starting with tables
    // marked ready by an earlier run in another mode.
    Sfac.Scattering_Tables_Ready = false;
    Reflection_List_Structure_Factors(atoms, g, refl, mode, 1.54059f);
    if (update) {
        atoms.Atoms[3].Coords[0] += 0.01f;
        atoms.Atoms[7].Biso += 0.2f;
        // These numbers are 1-based: 4 and 8 stand for Atoms[3] and Atoms[7], which were changed
        // just above.
        const int moved[] = {4, 8};
        Update_Structure_Factors(refl, atoms, g, moved, 2, "CO", mode);
        Update_Structure_Factors(refl, atoms, g, moved, 2, "TH", mode);
    }
    Result r;
    for (int j = 0; j < refl.Num_Reflections; ++j) {
        const auto& x = refl.Reflections[static_cast<std::size_t>(j)];
        r.fc.push_back(x.Fc);
        r.phase.push_back(x.Phase);
        r.re.push_back(x.F_Real);
        r.im.push_back(x.F_Imag);
    }
    return r;
}

}  // namespace

TEST(ThreadedSums, EveryThreadCountGivesTheOneThreadResults) {
    for (const char* symbol : {"P 1 21/c 1", "P 1 21 1", "F m -3 m"})
        for (const char* mode : {"XRA", "NUC"})
            for (bool update : {false, true}) {
                const Result one = Compute(1, symbol, mode, 3000, update);
                // Two empty results would compare equal, so the size is checked before the
                // comparisons mean anything.
                ASSERT_EQ(one.fc.size(), 3000u);
                for (int threads : {2, 3, 7, 0})
                    EXPECT_TRUE(Compute(threads, symbol, mode, 3000, update) == one)
                        << symbol << " " << mode << " update " << update << " threads " << threads;
            }
}

TEST(ThreadedSums, ElectronsAndPhasesOfMillionsOfCycles) {
    for (const char* symbol : {"P 1 21/c 1", "P 1 21 1"})
        for (const char* mode : {"ELE", "XRA"}) {
            const Result one = Compute(1, symbol, mode, 2000, true, true);
            for (int threads : {4, 15}) EXPECT_TRUE(Compute(threads, symbol, mode, 2000, true, true) == one) << symbol << " " << mode << " " << threads;
        }
}

TEST(ThreadedSums, ShortListsAndMoreThreadsThanBlocks) {
    // fewer reflections than the threads asked for (blocks of at least 64)
    for (int n : {1, 63, 64, 130, 700}) {
        // 700 reflections fill ten blocks of 64 and leave 60 over, still too few for 15 threads;
        // 63, 64 and 130 sit around the block limits.
        const Result one = Compute(1, "P 1 21 1", "XRA", n, false);
        EXPECT_TRUE(Compute(15, "P 1 21 1", "XRA", n, false) == one) << n;
    }
}
