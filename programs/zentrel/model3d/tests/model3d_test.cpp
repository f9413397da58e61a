// Zentrel's 3-D model of a pattern series: the state and its mouse, wheel and timer
// arithmetic, the smoothing of the grid, the landscape built in the 3-D object layer, its
// counts in the info dialog, its picture against a numpy projection, and its .w3d file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/gl/object3d.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "zentrel/model3d/model3d.h"

namespace fs = std::filesystem;
using namespace zentrel;

namespace {

const fs::path data_dir = TEST_DATA_DIR;

Series_Grid_Type read_grid() {
    Series_Grid_Type g;
    std::ifstream in(data_dir / "series_grid.txt");
    int nx = 0, ny = 0;
    in >> nx >> ny;
    g.x.resize(nx);
    g.y.resize(ny);
    g.z.resize(static_cast<std::size_t>(nx) * ny);
    for (float& v : g.x) in >> v;
    for (float& v : g.y) in >> v;
    for (float& v : g.z) in >> v;
    g.y_title = "Pattern number   ";
    return g;
}

std::map<std::string, double> read_projection() {
    std::map<std::string, double> out;
    std::ifstream in(data_dir / "model_projection.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream w(line);
        std::string name;
        double v = 0;
        w >> name >> v;
        out[name] = v;
    }
    return out;
}

class Model3D_Test : public ::testing::Test {
protected:
    void SetUp() override {
        gui::reset_model();
        Model3D_Animation_Step = 4.0f;
        Reset_Model3D_State();
    }
};

// OpenGL in an 800 x 600 child window, as the model window opens.
class Model3D_GL_Test : public Model3D_Test {
protected:
    void SetUp() override {
        Model3D_Test::SetUp();
        if (!gui::gl_available()) GTEST_SKIP() << "no OpenGL here: " << gui::gl_failure();
        gui::MainWindowOptions o;
        o.title = "Zentrel";
        o.width = 1000;
        o.height = 800;
        gui::WindowOpen(o);
        gui::ChildWindowOptions c;
        c.width = 800;
        c.height = 600;
        gui::WindowOpenChild(window, c);
        Select_Model3D_Window(window);
    }
    void TearDown() override {
        if (gui::gl_available()) gui::WglSelect(gui::GlRelease, 0);
    }
    const gui::Raster& raster() { return gui::model().windows.at(window).surface.raster; }
    int window = 0;
};

TEST_F(Model3D_Test, InitialEyeAndLightPositions) {
    EXPECT_EQ(Model3D_State.render_method, 4);
    EXPECT_NEAR(Model3D_State.eye[0], -13.0656, 1e-4);
    EXPECT_NEAR(Model3D_State.eye[1], 7.6537, 1e-4);
    EXPECT_NEAR(Model3D_State.eye[2], 13.0656, 1e-4);
    EXPECT_NEAR(Model3D_State.light[0], 0.0, 1e-5);
    EXPECT_NEAR(Model3D_State.light[1], 8.4853, 1e-4);
    EXPECT_NEAR(Model3D_State.light[2], 8.4853, 1e-4);
    // The animation step is kept from one opening to the next.
    Model3D_Animation_Step = -2.0f;
    Reset_Model3D_State();
    EXPECT_EQ(Model3D_Animation_Step, -2.0f);
}

TEST_F(Model3D_Test, DraggingTurnsAndTiltsTheView) {
    // The full width turns by 180 degrees.
    Model3D_State.view_rotation = 0.0f;
    Model3D_Drag(800.0f, 300.0f, 0.0f, 300.0f, 800.0f, 600.0f);
    EXPECT_FLOAT_EQ(Model3D_State.view_rotation, 180.0f);
    // 170 dragged by 30 more wraps to -160.
    Model3D_State.view_rotation = 170.0f;
    Model3D_Drag(60.0f, 0.0f, 0.0f, 0.0f, 360.0f, 600.0f);
    EXPECT_FLOAT_EQ(Model3D_State.view_rotation, -160.0f);
    EXPECT_FLOAT_EQ(Model3D_State.view_elevation, 22.5f);
    // The elevation stops short of the poles.
    Model3D_Drag(0.0f, 600.0f, 0.0f, 0.0f, 800.0f, 600.0f);
    EXPECT_FLOAT_EQ(Model3D_State.view_elevation, 89.9f);
    Model3D_Drag(0.0f, 0.0f, 0.0f, 600.0f, 800.0f, 600.0f);
    Model3D_Drag(0.0f, 0.0f, 0.0f, 600.0f, 800.0f, 600.0f);
    EXPECT_FLOAT_EQ(Model3D_State.view_elevation, -89.9f);
    // The eye follows.
    EXPECT_NEAR(Model3D_State.eye[1], 20.0f * std::sin(-89.9f * 3.14159265f / 180.0f), 1e-4);
}

TEST_F(Model3D_Test, AnimationTicksWrapAsTheWindowDoes) {
    struct Case {
        float step, rotation, next;
    };
    for (const Case c : {Case{5, 178, -175}, Case{-5, -178, 175}, Case{5, 175, 180}, Case{4, -45, -41}}) {
        Model3D_Animation_Step = c.step;
        Model3D_State.view_rotation = c.rotation;
        Model3D_Timer_Tick();
        EXPECT_FLOAT_EQ(Model3D_State.view_rotation, c.next) << c.step << " " << c.rotation;
    }
}

TEST_F(Model3D_Test, WheelKeepsTheDistanceWithinTwoAndThirty) {
    struct Case {
        float distance;
        int code;
        float next;
    };
    for (const Case c : {Case{30, 4, 30}, Case{2, 5, 2}, Case{20, 4, 21}, Case{20, 5, 19}, Case{20, 1, 20}}) {
        Model3D_State.view_distance = c.distance;
        Model3D_Wheel(c.code);
        EXPECT_FLOAT_EQ(Model3D_State.view_distance, c.next);
    }
    const float* e = Model3D_State.eye;
    EXPECT_NEAR(std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]), 20.0, 1e-4);
}

TEST_F(Model3D_Test, ScaleFactorsAndFileNames) {
    EXPECT_TRUE(Model3D_Scale_Valid(0.2f, 5.0f, 1.0f));
    EXPECT_FALSE(Model3D_Scale_Valid(0.19f, 1.0f, 1.0f));
    EXPECT_FALSE(Model3D_Scale_Valid(1.0f, 1.0f, 5.01f));
    EXPECT_EQ(W3d_File_Name("series"), "series.w3d");
    EXPECT_EQ(W3d_File_Name("series   "), "series.w3d");
    EXPECT_EQ(W3d_File_Name("model.old"), "model.w3d");
    EXPECT_EQ(W3d_File_Name("run.1/model.old"), "run.1/model.w3d");
    EXPECT_EQ(W3d_File_Name("run.1/model"), "run.1/model.w3d") << "a dotted folder keeps its name";
}

TEST_F(Model3D_Test, SmoothingRunsAlongThePatternsThenAcrossThem) {
    // A spike of 35 * 35 in a 7 x 7 grid: each pass spreads it with -3, 12, 17, 12, -3 / 35,
    // the first and last two values of every row and column kept.
    Series_Grid_Type g;
    g.x.assign(7, 0.0f);
    g.y.assign(7, 0.0f);
    g.z.assign(49, 0.0f);
    g.z[3 + 3 * 7] = 1225.0f;
    Smooth_Series_Grid(g);
    auto at = [&](int i, int j) { return g.z[i + j * 7]; };
    EXPECT_FLOAT_EQ(at(3, 3), 289.0f);
    EXPECT_FLOAT_EQ(at(2, 3), 204.0f);
    EXPECT_FLOAT_EQ(at(3, 2), 204.0f);
    EXPECT_FLOAT_EQ(at(2, 2), 144.0f);
    EXPECT_FLOAT_EQ(at(4, 4), 144.0f);
    EXPECT_FLOAT_EQ(at(1, 3), 0.0f);  // the second value of the row is kept
    EXPECT_FLOAT_EQ(at(3, 1), 0.0f);
    // Passes accumulate: a second pass along one line takes 12, 17, 12 to 577 / 35 at the
    // centre, and the grid's passes are separable.
    Smooth_Series_Grid(g);
    EXPECT_NEAR(at(3, 3), (577.0 / 35) * (577.0 / 35), 1e-3);
}

TEST_F(Model3D_Test, LandscapeSpansTheModelSpace) {
    const Series_Grid_Type g = read_grid();
    float x0, y0, z0, x1, y1, z1;
    // Default scale: 3 across, 2 in depth, 2.5 high from -0.8333 to 1.6667.
    float lo = 1e9f, hi = -1e9f;
    for (int j = 0; j < g.ny(); ++j)
        for (int i = 0; i < g.nx(); ++i) {
            Model3D_Vertex(g, i, j, x0, y0, z0);
            lo = std::min(lo, y0), hi = std::max(hi, y0);
        }
    EXPECT_NEAR(lo, -0.8333, 1e-4);
    EXPECT_NEAR(hi, 1.6667, 1e-4);
    Model3D_Vertex(g, 0, 0, x0, y0, z0);
    Model3D_Vertex(g, g.nx() - 1, g.ny() - 1, x1, y1, z1);
    EXPECT_FLOAT_EQ(x0, -1.5f);
    EXPECT_FLOAT_EQ(x1, 1.5f);
    EXPECT_FLOAT_EQ(z0, -1.0f);  // the first pattern at the back
    EXPECT_FLOAT_EQ(z1, 1.0f);
    // sy = 2 doubles the height and lowers the floor.
    Model3D_State.sy = 2.0f;
    EXPECT_NEAR(Model3D_Floor(), -1.6667, 1e-4);
    // A flat grid lies on the floor.
    Series_Grid_Type flat = g;
    std::fill(flat.z.begin(), flat.z.end(), 5.0f);
    Model3D_Vertex(flat, 3, 3, x0, y0, z0);
    EXPECT_NEAR(y0, -1.6667, 1e-4);
}

TEST_F(Model3D_GL_Test, AxesFollowTheFloor) {
    const Series_Grid_Type g = read_grid();
    for (const float sy : {1.0f, 2.0f}) {
        Model3D_State.sy = sy;
        Build_Model3D(g, "2Theta (degrees)", g.ny());
        const gui::W3d_Model& m = gui::w3d_model();
        // Every vertex past the landscape is an axis rod or a label lying on the floor.
        float lo = 1e9f, hi = -1e9f;
        for (std::size_t k = static_cast<std::size_t>(g.nx()) * g.ny(); k < m.vertices.size(); ++k)
            lo = std::min(lo, m.vertices[k][1]), hi = std::max(hi, m.vertices[k][1]);
        const float floor = -2.5f * sy / 3.0f;
        // The discs of the rods stand out by their radius of 0.025 above and below the floor;
        // the labels lie face up on it, their thin extrusion (at most 0.01) below it.
        EXPECT_NEAR(lo, floor - 0.025f, 1e-3) << sy;
        EXPECT_NEAR(hi, floor + 0.025f, 1e-3) << sy;
        int on_floor = 0;
        for (std::size_t k = static_cast<std::size_t>(g.nx()) * g.ny(); k < m.vertices.size(); ++k)
            on_floor += std::abs(m.vertices[k][1] - floor) < 1e-4f;
        EXPECT_GT(on_floor, 1000) << sy;  // the faces of the labels
    }
}

TEST_F(Model3D_GL_Test, AxisLabelsShowTheGridsValues) {
    Series_Grid_Type g = read_grid();
    auto texts = [] {
        std::vector<std::string> out;
        for (const gui::Journal_Entry& e : gui::journal_calls("W3dText")) out.push_back(e.arg("text"));
        return out;
    };
    Build_Model3D(g, "2Theta (degrees)                        ", g.ny());
    // x labels, x title, pattern labels from the front back, pattern title: the patterns
    // ny, 3 ny / 4, ny / 2, ny / 4 and 1 (integer division).
    const std::vector<std::string> eight{"10.000", "17.500", "25.000", "32.500", "40.000", "2Theta (degrees)",
                                         "8.000",  "6.000",  "4.000",  "2.000",  "1.000",  "Pattern number"};
    EXPECT_EQ(texts(), eight);
    // The x title lies at depth 0.7 D with its top towards the back (only its parentheses
    // reach a little past it), the pattern title at -0.7 W reading along the depth.
    {
        const gui::W3d_Model& m = gui::w3d_model();
        float min_x = 1e9f, max_z = -1e9f;
        for (const auto& v : m.vertices) min_x = std::min(min_x, v[0]), max_z = std::max(max_z, v[2]);
        EXPECT_NEAR(max_z, 0.7f * 2.0f + 0.02f, 0.03f);
        EXPECT_NEAR(min_x, -0.7f * 3.0f - 0.02f, 0.03f);
    }
    // Ten patterns: 10, 7, 5, 2 and 1.
    {
        Series_Grid_Type ten = g;
        ten.y.resize(10);
        for (int j = 0; j < 10; ++j) ten.y[std::size_t(j)] = float(j + 1);
        ten.z.assign(static_cast<std::size_t>(g.nx()) * 10, 1.0f);
        ten.z[0] = 2.0f;
        gui::reset_model();
        Build_Model3D(ten, "2Theta (degrees)", 10);
        const std::vector<std::string> t = texts();
        EXPECT_EQ(std::vector<std::string>(t.begin() + 6, t.begin() + 11),
                  (std::vector<std::string>{"10.000", "7.000", "5.000", "2.000", "1.000"}));
    }
    // Five patterns: 5, 3, 2, 1 and 1.
    g.y.resize(5);
    g.z.resize(static_cast<std::size_t>(g.nx()) * 5);
    gui::reset_model();
    Build_Model3D(g, "2Theta (degrees)", 5);
    const std::vector<std::string> five{"10.000", "17.500", "25.000", "32.500", "40.000", "2Theta (degrees)",
                                        "5.000",  "3.000",  "2.000",  "1.000",  "1.000",  "Pattern number"};
    EXPECT_EQ(texts(), five);
    // Four patterns: the pattern axis shows only the first and the last.
    g.y.resize(4);
    g.z.resize(static_cast<std::size_t>(g.nx()) * 4);
    gui::reset_model();
    Build_Model3D(g, "2Theta (degrees)", 4);
    const std::vector<std::string> four{"10.000", "17.500", "25.000", "32.500", "40.000", "2Theta (degrees)",
                                        "4.000",  "",       "",       "",       "1.000",  "Pattern number"};
    EXPECT_EQ(texts(), four);
}

TEST_F(Model3D_GL_Test, InfoDialogShowsTheModelsCounts) {
    const Series_Grid_Type g = read_grid();
    Build_Model3D(g, "2Theta (degrees)", g.ny());
    const gui::W3d_Model& m = gui::w3d_model();
    int landscape = 0;
    for (const gui::W3d_Facet& f : m.facets) landscape += f.material == 1;
    EXPECT_EQ(landscape, (g.nx() - 1) * (g.ny() - 1));
    EXPECT_GT(m.vertices.size(), static_cast<std::size_t>(g.nx() * g.ny()));  // with the axes and labels

    gui::Dialog_Template d;
    d.id = Info_Dialog;
    d.caption = "Info model";
    for (const int id : {Info_Vertices, Info_Facets, Info_Max_Vertices, Info_Max_Facets}) {
        gui::Field_Template f;
        f.id = id;
        f.kind = gui::Field_Kind::Integer;
        d.fields.push_back(f);
    }
    gui::WDialogDefine(d);
    gui::WDialogLoad(Info_Dialog);
    Fill_Model3D_Info();
    int v = -1, f = -1, mv = -1, mf = -1;
    gui::WDialogGetInteger(Info_Vertices, v);
    gui::WDialogGetInteger(Info_Facets, f);
    gui::WDialogGetInteger(Info_Max_Vertices, mv);
    gui::WDialogGetInteger(Info_Max_Facets, mf);
    EXPECT_EQ(v, static_cast<int>(m.vertices.size()));
    EXPECT_EQ(f, static_cast<int>(m.facets.size()));
    EXPECT_GE(mv, std::max(v, 3 * g.nx() * g.ny()));
    EXPECT_GE(mf, std::max(f, 9 * g.nx() * g.ny()));
}

TEST_F(Model3D_GL_Test, PictureAtTheInitialViewMatchesNumpysProjection) {
    const Series_Grid_Type g = read_grid();
    const auto expected = read_projection();
    Build_Model3D(g, "2Theta (degrees)", g.ny());
    Model3D_State.render_method = 2;  // unlit: every landscape pixel has the material colour
    Draw_Model3D();
    const gui::Raster& r = raster();
    ASSERT_EQ(r.width, 800);
    ASSERT_EQ(r.height, 600);
    const std::uint32_t material = 160u << 16 | 50u << 8 | 192u;
    double sx = 0, sy = 0;
    int count = 0, left = r.width, right = -1, top = r.height, bottom = -1;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (r.at(x, y) == material) {
                sx += x + 0.5, sy += y + 0.5, ++count;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_TRUE(gui::write_png(r, PICTURE_DIR "/model3d_initial_view.png"));
    ASSERT_GT(count, 1000);
    EXPECT_NEAR(sx / count, expected.at("centroid_x"), 1.5);
    EXPECT_NEAR(sy / count, expected.at("centroid_y"), 1.5);
    EXPECT_NEAR(count, expected.at("count"), 0.002 * expected.at("count"));
    EXPECT_NEAR(left, expected.at("left"), 1.5);
    EXPECT_NEAR(right + 1, expected.at("right"), 1.5);
    EXPECT_NEAR(top, expected.at("top"), 1.5);
    EXPECT_NEAR(bottom + 1, expected.at("bottom"), 1.5);
    // The ground is the window's light grey; the axes and labels are black.
    EXPECT_EQ(r.at(5, 5), 0xC0C0C0u);
    int black = 0;
    for (std::uint32_t p : r.pixels) black += p == 0u;
    EXPECT_GT(black, 100);
}

// Glyph-sized blobs of a colour: 4-connected components between 3 and 24 pixels wide and 7
// to 30 pixels high. A legible label shows each character as a blob of its own; text too
// small or too thick runs into one blob a label.
int glyph_blobs(const gui::Raster& r, std::uint32_t colour) {
    std::vector<char> seen(r.pixels.size(), 0);
    int glyphs = 0;
    for (int y0 = 0; y0 < r.height; ++y0)
        for (int x0 = 0; x0 < r.width; ++x0) {
            const std::size_t k0 = static_cast<std::size_t>(y0) * r.width + x0;
            if (seen[k0] || r.pixels[k0] != colour) continue;
            int left = x0, right = x0, top = y0, bottom = y0;
            std::vector<std::pair<int, int>> stack{{x0, y0}};
            seen[k0] = 1;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
                for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                    const int u = x + dx, v = y + dy;
                    if (u < 0 || v < 0 || u >= r.width || v >= r.height) continue;
                    const std::size_t k = static_cast<std::size_t>(v) * r.width + u;
                    if (seen[k] || r.pixels[k] != colour) continue;
                    seen[k] = 1;
                    stack.push_back({u, v});
                }
            }
            const int w = right - left + 1, h = bottom - top + 1;
            glyphs += w >= 3 && w <= 24 && h >= 7 && h <= 30;
        }
    return glyphs;
}

TEST_F(Model3D_GL_Test, AxisLabelsAreDrawnAtTheInitialView) {
    // The x labels "10.000" .. "40.000", the title, the pattern labels "8.000" .. "1.000"
    // and the pattern title at the axes' sizes (0.05 along a character, 0.12 high): 68
    // small characters, of which some stand clear of the dots and the rods as black blobs
    // of their own, at least 7 pixels high.
    const Series_Grid_Type g = read_grid();
    Build_Model3D(g, "2Theta (degrees)", g.ny());
    Model3D_State.render_method = 2;
    Draw_Model3D();
    ASSERT_TRUE(gui::write_png(raster(), PICTURE_DIR "/model3d_labels_unlit.png"));
    EXPECT_GE(glyph_blobs(raster(), 0u), 10);
    // Lit as the window opens, for a look.
    Model3D_State.render_method = 4;
    Draw_Model3D();
    ASSERT_TRUE(gui::write_png(raster(), PICTURE_DIR "/model3d_initial_lit.png"));
}

TEST_F(Model3D_GL_Test, SavedW3dFileReadsBack) {
    const Series_Grid_Type g = read_grid();
    Build_Model3D(g, "2Theta (degrees)", 4);
    const fs::path dir = fs::temp_directory_path() / ("zentrel_model3d_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string written;
    ASSERT_TRUE(Save_Model3D_W3d((dir / "series.old").string(), &written));
    EXPECT_EQ(written, (dir / "series.w3d").string());
    gui::W3d_Model back;
    int line = 0;
    ASSERT_TRUE(gui::read_w3d(written, back, &line)) << line;
    const gui::W3d_Model& m = gui::w3d_model();
    ASSERT_EQ(back.vertices.size(), m.vertices.size());
    ASSERT_EQ(back.facets.size(), m.facets.size());
    for (std::size_t k = 0; k < m.vertices.size(); ++k)
        for (int a = 0; a < 3; ++a) ASSERT_NEAR(back.vertices[k][a], m.vertices[k][a], 1e-5) << k;
    for (std::size_t k = 0; k < m.facets.size(); ++k) {
        EXPECT_EQ(back.facets[k].vertices, m.facets[k].vertices) << k;
        EXPECT_EQ(back.facets[k].material, m.facets[k].material) << k;
    }
    // The landscape's edges in the edge-line colour, the six materials.
    EXPECT_EQ(back.facets[0].edge, (std::array<int, 3>{199, 0, 199}));
    std::map<int, std::array<int, 3>> materials;
    for (const auto& mt : back.materials) materials[mt[0]] = {mt[1], mt[2], mt[3]};
    EXPECT_EQ(materials.at(1), (std::array<int, 3>{160, 50, 192}));
    EXPECT_EQ(materials.at(2), (std::array<int, 3>{30, 212, 192}));
    EXPECT_EQ(materials.at(6), (std::array<int, 3>{0, 0, 0}));
    // A folder that does not exist cannot take it.
    EXPECT_FALSE(Save_Model3D_W3d((dir / "missing" / "x").string()));
    fs::remove_all(dir);
}

}  // namespace
