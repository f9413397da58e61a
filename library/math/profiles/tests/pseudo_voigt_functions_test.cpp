/*
 * Checks the peak profile functions and their derivative routines in single precision. Values are
 * compared with tabulated references, closed forms, limiting cases and integrated areas, and
 * derivatives with central differences of the value routines. The table-driven tests look a shape
 * up by its code in one shared map, so a data row or case needs only the code, a point and the
 * parameters. In derivative arrays the slope in x comes first and the parameters follow in order,
 * npar + 1 entries in total.
 */
#include "math/profiles/peak_profile_functions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace odx;

using ValueFn = float (*)(float, std::span<const float>);
using DerivFn = void (*)(float, std::span<const float>, float&, std::span<float>);

struct Shape {
    ValueFn value;
    DerivFn derivs;
    int npar;
};

// The routine names are overloaded for spans and for strided sections; the pointer types in Shape
// select the span versions. The map is built on the first call and lives until the program ends,
// so references into it stay valid.
const std::map<std::string, Shape>& shapes() {
    static const std::map<std::string, Shape> s{
        {"B2B", {Back_To_Back_Exp_Profile, Back_To_Back_Exp_Derivatives, 2}},
        {"EXP", {Exponential_Profile, Exponential_Derivatives, 1}},
        {"GAU", {Gaussian_Profile, Gaussian_Derivatives, 1}},
        {"HAT", {Hat_Profile, Hat_Derivatives, 1}},
        {"IKC", {Ikeda_Carpenter_Profile, Ikeda_Carpenter_Derivatives, 3}},
        {"LOR", {Lorentzian_Profile, Lorentzian_Derivatives, 1}},
        {"PV", {Pseudo_Voigt_Profile, Pseudo_Voigt_Derivatives, 2}},
        {"SPV", {Split_Pseudo_Voigt_Profile, Split_Pseudo_Voigt_Derivatives, 4}},
        {"TCH", {TCH_Pseudo_Voigt_Profile, TCH_Pseudo_Voigt_Derivatives, 2}},
    };
    return s;
}

// One data line. The code stays empty when the table has no code column, and the length of v is
// not checked here, so the meaning and number of the columns are fixed by the test that indexes
// them.
struct Row {
    std::string code;
    std::vector<double> v;
};

// A file that cannot be opened records a failure but still returns, with no rows. Callers
// therefore assert the row count before they index anything.
std::vector<Row> read_rows(const std::string& name, bool with_code) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        // A comment line must have # as its very first character; a # after leading blanks is not
        // recognised.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        Row r;
        if (with_code) ss >> r.code;
        double x;
        while (ss >> x) r.v.push_back(x);
        rows.push_back(r);
    }
    return rows;
}

// Independent values: scipy.stats densities, quadrature normalisation, the
// moderator form of the Ikeda-Carpenter function.
TEST(PeakProfiles, ValuesMatchIndependentDoublePrecisionTable) {
    const auto rows = read_rows("profile_pv_values.txt", true);
    ASSERT_GE(rows.size(), 200u);
    std::map<std::string, int> seen;
    for (const auto& r : rows) {
        // A code missing from the map makes at() throw, which fails the test instead of skipping
        // the row.
        const Shape& s = shapes().at(r.code);
        const float x = static_cast<float>(r.v[0]);
        std::array<float, 4> p{};
        // Columns are x, four parameter slots and the reference, so a row needs six numbers even
        // for a one-parameter shape. The span below passes on only the first npar slots.
        for (int k = 0; k < 4; ++k) p[k] = static_cast<float>(r.v[1 + k]);
        const std::span<const float> par(p.data(), static_cast<std::size_t>(s.npar));
        const double ref = r.v[5];
        // The relative part is about 34 float epsilons. The tiny absolute part leaves some room
        // where the reference is zero or close to it.
        const double tol = 4e-6 * std::fabs(ref) + 1e-30;
        EXPECT_NEAR(s.value(x, par), ref, tol) << r.code << " x=" << x << " p=" << p[0] << "," << p[1];
        float v = -1.0f;
        // An empty derivative span must still deliver the value; starting v at -1 exposes a
        // routine that leaves it unwritten.
        s.derivs(x, par, v, {});
        EXPECT_NEAR(v, ref, tol) << r.code << " (derivative routine) x=" << x;
        ++seen[r.code];
    }
    // Unknown codes have already thrown, so equal sizes mean that the table covers each shape at
    // least once.
    EXPECT_EQ(seen.size(), shapes().size());
}

// The Thompson-Cox-Hastings shape approximates the Voigt of the same Gaussian
// and Lorentzian widths: its width within 0.3 % of the Voigt's, its values
// within 1.5 % of the peak height.
TEST(PeakProfiles, TchPseudoVoigtApproximatesScipyVoigt) {
    const auto rows = read_rows("profile_pv_voigt.txt", false);
    ASSERT_EQ(rows.size(), 36u);
    for (const auto& r : rows) {
        const std::array<float, 2> p{static_cast<float>(r.v[0]), static_cast<float>(r.v[1])};
        const double fwhm = r.v[4];
        // The TCH width: where the Gaussian and Lorentzian parts both fall to half.
        const float top = TCH_Pseudo_Voigt_Profile(0.0f, p);
        // Width is tested through height: if the shape has the tabulated full width, its value at
        // half that distance from the centre is half its top.
        const float at_half = TCH_Pseudo_Voigt_Profile(static_cast<float>(0.5 * fwhm), p);
        EXPECT_NEAR(at_half / top, 0.5, 0.004) << p[0] << " " << p[1];
        const float x = static_cast<float>(r.v[2]);
        const double voigt = r.v[3];
        EXPECT_NEAR(TCH_Pseudo_Voigt_Profile(x, p), voigt, 0.015 * top) << p[0] << " " << p[1] << " x=" << x;
    }
}

TEST(PeakProfiles, GaussianAndLorentzianPeakHeightsAndHalfWidths) {
    for (float H : {0.01f, 0.37f, 3.0f}) {
        const std::array<float, 1> p{H};
        // Unit area fixes the height at full width H: 2*sqrt(ln 2/pi)/H for the Gaussian and
        // 2/(pi*H) for the Lorentzian.
        EXPECT_FLOAT_EQ(Gaussian_Profile(0.0f, p), 0.93943727f / H);
        EXPECT_FLOAT_EQ(Lorentzian_Profile(0.0f, p), 0.63661975f / H);
        EXPECT_NEAR(Gaussian_Profile(0.5f * H, p) / Gaussian_Profile(0.0f, p), 0.5f, 2e-6f);
        EXPECT_NEAR(Lorentzian_Profile(-0.5f * H, p) / Lorentzian_Profile(0.0f, p), 0.5f, 2e-6f);
    }
}

TEST(PeakProfiles, PseudoVoigtEndsAreGaussianAndLorentzian) {
    for (float x : {-0.9f, 0.0f, 0.21f, 2.5f}) {
        const std::array<float, 1> h{0.6f};
        EXPECT_FLOAT_EQ(Pseudo_Voigt_Profile(x, std::array<float, 2>{0.6f, 0.0f}), Gaussian_Profile(x, h));
        EXPECT_FLOAT_EQ(Pseudo_Voigt_Profile(x, std::array<float, 2>{0.6f, 1.0f}), Lorentzian_Profile(x, h));
    }
}

TEST(PeakProfiles, TchLimitsOfPureGaussianAndPureLorentzianWidths) {
    for (float x : {0.0f, 0.1f, -0.35f, 1.2f}) {
        // HL = 0: H = HG and eta raised to 1e-6.
        const float g = Gaussian_Profile(x, std::array<float, 1>{0.4f});
        const float l4 = Lorentzian_Profile(x, std::array<float, 1>{0.4f});
        // The tail pins the 1e-6 share. At x = 1.2 the Gaussian has dropped to 2^-36 of its top,
        // while the Lorentzian is 1.5915/37 = 0.043, so nearly all of the expected 4.3e-8 comes
        // from that share and the tolerance is about 1e-12.
        EXPECT_NEAR(TCH_Pseudo_Voigt_Profile(x, std::array<float, 2>{0.4f, 0.0f}), (1.0f - 1e-6f) * g + 1e-6f * l4,
                    2e-6f * g + 1e-12f);
        // HG = 0: H = HL, q = 1, eta = 1.36603 - 0.47719 + 0.11116 = 1.
        const float l = Lorentzian_Profile(x, std::array<float, 1>{0.25f});
        EXPECT_NEAR(TCH_Pseudo_Voigt_Profile(x, std::array<float, 2>{0.0f, 0.25f}), l, 2e-6f * l);
    }
    // The mixing is the Lorentzian share: a purely Lorentzian shape has the
    // Lorentzian's long tail (20 widths out: L/G is astronomically large).
    const float far = TCH_Pseudo_Voigt_Profile(5.0f, std::array<float, 2>{0.0f, 0.25f});
    EXPECT_NEAR(far, Lorentzian_Profile(5.0f, std::array<float, 1>{0.25f}), 1e-6f * far);
}

TEST(PeakProfiles, HatEdgesAreInsideTheBox) {
    const float H = 0.8f;
    const std::array<float, 1> p{H};
    EXPECT_FLOAT_EQ(Hat_Profile(0.5f * H, p), 1.0f / H);
    EXPECT_FLOAT_EQ(Hat_Profile(-0.5f * H, p), 1.0f / H);
    // nextafter gives the adjacent float outside the box, so together with the checks above it
    // places the edge exactly: 0.4 belongs to the box, the next float does not.
    EXPECT_EQ(Hat_Profile(std::nextafter(0.5f * H, 1.0f), p), 0.0f);
    EXPECT_EQ(Hat_Profile(std::nextafter(-0.5f * H, -1.0f), p), 0.0f);
    std::array<float, 2> d{9.0f, 9.0f};
    float v = 9.0f;
    Hat_Derivatives(0.5f * H, p, v, d);
    EXPECT_FLOAT_EQ(v, 1.0f / H);
    // At the edge the slope in x is reported as zero, like inside the box; the jump is not
    // represented. The width entry is -1/0.64 = -1.5625.
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_FLOAT_EQ(d[1], -1.0f / (H * H));
    Hat_Derivatives(0.41f, p, v, d);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[1], 0.0f);
}

TEST(PeakProfiles, BackToBackValueAtZeroIsTheRightBranchNormalisation) {
    const std::array<float, 2> p{0.7f, 0.2f};
    EXPECT_FLOAT_EQ(Back_To_Back_Exp_Profile(0.0f, p), 0.5f * 0.7f * 0.2f / 0.9f);
    // Just left of zero the left branch has the same limit.
    EXPECT_NEAR(Back_To_Back_Exp_Profile(-1e-6f, p), Back_To_Back_Exp_Profile(0.0f, p), 1e-6f);
}

TEST(PeakProfiles, ShapesBelowZeroVanishForOneSidedFunctions) {
    float v = 1.0f;
    std::array<float, 5> d;
    // The filler tells a written zero from an untouched entry: one parameter means two entries
    // written, three parameters mean four.
    d.fill(7.0f);
    Exponential_Derivatives(-0.1f, std::array<float, 1>{2.0f}, v, d);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[1], 0.0f);
    EXPECT_EQ(d[2], 7.0f);  // nothing beyond the two entries
    d.fill(7.0f);
    Ikeda_Carpenter_Derivatives(-2.0f, std::array<float, 3>{1.0f, 0.1f, 0.5f}, v, d);
    EXPECT_EQ(v, 0.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d[i], 0.0f) << i;
    EXPECT_EQ(d[4], 7.0f);
}

// Integral over [-A, A] by composite Simpson in double on the float values.
double simpson(ValueFn f, std::span<const float> p, double a, double b, int n) {
    // n must be even, so that the inner weights run 4, 2, ..., 4 between two end points of weight
    // 1.
    const double h = (b - a) / n;
    double s = f(static_cast<float>(a), p) + f(static_cast<float>(b), p);
    for (int i = 1; i < n; ++i) s += (i % 2 ? 4.0 : 2.0) * f(static_cast<float>(a + i * h), p);
    return s * h / 3.0;
}

TEST(PeakProfiles, AreasAreOneAndHalfForBackToBack) {
    const double A = 400.0;
    const int n = 400000;
    // Area of a unit Lorentzian of full width H inside [-A, A]. For H = 0.9 about 7e-4 lies
    // outside, far more than the 2e-5 tolerance, so the cut has to be counted.
    auto lorentz_share = [&](double H) { return 2.0 / M_PI * std::atan(2.0 * A / H); };
    struct Case {
        std::string code;
        std::vector<float> p;
        double expected;
        // Simpson loses accuracy across a jump, so HAT is integrated over just its box, +-1.3/2,
        // and the one-sided shapes start at 0, where they are already nonzero.
        double from = -400.0, to = 400.0;  // the support, where the shape has edges
    };
    // B2B gives one half because two exponentials of rates a and b falling from height
    // 0.5*a*b/(a+b) have area 0.5*a*b/(a+b)*(1/a + 1/b) = 0.5. For SPV the numerator is the area
    // of the unit-height halves cut at +-A and the denominator their full area.
    const std::vector<Case> cases{
        {"GAU", {0.9f}, 1.0},
        {"LOR", {0.9f}, lorentz_share(0.9)},
        {"HAT", {1.3f}, 1.0, -0.65, 0.65},
        {"EXP", {0.8f}, 1.0, 0.0, 400.0},
        {"B2B", {0.6f, 0.15f}, 0.5},
        {"IKC", {1.1f, 0.12f, 0.4f}, 1.0, 0.0, 400.0},
        {"PV", {0.9f, 0.35f}, 0.65 + 0.35 * lorentz_share(0.9)},
        {"SPV",
         {0.6f, 1.4f, 0.3f, 0.8f},
         // Gaussian halves are complete; Lorentzian halves cut at +-A.
         (0.6 * (0.7 * Profile_sg / 4.0 + 0.3 * std::atan(2.0 * A / 0.6) / 2.0) +
          1.4 * (0.2 * Profile_sg / 4.0 + 0.8 * std::atan(2.0 * A / 1.4) / 2.0)) /
             (0.25 * (0.6 * (Profile_sg + Profile_dl * 0.3) + 1.4 * (Profile_sg + Profile_dl * 0.8)))},
    };
    for (const auto& c : cases) {
        const Shape& s = shapes().at(c.code);
        EXPECT_NEAR(simpson(s.value, c.p, c.from, c.to, n), c.expected, 2e-5) << c.code;
    }
    // TCH: its mixing from the widths, its Lorentzian part cut at +-A.
    const std::array<float, 2> t{0.5f, 0.3f};
    // Fifth power of the combined width for Gaussian width 0.5 and Lorentzian width 0.3; the plain
    // decimals are powers of 0.3. P is about 0.1420, which gives H = 0.677, q = 0.443 and eta =
    // 0.521.
    const double P = std::pow(0.5, 5) + 2.69269 * std::pow(0.5, 4) * 0.3 + 2.42843 * std::pow(0.5, 3) * 0.09 +
                     4.47163 * 0.25 * 0.027 + 0.07842 * 0.5 * 0.0081 + std::pow(0.3, 5);
    const double H = std::pow(P, 0.2), q = 0.3 / H;
    const double eta = 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q;
    EXPECT_NEAR(simpson(TCH_Pseudo_Voigt_Profile, t, -A, A, n), 1.0 - eta + eta * lorentz_share(H), 2e-5);
}

TEST(PeakProfiles, SplitPseudoVoigtWithEqualSidesAndPureMixings) {
    for (float x : {-1.1f, -0.2f, 0.0f, 0.3f, 2.0f}) {
        const std::array<float, 1> h{0.7f};
        // The parameters are the two widths and then the two mixings, in the same order of sides.
        // The tolerance scales with the peak height, not the local value, so the far tails are
        // checked only loosely.
        EXPECT_NEAR(Split_Pseudo_Voigt_Profile(x, std::array<float, 4>{0.7f, 0.7f, 0.0f, 0.0f}),
                    Gaussian_Profile(x, h), 2e-6f * Gaussian_Profile(0.0f, h));
        EXPECT_NEAR(Split_Pseudo_Voigt_Profile(x, std::array<float, 4>{0.7f, 0.7f, 1.0f, 1.0f}),
                    Lorentzian_Profile(x, h), 2e-6f * Lorentzian_Profile(0.0f, h));
    }
    // Mixed: the whole mixture is normalised, not each component.
    const float spv = Split_Pseudo_Voigt_Profile(0.0f, std::array<float, 4>{0.7f, 0.7f, 0.5f, 0.5f});
    const float pv = Pseudo_Voigt_Profile(0.0f, std::array<float, 2>{0.7f, 0.5f});
    // Pseudo_Voigt averages the two unit-area peak heights, (0.9394 + 0.6366)/2/0.7 = 1.126.
    // Normalising the whole unit-height mixture averages the areas instead and gives about 1.084,
    // some 4 % lower.
    EXPECT_GT(std::fabs(spv - pv), 0.01f * pv);
    EXPECT_FLOAT_EQ(spv, 1.0f / (0.5f * 0.7f * (Profile_sg + 0.5f * Profile_dl)));
}

// ---- derivatives against central differences of the value functions ----

struct DerivCase {
    std::string code;
    float x;
    // Must hold exactly npar values, since the difference loop indexes it up to npar - 1.
    std::vector<float> p;
};

// Central difference in double of float evaluations; the step is the float
// difference actually taken.
double central(const Shape& s, float x, std::vector<float> p, int k, double scale) {
    // The step balances two errors: float noise of about 1e-7 of the value, divided by a span of
    // 8e-3 scales, stays near 1e-5, and the truncation error falls with the square of the step.
    const float h = static_cast<float>(4e-3 * scale);
    auto eval = [&](float sign) {
        std::vector<float> q = p;
        float xx = x;
        // k = 0 moves x and k >= 1 moves parameter k - 1. Both are copies made afresh in each
        // call, so the minus evaluation starts from the original point.
        float& t = k == 0 ? xx : q[static_cast<std::size_t>(k - 1)];
        const float base = t;
        t = base + sign * h;
        const float moved = t;
        return std::pair<double, double>(s.value(xx, q), moved);
    };
    const auto [fp, tp] = eval(1.0f);
    const auto [fm, tm] = eval(-1.0f);
    return (fp - fm) / (tp - tm);
}

TEST(PeakProfiles, EveryDerivativeAgreesWithCentralDifferences) {
    // Points must stay more than one step away from edges and branch joins, or the difference
    // would straddle them. HAT at -0.3 with width 0.8 moves x by 0.0032, well short of the edge at
    // -0.4.
    const std::vector<DerivCase> cases{
        {"B2B", -2.0f, {0.8f, 0.1f}}, {"B2B", 0.7f, {0.8f, 0.1f}},   {"B2B", 4.0f, {2.0f, 1.2f}},
        {"EXP", 0.4f, {1.5f}},        {"EXP", 3.0f, {0.3f}},         {"GAU", 0.0f, {0.5f}},
        {"GAU", 0.31f, {0.5f}},       {"GAU", -1.2f, {2.0f}},        {"HAT", 0.1f, {0.8f}},
        {"HAT", -0.3f, {0.8f}},       {"IKC", 0.5f, {0.9f, 0.08f, 0.3f}}, {"IKC", 2.5f, {0.9f, 0.08f, 0.3f}},
        {"IKC", 1.2f, {2.5f, 0.6f, 0.7f}}, {"IKC", 7.0f, {1.2f, 0.2f, 0.0f}}, {"LOR", 0.0f, {0.4f}},
        {"LOR", 0.27f, {0.4f}},       {"LOR", -3.0f, {1.1f}},        {"PV", 0.0f, {0.6f, 0.3f}},
        {"PV", 0.22f, {0.6f, 0.3f}},  {"PV", -0.9f, {0.6f, 0.85f}},  {"PV", 1.7f, {1.4f, 0.05f}},
        {"SPV", -0.6f, {0.8f, 1.6f, 0.2f, 0.6f}}, {"SPV", 0.45f, {0.8f, 1.6f, 0.2f, 0.6f}},
        {"SPV", -2.2f, {2.0f, 0.5f, 0.9f, 0.1f}}, {"SPV", 1.1f, {2.0f, 0.5f, 0.9f, 0.1f}},
        {"TCH", 0.0f, {0.3f, 0.2f}},  {"TCH", 0.12f, {0.3f, 0.2f}},  {"TCH", -0.4f, {0.15f, 0.35f}},
        {"TCH", 0.9f, {1.0f, 0.6f}},  {"TCH", -0.05f, {0.5f, 0.05f}},
    };
    for (const auto& c : cases) {
        const Shape& s = shapes().at(c.code);
        // The filler makes an entry that the routine fails to write stand out in the comparison.
        std::vector<float> d(static_cast<std::size_t>(s.npar + 1), 123.0f);
        float v = 0.0f;
        s.derivs(c.x, c.p, v, d);
        EXPECT_NEAR(v, s.value(c.x, c.p), 4e-6f * std::fabs(v)) << c.code;
        // Scales: the width for x, each parameter's own size.
        const float width = c.p[0];
        for (int k = 0; k <= s.npar; ++k) {
            // The floor of 0.05 is needed for a parameter that is zero, as in the IKC case at x =
            // 7: the step becomes 2e-4, where a zero step would divide zero by zero.
            const double scale = k == 0 ? width : std::max(std::fabs(c.p[static_cast<std::size_t>(k - 1)]), 0.05f);
            const double fd = central(s, c.x, c.p, k, scale);
            // Keeps the tolerance above zero where the derivative vanishes. For GAU at x = 0 with
            // width 0.5 the value is 1.879, so unit is 3.76 and the slope may be off by 0.0038.
            const double unit = std::fabs(v) / scale;  // derivative size of a relative change
            EXPECT_NEAR(d[static_cast<std::size_t>(k)], fd, 1e-3 * (std::fabs(fd) + unit))
                << c.code << " x=" << c.x << " d/d" << (k == 0 ? std::string("x") : "par" + std::to_string(k));
        }
    }
}

TEST(PeakProfiles, ShortDerivativeArrayReceivesWhatFits) {
    std::array<float, 2> d{5.0f, 5.0f};
    float v = 0.0f;
    // The span covers only the first of two elements, so the second acts as a guard and must keep
    // its 5. The value and the entry that fits must equal those of the full call exactly.
    Pseudo_Voigt_Derivatives(0.2f, std::array<float, 2>{0.6f, 0.3f}, v, std::span<float>(d.data(), 1));
    std::array<float, 3> full{};
    float v2 = 0.0f;
    Pseudo_Voigt_Derivatives(0.2f, std::array<float, 2>{0.6f, 0.3f}, v2, full);
    EXPECT_EQ(d[0], full[0]);
    EXPECT_EQ(d[1], 5.0f);
    EXPECT_EQ(v, v2);
}

}  // namespace
