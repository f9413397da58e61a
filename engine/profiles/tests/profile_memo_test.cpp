// Profile values kept from one calculation to the next (codes 7 and 12): a point takes
// back the value of a peak whose shape kept every bit, and evaluates it again once the
// shape moved; either way the sums are those of a calculation without the memo. And a
// phase whose refined parameters all enter through the intensity takes the peak's value
// alone, with the sums and derivatives of the full evaluation.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "math/profiles/axial_divergence.h"
#include "profiles/peak_shapes.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"

namespace korvane {
namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Three reflections of a cubic cell a = 4 (Cu Ka1) with strong axial divergence, the
// profile code npr (7 or 12); refined: scale (1) and, when with_width, U (2).
struct Peaks {
    int npr = Npr_TCH;
    std::array<float, 97> par{};
    std::array<int, 97> par_num{};
    std::array<int, 9> glb_num{};
    int npar = 1;
    std::vector<Reflection_Profile> refl;
    std::vector<std::vector<float>> dersto;
    std::vector<odx::Axial_Cache_Type> axial;
    std::vector<Peak_Memo> memo;
    std::vector<Param_Role> roles;
    Role_Plan plan;
    Point_Phase_Inputs ph;
    Point_Pattern_Inputs pat;
    std::uint32_t counter = 0;
    std::array<std::array<float, 3>, 3> hkl{{{1, 1, 1}, {2, 0, 0}, {2, 2, 0}}};

    Peaks(int code, bool with_width) : npr(code) {
        par[slot::Scale - 1] = 1.5f;
        par[slot::U - 1] = 0.02f;
        par[slot::V - 1] = -0.01f;
        par[slot::W - 1] = 0.01f;
        for (int k = 0; k < 3; ++k) par[slot::Cell_A - 1 + k] = 1.0f / 16.0f;
        par[slot::X - 1] = npr == Npr_TCH ? 0.06f : 0.004f;
        par[slot::Y - 1] = npr == Npr_TCH ? 0.05f : 0.0f;
        par[slot::Shape1 - 1] = 0.4f;
        par[slot::S_L - 1] = 0.03f;
        par[slot::D_L - 1] = 0.02f;
        par_num[slot::Scale - 1] = 1;
        if (with_width) {
            par_num[slot::U - 1] = 2;
            npar = 2;
        }
        pat.Wdt = 20.0f;
        pat.AsyLim = 180.0f;
        ph.Npr = npr;
        ph.Par = par.data();
        Role_Options opt;
        opt.Npr = npr;
        roles = Build_Parameter_Roles(opt, par_num, glb_num, npar);
        plan = Build_Role_Plan(roles);
        ph.Roles = roles;
        ph.Plan = &plan;
        refl.resize(hkl.size());
        dersto.assign(hkl.size(), std::vector<float>(static_cast<std::size_t>(npar), 0.0f));
        axial.resize(hkl.size());
        memo.resize(hkl.size());
        prepare();
    }

    // The reflections' profiles, their axial set-ups and memos, as a calculation makes them.
    void prepare() {
        std::array<float, 9> glb{};
        Reflection_Setup_Inputs in;
        in.Npr = npr;
        in.Par = par.data();
        in.Par_Num = par_num.data();
        in.Glb = glb;
        in.Glb_Num = glb_num;
        in.Lambda1 = 1.5406f;
        for (std::size_t j = 0; j < refl.size(); ++j) {
            int neg_g = 0, neg_l = 0;
            Reflection_Profile& r = refl[j];
            r = Reflection_Profile{};
            Calc_Reflection_Profiles(in, hkl[j], 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1000.0f, 1.0f, npar, dersto[j], r,
                                     neg_g, neg_l);
            r.Intensity_Factor = 2.0f;
            if (Prepare_Axial_Set_Up(pat, ph, r, axial[j])) r.Axial = &axial[j];
            if (Prepare_Peak_Memo(pat, ph, r, memo[j], counter)) r.Memo = &memo[j];
        }
    }

    // The pattern over 36-68 degrees, each point over every reflection; slots (one row of
    // three per point) or none. Values and derivatives, point after point.
    // With omega, the peaks' profile values at every point (three a point, NaN where a
    // peak does not reach it) follow the sums.
    std::vector<float> calculate(std::vector<Profile_Memo_Slot>* slots, bool derivs, bool omega = false) {
        std::vector<float> out;
        std::vector<float> d(static_cast<std::size_t>(npar));
        for (int i = 0; i < 1600; ++i) {
            const float x = 36.0f + 0.02f * static_cast<float>(i);
            Point_Pattern_Inputs p = pat;
            p.Refined = derivs;
            p.Memo_Slots = slots ? slots->data() + 3 * i : nullptr;
            std::array<float, 3> values;
            values.fill(std::numeric_limits<float>::quiet_NaN());
            if (omega) p.Profile_Values = values.data();
            bool illegal = false;
            out.push_back(Calc_Yi_Point(x, p, std::span<const Point_Phase_Inputs>(&ph, 1), refl, 0, 2,
                                        [&](int j) { return dersto[static_cast<std::size_t>(j)].data(); },
                                        derivs ? npar : 0, d, &illegal));
            if (derivs) out.insert(out.end(), d.begin(), d.end());
            if (omega) out.insert(out.end(), values.begin(), values.end());
        }
        return out;
    }
};

// The points of calculate() but those in [gap_from, gap_to) (excluded), reflection after
// reflection, each over every point of a share of them (shares of equal size): with kept
// stores when given (prepared first as a calculation prepares them), else with none.
// Per point its sum, then its three profile values (NaN where a peak does not reach it).
std::vector<float> by_reflection(Peaks& p, std::vector<Peak_Values_Kept>* kept, int shares, int gap_from, int gap_to) {
    std::vector<int> point;
    for (int i = 0; i < 1600; ++i)
        if (i < gap_from || i >= gap_to) point.push_back(i);
    const int count = static_cast<int>(point.size());
    std::vector<float> x(point.size()), sum(point.size(), 0.0f), values(3 * point.size(), std::numeric_limits<float>::quiet_NaN());
    std::vector<float*> value_rows(point.size());
    std::vector<int> first(point.size(), 0);
    std::vector<Profile_Memo_Slot*> no_slots(point.size(), nullptr);
    for (int k = 0; k < count; ++k) {
        x[static_cast<std::size_t>(k)] = 36.0f + 0.02f * static_cast<float>(point[static_cast<std::size_t>(k)]);
        value_rows[static_cast<std::size_t>(k)] = values.data() + 3 * k;
    }
    if (kept) {
        kept->resize(p.refl.size());
        for (std::size_t j = 0; j < p.refl.size(); ++j)
            Prepare_Kept_Values((*kept)[j], point.front(), point.back(), p.memo[j].Tag, p.pat.Wdt);
    }
    const int share = (count + shares - 1) / shares;
    for (int q0 = 0; q0 < count; q0 += share) {
        const std::size_t k = static_cast<std::size_t>(q0);
        for (std::size_t j = 0; j < p.refl.size(); ++j) {
            Point_Run run;
            run.Count = std::min(share, count - q0);
            run.X = x.data() + k;
            run.Sum = sum.data() + k;
            run.Slots = no_slots.data() + k;
            run.Values = value_rows.data() + k;
            run.First = first.data() + k;
            run.Point = point.data() + k;
            run.Kept = kept ? &(*kept)[j] : nullptr;
            EXPECT_TRUE(Add_Axial_Peak_Values(p.pat, p.ph, p.refl[j], static_cast<int>(j), run));
        }
    }
    std::vector<float> out;
    for (int k = 0; k < count; ++k) {
        out.push_back(sum[static_cast<std::size_t>(k)]);
        out.insert(out.end(), values.begin() + 3 * k, values.begin() + 3 * k + 3);
    }
    return out;
}

// The point routine at the points of by_reflection, without kept values.
std::vector<float> point_by_point(const Peaks& p, int gap_from, int gap_to) {
    std::vector<float> out;
    for (int i = 0; i < 1600; ++i) {
        if (i >= gap_from && i < gap_to) continue;
        Point_Pattern_Inputs pat = p.pat;
        pat.Refined = false;
        std::array<float, 3> values;
        values.fill(std::numeric_limits<float>::quiet_NaN());
        pat.Profile_Values = values.data();
        bool bad = false;
        out.push_back(Calc_Yi_Point_Values(36.0f + 0.02f * static_cast<float>(i), pat,
                                           std::span<const Point_Phase_Inputs>(&p.ph, 1), p.refl, 0, 2, bad));
        out.insert(out.end(), values.begin(), values.end());
    }
    return out;
}

void expect_same_bits(const std::vector<float>& a, const std::vector<float>& b, const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (bits(a[i]) != bits(b[i])) ++differing;
    EXPECT_EQ(differing, 0) << what;
}

// The shape is compared once per reflection, when the calculation sets the reflections
// up: a peak whose position, width, mixing or axial pair moved takes a new tag there,
// and its kept values are not read at the points, while the peaks that kept their
// shape keep theirs. The sums and the profile values handed to the Bragg R factors
// are those of a calculation without kept values.
TEST(ProfileMemo, AShapeMovedBetweenCalculationsIsEvaluatedAgainAtEveryPoint) {
    struct Case {
        const char* what;
        void (*move)(Peaks&);
        bool reflection;  // a value of the reflection routine (moved after it), else an input
        int moved;        // peaks whose shape moves: 3 all, 1 the 200 reflection, 0 none
    } cases[] = {
        {"zero shift", [](Peaks& p) { p.pat.Zero = 0.01f; }, false, 3},
        {"width", [](Peaks& p) { p.par[slot::U - 1] = 0.025f; }, false, 3},
        {"mixing", [](Peaks& p) { p.par[slot::Y - 1] = 0.06f; p.par[slot::Shape1 - 1] = 0.45f; }, false, 3},
        {"axial pair", [](Peaks& p) { p.par[slot::S_L - 1] = 0.035f; }, false, 3},
        {"intensity only", [](Peaks& p) { p.refl[1].FF *= 2.0f; }, true, 0},
        {"one reflection's width", [](Peaks& p) { p.refl[1].Fwhm *= 1.1f; }, true, 1},
    };
    for (int npr : {Npr_TCH, Npr_Axial_PV}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(npr));
            Peaks p(npr, false);
            std::vector<Profile_Memo_Slot> slots(3 * 1600);
            expect_same_bits(p.calculate(&slots, false, true), p.calculate(nullptr, false, true), "first calculation");
            const std::vector<Peak_Memo> before = p.memo;
            if (c.reflection) {
                p.prepare();
                c.move(p);
                // The set-up of the moved reflections, as the calculation makes it after
                // the reflection routine.
                for (std::size_t j = 0; j < p.refl.size(); ++j) {
                    if (Prepare_Axial_Set_Up(p.pat, p.ph, p.refl[j], p.axial[j])) p.refl[j].Axial = &p.axial[j];
                    if (Prepare_Peak_Memo(p.pat, p.ph, p.refl[j], p.memo[j], p.counter)) p.refl[j].Memo = &p.memo[j];
                }
            } else {
                c.move(p);
                p.prepare();
            }
            for (std::size_t j = 0; j < p.memo.size(); ++j) {
                const bool moves = c.moved == 3 || (c.moved == 1 && j == 1);
                EXPECT_EQ(p.memo[j].Tag != before[j].Tag, moves) << j;
            }
            const std::vector<float> fresh = p.calculate(nullptr, false, true);
            expect_same_bits(p.calculate(&slots, false, true), fresh, "after the move");
            expect_same_bits(p.calculate(&slots, false, true), fresh, "and once more");
            // The peaks that kept their shape read their slots back: spoiling them shows.
            if (c.moved != 3) {
                std::vector<Profile_Memo_Slot> spoiled = slots;
                for (auto& s : spoiled)
                    if (s.Tag == p.memo[0].Tag) s.Value *= 2.0f;
                EXPECT_NE(p.calculate(&spoiled, false), p.calculate(nullptr, false));
            }
            // A moved peak wrote its new values under its new tag.
            if (c.moved != 0) {
                int renewed = 0;
                for (const auto& s : slots) renewed += s.Tag == p.memo[1].Tag ? 1 : 0;
                EXPECT_GT(renewed, 50);
            }
        }
    }
}

// The slots are those of the point's range: a point whose first reflection is not the
// first of the list (its slots start at that reflection) and a range that begins in
// the middle of the kept ones read and write the same bits.
TEST(ProfileMemo, PointRangesThatBeginAtALaterReflectionKeepTheirOwnSlots) {
    for (int npr : {Npr_TCH, Npr_Axial_PV}) {
        SCOPED_TRACE(npr);
        Peaks p(npr, false);
        std::vector<float> d;
        auto range_sums = [&](std::vector<Profile_Memo_Slot>* slots, int first) {
            std::vector<float> out;
            for (int i = 0; i < 1600; ++i) {
                const float x = 36.0f + 0.02f * static_cast<float>(i);
                Point_Pattern_Inputs q = p.pat;
                q.Refined = false;
                q.Memo_Slots = slots ? slots->data() + 3 * i : nullptr;
                std::array<float, 3> values{};
                q.Profile_Values = values.data();
                bool illegal = false;
                out.push_back(Calc_Yi_Point(x, q, std::span<const Point_Phase_Inputs>(&p.ph, 1), p.refl, first, 2,
                                            [&](int j) { return p.dersto[static_cast<std::size_t>(j)].data(); }, 0, d,
                                            &illegal));
                for (int k = 0; k <= 2 - first; ++k) out.push_back(values[static_cast<std::size_t>(k)]);
                EXPECT_FALSE(illegal);
            }
            return out;
        };
        const std::vector<float> fresh = range_sums(nullptr, 1);
        std::vector<Profile_Memo_Slot> slots(3 * 1600);
        expect_same_bits(range_sums(&slots, 1), fresh, "slots filled from the second reflection");
        expect_same_bits(range_sums(&slots, 1), fresh, "slots read from the second reflection");
        // The same slots for the whole range: each slot now stands for the reflection
        // before the one it was made for, and is not taken.
        expect_same_bits(range_sums(&slots, 0), range_sums(nullptr, 0), "range from the first reflection");
        expect_same_bits(range_sums(&slots, 0), range_sums(nullptr, 0), "and again");
    }
}

TEST(ProfileMemo, KeptValuesGiveTheSumsOfAFreshCalculationAndFollowAMovedShape) {
    for (int npr : {Npr_TCH, Npr_Axial_PV}) {
        SCOPED_TRACE(npr);
        Peaks p(npr, false);
        const std::vector<float> fresh = p.calculate(nullptr, false);
        float peak = 0.0f;
        for (float v : fresh) peak = std::max(peak, v);
        ASSERT_GT(peak, 0.0f);
        std::vector<Profile_Memo_Slot> slots(3 * 1600);
        expect_same_bits(p.calculate(&slots, false), fresh, "first calculation (slots filled)");
        int filled = 0;
        for (const auto& s : slots) filled += s.Tag != 0 ? 1 : 0;
        EXPECT_GT(filled, 100);
        // The same shapes: a new calculation keeps the tags and reads the slots back. A
        // slot that held another value would show: spoil the kept values of one tag.
        const std::vector<Peak_Memo> before = p.memo;
        p.prepare();
        for (std::size_t j = 0; j < p.memo.size(); ++j) EXPECT_EQ(p.memo[j].Tag, before[j].Tag);
        std::vector<Profile_Memo_Slot> spoiled = slots;
        for (auto& s : spoiled)
            if (s.Tag == p.memo[1].Tag) s.Value *= 2.0f;
        EXPECT_NE(p.calculate(&spoiled, false), fresh) << "kept values are read back";
        expect_same_bits(p.calculate(&slots, false), fresh, "second calculation (slots read)");
        // The widths move: every peak gets a new tag and the points evaluate it again.
        p.par[slot::W - 1] = 0.015f;
        p.prepare();
        for (std::size_t j = 0; j < p.memo.size(); ++j) EXPECT_NE(p.memo[j].Tag, before[j].Tag);
        const std::vector<float> wider = p.calculate(nullptr, false);
        EXPECT_NE(wider, fresh);
        expect_same_bits(p.calculate(&slots, false), wider, "after a width change");
        // A slot made for another point is not taken for this one.
        std::vector<Profile_Memo_Slot> shifted(3 * 1600);
        for (std::size_t k = 3; k < slots.size(); ++k) shifted[k] = slots[k - 3];
        expect_same_bits(p.calculate(&shifted, false), wider, "slots of the point before");
    }
}

TEST(ProfileMemo, IntensityParametersAloneTakeThePeakValueWithTheSameSumsAndDerivatives) {
    for (int npr : {Npr_TCH, Npr_Axial_PV}) {
        SCOPED_TRACE(npr);
        Peaks p(npr, false);
        ASSERT_TRUE(p.plan.Other.empty());
        // Without the plan the point routine forms every role factor (the full evaluation).
        const std::vector<float> value_only = p.calculate(nullptr, true);
        p.ph.Plan = nullptr;
        const std::vector<float> full = p.calculate(nullptr, true);
        expect_same_bits(value_only, full, "scale refined");
        // With kept values too, over two calculations.
        p.ph.Plan = &p.plan;
        std::vector<Profile_Memo_Slot> slots(3 * 1600);
        expect_same_bits(p.calculate(&slots, true), full, "first calculation with slots");
        expect_same_bits(p.calculate(&slots, true), full, "second calculation with slots");
        // A width refined: the shape derivatives are needed, the slots are not used.
        Peaks w(npr, true);
        ASSERT_FALSE(w.plan.Other.empty());
        const std::vector<float> planned = w.calculate(nullptr, true);
        std::vector<Profile_Memo_Slot> unused(3 * 1600);
        expect_same_bits(w.calculate(&unused, true), planned, "width refined");
        for (const auto& s : unused) EXPECT_EQ(s.Tag, 0u);
    }
}

// The value alone of a code 7 or 12 peak, evaluated or kept, is the value of the full
// evaluation whatever the Berar-Baldinozzi asymmetry (none, some, floored at 1e-4), the
// asymmetry limit, and whether the peak's set-up is given, made for it or for another
// width.
TEST(ProfileMemo, ValueAloneKeepsTheBitsOfTheFullEvaluation) {
    struct Case {
        const char* what;
        std::array<float, 4> asy;
        float asy_lim;
        int set_up;  // 0 given, 1 none, 2 another width
    } cases[] = {{"no asymmetry", {0, 0, 0, 0}, 180.0f, 0},
                 {"asymmetry", {0.12f, -0.05f, 0.03f, 0.02f}, 180.0f, 0},
                 {"floored asymmetry", {40.0f, 30.0f, 20.0f, 10.0f}, 180.0f, 0},
                 {"asymmetry below the limit only", {0.12f, -0.05f, 0.03f, 0.02f}, 50.0f, 0},
                 {"no set-up", {0.12f, -0.05f, 0.03f, 0.02f}, 180.0f, 1},
                 {"set-up of another width", {0, 0, 0, 0}, 180.0f, 2}};
    for (int npr : {Npr_TCH, Npr_Axial_PV}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(npr));
            Peaks p(npr, false);
            for (int k = 0; k < 4; ++k) p.par[slot::Asy1 - 1 + k] = c.asy[static_cast<std::size_t>(k)];
            p.pat.AsyLim = c.asy_lim;
            p.prepare();
            for (std::size_t j = 0; j < p.refl.size(); ++j) {
                if (c.set_up == 1) p.refl[j].Axial = nullptr;
                if (c.set_up == 2) odx::Axial_Set_Width(p.axial[j], 1.25f * p.refl[j].Fwhm);
            }
            const std::vector<float> value_only = p.calculate(nullptr, true);
            p.ph.Plan = nullptr;
            const std::vector<float> full = p.calculate(nullptr, true);
            expect_same_bits(value_only, full, c.what);
            // With kept values: made at the first calculation, read at the second.
            p.ph.Plan = &p.plan;
            std::vector<Profile_Memo_Slot> slots(3 * 1600);
            expect_same_bits(p.calculate(&slots, true), full, "slots filled");
            expect_same_bits(p.calculate(&slots, true), full, "slots read");
            expect_same_bits(p.calculate(&slots, false), p.calculate(nullptr, false), "slots read, no derivatives");
            float peak = 0.0f;
            for (std::size_t k = 0; k < full.size(); k += 2) peak = std::max(peak, full[k]);
            EXPECT_GT(peak, 0.0f);
        }
    }
}

// A reflection's values kept in a store of its own, point by point of the pattern: the
// first calculation makes them, the next takes them back, a moved shape or reach makes
// them again; the points in shares (one store written by each share at its points) and
// with excluded points between them. The sums and profile values are those of the point
// routine at every point, and the kept values are read back (spoiling them shows).
TEST(ProfileMemo, ValuesKeptReflectionByReflectionGiveThePointRoutinesSums) {
    for (int npr : {Npr_TCH, Npr_Axial_PV}) {
        for (int shares : {1, 3}) {
            for (int gap : {0, 40}) {
                SCOPED_TRACE(std::to_string(npr) + " shares " + std::to_string(shares) + " gap " + std::to_string(gap));
                Peaks p(npr, false);
                const int g0 = 700, g1 = 700 + gap;
                std::vector<Peak_Values_Kept> kept;
                expect_same_bits(by_reflection(p, &kept, shares, g0, g1), point_by_point(p, g0, g1), "first");
                int made = 0;
                for (const auto& kv : kept)
                    for (unsigned char st : kv.State) made += st == Kept_Made ? 1 : 0;
                EXPECT_GT(made, 300);
                expect_same_bits(by_reflection(p, &kept, shares, g0, g1), point_by_point(p, g0, g1), "again");
                std::vector<Peak_Values_Kept> spoiled = kept;
                for (float& v : spoiled[1].Omega) v *= 2.0f;
                const std::vector<float> a = by_reflection(p, &spoiled, shares, g0, g1), b = point_by_point(p, g0, g1);
                int differing = 0;
                for (std::size_t i = 0; i < a.size(); ++i) differing += bits(a[i]) != bits(b[i]) ? 1 : 0;
                EXPECT_GT(differing, 100);
                // A new width: new tags, every value made again.
                p.par[slot::U - 1] = 0.025f;
                p.prepare();
                expect_same_bits(by_reflection(p, &kept, shares, g0, g1), point_by_point(p, g0, g1), "new width");
                // A wider reach under the same tags.
                p.pat.Wdt = 30.0f;
                expect_same_bits(by_reflection(p, &kept, shares, g0, g1), point_by_point(p, g0, g1), "wider reach");
                // The points of another stretch (the excluded points calculated too).
                expect_same_bits(by_reflection(p, &kept, shares, 0, 0), point_by_point(p, 0, 0), "all points");
                expect_same_bits(by_reflection(p, nullptr, shares, g0, g1), point_by_point(p, g0, g1), "no store");
                // Two stretches one after the other: each reflection's room spans both, and
                // a calculation of all the points makes no value anew.
                std::vector<Peak_Values_Kept> halves;
                expect_same_bits(by_reflection(p, &halves, shares, 800, 1600), point_by_point(p, 800, 1600), "first half");
                expect_same_bits(by_reflection(p, &halves, shares, 0, 800), point_by_point(p, 0, 800), "second half");
                const auto made_values = [&halves] {
                    int c = 0;
                    for (const auto& kv : halves)
                        for (unsigned char st : kv.State) c += st != Kept_None ? 1 : 0;
                    return c;
                };
                const int before = made_values();
                EXPECT_EQ(before, 3 * 1600);
                expect_same_bits(by_reflection(p, &halves, shares, 0, 0), point_by_point(p, 0, 0), "both halves");
                EXPECT_EQ(made_values(), before);
            }
        }
    }
}

}  // namespace
}  // namespace korvane
