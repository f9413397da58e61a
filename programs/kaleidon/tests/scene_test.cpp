// Kaleidon's scene on the viewer files that the suite's programs write: atoms in the box
// against a gemmi expansion, bonds against a numpy distance search, polyhedra, moments
// against a numpy Fourier sum (tools/kaleidon/expectations.py), files written, read and
// written again, and the small routines of the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "gui/drawing/gl/gl_kit.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "kaleidon/kaleidon_window.h"
#include "kaleidon/scene.h"
#include "runtime/channels.h"
#include "spacegroups/symmetry_operators.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace kaleidon {
namespace {

namespace fs = std::filesystem;
const std::string data = std::string(TEST_DATA_DIR) + "/";

// The expected values of one file.
struct Expected {
    int atoms = -1;
    std::vector<std::pair<std::string, Vec3>> images;
    std::map<std::string, int> bonds;  // "CONN Mn O" -> unordered pairs
    std::vector<std::pair<std::string, Vec3>> neighbour_centres;
    std::vector<int> neighbour_counts;
    struct Moment {
        std::string label;
        Vec3 site, m;
        float total;
    };
    std::vector<Moment> moments;
    std::map<std::string, std::pair<double, double>> pixels;
};

std::map<std::string, Expected> expectations() {
    std::map<std::string, Expected> out;
    std::ifstream in(data + "expectations.txt");
    Expected* e = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "file") {
            std::string name, word;
            s >> name >> word;
            e = &out[name];
            s >> e->atoms;
        } else if (kind == "image") {
            std::string l;
            Vec3 p;
            s >> l >> p[0] >> p[1] >> p[2];
            e->images.push_back({l, p});
        } else if (kind == "bonds") {
            std::string k, a, b;
            int n;
            s >> k >> a >> b >> n;
            e->bonds[k + " " + a + " " + b] = n;
        } else if (kind == "neighbours") {
            std::string l;
            Vec3 p;
            int n;
            s >> l >> p[0] >> p[1] >> p[2] >> n;
            e->neighbour_centres.push_back({l, p});
            e->neighbour_counts.push_back(n);
        } else if (kind == "moment") {
            Expected::Moment m;
            s >> m.label >> m.site[0] >> m.site[1] >> m.site[2] >> m.m[0] >> m.m[1] >> m.m[2] >> m.total;
            e->moments.push_back(m);
        } else if (kind == "pixel") {
            std::string l;
            double x, y;
            s >> l >> x >> y;
            e->pixels[l] = {x, y};
        }
    }
    return out;
}

bool near(const Vec3& a, const Vec3& b, float tol) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[std::size_t(i)] - b[std::size_t(i)]) > tol) return false;
    return true;
}

class KaleidonScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gui::reset_model();
        gui::MainWindowOptions o;
        o.title = "scene";
        gui::WindowOpen(o);
        if (gui::gl_available()) {
            gui::WBitmapCreate(bitmap, 600, 480);
            gui::WglSelect(gui::GlBitmap, bitmap);
        }
        all = expectations();
    }
    void SetUp() override {
        Scene_Cell.reset();
        Scene_Axes.reset();
        Box_Limits.reset();
        Files_Being_Edited.clear();
        Scene_Module_Error = false;
        Background_Colour = {0.9f, 0.9f, 0.9f, 1.0f};
    }
    void read(const std::string& name) { Read_Scene_File(data + name, &View_Quaternion); }
    static inline int bitmap = 0;
    static inline std::map<std::string, Expected> all;
};

const char* const viewer_files[] = {"lamno3_nuclear.kvs",       "lamno3_magnetic.kvs", "lamno3_dom1.kvs",
                                    "lamno3_dom2.kvs",          "stackfold_two_layers.kvs",
                                    "tavrex_cuprite.kvs",       "lamno3_octahedra.kvs", "magnetic_spiral.kvs",
                                    "projection.kvs",           "cuprite.cfl"};

TEST_F(KaleidonScene, AtomsInTheBoxAreTheGemmiExpansionOfEveryWritersFile) {
    for (const char* name : viewer_files) {
        SCOPED_TRACE(name);
        read(name);
        const Expected& e = all.at(name);
        std::vector<std::pair<std::string, Vec3>> got;
        for (const Scene_Atom_Type& a : Scene_Atoms)
            for (const Vec3& p : Atom_Box_Images(a)) got.push_back({a.label, p});
        ASSERT_EQ(int(got.size()), e.atoms);
        // Every expected image is drawn once (positions at zero are raised to 1e-4).
        std::vector<bool> used(got.size(), false);
        for (const auto& [label, p] : e.images) {
            bool found = false;
            for (std::size_t i = 0; i < got.size() && !found; ++i)
                if (!used[i] && got[i].first == label && near(got[i].second, p, 2.5e-4f)) found = used[i] = true;
            EXPECT_TRUE(found) << label << " " << p[0] << " " << p[1] << " " << p[2];
        }
    }
}

TEST_F(KaleidonScene, BondsInTheBoxAreTheNumpyDistanceSearch) {
    int rules = 0;
    for (const char* name : viewer_files) {
        SCOPED_TRACE(name);
        read(name);
        const Expected& e = all.at(name);
        ASSERT_EQ(Bond_Rules.size(), e.bonds.size());
        for (const Bond_Rule_Type& r : Bond_Rules) {
            const std::string key = (r.by_symbol ? "CONN " : "BOND ") + r.first_name + " " + r.second_name;
            std::set<std::pair<std::array<long, 3>, std::array<long, 3>>> pairs;
            auto k = [](float x, float y, float z) {
                return std::array<long, 3>{std::lround(x * 1000), std::lround(y * 1000), std::lround(z * 1000)};
            };
            for (const Segment& s : Bond_Box_Segments(r)) {
                auto a = k(s[0], s[1], s[2]), b = k(s[3], s[4], s[5]);
                pairs.insert({std::min(a, b), std::max(a, b)});
            }
            EXPECT_EQ(int(pairs.size()), e.bonds.at(key)) << key;
            ++rules;
        }
    }
    EXPECT_EQ(rules, 2);
}

TEST_F(KaleidonScene, OctahedraAroundManganeseHaveSixVerticesAndEightFaces) {
    read("lamno3_octahedra.kvs");
    const Expected& e = all.at("lamno3_octahedra.kvs");
    ASSERT_EQ(Poly_Rules.size(), 1u);
    ASSERT_EQ(Poly_Rules[0].polyhedra.size(), 1u);
    const Polyhedron_Record& p = Poly_Rules[0].polyhedra[0];
    ASSERT_EQ(p.centres.size(), e.neighbour_centres.size());
    for (std::size_t i = 0; i < p.centres.size(); ++i) {
        EXPECT_EQ(int(p.vertices[i].size()), e.neighbour_counts[i]);
        std::vector<Vec3> cart;
        for (const Vec3& v : p.vertices[i]) cart.push_back(Frac_To_Cart(v));
        const Hull_Result h = Convex_Hull(cart);
        EXPECT_FALSE(h.error) << h.message;
        EXPECT_EQ(h.faces.size(), 8u);
        EXPECT_EQ(h.edges.size(), 12u);
    }
    EXPECT_FLOAT_EQ(p.face_colour[3], 0.5f);
    // The file's POLY line comes back from the writer.
    Write_Scene_File("octahedra.kvs", View_Quaternion);
    const auto text = odx_test::file_text("octahedra.kvs");
    EXPECT_NE(text.find("POLY Mn2        COLOR 0.600 0.200 0.600 0.500          \n"), std::string::npos);
}

// A rule stands when any centre has a polyhedron, whichever of its atom entries that is:
// an Mn1 with its oxygen octahedron and an Mn1 with no oxygen in range, in both orders.
TEST_F(KaleidonScene, APolyhedronRuleStandsWhenAnyCentreHasNeighbours) {
    const std::string bonded = "ATOM Mn1 Mn 0.5 0.5 0.5\n", lone = "ATOM Mn1 Mn 0.0 0.0 0.0\n";
    const std::string oxygens = "ATOM O1 O 0.3 0.5 0.5\nATOM O2 O 0.7 0.5 0.5\nATOM O3 O 0.5 0.3 0.5\n"
                                "ATOM O4 O 0.5 0.7 0.5\nATOM O5 O 0.5 0.5 0.3\nATOM O6 O 0.5 0.5 0.7\n";
    const std::string line = "POLY Mn1        COLOR 0.600 0.200 0.600 0.500          \n";
    for (bool bonded_first : {true, false}) {
        SCOPED_TRACE(bonded_first ? "bonded Mn1 first" : "bonded Mn1 last");
        std::ofstream("two_centres.kvs") << "SPACEG P 1\nCELL 10 10 10 90 90 90\n"
                                         << (bonded_first ? bonded + lone : lone + bonded) << oxygens
                                         << "CONN Mn O 0 2.3\nPOLY Mn1 COLOR 0.6 0.2 0.6 0.5\n";
        Read_Scene_File("two_centres.kvs");
        ASSERT_FALSE(Scene_Module_Error) << Scene_Module_Message;
        ASSERT_EQ(Poly_Rules.size(), 1u);
        ASSERT_EQ(Poly_Rules[0].polyhedra.size(), 2u);
        const std::size_t with = bonded_first ? 0 : 1;
        EXPECT_FALSE(Poly_Rules[0].polyhedra[with].vertices[0].empty());
        EXPECT_TRUE(Poly_Rules[0].polyhedra[1 - with].vertices[0].empty());
        Write_Scene_File("two_centres_out.kvs", View_Quaternion);
        const std::string text = odx_test::file_text("two_centres_out.kvs");
        const std::size_t first = text.find(line);
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_NE(text.find(line, first + 1), std::string::npos) << text;
    }
}

// The images of the centres over the box: the translations from trunc(min) - 1 to
// trunc(max), widened so that a centre left outside the cell (a molecule) reaches every
// image inside the box, wherever the box lies.
TEST_F(KaleidonScene, PolyhedronCentresAreRepeatedOverTheWholeBox) {
    struct Case {
        const char* what;
        Box_Type box;
        Vec3 centre;
        std::vector<Vec3> shifts;
    };
    const Case cases[] = {
        {"centre below the cell", {0.0f, 1.15f, 0, 1, 0, 1}, {-0.9f, 0.5f, 0.5f}, {{1, 0, 0}, {2, 0, 0}}},
        {"centre above the cell", {-1.2f, 0.2f, 0, 1, 0, 1}, {1.9f, 0.5f, 0.5f}, {{-3, 0, 0}, {-2, 0, 0}}},
        {"the default box", {-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f}, {0.0f, 0.0f, 0.0f},
         {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}},
        {"molecule below -1", {-5.0f, -4.2f, 0, 1, 0, 1}, {-4.5f, 0.5f, 0.5f}, {{0, 0, 0}}},
        {"molecule above 2", {2.3f, 2.6f, 0, 1, 0, 1}, {2.5f, 0.5f, 0.5f}, {{0, 0, 0}}},
        {"centre in the cell", {0.0f, 1.0f, 0, 1, 0, 1}, {0.0f, 0.5f, 0.5f}, {{0, 0, 0}, {1, 0, 0}}},
        {"box missing the centre", {0.2f, 0.8f, 0, 1, 0, 1}, {0.9f, 0.5f, 0.5f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box_Limits = c.box;
        Poly_Rule_Type rule;
        rule.polyhedra.resize(1);
        rule.polyhedra[0].centres = {c.centre};
        std::vector<Vec3> got;
        for (const Polyhedron_Image& m : Polyhedron_Box_Images(rule)) {
            EXPECT_EQ(m.record, 0u);
            EXPECT_EQ(m.centre, 0u);
            got.push_back(m.shift);
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.shifts);
    }
}

// A rule read back by its number: its own values and the first colour of its first set;
// a number beyond the list gives the values of a new rule.
TEST_F(KaleidonScene, BondRulesAreReadBackByNumber) {
    read("lamno3_octahedra.kvs");
    ASSERT_EQ(Bond_Rules.size(), 1u);
    const Bond_Rule_Values r = Get_Bond_Rule(1);
    EXPECT_EQ(r.first_name, "Mn");
    EXPECT_EQ(r.second_name, "O");
    EXPECT_FLOAT_EQ(r.dmin, 0.0f);
    EXPECT_FLOAT_EQ(r.dmax, 2.3f);
    EXPECT_FLOAT_EQ(r.radius, 1.0f);
    EXPECT_TRUE(r.by_symbol);
    EXPECT_FALSE(r.user_colour);
    EXPECT_FALSE(r.hidden);
    EXPECT_EQ(r.colour, Element_Colour("Mn"));
    for (int n : {0, 2, 7}) {
        const Bond_Rule_Values none = Get_Bond_Rule(n);
        EXPECT_EQ(none.first_name, "???       ") << n;
        EXPECT_EQ(none.second_name, "???       ") << n;
        EXPECT_FLOAT_EQ(none.dmin, 0.0f);
        EXPECT_FLOAT_EQ(none.dmax, 2.0f);
        EXPECT_FLOAT_EQ(none.radius, 1.0f);
        EXPECT_TRUE(none.by_symbol);
        EXPECT_TRUE(none.user_colour);
        EXPECT_FALSE(none.hidden);
        EXPECT_EQ(none.colour, (Colour{1, 1, 1, 1}));
    }
}

// A polyhedron rule removed by its number leaves the others in their order; a number that
// names no rule removes nothing, and a rule made after the removal comes last.
TEST_F(KaleidonScene, PolyhedronRulesAreRemovedByNumber) {
    read("lamno3_octahedra.kvs");
    ASSERT_EQ(Poly_Rules.size(), 1u);
    New_Polyhedron_Rule("Mn2", true);
    New_Polyhedron_Rule("Mn2", false, Colour{0.1f, 0.2f, 0.3f, 1.0f});
    ASSERT_EQ(Poly_Rules.size(), 3u);
    for (int n : {0, 4, -1}) {
        Remove_Polyhedra_Group(n);
        EXPECT_EQ(Poly_Rules.size(), 3u) << n;
    }
    Remove_Polyhedra_Group(2);
    ASSERT_EQ(Poly_Rules.size(), 2u);
    EXPECT_FALSE(Poly_Rules[0].hidden);
    EXPECT_FLOAT_EQ(Poly_Rules[1].polyhedra[0].face_colour[0], 0.1f);
    Remove_Polyhedra_Group(2);
    ASSERT_EQ(Poly_Rules.size(), 1u);
    New_Polyhedron_Rule("Mn2", true);
    ASSERT_EQ(Poly_Rules.size(), 2u);
    EXPECT_TRUE(Poly_Rules[1].hidden);
    Write_Scene_File("removed.kvs", View_Quaternion);
    const auto text = odx_test::file_text("removed.kvs");
    EXPECT_NE(text.find("POLY Mn2        COLOR 0.600 0.200 0.600 0.500          \n"), std::string::npos) << text;
    EXPECT_NE(text.find(" NODISPLAY\n"), std::string::npos) << text;
}

TEST_F(KaleidonScene, MomentsInTheBoxAreTheNumpyFourierSum) {
    for (const char* name : {"lamno3_magnetic.kvs", "lamno3_dom1.kvs", "lamno3_dom2.kvs", "magnetic_spiral.kvs"}) {
        SCOPED_TRACE(name);
        read(name);
        const Expected& e = all.at(name);
        std::size_t count = 0;
        for (const Scene_Magnetic_Atom_Type& m : Magnetic_Atoms) {
            const auto ri = Translation_Range(0), rj = Translation_Range(1), rk = Translation_Range(2);
            for (std::size_t j = 0; j < m.positions.size(); ++j)
                for (int a = ri[0]; a <= ri[1]; ++a)
                    for (int b = rj[0]; b <= rj[1]; ++b)
                        for (int c = rk[0]; c <= rk[1]; ++c) {
                            const Vec3& p = m.positions[j];
                            const Vec3 q{p[0] + float(a), p[1] + float(b), p[2] + float(c)};
                            if (!Point_In_Box(q)) continue;
                            Vec3 sum{0, 0, 0};
                            for (std::size_t t = 0; t < m.terms.size(); ++t) {
                                const Vec3 v = Moment_At(m, int(t), int(j), {a, b, c});
                                for (int x = 0; x < 3; ++x) sum[std::size_t(x)] += v[std::size_t(x)];
                            }
                            ++count;
                            bool found = false;
                            for (const auto& x : e.moments)
                                if (x.label == m.label && near(x.site, q, 1e-4f)) {
                                    found = true;
                                    EXPECT_TRUE(near(x.m, sum, 2e-4f)) << m.label << " at " << q[0] << " " << q[1]
                                                                       << " " << q[2] << ": " << sum[0] << " "
                                                                       << sum[1] << " " << sum[2];
                                    EXPECT_NEAR(Vector_Length(Moment_To_Cart(sum)), x.total, 2e-4f);
                                }
                            EXPECT_TRUE(found) << m.label << " " << q[0] << " " << q[1] << " " << q[2];
                        }
        }
        EXPECT_EQ(count, e.moments.size());
    }
}

TEST_F(KaleidonScene, FilesWrittenReadAndWrittenAgainAreIdentical) {
    for (const char* name : viewer_files) {
        SCOPED_TRACE(name);
        read(name);
        Write_Scene_File("first.kvs", View_Quaternion);
        ASSERT_FALSE(Scene_Module_Error) << Scene_Module_Message;
        Read_Scene_File("first.kvs", &View_Quaternion);
        Write_Scene_File("second.kvs", View_Quaternion);
        const std::string first = odx_test::file_text("first.kvs");
        EXPECT_GT(first.size(), 30u);
        EXPECT_EQ(first, odx_test::file_text("second.kvs"));
    }
}

TEST_F(KaleidonScene, TheWriterKeepsItsFixedColumns) {
    read("magnetic_spiral.kvs");
    Write_Scene_File("spiral.kvs", View_Quaternion);
    const auto lines = odx_test::lines_of(odx_test::file_text("spiral.kvs"));
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[0], "BKG  1.000  1.000  1.000  1.000");
    EXPECT_EQ(lines[1],
              "CELL     5.0000    5.0000    6.0000   90.0000   90.0000   90.0000 COLOR  0.500  0.500  0.500  1.000"
              "          NODISPLAY");
    EXPECT_EQ(lines[2], "BOX  -0.120   1.120  -0.120   1.120  -0.120   1.620");
    EXPECT_EQ(lines[3], "ROTAX     0.000  0.00000  0.00000  0.00000");
    EXPECT_EQ(lines[5].substr(0, 5), "ATOM ");
    const auto at = std::find(lines.begin(), lines.end(), "{");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at + 1), "LATTICE I");
    EXPECT_EQ(*(at + 2), "K   0.0000  0.0000  0.3000");
    EXPECT_EQ((at + 3)->size(), 85u);  // SYMM and its 80-character text
    EXPECT_EQ(odx_test::trim(*(at + 3)), "SYMM x,y,z");
    EXPECT_EQ(odx_test::trim(*(at + 4)), "MSYM u,v,w,0.0");
    // Fe1: group and envelope; its term keeps its colour; Co1's phase moved by k.(0,0,1).
    const auto fe = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("MATOM Fe1", 0) == 0; });
    ASSERT_NE(fe, lines.end());
    EXPECT_EQ(*fe, "MATOM Fe1       Fe  0.10000  0.20000  0.30000 SCALE  0.50 GROUP ENVELOP ENVELOPCOL  1.00 0.00 0.00 0.50"
                   "          ");
    EXPECT_EQ(*(fe + 1), "SKP   1  1    2.000    0.000    0.000    0.000    2.000    0.000    0.100 COLOR  1.000 0.000 0.000 1.000");
    const auto co = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("MATOM Co1", 0) == 0; });
    ASSERT_NE(co, lines.end());
    EXPECT_EQ(co->substr(0, 45), "MATOM Co1       Co  0.30000  0.30000  0.65000");
    EXPECT_EQ((co + 1)->substr(0, 73), "SKP   1  1    0.000    1.500    0.500    0.000    0.000    1.000    0.300");
    EXPECT_EQ(lines.back(), "}");
}

TEST_F(KaleidonScene, AnEmptySceneWritesBackgroundViewAndAnEmptyMagneticBlock) {
    Clear_Scene();
    Box_Limits.reset();
    Scene_Space_Group.reset();
    Write_Scene_File("empty.kvs", {1, 0, 0, 0});
    EXPECT_EQ(odx_test::file_text("empty.kvs"), "BKG  0.900  0.900  0.900  1.000\nROTAX     0.000  0.00000  0.00000  0.00000\n{\n}\n");
    // A file open in the editor is not written over.
    Files_Being_Edited = {"empty.kvs"};
    Write_Scene_File("empty.kvs", {1, 0, 0, 0});
    EXPECT_TRUE(Scene_Module_Error);
    EXPECT_EQ(Scene_Module_Message, " The file is being edited! Please close the file before saving!");
    Files_Being_Edited.clear();
    Scene_Module_Error = false;
    Write_Scene_File("no/such/folder/x.kvs", {1, 0, 0, 0});
    EXPECT_TRUE(Scene_Module_Error);
    EXPECT_EQ(Scene_Module_Message, " Error opening the file no/such/folder/x.kvs");
}

TEST_F(KaleidonScene, ReaderRulesOnCaseCommentsUncertaintiesAndViews) {
    std::ofstream("rules.kvs") << "! CELL 3 3 3 90 90 90\n"
                                  "cell 4.0(2) 5.0(3) 6.0 90 90 90 ! a remark\n"
                                  "atom o1 O 0.5 0.5 0.5\n"
                                  "ATOM Na1 Na 0.25 0.1\n"
                                  "VIEW 1 0 0\n"
                                  "BOX 0 1 0 1\n"
                                  "BOND o1 X9 0 3\n";
    Read_Scene_File("rules.kvs", &View_Quaternion);
    ASSERT_TRUE(Scene_Cell);
    EXPECT_FLOAT_EQ(Scene_Cell->lengths[0], 4.0f);
    EXPECT_FLOAT_EQ(Scene_Cell->lengths[1], 5.0f);
    ASSERT_EQ(Scene_Atoms.size(), 1u);  // Na1 has no z
    EXPECT_EQ(Scene_Atoms[0].label, "o1");
    EXPECT_EQ(Scene_Atoms[0].symbol, "O ");
    EXPECT_TRUE(Scene_Atoms[0].default_colour);
    EXPECT_NEAR(View_Quaternion[0], std::cos(M_PI / 4), 1e-6);
    EXPECT_NEAR(View_Quaternion[2], std::sin(M_PI / 4), 1e-6);
    EXPECT_TRUE(Bond_Rules.empty());  // no atom X9
    // A box with too few numbers is the start box.
    EXPECT_FLOAT_EQ((*Box_Limits)[0], -0.15f);
    EXPECT_FLOAT_EQ((*Box_Limits)[5], 1.15f);
    // Molecule mode: atoms as given, the box from their extents.
    std::ofstream("molecule.kvs") << "MOLECULE\nATOM C1 C -0.5 0.2 1.5\nATOM C2 C 0.5 -0.2 0.1\n";
    Read_Scene_File("molecule.kvs");
    ASSERT_EQ(Scene_Atoms.size(), 2u);
    EXPECT_FLOAT_EQ(Scene_Atoms[0].position[0], -0.5f);
    EXPECT_EQ(Scene_Atoms[0].multiplicity, 1);
    EXPECT_FLOAT_EQ((*Box_Limits)[0], -0.5f);
    EXPECT_FLOAT_EQ((*Box_Limits)[5], 1.5f);
}

TEST_F(KaleidonScene, GeneratorAndOperatorListsGiveTheGroup) {
    std::ofstream("genr.kvs") << "GENR -x,-y,-z\nGENR x+1/2,y+1/2,z\nCELL 5 6 7 90 100 90\nATOM A1 C 0.1 0.2 0.3\n";
    Read_Scene_File("genr.kvs");
    EXPECT_EQ(Scene_Group().Multip, 4);
    ASSERT_EQ(Scene_Atoms.size(), 1u);
    EXPECT_EQ(Scene_Atoms[0].multiplicity, 4);
    // The full list of a SYMM block outside a magnetic block, and GENR lines after it passed over.
    std::ofstream("symm.kvs") << "SYMM x,y,z\nSYMM -x,-y,z\nGENR -x,-y,-z\nATOM A1 C 0.1 0.2 0.3\n";
    Read_Scene_File("symm.kvs");
    EXPECT_EQ(Scene_Group().Multip, 2);
    ASSERT_EQ(Scene_Atoms.size(), 1u);
    EXPECT_EQ(Scene_Atoms[0].multiplicity, 2);
}

// A group of GENR lines (as the engine and the viewer's writer give a group by its
// operators) followed by a magnetic block: the block's SYMM lines with their MSYM lines are
// all magnetic operators, and the group stays; the file saved reads back the same. A SYMM
// list of a block without MSYM lines is still the crystal group's list.
TEST_F(KaleidonScene, GeneratorsAndAMagneticBlockKeepTheGroupAndEveryMagneticOperator) {
    std::ofstream("genr_block.kvs") << "GENR -x,-y,-z\nCELL 5 6 7 90 90 90\nATOM Fe1 Fe 0.1 0.2 0.3\n{\nLATTICE P\nK 0 0 0\n"
                                       "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,-z\nMSYM -u,-v,-w,0.0\n"
                                       "MATOM Fe1 Fe 0.1 0.2 0.3\nSKP 1 1 1 0 0 0 0 0 0\n}\n";
    for (const char* name : {"genr_block.kvs", "genr_block_saved.kvs"}) {
        SCOPED_TRACE(name);
        Read_Scene_File(name);
        EXPECT_EQ(Scene_Group().Multip, 2);
        std::vector<std::string> operators;  // the saved texts are read in their 80 columns
        for (const std::string& o : Magnetic_Setting.operators) operators.push_back(odx_test::trim(o));
        EXPECT_EQ(operators, (std::vector<std::string>{"x,y,z", "-x,-y,-z"}));
        ASSERT_EQ(Magnetic_Setting.msym.size(), 2u);
        ASSERT_EQ(Magnetic_Setting.msym[1].size(), 1u);
        EXPECT_EQ(odx_test::trim(Magnetic_Setting.msym[1][0]), "-u,-v,-w,0.0");
        ASSERT_EQ(Magnetic_Atoms.size(), 1u);
        EXPECT_EQ(Magnetic_Atoms[0].positions.size(), 2u);
        Write_Scene_File("genr_block_saved.kvs", View_Quaternion);
    }
    std::ofstream("block_list.kvs") << "{\nSYMM x,y,z\nSYMM -x,-y,z\n}\nATOM A1 C 0.1 0.2 0.3\n";
    Read_Scene_File("block_list.kvs");
    EXPECT_EQ(Scene_Group().Multip, 2);
}

TEST_F(KaleidonScene, MomentsInSphericalFormAndTheListOfAnEmptyScene) {
    // Modulus, phi, theta: 2 along x, 3 along z of an orthorhombic cell.
    std::ofstream("spherical.kvs") << "CELL 5 6 7 90 90 90\nSPHERICAL\n{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                                      "MATOM Fe1 Fe 0 0 0\nSKP 1 1 2 0 90 3 0 0 0\n}\n";
    Read_Scene_File("spherical.kvs");
    ASSERT_EQ(Magnetic_Atoms.size(), 1u);
    ASSERT_EQ(Magnetic_Atoms[0].terms.size(), 1u);
    const CVec3& S = Magnetic_Atoms[0].terms[0].Sk;
    EXPECT_NEAR(S[0].real(), 2.0f, 1e-5);
    EXPECT_NEAR(S[1].real(), 0.0f, 1e-5);
    EXPECT_NEAR(S[2].imag(), 3.0f, 1e-5);
    EXPECT_NEAR(S[0].imag(), 0.0f, 1e-5);
    // Without magnetic atoms the list is one line.
    std::ofstream("plain.kvs") << "CELL 5 6 7 90 90 90\nATOM A1 C 0 0 0\n";
    Read_Scene_File("plain.kvs");
    ASSERT_TRUE(rt::open_write(40, "list.txt").ok());
    Write_Magnetic_List(40);
    rt::close(40);
    EXPECT_EQ(odx_test::file_text("list.txt"), "No moments found\n");
}

// A table of operators in a magnetic block, one per line: its number, the operator and the
// magnetic part, in blank-separated words (the operator's commas are its own), in the three
// forms: time reversal, u v w and mx my mz. The crystal group is the list of its operators.
// A body-centred magnetic lattice with four operators: eight images, the last four shifted
// by (1/2, 1/2, 1/2) into the cell, their amplitudes turned by exp(-2 pi i k.d) for the
// shift d that the centring and the reduction made.
TEST_F(KaleidonScene, ABodyCentredLatticeDoublesTheImagesWithTheirPhase) {
    Clear_Magnetic_Atoms();
    Set_Magnetic_Setting(std::string("I"), {{0.5f, 0, 0}}, {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"},
                         {{"u,v,w,0.0"}, {"u,v,w,0.0"}, {"u,v,w,0.0"}, {"u,v,w,0.0"}});
    Moment_Term t;
    t.Sk = {std::complex<float>(1, 0), 0, 0};
    New_Magnetic_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, {t}, 1.0f, false, false, {});
    ASSERT_EQ(Magnetic_Atoms.size(), 1u);
    const Scene_Magnetic_Atom_Type& m = Magnetic_Atoms[0];
    ASSERT_EQ(m.positions.size(), 8u);
    EXPECT_NEAR(m.positions[4][0], 0.6f, 1e-6);
    EXPECT_NEAR(m.positions[4][1], 0.7f, 1e-6);
    EXPECT_NEAR(m.positions[4][2], 0.8f, 1e-6);
    // -x,-y,z at (0.1,0.2,0.3) is (-0.1,-0.2,0.3); plus the centring, (0.4,0.3,0.8): d = (1/2,1/2,1/2).
    EXPECT_NEAR(m.positions[5][0], 0.4f, 1e-6);
    const CVec3& s0 = m.terms[0].moments[0];
    const CVec3& s4 = m.terms[0].moments[4];
    const CVec3& s5 = m.terms[0].moments[5];
    EXPECT_NEAR(s0[0].real(), 1.0f, 1e-6);
    EXPECT_NEAR(s4[0].real(), 0.0f, 1e-6);  // exp(-2 pi i 0.25) = -i
    EXPECT_NEAR(s4[0].imag(), -1.0f, 1e-6);
    EXPECT_NEAR(s5[0].imag(), -1.0f, 1e-6);
    Clear_Magnetic_Atoms();
    Clear_Magnetic_Setting();
}

TEST_F(KaleidonScene, AnOperatorTableGivesTheOperatorsAndTheirMagneticParts) {
    struct Case {
        const char* table;
        std::vector<std::string> msym;
    };
    const Case cases[] = {
        {"SHUB\n1 x,y,z +1\n2 -x,-y,-z -1\n3 -x,y+1/2,-z -1 ! a remark\n4 x,-y+1/2,z +1\n",
         {"u,v,w,0.0", "-u,-v,-w,0.0", "u,-v,w,0.0", "-u,v,-w,0.0"}},
        {"U,V,W\n1 x,y,z u,v,w\n# a comment\n2 -x,-y,-z -u,-v,-w\n3 -x,y+1/2,-z u,-v,w\n4 x,-y+1/2,z -u,v,-w\n",
         {"u,v,w,0.0", "-u,-v,-w,0.0", "u,-v,w,0.0", "-u,v,-w,0.0"}},
        {"MX,MY,MZ\n1 x,y,z mx,my,mz\n2 -x,-y,-z -mx,-my,-mz\n3 -x,y+1/2,-z mx,-my,mz\n4 x,-y+1/2,z -mx,my,-mz\n",
         {"u,v,w,0.0", "-u,-v,-w,0.0", "u,-v,w,0.0", "-u,v,-w,0.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        std::ofstream("table.kvs") << "CELL 5 6 7 90 100 90\n{\nLATTICE P\nK 0 0 0\n" << c.table
                                   << "MATOM Fe1 Fe 0.1 0.2 0.3\nSKP 1 1 1 0 0 0 0 0 0\n}\n";
        Read_Scene_File("table.kvs");
        EXPECT_EQ(Magnetic_Setting.operators,
                  (std::vector<std::string>{"x,y,z", "-x,-y,-z", "-x,y+1/2,-z", "x,-y+1/2,z"}));
        std::vector<std::string> msym;
        for (const auto& row : Magnetic_Setting.msym) {
            ASSERT_EQ(row.size(), 1u);
            msym.push_back(row[0]);
        }
        EXPECT_EQ(msym, c.msym);
        EXPECT_EQ(Scene_Group().Multip, 4);  // P 1 21/m 1
        ASSERT_EQ(Magnetic_Atoms.size(), 1u);
        EXPECT_EQ(Magnetic_Atoms[0].positions.size(), 4u);
    }
}

TEST_F(KaleidonScene, BadLinesArePassedOverWithoutHarm) {
    std::ofstream("bad.kvs") << "CELL 5 5 x\n"                      // the 10 A cube
                                "BOX 0 1\n"                         // the start box
                                "ATOM\nATOM A1\nATOM A2 C 0.1 0.2\n"  // no atom
                                "ATOM A3 C 0.1 0.2 0.3 COLOR 1 0\n"  // colour not read: the last one
                                "BOND A3\nCONN C C 0 x\nPOLY\nVIEW 1\nROTAX 10\n"
                                "MSYM u,v,w,0.0\n"
                                "{\nMSYM u,v,w,0.0\nK\nSYMM x,y,z\nMATOM M1 Fe 0 0\nSKP 1 1 1 0 0 0 0 0 0\n"
                                "MATOM M2 Fe 0 0 0\nSKP 7 1 1 0 0 0 0 0 0\nSKP 1 9 1 0 0 0 0 0 0\nSKP 1 1\n"
                                "LATTICE -\n"
                                "SYMM (x,y,z\nMATOM M3 Fe 0.5 0.5 0.5\nSKP 1 2 1 0 0 0 0 0 0\n";
    Read_Scene_File("bad.kvs", &View_Quaternion);
    ASSERT_TRUE(Scene_Cell);
    EXPECT_FLOAT_EQ(Scene_Cell->lengths[0], 10.0f);
    EXPECT_FLOAT_EQ((*Box_Limits)[1], 1.15f);
    ASSERT_EQ(Scene_Atoms.size(), 1u);
    EXPECT_EQ(Scene_Atoms[0].label, "A3");
    EXPECT_EQ(View_Quaternion, (Quaternion{1, 0, 0, 0}));
    EXPECT_TRUE(Bond_Rules.empty());
    EXPECT_TRUE(Poly_Rules.empty());
    // M1 has no z: its SKP line makes nothing; M2's terms outside the lists are left out.
    ASSERT_EQ(Magnetic_Atoms.size(), 2u);
    EXPECT_EQ(Magnetic_Atoms[0].label, "M2");
    EXPECT_TRUE(Magnetic_Atoms[0].terms.empty());
    EXPECT_TRUE(Magnetic_Atoms[1].terms.empty());  // MSYM index 2 of one set
    // The file ended inside the block: what was read stays; the writer still writes it.
    Write_Scene_File("bad_out.kvs", View_Quaternion);
    EXPECT_FALSE(Scene_Module_Error);
}

// A file without ATOM lines shows its magnetic atoms as plain atoms: a MATOM line still
// gives its plain atom (a position word that is no number reads as 0), and it makes a
// magnetic atom only when its z word is read.
TEST_F(KaleidonScene, AMagneticLineWithoutItsPositionStillGivesThePlainAtom) {
    struct Case {
        const char* line;
        Vec3 position;
        bool magnetic;
    };
    const Case cases[] = {
        {"MATOM M1 Fe 0.1 0.2", {0.1f, 0.2f, 0.0f}, false},
        {"MATOM M1 Fe 0.1 y 0.3", {0.1f, 0.0f, 0.3f}, true},
        {"MATOM M1 Fe x 0.2 0.3", {0.0f, 0.2f, 0.3f}, true},
        {"MATOM M1 Fe 0.1 0.2 z", {0.1f, 0.2f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ofstream("matom.kvs") << "CELL 5 5 5 90 90 90\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n" << c.line
                                   << "\nSKP 1 1 1 0 0 0 0 0 0\nMATOM M2 Co 0.5 0.5 0.5\nSKP 1 1 1 0 0 0 0 0 0\n}\n";
        Read_Scene_File("matom.kvs");
        ASSERT_EQ(Scene_Atoms.size(), 2u);
        EXPECT_EQ(Scene_Atoms[0].label, "M1");
        ASSERT_FALSE(Scene_Atoms[0].positions.empty());
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(Scene_Atoms[0].positions[0][i], c.position[i], 2e-4f) << i;
        EXPECT_EQ(Scene_Atoms[1].label, "M2");
        ASSERT_EQ(Magnetic_Atoms.size(), c.magnetic ? 2u : 1u);
        EXPECT_EQ(Magnetic_Atoms[0].label, c.magnetic ? "M1" : "M2");
    }
}

// An ATOM line gives an atom when its z word is read; an x or y word that is no number
// reads as 0.
TEST_F(KaleidonScene, AnAtomLineNeedsOnlyItsZWord) {
    struct Case {
        const char* line;
        bool atom;
        Vec3 position;
    };
    const Case cases[] = {
        {"ATOM A1 C 0.1 0.2 0.3", true, {0.1f, 0.2f, 0.3f}},
        {"ATOM A1 C x 0.2 0.3", true, {0.0f, 0.2f, 0.3f}},
        {"ATOM A1 C 0.1 y 0.3", true, {0.1f, 0.0f, 0.3f}},
        {"ATOM A1 C 0.1 0.2 z", false, {}},
        {"ATOM A1 C 0.1 0.2", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ofstream("atom.kvs") << "CELL 5 5 5 90 90 90\n" << c.line << "\n";
        Read_Scene_File("atom.kvs");
        ASSERT_EQ(Scene_Atoms.size(), c.atom ? 1u : 0u);
        if (!c.atom) continue;
        ASSERT_FALSE(Scene_Atoms[0].positions.empty());
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(Scene_Atoms[0].positions[0][i], c.position[i], 2e-4f) << i;
    }
}

// An unreadable CELL line draws the 10 A cube, but moments in spherical form still refer
// to the last cell read.
TEST_F(KaleidonScene, AnUnreadableCellLeavesTheCellOfSphericalMoments) {
    const auto moment = [](const char* cells) {
        std::ofstream("cells.kvs") << cells << "SPHERICAL\n{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                                      "MATOM Fe1 Fe 0 0 0\nSKP 1 1 2 30 60 0 0 0 0\n}\n";
        Read_Scene_File("cells.kvs");
        EXPECT_EQ(Magnetic_Atoms.size(), 1u);
        return Magnetic_Atoms.empty() || Magnetic_Atoms[0].terms.empty() ? CVec3{} : Magnetic_Atoms[0].terms[0].Sk;
    };
    const CVec3 read = moment("CELL 5 6 7 90 90 120\n");
    const CVec3 after_bad = moment("CELL 5 6 7 90 90 120\nCELL 5 x\n");
    ASSERT_TRUE(Scene_Cell);
    EXPECT_FLOAT_EQ(Scene_Cell->lengths[0], 10.0f);
    EXPECT_FLOAT_EQ(Scene_Cell->angles[2], 90.0f);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(after_bad[i].real(), read[i].real(), 1e-5) << i;
    const CVec3 cube = moment("CELL 10 10 10 90 90 90\n");
    EXPECT_GT(std::fabs(cube[0].real() - read[0].real()) + std::fabs(cube[1].real() - read[1].real()), 1e-3);
}

// The radius that lines take goes on from one read to the next: a RADIUS whose number
// cannot be read leaves the radius of the earlier file.
TEST_F(KaleidonScene, TheRadiusGoesOnFromTheEarlierRead) {
    std::ofstream("first.kvs") << "CELL 5 5 5 90 90 90\nATOM A1 C 0 0 0 RADIUS 0.3\n";
    std::ofstream("second.kvs") << "CELL 5 5 5 90 90 90\nATOM B1 C 0 0 0 RADIUS x\n";
    Read_Scene_File("first.kvs");
    Read_Scene_File("second.kvs");
    ASSERT_EQ(Scene_Atoms.size(), 1u);
    EXPECT_FLOAT_EQ(Scene_Atoms[0].radius, 0.3f);
}

TEST_F(KaleidonScene, AtomPositionsFollowTheSpecialPositionRules) {
    std::ofstream("special.kvs") << "SPACEG P -1\nBOX 0 1 0 1 0 1\nATOM A1 C 0.5 0.5 0.5\nATOM A2 C 0.5 0 0.5\n"
                                    "ATOM A3 C 0 0 0\n";
    Read_Scene_File("special.kvs");
    ASSERT_EQ(Scene_Atoms.size(), 3u);
    EXPECT_EQ(Scene_Atoms[0].multiplicity, 1);  // on the inversion centre
    EXPECT_EQ(Scene_Atoms[1].multiplicity, 1);
    // (0.5, 0, 0.5) is not raised: drawn at y = 0 and y = 1 in the box 0..1.
    EXPECT_EQ(Atom_Box_Images(Scene_Atoms[1]).size(), 2u);
    // (0, 0, 0) becomes (1e-4, 1e-4, 1e-4): once in the box 0..1, eight times in the start box.
    EXPECT_EQ(Atom_Box_Images(Scene_Atoms[2]).size(), 1u);
    Reset_Box();
    EXPECT_EQ(Atom_Box_Images(Scene_Atoms[2]).size(), 8u);
}

// The atoms dialog reads and changes an atom by its number: beyond the list the "???"
// defaults; a changed position is kept as given (not reduced) and generates the images
// again; the table's colour is applied after a given colour; a hidden flag alone leaves
// the atom's own list as it was.
// The atom list keeps a symbol as given, in 2 characters compared exactly; the reader hands
// over the symbols as written (their first two characters, case kept), on ATOM, MATOM and
// CONN lines alike.
TEST_F(KaleidonScene, TheAtomListAndTheReaderKeepSymbolsAsWritten) {
    Clear_Atoms();
    Clear_Bond_Rules();
    Reset_Space_Group();
    New_Atom("X1", "O2-", {0.1f, 0.1f, 0.1f}, 0.5f, 1.0f, false);
    New_Atom("X2", "O", {0.2f, 0.2f, 0.2f}, 0.5f, 1.0f, false);
    ASSERT_EQ(Scene_Atoms.size(), 2u);
    EXPECT_EQ(Scene_Atoms[0].symbol, "O2");
    EXPECT_EQ(Scene_Atoms[0].colour, Element_Colour("O2"));
    EXPECT_EQ(Scene_Atoms[1].symbol, "O ");
    EXPECT_EQ(Atoms_With_Symbol("O2").size(), 1u);
    EXPECT_EQ(Atoms_With_Symbol("O").size(), 1u);
    EXPECT_EQ(Atoms_With_Symbol("O2-")[0].label, "X1");

    std::ofstream("species.cfl") << "CELL 5 5 5 90 90 90\nSPGR P 1\n"
                                    "ATOM Ti1 Ti4+ 0 0 0\nATOM O1 O2- 0.5 0 0\nATOM H1 H 0 0.5 0\n"
                                    "atom c1 c 0.5 0.5 0\nCONN Ti4+ O2- 2.0 3.0\n";
    Read_Scene_File("species.cfl");
    ASSERT_EQ(Scene_Atoms.size(), 4u);
    const char* symbols[] = {"Ti", "O2", "H ", "c "};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Scene_Atoms[i].symbol, symbols[i]) << i;
        EXPECT_EQ(Scene_Atoms[i].colour, Element_Colour(symbols[i])) << i;
        EXPECT_FLOAT_EQ(Scene_Atoms[i].radius, Element_Radius(symbols[i])) << i;
    }
    ASSERT_EQ(Bond_Rules.size(), 1u);
    EXPECT_EQ(std::string(Bond_Rules[0].first_name.substr(0, Bond_Rules[0].first_name.find_last_not_of(" ") + 1)), "Ti");
    EXPECT_EQ(std::string(Bond_Rules[0].second_name.substr(0, Bond_Rules[0].second_name.find_last_not_of(" ") + 1)), "O2");
    Set_Hydrogen_Hidden(true);
    EXPECT_TRUE(Scene_Atoms[2].hidden);
    EXPECT_FALSE(Scene_Atoms[1].hidden);

    std::ofstream("species_magnetic.kvs") << "CELL 5 5 5 90 90 90\nMAG_STRUCTURE {\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                                             "MATOM Mn1 Mn3+ 0 0 0\nSKP 1 1 1.0 0.0 0.0 0.0 0.0 0.0 0.0\n}\n";
    Read_Scene_File("species_magnetic.kvs");
    ASSERT_EQ(Magnetic_Atoms.size(), 1u);
    EXPECT_EQ(Magnetic_Atoms[0].symbol.substr(0, 2), "Mn");
    ASSERT_EQ(Scene_Atoms.size(), 1u);
    EXPECT_EQ(Scene_Atoms[0].symbol, "Mn");
    std::ofstream("oxygen_magnetic.kvs") << "CELL 5 5 5 90 90 90\nMAG_STRUCTURE {\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                                            "MATOM O1 O2- 0 0 0\nSKP 1 1 1.0 0.0 0.0 0.0 0.0 0.0 0.0\n}\n";
    Read_Scene_File("oxygen_magnetic.kvs");
    ASSERT_EQ(Magnetic_Atoms.size(), 1u);
    EXPECT_EQ(Magnetic_Atoms[0].symbol.substr(0, 2), "O2");
    ASSERT_EQ(Scene_Atoms.size(), 1u);
    EXPECT_EQ(Scene_Atoms[0].symbol, "O2");
}

TEST_F(KaleidonScene, AnAtomIsReadAndChangedByItsNumber) {
    std::ofstream("edit.kvs") << "SPACEG P -1\nBOX 0 1 0 1 0 1\nATOM Fe1 Fe 0.1 0.2 0.3 COLOR 0.1 0.2 0.3 1.0\n";
    Read_Scene_File("edit.kvs");
    ASSERT_EQ(Scene_Atoms.size(), 1u);
    for (int n : {0, 2, -1}) {
        const Atom_Values none = Get_Atom(n);
        EXPECT_EQ(none.label, "???       ") << n;
        EXPECT_EQ(none.symbol, "??") << n;
        EXPECT_EQ(none.reserved, 0.0f) << n;
        EXPECT_EQ(none.radius, 1.0f) << n;
        EXPECT_EQ(none.multiplicity, 0) << n;
        EXPECT_FALSE(none.hidden) << n;
        EXPECT_TRUE(none.default_colour) << n;
        EXPECT_EQ(none.colour, (Colour{0, 0, 0, 0})) << n;
    }
    const Atom_Values fe = Get_Atom(1);
    EXPECT_EQ(fe.label, "Fe1");
    EXPECT_EQ(fe.multiplicity, 2);
    EXPECT_EQ(fe.reserved, 0.5f);
    EXPECT_FALSE(fe.default_colour);

    Atom_Changes c;
    c.position = Vec3{1.25f, -0.5f, 0.5f};
    c.colour = Colour{1, 0, 0, 1};
    c.colour_from_table = true;
    Set_Atom(1, c);
    const Atom_Values moved = Get_Atom(1);
    EXPECT_EQ(moved.position, (Vec3{1.25f, -0.5f, 0.5f}));
    EXPECT_EQ(moved.multiplicity, 2);
    EXPECT_NEAR(Scene_Atoms[0].positions[0][0], 0.25f, 1e-6f);
    EXPECT_TRUE(moved.default_colour);
    EXPECT_EQ(moved.colour, Element_Colour("Fe"));

    const unsigned list = Scene_Atoms[0].list;
    Atom_Changes h;
    h.hidden = true;
    h.label = "Fe2";
    Set_Atom(1, h);
    EXPECT_TRUE(Get_Atom(1).hidden);
    EXPECT_EQ(Get_Atom(1).label, "Fe2");
    EXPECT_EQ(Scene_Atoms[0].list, list);
    Set_Atom(2, c);  // no second atom: nothing
    EXPECT_EQ(Scene_Atoms.size(), 1u);
}

// A box is taken as written up to ten million lattice translations (120 cells on every
// axis among them); a larger one, or a limit beyond single precision, leaves the box as it
// was, without a message: the start box, whose lattice translations stay few.
TEST_F(KaleidonScene, BoxesTooLargeToDrawLeaveTheBox) {
    struct Case {
        const char* line;
        bool taken;
    };
    const Case cases[] = {{"BOX -1e39 1 0 1 0 1", false},  {"BOX -1e7 1 0 1 0 1", false},
                          {"box 0 1 0 1e39 0 1", false},   {"BOX 0 1 0 1 -50.5 1", true},
                          {"BOX 0,51 0,1 0,1", true},      {"BOX -50 50 -50 50 -50 50", true},
                          {"BOX -60 60 -60 60 -60 60", true}, {"BOX -120 120 -120 120 -120 120", false},
                          {"BOX 0 1 0 1 -5e5 5e5", false}, {"BOX 0.2 0.8 0 1 0 1", true}};
    for (const Case& c : cases) {
        Scene_Module_Error = false;
        Box_Limits.reset();
        std::ofstream("range.kvs") << "CELL 5 5 5 90 90 90\n! the box\n" << c.line << "\n";
        Read_Scene_File("range.kvs");
        ASSERT_TRUE(Box_Limits) << c.line;
        EXPECT_FALSE(Scene_Module_Error) << c.line;
        if (!c.taken) {
            EXPECT_FLOAT_EQ((*Box_Limits)[0], -0.15f) << c.line;
            EXPECT_EQ(Translation_Range(0), (std::array<int, 2>{-1, 2})) << c.line;
        } else {
            std::string numbers = std::string(c.line).substr(4);
            std::replace(numbers.begin(), numbers.end(), ',', ' ');
            std::istringstream in(numbers);
            for (std::size_t i = 0; i < 6; ++i) {
                float v = 0;
                in >> v;
                EXPECT_FLOAT_EQ((*Box_Limits)[i], v) << c.line << " limit " << i;
            }
        }
    }
}

// A CELL line's six numbers are the cell whatever their size; a value not above zero leaves
// the cell as it was (none at the program's first CELL line). A cell that gives no geometry
// (a value beyond single precision, angles that close no volume) is replaced by the cube of
// 10 A that an unreadable CELL line gives. The reader says nothing of either.
TEST_F(KaleidonScene, CellLinesGiveTheirCellAndThoseWithoutGeometryTheCubeOf10A) {
    struct Case {
        const char* line;
        const char* why;  // blank: taken; "as before": the cell of the file before stays; else the cube
    };
    const Case cases[] = {
        {"CELL 0.731977 .6677927 5.534702 90 90 90", ""},
        {"CELL 20000 3 4 90 90 90", ""},
        {"CELL 1 1 1 90 90 90", ""},
        {"CELL 10000 3 4 60 60 60", ""},
        {"CELL 5.731977 7.672697 5.534702 90 90 90", ""},
        {"CELL 5 -5 5 90 90 90", "as before"},
        {"CELL 5 5 5 0 90 90", "as before"},
        {"CELL 5 5 1e39 90 90 90", "cube"},
        {"CELL 5 5 5 90 90 180", "cube"},
        {"cell 5 5 5 120 120 120", "cube"},
        {"CELL 5 5 5 30 30 100", "cube"}};
    for (const Case& c : cases) {
        std::ofstream("before.kvs") << "CELL 4 4 4 90 90 90\n";
        Read_Scene_File("before.kvs");
        Scene_Module_Error = false;
        Scene_Module_Message.clear();
        std::ofstream("cell.kvs") << "SPACEG P n m a\n" << c.line << "\nATOM Mn2 Mn 0 0 0.5\n";
        Read_Scene_File("cell.kvs");
        ASSERT_TRUE(Scene_Cell) << c.line;
        const std::string why = c.why;
        if (why == "as before") {
            EXPECT_FALSE(Scene_Module_Error) << c.line << ": " << Scene_Module_Message;
            EXPECT_EQ(Scene_Cell->lengths, (Vec3{4, 4, 4})) << c.line;
        } else if (!why.empty()) {
            EXPECT_FALSE(Scene_Module_Error) << c.line << ": " << Scene_Module_Message;
            EXPECT_EQ(Scene_Cell->lengths, (Vec3{10, 10, 10})) << c.line;
            EXPECT_EQ(Scene_Cell->angles, (Vec3{90, 90, 90})) << c.line;
        } else {
            EXPECT_FALSE(Scene_Module_Error) << c.line << ": " << Scene_Module_Message;
            float first = 0;
            std::istringstream(std::string(c.line).substr(5)) >> first;
            EXPECT_EQ(Scene_Cell->lengths[0], first) << c.line;
            EXPECT_TRUE(std::isfinite(Scene_Cell->volume) && Scene_Cell->volume > 0) << c.line;
        }
    }
    // The program's first CELL line with a zero: no cell.
    Scene_Cell.reset();
    Scene_Axes.reset();
    Scene_Module_Error = false;
    std::ofstream("zero.kvs") << "CELL 0 5 5 90 90 90\nATOM Mn2 Mn 0 0 0.5\n";
    Read_Scene_File("zero.kvs");
    EXPECT_FALSE(Scene_Cell);
    EXPECT_FALSE(Scene_Module_Error) << Scene_Module_Message;
}

// A hull is closed and convex: every directed edge once, with its reverse in another
// face, and no point of the set outside a face's plane.
void expect_closed_convex(const std::vector<Vec3>& points, const Hull_Result& h, std::size_t most_faces,
                          const std::string& what) {
    ASSERT_FALSE(h.faces.empty()) << what;
    EXPECT_LE(h.faces.size(), most_faces) << what;
    std::map<std::pair<int, int>, int> directed;
    for (const auto& f : h.faces)
        for (int e = 0; e < 3; ++e) ++directed[{f[std::size_t(e)], f[std::size_t((e + 1) % 3)]}];
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1) << what << ": edge " << edge.first << "-" << edge.second;
        EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << what << ": edge " << edge.first << "-" << edge.second;
    }
    for (const auto& f : h.faces) {
        const Vec3 &a = points[std::size_t(f[0])], &b = points[std::size_t(f[1])], &c = points[std::size_t(f[2])];
        const Vec3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const Vec3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float area2 = Vector_Length(n);
        for (const Vec3& p : points) {
            if (!std::isfinite(p[0] + p[1] + p[2])) continue;
            const float outside = Dot_Product(n, {p[0] - a[0], p[1] - a[1], p[2] - a[2]}) / area2;
            ASSERT_LE(outside, 1e-3f) << what;
        }
    }
}

// A cell at the edge's lower bound puts every oxygen image of the 27 cells within the bond
// range of manganese: the polyhedron at every position is the hull of all its bonded
// neighbours (one per oxygen image within the range), closed and convex.
TEST_F(KaleidonScene, APolyhedronOfACrowdedShellHullsEveryBondedNeighbour) {
    if (!gui::gl_available()) GTEST_SKIP() << "no OpenGL context";
    std::ofstream("crowded.kvs") << "SPACEG P n m a\nCELL 1 1.1 1.2 90 90 90\n"
                                    "ATOM La1 La 0.04866 0.25000 -0.00803\nATOM Mn2 Mn 0.00000 0.00000 0.50000\n"
                                    "ATOM O3 O 0.48789 0.25000 0.07435\nATOM O4 O 0.30511 0.03861 0.72480\n"
                                    "CONN Mn O 0.0 2.3\nPOLY Mn2 COLOR 0.6 0.2 0.6 0.5 EDGE EDGECOL 0 0 0\n";
    Read_Scene_File("crowded.kvs");
    ASSERT_FALSE(Scene_Module_Error) << Scene_Module_Message;
    ASSERT_EQ(Poly_Rules.size(), 1u);
    const Polyhedron_Record& p = Poly_Rules[0].polyhedra[0];
    ASSERT_EQ(p.centres.size(), 4u);
    std::vector<Vec3> oxygens;
    for (const Scene_Atom_Type& o : Atoms_With_Symbol("O"))
        for (const Vec3& q : o.positions) oxygens.push_back(q);
    for (std::size_t i = 0; i < p.centres.size(); ++i) {
        // The oxygen images of the neighbouring cells within 2.3 A of this centre.
        std::size_t within = 0;
        const Vec3 c = Frac_To_Cart(p.centres[i]);
        for (const Vec3& q : oxygens)
            for (int tx = -1; tx <= 1; ++tx)
                for (int ty = -1; ty <= 1; ++ty)
                    for (int tz = -1; tz <= 1; ++tz) {
                        const Vec3 w = Frac_To_Cart({q[0] + float(tx), q[1] + float(ty), q[2] + float(tz)});
                        const float d = Vector_Length({w[0] - c[0], w[1] - c[1], w[2] - c[2]});
                        if (d > 0.01f && d <= 2.3f) ++within;
                    }
        ASSERT_GT(within, 64u);
        ASSERT_EQ(p.vertices[i].size(), within);
        std::vector<Vec3> cart;
        for (const Vec3& v : p.vertices[i]) cart.push_back(Frac_To_Cart(v));
        expect_closed_convex(cart, Convex_Hull(cart), 2 * within - 4, "centre " + std::to_string(i));
    }
}

TEST_F(KaleidonScene, AMoleculeBeyondTheBoxRangeKeepsTheStartBox) {
    std::ofstream("far.kvs") << "MOLECULE\nCELL 5 5 5 90 90 90\nATOM C1 C 0 0 0\nATOM C2 C 2e7 0 0\n";
    Read_Scene_File("far.kvs");
    EXPECT_FALSE(Scene_Module_Error);
    ASSERT_TRUE(Box_Limits);
    EXPECT_FLOAT_EQ((*Box_Limits)[1], 1.15f);
}

// A group whose symbol is no table symbol (an origin shifted by a/4, which the library names
// "P 21 21 2 (a-1/4,b,c)", longer than the 20 columns of SPACEG) is saved by its operators:
// the file reads back with the same operators and the atom with the same images.
TEST_F(KaleidonScene, AGroupInASettingOffTheTableIsSavedByItsOperators) {
    std::ofstream("shifted_in.kvs") << "CELL 6 7 8 90 90 90\nSYMM x,y,z\nSYMM -x+1/2,-y,z\nSYMM -x,y+1/2,-z\n"
                                       "SYMM x+1/2,-y+1/2,-z\nATOM C1 C 0.1 0.2 0.3\n";
    const auto operators = [] {
        std::set<std::string> out;
        const odx::Space_Group_Type& g = Scene_Group();
        for (int i = 0; i < g.Multip; ++i) out.insert(odx::Operator_To_Text(g.SymOp[std::size_t(i)]));
        return out;
    };
    Read_Scene_File("shifted_in.kvs");
    ASSERT_FALSE(Scene_Module_Error) << Scene_Module_Message;
    ASSERT_EQ(Scene_Group().Multip, 4);
    const std::set<std::string> given = operators();
    ASSERT_EQ(Scene_Atoms.size(), 1u);
    const std::vector<Vec3> images = Atom_Box_Images(Scene_Atoms[0]);
    Write_Scene_File("shifted.kvs", View_Quaternion);
    ASSERT_FALSE(Scene_Module_Error) << Scene_Module_Message;
    const auto lines = odx_test::lines_of(odx_test::file_text("shifted.kvs"));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("GENR ", 0) == 0; }), 4);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("SPACEG", 0) == 0; }), 0);
    Read_Scene_File("shifted.kvs");
    EXPECT_EQ(Scene_Group().Multip, 4);
    EXPECT_EQ(operators(), given);
    ASSERT_EQ(Scene_Atoms.size(), 1u);
    EXPECT_EQ(Atom_Box_Images(Scene_Atoms[0]), images);
    // A table symbol is still written as SPACEG, in its 20 columns.
    std::ofstream("table.kvs") << "SPACEG P 21 21 2\nATOM C1 C 0.1 0.2 0.3\n";
    Read_Scene_File("table.kvs");
    Write_Scene_File("table_out.kvs", View_Quaternion);
    const auto table = odx_test::lines_of(odx_test::file_text("table_out.kvs"));
    EXPECT_NE(std::find(table.begin(), table.end(), "SPACEG P 21 21 2           "), table.end());
    EXPECT_EQ(std::count_if(table.begin(), table.end(), [](const std::string& l) { return l.rfind("GENR", 0) == 0; }), 0);
}

// Files that cannot be read or written are named in the module's message, and a failed
// write leaves the old file whole.
TEST_F(KaleidonScene, FilesNotReadOrNotWrittenAreNamed) {
    Read_Scene_File("no_such_file.kvs");
    EXPECT_FALSE(Scene_Module_Error);  // the reader says nothing
    Write_Scene_File("no_such_folder/saved.kvs", View_Quaternion);
    EXPECT_TRUE(Scene_Module_Error);
    EXPECT_EQ(Scene_Module_Message, " Error opening the file no_such_folder/saved.kvs");
    // The message is cut to its 80 characters, however long the name.
    const std::string deep = "no_such_folder/" + std::string(70, 'd') + "/saved.kvs";
    Scene_Module_Error = false;
    Write_Scene_File(deep, View_Quaternion);
    EXPECT_TRUE(Scene_Module_Error);
    EXPECT_EQ(Scene_Module_Message, (" Error opening the file " + deep).substr(0, 80));
    EXPECT_EQ(Scene_Module_Message.size(), 80u);
}

// The cell's conversions of points and lattice translations, and the box's edges through a
// lattice point: a hexagonal cell (a = b = 3, c = 5, gamma 120) and the box -1 .. 2, 0 .. 1,
// -0.5 .. 0.5.
TEST_F(KaleidonScene, LatticeTranslationsAndBoxEdgesThroughALatticePoint) {
    Set_Cell({3, 3, 5}, {90, 90, 120});
    const Vec3 b = Lattice_To_Cart({0, 1, 0});
    EXPECT_NEAR(b[0], -1.5f, 1e-5f);
    EXPECT_NEAR(b[1], 3.0f * std::sqrt(3.0f) / 2.0f, 1e-5f);
    EXPECT_NEAR(b[2], 0.0f, 1e-5f);
    const Vec3 t = Lattice_To_Cart({1, -1, 2});
    EXPECT_NEAR(t[0], 4.5f, 1e-4f);
    EXPECT_NEAR(t[2], 10.0f, 1e-4f);
    const auto list = Frac_To_Cart_List({{0, 1, 0}, {1, -1, 2}});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], b);
    EXPECT_EQ(list[1], t);
    EXPECT_TRUE(Frac_To_Cart_List({}).empty());
    Set_Box_Limits(-1, 2, 0, 1, -0.5f, 0.5f);
    const auto e = Box_Edges_Through({1, 0, 0}, {1, 0, 1});
    const std::array<float, 18> want{-1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, -0.5f, 1, 0, 0.5f};
    EXPECT_EQ(e, want);
}

TEST(KaleidonQuaternions, RoutinesOfTheView) {
    const auto I = Quaternion_To_Matrix({1, 0, 0, 0});
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(I[std::size_t(i)], i % 5 == 0 ? 1.0f : 0.0f);
    const float c = std::cos(float(M_PI) / 4);
    const auto M = Quaternion_To_Matrix({c, 0, 0, c});  // 90 degrees about z: x into y
    EXPECT_NEAR(M[0], 0.0f, 1e-6);
    EXPECT_NEAR(M[1], 1.0f, 1e-6);
    float angle = 1;
    Vec3 axis{1, 1, 1};
    Axis_Angle_From_Quaternion({1, 0, 0, 0}, angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, (Vec3{0, 0, 0}));
    EXPECT_EQ(Quaternion_From_Axis_Angle(90, {0, 0, 0}), (Quaternion{1, 0, 0, 0}));
    const Vec3 r = Rotate_By_Quaternion(Quaternion_From_Axis_Angle(90, {0, 0, 1}), {1, 0, 0});
    EXPECT_NEAR(r[1], 1.0f, 1e-6);
    // A drag from the centre to the right edge: about 159.1 degrees about the vertical axis.
    const Quaternion q = Trackball_Rotation(Trackball_Point(200, 100, 400, 200), Trackball_Point(400, 100, 400, 200));
    Axis_Angle_From_Quaternion(q, angle, axis);
    EXPECT_NEAR(angle, 159.1, 0.05);
    EXPECT_NEAR(axis[1], 1.0f, 1e-5);
    EXPECT_EQ(Trackball_Rotation({0, 0, 1}, {0, 0, 1}), (Quaternion{1, 0, 0, 0}));
    // A drag from beyond the left edge to beyond the right at mid height: points clamped
    // to opposite ends of the rim span no plane, and the view is left as it was, not
    // turned into no number.
    const Vec3 left = Trackball_Point(-30, 100, 400, 200), right = Trackball_Point(460, 100, 400, 200);
    EXPECT_EQ(left, (Vec3{-1, 0, 0}));
    EXPECT_EQ(right, (Vec3{1, 0, 0}));
    EXPECT_EQ(Trackball_Rotation(left, right), (Quaternion{1, 0, 0, 0}));
    // Spherical angles.
    EXPECT_EQ(Cartesian_To_Spherical({0, 0, 1}), (Vec3{1, 0, 90}));
    EXPECT_EQ(Cartesian_To_Spherical({0, 0, 0}), (Vec3{0, 0, 90}));
    const Vec3 s = Cartesian_To_Spherical({0, -2, 0});
    EXPECT_NEAR(s[1], -90.0f, 1e-4);
    EXPECT_NEAR(s[2], 0.0f, 1e-4);
    EXPECT_NEAR(Cartesian_To_Spherical({0, 0, -3})[2], -90.0f, 1e-4);
}

// The shape setters keep their limits: quality 6 to 60, a head not thinner than the shaft,
// an arrow length of 5 to 95 per cent; a drag lowers the subdivisions and the release
// brings the user's back.
TEST(KaleidonShapes, TheSettersKeepTheirLimitsAndADragKeepsTheUsersQuality) {
    const Shape_Primitives_Type saved = Shape_Primitives;
    Shape_Primitives = Shape_Primitives_Type{};  // no lists built: nothing to compile
    Shape_Primitives_Type& s = Shape_Primitives;
    for (int q : {5, 61}) {
        Set_Graphic_Quality(q);
        EXPECT_EQ(s.sphere_slices, 20) << q;
    }
    Lower_Shape_Quality();
    EXPECT_EQ(s.sphere_slices, 6);
    EXPECT_EQ(s.cylinder_slices, 2);
    EXPECT_EQ(s.cylinder_stacks, 1);
    EXPECT_EQ(s.arrow_slices, 6);
    Restore_Shape_Quality();
    EXPECT_EQ(s.sphere_slices, 20);
    EXPECT_EQ(s.cylinder_slices, 20);
    EXPECT_EQ(s.arrow_slices, 20);
    Set_Graphic_Quality(6);
    Lower_Shape_Quality();
    Restore_Shape_Quality();
    EXPECT_EQ(s.sphere_slices, 6) << "the user's quality after the release";
    EXPECT_EQ(s.cylinder_slices, 6);
    Set_Moment_Head_Radius(6);
    EXPECT_DOUBLE_EQ(s.head_radius, 0.27) << "a head thinner than the shaft";
    Set_Moment_Head_Radius(7);
    EXPECT_DOUBLE_EQ(s.head_radius, 0.07);
    Set_Moment_Shaft_Radius(4);
    EXPECT_DOUBLE_EQ(s.shaft_radius, 0.07);
    Set_Moment_Arrow_Length(30);
    EXPECT_DOUBLE_EQ(s.shaft_fraction, 0.7);
    for (int v : {4, 96}) {
        Set_Moment_Arrow_Length(v);
        EXPECT_DOUBLE_EQ(s.shaft_fraction, 0.7) << v;
    }
    Set_Moment_Arrow_Length(95);
    EXPECT_DOUBLE_EQ(s.shaft_fraction, 0.05);
    Shape_Primitives = saved;
}

// Without a cell the points are their own Cartesian coordinates and the start box, -0.15 to
// 1.15 on each axis, is 1.3 wide; its limits are inside it.
TEST(KaleidonBox, TheStartBoxWithoutACellHoldsItsLimits) {
    const auto cell = Scene_Cell;
    const auto box = Box_Limits;
    Scene_Cell.reset();
    Box_Limits.reset();
    EXPECT_TRUE(Point_In_Box({1.15f, -0.15f, 0.5f}));
    EXPECT_FALSE(Point_In_Box({1.1501f, 0.5f, 0.5f}));
    EXPECT_FALSE(Point_In_Box({0.5f, 0.5f, -0.1501f}));
    EXPECT_NEAR(Box_Size, 1.3, 1e-6);
    EXPECT_EQ(Frac_To_Cart({0.25f, -2.0f, 7.0f}), (Vec3{0.25f, -2.0f, 7.0f}));
    EXPECT_NEAR(Box_Centre[0], 0.5f, 1e-6);
    Set_Box_Limits(-1.5f, 1.5f, 0.2f, 0.8f, 0, 1);
    EXPECT_TRUE(Box_Changed);
    EXPECT_EQ(Translation_Range(0), (std::array<int, 2>{-2, 2}));
    EXPECT_EQ(Translation_Range(1), (std::array<int, 2>{-1, 1}));
    Box_Changed = false;
    Scene_Cell = cell;
    Box_Limits = box;
}

// The viewport is a square as large as the longer side of the field, centred on the
// shorter and moved with the pan; the view volume is the zoomed box size on both axes.
TEST(KaleidonViewport, ASquareOfTheLongerSideCentredOnTheShorter) {
    const struct {
        int w, h, pan_x, pan_y;
        std::array<int, 4> viewport;
    } cases[] = {
        {800, 400, 0, 0, {0, -200, 800, 800}},
        {400, 800, 0, 0, {-200, 0, 800, 800}},
        {500, 500, 0, 0, {0, 0, 500, 500}},
        {1184, 703, 0, 0, {0, -240, 1184, 1184}},
        {703, 1184, 0, 0, {-240, 0, 1184, 1184}},
        {800, 400, -30, 12, {-30, -188, 800, 800}},
    };
    const float zoom = Zoom_Factor;
    const double size = Box_Size;
    Zoom_Factor = 0.5f;
    Box_Size = 20.0;
    for (const auto& c : cases) {
        View_Width = c.w;
        View_Height = c.h;
        Pan_Offset = {c.pan_x, c.pan_y};
        EXPECT_EQ(Scene_Viewport(), c.viewport) << c.w << " x " << c.h;
        const auto e = Scene_View_Half_Extents();
        EXPECT_NEAR(e[0], 10.0, 1e-9) << c.w << " x " << c.h;
        EXPECT_NEAR(e[1], 10.0, 1e-9) << c.w << " x " << c.h;
        // The centre of the box at the centre of the window (without a pan), within the
        // pixel of an odd difference of the sides.
        if (c.pan_x == 0 && c.pan_y == 0) {
            EXPECT_LE(std::abs(2 * c.viewport[0] + c.viewport[2] - c.w), 1);
            EXPECT_LE(std::abs(2 * c.viewport[1] + c.viewport[3] - c.h), 1);
        }
    }
    Pan_Offset = {0, 0};
    Zoom_Factor = zoom;
    Box_Size = size;
}

TEST(KaleidonElements, ColoursAndRadiiByExactSymbol) {
    EXPECT_EQ(Element_Colour("Ne"), (Colour{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(Element_Radius("NE"), 0.38f);
    EXPECT_FLOAT_EQ(Element_Radius("Ar"), 0.71f);
    EXPECT_EQ(Element_Colour("X "), (Colour{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(Element_Radius("X "), 1.0f);
    EXPECT_EQ(Element_Colour("FE"), Element_Colour("Fe"));
    EXPECT_EQ(Element_Colour("fe"), (Colour{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(Element_Colour("Fe"), (Colour{0.62f, 0.31f, 0.01f, 1.0f}));
    EXPECT_FLOAT_EQ(Element_Radius("Au"), 1.0f);
    EXPECT_EQ(Element_Colour("Au"), (Colour{0.55f, 0.45f, 0.59f, 1.0f}));
    EXPECT_FLOAT_EQ(Element_Radius("O "), 1.26f);
    EXPECT_FLOAT_EQ(Element_Radius("O"), 1.26f);
    EXPECT_FLOAT_EQ(Element_Radius(" O"), 1.0f);
}

// The table itself compares the two characters of the symbol exactly: a charge in them, a
// lower-case first letter or a leading blank take the default grey and 1.0.
TEST(KaleidonElements, TheTableTakesNoSpecies) {
    const Colour grey{0.5f, 0.5f, 0.5f, 1.0f};
    for (const char* s : {"O2", "O2-", "C4+", "fe", " O", "H1", "X "}) {
        EXPECT_EQ(Element_Colour(s), grey) << s;
        EXPECT_FLOAT_EQ(Element_Radius(s), 1.0f) << s;
    }
    EXPECT_FLOAT_EQ(Element_Radius("Ti"), 0.74f);
    EXPECT_FLOAT_EQ(Element_Radius("TI"), 0.74f);
    EXPECT_FLOAT_EQ(Element_Radius("O"), 1.26f);
}

TEST(KaleidonHull, TetrahedraCubesAndDegenerateSets) {
    const Hull_Result t = Convex_Hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    EXPECT_FALSE(t.error);
    EXPECT_EQ(t.faces.size(), 4u);
    EXPECT_EQ(t.edges.size(), 6u);
    std::vector<Vec3> cube;
    for (int i = 0; i < 8; ++i) cube.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    cube.push_back({1, 1, 1});  // a repeated vertex is dropped
    const Hull_Result c = Convex_Hull(cube);
    EXPECT_EQ(c.faces.size(), 12u);
    EXPECT_EQ(c.edges.size(), 12u);  // the face diagonals are not drawn
    // Every face turns outwards: the centre lies behind it.
    for (const auto& f : c.faces) {
        const Vec3 &a = cube[std::size_t(f[0])], &b = cube[std::size_t(f[1])], &d = cube[std::size_t(f[2])];
        const Vec3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{d[0] - b[0], d[1] - b[1], d[2] - b[2]};
        const Vec3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        EXPECT_GT(Dot_Product(n, {a[0] - 0.5f, a[1] - 0.5f, a[2] - 0.5f}), 0.0f);
    }
    EXPECT_EQ(Convex_Hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).message, " At least 4 points are required for 3D convex Hull");
    EXPECT_EQ(Convex_Hull({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}).message, "All points are colinear.");
    const Hull_Result flat = Convex_Hull({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    EXPECT_EQ(flat.message, "The Hull is coplanar.");
    EXPECT_EQ(flat.faces.size(), 2u);
}

// The faces and edges come in the order of their rings: the seed's twin first, then the cone
// faces of the horizon edges in edge order; the edges with the seed's three (their end
// points rewritten by the twin) before the cone edges.
TEST(KaleidonHull, FacesAndEdgesInTheOrderOfTheirRings) {
    const Hull_Result t = Convex_Hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    EXPECT_FALSE(t.error);
    EXPECT_EQ(t.message, "No error in chull3D");
    const std::vector<std::array<int, 3>> faces{{2, 1, 0}, {2, 0, 3}, {0, 1, 3}, {1, 2, 3}};
    const std::vector<std::array<int, 2>> edges{{0, 2}, {1, 0}, {2, 1}, {0, 3}, {2, 3}, {1, 3}};
    EXPECT_EQ(t.faces, faces);
    EXPECT_EQ(t.edges, edges);
    // The fourth point off the seed's plane is inserted first: here the last of five.
    const Hull_Result p = Convex_Hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}});
    EXPECT_FALSE(p.error);
    EXPECT_EQ(p.faces.size(), 6u);
    EXPECT_EQ(p.faces.front(), (std::array<int, 3>{2, 1, 0}));
}

// Sets that break a hull without tolerances: a grid whose every face is covered by
// coplanar points, repeats and near-repeats, points off by rounding, points that are not
// numbers, and hundreds of points. Each gives a closed convex hull of the set.
TEST(KaleidonHull, DegenerateSetsGiveClosedConvexHulls) {
    const float nan = std::nanf("");
    std::vector<std::pair<std::string, std::vector<Vec3>>> sets;
    std::vector<Vec3> grid;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) grid.push_back({0.1f * float(i), 0.1f * float(j), 0.1f * float(k)});
    sets.push_back({"grid of 0.1 A", grid});
    std::vector<Vec3> repeats;
    for (int r = 0; r < 5; ++r)
        for (const Vec3& p : std::vector<Vec3>{{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}})
            repeats.push_back({p[0] + 1e-5f * float(r), p[1] - 1e-5f * float(r), p[2]});
    sets.push_back({"octahedron five times, off by rounding", repeats});
    std::vector<Vec3> with_nan = repeats;
    with_nan.insert(with_nan.begin() + 3, Vec3{nan, 0, 0});
    with_nan.push_back({0, std::numeric_limits<float>::infinity(), 0});
    sets.push_back({"octahedron with points that are no numbers", with_nan});
    std::vector<Vec3> cloud;
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j)
            for (int k = -2; k <= 2; ++k) cloud.push_back({0.73f * float(i), 0.67f * float(j), 0.1f * float(k * k)});
    sets.push_back({"405 lattice points", cloud});
    // Every point of a sphere is a vertex, however many there are.
    std::vector<Vec3> sphere;
    const std::size_t n_sphere = 1500;
    for (std::size_t i = 0; i < n_sphere; ++i) {
        const double z = 1.0 - (2.0 * double(i) + 1.0) / double(n_sphere), r = std::sqrt(1.0 - z * z);
        const double phi = 2.39996322972865332 * double(i);
        sphere.push_back({float(10 * r * std::cos(phi)), float(10 * r * std::sin(phi)), float(10 * z)});
    }
    sets.push_back({"1500 points of a sphere", sphere});
    for (const auto& [what, points] : sets) {
        const Hull_Result h = Convex_Hull(points);
        EXPECT_FALSE(h.error) << what << ": " << h.message;
        expect_closed_convex(points, h, 2 * points.size() - 4, what);
    }
    EXPECT_EQ(Convex_Hull(sphere).faces.size(), 2 * n_sphere - 4);
    // The octahedron's repeats are one vertex each: eight faces, twelve edges.
    const Hull_Result o = Convex_Hull(repeats);
    EXPECT_EQ(o.faces.size(), 8u);
    EXPECT_EQ(o.edges.size(), 12u);
    EXPECT_EQ(Convex_Hull(with_nan).faces.size(), 8u);
}

TEST(KaleidonCommandLine, QuotesAndExtensions) {
    EXPECT_EQ(Command_Line_File("lamno3"), "lamno3.kvs");
    EXPECT_EQ(Command_Line_File("a.KVS"), "a.KVS");
    EXPECT_EQ(Command_Line_File("b.cfl"), "b.cfl");
    EXPECT_EQ(Command_Line_File("\"my file.kvs\""), "my file.kvs");
    EXPECT_EQ(Command_Line_File("x.cfl.bak"), "x.cfl.bak");
    // Any other extension is followed by .kvs.
    EXPECT_EQ(Command_Line_File("lamno3.cif"), "lamno3.cif.kvs");
    EXPECT_EQ(Command_Line_File("LAMNO3.CIF"), "LAMNO3.CIF.kvs");
}

}  // namespace
}  // namespace kaleidon
