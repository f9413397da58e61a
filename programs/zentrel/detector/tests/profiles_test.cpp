/*
 * Checks the profile and zone surface computations on a small synthetic map whose values lie on a
 * plane, so the expected numbers can be worked out by hand. The tests set the viewer's global
 * state (map, instrument, main view, scale) first, then read the results from SectionProfile and
 * ScanProfile or from the returned surface.
 */
#include <gtest/gtest.h>

#include "detector/detector_map.h"
#include "detector/profiles.h"

using namespace zentrel;

namespace {

// A 30 x 12 detector map with Z(column, row) = column + 100 row.
void ramp_map() {
    Reciprocal_Mode = false;
    Use_Instrument_File = false;
    Detector_Map = Detector_Map_Type{};
    Detector_Map.nx = 30;
    Detector_Map.ny = 12;
    Allocate_Detector_Map();
    // Indices count from 1 in the values but from 0 in storage: Z(0, 0) holds 101 and Z(29, 11)
    // holds 1230, the highest value.
    for (int j = 1; j <= 12; ++j)
        for (int i = 1; i <= 30; ++i) Detector_Map.Z(i - 1, j - 1) = static_cast<float>(i + 100 * j);
}

}  // namespace

TEST(DetectorProfiles, CrossSectionInterpolatesTheMapAlongTheLine) {
    ramp_map();
    Viewer_Instrument = "SCK";
    MainView = 0;
    Set_Section_Line(5.0f, 2.0f, 30.0f, 12.0f);
    EXPECT_EQ(SectionPoints[0], (std::array<float, 2>{5.0f, 2.0f}));
    EXPECT_EQ(SectionPoints[49], (std::array<float, 2>{30.0f, 12.0f}));
    Compute_Profile_Data();
    // A plane is reproduced exactly by the bilinear interpolation, on grid lines too.
    for (std::size_t i = 0; i < 50; ++i)
        EXPECT_NEAR(SectionProfile[i], SectionPoints[i][0] + 100.0f * SectionPoints[i][1], 2e-3) << i;
    // Off the map: 0.
    Set_Section_Line(-5.0f, 2.0f, 0.0f, 2.0f);
    Compute_Profile_Data();
    EXPECT_EQ(SectionProfile[0], 0.0f);
    // Another instrument computes nothing.
    Viewer_Instrument = "SCD";
    // The 7 is a marker that survives only if the call leaves the array alone.
    SectionProfile.fill(7.0f);
    Compute_Profile_Data();
    EXPECT_EQ(SectionProfile[0], 7.0f);
}

TEST(DetectorProfiles, OmegaScanTakesTheFrameCountsThroughTheScale) {
    Viewer_Instrument = "SCKnew";
    Viewer_Numor_List = Viewer_Numor_List_Type{};
    odx::SXTAL_Numor_Type r;
    r.nframes = 3;
    r.frame_values = odx::Matrix<float>(4, 3, 0.0f);
    r.frame_values(2, 0) = 0.0f;
    r.frame_values(2, 1) = 1.0f;
    r.frame_values(2, 2) = 100.0f;
    Viewer_Numor_List.Numors = {r};
    Viewer_Numor_List.N_Numors = 1;
    Viewer_Numor_List.Current_Index = 1;
    Viewer_Numor_List.N_Frames = 3;
    MainView = 1;
    // The logarithm of 1 is 0, and a count of 0 is also expected as 0 instead of minus infinity.
    for (auto [scale, e] : {std::pair{0, std::array<float, 3>{0, 1, 100}}, std::pair{1, std::array<float, 3>{0, 0, std::log(100.0f)}},
                            std::pair{2, std::array<float, 3>{0, 1, 10}}}) {
        IntensityScale = scale;
        Compute_Profile_Data();
        ASSERT_EQ(ScanProfile.size(), 3u);
        for (std::size_t f = 0; f < 3; ++f) EXPECT_FLOAT_EQ(ScanProfile[f], e[f]) << scale << " " << f;
    }
    IntensityScale = 0;
    MainView = 0;
}

TEST(DetectorProfiles, ZoneSurfaceOfTheThreeDView) {
    ramp_map();
    Zone_Surface s = Build_Zone_Surface(10.0f, 20.0f, 5.0f, 8.0f);
    // Columns 10 to 20 and rows 5 to 8 give 11 x 4 = 44 vertices and 10 x 3 = 30 facets. Facets
    // number the vertices from 1, so 13 and 12 lie in the second row.
    EXPECT_EQ(s.vertices.size(), 44u);
    EXPECT_EQ(s.facets.size(), 30u);
    EXPECT_EQ(s.facets[0], (std::array<int, 4>{1, 2, 13, 12}));
    EXPECT_EQ(s.vertices[12], (std::array<float, 3>{11.0f, 6.0f, 611.0f}));
    EXPECT_FALSE(s.too_small);
    // The distance follows the map's maximum of 1230, not the zone's own 820.
    EXPECT_FLOAT_EQ(s.eye_distance, 3.0f * 1230.0f);
    EXPECT_TRUE(Build_Zone_Surface(10.0f, 20.0f, 5.0f, 7.0f).too_small);
    s = Build_Zone_Surface(0.4f, 3.6f, 2.5f, 9.0f);
    EXPECT_EQ(s.i1, 1);
    EXPECT_EQ(s.i2, 4);
    EXPECT_EQ(s.j1, 3);
    EXPECT_TRUE(Build_Zone_Surface(40.0f, 50.0f, 1.0f, 9.0f).vertices.empty());
    // Four steps of -1 go from 60 to 40; the cases below hold the distance within 10 and 500.
    float d = 60.0f;
    for (int i = 0; i < 4; ++i) d = Zoom_Eye(d, -1);
    EXPECT_EQ(d, 40.0f);
    EXPECT_EQ(Zoom_Eye(12.0f, -1), 10.0f);
    EXPECT_EQ(Zoom_Eye(10.0f, -1), 10.0f);
    EXPECT_EQ(Zoom_Eye(498.0f, 1), 500.0f);
}
