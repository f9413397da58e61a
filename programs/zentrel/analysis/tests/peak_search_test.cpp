// The automatic background and peak search, the derivative peak finder and the commands
// that fill the picked tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "math/cubic_splines.h"
#include "patterns/diffraction_pattern.h"
#include "test_support/test_folder.h"
#include "test_support/text_files.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/analysis/peak_search.h"
#include "zentrel/zentrel_state.h"

namespace fs = std::filesystem;
using namespace zentrel;

namespace {

class Search_Test : public ::testing::Test, protected odx_test::Test_Folder {
protected:
    void SetUp() override {
        enter("zentrel-search-");
        Auto_Search_Parameters = Auto_Search_Parameters_Type{};
        Reset_Peak_Fit_State();
        Plot_Fit_Picks = Plot_Fit_Picks_Type{};
    }
    void TearDown() override {
        leave();
    }
};

// Gaussian peaks (position, height, FWHM) on a sloping background, 2theta 10..60.
odx::Diffraction_Pattern pattern(const std::vector<std::array<float, 3>>& peaks, float step = 0.02f) {
    odx::Diffraction_Pattern p;
    for (float x = 10.0f; x <= 60.0f; x += step) {
        float y = 200.0f - 1.0f * (x - 10.0f);
        for (const auto& k : peaks) {
            const float u = (x - k[0]) / k[2];
            y += k[1] * std::exp(-4.0f * std::log(2.0f) * u * u);
        }
        p.x.push_back(x);
        p.y.push_back(y);
    }
    p.npts = int(p.x.size());
    p.sigma = p.y;
    p.has_sigma = true;
    p.step = step;
    p.file_name = "synth.dat";
    p.instrument_text = " 10  - XYSIGMA";
    p.scattering_variable = "2theta";
    return p;
}

TEST_F(Search_Test, FindsThePeaksAboveTheBackgroundAndWritesPeakAps) {
    const auto p = pattern({{15.0f, 1000.0f, 0.15f}, {27.3f, 400.0f, 0.2f}, {41.0f, 2500.0f, 0.25f},
                            {52.6f, 150.0f, 0.3f}});
    Search_Result r;
    Peak_Background_Search(p, 10.0f, 60.0f, " ", r);
    ASSERT_FALSE(Search_Error) << Search_Message;
    ASSERT_EQ(r.count, 4);
    const float where[4] = {15.0f, 27.3f, 41.0f, 52.6f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(r.x[i], where[i], 0.01f);
        EXPECT_NEAR(r.bkg[i], 200.0f - (where[i] - 10.0f), 3.0f);
        EXPECT_GT(r.y[i], r.bkg[i]);
    }
    const auto lines = odx_test::file_lines("peak.aps");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "! Data file: synth.dat");
    EXPECT_EQ(lines[1], "! Format:     10  - XYSIGMA");
    EXPECT_EQ(lines[2], "! peak_position   peak_intensity   background");
    EXPECT_EQ(lines[3].size(), 45u);
}

TEST_F(Search_Test, BackgroundModeReturnsThreePointMeansAndWritesBackgroundXy) {
    const auto p = pattern({{30.0f, 800.0f, 0.2f}});
    Search_Result r;
    Peak_Background_Search(p, 10.0f, 60.0f, "background", r);
    ASSERT_FALSE(Search_Error) << Search_Message;
    ASSERT_GE(r.count, 10);
    EXPECT_TRUE(r.bkg.empty());
    for (int i = 0; i < r.count; ++i) {
        EXPECT_NEAR(r.y[i], 200.0f - (r.x[i] - 10.0f), 0.5f) << r.x[i];
        EXPECT_GT(std::fabs(r.x[i] - 30.0f), 0.3f);
    }
    const auto lines = odx_test::file_lines("background.xy");
    ASSERT_EQ(int(lines.size()), 3 + r.count);
    EXPECT_EQ(lines[2], "! position      background_value");
}

TEST_F(Search_Test, FailuresOfTheSearch) {
    const auto p = pattern({{30.0f, 800.0f, 0.2f}});
    Search_Result r;
    const char* too_few = " The number of determined background points is too low, peak search impossible!";
    Peak_Background_Search(p, 30.0f, 30.05f, " ", r);  // three points
    EXPECT_TRUE(Search_Error);
    EXPECT_EQ(Search_Message, std::string(too_few).substr(0, 120));
    Peak_Background_Search(p, 5.0f, 8.0f, " ", r);  // starts at point 1, whose x is above xmax
    EXPECT_TRUE(Search_Error);
    EXPECT_EQ(Search_Message, std::string(too_few).substr(0, 120));
    // A decaying background without a peak.
    auto flat = pattern({});
    for (int i = 0; i < flat.npts; ++i) flat.y[i] = 200.0f + 500.0f * std::exp(-(flat.x[i] - 10.0f) / 10.0f);
    Peak_Background_Search(flat, 10.0f, 60.0f, " ", r);
    EXPECT_TRUE(Search_Error);
    EXPECT_EQ(Search_Message, " ! No peak detected ! ");
    // A later search that works reports no error.
    Peak_Background_Search(p, 10.0f, 60.0f, " ", r);
    EXPECT_FALSE(Search_Error);
    EXPECT_EQ(r.count, 1);
}

// The slopes of the fine grid are those of the spline through all its 2n - 1 points, the
// last slope too: its half step beyond xf(m) lies in the interval up to the window's last
// point, not on the previous interval's cubic carried past its end.
TEST_F(Search_Test, FineGridSlopesFollowTheWholeFineSplineUpToItsLastPoint) {
    Auto_Search_Parameters.Iterations = 0;  // the slopes as the spline gives them
    const int n = 12;
    for (int shape = 0; shape < 3; ++shape) {
        std::vector<float> X(n), Y(n);
        for (int i = 0; i < n; ++i) {
            X[i] = 10.0f + 0.1f * float(i);
            Y[i] = shape == 2 ? 100.0f + 50.0f * std::sin(float(i)) : 100.0f;
        }
        if (shape <= 1) Y[n - 1] = 200.0f;  // a step on the last point
        if (shape == 1) Y[n - 2] = 150.0f;  // a ramp over the last two
        Fine_Grid g;
        std::vector<float> d2y, dy;
        Fine_Grid_Slopes(X, Y, n, g, d2y, dy);
        const int nf = 2 * n - 1, m = 2 * n - 2;
        ASSERT_EQ(int(g.xf.size()), nf);
        ASSERT_EQ(int(dy.size()), m);
        EXPECT_FLOAT_EQ(g.xf[nf - 1], X[n - 1]);
        EXPECT_FLOAT_EQ(g.yf[nf - 1], Y[n - 1]);
        for (int k = 0; k < m; ++k) {
            const float s = g.xf[k + 1] - g.xf[k];
            float lo = 0.0f, hi = 0.0f;
            odx::Spline_Evaluate(g.xf, g.yf, d2y, nf, g.xf[k] - s / 2.0f, lo);
            odx::Spline_Evaluate(g.xf, g.yf, d2y, nf, g.xf[k] + s / 2.0f, hi);
            EXPECT_NEAR(dy[k], (hi - lo) / s, 1.0e-4f * std::fabs((hi - lo) / s) + 1.0e-3f)
                << "shape " << shape << " point " << k + 1;
        }
    }
}

TEST_F(Search_Test, CopperDoubletsLoseTheirAlphaTwoPeak) {
    // K-alpha2 at the position of the wavelength ratio 1.0025, half the height.
    const float p1 = 30.0f;
    const float p2 = 2.0f * float(std::asin(1.0025 * std::sin(p1 / 2.0 * M_PI / 180.0)) * 180.0 / M_PI);
    const auto p = pattern({{p1, 1000.0f, 0.05f}, {p2, 500.0f, 0.05f}}, 0.005f);
    Search_Result r;
    Peak_Background_Search(p, 25.0f, 35.0f, " ", r);
    ASSERT_FALSE(Search_Error) << Search_Message;
    ASSERT_EQ(r.count, 2);
    Auto_Search_Parameters.Peak_Type = 2;
    Peak_Background_Search(p, 25.0f, 35.0f, " ", r);
    ASSERT_EQ(r.count, 1);
    EXPECT_NEAR(r.x[0], p1, 0.005f);
}

// The steps of the search on the peak lists, each on its own: the K-alpha2 companion at
// the copper ratio with half the net height goes, and only for a doublet peak type; the
// height filter drops a peak without background and one that its fine curve does not
// carry above the threshold.
TEST_F(Search_Test, DoubletAndHeightStepsWorkOnThePeakLists) {
    struct Case {
        int peak_type;
        float second_position, second_height;
        std::size_t kept;
    };
    const Case cases[] = {
        {2, 30.077f, 150.0f, 1},  // sine ratio 1.00250, net heights 100 and 50
        {1, 30.077f, 150.0f, 2},  // single peaks: nothing is a doublet
        {2, 30.077f, 180.0f, 2},  // net-height ratio 0.8
        {2, 30.300f, 150.0f, 2},  // another ratio of sines
        {3, 30.185f, 150.0f, 1},  // molybdenum ratio 1.006
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peak_type);
        Auto_Search_Parameters.Peak_Type = c.peak_type;
        Peak_Position = {30.0f, c.second_position};
        Peak_Intensity = {200.0f, c.second_height};
        Peak_Background = {100.0f, 100.0f};
        Remove_Doublet_Peaks();
        ASSERT_EQ(Peak_Position.size(), c.kept);
        EXPECT_EQ(Peak_Position[0], 30.0f);
        EXPECT_EQ(Peak_Background.size(), c.kept);
    }

    // Fine grid 1..20 of step 1 with intensity 100, and 200 on the points 8 to 12.
    std::vector<float> xf, yf;
    for (int k = 1; k <= 20; ++k) {
        xf.push_back(float(k));
        yf.push_back(k >= 8 && k <= 12 ? 200.0f : 100.0f);
    }
    Auto_Search_Parameters.peak_threshold = 0.5f;
    Peak_Position = {10.5f, 11.5f, 15.0f, 16.0f};
    Peak_Intensity = {200.0f, 200.0f, 100.0f, 100.0f};
    Peak_Background = {100.0f, -1.0f, 60.0f, 70.0f};
    Filter_Peaks_By_Height(xf, yf, 19);
    // 10.5: points 8..12 all above 150; 11.5: no background; 15 and 16: 100 > 90 but not
    // above 105.
    ASSERT_EQ(Peak_Position.size(), 2u);
    EXPECT_EQ(Peak_Position[0], 10.5f);
    EXPECT_EQ(Peak_Position[1], 15.0f);
    EXPECT_EQ(Peak_Background[1], 60.0f);
}

TEST(Derivative_Peaks, MainPeaksByStrengthAndSortedShoulders) {
    // A derivative with two sign changes of equal swing and one weak one.
    std::vector<float> xf, yf, dy, d2y;
    const float d[] = {0, 1, 2, 3, 2, 1, -1, -2, -3, -2, -1, 0.05f, -0.05f, 0, 1, 2, 3, 1, -1, -3, -2, -1, 0, 0};
    for (int i = 0; i < 24; ++i) {
        xf.push_back(float(i));
        yf.push_back(10.0f);
        dy.push_back(d[i]);
        d2y.push_back(0.0f);
    }
    Auto_Search_Parameters = Auto_Search_Parameters_Type{};
    Background_X = {0.5f};
    const int n = Find_Derivative_Peaks(xf, yf, dy, d2y, 24, 1);
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(Peak_Position[0], 5.5f);
    EXPECT_FLOAT_EQ(Peak_Position[1], 17.5f);
    Auto_Search_Parameters.peak_threshold = 1.0f;
    EXPECT_EQ(Find_Derivative_Peaks(xf, yf, dy, d2y, 24, 1), 0);
    Auto_Search_Parameters.peak_threshold = 0.001f;
    EXPECT_EQ(Find_Derivative_Peaks(xf, yf, dy, d2y, 24, 1), 3);  // the weak crossing too
    EXPECT_FLOAT_EQ(Peak_Position[1], 11.5f);
}

TEST_F(Search_Test, CommandsFillTheTablesAndPlaceFitPeaksWithWidths) {
    nperfiles = 1;
    Store_Pattern[1] = pattern({{20.0f, 1000.0f, 0.2f}, {40.0f, 600.0f, 0.3f}});
    Store_Pattern[1].wavelengths = {1.5406f, 1.5444f, 0.5f};
    int ierr = 0;
    std::string message;
    Auto_Search_Background(10.0f, 60.0f, ierr, message);
    ASSERT_EQ(ierr, 0) << message;
    EXPECT_GE(Picked_Background.count, 10);
    Picked_Background.count = 0;
    Auto_Search_Fit_Peaks(12.0f, 58.0f);
    ASSERT_EQ(Picked_Peaks.count, 2);
    EXPECT_EQ(Peak_Fit_Setup.Npeak, 2);
    EXPECT_EQ(Picked_Background.count, 2);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.x_init, 12.0f);
    EXPECT_NEAR(Fit_Peaks[0].width_shift, 0.2f, 0.02f);
    EXPECT_NEAR(Fit_Peaks[1].width_shift, 0.3f, 0.02f);
    EXPECT_TRUE(Auto_Search_Done);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.lambda1, 1.5406f);  // single peaks: the pattern's own
    Auto_Search_Parameters.Peak_Type = 4;
    Auto_Search_Peaks(10.0f, 60.0f, ierr, message);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.lambda2, 1.79285f);
}

// The conditions of the search asked and cancelled while placing fit peaks: the fit
// range and its two end background points are set, the fit peaks stay as they were.
TEST_F(Search_Test, CancellingTheConditionsOfThePlacingKeepsTheFitPeaksButSetsTheRange) {
    nperfiles = 1;
    Store_Pattern[1] = pattern({{20.0f, 1000.0f, 0.2f}, {40.0f, 600.0f, 0.3f}});
    Peak_Fit_Setup.Npeak = 1;
    Fit_Peaks[0].position = 33.0f;
    int asked = 0;
    Auto_Search_Fit_Peaks(12.0f, 58.0f, [&] { return ++asked, false; });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Picked_Peaks.count, 0);
    EXPECT_EQ(Peak_Fit_Setup.Npeak, 1);
    EXPECT_FLOAT_EQ(Fit_Peaks[0].position, 33.0f);
    ASSERT_EQ(Picked_Background.count, 2);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.x_init, 12.0f);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.x_fin, 58.0f);
    EXPECT_FLOAT_EQ(Picked_Background.x[1], 58.0f);
    // Both ends of the range are marked for the plot, at the two background points.
    EXPECT_TRUE(Plot_Fit_Picks.first_set);
    EXPECT_TRUE(Plot_Fit_Picks.second_set);
    EXPECT_FLOAT_EQ(Plot_Fit_Picks.x1y1[0], 12.0f);
    EXPECT_FLOAT_EQ(Plot_Fit_Picks.x2y2[0], 58.0f);
    EXPECT_FLOAT_EQ(Plot_Fit_Picks.x2y2[1], Picked_Background.y[1]);
    // Accepted, the search runs and places the two peaks.
    Auto_Search_Fit_Peaks(12.0f, 58.0f, [&] { return ++asked, true; });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Peak_Fit_Setup.Npeak, 2);
}

// Without picked background the fit range ends at the plot limits, on the intensities of
// the points at or just below them; a limit on a point takes that point.
TEST_F(Search_Test, PlacingWithoutBackgroundTakesThePointsAtOrBelowThePlotLimits) {
    struct Case {
        float xmin, xmax, y_init, y_fin;
    };
    const Case cases[] = {{2.0f, 4.0f, 20.0f, 40.0f},  {2.5f, 4.5f, 20.0f, 40.0f}, {1.0f, 5.0f, 10.0f, 50.0f},
                          {0.5f, 9.0f, 10.0f, 50.0f},  {3.0f, 3.0f, 30.0f, 30.0f}};
    for (const Case& c : cases) {
        Reset_Peak_Fit_State();
        nperfiles = 1;
        odx::Diffraction_Pattern& p = Store_Pattern[1];
        p = odx::Diffraction_Pattern{};
        p.x = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
        p.y = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f};
        p.npts = 5;
        Picked_Peaks.count = 1;  // a peak already picked: no search
        Picked_Peaks.records[0] = {3.0f, 30.0f, 10.0f};
        Auto_Search_Fit_Peaks(c.xmin, c.xmax);
        EXPECT_FLOAT_EQ(Peak_Fit_Setup.x_init, c.xmin);
        EXPECT_FLOAT_EQ(Peak_Fit_Setup.x_fin, c.xmax);
        EXPECT_FLOAT_EQ(Peak_Fit_Setup.y_init, c.y_init) << c.xmin;
        EXPECT_FLOAT_EQ(Peak_Fit_Setup.y_fin, c.y_fin) << c.xmax;
        ASSERT_EQ(Picked_Background.count, 2);
        EXPECT_FLOAT_EQ(Picked_Background.y[0], c.y_init);
        EXPECT_FLOAT_EQ(Picked_Background.y[1], c.y_fin);
    }
    nperfiles = 0;
}

// With no profile loaded the searches run on the empty slot 1 and report its lack of
// background points; the tables stay as they were.
TEST_F(Search_Test, SearchesOnAnEmptyStoreReportTooFewBackgroundPoints) {
    nperfiles = 0;
    Store_Pattern[1] = odx::Diffraction_Pattern{};
    Picked_Peaks.count = 1;
    Picked_Background.count = 1;
    for (int k = 0; k < 3; ++k) {
        int ierr = 0;
        std::string message;
        if (k == 0) Auto_Search_Peaks(10.0f, 60.0f, ierr, message);
        if (k == 1) Auto_Search_Satellites(10.0f, 60.0f, ierr, message);
        if (k == 2) Auto_Search_Background(10.0f, 60.0f, ierr, message);
        EXPECT_EQ(ierr, -1) << k;
        EXPECT_EQ(message, " The number of determined background points is too low, peak search impossible!") << k;
    }
    EXPECT_EQ(Picked_Peaks.count, 1);
    EXPECT_EQ(Picked_Background.count, 1);
}

// With no profile loaded the placing of fit peaks still takes the plot limits as its range
// with two end points of slot 1 (empty: intensity 0) before it asks its conditions, and
// single peaks take the fit wavelength from slot 1.
TEST_F(Search_Test, PlacingOnAnEmptyStoreSetsTheRangeAndTheWavelengthOfSlotOne) {
    nperfiles = 0;
    Store_Pattern[1] = odx::Diffraction_Pattern{};
    Store_Pattern[1].wavelengths = {1.2f, 1.3f, 0.5f};
    int asked = 0;
    Auto_Search_Fit_Peaks(12.0f, 58.0f, [&] { return ++asked, false; });
    EXPECT_EQ(asked, 1);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.x_init, 12.0f);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.x_fin, 58.0f);
    ASSERT_EQ(Picked_Background.count, 2);
    EXPECT_FLOAT_EQ(Picked_Background.y[0], 0.0f);
    EXPECT_TRUE(Plot_Fit_Picks.first_set && Plot_Fit_Picks.second_set);
    Set_Fit_Wavelengths_From_Peak_Type();
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.lambda1, 1.2f);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.lambda2, 1.2f);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.ka2_ratio, 1.0f);
    Store_Pattern[1] = odx::Diffraction_Pattern{};
}

TEST_F(Search_Test, ZoneDetectorAppendsPeaksAndRefusesBadZones) {
    const auto p = pattern({{20.0f, 1000.0f, 0.2f}, {40.0f, 600.0f, 0.3f}});
    int ierr = 0;
    std::string message;
    Detect_Peaks_In_Zone(p, 70.0f, 80.0f, ierr, message);
    EXPECT_EQ(message, "Zone of peak detection out of range");
    Detect_Peaks_In_Zone(p, 20.0f, 20.1f, ierr, message);
    EXPECT_EQ(message, "Number of points < 10");
    Picked_Peaks.count = 1;
    Detect_Peaks_In_Zone(p, 10.0f, 60.0f, ierr, message);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(Picked_Peaks.count, 3);
    EXPECT_NEAR(Picked_Peaks.records[1].position, 20.0f, 0.021f);
    EXPECT_NEAR(Picked_Peaks.records[2].position, 40.0f, 0.021f);
}

}  // namespace
