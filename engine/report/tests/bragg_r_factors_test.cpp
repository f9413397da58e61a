// Bragg R factors on a small two-theta pattern whose observed net counts are a known
// multiple of the calculated profile, so that the apportioned intensities are known.
#include "report/bragg_r_factors.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

#include "runtime/channels.h"
#include "state/phase_records.h"

namespace korvane {
namespace {

struct Fixture {
    std::vector<float> x, y, yc, bk;
    std::vector<int> kr;
    std::vector<float> slots = std::vector<float>(1800, 0.0f);
    std::vector<Excluded_Region> excluded;
    Bragg_Pattern pat;
    Bragg_Phase phase;

    // 21 points at 1, 2, ..., 21; net observed = ratio x calculated profile; every
    // point under a reflection.
    explicit Fixture(float ratio, float yobs_max = 10.0f) {
        for (int i = 1; i <= 21; ++i) {
            x.push_back(float(i));
            bk.push_back(5.0f);
            yc.push_back(3.0f);
            y.push_back(5.0f + ratio * 3.0f);
            kr.push_back(1);
        }
        slots[0] = 1.0f;  // scale
        pat.Grid = {true, 1.0f, 1.0f, x};
        pat.Y = y;
        pat.YC = yc;
        pat.BK = bk;
        pat.KR = kr;
        pat.MaxREFLX = 100;
        pat.Yobs_Max = yobs_max;
        phase.Npr = Npr_Gaussian;
        phase.Slots = slots;
    }
    void Refresh() {
        pat.Excluded = excluded;
        pat.KR = kr;
        phase.Slots = slots;
    }
};

Bragg_Reflection Peak(int phase, float pos, float ff = 100.0f) {
    Bragg_Reflection r;
    r.Phase = phase;
    r.h = 1;
    r.H = 2.0f;
    r.Position = pos;
    r.Intensity_Factor = 1.0f;
    r.FF = ff;
    return r;
}

TEST(BraggRFactors, ApportionedIntensities) {
    const double rf_double = 100.0 * (1.0 - 1.0 / std::sqrt(2.0));
    struct Row {
        const char* name;
        float ratio;
        float yobs_max;
        bool exclude;
        float position;
        float expect_rb, expect_rf, expect_ratio;
    };
    const std::vector<Row> rows{
        {"perfect_fit", 1.0f, 10.0f, false, 11.0f, 0.0f, 0.0f, 1.0f},
        // Observed twice the calculated: Io = 2 Ic, R_B = 100 Ic/(2 Ic), R_F = 100 (1 - 1/sqrt 2).
        {"observed_double", 2.0f, 10.0f, false, 11.0f, 50.0f, float(rf_double), 2.0f},
        // Calculated profile below 1e-6 of the highest count: the calculated share is taken as observed.
        {"below_floor", 2.0f, 1.0e7f, false, 11.0f, 0.0f, 0.0f, 1.0f},
        // A reflection in an excluded region adds nothing and keeps its intensity.
        {"excluded", 2.0f, 10.0f, true, 11.0f, 0.0f, 0.0f, 1.0f},
        // Outside the measured range: Io = Ic = 1e-8.
        {"outside_range", 2.0f, 10.0f, false, 100.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const Row& row : rows) {
        Fixture f(row.ratio, row.yobs_max);
        if (row.exclude) f.excluded.push_back({10.0f, 12.0f});
        f.Refresh();
        std::vector<Bragg_Reflection> refl{Peak(1, row.position), Peak(2, 11.0f, 7.0f)};
        Bragg_Phase_Result res;
        float bad_m = 0.0f;
        std::vector<Bragg_Reflection_Result> per;
        ASSERT_TRUE(Phase_Bragg_R_Factors(f.pat, f.phase, 1, refl, res, bad_m, &per)) << row.name;
        EXPECT_NEAR(res.R_Bragg, row.expect_rb, 1e-3) << row.name;
        EXPECT_NEAR(res.R_F, row.expect_rf, 1e-3) << row.name;
        EXPECT_FLOAT_EQ(refl[0].FF, 100.0f) << row.name << ": FF only moves for profile matching";
        EXPECT_FLOAT_EQ(refl[1].FF, 7.0f) << row.name;
        EXPECT_FALSE(per[1].Used) << row.name << ": reflection of another phase";
        EXPECT_EQ(per[0].Used, !row.exclude) << row.name;
        if (!row.exclude) { EXPECT_NEAR(per[0].Ratio, row.expect_ratio, 1e-5) << row.name; }
        if (row.name == std::string("observed_double")) { EXPECT_NEAR(per[0].Ic, 100.0f, 1.0f); }  // normalised peak
        if (row.name == std::string("outside_range")) {
            EXPECT_FLOAT_EQ(per[0].Io, 1.0e-8f);
            EXPECT_FLOAT_EQ(per[0].Ic, 1.0e-8f);
        }
    }
}

TEST(BraggRFactors, PointsWithoutReflectionsAreSkipped) {
    Fixture f(2.0f);
    for (std::size_t i = 0; i < f.kr.size(); i += 2) f.kr[i] = (i % 4 == 0) ? 0 : 100;
    f.Refresh();
    std::vector<Bragg_Reflection> refl{Peak(1, 11.0f)};
    Bragg_Phase_Result res;
    float bad_m = 0.0f;
    std::vector<Bragg_Reflection_Result> per;
    ASSERT_TRUE(Phase_Bragg_R_Factors(f.pat, f.phase, 1, refl, res, bad_m, &per));
    // Only the points at distance 1, 3, 5, ... from the peak remain: the unit-area Gaussian
    // of FWHM 2 is (2 sqrt(ln2/pi)/2) 2^(-d^2) there.
    const double g = std::sqrt(std::log(2.0) / M_PI);
    EXPECT_NEAR(per[0].Ic, 100.0 * 2 * g * (std::pow(2.0, -1) + std::pow(2.0, -9) + std::pow(2.0, -25)), 1e-3);
    EXPECT_NEAR(per[0].Ratio, 2.0f, 1e-5);
}

TEST(BraggRFactors, ProfileMatchingExtractsIntensitiesAndCopiesDoubletTwins) {
    Fixture f(2.0f);
    f.Refresh();
    f.phase.Jbt = -2;
    std::vector<Bragg_Reflection> refl{Peak(1, 9.0f), Peak(1, 13.0f, 40.0f), Peak(1, 9.5f, 60.0f)};
    refl[1].h = 2;
    refl[2].Wavelength = 2;  // second-wavelength twin of the first reflection
    Bragg_Phase_Result res;
    float bad_m = 0.0f;
    ASSERT_TRUE(Phase_Bragg_R_Factors(f.pat, f.phase, 1, refl, res, bad_m));
    EXPECT_NEAR(refl[0].FF, 200.0f, 1e-3);
    EXPECT_NEAR(refl[1].FF, 80.0f, 1e-3);
    EXPECT_NEAR(refl[2].FF, 200.0f, 1e-3);  // the twin takes the updated value
}

TEST(BraggRFactors, PearsonSevenExponentBelowLimitStops) {
    struct Row {
        float m;
        bool accepted;
    };
    for (const Row& row : {Row{0.6f, true}, Row{0.59f, false}, Row{2.45f, true}}) {
        Fixture f(2.0f);
        f.slots[16] = row.m;  // slot 17
        f.Refresh();
        f.phase.Npr = Npr_Pearson_VII;
        std::vector<Bragg_Reflection> refl{Peak(1, 11.0f)};
        Bragg_Phase_Result res;
        float bad_m = 0.0f;
        EXPECT_EQ(Phase_Bragg_R_Factors(f.pat, f.phase, 1, refl, res, bad_m), row.accepted) << row.m;
        if (!row.accepted) { EXPECT_FLOAT_EQ(bad_m, row.m); }
        if (row.accepted) { EXPECT_NEAR(res.R_Bragg, 50.0f, 0.5f) << row.m; }
    }
    EXPECT_EQ(Pearson_VII_Refusal_Lines(0.59f),
              (std::vector<std::string>{"", "", " => Unacceptable M value in calculating Pearson VII function  0.59",
                                        "", ""}));
}

TEST(BraggRFactors, ListingLines) {
    Bragg_Phase_Result r;
    r.R_Bragg = 50.0f;
    r.R_F = 29.2893f;
    EXPECT_EQ(Bragg_R_Factor_Lines(3, 0, r),
              (std::vector<std::string>{" => Phase:  3", " =>    Bragg R-factor:  50.0    ",
                                        " =>    RF-factor     :  29.3    "}));
    for (int jbt : {1, -5})
        EXPECT_EQ(Bragg_R_Factor_Lines(3, jbt, r),
                  (std::vector<std::string>{" => Phase:  3", " => Magnetic R-factor:  50.0    "}));
}

TEST(BraggRFactors, SplitProfileUsesTheRightWidthRightOfThePeak) {
    // Net observed twice the calculated left of (and at) the peak, three times right of it.
    struct Row {
        float right_fwhm;
        bool only_left;
    };
    for (const Row& row : {Row{0.01f, true}, Row{2.0f, false}}) {
        Fixture f(2.0f);
        for (std::size_t i = 11; i < f.y.size(); ++i) f.y[i] = 5.0f + 3.0f * 3.0f;  // x = 12 .. 21
        f.slots[16] = 0.5f;  // eta, slot 17
        f.Refresh();
        f.pat.Y = f.y;
        f.phase.Npr = Npr_Split_PV;
        std::vector<Bragg_Reflection> refl{Peak(1, 11.0f)};
        refl[0].HALFL = row.right_fwhm;
        Bragg_Phase_Result res;
        float bad_m = 0.0f;
        std::vector<Bragg_Reflection_Result> per;
        ASSERT_TRUE(Phase_Bragg_R_Factors(f.pat, f.phase, 1, refl, res, bad_m, &per));
        if (row.only_left) {
            EXPECT_NEAR(per[0].Ratio, 2.0f, 1e-5);
        } else {
            EXPECT_GT(per[0].Ratio, 2.1f);
            EXPECT_LT(per[0].Ratio, 2.9f);
        }
    }
}

TEST(BraggRFactors, TimeOfFlightExclusionWidensByTheTails) {
    // Window 8 x (0.5 + 2 ln2/alpha) = 12 on each side with alpha = beta = 2 ln2.
    struct Row {
        float widening;
        bool used;
    };
    for (const Row& row : {Row{1.0f, false}, Row{0.0f, true}}) {
        Fixture f(2.0f);
        f.excluded.push_back({5.0f, 6.0f});
        f.Refresh();
        f.pat.Uni = 1;
        f.pat.Excluded_Widening = row.widening;
        f.phase.Npr = Npr_TOF_BtB;
        std::vector<Bragg_Reflection> refl{Peak(1, 8.0f)};
        refl[0].H = 0.5f;
        refl[0].Alpha = refl[0].Beta = 1.3862944f;
        refl[0].d = 1.0f;
        Bragg_Phase_Result res;
        float bad_m = 0.0f;
        std::vector<Bragg_Reflection_Result> per;
        ASSERT_TRUE(Phase_Bragg_R_Factors(f.pat, f.phase, 1, refl, res, bad_m, &per));
        EXPECT_EQ(per[0].Used, row.used) << row.widening;
    }
}

TEST(BraggRFactors, PositionShiftsTakeTwoThetaToRadiansWith57_2958) {
    // Each shift is put where its term changes fastest, so that 57.29578 would move the
    // corrected position by several 1.0e-4 degrees, out of a region 2.0e-4 wide.
    struct Row {
        const char* term;
        float P, SySin, SyCos;
        bool cos_2theta;
    };
    for (const Row& row : {Row{"sin(2theta)", 180.0f, 1000.0f, 0.0f, false},
                           Row{"cos(2theta)", 90.0f, 0.0f, 1000.0f, true},
                           Row{"cos(theta)", 180.0f, 0.0f, 1000.0f, false}}) {
        const double tt = row.P / 57.2958;
        const double g = row.cos_2theta ? std::cos(tt) : std::cos(0.5 * tt);
        const double pc = 10.0 + row.SySin * std::sin(tt) + row.SyCos * g;
        for (const bool region : {false, true}) {
            Fixture f(2.0f);
            if (region) f.excluded.push_back({float(pc - 1.0e-4), float(pc + 1.0e-4)});
            f.Refresh();
            f.pat.Zero = 10.0f - row.P;
            f.pat.SySin = row.SySin;
            f.pat.SyCos = row.SyCos;
            f.pat.Cos_2Theta = row.cos_2theta;
            std::vector<Bragg_Reflection> refl{Peak(1, row.P)};
            Bragg_Phase_Result res;
            float bad_m = 0.0f;
            std::vector<Bragg_Reflection_Result> per;
            ASSERT_TRUE(Phase_Bragg_R_Factors(f.pat, f.phase, 1, refl, res, bad_m, &per));
            EXPECT_EQ(per[0].Used, !region) << row.term;
        }
    }
}

std::vector<std::string> Read_Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);) lines.push_back(s);
    return lines;
}

TEST(BraggRFactors, PatternPassRoutesPhasesAndStoresTheFactor) {
    Fixture f(2.0f);
    f.Refresh();
    const std::vector<Bragg_Phase> ph{f.phase, f.phase, f.phase};
    const std::vector<int> contribution{1, 1, 0}, irf{0, 4, 0};
    struct Row {
        int cry;
        std::vector<std::pair<int, int>> sx_calls;
        float r_bragg;
        std::vector<std::string> out;
    };
    const std::vector<Row> rows{
        {0, {{2, 2}}, 50.0f,
         {"", " => ---------> Pattern#  2", " => Phase:  1", " =>    Bragg R-factor:  50.0    ",
          " =>    RF-factor     :  29.3    "}},
        // Cry = 4: every phase goes to the integrated-intensity agreement, contributing or not.
        {4, {{2, 1}, {2, 2}, {2, 3}}, -1.0f, {"", " => ---------> Pattern#  2"}},
    };
    for (const Row& row : rows) {
        std::vector<Bragg_Reflection> refl{Peak(1, 11.0f), Peak(3, 11.0f)};
        std::vector<float> r_bragg(3, -1.0f);
        std::vector<std::pair<int, int>> calls;
        Phase_Records[0].Pattern[1].R_Bragg = -1.0f;
        ASSERT_TRUE(rt::open_write(86, "bragg.out").ok());
        Bragg_R_Factors(f.pat, 2, {ph, contribution, irf, row.cry}, refl, true, 86, r_bragg,
                        [&](int n, int p) { calls.emplace_back(n, p); });
        rt::close(86);
        EXPECT_EQ(calls, row.sx_calls) << row.cry;
        EXPECT_NEAR(r_bragg[0], row.r_bragg, 1e-3) << row.cry;
        EXPECT_NEAR(Phase_Records[0].Pattern[1].R_Bragg, row.r_bragg, 1e-3) << row.cry;
        EXPECT_FLOAT_EQ(r_bragg[2], -1.0f) << "phase 3 does not contribute";
        EXPECT_EQ(Read_Lines("bragg.out"), row.out) << row.cry;
    }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// The reflections' sums on several threads give the factors, the apportioned
// intensities and the updated working intensities of one thread, bit for bit: many
// overlapping axial-divergence peaks of profile matching, with doublet twins.
// Peaks below the asymmetry limit with all four asymmetry parameters zero (of either
// sign) give the sums of peaks above it, bit for bit; any one of them nonzero, however
// small against the others, corrects the profile.
TEST(BraggRFactors, ZeroAsymmetryGivesTheSymmetricSums) {
    struct Row {
        const char* name;
        float asy[4];  // Asy1..Asy4
        bool same;
    };
    const std::vector<Row> rows{
        {"all_zero", {0.0f, 0.0f, 0.0f, 0.0f}, true},
        {"negative_zeros", {-0.0f, 0.0f, -0.0f, -0.0f}, true},
        {"asy1", {0.01f, 0.0f, 0.0f, 0.0f}, false},
        {"asy2", {0.0f, 0.01f, 0.0f, 0.0f}, false},
        {"asy3", {0.0f, 0.0f, 0.01f, 0.0f}, false},
        {"asy4", {0.0f, 0.0f, 0.0f, 0.01f}, false},
    };
    const auto sums = [](const float* asy, float asylim, std::vector<Bragg_Reflection_Result>& per) {
        Fixture f(2.0f);
        for (std::size_t i = 0; i < f.yc.size(); ++i) f.yc[i] = 2.0f + 0.25f * float(i % 5);
        f.pat.YC = f.yc;
        f.slots[13] = asy[0];
        f.slots[34] = asy[1];
        f.slots[35] = asy[2];
        f.slots[36] = asy[3];
        f.Refresh();
        f.pat.AsyLim = asylim;
        // Peaks of the window's edge and the pattern's middle, one only half inside.
        std::vector<Bragg_Reflection> refl{Peak(1, 11.0f), Peak(1, 6.3f, 40.0f), Peak(1, 20.6f, 9.0f)};
        Bragg_Phase_Result res;
        float bad_m = 0.0f;
        EXPECT_TRUE(Phase_Bragg_R_Factors(f.pat, f.phase, 1, refl, res, bad_m, &per));
        return res;
    };
    std::vector<Bragg_Reflection_Result> symmetric;
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const Bragg_Phase_Result plain = sums(none, 0.0f, symmetric);
    ASSERT_GT(plain.R_Bragg, 0.1f);
    for (const Row& row : rows) {
        std::vector<Bragg_Reflection_Result> per;
        const Bragg_Phase_Result res = sums(row.asy, 160.0f, per);
        ASSERT_EQ(per.size(), symmetric.size());
        bool same = std::memcmp(&res.SIo, &plain.SIo, sizeof res.SIo) == 0 &&
                    std::memcmp(&res.SdI, &plain.SdI, sizeof res.SdI) == 0;
        for (std::size_t k = 0; k < per.size(); ++k)
            same = same && std::memcmp(&per[k].Io, &symmetric[k].Io, sizeof(float)) == 0 &&
                   std::memcmp(&per[k].Ic, &symmetric[k].Ic, sizeof(float)) == 0;
        EXPECT_EQ(same, row.same) << row.name;
    }
}

TEST(BraggRFactors, ThreadsGiveTheSumsOfOneThread) {
    const int npts = 600;
    std::vector<float> x, y, yc, bk;
    std::vector<int> kr;
    for (int i = 0; i < npts; ++i) {
        x.push_back(20.0f + 0.05f * i);
        bk.push_back(50.0f + 0.01f * i);
        yc.push_back(40.0f + 30.0f * std::sin(0.37f * i) * std::sin(0.37f * i));
        y.push_back(bk.back() + yc.back() * (1.0f + 0.2f * std::cos(0.11f * i)));
        kr.push_back(i % 97 == 0 ? 0 : 1);
    }
    std::vector<float> slots(1800, 0.0f);
    slots[0] = 0.5f;   // scale
    slots[40] = 0.02f;  // S_L
    slots[41] = 0.01f;  // D_L
    std::vector<Bragg_Reflection> refl;
    for (int k = 0; k < 120; ++k) {
        Bragg_Reflection r;
        r.Phase = 1;
        r.h = k / 2;
        r.Wavelength = 1 + k % 2;  // each second one the twin of the one before
        r.H = 0.12f + 0.001f * k;
        r.Position = 21.0f + 0.23f * k;
        r.Intensity_Factor = 1.5f;
        r.FF = 10.0f + k;
        r.GAM = 0.3f;
        refl.push_back(r);
    }
    Bragg_Pattern pat;
    pat.Grid = {true, 20.0f, 0.05f, x};
    pat.Y = y;
    pat.YC = yc;
    pat.BK = bk;
    pat.KR = kr;
    pat.MaxREFLX = 100;
    pat.Yobs_Max = 200.0f;
    pat.AsyLim = 160.0f;
    Bragg_Phase phase{Npr_TCH, -2, slots};
    std::vector<Bragg_Reflection> one = refl, many = refl;
    Bragg_Phase_Result r1, rn;
    std::vector<Bragg_Reflection_Result> p1, pn;
    float bad = 0.0f;
    pat.Threads = 1;
    ASSERT_TRUE(Phase_Bragg_R_Factors(pat, phase, 1, one, r1, bad, &p1));
    pat.Threads = 6;
    ASSERT_TRUE(Phase_Bragg_R_Factors(pat, phase, 1, many, rn, bad, &pn));
    EXPECT_GT(r1.R_Bragg, 0.1f);
    EXPECT_EQ(std::memcmp(&r1, &rn, sizeof r1), 0);
    for (std::size_t k = 0; k < refl.size(); ++k) {
        EXPECT_EQ(std::memcmp(&one[k].FF, &many[k].FF, sizeof(float)), 0) << k;
        EXPECT_EQ(std::memcmp(&p1[k].Io, &pn[k].Io, sizeof(float)), 0) << k;
        EXPECT_EQ(std::memcmp(&p1[k].Ic, &pn[k].Ic, sizeof(float)), 0) << k;
    }
    EXPECT_NE(one[2].FF, refl[2].FF);  // profile matching moved the working intensities
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A pattern of overlapping axial-divergence peaks (code 7, asymmetric, profile
// matching with doublet twins) whose points were calculated by the point routine with
// the store attached, as the cycle does.
struct Kept_Case {
    int npts = 600;
    std::vector<float> x, y, yc, bk, slots = std::vector<float>(1800, 0.0f);
    std::vector<int> kr;
    std::vector<Bragg_Reflection> refl;
    std::vector<Reflection_Profile> prof;
    std::vector<Point_Phase_Inputs> phases{1};
    Point_Pattern_Inputs point_pat;
    std::vector<Point_Call> calls;
    Bragg_Profile_Store store;
    Bragg_Pattern pat;

    Kept_Case() {
        slots[0] = 0.5f;     // scale
        slots[13] = 0.03f;   // Asy1
        slots[35] = -0.01f;  // Asy3
        slots[40] = 0.02f;   // S_L
        slots[41] = 0.01f;   // D_L
        for (int i = 0; i < npts; ++i) {
            x.push_back(20.0f + 0.05f * i);
            bk.push_back(50.0f + 0.01f * i);
            kr.push_back(i % 97 == 0 ? 0 : 1);
        }
        for (int k = 0; k < 120; ++k) {
            Bragg_Reflection r;
            r.Phase = 1;
            r.h = k / 2;
            r.Wavelength = 1 + k % 2;
            r.H = 0.12f + 0.001f * k;
            r.Position = 21.0f + 0.23f * k;
            r.Intensity_Factor = 1.5f;
            r.FF = 10.0f + k;
            r.GAM = 0.3f + 0.001f * k;
            r.SL_I = 0.001f * (k % 3);
            refl.push_back(r);
        }
        point_pat.AsyLim = 160.0f;
        point_pat.Wdt = 8.0f;
        point_pat.Refined = false;
        phases[0].Npr = Npr_TCH;
        phases[0].Par = slots.data();
        Reprofile();
        // Each point with the reflections within 7 widths of it (the window reaches 8:
        // an ordering made at other values leaves such points out).
        for (int i = 1; i <= npts; ++i) {
            int first = 0, last = 0;
            for (int k = 0; k < static_cast<int>(refl.size()); ++k) {
                if (std::fabs(x[i - 1] - refl[k].Position) > 7.0f * refl[k].H) continue;
                if (first == 0) first = k + 1;
                last = k + 1;
            }
            calls.push_back({i, first, last, x[i - 1]});
        }
        Calculate(calls);
        pat.Grid = {true, 20.0f, 0.05f, x};
        pat.Y = y;
        pat.YC = yc;
        pat.BK = bk;
        pat.KR = kr;
        pat.MaxREFLX = 100;
        pat.Yobs_Max = 200.0f;
        pat.AsyLim = 160.0f;
    }
    // The point routine's reflections from the listed ones.
    void Reprofile() {
        prof.assign(refl.size(), {});
        for (std::size_t k = 0; k < refl.size(); ++k) {
            Reflection_Profile& p = prof[k];
            p.Valid = true;
            p.Fwhm = refl[k].H;
            p.Two_Theta = refl[k].Position;
            p.Eta = refl[k].GAM;
            p.FF = refl[k].FF;
            p.Intensity_Factor = refl[k].Intensity_Factor;
            p.SL_I = refl[k].SL_I;
            p.Tan_Theta = std::tan(0.5f * p.Two_Theta / 57.29578f);
            p.Tan_2Theta = std::tan(p.Two_Theta / 57.29578f);
        }
    }
    // The points of calls through the point routine, the observed counts 1.3 times the
    // calculated net profile, varying.
    void Calculate(std::span<const Point_Call> c) {
        y.resize(static_cast<std::size_t>(npts));
        yc.resize(static_cast<std::size_t>(npts));
        store.Begin_Stretch(c, npts, point_pat, phases, prof);
        for (const Point_Call& pc : c) {
            Point_Pattern_Inputs in = point_pat;
            in.Profile_Values = store.Slots(pc.i);
            const float v = Calc_Yi_Point(pc.x, in, phases, prof, pc.first - 1, pc.last - 1,
                                          [](int) { return static_cast<const float*>(nullptr); }, 0, {});
            const std::size_t i0 = static_cast<std::size_t>(pc.i - 1);
            yc[i0] = v;
            y[i0] = bk[i0] + v * (1.3f + 0.2f * std::cos(0.11f * pc.i));
        }
    }
    struct Result {
        Bragg_Phase_Result sums;
        std::vector<Bragg_Reflection> refl;
        std::vector<Bragg_Reflection_Result> per;
    };
    // kept: the store's values taken; shapes: the store attached (the calculation's
    // shapes), else the peaks formed from the listed values.
    Result Run(bool kept, int threads = 1, bool shapes = true) {
        Result r;
        r.refl = refl;
        pat.Kept = shapes ? &store : nullptr;
        pat.Take_Kept = kept;
        pat.Threads = threads;
        float bad = 0.0f;
        EXPECT_TRUE(Phase_Bragg_R_Factors(pat, {Npr_TCH, -2, slots}, 1, r.refl, r.sums, bad, &r.per));
        return r;
    }
};

void expect_same_bits(const Kept_Case::Result& a, const Kept_Case::Result& b, const std::string& what) {
    for (double Bragg_Phase_Result::*m : {&Bragg_Phase_Result::SIo, &Bragg_Phase_Result::SFo, &Bragg_Phase_Result::SdI,
                                          &Bragg_Phase_Result::SdF})
        EXPECT_EQ(std::memcmp(&(a.sums.*m), &(b.sums.*m), sizeof(double)), 0) << what;
    EXPECT_EQ(std::memcmp(&a.sums.R_Bragg, &b.sums.R_Bragg, sizeof(float)), 0) << what;
    EXPECT_EQ(std::memcmp(&a.sums.R_F, &b.sums.R_F, sizeof(float)), 0) << what;
    ASSERT_EQ(a.refl.size(), b.refl.size());
    for (std::size_t k = 0; k < a.refl.size(); ++k) {
        EXPECT_EQ(std::memcmp(&a.refl[k].FF, &b.refl[k].FF, sizeof(float)), 0) << what << " reflection " << k;
        EXPECT_EQ(std::memcmp(&a.per[k].Io, &b.per[k].Io, sizeof(float)), 0) << what << " reflection " << k;
        EXPECT_EQ(std::memcmp(&a.per[k].Ic, &b.per[k].Ic, sizeof(float)), 0) << what << " reflection " << k;
    }
}

// The values kept from the point routine give the sums of the profiles evaluated again,
// bit for bit, on one thread and on several; only the points the ordering left out of a
// reflection's range are evaluated.
TEST(BraggRFactors, KeptProfileValuesGiveTheSumsOfTheProfilesEvaluatedAgain) {
    Kept_Case c;
    const Kept_Case::Result anew = c.Run(false);
    EXPECT_EQ(anew.sums.Kept_Values, 0);
    EXPECT_GT(anew.sums.R_Bragg, 1.0f);
    for (int threads : {1, 6}) {
        const Kept_Case::Result kept = c.Run(true, threads);
        expect_same_bits(anew, kept, "threads " + std::to_string(threads));
        EXPECT_EQ(kept.sums.Kept_Values + kept.sums.Evaluated_Values, anew.sums.Evaluated_Values);
        EXPECT_GT(kept.sums.Kept_Values, 5 * kept.sums.Evaluated_Values);
        EXPECT_GT(kept.sums.Evaluated_Values, 0) << "the points beyond 7 widths";
    }
    // A stored value is what the sums read.
    c.store.Point_Values[300][0] *= 2.0f;
    EXPECT_NE(c.Run(true).sums.SdI, anew.sums.SdI);
}

// Zero and shifts changed after the calculation (the cycle's shifts) leave the peaks
// where the calculation put them: the apportioning takes every kept value and gives the
// sums of the unchanged pattern; the peaks placed from the listed values move. A shape
// value changed after it (width, mixing, axial pair) refuses the kept values: those
// peaks are evaluated again, with the same sums.
TEST(BraggRFactors, ShiftsAfterTheCalculationLeaveItsPeaks) {
    struct Row {
        const char* name;
        void (*change)(Kept_Case&);
        bool shape;
    };
    const std::vector<Row> rows{
        {"zero", [](Kept_Case& c) { c.pat.Zero = 1.0e-3f; }, false},
        {"sin shift", [](Kept_Case& c) { c.pat.SySin = 1.0e-3f; }, false},
        {"cos shift", [](Kept_Case& c) { c.pat.SyCos = -1.0e-3f; }, false},
        {"phase zero", [](Kept_Case& c) { c.slots[94] = 1.0e-3f; }, false},
        {"axial S_L", [](Kept_Case& c) { c.slots[40] = 0.021f; }, true},
        {"axial D_L", [](Kept_Case& c) { c.slots[41] = 0.011f; }, true},
        {"mixing", [](Kept_Case& c) {
             for (Bragg_Reflection& r : c.refl) r.GAM = std::nextafter(r.GAM, 1.0f);
         }, true},
        {"width", [](Kept_Case& c) {
             for (Bragg_Reflection& r : c.refl) r.H = std::nextafter(r.H, 1.0f);
         }, true},
    };
    Kept_Case same;
    const Kept_Case::Result base = same.Run(true);
    for (const Row& row : rows) {
        Kept_Case c;
        row.change(c);
        const Kept_Case::Result anew = c.Run(false), kept = c.Run(true), listed = c.Run(false, 1, false);
        expect_same_bits(anew, kept, row.name);
        if (row.shape) {
            EXPECT_EQ(kept.sums.Kept_Values, 0) << row.name;
            EXPECT_NE(kept.sums.SdI, base.sums.SdI) << row.name;
        } else {
            expect_same_bits(base, kept, row.name);
            EXPECT_EQ(kept.sums.Kept_Values, base.sums.Kept_Values) << row.name;
            EXPECT_NE(listed.sums.SdI, base.sums.SdI) << row.name;
        }
    }
}

// A calculation of part of the points with a reflection of a new shape: the reflections
// it reached take its shapes, the others are formed from the listed values; a point's
// values made before its reflection's shape came back are not taken.
TEST(BraggRFactors, KeptProfileValuesOfAnEarlierStretchFollowTheReflectionsShape) {
    Kept_Case c;
    const std::size_t j = 60;
    c.refl[j].H *= 1.1f;
    c.Reprofile();
    // Only the points from the peak on: those before it keep the values of the old width.
    std::vector<Point_Call> part;
    for (const Point_Call& pc : c.calls)
        if (pc.x >= c.refl[j].Position && pc.x < c.refl[j].Position + 1.0f) part.push_back(pc);
    ASSERT_FALSE(part.empty());
    c.Calculate(part);
    const Kept_Case::Result anew = c.Run(false), kept = c.Run(true), listed = c.Run(false, 1, false);
    expect_same_bits(anew, kept, "new width");
    expect_same_bits(listed, kept, "new width, listed values");
    EXPECT_GT(kept.sums.Kept_Values, 0);
    EXPECT_GT(kept.sums.Evaluated_Values, 4 * kept.sums.Kept_Values) << "the reflections the part did not reach";
    // Back to the old width with the points from half a degree on calculated again:
    // the points just after the peak hold values of the new width, made before the
    // shape came back, and are not taken.
    c.refl[j].H /= 1.1f;
    c.Reprofile();
    std::vector<Point_Call> tail;
    for (const Point_Call& pc : part)
        if (pc.x >= c.refl[j].Position + 0.5f) tail.push_back(pc);
    ASSERT_FALSE(tail.empty());
    c.Calculate(tail);
    const Kept_Case::Result old_anew = c.Run(false), old_kept = c.Run(true);
    expect_same_bits(old_anew, old_kept, "old width again");
    expect_same_bits(c.Run(false, 1, false), old_kept, "old width again, listed values");
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Time of flight: overlapping back-to-back exponential peaks (code 9), some with a
// Lorentzian part and some without, calculated by the point routine with the store
// attached.
struct Tof_Kept_Case {
    int npts = 700;
    std::vector<float> x, y, yc, bk, slots = std::vector<float>(1800, 0.0f);
    std::vector<int> kr;
    std::vector<Bragg_Reflection> refl;
    std::vector<Tof_Reflection> tof;
    Tof_Inputs in;
    Bragg_Profile_Store store;
    Bragg_Pattern pat;

    Tof_Kept_Case() {
        in.Npr = Npr_TOF_BtB;
        in.Value[static_cast<int>(Tof_Par::Scale)] = 0.5f;
        in.Value[static_cast<int>(Tof_Par::Zero)] = 3.7f;
        in.Value[static_cast<int>(Tof_Par::Dtt2)] = -0.31f;
        slots[0] = 0.5f;
        for (int i = 0; i < npts; ++i) {
            x.push_back(9000.0f + 4.0f * i);
            bk.push_back(20.0f + 0.001f * i);
            kr.push_back(i % 89 == 0 ? 0 : 1);
        }
        for (int k = 0; k < 40; ++k) {
            Tof_Reflection t;
            t.Valid = true;
            t.T0 = 9100.0f + 63.0f * k;
            t.D = 1.0f + 0.013f * k;
            t.Alpha = 0.08f + 0.001f * k;
            t.Beta = 0.03f + 0.0005f * k;
            t.Fwhm = 9.0f + 0.05f * k;
            t.Sigma2 = t.Fwhm * t.Fwhm / 5.545f;
            t.Gamma = k % 3 == 0 ? 0.0f : 2.0f + 0.01f * k;
            t.Eta = t.Gamma > 0.0f ? 0.2f + 0.002f * k : 0.0f;
            t.FF = 10.0f + k;
            t.Intensity_Factor = 1.5f;
            tof.push_back(t);
            Bragg_Reflection r;
            r.Phase = 1;
            r.h = k;
            r.H = t.Fwhm;
            r.Position = t.T0;
            r.d = t.D;
            r.Alpha = t.Alpha;
            r.Beta = t.Beta;
            r.GAM = t.Eta;
            r.Intensity_Factor = t.Intensity_Factor;
            r.FF = t.FF;
            refl.push_back(r);
        }
        // Each point with the reflections within 500 of it (beyond the window's tails).
        std::vector<Point_Call> calls;
        for (int i = 1; i <= npts; ++i) {
            int first = 0, last = 0;
            for (int k = 0; k < static_cast<int>(tof.size()); ++k) {
                if (std::fabs(x[i - 1] - tof[k].T0) > 500.0f) continue;
                if (first == 0) first = k + 1;
                last = k + 1;
            }
            calls.push_back({i, first, last, x[i - 1]});
        }
        y.resize(static_cast<std::size_t>(npts));
        yc.resize(static_cast<std::size_t>(npts));
        store.Begin_Stretch(calls, npts, static_cast<int>(tof.size()),
                            [&](int j, Peak_Shape_Key& key) { return Tof_Peak_Shape(in, tof[static_cast<std::size_t>(j)], key); });
        for (const Point_Call& pc : calls) {
            float* values = store.Slots(pc.i);
            float v = 0.0f;
            for (int j = pc.first - 1; pc.first > 0 && j <= pc.last - 1; ++j)
                v += Add_Yi_Point_TOF(pc.x, in, tof[static_cast<std::size_t>(j)], nullptr, {}, 0, {},
                                      values ? values + (j - (pc.first - 1)) : nullptr);
            const std::size_t i0 = static_cast<std::size_t>(pc.i - 1);
            yc[i0] = v;
            y[i0] = bk[i0] + v * (1.2f + 0.3f * std::sin(0.07f * pc.i));
        }
        pat.Grid = {true, 9000.0f, 4.0f, x};
        pat.Y = y;
        pat.YC = yc;
        pat.BK = bk;
        pat.KR = kr;
        pat.MaxREFLX = 100;
        pat.Yobs_Max = 500.0f;
        pat.Uni = 1;
    }
    Kept_Case::Result Run(bool kept, int threads = 1, bool shapes = true) {
        Kept_Case::Result r;
        r.refl = refl;
        pat.Kept = shapes ? &store : nullptr;
        pat.Take_Kept = kept;
        pat.Threads = threads;
        float bad = 0.0f;
        EXPECT_TRUE(Phase_Bragg_R_Factors(pat, {Npr_TOF_BtB, 0, slots}, 1, r.refl, r.sums, bad, &r.per));
        return r;
    }
};

// The values the time-of-flight points kept give the sums of the peaks evaluated again
// from the points' shapes, bit for bit, whatever Lorentzian switch the last point call
// left behind; the positions are those of the points (zero and d^2 term of the inputs).
TEST(BraggRFactors, TimeOfFlightKeptProfileValuesGiveTheSumsOfThePeaksEvaluatedAgain) {
    const bool was = odx::TOF_Lorentzian_On;
    Tof_Kept_Case c;
    Kept_Case::Result anew;
    for (bool lorentzian : {false, true}) {
        odx::TOF_Lorentzian_On = lorentzian;
        const Kept_Case::Result a = c.Run(false);
        EXPECT_EQ(a.sums.Kept_Values, 0);
        EXPECT_GT(a.sums.R_Bragg, 1.0f);
        if (lorentzian) expect_same_bits(anew, a, "the switch left behind");
        anew = a;
        for (int threads : {1, 6}) {
            const Kept_Case::Result kept = c.Run(true, threads);
            expect_same_bits(anew, kept, "threads " + std::to_string(threads));
            EXPECT_EQ(kept.sums.Kept_Values + kept.sums.Evaluated_Values, anew.sums.Evaluated_Values);
            EXPECT_GT(kept.sums.Kept_Values, 0);
            EXPECT_EQ(kept.sums.Evaluated_Values, 0) << "every point within the window is in the reflections' ranges";
        }
    }
    odx::TOF_Lorentzian_On = was;
    // A stored value is what the sums read.
    for (float& v : c.store.Point_Values[300]) v *= 2.0f;
    EXPECT_NE(c.Run(true).sums.SdI, anew.sums.SdI);
}

}  // namespace
}  // namespace korvane

// A store that takes each stretch's last layout again keeps what a store laying every
// stretch out anew keeps: the same kept points, first reflections, counts and values, and
// the same shapes, over calculations that repeat, reorder one stretch, move the ends of
// one stretch's ranges, cover another range of points, hold points without reflections
// (others in one stretch) and points off the pattern.
TEST(BraggRFactors, StretchLayoutsTakenAgainKeepWhatFreshLayoutsKeep) {
    constexpr int npts = 300, nref = 40;
    using Calc = std::vector<std::vector<korvane::Point_Call>>;
    // Stretches of the points lo..hi (stride 100), point i reaching reflections
    // i / 8 + shift .. i / 8 + shift + 3 (none every 37th point).
    auto calculation = [](int lo, int hi, int shift, int shifted_stretch, int none_every = 37) {
        Calc c;
        for (int s = lo; s <= hi; s += 100) {
            std::vector<korvane::Point_Call> st;
            for (int i = s; i <= std::min(hi, s + 99); ++i) {
                const int sh = static_cast<int>(c.size()) == shifted_stretch ? shift : 0;
                const int none = static_cast<int>(c.size()) == shifted_stretch ? none_every : 37;
                const int first = i % none == 0 ? 0 : std::min(i / 8 + 1 + sh, nref - 3);
                st.push_back({i, first, first == 0 ? 0 : first + 3, 0.1f * static_cast<float>(i)});
            }
            if (s == lo) st.push_back({npts + 5, 1, 2, 0.0f});  // off the pattern
            c.push_back(st);
        }
        return c;
    };
    const Calc plain = calculation(1, npts, 0, -1);
    const std::vector<Calc> run = {plain, plain, calculation(1, npts, 2, 1), plain, calculation(51, 250, 1, 1),
                                   plain, plain, calculation(1, npts, 1, 0), calculation(1, npts, 1, 0), plain,
                                   calculation(1, npts, 0, 2, 29), plain, calculation(1, npts, 3, 2), plain};
    korvane::Bragg_Profile_Store taken, fresh;
    int calc_no = 0;
    for (const Calc& c : run) {
        ++calc_no;
        for (const auto& st : c) {
            SCOPED_TRACE(testing::Message() << "calculation " << calc_no << " from point " << st.front().i);
            auto shape = [&](int j, korvane::Peak_Shape_Key& key) {
                key.Bits[0] = static_cast<std::uint32_t>(j + (calc_no == 3 && j > 20 ? 1000 : 0));
                return j % 11 != 5;
            };
            fresh.Layouts.clear();
            taken.Begin_Stretch(st, npts, nref, shape);
            fresh.Begin_Stretch(st, npts, nref, shape);
            // The point routine's values: the peaks that reach the point.
            for (const korvane::Point_Call& pc : st) {
                float* a = taken.Slots(pc.i);
                float* b = fresh.Slots(pc.i);
                ASSERT_EQ(a == nullptr, b == nullptr) << "point " << pc.i;
                if (a == nullptr) continue;
                for (int q = 0; q <= pc.last - pc.first; ++q)
                    if ((pc.i + q + calc_no) % 3 != 0) a[q] = b[q] = static_cast<float>(calc_no * 1000 + pc.i) + 0.25f * q;
            }
        }
        ASSERT_EQ(taken.Point_Epoch, fresh.Point_Epoch);
        for (int i = 0; i < npts; ++i) {
            SCOPED_TRACE(testing::Message() << "calculation " << calc_no << " point " << i + 1);
            if (taken.Point_Epoch[i] == 0) continue;
            ASSERT_EQ(taken.Point_First[i], fresh.Point_First[i]);
            ASSERT_EQ(taken.Point_Count[i], fresh.Point_Count[i]);
            ASSERT_EQ(0, std::memcmp(taken.Point_Values[i].data(), fresh.Point_Values[i].data(),
                                     sizeof(float) * static_cast<std::size_t>(taken.Point_Count[i])));
        }
        for (int j = 0; j < nref; ++j) {
            const korvane::Peak_Shape_Key* a = taken.Calculated_Shape(j);
            const korvane::Peak_Shape_Key* b = fresh.Calculated_Shape(j);
            ASSERT_EQ(a == nullptr, b == nullptr) << "reflection " << j;
            if (a) {
                EXPECT_EQ(*a, *b);
            }
        }
    }
}

// A stretch begun again clears its points' rows, unless the caller declared that it gave
// none of them out since (the plain pattern's reflections keep their values elsewhere):
// then the rows stay as cleared, and the points' rows are still given for this stretch.
TEST(BraggRFactors, AStretchBegunAgainClearsItsRowsUnlessLeftUntouched) {
    const int npts = 6, nref = 4;
    const std::vector<korvane::Point_Call> calls = {{2, 1, 2, 0.1f}, {3, 1, 3, 0.2f}, {4, 2, 4, 0.3f}};
    auto shape = [](int j, korvane::Peak_Shape_Key& key) {
        key.Bits[0] = static_cast<std::uint32_t>(j);
        return true;
    };
    korvane::Bragg_Profile_Store store;
    const auto rows_cleared = [&] {
        for (const korvane::Point_Call& c : calls) {
            const float* row = store.Slots(c.i);
            if (row == nullptr) return false;
            for (int q = 0; q <= c.last - c.first; ++q)
                if (!std::isnan(row[q])) return false;
        }
        return true;
    };
    store.Begin_Stretch(calls, npts, nref, shape);
    ASSERT_TRUE(rows_cleared());
    store.Slots(3)[1] = 2.5f;
    store.Begin_Stretch(calls, npts, nref, shape);  // the same layout: cleared again
    EXPECT_TRUE(rows_cleared());
    store.Rows_Left_Untouched();
    store.Begin_Stretch(calls, npts, nref, shape);  // kept as cleared, given again
    EXPECT_TRUE(rows_cleared());
    store.Slots(4)[0] = 1.5f;                        // given out, not declared: cleared
    store.Begin_Stretch(calls, npts, nref, shape);
    EXPECT_TRUE(rows_cleared());
    // A declaration holds for one beginning only.
    store.Rows_Left_Untouched();
    store.Begin_Stretch(calls, npts, nref, shape);
    store.Slots(2)[1] = 0.5f;
    store.Begin_Stretch(calls, npts, nref, shape);
    EXPECT_TRUE(rows_cleared());
}

namespace korvane {
namespace {

// Every phase of a pattern's pass gives the sums, factors and working intensities of that
// phase summed alone, bit for bit: two phases of different shapes over one pattern whose
// points differ in width, net counts and calculated counts, some under no reflection and
// some below the floor that apportions the observed counts; the first phase of profile
// matching, so that its pass changes its intensities before the second is summed.
TEST(BraggRFactors, EachPhaseOfAPatternPassIsThatPhaseSummedAlone) {
    std::vector<float> x, y, yc, bk;
    std::vector<int> kr;
    for (int i = 0; i < 120; ++i) {
        x.push_back(10.0f + 0.05f * float(i) + 0.0004f * float(i * i));  // uneven steps
        bk.push_back(20.0f + 0.1f * float(i % 7));
        yc.push_back(i % 11 == 3 ? 1.0e-9f : 40.0f + 30.0f * std::sin(0.3f * float(i)));
        y.push_back(bk.back() + 55.0f + 25.0f * std::cos(0.21f * float(i)));
        kr.push_back(i % 13 == 5 ? 0 : (i % 17 == 2 ? 900 : 1));
    }
    std::vector<float> slots1(1800, 0.0f), slots2(1800, 0.0f);
    slots1[0] = 1.5f;
    slots2[0] = 0.7f;
    slots2[16] = 0.4f;  // mixing of the pseudo-Voigt
    Bragg_Pattern pat;
    pat.Grid = {false, 0.0f, 0.0f, x};
    pat.Y = y;
    pat.YC = yc;
    pat.BK = bk;
    pat.KR = kr;
    pat.MaxREFLX = 900;
    pat.Yobs_Max = 4.0e7f;  // a floor of 40 counts: some points above, some below
    const std::vector<Bragg_Phase> phases{{Npr_Gaussian, 2, slots1}, {Npr_Pseudo_Voigt, 0, slots2}};
    std::vector<Bragg_Reflection> refl;
    for (int j = 0; j < 14; ++j) {
        Bragg_Reflection r = Peak(1 + j % 2, 11.0f + 0.9f * float(j), 50.0f + 7.0f * float(j));
        r.H = 0.3f + 0.05f * float(j % 4);
        r.h = j;
        refl.push_back(r);
    }
    std::vector<Bragg_Reflection> alone = refl;
    std::vector<Bragg_Phase_Result> each(2);
    for (int p = 1; p <= 2; ++p) {
        float bad_m = 0.0f;
        ASSERT_TRUE(Phase_Bragg_R_Factors(pat, phases[std::size_t(p - 1)], p, alone, each[std::size_t(p - 1)], bad_m));
    }
    std::vector<float> r_bragg(2, -1.0f);
    std::vector<Bragg_Phase_Result> pass(2);
    const std::vector<int> contribution{1, 1}, irf{0, 0};
    Bragg_R_Factors(pat, 1, {phases, contribution, irf, 0}, refl, false, -1, r_bragg, nullptr, pass);
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    for (std::size_t p = 0; p < 2; ++p) {
        EXPECT_GT(each[p].SIo, 0.0) << p;
        EXPECT_EQ(bits(pass[p].SIo), bits(each[p].SIo)) << p;
        EXPECT_EQ(bits(pass[p].SFo), bits(each[p].SFo)) << p;
        EXPECT_EQ(bits(pass[p].SdI), bits(each[p].SdI)) << p;
        EXPECT_EQ(bits(pass[p].SdF), bits(each[p].SdF)) << p;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(r_bragg[p]), std::bit_cast<std::uint32_t>(each[p].R_Bragg)) << p;
    }
    bool changed = false;
    for (std::size_t k = 0; k < refl.size(); ++k) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(refl[k].FF), std::bit_cast<std::uint32_t>(alone[k].FF)) << k;
        changed = changed || refl[k].FF != 50.0f + 7.0f * float(k);
    }
    EXPECT_TRUE(changed) << "the profile-matching phase updates its intensities";
}

}  // namespace
}  // namespace korvane
