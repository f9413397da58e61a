// The nuclear kernel keeps its bits: a table of generated phases (operator lists from the
// reference rotations, centric and acentric, isotropic and anisotropic point atoms, X-ray
// and neutron species, operator ranges, special positions) and reflections, every output
// bit (A, B, value, phase, derivatives, coordinate derivatives, with and without the memo of
// atom sums) folded into one hash per case, compared with the hashes of the kernel as it
// was before its loops were restructured. KORVANE_PRINT_KERNEL_BITS=1 prints the table.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "spacegroups/reference_rotations.h"
#include "structure_factors/nuclear_kernel.h"

namespace korvane {
namespace {

struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void add(std::uint32_t v) {
        for (int b = 0; b < 4; ++b) {
            h ^= (v >> (8 * b)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    void add(float v) { add(std::bit_cast<std::uint32_t>(v)); }
};

// A generated phase of case seed: its random stream (for the reflections) and the count
// of its parameter numbers.
struct Generated_Case {
    std::mt19937 rng;
    Nuclear_Phase p;
    int number = 1;
    bool coordinates = false;
    float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    int pick(int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); }
};

void generate_case(int seed, Generated_Case& gc) {
    gc.rng.seed(static_cast<std::uint32_t>(seed) * 7919u + 17u);
    auto uni = [&](float a, float b) { return gc.uni(a, b); };
    auto pick = [&](int n) { return gc.pick(n); };
    Nuclear_Phase& p = gc.p;
    p = Nuclear_Phase{};
    const int nops = 1 + pick(24);
    const float quarter[4] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (int g = 0; g < nops; ++g) {
        SF_Operator op;
        const odx::Mat3i& m = odx::Reference_Rotation(g == 0 ? 1 : 1 + pick(24));
        const int sg = g > 0 && pick(3) == 0 ? -1 : 1;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) op.R[r][c] = sg * m[r][c];
        if (g > 0)
            for (int c = 0; c < 3; ++c) op.t[c] = quarter[pick(4)] + (pick(5) == 0 ? 1.0f / 3.0f : 0.0f);
        p.Operators.push_back(op);
    }
    p.Centric = pick(2) == 0 ? 1 : 2;
    p.Electrons = pick(8) == 0;
    p.Scale_Factor = static_cast<float>(1 + pick(4));
    p.Scale_Square = static_cast<int>(p.Scale_Factor * p.Scale_Factor);
    p.Derivatives = pick(3) != 0;
    p.Exact_Intensity = pick(4) == 0;
    p.Stored_Values = pick(10) == 0;
    p.Phase_Wanted = pick(2) == 0;

    thread_local std::vector<Chemical_Species> species;
    species.assign(4, Chemical_Species{});
    for (std::size_t s = 0; s < species.size(); ++s) {
        Chemical_Species& sp = species[s];
        if (s % 2 == 0) {
            sp.Form = {uni(1, 9), uni(1, 30), uni(0.5f, 5), uni(0.5f, 10), uni(0.2f, 3), uni(0.1f, 2), uni(0, 1),
                       uni(20, 60), uni(0, 2), 0.0f, uni(6, 30)};
            sp.Dfp = uni(-0.5f, 0.5f);
            sp.Dfpp = pick(2) ? uni(0, 1) : 0.0f;
        } else {
            sp.Dfp = uni(-0.4f, 1.2f);   // neutron: b alone
        }
    }
    const int nat = 1 + pick(6);
    int& number = gc.number;
    number = 1;
    for (int j = 0; j < nat; ++j) {
        Nuclear_Atom a;
        const int kind = pick(6);
        for (int c = 0; c < 3; ++c) a.x[c] = kind == 0 ? quarter[pick(4)] / 2.0f : uni(-0.2f, 1.0f);
        if (kind == 1) a.x = {0.0f, 0.0f, 0.0f};
        a.Biso = uni(0, 2.5f);
        a.Occ = uni(0.1f, 1.0f);
        a.Anisotropic = pick(3) == 0;
        a.N_t = a.Anisotropic ? 2 : pick(2);
        if (a.Anisotropic)
            a.beta = {uni(0.001f, 0.01f), uni(0.001f, 0.01f), uni(0.001f, 0.01f), uni(-0.002f, 0.002f),
                      uni(-0.002f, 0.002f), uni(-0.002f, 0.002f)};
        if (pick(5) == 0) {
            a.In = pick(nops + 1);
            a.Fin = pick(nops + 2);
        }
        a.Species = pick(9) == 0 ? nullptr : &species[static_cast<std::size_t>(pick(4))];
        for (int q = 0; q < 18; ++q)
            if (pick(2) == 0) {
                a.Number[static_cast<std::size_t>(q)] = number++;
                a.Multiplier[static_cast<std::size_t>(q)] = pick(4) == 0 ? -1.0f : 1.0f;
            }
        p.Atoms.push_back(a);
    }
    gc.coordinates = p.Derivatives && pick(3) == 0;
}

std::uint64_t case_hash(int seed) {
    Generated_Case gc;
    generate_case(seed, gc);
    auto uni = [&](float a, float b) { return gc.uni(a, b); };
    auto pick = [&](int n) { return gc.pick(n); };
    Nuclear_Phase& p = gc.p;
    const int nat = static_cast<int>(p.Atoms.size());
    const int number = gc.number;
    const bool coordinates = gc.coordinates;

    Hash hash;
    Nuclear_Sum_Memo memo;
    memo.Atoms.resize(p.Atoms.size());
    for (int r = 0; r < 12; ++r) {
        const int hmax = pick(3) == 0 ? 40 : 8;
        const odx::Vec3 hkl{static_cast<float>(pick(2 * hmax + 1) - hmax), static_cast<float>(pick(2 * hmax + 1) - hmax),
                            static_cast<float>(pick(2 * hmax + 1) - hmax)};
        const float s2 = uni(0.001f, 1.5f);
        const float sa = uni(-5, 5), sb = uni(-5, 5);
        if (r % 4 == 0) {
            memo.Atoms.assign(p.Atoms.size(), Nuclear_Sum_Memo::Atom{});
        }
        // Each reflection three times: plain, with the memo, with the memo again after a
        // move of one atom.
        for (int pass = 0; pass < 3; ++pass) {
            if (pass == 2) p.Atoms[static_cast<std::size_t>(pick(nat))].x[pick(3)] += 0.0137f;
            std::vector<float> d(static_cast<std::size_t>(number + 2), 0.0f);
            std::vector<float> cd(coordinates ? 3 * p.Atoms.size() : 0, 0.0f);
            Nuclear_SF_Result out;
            Nuclear_SF_Kernel(p, hkl, s2, sa, sb, out, d, cd, pass == 0 ? nullptr : &memo);
            hash.add(out.A);
            hash.add(out.B);
            hash.add(out.Value);
            hash.add(out.Phase);
            for (float v : d) hash.add(v);
            for (float v : cd) hash.add(v);
        }
    }
    return hash.h;
}

// Hashes of the kernel (generated by this test with KORVANE_PRINT_KERNEL_BITS=1): those of
// the kernel before its loops were restructured, made again when atoms with betas came to
// take their Biso as well.
constexpr std::uint64_t Expected[] = {
#include "data/nuclear_kernel_bits.inc"
};

TEST(Nuclear_Kernel_Bits, EveryOutputBitOfATableOfPhasesAndReflections) {
    const int n = static_cast<int>(sizeof Expected / sizeof Expected[0]);
    if (std::getenv("KORVANE_PRINT_KERNEL_BITS") != nullptr) {
        for (int c = 0; c < 160; ++c) std::printf("0x%016llxull,\n", static_cast<unsigned long long>(case_hash(c)));
        return;
    }
    ASSERT_EQ(n, 160);
    for (int c = 0; c < n; ++c) EXPECT_EQ(case_hash(c), Expected[c]) << "case " << c;
}

// Every output of one calculation, as bits.
std::vector<std::uint32_t> output_bits(const Nuclear_Phase& p, const odx::Vec3& hkl, float s2, int number,
                                       bool coordinates, Nuclear_Sum_Memo* memo) {
    std::vector<float> d(static_cast<std::size_t>(number + 2), 0.0f);
    std::vector<float> cd(coordinates ? 3 * p.Atoms.size() : 0, 0.0f);
    Nuclear_SF_Result out;
    Nuclear_SF_Kernel(p, hkl, s2, 0.5f, -1.5f, out, d, cd, memo);
    std::vector<std::uint32_t> bits{std::bit_cast<std::uint32_t>(out.A), std::bit_cast<std::uint32_t>(out.B),
                                    std::bit_cast<std::uint32_t>(out.Value), std::bit_cast<std::uint32_t>(out.Phase)};
    for (float v : d) bits.push_back(std::bit_cast<std::uint32_t>(v));
    for (float v : cd) bits.push_back(std::bit_cast<std::uint32_t>(v));
    return bits;
}

// A memo that keeps the operator terms, displacement factors and form-factor sums of its
// reflection gives the bits of the plain calculation: when it makes them, when it takes
// them again, after an atom moved, after new displacements and coefficients, and for a
// phase with fewer operators in a fresh memo.
TEST(Nuclear_Kernel_Bits, KeptOperatorTermsGiveThePlainBits) {
    for (int seed = 0; seed < 60; ++seed) {
        Generated_Case gc;
        generate_case(seed, gc);
        Nuclear_Phase& p = gc.p;
        for (int r = 0; r < 6; ++r) {
            SCOPED_TRACE(testing::Message() << "case " << seed << " reflection " << r);
            const int hmax = r % 2 == 0 ? 40 : 8;
            const odx::Vec3 hkl{static_cast<float>(gc.pick(2 * hmax + 1) - hmax),
                                static_cast<float>(gc.pick(2 * hmax + 1) - hmax),
                                static_cast<float>(gc.pick(2 * hmax + 1) - hmax)};
            const float s2 = gc.uni(0.001f, 1.5f);
            Nuclear_Sum_Memo memo;
            memo.Keep_Operators = true;
            memo.Atoms.assign(p.Atoms.size(), Nuclear_Sum_Memo::Atom{});
            const auto plain = output_bits(p, hkl, s2, gc.number, gc.coordinates, nullptr);
            EXPECT_EQ(output_bits(p, hkl, s2, gc.number, gc.coordinates, &memo), plain);
            EXPECT_EQ(memo.Operators.size(), p.Operators.size());
            EXPECT_EQ(output_bits(p, hkl, s2, gc.number, gc.coordinates, &memo), plain);
            p.Atoms[static_cast<std::size_t>(gc.pick(static_cast<int>(p.Atoms.size())))].x[gc.pick(3)] += 0.0137f;
            EXPECT_EQ(output_bits(p, hkl, s2, gc.number, gc.coordinates, &memo),
                      output_bits(p, hkl, s2, gc.number, gc.coordinates, nullptr));
            // New displacements and form-factor coefficients: the kept factors are made again.
            for (Nuclear_Atom& a : p.Atoms) {
                a.Biso += 0.05f;
                if (a.Species != nullptr) const_cast<Chemical_Species*>(a.Species)->Form[1] *= 1.01f;
            }
            EXPECT_EQ(output_bits(p, hkl, s2, gc.number, gc.coordinates, &memo),
                      output_bits(p, hkl, s2, gc.number, gc.coordinates, nullptr));
        }
        // The memo made for all the operators is not taken for fewer.
        if (p.Operators.size() > 1) {
            const odx::Vec3 hkl{3.0f, -2.0f, 5.0f};
            Nuclear_Sum_Memo memo;
            memo.Keep_Operators = true;
            memo.Atoms.assign(p.Atoms.size(), Nuclear_Sum_Memo::Atom{});
            output_bits(p, hkl, 0.3f, gc.number, gc.coordinates, &memo);
            p.Operators.pop_back();
            memo.Atoms.assign(p.Atoms.size(), Nuclear_Sum_Memo::Atom{});
            EXPECT_EQ(output_bits(p, hkl, 0.3f, gc.number, gc.coordinates, &memo),
                      output_bits(p, hkl, 0.3f, gc.number, gc.coordinates, nullptr));
        }
    }
}

}  // namespace
}  // namespace korvane
