#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "detector/detector_image.h"
#include "detector/detector_map.h"
#include "gui/drawing/gl/gl_kit.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "text/fixed_text.h"
#include "zentrel/preferences.h"
#include "detector/navigation.h"
#include "detector/recspace_grid.h"
#include "detector_expected.h"
#include "maps/detector_geometry.h"
#include "numor_fixture.h"
#include "numors/numor_directories.h"
#include "numors/sxtal_numor_readers.h"
#include "detector/viewer_panel.h"
#include "detector/viewer_window.h"
#include "gui/dialogs/kit_resources.h"
#include "zentrel_detector_resources.h"
#include "spot_numor.h"

using namespace zentrel;
namespace ex = detector_expected;

namespace {

class DetectorViewer : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("zentrel_detector_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string path = (dir / "004711").string();
        write_spot_numor(path, 4711);
        Viewer_Numor_List = Viewer_Numor_List_Type{};
        Viewer_Numor_List.Numors.resize(1);
        odx::Read_SXTAL_Numor(path, "SCK", Viewer_Numor_List.Numors[0]);
        ASSERT_FALSE(odx::Numor_Error_Flag) << odx::Numor_Error_Message;
        Viewer_Numor_List.N_Numors = 1;
        Viewer_Numor_List.First_Numor = Viewer_Numor_List.Last_Numor = 4711;
        Viewer_Numor_List.Current_Numor = 4711;
        Viewer_Numor_List.Current_Index = Find_Loaded_Numor(4711);
        Viewer_Numor_List.Numors_Loaded = true;
        Viewer_Instrument = "SCK";
        Use_Instrument_File = false;
        Detector_Known = true;
        Reciprocal_Mode = Projection_Mode = false;
        View_H = View_K = false;
        View_L = true;
        IntensityScale = 0;
        User_UB_Set = false;
        Detector_Map = Detector_Map_Type{};
        Detector_Map.nx = ex::columns;
        Detector_Map.ny = ex::rows;
        Allocate_Detector_Map();
        Set_Viewer_Geometry(Viewer_Numor_List.Numors[0]);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

std::vector<double> numbers_of(const std::string& text) {
    std::vector<double> v;
    std::istringstream in(text.substr(text.find(':') + 1));
    double x;
    while (in >> x) v.push_back(x);
    return v;
}

}  // namespace

TEST_F(DetectorViewer, NumorCarriesTheGeneratorsGeometry) {
    const odx::SXTAL_Numor_Type& n = Viewer_Numor_List.Numors[0];
    EXPECT_EQ(n.nframes, ex::frames);
    EXPECT_EQ(n.npixels, ex::columns * ex::rows);
    EXPECT_EQ(n.scan_type, "omega");
    EXPECT_EQ(odx::Detector_Geometry.np_horiz, 32);
    EXPECT_EQ(odx::Detector_Geometry.detector_type, 2);
    // After "Read" the frame shown is the one holding the largest count.
    EXPECT_EQ(Frame_Of_Maximum_Count(), ex::spot_frame);
}

TEST_F(DetectorViewer, PixelHklEqualsNumpyInversionOfTheGeometry) {
    const odx::SXTAL_Numor_Type& n = Viewer_Numor_List.Numors[0];
    for (const auto& c : ex::pixel_cases) {
        const odx::Vec3 h = Pixel_Hkl(c.column, c.row, c.frame, n);
        EXPECT_NEAR(h[0], c.h, 2e-4) << c.column << " " << c.row << " " << c.frame;
        EXPECT_NEAR(h[1], c.k, 2e-4) << c.column << " " << c.row << " " << c.frame;
        EXPECT_NEAR(h[2], c.l, 2e-4) << c.column << " " << c.row << " " << c.frame;
    }
}

TEST_F(DetectorViewer, CursorReadOutInDetectorSpace) {
    for (const auto& c : ex::pixel_cases) {
        Viewer_Numor_List.Current_Frame = c.frame;
        Build_Current_Map();
        // A point within half a pixel of the cell centre reads that cell.
        const float x = static_cast<float>(c.column) + 0.3f, y = static_cast<float>(c.row) - 0.4f;
        const Cursor_Readout o = Read_Out_Cursor(x, y, 1.0f, 32.4f, 0.5f, 32.0f);
        ASSERT_TRUE(o.inside);
        ASSERT_EQ(o.hkl.rfind(" Last (h,k,l)-real :", 0), 0u) << o.hkl;
        const auto h = numbers_of(o.hkl);
        ASSERT_EQ(h.size(), 3u) << o.hkl;
        EXPECT_NEAR(h[0], c.h, 1.1e-3);
        EXPECT_NEAR(h[1], c.k, 1.1e-3);
        EXPECT_NEAR(h[2], c.l, 1.1e-3);
        const float count = c.column == ex::spot_column && c.row == ex::spot_row && c.frame == ex::spot_frame ? 5000.0f : 2.0f;
        EXPECT_EQ(o.intensity, " Int= " + rt::format("(F10.2)", count));
    }
    Viewer_Numor_List.Current_Frame = ex::spot_frame;
    EXPECT_EQ(Read_Out_Cursor(12.0f, 19.0f, 1, 32, 1, 32).hkl, " Last (h,k,l)-real :     1.000     2.000     3.000");
    EXPECT_EQ(Read_Out_Cursor(12.0f, 19.0f, 1, 32, 1, 32).x, " X=    12.0000");
    // Outside the plot area all four parts are blanked.
    const Cursor_Readout out = Read_Out_Cursor(40.0f, 19.0f, 1, 32, 1, 32);
    EXPECT_FALSE(out.inside);
    EXPECT_EQ(out.hkl + out.intensity + out.x + out.y, "    ");
    // Without a known detector the (h,k,l) part is left as it was.
    Detector_Known = false;
    EXPECT_TRUE(Read_Out_Cursor(12.0f, 19.0f, 1, 32, 1, 32).hkl.empty());
}

TEST_F(DetectorViewer, GridPeaksAtTheSpotWithinOneVoxel) {
    testing::internal::CaptureStdout();
    Build_RecSpace_Grid();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("   Initial divisions : "), std::string::npos);
    EXPECT_NE(printed.find("   h-steps(1/angstr) : "), std::string::npos);
    const RecSpace_Grid_Type& g = RecSpace_Grid;
    ASSERT_TRUE(g.built);
    ASSERT_GT(g.NH, 2);
    ASSERT_GT(g.NK, 2);
    ASSERT_GT(g.NL, 2);
    // About as many cells as pixels (cube-root rescaling).
    const double cells = double(g.NH) * g.NK * g.NL, pixels = 32.0 * 32.0 * 20.0;
    EXPECT_GT(cells / pixels, 0.6);
    EXPECT_LT(cells / pixels, 1.6);
    const odx::Vec3i m = Grid_Maximum_Cell();
    const float at[3] = {g.H[std::size_t(m[0] - 1)], g.K[std::size_t(m[1] - 1)], g.L[std::size_t(m[2] - 1)]};
    for (int i = 0; i < 3; ++i) EXPECT_LE(std::fabs(at[i] - float(ex::spot_hkl[i])), g.Step[i]) << "axis " << i;
    // Every pixel of the data lies inside the grid's corners.
    for (const auto& c : ex::pixel_cases) {
        EXPECT_GE(c.h, g.Minimum[0] - 1e-4);
        EXPECT_LE(c.l, g.Maximum[2] + 1e-4);
    }

    // The L view at the plane of the maximum: "^" finds it and the map shows the peak.
    Reciprocal_Mode = true;
    Viewer_Numor_List.N_Frames = g.NL;
    Step_Frame(3);
    EXPECT_EQ(Viewer_Numor_List.Current_Frame, m[2]);
    Build_Current_Map();
    const Detector_Map_Type& d = Detector_Map;
    EXPECT_EQ(d.Z.rows(), g.NH);
    EXPECT_EQ(d.Z.cols(), g.NK);
    EXPECT_EQ(d.xmin, g.H.front());
    EXPECT_EQ(d.ymax, g.K.back());
    EXPECT_EQ(Display_Preferences.contour_title, odx::ftext::pad("Reciprocal Space contour plot cut at qL:" + rt::format("(F8.3)", g.L[std::size_t(m[2] - 1)]), 120));
    RecSpace_Grid_Type& gm = RecSpace_Grid;
    EXPECT_EQ(d.Z(m[0] - 1, m[1] - 1), gm.at(m[0], m[1], m[2]));
    // The cursor over that cell reads its value and (H, K, L of the plane).
    const Cursor_Readout o = Read_Out_Cursor(at[0] + 0.2f * g.Step[0], at[1] + 0.2f * g.Step[1], d.xmin, d.xmax, d.ymin, d.ymax);
    EXPECT_EQ(o.intensity, " Int= " + rt::format("(F10.2)", gm.at(m[0], m[1], m[2])));
    const auto h = numbers_of(o.hkl);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_NEAR(h[2], at[2], 1e-3);
    // The plane drawn filled in two bands: the cell of the maximum in the maximum-z colour.
    Viewer_Plot_Frame = {0.15f, 0.15f, 0.85f, 0.85f};
    const int type = zentrel::Display_Preferences.contour_type;
    zentrel::Display_Preferences.contour_type = 4;
    Draw_Detector_Image(d.xmin, d.xmax, d.ymin, d.ymax);
    zentrel::Display_Preferences.contour_type = type;
    const std::string png = std::string(DETECTOR_PNG_DIR) + "/detector_plane_of_spot.png";
    gui::WBitmapSavePNG(Viewer_Bitmap, png);
    gui::Raster img;
    ASSERT_TRUE(gui::read_png(png, img));
    const int px = static_cast<int>((0.15 + (at[0] - d.xmin) / (d.xmax - d.xmin) * 0.7) * img.width);
    const int py = img.height - 1 - static_cast<int>((0.15 + (at[1] - d.ymin) / (d.ymax - d.ymin) * 0.7) * img.height);
    const int hot = zentrel::Display_Preferences.contour_max_z_colour;
    EXPECT_EQ(img.at(px, py), static_cast<std::uint32_t>(((hot & 255) << 16) | (hot & 0xff00) | ((hot >> 16) & 255)));
    // Left of the first H value the read-out gives column 1.
    const Cursor_Readout left = Read_Out_Cursor(d.xmin - 1.0f, at[1], d.xmin - 2.0f, d.xmax, d.ymin, d.ymax);
    EXPECT_EQ(left.intensity, " Int= " + rt::format("(F10.2)", d.Z(0, m[1] - 1)));

    // K and H views cut the same grid along their axes.
    View_L = false;
    View_K = true;
    Viewer_Numor_List.Current_Frame = m[1];
    Build_Current_Map();
    EXPECT_EQ(d.Z.rows(), g.NH);
    EXPECT_EQ(d.Z.cols(), g.NL);
    EXPECT_EQ(d.Z(m[0] - 1, m[2] - 1), gm.at(m[0], m[1], m[2]));
    View_K = false;
    View_H = true;
    Toggle_Projection();
    EXPECT_EQ(Viewer_Numor_List.N_Frames, 1);
    Build_Current_Map();
    EXPECT_EQ(Display_Preferences.contour_title, odx::ftext::pad("Reciprocal Space contour plot projection along H:", 120));
    float sum = 0.0f;
    for (int i = 1; i <= g.NH; ++i) sum += gm.at(i, m[1], m[2]);
    EXPECT_FLOAT_EQ(d.Z(m[1] - 1, m[2] - 1), sum);
    Toggle_Projection();
    EXPECT_EQ(Viewer_Numor_List.N_Frames, g.NH);
    // In reciprocal space the projection takes the axis chosen in the radio group first;
    // none chosen keeps the axis.
    Toggle_Projection(2);
    EXPECT_TRUE(View_L && !View_H && !View_K);
    EXPECT_EQ(Viewer_Numor_List.N_Frames, 1);
    Toggle_Projection(-1);
    EXPECT_TRUE(View_L);
    EXPECT_EQ(Viewer_Numor_List.N_Frames, g.NL);
    Toggle_Projection(1);
    EXPECT_TRUE(View_K);
    Toggle_Projection(1);
    EXPECT_EQ(Viewer_Numor_List.N_Frames, g.NK);
}

// The grid of the spot numor, its six printed lines, the frame angles and the listed UB
// rows equal numpy's resampling of the same geometry and counts.
TEST_F(DetectorViewer, GridFrameAnglesAndUbRowsEqualNumpy) {
    testing::internal::CaptureStdout();
    Build_RecSpace_Grid();
    const std::string printed = testing::internal::GetCapturedStdout();
    RecSpace_Grid_Type& g = RecSpace_Grid;
    ASSERT_TRUE(g.built);
    EXPECT_EQ(g.NH, ex::grid_cells[0]);
    EXPECT_EQ(g.NK, ex::grid_cells[1]);
    EXPECT_EQ(g.NL, ex::grid_cells[2]);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(g.Minimum[a], ex::grid_min[a], 2e-5) << a;
        EXPECT_NEAR(g.Maximum[a], ex::grid_max[a], 2e-5) << a;
        EXPECT_NEAR(g.Step[a], ex::grid_step[a], 2e-6) << a;
    }
    EXPECT_NEAR(g.H.back(), ex::grid_min[0] + (ex::grid_cells[0] - 1) * ex::grid_step[0], 1e-4);
    EXPECT_NEAR(g.L.back(), ex::grid_min[2] + (ex::grid_cells[2] - 1) * ex::grid_step[2], 1e-4);

    // The six lines: a label and three numbers each.
    struct Line {
        const char* label;
        std::array<double, 3> v;
        double tol;
    };
    const Line lines[] = {
        {"       h-min(r.l.u.) : ", {ex::grid_min[0], ex::grid_min[1], ex::grid_min[2]}, 2e-5},
        {"       h-max(r.l.u.) : ", {ex::grid_max[0], ex::grid_max[1], ex::grid_max[2]}, 2e-5},
        {"     h-range(r.l.u.) : ",
         {ex::grid_max[0] - ex::grid_min[0], ex::grid_max[1] - ex::grid_min[1], ex::grid_max[2] - ex::grid_min[2]}, 4e-5},
        {"   Initial divisions : ", {double(ex::grid_initial[0]), double(ex::grid_initial[1]), double(ex::grid_initial[2])}, 0},
        {"     h-steps(r.l.u.) : ", {ex::grid_initial_step[0], ex::grid_initial_step[1], ex::grid_initial_step[2]}, 2e-6},
        {"   h-steps(1/angstr) : ",
         {ex::grid_step_inverse_angstrom[0], ex::grid_step_inverse_angstrom[1], ex::grid_step_inverse_angstrom[2]}, 2e-7},
    };
    for (const Line& l : lines) {
        const std::size_t at = printed.find(l.label);
        ASSERT_NE(at, std::string::npos) << l.label << "\n" << printed;
        std::istringstream in(printed.substr(at + std::string(l.label).size(), printed.find('\n', at) - at));
        for (int a = 0; a < 3; ++a) {
            double x = 0;
            ASSERT_TRUE(in >> x) << l.label;
            EXPECT_NEAR(x, l.v[std::size_t(a)], l.tol) << l.label << a;
        }
    }

    // The largest cell, and the sums over every cell that no pixel near a cell boundary
    // reaches (a pixel there may fall either way in single precision).
    const odx::Vec3i top = Grid_Maximum_Cell();
    EXPECT_EQ(top, (odx::Vec3i{ex::grid_top[0], ex::grid_top[1], ex::grid_top[2]}));
    EXPECT_NEAR(g.at(top[0], top[1], top[2]), ex::grid_top_value, 1e-3);
    std::set<std::array<int, 3>> unsure;
    for (const auto& c : ex::grid_unsure) unsure.insert({c[0], c[1], c[2]});
    double sums[4] = {0, 0, 0, 0};
    for (int l = 1; l <= g.NL; ++l)
        for (int k = 1; k <= g.NK; ++k)
            for (int h = 1; h <= g.NH; ++h) {
                if (unsure.count({h, k, l})) continue;
                const double v = g.at(h, k, l);
                sums[0] += v;
                sums[1] += v * h;
                sums[2] += v * k;
                sums[3] += v * l;
            }
    for (int s = 0; s < 4; ++s) EXPECT_NEAR(sums[s], ex::grid_sums[s], 1e-5 * ex::grid_sums[s]) << s;

    // The numor information: frame angles of an omega scan and the UB rows of the file.
    const odx::SXTAL_Numor_Type& n = Viewer_Numor_List.Numors[0];
    for (const auto& c : ex::angles_cases) EXPECT_EQ(Frame_Angles_Text(n, c.frame), c.text) << c.frame;
    EXPECT_EQ(UB_Text(n.ub, "\n"), std::string(ex::ub_rows[0]) + "\n" + ex::ub_rows[1] + "\n" + ex::ub_rows[2]);
}

TEST_F(DetectorViewer, TooFewFramesGiveNoGrid) {
    odx::SXTAL_Numor_Type& n = Viewer_Numor_List.Numors[0];
    n.nframes = 1;
    Build_RecSpace_Grid();
    EXPECT_FALSE(RecSpace_Grid.built);
    Reciprocal_Mode = true;
    Build_Current_Map();  // an empty map, no axis read
    EXPECT_EQ(Detector_Map.npix, 0);
}

TEST_F(DetectorViewer, DetectorSpaceMapTitleAndScales) {
    Viewer_Numor_List.Current_Frame = ex::spot_frame;
    Build_Current_Map();
    const Detector_Map_Type& d = Detector_Map;
    EXPECT_EQ(Display_Preferences.contour_title, odx::ftext::pad("2D contour plot, Numor:    4711  Frame:  11", 120));
    EXPECT_EQ(d.Z(ex::spot_column - 1, ex::spot_row - 1), 5000.0f);
    EXPECT_EQ(d.Z(ex::spot_column, ex::spot_row - 1), 1000.0f);
    EXPECT_EQ(d.Z(0, 0), 2.0f);
    Projection_Mode = true;
    Build_Current_Map();
    EXPECT_EQ(Display_Preferences.contour_title, odx::ftext::pad("2D contour plot of projection for all frames", 120));
    EXPECT_EQ(d.Z(ex::spot_column - 1, ex::spot_row - 1), 2.0f * 17 + 5000.0f + 2000.0f);
    EXPECT_EQ(d.Z(0, 0), 40.0f);
    Projection_Mode = false;
    Viewer_Numor_List.Numors[0].numor = 12345678;
    Viewer_Numor_List.Current_Frame = 1000;
    Build_Current_Map();
    EXPECT_EQ(Display_Preferences.contour_title, odx::ftext::pad("2D contour plot, Numor: *******  Frame: ***", 120));
    EXPECT_EQ(d.Z(0, 0), 0.0f);  // a frame outside the numor adds nothing

    odx::Matrix<float> z(5, 1);
    const float in[5] = {1.0f, 0.5f, std::exp(1.0f), 4.0f, -3.0f};
    const float log_out[5] = {0.0f, 0.0f, 1.0f, std::log(4.0f), 0.0f};
    const float sqrt_out[5] = {1.0f, std::sqrt(0.5f), std::sqrt(std::exp(1.0f)), 2.0f, 0.0f};
    for (int scale : {1, 2}) {
        for (int i = 0; i < 5; ++i) z(i, 0) = in[i];
        Apply_Intensity_Scale(z, scale);
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(z(i, 0), scale == 1 ? log_out[i] : sqrt_out[i]) << scale << " " << i;
    }
}

TEST(DetectorNavigation, NumorStepsSkipMissingNumorsAndStopAtTheRange) {
    Viewer_Numor_List = Viewer_Numor_List_Type{};
    auto& l = Viewer_Numor_List;
    for (int nr : {100, 101, 105}) {
        odx::SXTAL_Numor_Type r;
        r.numor = nr;
        r.nframes = 3;
        r.counts = odx::Matrix<float>(2, 3, 1.0f);
        l.Numors.push_back(r);
    }
    l.N_Numors = 3;
    l.First_Numor = 100;
    l.Last_Numor = 105;
    l.Current_Numor = 101;
    l.Current_Index = 2;
    ASSERT_TRUE(Step_Numor(+1));
    EXPECT_EQ(l.Current_Numor, 105);
    EXPECT_EQ(l.Current_Index, 3);
    EXPECT_EQ(l.Current_Frame, 1);  // all counts equal: frame 1
    ASSERT_TRUE(Step_Numor(-1));
    EXPECT_EQ(l.Current_Numor, 101);
    // At the end of the range the lookups of the end number run out: the view stays.
    l.Current_Numor = 105;
    l.Current_Index = 3;
    l.Numors[2].numor = 999;
    EXPECT_FALSE(Step_Numor(+1));
    EXPECT_EQ(l.Current_Numor, 105);
    EXPECT_EQ(l.Current_Index, 3);
    // A numor listed twice is found at its first position.
    l.Numors[2].numor = 100;
    EXPECT_EQ(Find_Loaded_Numor(100), 1);
    EXPECT_EQ(Find_Loaded_Numor(7), 0);

    Reciprocal_Mode = false;
    l.N_Frames = 3;
    l.Current_Frame = 1;
    Step_Frame(-1);
    EXPECT_EQ(l.Current_Frame, 1);
    Step_Frame(2);
    EXPECT_EQ(l.Current_Frame, 3);
    Step_Frame(1);
    EXPECT_EQ(l.Current_Frame, 3);
    Step_Frame(0);
    EXPECT_EQ(l.Current_Frame, 1);
    l.Numors[1].counts(1, 2) = 9.0f;
    l.Current_Index = 2;
    Step_Frame(3);
    EXPECT_EQ(l.Current_Frame, 3);
}

TEST(DetectorNumorInfo, TextsAndThePastedUbMatrix) {
    odx::SXTAL_Numor_Type n;
    n.scan_type = "omega";
    n.hmin = {1.5f, -2.5f, 3.0f};
    n.angles = {10.0f, 20.0f, 30.0f, 40.0f, 0.0f};
    n.frame_values = odx::Matrix<float>(4, 2, 0.0f);
    n.frame_values(3, 1) = 31.5f;
    EXPECT_EQ(Reflection_Text(n), " ===> hkl: (   2  -3   3)");
    EXPECT_EQ(Frame_Angles_Text(n, 2), "     40.0000     31.5000     20.0000     10.0000");
    n.scan_type = "q-scan";
    n.hmin = {1.0f, 0.0f, 0.0f};
    n.hmax = {1.5f, 0.0f, 0.0f};
    EXPECT_EQ(Reflection_Text(n), " => Q-scan: (  1.0  0.0  0.0) --> (  1.5  0.0  0.0)");

    const odx::Mat3 ub{{{0.1f, 0.2f, 0.3f}, {-0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, -0.9f}}};
    EXPECT_EQ(UB_Text(ub, "\n"), "  0.100000  0.200000  0.300000\n -0.400000  0.500000  0.600000\n  0.700000  0.800000 -0.900000");
    User_UB = {};
    User_UB_Set = false;
    EXPECT_TRUE(Read_UB_Text(UB_Text(ub, "\r\n"), "\r\n"));
    EXPECT_TRUE(User_UB_Set);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(User_UB[i][j], ub[i][j]);
    // Without a separator only the third row can be read; the matrix is not taken.
    User_UB = {};
    User_UB_Set = false;
    EXPECT_FALSE(Read_UB_Text("1 2 3", "\n"));
    EXPECT_FALSE(User_UB_Set);
    EXPECT_FLOAT_EQ(User_UB[2][1], 2.0f);
    EXPECT_FLOAT_EQ(User_UB[0][0], 0.0f);
    // Commas separate numbers as blanks do; numbers after the third are ignored.
    EXPECT_TRUE(Read_UB_Text("1,0,0,9\n0 1 0\n0 0 1", "\n"));
    EXPECT_FLOAT_EQ(User_UB[0][0], 1.0f);
    EXPECT_FLOAT_EQ(User_UB[0][2], 0.0f);
    User_UB_Set = false;
}

// The detector geometry of each instrument of the list. "SCKnew" reads its numors as
// "SCK" but on the new detector of 128 x 128 pixels of 1 mm: the geometry is that one.
TEST_F(DetectorViewer, TheDetectorGeometryFollowsTheInstrumentChosen) {
    struct Case {
        int entry;
        const char* name;
        float distance, width, height;
        int across, up, type;
    };
    const Case cases[] = {
        {3, "SCK", 488.0f, 2.0f, 2.0f, 32, 32, 2},
        {4, "SCK", 488.0f, 1.0f, 1.0f, 128, 128, 2},
        {5, "SCB", 488.0f, 2.0f, 2.0f, 32, 32, 2},
        {6, "SCD", 760.0f, 2.5f, 1.56f, 640, 256, 3},
        {2, "PWC", 488.0f, 2.0f, 2.0f, 32, 32, 2},
    };
    const odx::SXTAL_Numor_Type& n = Viewer_Numor_List.Numors[0];
    for (const Case& c : cases) {
        EXPECT_TRUE(Choose_Instrument(c.entry));
        EXPECT_EQ(Viewer_Instrument, c.name);
        Set_Viewer_Geometry(n);
        const odx::Detector_Geometry_Type& d = odx::Detector_Geometry;
        EXPECT_EQ(d.distance, c.distance) << c.entry;
        EXPECT_EQ(d.pixel_width, c.width) << c.entry;
        EXPECT_EQ(d.pixel_height, c.height) << c.entry;
        EXPECT_EQ(d.np_horiz, c.across) << c.entry;
        EXPECT_EQ(d.np_vert, c.up) << c.entry;
        EXPECT_EQ(d.detector_type, c.type) << c.entry;
    }
    // Unknown detectors set nothing.
    EXPECT_FALSE(Choose_Instrument(7));
    Set_Viewer_Geometry(n);
    EXPECT_EQ(odx::Detector_Geometry.np_horiz, 32) << "the geometry of the last known detector stays";
}

TEST_F(DetectorViewer, DirectoryScanAndReadingARange) {
    const std::filesystem::path data = dir / "data";
    std::filesystem::create_directories(data);
    for (int nr : {123, 200, 150}) write_spot_numor((data / odx::Numor_Six_Digits(nr)).string(), nr);
    { std::ofstream((data / "notes").string()) << "not a numor\n"; }
    EXPECT_TRUE(Choose_Instrument(3));
    EXPECT_EQ(Viewer_Instrument, "SCK");
    EXPECT_EQ(Detector_Map.npix, 32 * 32);
    odx::Instrument_Directory = data.string() + "/";
    Panel_Fields = Panel_Numor_Fields{};
    Scan_Numor_Directory(false);
    EXPECT_EQ(Numor_Files.N_Numor_Files, 4);
    EXPECT_EQ(Panel_Fields.numor_initial, 123);
    EXPECT_EQ(Panel_Fields.numor_final, 200);
    EXPECT_EQ(Panel_Fields.read_from, 123);
    EXPECT_EQ(Panel_Fields.read_to, 150);  // the second name of the listing
    EXPECT_TRUE(Panel_Fields.read_enabled);
    // keep: the typed values stay.
    Panel_Fields.read_to = 200;
    Scan_Numor_Directory(true);
    EXPECT_EQ(Panel_Fields.read_to, 200);

    Viewer_Numor_List = Viewer_Numor_List_Type{};
    EXPECT_EQ(Read_Numor_Range(), "");
    const auto& l = Viewer_Numor_List;
    ASSERT_EQ(l.N_Numors, 3);
    EXPECT_TRUE(l.Numors_Loaded);
    EXPECT_EQ(l.Current_Numor, 123);
    EXPECT_EQ(l.Current_Index, 1);
    EXPECT_EQ(l.Current_Frame, ex::spot_frame);
    EXPECT_EQ(l.N_Frames, ex::frames);
    // Only part of the range present: just the numors found.
    Panel_Fields.read_from = 140;
    Panel_Fields.read_to = 160;
    EXPECT_EQ(Read_Numor_Range(), "");
    EXPECT_EQ(l.N_Numors, 1);
    EXPECT_EQ(l.Current_Numor, 150);
    // Refusals leave the list as it was.
    Panel_Fields.read_from = 160;
    Panel_Fields.read_to = 150;
    EXPECT_EQ(Read_Numor_Range(), "No Numors for allocating are present!!!");
    EXPECT_EQ(l.N_Numors, 1);
    Choose_Instrument(7);
    EXPECT_FALSE(Detector_Known);
    Panel_Fields.read_from = 100;
    Panel_Fields.read_to = 300;
    Detector_Map.npix = 0;
    EXPECT_EQ(Read_Numor_Range(), "Pixels by Frame is zero!!!");
    EXPECT_EQ(l.N_Numors, 1);
    // A directory without numbered files.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    { std::ofstream((data / "readme").string()) << "x\n"; }
    Panel_Fields = Panel_Numor_Fields{};
    Scan_Numor_Directory(false);
    EXPECT_EQ(Panel_Fields.numor_initial, 2147483647);
    EXPECT_EQ(Panel_Fields.numor_final, -1);
    EXPECT_FALSE(Panel_Fields.read_enabled);
    std::filesystem::current_path(dir);
}

// The frame buttons by the frame shown: at frame 1 (the only one too) "<<" and "<" are
// closed and ">" and ">>" open, at the last frame the other way round, between them all
// four open.
TEST(DetectorFrameButtons, FrameOneClosesTheWayBackEvenWhenItIsTheLast) {
    gui::reset_model();
    ASSERT_TRUE(gui::load_resources(gui::resources::zentrel_detector()));
    gui::WDialogLoad(Viewer_Panel);
    MainView = 0;
    Projection_Mode = false;
    Reciprocal_Mode = true;  // no angles to show
    struct Case {
        int frames, frame;
        std::array<int, 4> states;  // 2022, 2016, 2018, 2020
    } cases[] = {{1, 1, {gui::FieldDisabled, gui::FieldDisabled, gui::FieldEnabled, gui::FieldEnabled}},
                 {5, 1, {gui::FieldDisabled, gui::FieldDisabled, gui::FieldEnabled, gui::FieldEnabled}},
                 {5, 5, {gui::FieldEnabled, gui::FieldEnabled, gui::FieldDisabled, gui::FieldDisabled}},
                 {5, 3, {gui::FieldEnabled, gui::FieldEnabled, gui::FieldEnabled, gui::FieldEnabled}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame) + " of " + std::to_string(c.frames));
        Viewer_Numor_List.N_Frames = c.frames;
        Viewer_Numor_List.Current_Frame = c.frame;
        gui::clear_journal();
        Show_Frame_State();
        std::map<int, int> state;
        for (const auto& e : gui::journal_calls("WDialogFieldState")) state[std::stoi(e.arg("field"))] = std::stoi(e.arg("value"));
        const int ids[4] = {2022, 2016, 2018, 2020};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(state[ids[k]], c.states[static_cast<std::size_t>(k)]) << ids[k];
    }
    Reciprocal_Mode = false;
}

// After previous or next the numor buttons change only at the end reached and one step
// from the end left; a step that skips a gap elsewhere leaves them as they were.
TEST(DetectorNumorButtons, StatesChangeAtTheEndsAndOneStepFromTheEndLeft) {
    gui::reset_model();
    ASSERT_TRUE(gui::load_resources(gui::resources::zentrel_detector()));
    gui::WDialogLoad(Viewer_Panel);
    constexpr int on = gui::FieldEnabled, off = gui::FieldDisabled, kept = -1;
    struct Case {
        int button, numor;
        std::array<int, 4> states;  // 2023, 2017, 2019, 2021
    } cases[] = {{2017, 100, {off, off, on, on}},       {2017, 104, {on, on, on, on}},
                 {2017, 101, {kept, kept, kept, kept}}, {2019, 105, {on, on, off, off}},
                 {2019, 101, {on, on, on, on}},         {2019, 104, {kept, kept, kept, kept}}};
    Viewer_Numor_List.First_Numor = 100;
    Viewer_Numor_List.Last_Numor = 105;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " to " + std::to_string(c.numor));
        Viewer_Numor_List.Current_Numor = c.numor;
        gui::clear_journal();
        Show_Numor_Step_State(c.button);
        std::map<int, int> state;
        for (const auto& e : gui::journal_calls("WDialogFieldState")) state[std::stoi(e.arg("field"))] = std::stoi(e.arg("value"));
        const int ids[4] = {2023, 2017, 2019, 2021};
        for (int k = 0; k < 4; ++k) {
            const auto it = state.find(ids[k]);
            EXPECT_EQ(it == state.end() ? kept : it->second, c.states[static_cast<std::size_t>(k)]) << ids[k];
        }
    }
}

// A graph whose values or x positions are all the same (a map of zeros, a vertical
// section line, a scan of one frame) gets a range of width 1: its units are taken by the
// kit and stored in the pane frame, not refused as empty.
TEST(DetectorProfileGraph, AnEmptyRangeIsWidenedToOne) {
    struct Case {
        const char* what;
        int view;
        std::array<float, 4> units;  // x min, x max, y min, y max
    };
    const Case cases[] = {{"zeros along a sloping line", 0, {2.0f, 12.0f, 0.0f, 1.0f}},
                          {"a vertical line", 0, {5.0f, 6.0f, 9.0f, 11.0f}},
                          {"one frame", 1, {1.0f, 2.0f, 45.0f, 55.0f}}};
    int bitmap = 0;
    gui::WBitmapCreate(bitmap, 400, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainView = c.view;
        const bool zeros = c.units[2] == 0.0f;
        for (std::size_t i = 0; i < 50; ++i) {
            SectionPoints[i] = {zeros ? 2.0f + 10.0f * float(i) / 49.0f : 5.0f, 1.0f + float(i) / 5.0f};
            SectionProfile[i] = zeros ? 0.0f : 10.0f;
        }
        ScanProfile = {50.0f};
        gui::IGrSelect(gui::SelectBitmap, bitmap);
        gui::clear_journal();
        Draw_Profile_Graph();
        const auto units = gui::journal_calls("IPgUnits");
        ASSERT_EQ(units.size(), 1u);
        EXPECT_FALSE(units[0].has("error")) << units[0].line();
        const Pane_Frame_Type& f = Pane_Frame[c.view == 0 ? 2 : 1];
        EXPECT_FLOAT_EQ(f.gxmin, c.units[0]);
        EXPECT_FLOAT_EQ(f.gxmax, c.units[1]);
        EXPECT_FLOAT_EQ(f.gymin, c.units[2]);
        EXPECT_FLOAT_EQ(f.gymax, c.units[3]);
    }
    gui::WBitmapDestroy(bitmap);
    MainView = 0;
    ScanProfile.clear();
}

// A pane frame's values are stored and given back one by one, in the kit's order.
TEST(DetectorPaneFrame, SetStoresAndGetGivesOnlyTheValuesNamed) {
    Reset_Pane_Frame(2);
    Set_Pane_Frame(2, {.ux2 = 1200.0f, .ay1 = 0.15f, .gxmin = 1.0f, .gymax = 40.0f, .zmax = 7.0f});
    float ux1 = -1, ux2 = -1, ay1 = -1, gxmin = -1, gymax = -1, zmin = -1, zmax = -1, untouched = -5;
    Get_Pane_Frame(2, {.ux1 = &ux1, .ux2 = &ux2, .ay1 = &ay1, .gxmin = &gxmin, .gymax = &gymax, .zmin = &zmin, .zmax = &zmax});
    EXPECT_EQ(ux1, 0.0f);
    EXPECT_EQ(ux2, 1200.0f);
    EXPECT_EQ(ay1, 0.15f);
    EXPECT_EQ(gxmin, 1.0f);
    EXPECT_EQ(gymax, 40.0f);
    EXPECT_EQ(zmin, 0.0f);
    EXPECT_EQ(zmax, 7.0f);
    EXPECT_EQ(untouched, -5.0f);
    EXPECT_EQ(Pane_Frame[1].uy2, 1.0f) << "the values not named keep theirs";
    Reset_Pane_Frame(2);
    EXPECT_EQ(Pane_Frame[1].ux2, 1.0f);
}

// The zone's 3-D view on a 20 x 10 frame: a zone narrower than 3 cell steps after clipping
// gives the message and no view; a zone beside the map, 3 steps or more each way, has no
// vertex and no facet and is viewed all the same until its window is closed.
TEST(DetectorZoneView, OnlyAZoneTooNarrowIsRefusedAndOneBesideTheMapIsViewedEmpty) {
    if (!gui::gl_available()) GTEST_SKIP() << "no OpenGL";
    struct Case {
        std::array<float, 4> zone;
        bool message;
        int vertices, facets;
    };
    const Case cases[] = {
        {{2.0f, 8.0f, 3.0f, 7.0f}, false, 35, 24},
        {{2.0f, 8.0f, 3.0f, 5.0f}, true, 0, 0},    // rows 3..5
        {{18.0f, 30.0f, 1.0f, 9.0f}, true, 0, 0},  // columns 18..20 once clipped
        {{30.0f, 40.0f, 1.0f, 9.0f}, false, 0, 0},
        {{2.0f, 8.0f, 15.0f, 25.0f}, false, 0, 0},
    };
    for (const Case& c : cases) {
        Reciprocal_Mode = false;
        Detector_Map = Detector_Map_Type{};
        Detector_Map.nx = 20;
        Detector_Map.ny = 10;
        Use_Instrument_File = false;
        Allocate_Detector_Map();
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 20; ++i) Detector_Map.Z(i, j) = 1.0f + static_cast<float>(i + j);
        ViewLimits = {c.zone[0], c.zone[1], c.zone[2], c.zone[3]};
        gui::ChildWindowOptions o;
        o.width = 220;
        o.height = 280;
        View3DWindow = -1;
        gui::WindowOpenChild(View3DWindow, o);
        ASSERT_GT(View3DWindow, 0);
        const int view = View3DWindow;
        ASSERT_TRUE(gui::set_event_script("close " + std::to_string(view) + "\n"));
        gui::clear_journal();
        Show_Zone_3D();
        bool asked = false;
        for (const auto& e : gui::journal_calls("WMessageBox")) asked |= e.arg("message") == "You need to increase the zone to PLOT";
        EXPECT_EQ(asked, c.message) << c.zone[0] << " " << c.zone[2];
        const auto draws = gui::journal_calls("W3dDraw");
        if (c.message) {
            EXPECT_TRUE(draws.empty());
            EXPECT_EQ(View3DWindow, view) << "the window stays open";
            gui::WindowCloseChild(View3DWindow);
        } else {
            ASSERT_FALSE(draws.empty()) << c.zone[0] << " " << c.zone[2];
            EXPECT_EQ(draws[0].int_arg("vertices"), c.vertices);
            EXPECT_EQ(draws[0].int_arg("facets"), c.facets);
            EXPECT_EQ(View3DWindow, -1) << "closed with the view";
        }
    }
    View3DWindow = -1;
}
