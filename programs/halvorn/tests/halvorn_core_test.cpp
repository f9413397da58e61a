// Halvorn's crystallography against cctbx and numpy expectations (tests/data, written by
// tools/halvorn_oracle): the nodes of a layer and of the whole lattice, the structure
// factors behind the spots, the electron-diffraction planes, their spots and the cell
// search, and the diffractometer geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "cell/lattice_searches.h"
#include "cell/niggli_reduction.h"
#include "gui/core/kit_model.h"
#include "gui/kit.h"
#include "halvorn/halvorn_core.h"
#include "halvorn/halvorn_views.h"
#include "reflections/reflection_records.h"

namespace {

namespace fs = std::filesystem;
using namespace halvorn;

// Drives the routines through their global state and compares what they leave there with reference
// numbers read from files, closed-form values or message text. A typical test resets that state,
// fills the input record or feeds a small text, calls a routine and then reads the global node,
// point or plane lists. The lists, the message journal and the current directory belong to the
// whole process. A test that counts message boxes therefore clears the journal first, and one that
// reads an input file by its bare name steps into a directory of its own and back out. Console
// text is checked by capturing standard output around the calls.
const fs::path data_dir = HALVORN_DATA;

// One line of the reference file. The kind ("layer" or "lattice") tells which test uses the line;
// then come the indices, the position, and the spacing that the lattice test compares with the S
// of a node.
struct Node_Expectation {
    std::string kind;
    Vec3i hkl{};
    Vec3 p{};
    float d = 0;
};

// Reads the file afresh on each call and returns both kinds mixed, so the callers filter by kind.
// A file that cannot be opened gives an empty list, which the callers notice because they compare
// the number of lines used with the number of nodes generated.
std::vector<Node_Expectation> expected_nodes() {
    std::ifstream in(data_dir / "layer_nodes_cctbx.txt");
    std::vector<Node_Expectation> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        // Built anew for each line, so a line cut short leaves its last fields at zero instead of
        // at the values of the line before.
        Node_Expectation e;
        s >> e.kind >> e.hkl[0] >> e.hkl[1] >> e.hkl[2] >> e.p[0] >> e.p[1] >> e.p[2] >> e.d;
        out.push_back(e);
    }
    return out;
}

// Leaves one cell in the input record, with lengths in angstroms and angles in degrees. The reset
// comes first; done afterwards, it would act on the cell just defined.
void set_cell(const Vec3& lengths, const Vec3& angles) {
    Reset_Program_State();
    Visualiser_Input.Cell_Count = 1;
    odx::Define_Cell(lengths, angles, Visualiser_Input.Cells[0]);
}

#if defined(__SSE__)
// The visualiser's run time flushes underflowing results to zero instead of keeping them as
// subnormal numbers.
TEST(HalvornStartUp, UnderflowsFlushToZeroOnceTheRunTimeIsInitialised) {
    // The volatile operands make both products happen at run time, under the control register in
    // force at that moment, instead of being folded by the compiler. 1e-30 times 1e-15 is 1e-45,
    // far below the smallest normal float (about 1.18e-38), and rounds to the smallest subnormal
    // one, about 1.4e-45.
    volatile float tiny = 1.0e-30f, small = 1.0e-15f;
    const unsigned saved = _mm_getcsr();
    const float before = tiny * small;
    halvorn::Initialise_Run_Time();
    const float after = tiny * small;
    // Restored before the expectations, because the first of them compares a subnormal number with
    // zero, and a mode that also reads subnormal operands as zero would make the two equal. It
    // also keeps the setting from leaking into later tests of the same process.
    _mm_setcsr(saved);
    EXPECT_GT(before, 0.0f) << "a subnormal product without the setting";
    EXPECT_EQ(after, 0.0f);
}
#endif

// The layer is spanned by a* and b*. Nodes are matched by their indices, so the order of
// generation does not matter. Finding every expected node and then equal counts shows that the two
// sets are the same, without extra or repeated nodes.
TEST(HalvornLattice, LayerNodesEqualTheReciprocalMetricPositionsOfCctbx) {
    set_cell({5.1f, 6.3f, 7.2f}, {83.0f, 97.0f, 104.0f});
    const int n = Generate_Plane_Reflections({1, 0, 0}, {0, 1, 0}, 1.0f);
    std::map<Vec3i, Vec3> got;
    // Node i has its indices in Lattice_Nodes and its position in Node_Coords; the two lists run
    // in parallel.
    for (int i = 0; i < n; ++i) got[Lattice_Nodes.Reflections[static_cast<std::size_t>(i)].Hkl] = Node_Coords[static_cast<std::size_t>(i)];
    int layer = 0;
    float worst = 0.0f;
    for (const auto& e : expected_nodes()) {
        if (e.kind != "layer") continue;
        ++layer;
        // Checked before the lookup below, since operator[] of a map would quietly insert a zero
        // position for an index that was not generated.
        ASSERT_TRUE(got.count(e.hkl)) << e.hkl[0] << " " << e.hkl[1] << " " << e.hkl[2];
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(got[e.hkl][k] - e.p[k]));
    }
    EXPECT_EQ(layer, n) << "the layer holds exactly the nodes with d >= d_min";
    EXPECT_LT(worst, 1e-5f);
    // An empty layer on both sides would satisfy the two checks above, so a minimum number of
    // nodes is asked for as well.
    EXPECT_GT(layer, 30);
}

// A plane or a lattice of more nodes than an int counts is refused with a message before
// anything is allocated, and the node lists keep what they held; large boxes below that
// (millions of nodes) are built.
TEST(HalvornLattice, APlaneOrALatticeOfTooManyNodesIsRefused) {
    // The plane and the lattice have separate expectations because the third index multiplies the
    // count: a plane may fit an int where the lattice around it does not.
    struct Case {
        Vec3 lengths;
        float d_min;
        bool plane_refused, lattice_refused;
    };
    // With right angles an index runs from -(n + 1) to n + 1, where n = length / d_min. An edge of
    // 50 at 0.5 gives n = 100 and 203 values; an edge of 5 at 0.005 gives n = 1000 and 2003
    // values. In the fourth case the plane has 2003 x 2403, about 4.8 million nodes, but 2803
    // layers of it make about 13 billion, beyond an int.
    const Case cases[] = {
        {{90000.0f, 90000.0f, 5.0f}, 1.0f, true, true},  // 180003 x 180003 plane nodes
        {{3.0e9f, 0.001f, 0.001f}, 1.0f, true, true},    // a needle: the index along a* beyond int
        {{50.0f, 50.0f, 50.0f}, 0.5f, false, false},     // 203^3, about 8.4 million lattice nodes
        {{5.0f, 6.0f, 7.0f}, 0.005f, false, true},       // 2003 x 2403 in the plane, x 2803 in space
        {{5.0f, 6.0f, 7.0f}, 0.5f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengths[0]);
        // Lists of an earlier plane, to be kept by a refusal.
        set_cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f});
        const int before = Generate_Plane_Reflections({1, 0, 0}, {0, 1, 0}, 1.0f);
        const std::size_t rows = Node_Coords.size();
        ASSERT_GT(before, 10);
        // The cell is replaced without a reset, so the lists of the small plane are still in place
        // when the next call is refused.
        odx::Define_Cell(c.lengths, {90.0f, 90.0f, 90.0f}, Visualiser_Input.Cells[0]);
        gui::clear_journal();
        // Set by hand so that the status read after the call is the one this call left: a refusal
        // writes -1, a success keeps the 0.
        Visualiser_Input.Read_Status = 0;
        const int n = Generate_Plane_Reflections({1, 0, 0}, {0, 1, 0}, c.d_min);
        EXPECT_EQ(Visualiser_Input.Read_Status, c.plane_refused ? -1 : 0);
        const auto boxes = gui::journal_calls("WMessageBox");
        if (c.plane_refused) {
            // A refusal returns the number of nodes still held, not zero or an error code. The
            // return value alone therefore cannot tell a refusal from a success; Read_Status and
            // the message do.
            EXPECT_EQ(n, before);
            EXPECT_EQ(Lattice_Nodes.Num_Reflections, before);
            EXPECT_EQ(Node_Coords.size(), rows);
            // An assertion rather than an expectation, because the next lines index the first box.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].line().find("The plane of the view holds about "), std::string::npos) << boxes[0].line();
            EXPECT_NE(boxes[0].line().find(" nodes within d_min, more than 2147483647"), std::string::npos);
        } else {
            EXPECT_GT(n, 100);
            EXPECT_TRUE(boxes.empty());
        }
        // What a refused lattice has to leave alone: the small plane if the plane above was
        // refused too, otherwise the plane just built.
        const int plane = Lattice_Nodes.Num_Reflections;
        gui::clear_journal();
        Visualiser_Input.Read_Status = 0;
        // The lattice call takes its limit from the input record, whereas the plane call gets it
        // as an argument.
        Visualiser_Input.D_Min = c.d_min;
        Generate_Lattice_Nodes();
        EXPECT_EQ(Visualiser_Input.Read_Status, c.lattice_refused ? -1 : 0);
        EXPECT_EQ(gui::journal_calls("WMessageBox").size(), c.lattice_refused ? 1u : 0u);
        if (c.lattice_refused) {
            EXPECT_EQ(Lattice_Nodes.Num_Reflections, plane);
            EXPECT_NE(gui::journal_calls("WMessageBox").at(0).line().find("The reciprocal lattice holds about "),
                      std::string::npos);
        } else {
            EXPECT_GT(Lattice_Nodes.Num_Reflections, 100);
        }
    }
    set_cell({90000.0f, 90000.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
    gui::clear_journal();
    Generate_Plane_Reflections({1, 0, 0}, {0, 1, 0}, 1.0f);
    // 180003 x 180003 is 32401080009. The full number in the message shows that the estimate is
    // formed in a type wider than 32 bits, where the product would have wrapped.
    EXPECT_NE(gui::journal_calls("WMessageBox").at(0).line().find("about 32401080009 nodes"), std::string::npos);
}

// A resolution limit of zero, or one that is no number, gives no box of nodes: a message,
// the read fails, and the lists keep what they held.
TEST(HalvornLattice, AResolutionWithoutABoxOfNodesIsTold) {
    // A NaN compares false with everything, so a plain test for d_min <= 0 lets it through. Both
    // values must still end in the same message.
    for (const float d_min : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(d_min);
        set_cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f});
        const int before = Generate_Plane_Reflections({1, 0, 0}, {0, 1, 0}, 1.0f);
        ASSERT_GT(before, 10);
        gui::clear_journal();
        Visualiser_Input.Read_Status = 0;
        EXPECT_EQ(Generate_Plane_Reflections({1, 0, 0}, {0, 1, 0}, d_min), before);
        EXPECT_EQ(Visualiser_Input.Read_Status, -1);
        auto boxes = gui::journal_calls("WMessageBox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].line().find("Number of estimated reflections was zero!"), std::string::npos);
        // Journal and status are cleared again, so that the lattice call has to produce its own
        // message and its own -1 rather than inherit those of the plane call.
        gui::clear_journal();
        Visualiser_Input.Read_Status = 0;
        Visualiser_Input.D_Min = d_min;
        Generate_Lattice_Nodes();
        EXPECT_EQ(Visualiser_Input.Read_Status, -1);
        EXPECT_EQ(Lattice_Nodes.Num_Reflections, before);
        boxes = gui::journal_calls("WMessageBox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].line().find("Number of estimated reflections was zero!"), std::string::npos);
    }
}

// The same comparison for the whole sphere of nodes, now with the spacings. The cell is triclinic,
// with no right angle, so an error in any off-diagonal term of the reciprocal metric would move
// nodes.
TEST(HalvornLattice, LatticeNodesEqualCctbxPositionsAndSpacings) {
    set_cell({5.1f, 6.3f, 7.2f}, {83.0f, 97.0f, 104.0f});
    Visualiser_Input.D_Min = 1.0f;
    Generate_Lattice_Nodes();
    std::map<Vec3i, int> index;
    // Maps indices to the place in the list, because both the position and the spacing of a node
    // are needed later.
    for (int i = 0; i < Lattice_Nodes.Num_Reflections; ++i) index[Lattice_Nodes.Reflections[static_cast<std::size_t>(i)].Hkl] = i;
    int count = 0;
    float worst = 0.0f, worst_d = 0.0f;
    for (const auto& e : expected_nodes()) {
        if (e.kind != "lattice") continue;
        ++count;
        ASSERT_TRUE(index.count(e.hkl));
        const int i = index[e.hkl];
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(Node_Coords[static_cast<std::size_t>(i)][k] - e.p[k]));
        // The deviation of the spacing is taken relative to its size, as the spacings run from the
        // limit of 1 up to several angstroms; positions are compared absolutely.
        worst_d = std::max(worst_d, std::fabs(Lattice_Nodes.Reflections[static_cast<std::size_t>(i)].S - e.d) / e.d);
    }
    // Together with the lookups in the loop, equal counts exclude nodes that the reference does
    // not have.
    EXPECT_EQ(count, Lattice_Nodes.Num_Reflections);
    EXPECT_LT(worst, 1e-5f);
    EXPECT_LT(worst_d, 1e-5f);
}

// The matrix turns indices into positions in the frame of the view: the first vector along x, the
// second in the xy plane, the third axis along z. A cubic cell of 5 gives reciprocal axes of 1/5 =
// 0.2, so for a* and b* the matrix is 0.2 times the unit matrix.
TEST(HalvornLattice, PlaneOrientationMatrixOfACubicCellAndTheReversedThirdVector) {
    set_cell({5, 5, 5}, {90, 90, 90});
    Mat3 b{};
    Plane_Orientation_Matrix({1, 0, 0}, {0, 1, 0}, Visualiser_Input.Cells[0], b);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(b[i][j], i == j ? 0.2f : 0.0f, 1e-6f);
    EXPECT_NEAR(Spot_Size, 0.14f, 1e-6f);
    // h1 = a*, h2 = c*: the third vector is b* with its sign reversed, and h2 lies along +y.
    Plane_Orientation_Matrix({1, 0, 0}, {0, 0, 1}, Visualiser_Input.Cells[0], b);
    // Multiplying by a unit index shows where that reciprocal axis goes. The frame stays
    // right-handed, and a* x c* points along -b*, so c* lands on +y and the index (0, -1, 0) on
    // +z.
    const Vec3 c = mat_vec(b, {0, 0, 1});
    EXPECT_NEAR(c[1], 0.2f, 1e-6f);
    const Vec3 w = mat_vec(b, {0, -1, 0});
    EXPECT_NEAR(w[2], 0.2f, 1e-6f) << "the reversed b* points along +z";
}

// Three reflections are enough to fix the ranges. The expected layers are zero where the range
// contains it and the lower end otherwise: h runs from -3 to 5 and gives 0, k from 1 to 3 gives 1,
// l from 2 to 4 gives 2.
TEST(HalvornLattice, IndexRangesAndLayersFollowTheReflections) {
    Reset_Program_State();
    auto& r = Visualiser_Input.Reflections;
    odx::Allocate_Reflection_List(r, 3);
    r.Num_Reflections = 3;
    r.Reflections[0].Hkl = {-3, 1, 2};
    r.Reflections[1].Hkl = {5, 2, 4};
    r.Reflections[2].Hkl = {0, 3, 2};
    Set_Index_Ranges();
    EXPECT_EQ(Index_Range[0], (std::array<int, 2>{-3, 5}));
    EXPECT_EQ(Layer_Index, (Vec3i{0, 1, 2}));
}

// CaTiO3 in Pnma for neutrons: the structure factors that size and colour the spots.
TEST(HalvornInput, StructureFactorsOfTheGeneratedListRankAsCctbxNeutronIntensities) {
    const fs::path dir = fs::temp_directory_path() / "halvorn_core_catio3";
    fs::create_directories(dir);
    std::ofstream(dir / "catio3.cfl") << "TITLE CaTiO3 perovskite\n"
                                          "CELL 5.4405 7.6436 5.3812 90.0 90.0 90.0\n"
                                          "SPGR  P n m a\n"
                                          "Atom   Ca1    Ca     0.0065  0.25    0.9935  0.55  0.5\n"
                                          "Atom   Ti1    Ti     0.0     0.0     0.5     0.32  0.5\n"
                                          "Atom   O1     O      0.5711  0.25    0.0707  0.60  0.5\n"
                                          "Atom   O2     O      0.2897  0.0373  0.7108  0.65  1.0\n"
                                          "RADIATION neutrons\n"
                                          "D_MIN 1.5\n";
    Reset_Program_State();
    const fs::path here = fs::current_path();
    // The input is named without a path, so the reading has to happen inside the directory. The
    // old one is restored before the first assertion, because an assertion that fails leaves the
    // test at once and later tests would run in the wrong place.
    fs::current_path(dir);
    Input_File_Name = "catio3.cfl";
    Read_Input_Cfl();
    fs::current_path(here);
    ASSERT_EQ(Visualiser_Input.Read_Status, 0);
    EXPECT_EQ(Visualiser_Input.Scattering_Mode, "NUC");
    std::map<Vec3i, double> cctbx;
    std::ifstream in(data_dir / "catio3_neutron_f2.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Vec3i h{};
        double f2 = 0;
        s >> h[0] >> h[1] >> h[2] >> f2;
        cctbx[h] = f2;
    }
    const int n = Reflection_Count();
    ASSERT_GT(n, 100);
    std::vector<double> ours, theirs;
    for (int i = 0; i < n; ++i) {
        const auto& r = Visualiser_Input.Reflections.Reflections[static_cast<std::size_t>(i)];
        // Each generated reflection must be in the reference table; the table may hold more. The
        // assertion also keeps the lookup below from inserting a zero intensity.
        ASSERT_TRUE(cctbx.count(r.Hkl)) << r.Hkl[0] << " " << r.Hkl[1] << " " << r.Hkl[2];
        // Fc is an amplitude and the reference an intensity, so it is squared, in double
        // precision.
        ours.push_back(double(r.Fc) * r.Fc);
        theirs.push_back(cctbx[r.Hkl]);
    }
    // One scale between the two (lengths in other units), the same order of every pair that
    // cctbx tells apart by more than a per cent.
    double scale = 0, weight = 0;
    // Least-squares scale: the k that minimises the sum of (k ours - theirs)^2 is sum(ours theirs)
    // / sum(ours^2), formed by the division after the loop. With ours 1, 2 and theirs 3, 6 this is
    // 15 / 5 = 3.
    for (std::size_t i = 0; i < ours.size(); ++i) {
        scale += ours[i] * theirs[i];
        weight += ours[i] * ours[i];
    }
    scale /= weight;
    int disagree = 0, pairs = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        // One per cent of the reference plus a small absolute part, without which a reflection of
        // zero intensity would have to match exactly. A reference of 100 allows 1 + 0.101 = 1.101,
        // a reference of 0 allows 0.001.
        EXPECT_NEAR(ours[i] * scale, theirs[i], 0.01 * theirs[i] + 1e-3 * (1 + theirs[i])) << i;
        for (std::size_t j = i + 1; j < ours.size(); ++j) {
            // Pairs within one per cent of the stronger one are left out, as rounding could swap
            // them: 100 and 99.5 are skipped, 100 and 98 are compared. Two zeros are skipped too,
            // since the comparison includes equality.
            if (std::fabs(theirs[i] - theirs[j]) <= 0.01 * std::max(theirs[i], theirs[j])) continue;
            ++pairs;
            if ((theirs[i] < theirs[j]) != (ours[i] < ours[j])) ++disagree;
        }
    }
    // More than 100 reflections make at least 5050 pairs, so this shows that the skipping above
    // did not empty the comparison.
    EXPECT_GT(pairs, 1000);
    EXPECT_EQ(disagree, 0);
    fs::remove_all(dir);
}

// ---- Electron-diffraction planes file ----

void read_planes(const std::string& text) {
    // The text goes through the same stream reader as a file. Its results are global: the planes
    // in sorted order, their count, their titles and the settings.
    std::istringstream in(text);
    Read_ED_Planes_File(in);
}

TEST(HalvornEDFile, NetTypesRunningAnglesAndTheEndOfABlock) {
    // Back to the defaults first, so that no camera constant or tolerance left by an earlier test
    // takes part in this reading.
    ED_Settings = ED_Settings_Type{};
    read_planes("reciprocal_bases\n"
                "0.3 0.4 80.0\n"
                "0.5 0.6 70.0 30.0\n"
                "0.7 0.8 60.0\n"
                "1.0 1.0 0.0 0.0 C\n"
                "\n"
                "0.9 0.9 90 0\n");
    ASSERT_EQ(ED_Plane_Count, 4) << "a blank line ends the block";
    // Sorted by the first length: 0.3, 0.5, 0.7, then the C net (2.0).
    EXPECT_FLOAT_EQ(ED_Planes[0].Reference_Angle, 0.0f);
    EXPECT_FLOAT_EQ(ED_Planes[1].Reference_Angle, 30.0f);
    // The line gave no reference angle, and the reader filled in 40, as it filled in 0 for the
    // first plane; the 30 between them was read from the file.
    EXPECT_FLOAT_EQ(ED_Planes[2].Reference_Angle, 40.0f);
    // In a centred net only the nodes with h + k even are present, so the 1 x 1 net has the
    // primitive vectors (2, 0) and (1, 1): lengths 2 and 1.41421, 45 degrees apart. The angle
    // written as 0 counts as a right angle here, and the stored letter becomes P because the
    // stored vectors are already primitive.
    EXPECT_FLOAT_EQ(ED_Planes[3].U1_Length, 2.0f);
    EXPECT_NEAR(ED_Planes[3].U2_Length, 1.41421f, 1e-4f);
    EXPECT_NEAR(ED_Planes[3].Basis_Angle, 45.0f, 1e-4f);
    EXPECT_EQ(ED_Planes[3].Centring, 'P');
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ED_Planes[static_cast<std::size_t>(i)].Active, 1);
    // A plane without a text after an exclamation mark gets a numbered title; the number is that
    // of the input line, counted from 1.
    EXPECT_EQ(ED_Plane_Titles[0], " Input plane number:   1");
}

// The plane record: four reals, two index triplets, the net letter, the logical as an int
// and the two spot numbers, 56 bytes.
TEST(HalvornEDFile, ThePlaneRecordHoldsItsLogicalAsAnInt) {
    static_assert(std::is_same_v<decltype(ED_Plane::Active), int>);
    // The sum is 4 x 4 bytes of reals, 2 x 12 of indices, the letter padded to 4, then three ints:
    // 16 + 24 + 4 + 12 = 56. A field added or moved changes this number or the offset below.
    EXPECT_EQ(sizeof(ED_Plane), 56u);
    EXPECT_EQ(offsetof(ED_Plane, U1_Spot), offsetof(ED_Plane, Active) + sizeof(int));
}

TEST(HalvornEDFile, SettingsTitlesCameraConstantAndTiesOfTheFirstLength) {
    ED_Settings = ED_Settings_Type{};
    testing::internal::CaptureStdout();
    read_planes("! settings\n"
                "camera_constant 2.0\n"
                "angular_tolerance abc\n"
                "reciprocal_bases\n"
                "0.25 0.40 90 0 P ! second\n"
                "0.25 0.30 90 10 P ! first\n"
                "0.10 0.50 90 20 P\n"
                "end_reciprocal_bases\n");
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_NE(screen.find(" => Error reading angular_tolerance, line-> angular_tolerance abc"), std::string::npos);
    // The tolerance that is no number is reported, ends up as 3.0 and does not stop the reading:
    // the block after it is still taken.
    EXPECT_FLOAT_EQ(ED_Settings.Angular_Tolerance, 3.0f);
    ASSERT_EQ(ED_Plane_Count, 3);
    // Lengths are multiplied by the camera constant, so 0.10 becomes 0.2. This plane was written
    // last and comes first after the sort.
    EXPECT_FLOAT_EQ(ED_Planes[0].U1_Length, 0.2f);
    // The two planes of equal first length keep the order of the first sort (not at the start).
    EXPECT_FLOAT_EQ(ED_Planes[1].U2_Length, 0.8f);
    // Titles move with their planes in the sort. The text after the exclamation mark is kept with
    // its leading blank.
    EXPECT_EQ(ED_Plane_Titles[1], " second");
    // A camera constant that is no number: 1.0.
    read_planes("camera_constant x\n");
    EXPECT_FLOAT_EQ(ED_Settings.Camera_Constant, 1.0f);
}

// Here the tie stands at the head of the list, and 0.30 comes before 0.40 although it was written
// after it. A tie further down keeps its written order, as the test above shows.
TEST(HalvornEDFile, EqualFirstLengthsAtTheStartAreOrderedByTheSecond) {
    ED_Settings = ED_Settings_Type{};
    read_planes("reciprocal_bases\n0.25 0.40 90 0\n0.25 0.30 90 10\n0.50 0.20 90 20\n");
    ASSERT_EQ(ED_Plane_Count, 3);
    EXPECT_FLOAT_EQ(ED_Planes[0].U2_Length, 0.30f);
    EXPECT_FLOAT_EQ(ED_Planes[1].U2_Length, 0.40f);
    EXPECT_FLOAT_EQ(ED_Planes[2].U2_Length, 0.20f);
}

// The line that closes a block belongs to the block: the end line does not end the file,
// and the keyword lines after it are still read.
TEST(HalvornEDFile, TheLineThatClosesABlockIsUsedUpAndReadingGoesOn) {
    // The first length is expected after scaling: 0.2 x 2.0 = 0.4 in the first case, and 0.2 x 3.0
    // = 0.6 in the second, where the line with 2.0 closed the block and was used up by that. A
    // camera constant of 1.0 is the default, meaning that no such line was applied.
    struct Case {
        const char* text;
        int count;
        float first_u1;
        float camera;
    };
    const Case cases[] = {
        // end line, then a camera constant that applies to the block
        {"reciprocal_bases\n0.2 0.2 90 0\n0.2 0.25 90 90\nend_reciprocal_bases\ncamera_constant 2.0\n", 2, 0.4f,
         2.0f},
        // a setting line that closes a block is not read as a setting
        {"reciprocal_bases\n0.2 0.2 90 0\ncamera_constant 2.0\ncamera_constant 3.0\n", 1, 0.6f, 3.0f},
        {"reciprocal_bases\n0.2 0.2 90 0\ncamera_constant 2.0\n", 1, 0.2f, 1.0f},
        // a second block after the end line replaces the planes of the first
        {"reciprocal_bases\n0.1 0.1 90\nend_reciprocal_bases\nreciprocal_bases\n0.3 0.3 90 0\n0.4 0.4 90 0\n", 2,
         0.3f, 1.0f},
        // outside a block the end line ends the reading
        {"camera_constant 2.0\nend_reciprocal_bases\ncamera_constant 3.0\nreciprocal_bases\n0.1 0.1 90 0\n", 0, 0.0f,
         2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ED_Settings = ED_Settings_Type{};
        // Cleared by hand because the last case reads no block at all, and must show 0 instead of
        // the count of the case before it.
        ED_Plane_Count = 0;
        read_planes(c.text);
        EXPECT_FLOAT_EQ(ED_Settings.Camera_Constant, c.camera);
        ASSERT_EQ(ED_Plane_Count, c.count);
        if (c.count > 0) {
            EXPECT_FLOAT_EQ(ED_Planes[0].U1_Length, c.first_u1);
        }
    }
}

// ---- Spots ----

TEST(HalvornEDSpots, OneSquareNetInsideTheResolutionSphereAndItsTurn) {
    Reset_Program_State();
    Visualiser_Input.Box_Limits = {-1, -1, -1, 1, 1, 1};
    std::array<ED_Plane, Max_ED_Planes> planes{};
    planes[0] = {0.5f, 0.5f, 90.0f, 0.0f, {}, {}, 'P', true, 0, 0};
    // This plane is switched off by its logical, so its spots are not in the count expected below.
    planes[1] = {0.5f, 0.5f, 90.0f, 90.0f, {}, {}, 'P', false, 0, 0};
    testing::internal::CaptureStdout();
    // The limit of 1.0 gives a sphere of radius 1, and the net has steps of 0.5, so nodes (i, j)
    // with i^2 + j^2 <= 4 are kept: four of type (1, 0), four of type (1, 1) and four of type (2,
    // 0). The origin is no spot, which leaves 12.
    Generate_ED_Plane_Spots(planes, 2, 1.0f);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(" => D_min=   1.000   N_refobs=    12"), std::string::npos);
    ASSERT_EQ(Point_Count, 12);
    // The planes number their spots from 1, with 0 for no spot, hence the subtraction.
    const auto& u1 = Point_Coords[static_cast<std::size_t>(planes[0].U1_Spot - 1)];
    const auto& u2 = Point_Coords[static_cast<std::size_t>(planes[0].U2_Spot - 1)];
    EXPECT_NEAR(u1[0], 0.5f, 1e-6f);
    EXPECT_NEAR(u2[1], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(u1[3], 10.0f);
    EXPECT_EQ(planes[1].U1_Spot, 0) << "an inactive plane keeps no spot";
    // A reference angle of 90 degrees carries (0, 0.5, 0) to (0, 0, 0.5).
    planes[0].Reference_Angle = 90.0f;
    // The output is captured here just to keep it off the screen; nothing in it is checked.
    testing::internal::CaptureStdout();
    Generate_ED_Plane_Spots(planes, 1, 1.0f);
    testing::internal::GetCapturedStdout();
    // Looked up again through the plane, because the second call rewrote the point list; the
    // references taken before it must not be used any more.
    const auto& t = Point_Coords[static_cast<std::size_t>(planes[0].U2_Spot - 1)];
    EXPECT_NEAR(t[1], 0.0f, 1e-6f);
    EXPECT_NEAR(t[2], 0.5f, 1e-6f);
}

// ---- Cell search ----

TEST(HalvornCellSearch, SpotsOfASimpleCubicLatticeGiveTheCubicCell) {
    Reset_Program_State();
    ED_Settings = ED_Settings_Type{};
    // Three nets that share the x axis and are turned about it by 0, 90 and 45 degrees. The first
    // two hold the y and z axes of a cubic lattice of step 0.2, the third its diagonal (0, 1, 1),
    // of length 0.2 x sqrt(2) = 0.282843.
    read_planes("reciprocal_bases\n0.2 0.2 90 0\n0.2 0.2 90 90\n0.2 0.282843 90 45\n");
    auto& in = Visualiser_Input;
    in.ED_Loaded = true;
    in.D_Min = 1.5f;
    in.Box_Limits = {-1, -1, -1, 1, 1, 1};
    testing::internal::CaptureStdout();
    // The spots have to be generated before the search, which works on the point list and not on
    // the text of the planes. One capture spans both calls.
    Generate_ED_Plane_Spots(ED_Planes, ED_Plane_Count, in.D_Min);
    bool found = false;
    Determine_Cell_From_ED_Planes(found);
    const std::string screen = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(found) << screen;
    EXPECT_NE(screen.find(" -> Cell #   1:    5.000   5.000   5.000   90.00   90.00   90.00  RFactor:   0.0000"), std::string::npos)
        << screen;
    EXPECT_NEAR(in.Cells[0].lengths[0], 5.0f, 1e-3f);
    // Every spot gets integral indices of that cell, the planes their zone axes.
    for (int i = 0; i < Point_Count; ++i) {
        const auto& p = Point_Coords[static_cast<std::size_t>(i)];
        const auto& h = Point_Indices[static_cast<std::size_t>(i)];
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // In a cubic cell a spot lies at 0.2 x sqrt(h^2 + k^2 + l^2) from the origin, so (1, 1, 0)
        // at 0.2828. Comparing lengths accepts any of the equivalent choices of axes the search
        // may make.
        EXPECT_NEAR(len, 0.2f * std::sqrt(float(h[0] * h[0] + h[1] * h[1] + h[2] * h[2])), 1e-4f);
    }
    EXPECT_NE(screen.find("  Reciprocal plane #  1  basis indices: ("), std::string::npos);
}

TEST(HalvornCellSearch, PlanesOfAKnownMonoclinicCellGiveItsNiggliCell) {
    Reset_Program_State();
    ED_Settings = ED_Settings_Type{};
    std::ifstream file(data_dir / "ed_monoclinic.eld");
    Read_ED_Planes_File(file);
    ASSERT_EQ(ED_Plane_Count, 5);
    auto& in = Visualiser_Input;
    in.ED_Loaded = true;
    in.D_Min = 1.2f;
    // The box is the cube around the resolution sphere: 1 / 1.2 = 0.833 on either side.
    const float q = 1.0f / in.D_Min;
    in.Box_Limits = {-q, -q, -q, q, q, q};
    testing::internal::CaptureStdout();
    Generate_ED_Plane_Spots(ED_Planes, ED_Plane_Count, in.D_Min);
    bool found = false;
    Determine_Cell_From_ED_Planes(found);
    const std::string screen = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(found) << screen;
    std::ifstream expected(data_dir / "ed_monoclinic_niggli.txt");
    std::string comment;
    // The first line of the file is a comment; the three lengths and three angles of the Niggli
    // cell follow it.
    std::getline(expected, comment);
    odx::Cell_Params niggli{};
    for (float& p : niggli) expected >> p;
    // The first listed cell may be a centred conventional cell (5 degrees of tolerance on the
    // two-fold axes): its lattice, reduced, is the lattice of the planes.
    const std::string marker = " -> Cell #   1:";
    const auto at = screen.find(marker);
    // Must hold before the line is cut out, since substr throws when it starts beyond the end of
    // the text.
    ASSERT_NE(at, std::string::npos) << screen;
    const std::string first_line = screen.substr(at, screen.find('\n', at) - at);
    std::string lattice = "P";
    const auto centred = first_line.find("-centred");
    // The lattice letter stands directly before "-centred", so "C-centred" gives "C". Without that
    // word the cell is primitive and the P set above remains.
    if (centred != std::string::npos) lattice = first_line.substr(centred - 1, 1);
    odx::Cell_Type primitive{};
    Mat3 to_primitive{};
    // Two steps lead to comparable numbers: a centred cell is first taken to a primitive one, then
    // reduced. A lattice has many cells but one Niggli cell, so the choice made by the search no
    // longer matters.
    odx::Primitive_Cell_Of_Lattice(lattice, in.Cells[0], primitive, to_primitive);
    odx::Cell_Params found_cell{primitive.lengths[0], primitive.lengths[1], primitive.lengths[2],
                                primitive.angles[0],  primitive.angles[1],  primitive.angles[2]};
    odx::Cell_Type reduced{};
    odx::Reduce_Params_Niggli(found_cell, nullptr, &reduced);
    // Lengths may differ by half a per cent, 0.021 for an edge of 4.2, and angles by 0.3 degrees,
    // as the cell comes from the positions of spots.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(reduced.lengths[k], niggli[k], 0.005f * niggli[k]) << first_line;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(reduced.angles[k], niggli[k + 3], 0.3f) << first_line;
    // The volume of a monoclinic cell is a b c sin(beta): 174.76 x 0.9744, about 170.3. A centred
    // cell mistaken for a primitive one would have at least twice that.
    EXPECT_NEAR(reduced.volume, 4.2f * 5.7f * 7.3f * std::sin(103.0f * 3.14159265f / 180.0f), 1.0f);
    // The search lists the Niggli cell of its candidate.
    EXPECT_NE(screen.find("Niggli Cell:     4.2000    5.7000    7.3000   90.0000  103.0000   90.0000"), std::string::npos);
}

// The two spots lie on one line through the origin, the second at twice the distance of the first,
// so they give a single direction and cannot span a cell.
TEST(HalvornCellSearch, FewerThanThreeDirectionsFindNothing) {
    Reset_Program_State();
    auto& in = Visualiser_Input;
    in.D_Min = 1.0f;
    Allocate_Points(2);
    // The last number is the spacing that belongs to the position: 1 / 0.2 = 5 here and 1 / 0.4 =
    // 2.5 for the next.
    Point_Coords[0] = {0.2f, 0, 0, 1, 5};
    Point_Coords[1] = {0.4f, 0, 0, 1, 2.5f};
    Point_Inside[0] = Point_Inside[1] = true;
    Point_Count = 2;
    testing::internal::CaptureStdout();
    // Starts as true, so the search has to write false itself; a call that left the flag alone
    // would be noticed.
    bool found = true;
    Determine_Cell_From_ED_Planes(found);
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(found);
    EXPECT_NE(screen.find(" => A total of    0 different cells has been found"), std::string::npos) << screen;
}

// ---- Diffractometer geometry ----

TEST(HalvornGeometry, ScatteringVectorsOfTheAngleSets) {
    Reset_Program_State();
    auto& in = Visualiser_Input;
    in.Wavelength = 1.5f;
    in.Detector_Distance = 100.0f;
    in.Box_Limits = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    struct Case {
        int code;
        Angle_Set a;
        Vec3 h;
    };
    // Both sets bend the beam by 90 degrees, so the vector has the length 2 sin(45) / 1.5 =
    // sqrt(2) / 1.5 = 0.943. Along one axis that is 0.943, shared between two axes 0.667 each;
    // either is beyond the box of 0.5.
    const float r2 = std::sqrt(2.0f);
    const Case cases[] = {
        {0, {0, 0, 45, 0, 0, 0, 0, 0, 0, 0}, {-r2 / 1.5f, 0, 0}},          // bisecting, theta 45
        {2, {90, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {-1 / 1.5f, -1 / 1.5f, 0}},  // flat detector at its centre
    };
    for (const auto& c : cases) {
        in.Geometry_Code = c.code;
        in.Angle_Sets = {c.a};
        Angles_To_Scattering_Vectors();
        ASSERT_EQ(Point_Count, 1);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(Point_Coords[0][k], c.h[k], 1e-5f) << c.code;
        EXPECT_FALSE(Point_Inside[0]) << "beyond the box, still held";
    }
    // Normal beam: a spot at the centre of the flat detector is the point-detector vector.
    in.Geometry_Code = 3;
    // The zeros after the three angles put the spot at the centre of the flat detector, which is
    // why one set can serve both geometry codes.
    in.Angle_Sets = {{30, 12, 20, 0, 0, 0, 0, 0, 0, 0}};
    Angles_To_Scattering_Vectors();
    // Copied out before the second call, which overwrites the point list.
    const Vec3 point{Point_Coords[0][0], Point_Coords[0][1], Point_Coords[0][2]};
    in.Geometry_Code = 4;
    Angles_To_Scattering_Vectors();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(Point_Coords[0][k], point[k], 1e-6f);
    // Guards the comparison above: if both vectors lay flat, their equal heights would say nothing
    // about how nu is handled.
    EXPECT_GT(std::fabs(point[2]), 0.05f) << "nu lifts the beam";
}

}  // namespace

namespace {

// ---- Input file ----

struct Input_Case {
    // Serves as the name of the test and of its directory, so each must be unique and made of
    // letters, digits and underscores.
    const char* name;
    std::string text;
    // 0 for a file that is accepted, -1 for one that is refused.
    int status;
    std::string message;  // a part of the error box's text, when one is shown
};

class HalvornInputFile : public ::testing::TestWithParam<Input_Case> {};

// Writes one input file and the data files it may name, reads it from inside its own directory and
// checks the status. The data files are written for every case, used or not, so a refusal is not
// caused by their absence; the name none.hkl is the one left without a file.
TEST_P(HalvornInputFile, KeywordsAndTheirErrors) {
    const Input_Case& c = GetParam();
    const fs::path dir = fs::temp_directory_path() / (std::string("halvorn_input_") + c.name);
    fs::create_directories(dir);
    std::ofstream(dir / "in.cfl") << c.text;
    // Lines of three, four and five numbers. Of these the line of four is the valid point; the
    // next file has the other two and so holds no point at all. Each stream closes at the end of
    // its statement, so the text is on disk before the reader opens it.
    std::ofstream(dir / "three.dat") << "1 0 0\n0 1 0 5\n1 1 0 2 3\n";
    std::ofstream(dir / "invalid.dat") << "1 0 0\n1 1 0 2 3\n";
    // Three angles a line are enough for geometry 0 and too few for geometry 1, which the two
    // four-circle and bisecting cases rely on.
    std::ofstream(dir / "angles.dat") << "10 20 30\n15 25 35\n";
    Reset_Program_State();
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    Input_File_Name = "in.cfl";
    gui::clear_journal();
    testing::internal::CaptureStdout();
    Read_Input_Cfl();
    testing::internal::GetCapturedStdout();
    fs::current_path(here);
    EXPECT_EQ(Visualiser_Input.Read_Status, c.status) << c.name;
    // An empty message means that the text is not checked, not that no box was shown.
    if (!c.message.empty()) {
        const auto boxes = gui::journal_calls("WMessageBox");
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().line().find(c.message), std::string::npos) << boxes.back().line();
    }
    fs::remove_all(dir);
}

const std::string cell_lines = "CELL 5 6 7 90 90 90\nSPGR P 1\n";

// Several cases form pairs around a limit: a second-cell angle of 180 is refused and one of 0
// accepted, and DIFGEOM 0 takes the angle file that DIFGEOM 1 refuses. The function at the end
// turns the name of a case into the name of its test.
INSTANTIATE_TEST_SUITE_P(
    Cases, HalvornInputFile,
    ::testing::Values(
        Input_Case{"one_cell", cell_lines, 0, ""},
        Input_Case{"bad_third_cell", cell_lines + "CELL 4 4 4 90 90 90\nCELL 4 4 4 90 90\n", -1, ""},
        Input_Case{"two_waves", cell_lines + "WAVE 1.5 2.0\n", -1, ""},
        Input_Case{"one_valid_point", cell_lines + "REFFIL three.dat\n", 0, ""},
        Input_Case{"no_valid_points", cell_lines + "REFFIL invalid.dat\n", -1, ""},
        Input_Case{"keyword_in_a_title", "TITLE a cell with WAVE in it\n" + cell_lines + "WAVE 1.2\n", 0, ""},
        Input_Case{"missing_reflections", cell_lines + "HKLFIL none.hkl\n", -1, ""},
        Input_Case{"angles_without_geometry", cell_lines + "ANGFIL angles.dat\n", -1, ""},
        Input_Case{"bisecting_angles", cell_lines + "DIFGEOM 0\nANGFIL angles.dat\n", 0, ""},
        Input_Case{"four_circle_needs_four", cell_lines + "DIFGEOM 1\nANGFIL angles.dat\n", -1, ""},
        Input_Case{"two_difgeom_numbers", cell_lines + "DIFGEOM 1 2\n", -1, ""},
        // Cells of any size are read; a singular metric (an angle of 0 or 180 degrees) of a
        // cell that is used, and a d_min of zero or below, are refused.
        Input_Case{"a_long_cell_edge", "CELL 9.7 20000 5.5 90 90 90\nSPGR P 1\nATOM C C 0 0 0\nDMIN 20\n", 0, ""},
        Input_Case{"a_short_cell_edge", "CELL 0.5 6 7 90 90 90\nSPGR P 1\nATOM C C 0 0 0\n", 0, ""},
        Input_Case{"a_short_second_cell", cell_lines + "CELL 0.5 40000 4 90 90 90\n", 0, ""},
        Input_Case{"second_cell_angle_180", cell_lines + "CELL 4 4 4 90 180 90\n", -1,
                   "line 3: the cell angle 180.000000 is out of range (0 to 180 degrees)"},
        Input_Case{"second_cell_angle_0_is_90", cell_lines + "CELL 4 4 4 0 90 90\n", 0, ""},
        Input_Case{"negative_dmin", cell_lines + "ATOM C C 0 0 0\nDMIN -1\n", -1,
                   "in.cfl, line 4: the resolution limit d_min -1.00000000 is out of range (above 0 A)"},
        Input_Case{"zero_d_min", cell_lines + "D_MIN 0\n", -1, "in.cfl, line 3: the resolution limit d_min 0"},
        Input_Case{"a_small_dmin", cell_lines + "DMIN 0.05\n", 0, ""},
        Input_Case{"a_large_dmin", cell_lines + "ATOM C C 0 0 0\nDMIN 2000\n", 0, ""},
        // A sphere of millions of lattice points is generated (as its unique reflections);
        // only one whose reflections overflow the list's count is refused.
        Input_Case{"millions_of_points", "CELL 100 100 100 90 90 90\nSPGR F m -3 m\nATOM C C 0 0 0\nDMIN 0.93\n",
                   0, ""},
        Input_Case{"too_many_reflections", "CELL 1000 1000 1000 90 90 90\nSPGR P 1\nATOM C C 0 0 0\nDMIN 0.05\n",
                   -1,
                   "A^3 gives about 67020655260809 reflections, more than a list counts (2147483647)"},
        // The cell's numbers are read as plain numbers: a standard deviation ends them.
        Input_Case{"first_cell_with_sigmas", "CELL 5.431(2) 5.431(2) 5.431(2) 90 90 90\nSPGR F d -3 m\n", -1,
                   "The number of items for defining the Cell Parameters is wrong"},
        Input_Case{"second_cell_with_sigmas", cell_lines + "CELL 5.431(2) 5.431 5.431 90 90 90\n", -1,
                   "The number of items for defining the Cell Parameters is wrong"},
        // A keyword begins its line's first word: "Cells" is a CELL line.
        Input_Case{"cells_line", cell_lines + "Cells 4 4 4 90 90\n", -1,
                   "The number of items for defining the Cell Parameters is wrong"},
        Input_Case{"atoms_and_a_small_cell", cell_lines + "ATOM C C 0 0 0\nDMIN 1\n", 0, ""}),
    [](const ::testing::TestParamInfo<Input_Case>& info) { return std::string(info.param.name); });

TEST(HalvornInput, CellsResolutionWavelengthAndTheDetectorBlock) {
    const fs::path dir = fs::temp_directory_path() / "halvorn_input_values";
    fs::create_directories(dir);
    std::ofstream(dir / "in.cfl") << "TITLE three cells\nCELL 5 6 7 90 90 90\nSPGR P 1\n"
                                     "CELL 4 4 4 90 90 90\nCELL 3 3 3 90 90 120\nCELL 9 9 9 90 90 90\n"
                                     "DMIN 0.5\nLAMBDA 1.5 2.0\nRADIATION Neutrons\n"
                                     "psd_data\nname_inst D19-Banana\nnh_nv_pixels 320 128\npixel_mm_hv x y\n";
    Reset_Program_State();
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    Input_File_Name = "in.cfl";
    testing::internal::CaptureStdout();
    Read_Input_Cfl();
    testing::internal::GetCapturedStdout();
    fs::current_path(here);
    // A reference to the global record, so it also shows the results of the second and third
    // reading below.
    const auto& in = Visualiser_Input;
    ASSERT_EQ(in.Read_Status, 0);
    EXPECT_EQ(in.Cell_Count, 3) << "a fourth CELL line is ignored";
    EXPECT_FLOAT_EQ(in.Cells[1].lengths[0], 4.0f);
    EXPECT_FLOAT_EQ(in.Cells[2].angles[2], 120.0f);
    EXPECT_FLOAT_EQ(in.D_Min, 0.5f);
    // The box reaches 1 / d_min on either side of the origin: 1 / 0.5 = 2.
    EXPECT_FLOAT_EQ(in.Box_Limits[0], -2.0f);
    EXPECT_FLOAT_EQ(in.Box_Limits[5], 2.0f);
    // The first of the two numbers counts after LAMBDA, while a WAVE line with two numbers is
    // refused in the cases above.
    EXPECT_FLOAT_EQ(in.Wavelength, 1.5f);
    // The word is stored in lower case, whatever its case in the file.
    EXPECT_EQ(in.Radiation, "neutrons");
    // The keyword name_inst has nine characters, so a text taken from the tenth on keeps the blank
    // between them.
    EXPECT_EQ(Detector_2D_Geometry.Name_Inst, " D19-Banana") << "from the tenth character on";
    EXPECT_EQ(Detector_2D_Geometry.Num_Pixels_H, 320);
    EXPECT_FLOAT_EQ(Detector_2D_Geometry.Size_Pixel_H, 2.5f) << "a reading error restores the sizes";
    // The value for a file without a DIFGEOM line.
    EXPECT_EQ(in.Geometry_Code, -1);
    EXPECT_EQ(in.Title, "three cells");
    // A second file without TITLE has none: the title is the keyword's text, blank when the
    // keyword is absent.
    std::ofstream(dir / "in.cfl") << "CELL 5 6 7 90 90 90\nSPGR P 1\n";
    // Read without a reset, so the title of the first file is still in the record when the reader
    // starts and has to be cleared by the reading itself.
    fs::current_path(dir);
    testing::internal::CaptureStdout();
    Read_Input_Cfl();
    testing::internal::GetCapturedStdout();
    fs::current_path(here);
    ASSERT_EQ(in.Read_Status, 0);
    EXPECT_EQ(in.Title, "");
    // The keyword begins the line's first word; the text follows that word.
    std::ofstream(dir / "in.cfl") << "Titles Si unit cell\nCELL 5 6 7 90 90 90\nSPGR P 1\n"
                                     "Cells 4 4 4 90 90 90\nWavelength 0.8\n";
    fs::current_path(dir);
    testing::internal::CaptureStdout();
    Read_Input_Cfl();
    testing::internal::GetCapturedStdout();
    fs::current_path(here);
    ASSERT_EQ(in.Read_Status, 0);
    // The text is cut after the whole first word; cut after the five letters of the keyword it
    // would read "s Si unit cell".
    EXPECT_EQ(in.Title, "Si unit cell");
    EXPECT_EQ(in.Cell_Count, 2);
    EXPECT_FLOAT_EQ(in.Cells[1].lengths[0], 4.0f);
    EXPECT_FLOAT_EQ(in.Wavelength, 0.8f);
    fs::remove_all(dir);
}

// The structure's reflections generated up to d_min: every reflection of the sphere that is
// not absent, also where the sphere is small or the centre of symmetry off the origin.
TEST(HalvornInput, GeneratedReflectionsHoldEveryReflectionOfTheSphere) {
    struct Case {
        const char* cell;
        const char* group;
        float d_min;
    };
    const Case cases[] = {{"4 4 4 90 90 90", "P 1", 4.0f},        {"4 4 4 90 90 90", "P -1", 3.9f},
                          {"8 8 8 90 90 90", "F d -3 m", 2.0f},   {"6 7 8 90 90 90", "P n n n", 3.0f},
                          {"5.44 7.64 5.38 90 90 90", "P n m a", 1.5f}, {"3 3 5 90 90 120", "P 63/m m c", 1.2f}};
    const fs::path dir = fs::temp_directory_path() / "halvorn_input_sphere";
    fs::create_directories(dir);
    const fs::path here = fs::current_path();
    for (const Case& c : cases) {
        std::ofstream(dir / "in.cfl") << "CELL " << c.cell << "\nSPGR " << c.group << "\nATOM C C 0.1 0.2 0.3\nDMIN "
                                      << c.d_min << "\n";
        Reset_Program_State();
        fs::current_path(dir);
        Input_File_Name = "in.cfl";
        testing::internal::CaptureStdout();
        Read_Input_Cfl();
        testing::internal::GetCapturedStdout();
        fs::current_path(here);
        const auto& in = Visualiser_Input;
        ASSERT_EQ(in.Read_Status, 0) << c.group;
        // The bound applies to sin(theta)/lambda, which is 1 / (2d), so 1 / d_min reaches spacings
        // down to d_min / 2. For the cubic cell of 4 with d_min 4 the bound is 0.25, and (2, 0, 0)
        // with 2 / 8 = 0.25 lies just on it.
        const float smax = 1.0f / c.d_min;
        std::set<std::array<int, 3>> want;
        // Indices up to 12 cover all the cases above: the largest possible one is 7.64 / 0.75 =
        // 10.2, so k goes to 10. A case with a longer axis or a smaller d_min needs wider loops,
        // or the expected set would be cut short.
        for (int h = -12; h <= 12; ++h)
            for (int k = -12; k <= 12; ++k)
                for (int l = -12; l <= 12; ++l) {
                    const float s = odx::Sin_Theta_Over_Lambda({h, k, l}, in.Cells[0]);
                    // The lower bound leaves out (0, 0, 0), for which the value is zero.
                    if (s >= 0.0001f && s <= smax && !odx::Is_Absent_Reflection({h, k, l}, in.Space_Group))
                        want.insert({h, k, l});
                }
        std::set<std::array<int, 3>> got;
        for (int i = 0; i < in.Reflections.Num_Reflections; ++i) {
            const auto& r = in.Reflections.Reflections[static_cast<std::size_t>(i)];
            got.insert({r.Hkl[0], r.Hkl[1], r.Hkl[2]});
        }
        EXPECT_FALSE(want.empty()) << c.group;
        EXPECT_EQ(got, want) << c.group << " d_min " << c.d_min;
        // A set swallows duplicates, so the length of the list is compared as well; a reflection
        // generated twice would pass the line above and be caught here.
        EXPECT_EQ(in.Reflections.Num_Reflections, static_cast<int>(want.size())) << c.group;
    }
    fs::remove_all(dir);
}

// The detector block opens at a line that is psd_data from its first column: an indented
// one is no keyword of the block, and its lines are not read.
TEST(HalvornInput, AnIndentedDetectorKeywordOpensNoBlock) {
    const fs::path dir = fs::temp_directory_path() / "halvorn_input_psd";
    fs::create_directories(dir);
    std::ofstream(dir / "in.cfl") << "TITLE psd\nCELL 5 6 7 90 90 90\nSPGR P 1\n  psd_data\nname_inst D19-Banana\n"
                                     "nh_nv_pixels 320 128\n";
    Reset_Program_State();
    // Marks that differ from the values in the file, placed after the reset so that only the
    // reading could change them.
    Detector_2D_Geometry.Name_Inst = "before";
    Detector_2D_Geometry.Num_Pixels_H = 7;
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    Input_File_Name = "in.cfl";
    testing::internal::CaptureStdout();
    Read_Input_Cfl();
    testing::internal::GetCapturedStdout();
    fs::current_path(here);
    ASSERT_EQ(Visualiser_Input.Read_Status, 0);
    EXPECT_EQ(Detector_2D_Geometry.Name_Inst, "before");
    EXPECT_EQ(Detector_2D_Geometry.Num_Pixels_H, 7);
    fs::remove_all(dir);
}

// A second input file holds no angle set, measured point or reflection of the first.
TEST(HalvornInput, ASecondFileKeepsNothingOfTheFirstFilesData) {
    const fs::path dir = fs::temp_directory_path() / "halvorn_input_second";
    fs::create_directories(dir);
    std::ofstream(dir / "first.cfl") << "CELL 5 6 7 90 90 90\nSPGR P 1\nDIFGEOM 0\nANGFIL angles.dat\n"
                                        "REFFIL points.dat\nHKLFIL refl.hkl\n";
    std::ofstream(dir / "angles.dat") << "10 20 30\n15 25 35\n";
    std::ofstream(dir / "points.dat") << "0.1 0 0 5\n0 0.1 0 7\n";
    std::ofstream(dir / "refl.hkl") << "1 0 0 10 1\n0 1 0 20 2\n";
    std::ofstream(dir / "second.cfl") << "CELL 4 4 4 90 90 90\nSPGR P 1\nDIFGEOM 0\n";
    Reset_Program_State();
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    testing::internal::CaptureStdout();
    Input_File_Name = "first.cfl";
    Read_Input_Cfl();
    // One reference serves both readings, as the record is global and is refilled in place.
    const auto& in = Visualiser_Input;
    EXPECT_EQ(in.Read_Status, 0);
    EXPECT_EQ(in.Angle_Sets.size(), 2u);
    EXPECT_EQ(in.Observed_Points.size(), 2u);
    EXPECT_EQ(Reflection_Count(), 2);
    Input_File_Name = "second.cfl";
    // There is no reset between the two files, so the reader itself must drop the angle sets,
    // points and reflections of the first.
    Read_Input_Cfl();
    testing::internal::GetCapturedStdout();
    fs::current_path(here);
    EXPECT_EQ(in.Read_Status, 0);
    EXPECT_TRUE(in.Angle_Sets.empty());
    EXPECT_TRUE(in.Observed_Points.empty());
    EXPECT_EQ(in.Measured_Count, 0);
    EXPECT_EQ(Reflection_Count(), 0);
    // The second file chooses a geometry but names no angles, so the conversion has nothing to
    // convert and must leave a count of zero.
    Angles_To_Scattering_Vectors();
    EXPECT_EQ(Point_Count, 0) << "no measured point to show";
    fs::remove_all(dir);
}

}  // namespace

// The slab of the plane window: bounds taken inclusively (0.05 along the view axis, 0.5
// across it), the first 1000 points of the slab in file order, none for a zone axis.
TEST(HalvornPlaneWindow, TheSlabThroughANodeKeepsItsFirstThousandPoints) {
    gui::reset_model();
    Reset_Program_State();
    gui::MainWindowOptions o;
    gui::WindowOpen(o);
    // Set to -1, so that the check for a window number of at least 1 can hold only if the call
    // opened a window.
    Plane_Window = -1;
    auto& in = Visualiser_Input;
    in.Observed_Points.clear();
    // Points are appended in the order of the calls, as in a file. The order matters because the
    // slab keeps the first ones that fit.
    auto add = [&](float h, float k, float l, float v) {
        Observed_Point p;
        p.h = h;
        p.k = k;
        p.l = l;
        p.value = v;
        in.Observed_Points.push_back(p);
    };
    add(1.5f, 0.0f, -2.0f, 7.0f);    // 0.5 across the c* axis: taken
    add(1.0f, -0.5f, -1.95f, 8.0f);  // 0.05 along it: taken
    add(1.0f, 0.0f, -1.9f, 9.0f);    // 0.1 along it: left out
    add(1.0f, 0.51f, -2.0f, 9.0f);   // beyond 0.5 across: left out
    // The whole row lies in the slab, its last point at 1.0 + 0.1199 along h. With the two points
    // taken above it leaves room for 998 of the 1200, so from slot 2 on slot i holds the value i -
    // 2: 0 in slot 2 and 997 in slot 999.
    for (int i = 0; i < 1200; ++i) add(1.0f + 0.0001f * i, 0.0f, -2.0f, float(i));
    // The count is kept beside the list and has to be brought into step by hand when points are
    // added directly.
    in.Measured_Count = static_cast<int>(in.Observed_Points.size());
    View_Axis = 3;
    Open_Plane_Window(1, 0, -2);
    ASSERT_GE(Plane_Window, 1);
    EXPECT_EQ(Section_Count, 1000);
    EXPECT_FLOAT_EQ(Section_Points.x[0], 1.5f);
    EXPECT_FLOAT_EQ(Section_Points.y[1], -0.5f);
    EXPECT_FLOAT_EQ(Section_Points.value[2], 0.0f);
    EXPECT_FLOAT_EQ(Section_Points.value[999], 997.0f);
    // Axis 4 is the user's zone axis. The count falls to zero and the stored points are cleared
    // with it, so nothing of the slab before is left to be drawn.
    View_Axis = 4;
    Open_Plane_Window(1, 0, -2, 1);
    EXPECT_EQ(Section_Count, 0);
    EXPECT_FLOAT_EQ(Section_Points.value[0], 0.0f);
}

// In the difference mode the plane view keeps observed minus calculated in the fifth of the
// six slots after sin(theta)/lambda, and leaves the sixth as it was.
// Close resets the view state: the zone axis of the user view and its plane vectors too.
TEST(HalvornPlaneView, ResetClearsTheZoneAxisOfTheUserView) {
    // Every field checked below starts away from its reset value, so a field that the reset
    // skipped would show.
    Zone_Plane.Plane_Number = 2;
    Zone_Plane.Axis = {1, 1, 0};
    Zone_Plane.In_Plane_1 = {1, -1, 0};
    Zone_Plane.In_Plane_2 = {0, 0, 1};
    View_Axis = 4;
    Reset_Program_State();
    EXPECT_EQ(Zone_Plane.Plane_Number, 0);
    EXPECT_EQ(Zone_Plane.Axis, (Vec3i{0, 0, 0}));
    EXPECT_EQ(Zone_Plane.In_Plane_1, (Vec3i{0, 0, 0}));
    EXPECT_EQ(Zone_Plane.In_Plane_2, (Vec3i{0, 0, 0}));
    EXPECT_EQ(View_Axis, 0);
}

TEST(HalvornPlaneView, TheDifferenceModeKeepsObservedMinusCalculatedInTheFifthSlot) {
    gui::reset_model();
    set_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
    gui::MainWindowOptions o;
    gui::WindowOpen(o);
    auto& list = Visualiser_Input.Reflections;
    odx::Allocate_Reflection_List(list, 2);
    list.Reflections[0].Hkl = {1, 0, 0};
    list.Reflections[0].Fobs = 10.0f;
    list.Reflections[0].Fc = 7.5f;
    list.Reflections[1].Hkl = {0, 1, 0};
    list.Reflections[1].Fobs = 2.0f;
    list.Reflections[1].Fc = 6.0f;
    // A mark in the sixth slot, which the drawing must not touch.
    for (auto& r : list.Reflections) r.Aux_3 = 99.0f;
    Show_Observed = true;
    Intensity_Mode = 2;
    // Drawing is what stores the differences, so they have to be read after it: 10 - 7.5 = 2.5 and
    // 2 - 6 = -4, with the sign kept.
    Draw_Plane_View();
    EXPECT_FLOAT_EQ(list.Reflections[0].Aux_2, 2.5f);
    EXPECT_FLOAT_EQ(list.Reflections[1].Aux_2, -4.0f);
    EXPECT_FLOAT_EQ(list.Reflections[0].Aux_3, 99.0f);
    EXPECT_FLOAT_EQ(Reflection_Value(list.Reflections[1]), -4.0f);
    // Back in mode 0 the same reflection gives its observed value, 2.0, without another drawing:
    // the value is chosen by the mode at the time of the call.
    Intensity_Mode = 0;
    EXPECT_FLOAT_EQ(Reflection_Value(list.Reflections[1]), 2.0f);
}
