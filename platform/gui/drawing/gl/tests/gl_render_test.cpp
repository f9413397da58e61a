// OpenGL in the kit on the headless backend: pictures land where a numpy projection of the
// same view puts them, in windows and bitmaps, and follow a resized window.
#include <gtest/gtest.h>

#include <cmath>

#include "gl_scenes.h"
#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/gl/object3d.h"
#include "gui/drawing/draw_core.h"
#include "gui/kit.h"
#include "gui/dialogs/kit_resources.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

using namespace gl_test;

// Draws known scenes into windows, bitmaps and dialog fields and measures where exact colours land
// in the resulting raster. Every drawing test follows one path: select a target, draw, swap, then
// read, since the raster changes only at the swap. Positions are compared with the projected
// centres from the data file, while error cases are read from WInfoError and the journal. The
// later tests draw through the object layer and the outline text in place of plain OpenGL calls.
// The fixture opens a child window of the scene's size and releases the target at the end.
class GlRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gl_available()) GTEST_SKIP() << "no OpenGL here: " << gl_failure();
        reset_model();
        MainWindowOptions o;
        o.title = "GL";
        o.width = 700;
        o.height = 600;
        WindowOpen(o);
        ChildWindowOptions c;
        c.width = scene_width;
        c.height = scene_height;
        WindowOpenChild(window, c);
    }
    void TearDown() override { WglSelect(GlRelease, 0); }
    const Raster& raster() { return model().windows.at(window).surface.raster; }
    int window = 0;
};

TEST_F(GlRender, SphereAndTubeLandOnTheirProjectedCentres) {
    const auto expected = projected_centres();
    // Two orthographic and two perspective centres; a data file that was not found would give an
    // empty map and stop the test here.
    ASSERT_EQ(expected.size(), 4u);
    WglSelect(GlWindow, window);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    draw_ortho_scene();
    // Nothing shows before the swap.
    EXPECT_EQ(centroid(raster(), sphere_colour).count, 0);
    WglSwapBuffers();
    for (const auto& [name, colour] : {std::pair{"ortho_sphere", sphere_colour}, std::pair{"ortho_tube", tube_colour}}) {
        const Centre c = centroid(raster(), colour);
        // Without a match centroid returns (0, 0) and count 0, so the count is checked before the
        // position.
        ASSERT_GT(c.count, 100) << name;
        EXPECT_NEAR(c.x, expected.at(name).first, 1.5) << name;
        EXPECT_NEAR(c.y, expected.at(name).second, 1.5) << name;
    }
    // The sphere's radius of 0.4 on a view 8 wide at 320 pixels: a disc of 16 pixels.
    EXPECT_NEAR(std::sqrt(centroid(raster(), sphere_colour).count / 3.14159), 16.0, 0.5);
    // The window's picture is what the swap left in its raster.
    WindowSavePNG(window, "gl_scene.png");
    Raster saved;
    ASSERT_TRUE(read_png("gl_scene.png", saved));
    EXPECT_EQ(saved.pixels, raster().pixels);
}

TEST_F(GlRender, ResizedWindowGetsAFrameBufferOfItsNewSize) {
    WglSelect(GlWindow, window);
    // The resize is fed in as a scripted event, and WMessage below has to fetch it. The window is
    // not selected again afterwards, so the existing target must follow the new size.
    ASSERT_TRUE(set_event_script("resize " + std::to_string(window) + " 640 480\n"));
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    ASSERT_EQ(type, Resize);
    draw_ortho_scene();  // the program redraws on the resize
    WglSwapBuffers();
    ASSERT_EQ(raster().width, 640);
    ASSERT_EQ(raster().height, 480);
    const auto expected = projected_centres().at("ortho_sphere");
    const Centre c = centroid(raster(), sphere_colour);
    // The view volume is unchanged while both sides double, 320 x 240 to 640 x 480, so each
    // projected coordinate doubles as well.
    EXPECT_NEAR(c.x, 2 * expected.first, 1.5);
    EXPECT_NEAR(c.y, 2 * expected.second, 1.5);
}

TEST_F(GlRender, DisplayListsLiveOnWhenDrawingMovesToABitmap) {
    WglSelect(GlWindow, window);
    const GLuint list = glGenLists(1);
    // GL_COMPILE records without drawing. The list also holds the clear and the matrix calls of
    // the scene, so one glCallList rebuilds the whole picture on another target.
    glNewList(list, GL_COMPILE);
    draw_ortho_scene();
    glEndList();
    int bitmap = 0;
    WBitmapCreate(bitmap, scene_width, scene_height);
    WglSelect(GlBitmap, bitmap);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    // The list was compiled while the window was the target; calling it here shows that names and
    // contents outlast the switch.
    glCallList(list);
    WglSwapBuffers();
    const Raster& b = model().bitmaps.at(bitmap).raster;
    const auto expected = projected_centres().at("ortho_tube");
    const Centre c = centroid(b, tube_colour);
    EXPECT_NEAR(c.x, expected.first, 1.5);
    EXPECT_NEAR(c.y, expected.second, 1.5);
    // The window kept its own picture (white: it was never swapped).
    EXPECT_EQ(centroid(raster(), tube_colour).count, 0);
    glDeleteLists(list, 1);
}

TEST_F(GlRender, DrawingIntoADialogFieldFillsThePictureTheDialogShows) {
    Dialog_Template d;
    d.id = 101;
    d.caption = "Viewer";
    Field_Template f;
    f.id = 1001;
    f.kind = Field_Kind::Label;
    f.width = scene_width;
    f.height = scene_height;
    d.fields = {f};
    WDialogDefine(d);
    WDialogLoad(101);
    // Only the field's id is passed; the journal check below shows that the loaded dialog 101 was
    // taken as its owner. The dialog is never shown.
    WglSelect(GlField, 1001);
    ASSERT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_EQ(journal_calls("WglSelect").back().int_arg("dialog"), 101);
    draw_ortho_scene();
    WglSwapBuffers();
    const Raster* picture = draw::field_picture(101, 1001);
    ASSERT_NE(picture, nullptr);
    const auto expected = projected_centres().at("ortho_sphere");
    const Centre c = centroid(*picture, sphere_colour);
    EXPECT_NEAR(c.x, expected.first, 1.5);
    EXPECT_NEAR(c.y, expected.second, 1.5);
    // The dialog has no field 1002, so the same dialog now gives ErrNoField.
    WglSelect(GlField, 1002);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoField);
}

TEST_F(GlRender, APictureFieldOfADialogShowsWhatWasDrawnIntoIt) {
    Dialog_Template d;
    d.id = 102;
    d.caption = "Picture";
    d.width = 400;
    d.height = 320;
    Field_Template f;
    f.id = 1001;
    f.kind = Field_Kind::Picture;
    f.x = 20;
    f.y = 20;
    f.width = scene_width;
    f.height = scene_height;
    d.fields = {f};
    WDialogDefine(d);
    WDialogLoad(102);
    const Field_Template& laid = model().dialogs.at(102).field(1001)->t;
    // The baseline: before any OpenGL drawing the dialog's picture holds no pixel of the sphere's
    // colour.
    EXPECT_EQ(centroid(draw_dialog(102), sphere_colour).count, 0);
    WglSelect(GlField, 1001);
    draw_ortho_scene();
    WglSwapBuffers();
    const auto expected = projected_centres().at("ortho_sphere");
    const Centre c = centroid(draw_dialog(102), sphere_colour);
    ASSERT_GT(c.count, 100);
    // draw_dialog gives the picture of the whole dialog, so the field's laid-out corner is added
    // to the centre projected within the scene.
    EXPECT_NEAR(c.x, laid.x + expected.first, 1.5);
    EXPECT_NEAR(c.y, laid.y + expected.second, 1.5);
}

TEST_F(GlRender, RefusedTargetsAndSwapsWithoutTargetAreJournalled) {
    // Neither window 99 nor bitmap 42 was created, and 7 is not a kind of target: three refusals
    // with three different errors.
    WglSelect(GlWindow, 99);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoWindow);
    WglSelect(GlBitmap, 42);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoBitmap);
    WglSelect(7, window);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WglSelect(GlWindow, window);
    WglSelect(GlRelease, 0);
    // The target has just been released, so there is nothing to swap; the call must fail and still
    // be journalled.
    WglSwapBuffers();
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    const auto swaps = journal_calls("WglSwapBuffers");
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_TRUE(swaps[0].has("error"));
    const auto selects = journal_calls("WglSelect");
    // Three refused selects, one accepted and one release. Index 3 is the accepted one, whose
    // entry carries the size of the target.
    ASSERT_EQ(selects.size(), 5u);
    EXPECT_EQ(selects[3].int_arg("width"), scene_width);
    EXPECT_EQ(selects[3].int_arg("height"), scene_height);
}

TEST_F(GlRender, ClearColourIsTheColourTheWindowWasClearedTo) {
    IGrSelect(SelectWindow, window);
    IGrColourRGB(192, 192, 192);
    IGrFillPattern(FillSolid);
    IGrRectangle(0.0, 0.0, 1.0, 1.0);
    WglSelect(GlWindow, window);
    // No glClearColor comes before this, so the colour must come from the rectangle painted before
    // the select; 192 is 0xC0 in each channel.
    glClear(GL_COLOR_BUFFER_BIT);
    WglSwapBuffers();
    EXPECT_EQ(raster().at(scene_width / 2, scene_height / 2), 0xC0C0C0u);
}

// ---- The 3-D object layer, drawn ---------------------------------------------------------

void add_square(float cx, float cy, float cz, float half, int material) {
    const float x[] = {cx - half, cx + half, cx + half, cx - half};
    const float y[] = {cy - half, cy - half, cy + half, cy + half};
    const float z[] = {cz, cz, cz, cz};
    // Vertex numbers start at 1. The count is taken before the new vertices are added: the second
    // square finds 4 there and gets the facet 5, 6, 7, 8, 5.
    const int first = static_cast<int>(w3d_model().vertices.size()) + 1;
    W3dVertices(x, y, z);
    const int facet[] = {first, first + 1, first + 2, first + 3, first};
    W3dFacet(facet, material);
}

TEST_F(GlRender, ObjectLayerCameraProjectsAsNumpyDoes) {
    WglSelect(GlWindow, window);
    W3dNew();
    W3dMaterial(1, 255, 0, 0);
    W3dMaterial(2, 0, 0, 255);
    // The squares are only 0.1 wide, so that perspective hardly moves the centroid of their pixels
    // away from the projected centre.
    add_square(0.8f, 0.4f, 0.0f, 0.05f, 1);
    add_square(-1.0f, -0.5f, 1.0f, 0.05f, 2);
    W3dEye(0.0f, 0.0f, 10.0f);
    // Unlit faces keep the exact material colour, which centroid needs since it accepts no other
    // shade.
    W3dDraw(W3dSolidUnlit);
    WglSwapBuffers();
    const auto expected = projected_centres();
    for (const auto& [name, colour] :
         {std::pair{"perspective_square_1", 0xFF0000u}, std::pair{"perspective_square_2", 0x0000FFu}}) {
        const Centre c = centroid(raster(), colour);
        ASSERT_GT(c.count, 4) << name;
        EXPECT_NEAR(c.x, expected.at(name).first, 1.5) << name;
        EXPECT_NEAR(c.y, expected.at(name).second, 1.5) << name;
    }
}

TEST_F(GlRender, RenderMethodsDrawEdgesFacesAndShading) {
    WglSelect(GlWindow, window);
    IGrSelect(SelectWindow, window);
    IGrColourRGB(0, 0, 255);  // edge colour of the facets
    W3dNew();
    W3dMaterial(1, 200, 100, 50);
    // A curved sheet seen from the front, lit from the side: its shading varies.
    const int n = 12;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = -1.0f + 2.0f * i / n, y = -1.0f + 2.0f * j / n;
            // The sheet bends along x only: z is 0.5 in the middle and about 0.035 at x = -1 and
            // 1. The one-element arrays add a single vertex per call.
            const float z = 0.5f * std::cos(1.5f * x), xs[] = {x}, ys[] = {y}, zs[] = {z};
            W3dVertices(xs, ys, zs);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // A row has n + 1 = 13 points, so the vertex above k is k + 13; the first facet is 1,
            // 2, 15, 14, 1.
            const int k = 1 + i + j * (n + 1);
            const int f[] = {k, k + 1, k + n + 2, k + n + 1, k};
            W3dFacet(f, 1);
        }
    W3dEye(0.0f, 0.0f, 12.0f);
    W3dLight(10.0f, 0.0f, 5.0f);
    auto count = [&](std::uint32_t colour) {
        int c = 0;
        for (std::uint32_t p : raster().pixels) c += p == colour;
        return c;
    };
    // Counts the distinct shades of the material. Red must exceed green and blue stay below 128,
    // which leaves out the blue edges and any white or grey ground.
    auto distinct_reds = [&]() {
        std::map<std::uint32_t, int> reds;
        for (std::uint32_t p : raster().pixels)
            if (((p >> 16) & 255) > ((p >> 8) & 255) && (p & 255) < 128) ++reds[p];
        return reds.size();
    };
    W3dDraw(W3dWireframe);
    WglSwapBuffers();
    EXPECT_GT(count(0x0000FF), 200);
    // 0xC86432 is the material 200, 100, 50 unshaded; a wireframe must show none of it, and the
    // solid method below none of the edge colour.
    EXPECT_EQ(count(0xC86432), 0);
    W3dDraw(W3dSolidUnlit);
    WglSwapBuffers();
    EXPECT_GT(count(0xC86432), 2000);
    EXPECT_EQ(count(0x0000FF), 0);
    W3dDraw(W3dHiddenLines);
    WglSwapBuffers();
    EXPECT_GT(count(0x0000FF), 200);
    W3dDraw(W3dFlat);
    WglSwapBuffers();
    const std::size_t flat = distinct_reds();
    EXPECT_GT(flat, 3u);
    EXPECT_LE(flat, static_cast<std::size_t>(n * n));  // one shade a facet at most
    W3dDraw(W3dGouraud);
    WglSwapBuffers();
    // Flat gives one shade per facet, while Gouraud blends between the corners, so the count must
    // more than double.
    EXPECT_GT(distinct_reds(), 2 * flat);  // shades vary inside the facets
}

TEST_F(GlRender, OutlineTextIsDrawnWhereItIsPlaced) {
    WglSelect(GlWindow, window);
    WglTextFont(FontSans, 0, 0.1f);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, with y upwards from the lower edge, so the text can be placed in
    // pixels.
    glOrtho(0, scene_width, 0, scene_height, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3ub(0, 0, 0);
    glTranslatef(160.0f, 100.0f, 0.0f);
    // The text is one em high, so an em becomes 60 pixels. The scale is called after the
    // translation and thus acts on the text first; in the other order the offset of 160 would grow
    // 60 times.
    glScalef(60.0f, 60.0f, 60.0f);
    WglTextOut("H", 1);  // centred on x = 160, from the baseline y = 100 up
    WglSwapBuffers();
    const Centre c = centroid(raster(), 0x000000);
    ASSERT_GT(c.count, 300);
    EXPECT_NEAR(c.x, 160.0, 1.5);                   // an H is symmetric about its centre
    // Raster rows count from the top: the baseline lies at 240 - 100 = 140, and half the cap
    // height of 43.7 pixels puts the centre near 118.1.
    EXPECT_NEAR(c.y, scene_height - 100.0 - 0.729 * 60 / 2, 2.0);  // half its cap height above the baseline
}

}  // namespace
}  // namespace gui
