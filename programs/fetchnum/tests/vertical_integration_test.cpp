// PWC vertical integration on runs built here: frame-span check, band of cells, and the
// flat pattern of a uniformly illuminated detector bank.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <optional>

#include "fetchnum/vertical_integration.h"
#include "numors/calibration_files.h"
#include "numors/numor_records.h"

namespace fetchnum {
namespace {

// A PWC run with every cell counting `count` in each frame; frame angles given.
odx::Powder_Numor_Type pwc_run(const std::vector<float>& angles, float count = 1.0f, float monitor = 100.0f) {
    odx::Powder_Numor_Type r;
    r.numor = 4711;
    r.title = "Uniform";
    r.wavelength = 1.3f;
    r.ncells = 16384;
    r.nframes = int(angles.size());
    r.nangles = 1;
    r.frame_values = odx::Matrix<float>(4, r.nframes, 0.0f);
    r.counts = odx::Matrix<float>(r.ncells, r.nframes, count);
    for (int k = 0; k < r.nframes; ++k) {
        r.frame_values(0, k) = 1.0f;
        r.frame_values(1, k) = monitor;
        r.frame_values(3, k) = angles[std::size_t(k)];
    }
    return r;
}

TEST(VerticalIntegration, FramesMayMoveTheBankByOneDetectorSpacingAtMost) {
    const std::array<bool, 128> none{};
    struct Case {
        std::vector<float> angles;
        bool refused;
    } cases[] = {{{100.0f, 100.5f, 101.25f}, false}, {{100.0f, 100.5f, 101.26f}, true}, {{100.0f}, false}};
    for (const Case& c : cases) {
        odx::Diffraction_Pattern p;
        Integrate_Vertical_Cells({pwc_run(c.angles)}, 1, {true}, none, p, std::nullopt, 0.0f);
        EXPECT_EQ(odx::Numor_Error_Flag, c.refused);
        if (c.refused) {
            EXPECT_EQ(odx::Numor_Error_Message, " The number of frames and step for each frame are incompatible with this routine!");
            EXPECT_EQ(p.npts, 0);
        }
    }
    odx::Diffraction_Pattern p;
    Integrate_Vertical_Cells({pwc_run({100.0f})}, 1, {false}, none, p);
    EXPECT_EQ(odx::Numor_Error_Message, " Number of active Numors in the List was zero!");
}

TEST(VerticalIntegration, UniformCountsGiveAFlatPatternAndTheImageFile) {
    std::array<bool, 128> none{};
    odx::Diffraction_Pattern p;
    // Two frames 0.05 degrees apart: whole cells go into the grid points.
    Integrate_Vertical_Cells({pwc_run({160.0f, 160.05f}, 3.0f, 200.0f)}, 1, {true}, none, p, std::nullopt, 0.0f);
    ASSERT_FALSE(odx::Numor_Error_Flag) << odx::Numor_Error_Message;
    const int N = 128 * 2;
    EXPECT_EQ(p.npts, N - 1);
    EXPECT_FLOAT_EQ(p.x[0], 0.05f);
    EXPECT_FLOAT_EQ(p.step, 0.001f * std::lround(160050.0f / float(N - 1)));
    // Each grid point a detector reaches holds the counts of all 16384 cells spread over
    // the 128 cells of the image: 3 x 128 in every cell, whatever the number of hits.
    int hit = 0;
    for (int q = 0; q < p.npts; ++q) {
        const float y = p.y[std::size_t(q)];
        EXPECT_TRUE(std::fabs(y) < 1e-3f || std::fabs(y - 384.0f) < 1e-2f) << q << " " << y;
        hit += std::fabs(y - 384.0f) < 1e-2f ? 1 : 0;
    }
    EXPECT_GT(hit, 100);
    EXPECT_EQ(std::filesystem::file_size("pwc.bin"), std::uintmax_t(8 + 512 * N));
    EXPECT_EQ(p.title, "Uniform");
    EXPECT_FLOAT_EQ(p.wavelengths[0], 1.3f);
}

// A PWC run laid out as the numor reader stores it: per frame the counting time, the
// monitor, the frame's total counts and the angle of detector 1; every cell of frame k
// counts counts[k].
odx::Powder_Numor_Type pwc_frames(const std::vector<float>& angles, const std::vector<float>& counts,
                                  const std::vector<float>& monitors) {
    odx::Powder_Numor_Type r = pwc_run(angles);
    for (int k = 0; k < r.nframes; ++k) {
        r.frame_values(1, k) = monitors[std::size_t(k)];
        r.frame_values(2, k) = 16384.0f * counts[std::size_t(k)];
        for (int e = 0; e < r.ncells; ++e) r.counts(e, k) = counts[std::size_t(k)];
    }
    return r;
}

// Each frame is corrected by its own monitor (not by its total counts) to the command's
// monitor, or to the monitor of frame 1 without one; the pattern carries that monitor.
TEST(VerticalIntegration, FramesAreScaledByTheirMonitorsToTheCommandsMonitor) {
    const std::array<bool, 128> none{};
    struct Case {
        std::optional<float> monitor;
        float level;  // every cell of every frame after the correction, times the 128 cells
    } cases[] = {{std::nullopt, 3.0f * 128}, {1000.0f, 15.0f * 128}};
    for (const Case& c : cases) {
        odx::Diffraction_Pattern p;
        // Frame 2 counted twice as long: twice the counts and twice the monitor.
        Integrate_Vertical_Cells({pwc_frames({160.0f, 160.05f}, {3.0f, 6.0f}, {200.0f, 400.0f})}, 1, {true}, none, p,
                                 c.monitor, 0.0f);
        ASSERT_FALSE(odx::Numor_Error_Flag) << odx::Numor_Error_Message;
        EXPECT_FLOAT_EQ(p.monitor, 200.0f);
        int hit = 0;
        for (int q = 0; q < p.npts; ++q) {
            const float y = p.y[std::size_t(q)];
            EXPECT_TRUE(std::fabs(y) < 1e-3f || std::fabs(y - c.level) < 1e-3f * c.level) << q << " " << y;
            hit += std::fabs(y - c.level) < 1e-3f * c.level ? 1 : 0;
        }
        EXPECT_GT(hit, 100);
    }
}

// Grid points of "pwc.bin" (1-based) whose image column holds anything.
std::set<int> filled_points() {
    std::ifstream in("pwc.bin", std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto word = [&](std::size_t at) {
        return std::int32_t(std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
                            std::uint32_t(b[at + 3]) << 24);
    };
    std::set<int> filled;
    if (b.size() < 8) return filled;
    const int N = word(4);
    for (int i = 1; i <= N && 8 + std::size_t(512) * std::size_t(i) <= b.size(); ++i)
        for (int c = 0; c < 128; ++c)
            if (word(8 + 4 * (std::size_t(i - 1) * 128 + std::size_t(c))) != 0) filled.insert(i);
    return filled;
}

// A detector angle on a grid value X(i) goes into point i itself, one between X(i) and
// X(i+1) into point i. The calibrated positions put single detectors where wanted; the
// highest, 12.65, makes the grid 0.05 + 0.1 (i - 1) for 128 points.
TEST(VerticalIntegration, AnAngleOnAGridValueGoesIntoThatPoint) {
    auto X = [](int i) { return 0.001f * float(50 + (i - 1) * 100); };
    odx::Detector_Calibration_Type cal;
    cal.Positions.assign(128, 0.0f);
    struct Case {
        float position;
        int point;
    } cases[] = {{X(127), 127}, {X(2), 2}, {X(64), 64}, {X(1), 1}, {X(64) + 0.03f, 64}, {X(64) - 0.03f, 63}, {0.01f, 1}};
    for (std::size_t t = 0; t < std::size(cases); ++t) cal.Positions[t] = cases[t].position;
    // A folder of its own: the other tests write their "pwc.bin" too.
    const std::filesystem::path here = std::filesystem::current_path();
    const std::filesystem::path folder = here / "vertical_integration_grid_values";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    std::filesystem::current_path(folder);
    for (std::size_t t = 0; t < std::size(cases); ++t) {
        std::array<bool, 128> excluded;
        excluded.fill(true);
        excluded[t] = false;
        odx::Diffraction_Pattern p;
        Integrate_Vertical_Cells({pwc_run({0.0f})}, 1, {true}, excluded, p, std::nullopt, 100.0f, &cal);
        EXPECT_FALSE(odx::Numor_Error_Flag) << odx::Numor_Error_Message;
        EXPECT_FLOAT_EQ(p.step, 0.1f);
        EXPECT_EQ(filled_points(), std::set<int>{cases[t].point}) << "detector " << t + 1 << " at " << cases[t].position;
    }
    std::filesystem::current_path(here);
}

}  // namespace
}  // namespace fetchnum
