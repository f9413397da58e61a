/*
 * Checks the strain, size and hkl-shift models for single reflections, both against numeric slopes
 * and against values worked out by hand. A test builds a cell, sets model codes and axes on its
 * phase, fills a 97-slot parameter vector, and passes the reflection with its Q to STRAIN,
 * Size_Broadening or Hkl_Shift. Slots are numbered from 1 while the vector is indexed from 0, so
 * slot 18 is par[17]. The phase is reused between calls, so codes, axes and conditions set earlier
 * stay in force until overwritten.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "profiles/microstructure_models.h"

namespace korvane {
namespace {

constexpr float p_cw = 1.8203743e-4f;
// The first field is the units code. The tests below use 0 as a listed unit and 3 as one outside
// the list.
const Micro_Pattern cw{0, 1.5406f, 0.0f, 0.0f};

struct Crystal {
    odx::Cell_Type cell;
    Micro_Phase ph;
    Micro_Metric metric{};
};

Crystal crystal(float a, float b, float c, float al, float be, float ga) {
    Crystal x;
    odx::Define_Cell({a, b, c}, {al, be, ga}, x.cell);
    x.ph.Cell = {a, b, c, al, be, ga};
    x.ph.Cell_Type = &x.cell;
    const auto& G = x.cell.GR;
    // The cross terms are stored doubled, in the order kl, hl, hk, so that q_of can multiply each
    // by a single index product. Changing the order or dropping the factor 2 would spoil Q for
    // non-orthogonal cells.
    x.metric = {G[0][0], G[1][1], G[2][2], 2 * G[1][2], 2 * G[0][2], 2 * G[0][1]};
    return x;
}

// Gives Q = 1/d^2 from the six metric terms. For a cubic cell with a = 4, (1 1 1) gives 3/16 =
// 0.1875. The same form applied to an axis gives that axis's norm.
float q_of(const Micro_Metric& g, const std::array<float, 3>& H) {
    return g[0] * H[0] * H[0] + g[1] * H[1] * H[1] + g[2] * H[2] * H[2] + g[3] * H[1] * H[2] + g[4] * H[0] * H[2] +
           g[5] * H[0] * H[1];
}

enum class Model { Strain, Size, Shift };

struct Deriv_Case {
    Model kind;
    int Str, code;  // Strain-Model, Size-Model or ModS
    int laue;
    bool monoclinic;
};

// Writes the case's codes into the phase before calling the model, which is why x is not const.
// With d null just the value is wanted, as for the displaced points of a central difference.
float evaluate(const Deriv_Case& cs, Crystal& x, const std::array<float, 3>& H, const std::vector<float>& par,
               Micro_Deriv* d) {
    x.ph.Str = cs.Str;
    x.ph.Laue = cs.laue;
    const float Q = q_of(x.metric, H);
    switch (cs.kind) {
        case Model::Strain:
            x.ph.Strain_Model = cs.code;
            return STRAIN(cw, x.ph, H, Q, x.metric, par.data(), d);
        case Model::Size:
            x.ph.Size_Model = cs.code;
            return Size_Broadening(cw, x.ph, H, Q, x.metric, false, par.data(), d);
        case Model::Shift:
            x.ph.ModS = cs.code;
            // The fixed 0.35 is the position argument called t in the shift test below, and 0.8 is
            // the phase factor. Both must stay the same between calls, or the differences would
            // measure more than the parameter.
            return Hkl_Shift(cw, x.ph, H, 0.35f, Q, x.metric, 0.8f, par.data(), d);
    }
    return 0.0f;
}

// Entry r of the derivative record, counted from 0, belongs to slot first_slot + r. For shifts the
// start depends on the code, so it is asked of the library.
int first_slot(const Deriv_Case& cs) {
    if (cs.kind == Model::Strain) return 18;
    if (cs.kind == Model::Size) return 51;
    return Hkl_Shift_First_Slot(cs.code);
}

// Every derivative entry of every model agrees with a central difference in its slot.
TEST(MicrostructureModels, DerivativesAgreeWithCentralDifferences) {
    // Str 0 rows step through strain models 1 to 11. In the Str 4 rows the magnitude of the code
    // equals the Laue number.
    const Deriv_Case cases[] = {
        {Model::Strain, 0, 1, 0, false},   {Model::Strain, 0, 2, 0, false},   {Model::Strain, 0, 3, 0, true},
        {Model::Strain, 0, 4, 0, true},    {Model::Strain, 0, 5, 0, false},   {Model::Strain, 0, 6, 0, false},
        {Model::Strain, 0, 7, 0, true},    {Model::Strain, 0, 8, 0, false},   {Model::Strain, 0, 9, 0, false},
        {Model::Strain, 0, 10, 0, false},  {Model::Strain, 0, 11, 0, false},  {Model::Strain, 1, 1, 1, true},
        {Model::Strain, 1, -2, 2, true},   {Model::Strain, 1, 6, 7, false},   {Model::Strain, 1, -1, 2, true},
        {Model::Strain, 1, 0, 9, false},   {Model::Strain, 2, 5, 3, true},    {Model::Strain, 4, -2, 2, true},
        {Model::Strain, 4, 1, 1, true},    {Model::Strain, 4, 2, 2, true},    {Model::Strain, 4, 3, 3, true},
        {Model::Strain, 4, 4, 4, true},    {Model::Strain, 4, 5, 5, true},    {Model::Strain, 4, 6, 6, true},
        {Model::Strain, 4, 7, 7, true},    {Model::Strain, 4, 11, 11, true},  {Model::Strain, 4, 12, 12, true},
        {Model::Strain, 4, 13, 13, true},  {Model::Strain, 4, 14, 14, true},  {Model::Size, 0, 1, 0, true},
        {Model::Size, 0, -1, 0, true},     {Model::Size, 0, 30, 0, true},     {Model::Size, 0, -3, 0, true},
        {Model::Size, 0, 15, 0, true},     {Model::Size, 0, 16, 0, true},     {Model::Size, 0, 17, 0, true},
        {Model::Size, 0, 18, 0, true},     {Model::Size, 0, 19, 0, true},     {Model::Size, 0, 20, 0, true},
        {Model::Size, 0, 21, 0, true},     {Model::Size, 0, 22, 0, true},     {Model::Shift, 0, 1, 0, true},
        {Model::Shift, 0, -1, 0, true},    {Model::Shift, 0, 2, 0, true},     {Model::Shift, 0, 101, 0, true},
        {Model::Shift, 0, -102, 0, true},  {Model::Shift, 0, 107, 0, true},   {Model::Shift, 0, 114, 0, true},
        {Model::Shift, 0, -3, 0, true},
    };
    // The indices mix signs, parities and a zero. (-2 1 1) has h even and l odd, so it meets
    // neither size condition set below.
    const std::array<std::array<float, 3>, 3> reflections{{{1, 2, 3}, {-2, 1, 1}, {3, 0, -2}}};
    for (const auto& cs : cases) {
        Crystal x = cs.monoclinic ? crystal(5.1f, 6.3f, 7.2f, 90, 104, 90) : crystal(5.1f, 5.1f, 7.2f, 90, 90, 120);
        if (cs.code == 7 && cs.Str == 0) x = crystal(5.1f, 6.3f, 7.2f, 90, 90, 118);  // cos(gamma/2) used too
        x.ph.Strain_Axis = {1, 1, 2};
        x.ph.Size_Axis = {0, 1, 1};
        x.ph.Shift_Axis = {1, 0, 1};
        // The norms depend on the metric, so they are computed after the cell of this case is
        // settled. Changing the cell or an axis later would leave them stale.
        for (auto* v : {&x.ph.Strain_Axis, &x.ph.Size_Axis, &x.ph.Shift_Axis}) {
            const float w = q_of(x.metric, *v);
            if (v == &x.ph.Strain_Axis) x.ph.Strain_Axis_Norm = w;
            if (v == &x.ph.Size_Axis) x.ph.Size_Axis_Norm = w;
            if (v == &x.ph.Shift_Axis) x.ph.Shift_Axis_Norm = w;
        }
        // The first triple is a sign pattern. The other five numbers n1 to n5 ask that n1 h + n2 k
        // + n3 l - n5 be a multiple of n4. For h = 3, 3 - 1 = 2 is a multiple of 2, so the
        // condition holds.
        x.ph.Size_Conditions[0] = {{0, 0, 0}, {1, 0, 0, 2, 1}};  // h odd
        x.ph.Size_Conditions[1] = {{0, 0, 0}, {0, 0, 1, 2, 0}};  // l even
        x.ph.Shift_Conditions[0] = {1, 1, 0, 2, 1};
        x.ph.Shift_Conditions[1] = {0, 0, 1, 2, 0};
        std::vector<float> par(97);
        // Values run from 0.3 to 0.96 and repeat every seven slots, so no slot is zero and
        // neighbours differ.
        for (int s = 0; s < 97; ++s) par[static_cast<std::size_t>(s)] = 0.3f + 0.11f * static_cast<float>(s % 7);
        // Here s is a slot number, unlike in the loop above, hence the s - 1. Slots 22 to 27 get
        // 164 to 199.
        for (int s = 22; s <= 27; ++s) par[static_cast<std::size_t>(s - 1)] = 10.0f + 7.0f * static_cast<float>(s);
        for (const auto& H : reflections) {
            Micro_Deriv d;
            const float y0 = evaluate(cs, x, H, par, &d);
            const std::string what = "kind " + std::to_string(static_cast<int>(cs.kind)) + " Str " +
                                     std::to_string(cs.Str) + " code " + std::to_string(cs.code) + " H " +
                                     std::to_string(H[0]) + std::to_string(H[1]) + std::to_string(H[2]);
            bool any = false;
            for (int r = 0; r < 21; ++r) {
                const auto s = static_cast<std::size_t>(first_slot(cs) - 1 + r);
                // A block that starts late can run past the vector. From slot 78, r = 20 would
                // reach index 97, one past the end.
                if (s >= par.size()) break;
                // The step is 1% of the value but at least 0.01: 0.3 moves by 0.01, 164 by 1.64.
                const float v = par[s], h = 1e-2f * std::max(1.0f, std::fabs(v));
                par[s] = v + h;
                const double up = evaluate(cs, x, H, par, nullptr);
                par[s] = v - h;
                const double dn = evaluate(cs, x, H, par, nullptr);
                // Restores the saved value rather than adding h back, which could leave a rounding
                // error in the slots tested next.
                par[s] = v;
                const double num = (up - dn) / (2.0 * h);
                // The y0 term keeps single-precision noise from failing a slope that is really
                // zero: with y0 = 1 and both slopes 0 the tolerance is 2e-4. The 1e-9 keeps it
                // above zero when everything vanishes.
                const double tol = 2e-3 * std::max({std::fabs(num), std::fabs(static_cast<double>(d[r])),
                                                    std::fabs(static_cast<double>(y0)) / 10.0, 1e-9});
                EXPECT_NEAR(d[r], num, tol) << what << " entry " << r + 1;
                any = any || d[r] != 0.0f;
            }
            // A nonzero value must come with at least one nonzero entry. Reflections that a model
            // leaves at zero are exempt.
            if (y0 != 0.0f) {
                EXPECT_TRUE(any) << what;
            }
        }
    }
}

struct Value_Case {
    const char* what;
    int Str, strain_model, laue;
    std::array<float, 3> H;
    // Pairs of slot number, from 1, and value. Slots not named stay 0.
    std::vector<std::pair<int, float>> slots;
    float expect;  // S in units of the 2theta prefactor
};

TEST(Strain, HandValuesOfCellModelsHarmonicsAndSpreads) {
    // Cubic a = 4: (1 0 0) has Q = 1/16 and direction (1, 0, 0).
    const Value_Case cases[] = {
        {"model 2: T = 2", 0, 2, 14, {1, 0, 0}, {{18, 0.5f}}, 1.0f},
        {"model 1: h2 = k2 gives no strain", 0, 1, 14, {1, 1, 0}, {{18, 0.5f}}, 0.0f},
        {"model 4, c1 = 0: the c2 term alone", 0, 4, 14, {1, 0, 0}, {{18, 0.0f}, {19, 1.0f}},
         // (h-k)/(b sin 45)^4 / 16 Q^2 = (1/(4*0.7071))^4 * 256/16
         16.0f / 4.0f / 4.0f / 4.0f / 4.0f * 4.0f},
        {"cubic harmonics K00 K41 K61 K81 along a", 4, 14, 14, {1, 0, 0},
         {{18, 1.0f}, {19, 2.0f}, {20, 3.0f}, {21, 4.0f}}, 8.6875f * 8.6875f},
        {"harmonics with a code outside the list", 4, 0, 14, {1, 0, 0}, {{18, 1.0f}}, 0.0f},
        {"cell spreads: sigma_a alone", 1, -1, 14, {1, 0, 0}, {{18, 2.0f}}, 1.0f},
        {"Str 3 takes the cell spreads whatever the model", 3, 13, 14, {1, 0, 0}, {{18, 2.0f}}, 1.0f},
    };
    Crystal x = crystal(4, 4, 4, 90, 90, 90);
    for (const auto& c : cases) {
        std::vector<float> par(97, 0.0f);
        // Turns slot numbers into indices. The vector is made afresh for each case, so no
        // coefficient carries over.
        for (auto [s, v] : c.slots) par[static_cast<std::size_t>(s - 1)] = v;
        x.ph.Str = c.Str;
        x.ph.Strain_Model = c.strain_model;
        x.ph.Laue = c.laue;
        Micro_Deriv d;
        const float S = STRAIN(cw, x.ph, c.H, q_of(x.metric, c.H), x.metric, par.data(), &d);
        // The tolerance is absolute up to 1 and relative above it. The model 4 row expects
        // (1/2.828)^4 * 16 = 0.25, the harmonics row 8.6875^2, about 75.47.
        EXPECT_NEAR(S / p_cw, c.expect, 1e-4f * std::max(1.0f, c.expect)) << c.what;
        if (c.strain_model == 4) {
            EXPECT_EQ(d[0], 0.0f) << c.what;
        }
    }
}

TEST(Strain, UnitsOutsideTheListGiveNoStrainExceptModelNine) {
    Crystal x = crystal(4, 4, 4, 90, 90, 90);
    std::vector<float> par(97, 0.0f);
    par[17] = 0.25f;
    par[18] = 1.0f;
    const Micro_Pattern other{3, 1.0f, 1000.0f, 1000.0f};
    // N = 1 + 1 + 4 = 6 and l^4 = 16, so model 9 gives 0.25 + 16/36, about 0.694, with no
    // prefactor.
    const std::array<float, 3> H{1, 1, 2};
    const float Q = q_of(x.metric, H);
    x.ph.Str = 0;
    x.ph.Strain_Model = 9;  // c1 + c2 l^4/N^2 + ...: 0.25 + 16/36
    EXPECT_NEAR(STRAIN(other, x.ph, H, Q, x.metric, par.data(), nullptr), 0.25f + 16.0f / 36.0f, 1e-6f);
    for (int m : {2, 8, 11}) {
        x.ph.Strain_Model = m;
        EXPECT_EQ(STRAIN(other, x.ph, H, Q, x.metric, par.data(), nullptr), 0.0f) << m;
    }
    x.ph.Str = 4;
    x.ph.Strain_Model = 13;
    EXPECT_EQ(STRAIN(other, x.ph, H, Q, x.metric, par.data(), nullptr), 0.0f);
}

TEST(SizeBroadening, PlateletNeedleAndVectorModels) {
    Crystal x = crystal(4, 4, 6, 90, 90, 90);
    x.ph.Size_Axis = {0, 0, 1};
    // Set by hand for c = 6 and must follow the axis: (0 0 1) has Q = 1/36.
    x.ph.Size_Axis_Norm = 1.0f / 36.0f;
    std::vector<float> par(97, 0.0f);
    par[50] = 2.0f;
    const float f = 0.036475625f * cw.Lambda;
    // Model 1 scales with the cosine between H and the axis, model -1 with the sine, so (0 0 2)
    // gives the full width in one and nothing in the other. Model 8 broadens when vec is true.
    struct Case {
        int model;
        std::array<float, 3> H;
        bool vec;
        float expect;
    } cases[] = {
        {1, {0, 0, 2}, false, 2 * f}, {1, {1, 0, 0}, false, 0.0f}, {-1, {0, 0, 2}, false, 0.0f},
        {-1, {0, 3, 0}, false, 2 * f}, {1, {1, 0, 1}, false, 2 * f * 0.5547002f},  // cos = (1/6)/sqrt(13/144)
        {8, {1, 0, 0}, true, 2 * f}, {8, {1, 0, 0}, false, 0.0f}, {0, {1, 0, 0}, false, 0.0f},
    };
    for (const auto& c : cases) {
        x.ph.Size_Model = c.model;
        const float Q = q_of(x.metric, c.H);
        EXPECT_NEAR(Size_Broadening(cw, x.ph, c.H, Q, x.metric, c.vec, par.data(), nullptr), c.expect, 1e-6f)
            << c.model << " " << c.H[0] << c.H[1] << c.H[2];
    }
    // Str 2 takes the quadratic form whatever the model: s1 h^2 f / Q with h = 1.
    x.ph.Str = 2;
    // Model 1 would give zero for (1 0 0), as the table above shows, so a nonzero result proves
    // that Str 2 overrides the model.
    x.ph.Size_Model = 1;
    EXPECT_NEAR(Size_Broadening(cw, x.ph, {1, 0, 0}, 1.0f / 16, x.metric, false, par.data(), nullptr), 2 * f * 16,
                1e-5f);
}

TEST(SizeBroadening, HklConditionsInOrderWithSignPatterns) {
    Crystal x = crystal(4, 4, 4, 90, 90, 90);
    std::vector<float> par(97, 0.0f);
    // Slot 50 + n holds n, so the result divided by f names the condition that was applied.
    for (int c = 0; c < 9; ++c) par[static_cast<std::size_t>(50 + c)] = static_cast<float>(c + 1);
    const float f = 0.036475625f * cw.Lambda;
    // 1: only h > 0, k = 0, l = 0, any h; 2: h + k + l = 0 (n4 = n5 = 0); 3: n4 != n5,
    // m = 0 does not end the search; 4: everything (m - 0 multiple of 1).
    x.ph.Size_Conditions[0] = {{1, 0, 0}, {1, 0, 0, 1, 0}};
    x.ph.Size_Conditions[1] = {{0, 0, 0}, {1, 1, 1, 0, 0}};
    x.ph.Size_Conditions[2] = {{0, 0, 0}, {1, -1, 0, 3, 1}};
    x.ph.Size_Conditions[3] = {{0, 0, 0}, {0, 0, 0, 1, 0}};
    x.ph.Zero_Size_Conditions = 1;
    x.ph.Size_Model = -5;  // 5 - 1 conditions examined
    struct Case {
        std::array<float, 3> H;
        int condition;  // 0 none
    } cases[] = {
        {{2, 0, 0}, 1}, {{-2, 0, 0}, 3}, {{0, -2, 0}, 4}, {{1, -2, 1}, 2}, {{2, 1, 0}, 3}, {{1, 1, 1}, 4}, {{2.1f, 0, 0}, 1},
    };
    // The first condition that holds wins. (-2 0 0) fails the sign pattern of 1 and has sum -2,
    // but h - k - 1 = -3 is a multiple of 3, so 3 applies. (0 -2 0) gives 2 - 1 = 1 there and
    // falls through to 4.
    for (const auto& c : cases) {
        Micro_Deriv d;
        const float y = Size_Broadening(cw, x.ph, c.H, q_of(x.metric, c.H), x.metric, false, par.data(), &d);
        EXPECT_NEAR(y, c.condition ? f * static_cast<float>(c.condition) : 0.0f, 1e-6f) << c.H[0] << c.H[1] << c.H[2];
        for (int r = 0; r < 9; ++r) EXPECT_EQ(d[r], r + 1 == c.condition ? f : 0.0f) << r;
    }
    // With one condition fewer examined the last one never applies.
    x.ph.Size_Model = -4;
    // (1 1 1) matched condition 4 above; now three are examined, so nothing is left to match.
    EXPECT_EQ(Size_Broadening(cw, x.ph, {1, 1, 1}, 0.1875f, x.metric, false, par.data(), nullptr), 0.0f);
}

TEST(HklShift, ConditionsVectorsAndPhaseFactor) {
    Crystal x = crystal(4, 4, 4, 90, 90, 90);
    std::vector<float> par(97, 0.0f);
    par[37] = 0.05f;
    for (int c = 0; c < 10; ++c) par[static_cast<std::size_t>(63 + c)] = 0.1f * static_cast<float>(c + 1);
    const float t = 0.3f;
    // 1: n4 != n5: h - k = 0 ends the search; otherwise h - k odd; 2: l = 2n;
    // 3: divisor 0: holds only for h = 1.
    x.ph.Shift_Conditions[0] = {1, -1, 0, 2, 1};
    x.ph.Shift_Conditions[1] = {0, 0, 1, 2, 0};
    x.ph.Shift_Conditions[2] = {1, 0, 0, 0, 1};
    // Counted after the three conditions are filled in, since the seven left empty are what it
    // counts. ModS = -10 below relies on this number.
    x.ph.Zero_Shift_Conditions = Count_Zero_Shift_Conditions(x.ph.Shift_Conditions);
    EXPECT_EQ(x.ph.Zero_Shift_Conditions, 7);
    x.ph.ModS = -10;  // 10 - 7 = 3 conditions
    struct Case {
        std::array<float, 3> H;
        int condition;
    } cases[] = {{{2, 1, 0}, 1}, {{1, 1, 2}, 0}, {{3, 1, 2}, 2}, {{1, 3, 1}, 3}, {{2, 4, 1}, 0}};
    // (1 1 2) gets no shift although l = 2 would satisfy condition 2, because h - k = 0 has
    // already stopped the search. (3 1 2) has h - k = 2, which is even, and so goes on to
    // condition 2.
    for (const auto& c : cases) {
        const float Q = q_of(x.metric, c.H);
        // Shift per unit coefficient. For (2 1 0), Q = 5/16 gives g = 0.0192, and the coefficient
        // 0.1 makes the shift 0.00192.
        const float g = 2.0f * t / Q * 0.01f;
        Micro_Deriv d;
        const float s = Hkl_Shift(cw, x.ph, c.H, t, Q, x.metric, 1.0f, par.data(), &d);
        EXPECT_NEAR(s, c.condition ? g * 0.1f * static_cast<float>(c.condition) : 0.0f, 1e-7f)
            << c.H[0] << c.H[1] << c.H[2];
        for (int r = 0; r < 10; ++r) EXPECT_NEAR(d[r], r + 1 == c.condition ? g : 0.0f, 1e-9f) << r;
    }
    // Shift direction and phase factor carry no unit factor, even outside the units.
    const Micro_Pattern other{3, 1.5406f, 0, 0};
    x.ph.Shift_Axis = {0, 0, 1};
    x.ph.Shift_Axis_Norm = 1.0f / 16;
    x.ph.ModS = 1;
    // (0 0 2) is parallel to the axis, so ModS 1 gives the whole coefficient in slot 38, and ModS
    // -1 below gives zero.
    EXPECT_NEAR(Hkl_Shift(other, x.ph, {0, 0, 2}, t, 0.25f, x.metric, 1.0f, par.data(), nullptr), 0.05f, 1e-7f);
    x.ph.ModS = -1;
    EXPECT_NEAR(Hkl_Shift(other, x.ph, {0, 0, 2}, t, 0.25f, x.metric, 1.0f, par.data(), nullptr), 0.0f, 1e-6f);
    x.ph.ModS = 2;  // s = Q lambda^2 / 4
    // This is sin^2(theta) by Bragg's law, about 0.148, so the root below is tan(theta), about
    // 0.417. The phase factor -1 turns the shift negative, to about -0.0209.
    const float s = 0.25f * 1.5406f * 1.5406f / 4;
    EXPECT_NEAR(Hkl_Shift(other, x.ph, {0, 0, 2}, t, 0.25f, x.metric, -1.0f, par.data(), nullptr),
                -0.05f * std::sqrt(s / (1 - s)), 1e-7f);
    // Codes outside the lists shift nothing.
    for (int m : {0, -104, -105, 3, 115, -11}) {
        x.ph.ModS = m;
        Micro_Deriv d;
        EXPECT_EQ(Hkl_Shift(cw, x.ph, {1, 2, 3}, t, 0.875f, x.metric, 1.0f, par.data(), &d), 0.0f) << m;
        // Callers may pass an unfilled record, so a code that shifts nothing must still write
        // zeros to it.
        for (float v : d) EXPECT_EQ(v, 0.0f) << m;
    }
}

}  // namespace
}  // namespace korvane
