/*
 * Checks the text that Write_Calculated_Intensity_File writes, line by line, for one phase with
 * and without propagation vectors and for a second phase. The fixture loads the global run state
 * with three reflections before each test. A test then changes a few fields, calls the writer with
 * a 1-based phase and pattern, closes the channels and only then reads sim.int back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "data/reflection_lists.h"
#include "runtime/channels.h"
#include "single_crystal/sx_simulation.h"
#include "state/dimensions.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

using namespace korvane;

namespace {

// Releases before allocating, so a test never inherits the shape or contents left by the one
// before. Extents left at -1 are passed on as unused.
template <class T>
bool fresh(Dyn_Array<T>& a, int width, int e1, int e2 = -1, int e3 = -1) {
    Release_Array(a, width);
    return Allocate_Array(a, width, e1, e2, e3);
}

// A file that cannot be opened gives an empty vector, so callers must assert the size before
// indexing a line.
std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

struct Calculated_File : ::testing::Test {
    void SetUp() override {
        rt::close_all();
        MaxREFLX = 10;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on arrays that
        // were not allocated.
        for (auto* a : {&FOBS, &CORR, &GAM}) ASSERT_TRUE(fresh(*a, 4, MaxREFLX, 1));
        for (auto* a : {&IREFS, &IHKL}) ASSERT_TRUE(fresh(*a, 4, MaxREFLX, 1));
        Run_Flags = Run_Flags_Record{};
        Run_Flags.Title = "Simulated";
        Run_Flags.Nph = 1;
        Phase_Records[0] = Phase_Record{};
        Phase_Records[0].Pattern[0].SX_Lambda = 0.84f;
        Intensity_Summaries[0][0] = Intensity_File_Summary{};
        NREFL = {};
        NREFL[0][0] = 3;
        // The output name comes from this code: "sim" gives sim.int.
        Control_File_Code = "sim";
        // Top rows: q inside (0, 1), q = 0 and q = 1.
        const float q[3] = {0.25f, 0.0f, 1.0f};
        for (int i = 0; i < 3; ++i) {
            // Reflections fill the arrays from the highest index down: with MaxREFLX 10 they sit
            // at 9, 8 and 7, and the file lists them in that order.
            const int t = MaxREFLX - 1 - i;
            IREFS(t, 0) = Pack_Reflection_Code(i + 1, 0, -1, 1, 1);
            FOBS(t, 0) = 100.0f * static_cast<float>(i + 1);
            CORR(t, 0) = 0.9f;
            GAM(t, 0) = q[i];
        }
    }
    void TearDown() override { rt::close_all(); }
};

TEST_F(Calculated_File, WithoutVectorsOnlyRowsWithAnAngleAreWritten) {
    Write_Calculated_Intensity_File(1, 1);
    rt::close_all();
    const auto l = lines_of("sim.int");
    // Five heading lines plus one row: only q = 0.25 is written, while the rows with q = 0 and q =
    // 1 are dropped.
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0], "Simulated");
    EXPECT_EQ(l[1], "(3i4,2f13.4,i3,4f8.4)");
    EXPECT_EQ(l[2], "!  Lambda  Itypdata  iPow ");
    EXPECT_EQ(l[3], "  0.8400       0       0");
    EXPECT_EQ(l[5], "   1   0  -1     100.0000       0.1000  1  0.9000  0.2500");
}

TEST_F(Calculated_File, WithVectorsEveryRowCarriesItsRealIndices) {
    Phase_Record& ph = Phase_Records[0];
    ph.Nvk = 1;
    ph.Propagation_Vectors.resize(1);
    ph.Propagation_Vectors[0].Value = {0.5f, 0.0f, 0.0f};
    // Index 8 is the second reflection, 2 0 -1. Vector 1 adds 0.5 to h, giving the real index 2.5
    // expected below; the first keeps 0 and stays at 1.
    IHKL(MaxREFLX - 2, 0) = 1;
    Write_Calculated_Intensity_File(1, 1);
    rt::close_all();
    const auto l = lines_of("sim.int");
    // Seven heading lines plus all three rows, since with vectors q no longer filters them.
    ASSERT_EQ(l.size(), 10u);
    EXPECT_EQ(l[1], "(4i4,2f13.4,i3,4f8.4)");
    EXPECT_EQ(l[4], "    1");
    EXPECT_EQ(l[5], "    1   0.50000   0.00000   0.00000");
    EXPECT_EQ(l[6], "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
    EXPECT_EQ(l[7], "   1   0  -1   0     100.0000       0.1000  1        0.9000        0.2500       1.0000   0.0000  -1.0000");
    EXPECT_EQ(l[8], "   2   0  -1   1     200.0000       0.1000  1        0.9000        0.0000       2.5000   0.0000  -1.0000");
}

// A second phase writes its own data codes and UB matrix; without a wavelength of its
// own it takes that of phase 1.
TEST_F(Calculated_File, SecondPhaseWritesItsOwnCodesAndMatrix) {
    Run_Flags.Nph = 2;
    Run_Flags.Polarp = 0.9f;
    Run_Flags.Polarm = 0.8f;
    Phase_Records[1] = Phase_Record{};
    Intensity_Summaries[1][0] = Intensity_File_Summary{};
    Phase_Record& ph = Phase_Records[1];
    ph.Pattern[0].itypd = 2;
    ph.Pattern[0].ipow = 1;
    ph.UB_Given = true;
    ph.UB_Matrix = {{{0.1f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.0f, 0.0f, 0.3f}}};
    Write_Calculated_Intensity_File(2, 1);
    rt::close_all();
    const auto l = lines_of("sim.int");
    ASSERT_GE(l.size(), 7u);
    EXPECT_EQ(l[2], "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    EXPECT_EQ(l[3], "  0.8400       2       1   0.90000   0.80000    1");
    EXPECT_EQ(l[4], "   0.1000   0.0000   0.0000");
    EXPECT_EQ(l[6], "   0.0000   0.0000   0.3000");
    // SetUp resets only phase 1, so phase 2 is put back here for later tests.
    Phase_Records[1] = Phase_Record{};
}

// The UB header, polarisations and rows come from the phase alone: a matrix left in the
// phase's intensity-file summary is not written when the phase has none.
TEST_F(Calculated_File, MatrixOnlyFromThePhase) {
    // Nonzero values, so polarisations written by mistake would lengthen the wavelength line
    // beyond 24 characters.
    Run_Flags.Polarp = 0.9f;
    Run_Flags.Polarm = 0.8f;
    Phase_Records[0].UB_Given = false;
    Intensity_File_Summary& info = Intensity_Summaries[0][0];
    info.Iub = 1;
    info.UB = {{{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.5f}}};
    Write_Calculated_Intensity_File(1, 1);
    rt::close_all();
    const auto l = lines_of("sim.int");
    // Cleared before the assertions because a failed ASSERT_GE returns at once.
    info = Intensity_File_Summary{};
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[2], "!  Lambda  Itypdata  iPow ");
    EXPECT_EQ(l[3].size(), 24u);  // F8.4,2I8: no polarisations, no UB flag
    // The column heading follows the wavelength line directly, which proves no matrix rows came
    // between.
    EXPECT_EQ(l[4].substr(0, 8), "!  h   k");
}

}  // namespace
