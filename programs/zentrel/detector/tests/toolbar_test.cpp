#include <gtest/gtest.h>

#include "detector/detector_image.h"
#include "detector/detector_map.h"
#include "detector/viewer_toolbar.h"

using namespace zentrel;

TEST(DetectorToolbar, ChecksAndViewSwitches) {
    MainView = SecondaryView = SelectMode = IntensityScale = 0;
    Reset_Toolbar_Checks();
    // "Cross Section Plot" twice: nothing opened, back to the rectangle selection.
    Viewer_Toolbar_Command(Cmd_Cross_Section);
    EXPECT_EQ(SecondaryView, 1);
    EXPECT_EQ(SelectMode, 1);
    EXPECT_TRUE(Toolbar_Checked[Cmd_Line]);
    Viewer_Toolbar_Command(Cmd_Cross_Section);
    EXPECT_EQ(SecondaryView, 0);
    EXPECT_EQ(SelectMode, 0);
    EXPECT_TRUE(Toolbar_Checked[Cmd_Rectangle]);
    EXPECT_EQ(ProfileWindow, -1);
    // 3-D and cross section exclude each other.
    Viewer_Toolbar_Command(Cmd_Cross_Section);
    Viewer_Toolbar_Command(Cmd_3D);
    EXPECT_EQ(SecondaryView, 2);
    EXPECT_FALSE(Toolbar_Checked[Cmd_Cross_Section]);
    EXPECT_EQ(SelectMode, 0);
    // The scales redraw the view.
    int drawn = 0;
    Draw_Detector_Image_Hook = [&](float, float, float, float) { ++drawn; };
    EXPECT_TRUE(Viewer_Toolbar_Command(Cmd_Log));
    EXPECT_EQ(IntensityScale, 1);
    EXPECT_TRUE(Toolbar_Checked[Cmd_Log]);
    EXPECT_FALSE(Toolbar_Checked[Cmd_Linear]);
    EXPECT_TRUE(Viewer_Toolbar_Command(Cmd_Root));
    EXPECT_EQ(IntensityScale, 2);
    EXPECT_EQ(drawn, 2);
    // While the omega scan is shown the side plots do nothing.
    Viewer_Toolbar_Command(Cmd_Omega_Scan);
    EXPECT_EQ(MainView, 1);
    EXPECT_EQ(SecondaryView, 0);
    EXPECT_EQ(Viewer_Numor_List.Current_Frame, 1);
    Viewer_Toolbar_Command(Cmd_3D);
    EXPECT_EQ(SecondaryView, 0);
    Viewer_Toolbar_Command(Cmd_Contour);
    EXPECT_EQ(MainView, 0);
    EXPECT_EQ(drawn, 3);
    Draw_Detector_Image_Hook = nullptr;
    IntensityScale = 0;
}

TEST(DetectorToolbar, DragZones) {
    Reciprocal_Mode = false;
    Detector_Map.ny = 32;
    Drawn_Xmin = 5;
    Drawn_Xmax = 25;
    Drawn_Ymin = 3;
    Drawn_Ymax = 20;
    EXPECT_EQ(Drag_Zone(10.0f, 4.0f, 10.01f, 30.0f), (std::array<float, 4>{5, 25, 3, 20}));
    // Past the right edge cut at the drawing, past the top at the map.
    EXPECT_EQ(Drag_Zone(30.0f, 40.0f, 10.0f, 2.0f), (std::array<float, 4>{10, 25, 2, 32}));
    EXPECT_EQ(Drag_Zone(8.0f, 6.0f, 12.0f, 6.0f), (std::array<float, 4>{8, 12, 6, 6}));
}
