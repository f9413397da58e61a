/*
 * Checks how loaded powder runs become one diffraction pattern. Powder_Numors_To_Pattern takes a
 * list, a count and active flags, and the instrument name of the first active run picks the
 * method: PWD runs are summed cell by cell, PWA scans are splined per detector and averaged on a
 * common grid, and LQA banks are averaged on a grid of cell steps. Synthetic runs supply inputs
 * whose results can be worked out by hand. Refused input shows in Numor_Error_Flag and
 * Numor_Error_Message, which like Cell_Order are shared module state, and leaves a pattern without
 * points.
 */
#include "numors/numors_to_pattern.h"

#include <cmath>

#include <gtest/gtest.h>

#include "numor_fixture.h"
#include "numors/powder_numor_readers.h"
#include "patterns/pattern_writers.h"

using namespace odx;

namespace {

// A run of one frame with one cell per count, starting at 10 degrees in steps of 0.1. No angles
// are asked for, so frame_values stays unallocated and the scan is described by the scalar fields
// alone.
Powder_Numor_Type pwd_run(int numor, float wavelength, float monitor, float time, std::vector<float> counts) {
    Powder_Numor_Type r;
    Init_Powder_Numor(r, 0, static_cast<int>(counts.size()), 1);
    r.numor = numor;
    r.instrument = "PWD";
    r.title = "Ni";
    r.header = "user";
    r.wavelength = wavelength;
    r.monitor = monitor;
    r.time = time;
    r.scan = {10.0f, 0.1f, 0.0f};
    r.conditions = {300, 301, 302, 0};
    for (std::size_t k = 0; k < counts.size(); ++k) r.counts(static_cast<int>(k), 0) = counts[k];
    return r;
}

}  // namespace

TEST(NumorsToPattern, PwdRunsAreSummedWhenTheirWavelengthsAgree) {
    std::vector<Powder_Numor_Type> runs = {pwd_run(10, 2.52f, 500, 30, {1, 2, 3}),
                                           pwd_run(11, 2.57f, 700, 40, {10, 20, 30})};
    runs[1].title = "other";
    Diffraction_Pattern p;
    // The wavelengths differ by 0.05 and are accepted, the first run's being kept; 2.72 further
    // down is 0.2 away and refused. Counts, monitors and times are added, 500 + 700 = 1200 and 30
    // + 40 = 70, while the title comes from the first run.
    Powder_Numors_To_Pattern(runs, 2, {true, true}, p);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    ASSERT_EQ(p.npts, 3);
    EXPECT_EQ(p.y, (std::vector<float>{11, 22, 33}));
    // sigma holds the variance, which for unscaled counts is the count itself.
    EXPECT_EQ(p.sigma, p.y);
    EXPECT_EQ(p.x, (std::vector<float>{10.0f, 10.1f, 10.2f}));
    EXPECT_FLOAT_EQ(p.monitor, 1200.0f);
    EXPECT_FLOAT_EQ(p.counting_time, 70.0f);
    EXPECT_FLOAT_EQ(p.wavelengths[0], 2.52f);
    EXPECT_EQ(p.title, "Ni, Instr: PWD, Header:user  Numors added from      10 to      11");
    EXPECT_EQ(p.kind, "neutrons_cw");
    EXPECT_FLOAT_EQ(p.ymax, 33.0f);
    EXPECT_FLOAT_EQ(p.setting_temperature, 300.0f);
    EXPECT_FLOAT_EQ(p.sample_temperature, 302.0f);

    runs[1].wavelength = 2.72f;
    Powder_Numors_To_Pattern(runs, 2, {true, true}, p);
    EXPECT_EQ(Numor_Error_Message,
              "Impossible to add the numors selected. Not all Numors have the same Wavelength!");
    // The pattern still held the earlier sum, so a refused call has to clear it.
    EXPECT_EQ(p.npts, 0);
    // With the wavelengths equal again, the check gets as far as the starting angles, 10 against
    // 10.5.
    runs[1].wavelength = 2.52f;
    runs[1].scan[0] = 10.5f;
    Powder_Numors_To_Pattern(runs, 2, {true, true}, p);
    EXPECT_EQ(Numor_Error_Message,
              "Impossible to add the numors selected. Not all Numors have the same initial Angle!");
}

TEST(NumorsToPattern, MonitorAndTimeNormalisation) {
    const Powder_Numor_Type r = pwd_run(1, 1.0f, 500, 30, {4, 8});
    Diffraction_Pattern p;
    Numor_Pattern_Options o;
    o.norm = 1000.0f;
    // The factor is 1000 / 500 = 2: counts double, and the variance grows by its square, 4 to 16.
    Powder_Numor_To_Pattern(r, p, o);
    EXPECT_EQ(p.y, (std::vector<float>{8, 16}));
    EXPECT_EQ(p.sigma, (std::vector<float>{16, 32}));
    EXPECT_FLOAT_EQ(p.norm_monitor, 1000.0f);
    // A negative norm asks for a counting time: 60 / 30 gives the same factor 2, and the monitor
    // 500 is reported as 1000.
    o.norm = -60.0f;
    Powder_Numor_To_Pattern(r, p, o);
    EXPECT_EQ(p.y, (std::vector<float>{8, 16}));
    EXPECT_FLOAT_EQ(p.norm_monitor, 1000.0f);
    // Without options the run's own monitor is the norm, so the factor is 1.
    Powder_Numor_To_Pattern(r, p);
    EXPECT_FLOAT_EQ(p.norm_monitor, 500.0f);
    EXPECT_EQ(p.y, (std::vector<float>{4, 8}));
}

// The range of the normalised counts is what the counts-file writer checks against its
// fields: counts scaled beyond them are reported, counts scaled down into them are not.
TEST(NumorsToPattern, NormalisedRangeBoundsTheScaledCounts) {
    struct Case {
        float monitor, norm;
        std::vector<float> counts;
        float ymin, ymax;
        bool too_high;
    };
    // The factor norm / monitor is 1e5 in the first row, taking 2e5 to 2e10, and 1e-5 in the
    // second, taking 2e10 back to 2e5.
    const Case cases[] = {
        {1.0f, 1.0e5f, {4.0e4f, 2.0e5f}, 4.0e9f, 2.0e10f, true},
        {1.0e5f, 1.0f, {4.0e9f, 2.0e10f}, 4.0e4f, 2.0e5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.norm);
        const Powder_Numor_Type r = pwd_run(1, 1.0f, c.monitor, 30, c.counts);
        Diffraction_Pattern p;
        Numor_Pattern_Options o;
        o.norm = c.norm;
        Powder_Numor_To_Pattern(r, p, o);
        EXPECT_FLOAT_EQ(p.ymin, c.ymin);
        EXPECT_FLOAT_EQ(p.ymax, c.ymax);
        // The writer must also drop the flag by itself: the second row expects it false right
        // after the first row raised it.
        Write_Pattern_Instrument_Format("normalised.dat", p);
        EXPECT_EQ(Pattern_Error_Flag, c.too_high) << Pattern_Error_Message;
    }
}

TEST(NumorsToPattern, CalibratedAnglesFollowTheCellOrder) {
    const Powder_Numor_Type r = pwd_run(1, 1.0f, 500, 30, {1, 2, 3});
    Detector_Calibration_Type c;
    c.N_Detectors = 3;
    c.N_Cells = 1;
    c.Positions = {30, 10, 20};
    c.Efficiencies = Matrix<float>(1, 3, 1.0f);
    c.Active = Matrix<bool>(1, 3, true);
    // Entries count cells from 1: point 1 takes cell 2, whose count is 2 and whose position is 10,
    // so its angle is the scan start 10 + 10 = 20.
    Cell_Order = {2, 3, 1};
    Diffraction_Pattern p;
    Numor_Pattern_Options o;
    o.calibration = &c;
    o.use_angles = true;
    Powder_Numor_To_Pattern(r, p, o);
    EXPECT_EQ(p.x, (std::vector<float>{20, 30, 40}));
    EXPECT_EQ(p.y, (std::vector<float>{2, 3, 1}));
    EXPECT_FLOAT_EQ(p.xmin, 10.0f);
    // The order alone moves the counts but leaves the angles on the even steps of the scan.
    o.use_angles = false;
    o.use_order = true;
    Powder_Numor_To_Pattern(r, p, o);
    EXPECT_EQ(p.x, (std::vector<float>{10.0f, 10.1f, 10.2f}));
    EXPECT_EQ(p.y, (std::vector<float>{2, 3, 1}));
    // An order that does not fit the run falls back to the cells as they are.
    Cell_Order = {7, 1};
    // Entry by entry: 7 is no cell of this run, so point 1 keeps its own count 1; point 2 takes
    // cell 1; point 3 has no entry and keeps 3.
    Powder_Numor_To_Pattern(r, p, o);
    EXPECT_EQ(p.y, (std::vector<float>{1, 1, 3}));
}

TEST(NumorsToPattern, ListChecksAndTitleOfTheActiveRange) {
    std::vector<Powder_Numor_Type> runs = {pwd_run(1, 1, 1, 1, {1}), pwd_run(2, 1, 1, 1, {1}),
                                           pwd_run(345, 1, 1, 1, {5})};
    runs[2].instrument = " pwd";
    Diffraction_Pattern p;
    // Only the third run is active, so it alone sets the instrument, the counts and the range in
    // the title. Its name matches in lower case with a leading blank, and the title prints it
    // unchanged.
    Powder_Numors_To_Pattern(runs, 3, {false, false, true}, p);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(p.y, std::vector<float>{5});
    EXPECT_EQ(p.title, "Ni, Instr:  pwd, Header:user  Numors added from     345 to     345");
    Powder_Numors_To_Pattern(runs, 0, {true}, p);
    EXPECT_EQ(Numor_Error_Message, " Number of Numors in the List was zero!");
    EXPECT_EQ(p.npts, 0);
    // The list is read only up to the given count of 2, so the active flag of the third run has no
    // effect.
    Powder_Numors_To_Pattern(runs, 2, {false, false, true}, p);
    EXPECT_EQ(Numor_Error_Message, " Number of active Numors in the List was zero!");
    runs[0].instrument = "";
    Powder_Numors_To_Pattern(runs, 3, {true, false, false}, p);
    EXPECT_EQ(Numor_Error_Message, " The Instrument name for the first active numor was empty!");
    // The name is the field's first four characters: "  PWD" names no instrument.
    for (const char* name : {"PWC", "  PWD", "PWDX"}) {
        runs[0].instrument = name;
        // The first four characters of "  PWD" are two blanks and PW, and PWDX has a fourth
        // letter. An unknown name raises no error: the pattern just has no points and a title with
        // the numor range only.
        Powder_Numors_To_Pattern(runs, 3, {true, false, false}, p);
        EXPECT_FALSE(Numor_Error_Flag) << name;
        EXPECT_EQ(p.npts, 0) << name;
        EXPECT_EQ(p.title, "  Numors added from       1 to       1") << name;
    }
    runs[0].instrument = "pwd ";
    Powder_Numors_To_Pattern(runs, 3, {true, false, false}, p);
    EXPECT_EQ(p.npts, 1);
}

namespace {

// A PWA run of 25 detectors over 100 frames of 0.05 degrees from 10; counts linear in
// the detector angle, so that the splines reproduce them exactly.
Powder_Numor_Type pwa_run(int numor, float slope, float monitor = 1000.0f) {
    Powder_Numor_Type r;
    Init_Powder_Numor(r, 4, 25, 100);
    r.numor = numor;
    r.instrument = "PWA";
    r.nangles = 2;
    r.time = 60;
    for (int f = 0; f < 100; ++f) {
        const float t = 10.0f + 0.05f * static_cast<float>(f);
        r.frame_values(1, f) = monitor;
        r.frame_values(2, f) = t;
        for (int k = 0; k < 25; ++k) r.counts(k, f) = 1000.0f + slope * (t - 6.0f * static_cast<float>(k));
    }
    return r;
}

}  // namespace

TEST(NumorsToPattern, PwaScansMergedOnTheGridOfTheScanStep) {
    std::vector<Powder_Numor_Type> runs = {pwa_run(1, 2.0f), pwa_run(2, 4.0f)};
    Diffraction_Pattern p;
    Powder_Numors_To_Pattern(runs, 2, {true, true}, p);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    // The grid runs from the last detector at the first frame, 10 - 24 * 6 = -134, to the first
    // detector at the last frame, 10 + 99 * 0.05 = 14.95: 148.95 / 0.05 + 1 = 2980 points.
    EXPECT_FLOAT_EQ(p.xmin, -134.0f);
    EXPECT_NEAR(p.xmax, 14.95f, 1e-4);
    EXPECT_NEAR(p.step, 0.05f, 1e-6);
    ASSERT_EQ(p.npts, 2980);
    // x = 12 lies on detector 1 only: the mean of 1000 + 2*12 and 1000 + 4*12.
    const int i = static_cast<int>(std::lround((12.0f - p.xmin) / p.step));
    EXPECT_NEAR(p.x[static_cast<std::size_t>(i)], 12.0f, 1e-3);
    EXPECT_NEAR(p.y[static_cast<std::size_t>(i)], 1036.0f, 0.05);
    EXPECT_EQ(p.contributions[static_cast<std::size_t>(i)], 2);
    // The variance of a mean of two is the sum of both variances over 2 squared: 2072 / 4 = 518.
    EXPECT_NEAR(p.sigma[static_cast<std::size_t>(i)], 2072.0f / 4.0f, 0.05);
    // 9.5 lies between detector 2 (4 .. 8.95) and detector 1 (10 ..): no curve.
    const int g = static_cast<int>(std::lround((9.5f - p.xmin) / p.step));
    EXPECT_EQ(p.y[static_cast<std::size_t>(g)], 0.0f);
    EXPECT_EQ(p.sigma[static_cast<std::size_t>(g)], 1.0f);
    EXPECT_EQ(p.contributions[static_cast<std::size_t>(g)], 0);
    // Unlike in the PWD sum the monitors are not added, since the scans are averaged; the times
    // are, 60 + 60.
    EXPECT_FLOAT_EQ(p.monitor, 1000.0f);
    EXPECT_FLOAT_EQ(p.counting_time, 120.0f);
    EXPECT_EQ(p.instrument_text, "PWA");
}

// The top of the grid starts at zero: scans of negative angles only reach up to it,
// the points above their last angle holding no curve.
TEST(NumorsToPattern, PwaGridOfNegativeAnglesEndsAtZero) {
    std::vector<Powder_Numor_Type> runs = {pwa_run(1, 2.0f)};
    for (int f = 0; f < 100; ++f) runs[0].frame_values(2, f) -= 40.0f;  // -30 .. -25.05
    Diffraction_Pattern p;
    Powder_Numors_To_Pattern(runs, 1, {true}, p);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_FLOAT_EQ(p.xmin, -174.0f);
    EXPECT_NEAR(p.xmax, 0.0f, 1e-6);
    ASSERT_EQ(p.npts, 3481);
    const auto last = static_cast<std::size_t>(p.npts) - 1;
    EXPECT_NEAR(p.x[last], 0.0f, 5e-3);  // the step is a difference of two angles
    EXPECT_EQ(p.contributions[last], 0);
    EXPECT_EQ(p.sigma[last], 1.0f);
    // -25.05, detector 1's last angle, still has its curve.
    const auto i = static_cast<std::size_t>(std::lround((-25.05f - p.xmin) / p.step));
    EXPECT_EQ(p.contributions[i], 1);
}

TEST(NumorsToPattern, PwaCalibrationSwitchesADetectorOffAndCorrectsCounts) {
    std::vector<Powder_Numor_Type> runs = {pwa_run(1, 0.0f, 500.0f)};
    Detector_Calibration_Type c;
    c.N_Detectors = 25;
    c.N_Cells = 1;
    c.Positions.assign(25, 0.0f);
    // Offsets from the scan angle: detector 1 at 0, detector 2 at -6, down to detector 25 at -144.
    for (int k = 2; k <= 25; ++k) c.Positions[static_cast<std::size_t>(k) - 1] = -6.0f * static_cast<float>(k - 1);
    c.Efficiencies = Matrix<float>(1, 25, 0.5f);
    c.Active = Matrix<bool>(1, 25, true);
    c.Active(0, 0) = false;  // detector 1, at 10 .. 14.95
    Diffraction_Pattern p;
    Add_Numors_PWA(runs, 1, {true}, p, 1000.0f, &c);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    // With detector 1 off, the grid ends at detector 2's last angle, 14.95 - 6 = 8.95.
    EXPECT_NEAR(p.xmax, 8.95f, 1e-4);
    // 1000 counts at monitor 500, efficiency 0.5, normalised to monitor 1000.
    EXPECT_NEAR(p.y[0], 4000.0f, 0.1);
    EXPECT_NEAR(p.sigma[0], 8000.0f, 0.1);
}

// A dead detector and a frame without monitor keep their raw counts (weight 1): the
// summed pattern stays finite.
TEST(NumorsToPattern, PwaZeroEfficiencyOrMonitorKeepsTheSumFinite) {
    std::vector<Powder_Numor_Type> runs = {pwa_run(1, 0.0f, 500.0f)};
    runs[0].frame_values(1, 50) = 0.0f;  // t = 12.5
    Detector_Calibration_Type c;
    c.N_Detectors = 25;
    c.N_Cells = 1;
    c.Positions.assign(25, 0.0f);
    for (int k = 2; k <= 25; ++k) c.Positions[static_cast<std::size_t>(k) - 1] = -6.0f * static_cast<float>(k - 1);
    c.Efficiencies = Matrix<float>(1, 25, 0.5f);
    c.Efficiencies(0, 2) = 0.0f;  // detector 3, at -2 .. 2.95
    c.Active = Matrix<bool>(1, 25, true);
    Diffraction_Pattern p;
    Add_Numors_PWA(runs, 1, {true}, p, 1000.0f, &c);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    // One infinite knot can spread through a detector's whole spline, so every point is checked
    // and not just those near the zero divisors.
    for (int i = 0; i < p.npts; ++i) {
        ASSERT_TRUE(std::isfinite(p.y[static_cast<std::size_t>(i)])) << i;
        ASSERT_TRUE(std::isfinite(p.sigma[static_cast<std::size_t>(i)])) << i;
    }
    const auto at = [&](float x) { return static_cast<std::size_t>(std::lround((x - p.xmin) / p.step)); };
    // Detector 3 skips the monitor factor too: 1000 raw counts, not 2000.
    EXPECT_NEAR(p.y[at(0.0f)], 1000.0f, 0.1);
    EXPECT_NEAR(p.sigma[at(0.0f)], 1000.0f, 0.1);
    // Frame 50 keeps 1000 while its neighbours are scaled to 4000; the spline dips to it, and the
    // tolerance is wider because the curve is steep around that point.
    EXPECT_NEAR(p.y[at(12.5f)], 1000.0f, 5.0);
    EXPECT_NEAR(p.y[at(14.5f)], 4000.0f, 0.5);
}

TEST(NumorsToPattern, PwaSingleFrameIsRefused) {
    std::vector<Powder_Numor_Type> runs = {pwa_run(1, 1.0f)};
    // The grid step is the difference of the first two frames' angles, which one frame cannot
    // supply.
    runs[0].nframes = 1;
    Diffraction_Pattern p;
    Add_Numors_PWA(runs, 1, {true}, p);
    EXPECT_TRUE(Numor_Error_Flag);
    EXPECT_EQ(p.npts, 0);
}

namespace {

// The nine frames stand for nine banks of 64 cells, with one monitor for the whole run. Row 2 of
// the first frame holds the angle of the first cell.
Powder_Numor_Type lqa_run(int numor, float monitor, float level) {
    Powder_Numor_Type r;
    Init_Powder_Numor(r, 9, 64, 9);
    r.numor = numor;
    r.instrument = "LQA";
    r.monitor = monitor;
    r.time = 10;
    r.frame_values(2, 0) = 1.5f;
    for (int b = 0; b < 9; ++b)
        for (int c = 0; c < 64; ++c) r.counts(c, b) = level;
    return r;
}

}  // namespace

TEST(NumorsToPattern, LqaBanksOnTheGridOfTheCells) {
    std::vector<Powder_Numor_Type> runs = {lqa_run(5, 100.0f, 7.0f)};
    Diffraction_Pattern p;
    Powder_Numors_To_Pattern(runs, 1, {true}, p);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    ASSERT_EQ(p.npts, 1024);
    EXPECT_FLOAT_EQ(p.xmin, 1.5f);
    // Banks start 15 degrees apart and cells 0.125: 1.5 + 8 * 15 + 63 * 0.125 = 129.375, and
    // 127.875 / 0.125 + 1 = 1024 points.
    EXPECT_FLOAT_EQ(p.xmax, 129.375f);
    EXPECT_FLOAT_EQ(p.y[0], 7.0f);
    EXPECT_EQ(p.contributions[0], 1);
    EXPECT_EQ(p.instrument_text, "LQA");
    // 9.5 .. 16.5 is covered by no bank.
    EXPECT_EQ(p.contributions[static_cast<std::size_t>((10.0f - 1.5f) * 8)], 0);

    Numor_Pattern_Options o;
    // Choosing one bank keeps the full grid; only 31.5 to 39.375, bank 3, is filled.
    o.lqa_bank = 3;
    Powder_Numors_To_Pattern(runs, 1, {true}, p, o);
    ASSERT_EQ(p.npts, 1024);
    for (int i = 0; i < p.npts; ++i) {
        const float x = p.x[static_cast<std::size_t>(i)];
        // Multiples of 0.125 are exact in a float, so the ends can be compared without a
        // tolerance.
        const bool inside = x >= 31.5f && x <= 39.375f;
        EXPECT_EQ(p.contributions[static_cast<std::size_t>(i)], inside ? 1 : 0) << x;
        if (!inside) {
            EXPECT_EQ(p.sigma[static_cast<std::size_t>(i)], 1.0f);
        }
    }

    // A later run is scaled to the first run's monitor.
    runs.push_back(lqa_run(6, 200.0f, 7.0f));
    Add_Numors_LQA(runs, 2, {true, true}, p);
    // The second run counts 7 * 100 / 200 = 3.5, so the mean is 5.25.
    EXPECT_FLOAT_EQ(p.y[0], (7.0f + 3.5f) / 2.0f);
    EXPECT_EQ(p.contributions[0], 2);
}

TEST(NumorsToPattern, LqaCalibrationLeavesADeadBankOut) {
    std::vector<Powder_Numor_Type> runs = {lqa_run(5, 100.0f, 8.0f)};
    Detector_Calibration_Type c;
    c.N_Detectors = 9;
    c.N_Cells = 64;
    c.Positions.assign(9, 0.0f);
    // Efficiencies and active flags are cells by detectors, so a bank is a column and switching it
    // off takes all 64 rows.
    c.Efficiencies = Matrix<float>(64, 9, 2.0f);
    c.Active = Matrix<bool>(64, 9, true);
    for (int k = 0; k < 64; ++k) c.Active(k, 8) = false;  // bank 9 off
    Diffraction_Pattern p;
    Add_Numors_LQA(runs, 1, {true}, p, std::nullopt, std::nullopt, &c);
    ASSERT_FALSE(Numor_Error_Flag);
    // The grid ends with bank 8, at 114.375.
    EXPECT_FLOAT_EQ(p.xmax, 1.5f + 15.0f * 7.0f + 0.125f * 63.0f);
    EXPECT_FLOAT_EQ(p.y[0], 4.0f);
    // An efficiency of 2 halves the count 8 and quarters its variance to 2.
    EXPECT_FLOAT_EQ(p.sigma[0], 2.0f);
}

TEST(NumorsToPattern, PwaScanRunningDownwardsGivesTheSameCurve) {
    std::vector<Powder_Numor_Type> up = {pwa_run(1, 3.0f)};
    std::vector<Powder_Numor_Type> down = up;
    Powder_Numor_Type& r = down[0];
    for (int f = 0; f < 50; ++f) {
        const int g = 99 - f;
        for (int row = 0; row < r.frame_values.rows(); ++row) std::swap(r.frame_values(row, f), r.frame_values(row, g));
        for (int k = 0; k < 25; ++k) std::swap(r.counts(k, f), r.counts(k, g));
    }
    // The step comes from the first two frames in either order.
    Diffraction_Pattern a, b;
    Add_Numors_PWA(up, 1, {true}, a);
    Add_Numors_PWA(down, 1, {true}, b);
    // The first two angles of the reversed run differ by -0.05, so the grid must not depend on the
    // sign.
    ASSERT_EQ(a.npts, b.npts);
    for (int i = 0; i < a.npts; i += 97) EXPECT_NEAR(a.y[static_cast<std::size_t>(i)], b.y[static_cast<std::size_t>(i)], 1e-2);
}

TEST(NumorsToPattern, RunsWithFewerDetectorsContributeOnlyTheirOwn) {
    std::vector<Powder_Numor_Type> runs = {pwa_run(1, 0.0f), pwa_run(2, 0.0f)};
    Powder_Numor_Type& small = runs[1];
    Matrix<float> c(5, 100, 3000.0f);  // five detectors only, counts 3000
    small.counts = c;
    small.ncells = 5;
    Diffraction_Pattern p;
    Add_Numors_PWA(runs, 2, {true, true}, p);
    ASSERT_FALSE(Numor_Error_Flag);
    // Detector 25 (around -134 degrees) is in the first run only.
    EXPECT_EQ(p.contributions[0], 1);
    EXPECT_NEAR(p.y[0], 1000.0f, 1e-2);
    // Detector 1 (from 10 degrees) is in both: the mean of 1000 and 3000.
    const int i = static_cast<int>(std::lround((12.0f - p.xmin) / p.step));
    EXPECT_NEAR(p.y[static_cast<std::size_t>(i)], 2000.0f, 1e-2);
}

// From files to pattern: two PWD runs read from their numor files and summed.
TEST(NumorsToPattern, PwdFilesReadAndSummed) {
    // The values go where the reader picks them up by block and position: wavelength fourth in the
    // first F block, monitor and time 51st and 52nd in the fifth, start angle fifth in the sixth.
    // The three one-value blocks only hold the places between.
    auto write_run = [](const std::string& path, int numor, float monitor, int offset) {
        numor_test::Numor_Writer w;
        w.r_block(numor);
        w.a_block("PWD jdoe      01-Jan-20 10:00:00");
        w.a_block("Title :Si Local");
        w.s_block();
        auto f1 = numor_test::zeros(4);
        f1[3] = 2.52f;
        w.f_block(f1);
        for (int k = 0; k < 3; ++k) w.f_block({0});
        auto f5 = numor_test::zeros(52);
        f5[50] = monitor;
        f5[51] = 100;
        w.f_block(f5);
        w.f_block({0, 1.5f, 1.5f, 1.5f, 5.0f});
        std::vector<int> c(16);
        for (int k = 0; k < 16; ++k) c[static_cast<std::size_t>(k)] = offset + k;
        w.j_block(c);
        w.save(path);
    };
    write_run("run1", 501, 1000, 100);
    write_run("run2", 502, 3000, 200);
    std::vector<Powder_Numor_Type> runs(2);
    Read_Powder_Numor("run1", "PWD", runs[0]);
    Read_Powder_Numor("run2", "PWD", runs[1]);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    Diffraction_Pattern p;
    Numor_Pattern_Options o;
    o.norm = 2000.0f;
    Powder_Numors_To_Pattern(runs, 2, {true, true}, p, o);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    ASSERT_EQ(p.npts, 16);
    // Cell k: (100 + k) + (200 + k) counts on a summed monitor of 4000, scaled to 2000.
    for (int k = 0; k < 16; ++k) {
        EXPECT_FLOAT_EQ(p.y[static_cast<std::size_t>(k)], (300.0f + 2.0f * static_cast<float>(k)) * 0.5f);
        // For k = 0, 100 + 200 = 300 counts give 150, with variance 300 * 0.5 * 0.5 = 75.
        EXPECT_FLOAT_EQ(p.sigma[static_cast<std::size_t>(k)], (300.0f + 2.0f * static_cast<float>(k)) * 0.25f);
        EXPECT_FLOAT_EQ(p.x[static_cast<std::size_t>(k)], 5.0f + 10.0f * static_cast<float>(k));  // 160 / 16 cells
    }
    EXPECT_FLOAT_EQ(p.counting_time, 200.0f);
    EXPECT_EQ(p.title, "Si, Instr: PWD, Header:jdoe         01-Jan-20 10:00:00  Numors added from     501 to     502");
}

// Zero monitors, times and efficiencies leave the counts as they are: every value stays finite.
TEST(NumorsToPattern, ZeroDivisorsKeepTheCountsFinite) {
    struct Case {
        const char* what;
        float norm;
        float monitor, time, efficiency;
        std::vector<float> y;
    };
    const Case pwd_cases[] = {
        {"monitor 0, monitor normalisation", 1000.0f, 0.0f, 30.0f, 1.0f, {4, 8}},
        {"time 0, time normalisation", -60.0f, 500.0f, 0.0f, 1.0f, {4, 8}},
        {"cell 2 dead, summed", 500.0f, 500.0f, 30.0f, 0.0f, {2, 8}},
    };
    for (const Case& c : pwd_cases) {
        SCOPED_TRACE(c.what);
        std::vector<Powder_Numor_Type> runs = {pwd_run(1, 1.0f, c.monitor, c.time, {4, 8})};
        Detector_Calibration_Type cal;
        cal.Positions = {0.0f, 0.1f};
        cal.Efficiencies = Matrix<float>(1, 2, 2.0f);
        cal.Efficiencies(0, 1) = c.efficiency * 2.0f;
        cal.Active = Matrix<bool>(1, 2, true);
        Numor_Pattern_Options o;
        o.norm = c.norm;
        // Only the row with efficiency 0 attaches the calibration. Cell 1 then gives 4 / 2 = 2,
        // and cell 2 keeps its 8.
        if (c.efficiency == 0.0f) o.calibration = &cal;
        Diffraction_Pattern p;
        Powder_Numors_To_Pattern(runs, 1, {true}, p, o);
        ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.sigma, c.y);
    }

    Diffraction_Pattern p;
    std::vector<Powder_Numor_Type> lqa = {lqa_run(5, 0.0f, 7.0f)};
    Powder_Numors_To_Pattern(lqa, 1, {true}, p);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_FLOAT_EQ(p.y[0], 7.0f);
    EXPECT_FLOAT_EQ(p.sigma[0], 7.0f);

    Detector_Calibration_Type cal;
    cal.Positions.assign(9, 0.0f);
    cal.Efficiencies = Matrix<float>(64, 9, 0.0f);
    cal.Active = Matrix<bool>(64, 9, true);
    // The monitor is non-zero again, so the efficiencies are the only zero divisors left.
    lqa[0].monitor = 100.0f;
    Add_Numors_LQA(lqa, 1, {true}, p, std::nullopt, std::nullopt, &cal);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_FLOAT_EQ(p.y[0], 7.0f);
    EXPECT_FLOAT_EQ(p.sigma[0], 7.0f);

    // No cell taking part leaves no range to grid.
    cal.Active = Matrix<bool>(64, 9, false);
    Add_Numors_LQA(lqa, 1, {true}, p, std::nullopt, std::nullopt, &cal);
    EXPECT_EQ(Numor_Error_Message, " No active cell in the LQA numors: no grid for the pattern");
    EXPECT_EQ(p.npts, 0);
}
