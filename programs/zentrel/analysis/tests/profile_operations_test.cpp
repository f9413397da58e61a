// Smoothing, sums, averages, differences, shifts and the efficiency correction on the
// pattern store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <limits>
#include <numbers>

#include "test_support/test_folder.h"
#include "test_support/text_files.h"
#include "zentrel/analysis/profile_operations.h"
#include "zentrel/zentrel_state.h"

namespace fs = std::filesystem;
using namespace zentrel;

namespace {

const fs::path data_dir = TEST_DATA_DIR;

// A store of profiles and a record of the boxes shown; a fresh working folder.
class Store_Test : public ::testing::Test, protected odx_test::Test_Folder {
protected:
    // Texts passed to Error_Box, oldest first. The tests read back() for the latest box and size()
    // to prove that a successful call showed none.
    std::vector<std::string> shown;
    void SetUp() override {
        Error_Box = [this](std::string_view t) { shown.emplace_back(t); };
        // The pattern store is global and outlives each test. A slot left over from an earlier
        // test would keep its has_sigma flag, which add() sets but does not clear.
        for (int i = 1; i <= 6; ++i) {
            Clear_Pattern(Store_Pattern[i]);
            Clear_Prf_Profile(Store_Profile[i]);
        }
        nperfiles = 0;
        enter("zentrel-ops-");
    }
    void TearDown() override {
        // The handler captures this fixture by pointer, so it has to be gone before the fixture is
        // destroyed.
        Error_Box = nullptr;
        leave();
    }
    // Fills the next slot and returns its number. Slots count from 1, so the first profile added
    // is Store_Pattern[1]. y must hold at least one value, because the extremes are read through
    // the iterators that min_element and max_element return. Without var the pattern carries no
    // sigma at all.
    int add(const std::string& name, const char* kind, std::vector<float> x, std::vector<float> y,
            std::vector<float> var = {}) {
        const int s = ++nperfiles;
        odx::Diffraction_Pattern& p = Store_Pattern[s];
        p.npts = int(x.size());
        p.x = std::move(x);
        p.y = std::move(y);
        if (!var.empty()) {
            p.sigma = std::move(var);
            p.has_sigma = true;
            // The values in var are variances, not standard deviations, which is why the tests
            // expect them to add directly and to scale with the square of a factor.
            p.sigma_is_variance = true;
        }
        // Taken from p.y, since y itself has been moved from by now.
        p.ymin = *std::min_element(p.y.begin(), p.y.end());
        p.ymax = *std::max_element(p.y.begin(), p.y.end());
        Store_Profile[s].file_name = name;
        Store_Profile[s].kind = kind;
        return s;
    }
};

TEST(Smoothing, FivePointFilterEqualsSavgolToSinglePrecision) {
    const auto rows = odx_test::table_rows((data_dir / "savgol5.txt").string());
    ASSERT_EQ(rows.size(), 400u);
    std::vector<float> y;
    for (const auto& r : rows) y.push_back(std::stof(r[1]));
    // The filter overwrites y, so the input is kept to check the ends against.
    const std::vector<float> raw = y;
    Smooth_Savitzky_Golay5(y);
    for (std::size_t i = 0; i < y.size(); ++i) {
        // Two points at each end lack a full window of five: 0, 1, 398 and 399 of the 400 here.
        // The test is written as i + 2 because size() - 2 would wrap around for a vector shorter
        // than two.
        if (i < 2 || i + 2 >= y.size()) {
            EXPECT_EQ(y[i], raw[i]) << i;  // the ends keep their values
            continue;
        }
        const double expected = std::stod(rows[i][2]);
        // The bound is relative, about 4.8e-7 of the expected value, so an expected value of 100
        // may be missed by about 4.8e-5.
        EXPECT_NEAR(y[i], expected, 4.0 * std::numeric_limits<float>::epsilon() * std::fabs(expected)) << i;
    }
}

// With four points no window of five fits and nothing changes. With five, only the middle one is
// replaced: its own weight is 17/35, so a lone 35 becomes 17. The flat profile must come back
// exactly, so the weights may not lose anything to rounding there.
TEST(Smoothing, ShortProfilesAndConstantsAreKept) {
    std::vector<float> four{1, 9, 2, 7};
    Smooth_Savitzky_Golay5(four);
    EXPECT_EQ(four, (std::vector<float>{1, 9, 2, 7}));
    std::vector<float> five{0, 0, 35, 0, 0};
    Smooth_Savitzky_Golay5(five);
    EXPECT_EQ(five, (std::vector<float>{0, 0, 17, 0, 0}));
    std::vector<float> flat(30, 42.0f);
    Smooth_Savitzky_Golay5(flat);
    for (float v : flat) EXPECT_EQ(v, 42.0f);
}

// The low-pass filter against its closed form: the M-point transform of the zero-padded
// profile weighted by max(0, 1 - (f w / 2M)^2), evaluated directly in double precision.
TEST(Smoothing, FourierFilterIsTheWeightedTransform) {
    struct Case {
        int n;
        float w;
    };
    for (const Case c : {Case{10, 3.0f}, Case{100, 20.0f}, Case{37, 1.0f}}) {
        SCOPED_TRACE(c.n);
        std::vector<float> y(static_cast<std::size_t>(c.n));
        // A slow sine plus a scattered whole number from 0 to 10, so that there is both a signal
        // to keep and noise to damp.
        for (int i = 0; i < c.n; ++i) y[i] = 50.0f + 30.0f * std::sin(0.4f * i) + float((i * 37) % 11);
        const std::vector<float> raw = y;
        Fourier_Filter(y, c.n, c.w);
        // Finds the transform length M as half the first power of two that reaches 2n + 2w. For n
        // = 10 and w = 3 the target is 26, so m = 32 and M = 16; for n = 100 and w = 20 it is 240,
        // giving M = 128. The padding keeps one end of the profile from wrapping into the other.
        int m = 2;
        while (m < int(2.0f * c.n + 2.0f * c.w)) m *= 2;
        const int M = m / 2;
        std::vector<std::complex<double>> Y(static_cast<std::size_t>(M));
        for (int f = 0; f < M; ++f)
            for (int k = 0; k < c.n; ++k) Y[f] += double(raw[k]) * std::polar(1.0, 2.0 * std::numbers::pi * f * k / M);
        // From the first frequency whose weight has practically vanished, all higher ones below M
        // / 2 are dropped. With M = 128 and w = 20, f = 12 still has a weight of 0.12, f = 13 gets
        // 0 and sets the flag. Frequency 0 is not weighted, so the sum over the padded profile is
        // kept.
        bool cut = false;
        for (int f = 1; f < M / 2; ++f) {
            double h = std::max(0.0, 1.0 - std::pow(f * c.w / (2.0 * M), 2));
            if (cut) h = 0.0;
            if (h / M <= 1e-8) cut = true;
            // A frequency and its mirror M - f need the same weight, or the transform back would
            // no longer be real.
            Y[f] *= h;
            Y[M - f] *= h;
        }
        // The middle frequency is its own mirror and is weighted once, outside the loop and apart
        // from the cut. Its factor is 0 for w = 3 and w = 20, and 0.75 for w = 1.
        Y[M / 2] *= std::max(0.0, 1.0 - 0.25 * c.w * c.w);
        // The end points are left out because the filter gives them their neighbours' values, as
        // checked below. The tolerance is 0.016 for data of up to 90.
        for (int j = 1; j < c.n - 1; ++j) {
            std::complex<double> s = 0.0;
            for (int f = 0; f < M; ++f) s += Y[f] * std::polar(1.0, -2.0 * std::numbers::pi * f * j / M);
            EXPECT_NEAR(y[j], s.real() / M, 2e-4 * 80.0) << j;
        }
        EXPECT_EQ(y[0], y[1]);
        EXPECT_EQ(y[c.n - 1], y[c.n - 2]);
    }
}

TEST_F(Store_Test, PolynomialSmoothingMakesANewProfileOrRefusesPrf) {
    add("a.dat", "DATA", {1, 2, 3, 4, 5}, {0, 0, 35, 0, 0});
    // The second flag asks for the result in a new slot: slot 2 receives it and slot 1 keeps its
    // 35.
    Smooth_Polynomial(false, true);
    ASSERT_EQ(nperfiles, 2);
    EXPECT_EQ(Store_Pattern[2].y, (std::vector<float>{0, 0, 17, 0, 0}));
    EXPECT_EQ(Store_Pattern[1].y[2], 35.0f);
    EXPECT_EQ(Store_Profile[2].file_name, "<smoothing>");
    EXPECT_TRUE(Kind_Is(2, "SMOO"));
    EXPECT_EQ(Store_Pattern[2].title, "Smoothing Fourier of a.dat");
    Store_Profile[1].kind = "PRF";
    Smooth_Polynomial(false, true);
    EXPECT_EQ(nperfiles, 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Operation not permitted over this profile type");
    // Here a PRF profile is passed over with a box naming it, where the call before refused the
    // operation as a whole.
    Smooth_Polynomial(true, false);
    EXPECT_EQ(shown.back(), "Profile a.dat\ris of PRF type. It will be ignored");
}

TEST_F(Store_Test, FourierSmoothingTakesDataAndSmoothedProfilesOnlyAndWritesTheEfficiency) {
    std::vector<float> x, y;
    for (int i = 0; i < 20; ++i) {
        x.push_back(float(i));
        // The sign changes at every point, the fastest variation the grid can hold, so a low-pass
        // filter should leave about 100 in the middle.
        y.push_back(100.0f + (i % 2 ? 10.0f : -10.0f));
    }
    add("a.dat", "DATA", x, y);
    add("b", "SUMM", x, y);
    // A width of 0 is refused before a profile is made: the count of 3 further down leaves room
    // for only one new slot.
    Smooth_Fourier(0, false, true, false);
    EXPECT_EQ(shown.back(), "Incorrect value of parameter ");
    // Now all profiles are taken and smoothed in place. The summed one is skipped and keeps its
    // 110.
    Smooth_Fourier(5, true, false, false);
    EXPECT_EQ(shown.back(), "Profile b\ris not of DATA type. It will be ignored");
    EXPECT_EQ(Store_Pattern[2].y[3], 110.0f);
    EXPECT_NEAR(Store_Pattern[1].y[10], 100.0f, 1.0f);
    // The source is slot 1 as already smoothed by the call before, so the ratio in the file is
    // slot 1 over slot 3. Each record holds the point number in 5 columns, a zero shift in 14,
    // then the ratio, which is why the number is read from column 19 on.
    Smooth_Fourier(5, false, true, true);
    ASSERT_EQ(nperfiles, 3);
    const auto eff = odx_test::file_lines("zentrel-2006.eff");
    ASSERT_EQ(eff.size(), 20u);
    EXPECT_EQ(eff[0].substr(0, 5), "    1");
    EXPECT_EQ(eff[19].substr(0, 19), "   20       0.00000");
    EXPECT_NEAR(std::stod(eff[4].substr(19)), Store_Pattern[1].y[4] / Store_Pattern[3].y[4], 1e-5);
}

TEST_F(Store_Test, SumAndAverageAreExactAndCombineTheVariances) {
    const std::vector<float> x{10.0f, 10.5f, 11.0f};
    add("a", "DATA", x, {3.0f, 0.1f, 1e7f}, {3.0f, 1.0f, 4.0f});
    add("b", "DATA", x, {6.0f, 0.2f, 1.0f}, {6.0f, 2.0f, 5.0f});
    add("c", "SMOO", x, {9.0f, 0.3f, 2.0f}, {9.0f, 3.0f, 6.0f});
    // Starts at a value other than 0 so that the check proves success resets it.
    int ierr = 5;
    std::string message;
    const int all[] = {1, 2, 3};
    Sum_Average_Profiles(0, all, ierr, message);
    ASSERT_EQ(ierr, 0) << message;
    const auto& s = Store_Pattern[4];
    // Added in slot order, in single precision.
    EXPECT_EQ(s.y[1], (0.2f + 0.1f) + 0.3f);
    EXPECT_EQ(s.y[2], (1.0f + 1e7f) + 2.0f);
    EXPECT_EQ(s.sigma, (std::vector<float>{18.0f, 6.0f, 15.0f}));
    EXPECT_EQ(s.ymax, s.y[2]);
    EXPECT_EQ(s.title, "Summation of profiles");
    EXPECT_EQ(Store_Profile[4].file_name, "<summation>");
    EXPECT_TRUE(Kind_Is(4, "SUMM"));
    Sum_Average_Profiles(1, all, ierr, message);
    ASSERT_EQ(ierr, 0);
    const auto& a = Store_Pattern[5];
    EXPECT_EQ(a.y[0], 18.0f / 3.0f);
    // Dividing a sum by 3 divides its variance by 9: 3 + 6 + 9 = 18 becomes 2, while the value 18
    // becomes 6.
    EXPECT_EQ(a.sigma[0], 18.0f / 9.0f);
    EXPECT_EQ(a.ymin, a.y[1]);
    EXPECT_TRUE(Kind_Is(5, "AVER"));
    EXPECT_EQ(Store_Profile[5].file_name, "<Average>");
    EXPECT_EQ(Store_Pattern[1].y[0], 3.0f);  // the inputs are untouched
}

TEST_F(Store_Test, SumRefusesWithTheFirstFailingCheck) {
    add("a", "DATA", {1.0f, 2.0f}, {1, 1});
    add("b", "DATA", {1.0f, 2.0f, 3.0f}, {1, 1, 1});
    // One float step away from 2 is already a different position.
    add("c", "DATA", {1.0f, std::nextafter(2.0f, 3.0f)}, {1, 1});
    add("p", "PRF", {1.0f, 2.0f}, {1, 1});
    struct Case {
        std::vector<int> slots;
        const char* message;
    };
    const Case cases[] = {
        {{}, "ERROR: No profile selected to make sum/average"},
        {{1}, "ERROR: Only one profile selected to make sum/average"},
        {{1, 2}, "ERROR: The X step size of selected profiles are not equal"},
        {{1, 3}, "ERROR: The points of selected profiles are at different positions "},
        {{1, 4}, "ERROR: No profile selected to make sum/average"},
    };
    for (const Case& c : cases) {
        int ierr = 0;
        std::string message;
        Sum_Average_Profiles(0, c.slots, ierr, message);
        EXPECT_EQ(ierr, -1);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(nperfiles, 4);
    }
}

TEST_F(Store_Test, DifferenceSubtractsAndAddsTheVariances) {
    add("first.dat", "DATA", {1, 2}, {10.0f, 0.3f}, {10.0f, 1.0f});
    add("second.dat", "SUMM", {1, 2}, {4.0f, 0.1f}, {4.0f, 2.0f});
    int ierr = 0;
    std::string message;
    Difference_Profiles(1, 2, ierr, message);
    ASSERT_EQ(ierr, 0) << message;
    EXPECT_EQ(Store_Pattern[3].y, (std::vector<float>{6.0f, 0.3f - 0.1f}));
    // Values subtract but variances add: 10 + 4 = 14 and 1 + 2 = 3.
    EXPECT_EQ(Store_Pattern[3].sigma, (std::vector<float>{14.0f, 3.0f}));
    EXPECT_EQ(Store_Pattern[3].title, "Difference of profiles: first.dat - second.dat");
    EXPECT_EQ(Store_Profile[3].file_name, "<difference>");
    EXPECT_TRUE(Kind_Is(3, "DIFF"));
    EXPECT_EQ(Store_Pattern[3].ymin, 0.3f - 0.1f);
    Difference_Profiles(1, 1, ierr, message);
    EXPECT_EQ(Store_Pattern[4].y, (std::vector<float>{0.0f, 0.0f}));

    // These land in slots 5, 6 and 7, after the two differences in 3 and 4. The table below relies
    // on those numbers, so another successful call above would shift them.
    add("m", "MONO", {1, 2}, {1, 1});
    add("c", "DATA", {1, 2, 3}, {1, 1, 1});
    add("d", "DATA", {1, std::nextafter(2.0f, 0.0f)}, {1, 1});
    const std::tuple<int, int, const char*> bad[] = {
        {5, 1, "Difference operation in PRF file is not permitted"},
        {1, 5, "Difference operation in PRF file is not permitted"},
        {1, 6, "Size of selected profiles must be the same"},
        {1, 7, "X arrays of each profiles are diferents"},
    };
    for (const auto& [a, b, text] : bad) {
        Difference_Profiles(a, b, ierr, message);
        EXPECT_EQ(ierr, -1);
        EXPECT_EQ(message, text);
    }
    EXPECT_EQ(nperfiles, 7);
}

TEST_F(Store_Test, ShiftAndMultiplyScaleTheVariancesAndKeepRunningTotals) {
    add("a", "DATA", {10.0f, 10.5f}, {100.0f, 50.0f}, {100.0f, 50.0f});
    add("b", "DATA", {1.0f, 2.0f}, {500.0f, 2000.0f});
    // SetUp does not reset these totals, so they are put back to no shift and a factor of 1 here.
    Profile_X_Shift.assign(Profile_X_Shift.size(), 0.0f);
    Profile_Y_Multiplier.assign(Profile_Y_Multiplier.size(), 1.0f);
    int ierr = 0;
    std::string message;
    const bool none[] = {false, false};
    const float s[] = {0.5f, 0.1f}, f[] = {2.0f, 4.0f};
    Apply_Shift_Multiply(none, s, f, ierr, message);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(message, "ERROR: No profile selected to multiply");
    const bool first[] = {true, false};
    Apply_Shift_Multiply(first, s, f, ierr, message);
    ASSERT_EQ(ierr, 0);
    const auto& p = Store_Pattern[1];
    EXPECT_EQ(p.x, (std::vector<float>{10.5f, 11.0f}));
    EXPECT_EQ(p.y, (std::vector<float>{200.0f, 100.0f}));
    // The variances take the square of the factor: 100 * 2 * 2 = 400.
    EXPECT_EQ(p.sigma, (std::vector<float>{400.0f, 200.0f}));
    EXPECT_EQ(p.ymin, 100.0f);
    EXPECT_EQ(p.ymax, 200.0f);
    // The totals are indexed by slot from 1, whereas the flags, shifts and factors passed in start
    // at 0 for slot 1.
    EXPECT_EQ(Profile_X_Shift[1], 0.5f);
    EXPECT_EQ(Profile_Y_Multiplier[1], 2.0f);
    // Each factor brings the present maximum to the target: 1000 / 200 = 5 after the doubling
    // above, and 1000 / 2000 = 0.5.
    const std::vector<float> norm = Normalising_Multipliers(1000.0f);
    EXPECT_EQ(norm, (std::vector<float>{5.0f, 0.5f}));
    Save_Shifts_Multipliers(2);
    const auto eff = odx_test::file_lines("zentrel-2006.eff");
    ASSERT_EQ(eff.size(), 2u);
    // The file holds the reciprocal of the multiplier, 1 / 2 = 0.5, in keeping with
    // Efficiency_Correction, which divides by what it reads.
    EXPECT_EQ(eff[0], "    1       0.50000       0.50000");
    EXPECT_EQ(eff[1], "    2       0.00000       1.00000");
}

TEST_F(Store_Test, EfficiencyCorrectionReadsIndexedRecordsUntilTheFirstBadOne) {
    add("a", "DATA", {1, 2, 3}, {10, 10, 10});
    add("b", "DATA", {5, 6}, {8, 8});
    {
        std::FILE* f = std::fopen("eff.eff", "w");
        // A record's number is a point index, applied to every profile: point 1 moves by 0.1 and
        // is divided by 2, so 10 becomes 5 in slot 1 and 8 becomes 4 in slot 2. The zero
        // efficiency in the second record ends the reading, and the remaining points stay.
        std::fputs("    1       0.10000       2.00000\n    2       0.00000       0.00000\n", f);
        std::fclose(f);
    }
    int ierr = 0;
    std::string message;
    Efficiency_Correction("eff.eff", ierr, message);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(Store_Pattern[1].y, (std::vector<float>{5, 10, 10}));
    EXPECT_EQ(Store_Pattern[2].y, (std::vector<float>{4, 8}));
    EXPECT_EQ(Store_Pattern[1].x[0], 1.1f);
    {
        std::FILE* f = std::fopen("table.xy", "w");
        // This line does not start with a whole-number index, so no point is corrected and the
        // values of the first correction remain.
        std::fputs("1.5 2.0 3.0\n", f);
        std::fclose(f);
    }
    Efficiency_Correction("table.xy", ierr, message);
    EXPECT_EQ(Store_Pattern[1].y, (std::vector<float>{5, 10, 10}));
    Efficiency_Correction("missing.eff", ierr, message);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(message, "ERROR opening the file missing.eff");
}

}  // namespace
