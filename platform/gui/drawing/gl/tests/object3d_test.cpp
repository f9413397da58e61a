// The 3-D object layer without drawing: transforms, counts, solids, text meshes and the
// .w3d file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/gl/object3d.h"
#include "gui/drawing/gl/outline_text.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

// Builds models through the W3d calls and compares the stored numbers, so no picture is looked at.
// Points go in through add_point, are placed by the current transform, and are read back from the
// one shared w3d_model() by last_vertex. That model and the transform outlive a call, which is why
// tests begin with reset_model or W3dNew and set the identity where absolute positions matter. The
// text test calls the mesh builder directly, and the file tests leave model.w3d and bad.w3d in the
// working directory.
std::array<float, 3> last_vertex() { return w3d_model().vertices.back(); }

// One-element arrays stand in for the coordinate lists, so each call appends exactly one vertex.
void add_point(float x, float y, float z) {
    const float xs[] = {x}, ys[] = {y}, zs[] = {z};
    W3dVertices(xs, ys, zs);
}

TEST(Object3D, PiecesAreRotatedFirstAndMovedLast) {
    reset_model();
    W3dNew();
    W3dTransformIdentity();
    W3dRotate(3, 90.0f);
    W3dScale(2.0f, 2.0f, 2.0f);
    W3dTranslate(1.0f, 0.0f, 0.0f);
    add_point(1.0f, 0.0f, 0.0f);  // (1,0,0) -> (0,1,0) -> (0,2,0) -> (1,2,0)
    const auto v = last_vertex();
    EXPECT_NEAR(v[0], 1.0f, 1e-6f);
    EXPECT_NEAR(v[1], 2.0f, 1e-6f);
    EXPECT_NEAR(v[2], 0.0f, 1e-6f);
    // Each axis turns by the right-hand rule.
    struct Case {
        int axis;
        std::array<float, 3> in, out;
    };
    // The axes follow one cycle: a quarter turn about x takes y to z, about y takes z to x, about
    // z takes x to y. A turn of the wrong sense would give -1 in place of 1.
    for (const Case& c : {Case{1, {0, 1, 0}, {0, 0, 1}}, Case{2, {0, 0, 1}, {1, 0, 0}}, Case{3, {1, 0, 0}, {0, 1, 0}}}) {
        W3dTransformIdentity();
        W3dRotate(c.axis, 90.0f);
        add_point(c.in[0], c.in[1], c.in[2]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(last_vertex()[k], c.out[k], 1e-6f) << "axis " << c.axis;
    }
}

TEST(Object3D, TransformReadBackGivesTheEyeDirectionOfAView) {
    // A view turned about y then about x: the eye lies along the third column.
    W3dNew();
    W3dTransformIdentity();
    W3dRotate(2, 30.0f);
    // The later call is applied after the earlier one, so the matrix is Rx(b) Ry(a), not the other
    // way round.
    W3dRotate(1, -20.0f);
    const auto r = W3dTransformGet();
    const double a = 30 * M_PI / 180, b = -20 * M_PI / 180;
    // Rx(b) Ry(a) e_z = (sin a, -sin b cos a, cos b cos a)
    EXPECT_NEAR(r[8], std::sin(a), 1e-6);
    // Elements 8 to 10 are the third column of a matrix stored by columns; here they come to about
    // 0.5, 0.296 and 0.814.
    EXPECT_NEAR(r[9], -std::sin(b) * std::cos(a), 1e-6);
    EXPECT_NEAR(r[10], std::cos(b) * std::cos(a), 1e-6);
    W3dTransformPush();
    // The identity spoils the current transform, so that the pop has something to restore. The
    // comparison is exact because saving and loading involve no arithmetic.
    W3dTransformIdentity();
    W3dTransformPop();
    EXPECT_EQ(W3dTransformGet(), r);
    W3dTransformLoad(r);
    EXPECT_EQ(W3dTransformGet(), r);
}

TEST(Object3D, FacetsCheckTheirVerticesAndRoomGrows) {
    reset_model();
    // Room is asked for four vertices and one facet, but six and two are stored below: the sizes
    // are a start, not a limit.
    W3dNew(4, 1);
    for (int i = 0; i < 6; ++i) add_point(static_cast<float>(i), static_cast<float>(i * i), 0.0f);
    const int closed[] = {1, 2, 3, 1};
    W3dFacet(closed, 1);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_EQ(w3d_model().facets.back().vertices.size(), 3u);  // the closing repeat is dropped
    // Vertex numbers count from 1, so with six points 7 is the first that does not exist.
    const int beyond[] = {1, 2, 7};
    W3dFacet(beyond, 1);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    const int two[] = {1, 2};
    W3dFacet(two, 1);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    // Uses the highest valid number, 6. The count of two facets below also proves that the two
    // refused ones left nothing behind.
    const int quad[] = {3, 4, 5, 6};
    W3dFacet(quad, 2);
    int v = 0, f = 0, mv = 0, mf = 0;
    W3dInfo(v, f, mv, mf);
    EXPECT_EQ(v, 6);
    EXPECT_EQ(f, 2);
    EXPECT_GE(mv, 6);
    EXPECT_GE(mf, 2);
}

TEST(Object3D, SolidOfRevolutionLiesOnItsProfile) {
    W3dNew();
    W3dTransformIdentity();
    W3dTranslate(0.0f, 1.0f, 2.0f);
    const float along[] = {-1.0f, -1.0f, 1.0f, 1.0f}, radius[] = {0.0f, 0.5f, 0.5f, 0.0f};
    // Four profile points times 8 steps give 32 vertices, and the three bands between them 24
    // facets. The rings of radius 0 keep all their 8 vertices.
    W3dRevolve(along, radius, 8, 3);
    const W3d_Model& o = w3d_model();
    ASSERT_EQ(o.vertices.size(), 32u);
    EXPECT_EQ(o.facets.size(), 24u);
    for (std::size_t i = 0; i < o.vertices.size(); ++i) {
        const auto& p = o.vertices[i];
        // The axis of revolution is x, moved to y = 1, z = 2, so the distance is taken from there;
        // i / 8 is the ring a vertex belongs to.
        EXPECT_NEAR(std::hypot(p[1] - 1.0f, p[2] - 2.0f), radius[i / 8], 1e-6f);
        EXPECT_NEAR(p[0], along[i / 8], 1e-6f);
    }
}

TEST(Object3D, OutlineTextMeshesFollowFontJustificationAndSlant) {
    detail::Text_Mesh plain, centred, bold, slanted, symbol, deep;
    ASSERT_TRUE(detail::outline_text_mesh(102, 0, 0.1f, "Ab", 0, plain)) << "DejaVu fonts are not installed";
    ASSERT_TRUE(detail::outline_text_mesh(102, 0, 0.1f, "Ab", 1, centred));
    ASSERT_TRUE(detail::outline_text_mesh(102, 1, 0.1f, "Ab", 0, bold));
    detail::Text_Mesh upright;
    ASSERT_TRUE(detail::outline_text_mesh(102, 0, 0.1f, "H", 0, upright));
    ASSERT_TRUE(detail::outline_text_mesh(102, 2, 0.1f, "H", 0, slanted));
    ASSERT_TRUE(detail::outline_text_mesh(104, 0, 0.1f, "Ab", 0, symbol));
    ASSERT_TRUE(detail::outline_text_mesh(102, 0, 0.0f, "Ab", 0, deep));
    auto extent = [](const detail::Text_Mesh& m, int k) {
        float lo = 1e9f, hi = -1e9f;
        for (const auto& c : m.corners) lo = std::min(lo, c[k]), hi = std::max(hi, c[k]);
        return std::pair{lo, hi};
    };
    EXPECT_GT(plain.width, 1.0f);
    EXPECT_LT(plain.width, 1.5f);
    EXPECT_NEAR(extent(plain, 0).first, 0.0f, 0.1f);
    // Centring moves the whole mesh left by half its width and changes nothing else along x.
    EXPECT_NEAR(extent(centred, 0).first, extent(plain, 0).first - plain.width / 2, 1e-5f);
    EXPECT_GT(bold.width, plain.width);
    // The italic face leans: the right edge of its H runs further right at the top.
    auto lean = [](const detail::Text_Mesh& m) {
        float top = -1e9f, bottom = -1e9f;
        // Corners between the two heights count with the top. In an H they belong to the crossbar,
        // which ends left of the outer edge and so cannot win the maximum.
        for (const auto& c : m.corners) (c[1] > 0.6f ? top : c[1] < 0.1f ? bottom : top) = std::max(c[1] > 0.6f ? top : c[1] < 0.1f ? bottom : top, c[0]);
        return top - bottom;
    };
    EXPECT_NEAR(lean(upright), 0.0f, 0.01f);
    EXPECT_GT(lean(slanted), 0.1f);
    EXPECT_NE(symbol.corners.size(), plain.corners.size());                 // alpha and beta, not A and b
    EXPECT_NEAR(extent(plain, 2).first, -0.1f, 1e-6f);
    EXPECT_NEAR(extent(plain, 2).second, 0.0f, 1e-6f);
    EXPECT_LT(deep.corners.size(), plain.corners.size() / 2);  // no back face and no sides
    // Front-face normals point out of the face.
    for (std::size_t i = 0; i < plain.corners.size(); ++i)
        if (plain.corners[i][2] == 0.0f && plain.normals[i][2] != 0.0f) {
            // Corners at z = 0 whose normal has no z part belong to the sides, which share the rim
            // of the front face, and are passed over.
            EXPECT_EQ(plain.normals[i][2], 1.0f);
        }
    // A text that is not UTF-8 is read as Latin-1: the angstrom sign is one glyph.
    detail::Text_Mesh latin1, utf8;
    // The byte C5 alone opens a two-byte UTF-8 sequence that never ends; C3 85 is the valid form
    // of the same character.
    ASSERT_TRUE(detail::outline_text_mesh(102, 0, 0.1f, "\xC5", 0, latin1));
    ASSERT_TRUE(detail::outline_text_mesh(102, 0, 0.1f, "\xC3\x85", 0, utf8));
    EXPECT_EQ(latin1.corners, utf8.corners);
}

TEST(Object3D, ModelFileReadsBackToTheSameCountsAndCoordinates) {
    reset_model();
    MainWindowOptions o;
    WindowOpen(o);
    int window = 0;
    WindowOpenChild(window);
    // IGrColourRGB is refused without a selected surface, so the edge colour needs this window.
    IGrSelect(SelectWindow, window);
    W3dNew(30, 90, 30);
    W3dMaterial(1, 160, 50, 192);
    W3dMaterial(6, 0, 0, 0);
    IGrColourRGB(199, 0, 199);  // edge colour
    const int nx = 4, ny = 3;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) add_point(-1.5f + i, 0.1f * static_cast<float>(i * j), -1.0f + j);
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            // Row j starts at vertex 1 + 4j: the first facet is 1, 2, 6, 5 and back to 1.
            const int k = 1 + i + j * nx;
            const int f[] = {k, k + 1, k + nx + 1, k + nx, k};
            W3dFacet(f, 1);
        }
    W3dTransformIdentity();
    W3dRotate(1, -90.0f);
    W3dScale(0.05f, 0.12f, 0.08f);
    W3dTranslate(0.0f, -0.8333f, 1.25f);
    WglTextFont(FontSans, 0, 0.1f);
    W3dText("2.5", 1, 6);
    const float along[] = {-1.5f, -1.5f, 1.5f, 1.5f}, radius[] = {0.0f, 0.005f, 0.005f, 0.0f};
    W3dRevolve(along, radius, 8, 6);
    const W3d_Model built = w3d_model();
    ASSERT_TRUE(W3dSave("model.w3d"));
    W3d_Model back;
    int line = 0;
    ASSERT_TRUE(read_w3d("model.w3d", back, &line)) << "line " << line;
    // Coordinates are compared exactly, so the file must carry enough digits to restore each
    // float.
    EXPECT_EQ(back.vertices, built.vertices);
    ASSERT_EQ(back.facets.size(), built.facets.size());
    for (std::size_t i = 0; i < back.facets.size(); ++i) {
        EXPECT_EQ(back.facets[i].vertices, built.facets[i].vertices);
        EXPECT_EQ(back.facets[i].material, built.facets[i].material);
        EXPECT_EQ(back.facets[i].edge, built.facets[i].edge);
    }
    EXPECT_EQ(back.facets.front().edge, (std::array<int, 3>{199, 0, 199}));
    EXPECT_EQ(back.materials, built.materials);
    int v = 0, f = 0, mv = 0, mf = 0;
    W3dInfo(v, f, mv, mf);
    EXPECT_EQ(v, static_cast<int>(back.vertices.size()));
    EXPECT_EQ(f, static_cast<int>(back.facets.size()));
    EXPECT_EQ(journal_calls("W3dSave").size(), 1u);
}

TEST(Object3D, DamagedModelFilesAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        int line;
    };
    // In turn: no header, a vertex with two numbers, a facet naming vertex 2 of one, an unknown
    // keyword, and a file that stops after its vertex, reported at its last line.
    for (const Case& c : {Case{"v 0 0 0\n", 1}, Case{"# w3d 1\nv 0 0\n", 2}, Case{"# w3d 1\nv 0 0 0\nvn 0 0 1\nf 1//1 2//2 1//1\n", 4},
                          Case{"# w3d 1\nv 0 0 0\nvn 0 0 1\nbogus 1\n", 4}, Case{"# w3d 1\nv 0 0 0\n", 2}}) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // read_w3d opens it.
        std::ofstream("bad.w3d") << c.text;
        W3d_Model m;
        int line = -1;
        EXPECT_FALSE(read_w3d("bad.w3d", m, &line)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
    }
}

}  // namespace
}  // namespace gui
