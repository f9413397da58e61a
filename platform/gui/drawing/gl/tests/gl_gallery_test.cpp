// A gallery of OpenGL pictures: a lit structure-like scene, the landscape of a pattern
// series with its axes and labels in every render method, and 3-D text in the four fonts.
// The PNGs go to the folder named by KIT_GALLERY_DIR (else the test's scratch folder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "gl_scenes.h"
#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/gl/object3d.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

// Builds pictures in a grey child window, saves each as a PNG and checks how many distinct colours
// it holds, a measure of shading that needs no reference image. The fixture opens the windows,
// paints the ground and selects the child as the OpenGL target. The tests then draw, swap and only
// after that read the raster or save it. The function below gives the file names: an unset or
// empty KIT_GALLERY_DIR leaves the name relative to the working directory.
std::string gallery(const std::string& name) {
    const char* dir = std::getenv("KIT_GALLERY_DIR");
    return (dir && *dir ? std::string(dir) + "/" : std::string()) + name;
}

class GlGallery : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gl_available()) GTEST_SKIP() << "no OpenGL here: " << gl_failure();
        reset_model();
        MainWindowOptions o;
        o.width = 900;
        o.height = 700;
        WindowOpen(o);
        ChildWindowOptions c;
        c.width = 400;
        c.height = 300;
        WindowOpenChild(window, c);
        IGrSelect(SelectWindow, window);
        // The ground is painted with the 2-D calls before the window becomes the OpenGL target.
        // The sphere test clears without setting a clear colour and relies on this grey.
        IGrColourRGB(192, 192, 192);
        IGrFillPattern(FillSolid);
        IGrRectangle(0.0, 0.0, 1.0, 1.0);
        WglSelect(GlWindow, window);
    }
    // Googletest calls TearDown even after a skip in SetUp, so the release also runs when no
    // target was selected.
    void TearDown() override { WglSelect(GlRelease, 0); }
    const Raster& raster() { return model().windows.at(window).surface.raster; }
    // Counts distinct pixel values of the last swapped frame by putting them all in a set.
    std::size_t colours() {
        return std::set<std::uint32_t>(raster().pixels.begin(), raster().pixels.end()).size();
    }
    int window = 0;
};

// The landscape of a pattern series as the plotting program builds it: a grid of facets,
// two axes as solids of revolution, flat labels.
void build_landscape() {
    const int nx = 60, ny = 12;
    std::vector<float> x, y, z;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // t runs from 0 to 1 along a row, with both ends included because of the division by
            // nx - 1.
            const float t = static_cast<float>(i) / (nx - 1);
            // Two Gaussian peaks: the first drifts with the row, its centre going from t = 0.3 at
            // j = 0 to 0.52 at j = 11. The second stays at 0.7 with 0.6 of the height.
            const float peak = std::exp(-std::pow((t - 0.3f - 0.02f * j) / 0.03f, 2.0f)) +
                               0.6f * std::exp(-std::pow((t - 0.7f) / 0.04f, 2.0f));
            x.push_back(-1.5f + 3.0f * t);
            // Without a peak y is -0.8333, the floor on which the axis and the labels are placed
            // too.
            y.push_back(2.5f * peak - 0.8333f);
            z.push_back(-1.0f + 2.0f * j / (ny - 1));
        }
    W3dNew(3 * nx * ny, 9 * nx * ny, 30);
    IGrColourRGB(199, 0, 199);
    W3dVertices(x, y, z);
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            // Vertex numbers start at 1 and run along x first, so k is the facet's corner at
            // column i of row j.
            const int k = 1 + i + j * nx;
            // The first corner is repeated to close the outline; for i = j = 0 the list is 1, 2,
            // 62, 61, 1.
            const int f[] = {k, k + 1, k + nx + 1, k + nx, k};
            W3dFacet(f, 1);
        }
    W3dMaterial(1, 160, 50, 192);
    W3dMaterial(6, 0, 0, 0);
    // The profile starts and ends at radius 0, which closes both ends of the thin rod from x =
    // -1.5 to 1.5.
    const float along[] = {-1.5f, -1.5f, 1.5f, 1.5f}, radius[] = {0.0f, 0.01f, 0.01f, 0.0f};
    W3dTransformIdentity();
    W3dTranslate(0.0f, -0.8333f, 1.1f);
    W3dRevolve(along, radius, 8, 6);
    WglTextFont(FontSans, 0, 0.1f);
    const char* labels[] = {"10.0", "40.0", "70.0"};
    for (int i = 0; i < 3; ++i) {
        // Each label starts from the identity, or it would inherit the transform of the one
        // before.
        W3dTransformIdentity();
        W3dRotate(1, -90.0f);
        W3dScale(0.12f, 0.12f, 0.08f);
        W3dTranslate(-1.5f + 1.5f * i, -0.8333f, 1.35f);
        W3dText(labels[i], 1, 6);
    }
}

TEST_F(GlGallery, LandscapeInEveryRenderMethod) {
    build_landscape();
    const float el = 22.5f * 3.14159265f / 180, rot = -45.0f * 3.14159265f / 180, d = 20.0f;
    // The eye lies 20 from the origin, at about (-13.1, 7.7, 13.1): 22.5 degrees up and 45 degrees
    // to the left.
    W3dEye(d * std::cos(el) * std::sin(rot), d * std::sin(el), d * std::cos(el) * std::cos(rot));
    W3dLight(0.0f, 8.4853f, 8.4853f);
    std::size_t last = 0;
    for (int method : {W3dWireframe, W3dHiddenLines, W3dSolidUnlit, W3dFlat, W3dGouraud}) {
        W3dDraw(method);
        WglSwapBuffers();
        WindowSavePNG(window, gallery("gl_landscape_" + std::to_string(method) + ".png"));
        EXPECT_GE(colours(), 2u) << method;  // the ground and the edges or faces
        if (method >= W3dFlat) {
            // The order of the list matters: last holds the W3dSolidUnlit count when W3dFlat is
            // checked, and the W3dFlat count when W3dGouraud is.
            EXPECT_GT(colours(), last) << "lit methods shade: " << method;
        }
        last = colours();
    }
}

TEST_F(GlGallery, LitSpheresAndTextInTheFourFonts) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // With lighting on, glColor would have no effect on the surfaces without this; it makes the
    // current colour the material's.
    glEnable(GL_COLOR_MATERIAL);
    // The text is scaled by 0.6 below, which changes the length of its normals; they are brought
    // back to unit length before lighting.
    glEnable(GL_NORMALIZE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -3, 3, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[] = {3.0f, 4.0f, 10.0f, 0.0f};
    // A fourth component of 0 makes this a direction, not a point. It is transformed by the
    // current modelview matrix, so it is set while that is the identity.
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    GLUquadric* q = gluNewQuadric();
    // Centre x, centre y, radius and the row of the colour table, kept as a float and cast back
    // below.
    const float spheres[][4] = {{-2.5f, 1.5f, 0.6f, 0.0f}, {-0.8f, 1.5f, 0.4f, 1.0f}, {0.6f, 1.5f, 0.5f, 2.0f}};
    const GLubyte colour[][3] = {{220, 40, 40}, {40, 160, 220}, {240, 200, 40}};
    for (const auto& s : spheres) {
        glColor3ubv(colour[static_cast<int>(s[3])]);
        glPushMatrix();
        glTranslatef(s[0], s[1], 0.0f);
        gluSphere(q, s[2], 32, 16);
        glPopMatrix();
    }
    glColor3ub(120, 120, 120);
    glPushMatrix();
    glTranslatef(-2.5f, 1.5f, 0.0f);
    // gluCylinder runs along +z; the turn about y lays it along +x. From x = -2.5 its length of
    // 3.1 ends at 0.6, the third sphere's centre, so it passes through all three.
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    gluCylinder(q, 0.12, 0.12, 3.1, 24, 2);
    glPopMatrix();
    gluDeleteQuadric(q);
    const int fonts[] = {FontFixed, FontSans, FontSerif, FontSymbol};
    for (int i = 0; i < 4; ++i) {
        WglTextFont(fonts[i], i % 2, 0.2f);
        glColor3ub(20, 20, 20);
        glPushMatrix();
        glTranslatef(-3.6f, 0.2f - 0.8f * i, 0.0f);
        glRotatef(20.0f, 0.0f, 1.0f, 0.0f);
        glScalef(0.6f, 0.6f, 0.6f);
        // Index 3 is FontSymbol, which gets its own string.
        WglTextOut(i == 3 ? "abgdlm 12" : "a = 5.4321 A", 0);
        glPopMatrix();
    }
    WglSwapBuffers();
    WindowSavePNG(window, gallery("gl_spheres_text.png"));
    // The handful of flat colours in use cannot reach this count; it takes shading.
    EXPECT_GT(colours(), 50u);
}

}  // namespace
}  // namespace gui
