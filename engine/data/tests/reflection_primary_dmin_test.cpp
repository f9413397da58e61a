/*
 * Runs Generate_Reflections_Dmin on a small cell and checks the reflection list it leaves in
 * global arrays. Phase, wavelength and 2theta limits go in through Phase_Records and
 * Pattern_Records; the entries come back in REFS, IREFS, MLT, IHKL, ICOD, GAM and SIGM, with their
 * number in NREFL. The expected list comes from the library's own unique-reflection generator,
 * called with limits recomputed here, or from rules the satellites must obey. Because the state is
 * global, the fixture rebuilds it for every test, and tests that count entries again after another
 * call clear NREFL first. Printed lines are checked by opening channel 7 on a file and reading it
 * back after the channels are closed.
 */
#include "data/reflection_primary_dmin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "data/reflection_lists.h"
#include "math/degree_trigonometry.h"
#include "reflections/reflection_generation.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "spacegroups/set_spacegroup.h"
#include "state/dimensions.h"
#include "state/distance_limits.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

using namespace korvane;

namespace {

// Supplies one phase in P -1 with three unequal edges and right angles, so no symmetry beyond the
// inversion reduces the list. Tests that need another group, wavelength or array size change the
// global records after SetUp.
struct Reflection_Primary : ::testing::Test {
    void SetUp() override {
        // The capacity has to be set before the allocations, which take their size from it.
        // Anything a previous test left allocated is released first.
        MaxREFLX = 4000;
        release();
        ASSERT_TRUE(Allocate_Array(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
        for (auto* a : {&IREFS, &MLT, &IHKL, &ICOD}) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
        for (auto* a : {&GAM, &SIGM}) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
        NREFL = {};
        Run_Flags.Nph = 1;
        Pattern_Records[0].Thmin = 5.0f;
        Pattern_Records[0].Thmax = 50.0f;
        Phase_Dlim[0][0] = 0.0f;
        Phase_Record& ph = Phase_Records[0];
        // The record is cleared before its fields are filled; clearing it later would wipe the
        // wavelength, cell and group.
        ph = Phase_Record{};
        ph.Pattern[0].SX_Lambda = 0.8f;
        odx::Define_Cell({4.0f, 4.3f, 4.7f}, {90.0f, 90.0f, 90.0f}, ph.Cell);
        odx::Set_SpaceGroup("P -1", ph.Space_Group);
    }
    void TearDown() override {
        release();
        MaxREFLX = Standard_MaxREFLX;
        Phase_Records[0] = Phase_Record{};
    }
    static void release() {
        Release_Array(REFS, 4);
        for (auto* a : {&IREFS, &MLT, &IHKL, &ICOD}) Release_Array(*a, 4);
        for (auto* a : {&GAM, &SIGM}) Release_Array(*a, 4);
    }
    // Keeps Nvk in step with the length of the vector list.
    static void set_k(odx::Vec3 k) {
        Phase_Records[0].Nvk = 1;
        Phase_Records[0].Propagation_Vectors = {Propagation_Vector{k, {}}};
    }
};

}  // namespace

TEST_F(Reflection_Primary, Without_Vectors_The_Primary_List_Sorted_And_Mirrored) {
    Generate_Reflections_Dmin(MaxREFLX, 1);
    // The limits are s = sin(theta)/lambda, and dividing by 360 rather than 180 halves 2theta
    // while converting to radians. For 5 and 50 degrees at 0.8 this gives about 0.0545 and 0.528.
    const float smin = std::sin(3.14159265f * 5.0f / 360.0f) / 0.8f;
    const float smax = std::sin(3.14159265f * 50.0f / 360.0f) / 0.8f;
    std::vector<odx::Reflection_Type> lib(4000);
    int np = 0;
    odx::Unique_Reflections_In_Range(Phase_Records[0].Cell, Phase_Records[0].Space_Group, true, smin, smax, np, lib);
    const int n = NREFL[0][0];
    ASSERT_GT(n, 50);
    EXPECT_EQ(n, np);
    EXPECT_EQ(SX_Set_Count[0][0], n);
    EXPECT_EQ(SX_Set_Count[0][1], n);
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            EXPECT_LE(REFS(i - 1, 1, 0), REFS(i, 1, 0));
        }
        // The last index of REFS selects the pattern and the middle one the value: 1 is 2theta and
        // 3 is sin(theta)/lambda, so each can be recomputed from the other.
        EXPECT_NEAR(REFS(i, 1, 0), 2.0f * odx::Asin_Deg_sp(REFS(i, 3, 0) * 0.8f), 1e-4f);
        EXPECT_GE(REFS(i, 1, 0), 5.0f - 1e-3f);
        EXPECT_LE(REFS(i, 1, 0), 50.0f + 1e-3f);
        EXPECT_FLOAT_EQ(GAM(i, 0), 1.0f);
        // The list is also stored backwards from the end of the arrays: entry 0 is repeated at
        // 3999, entry 1 at 3998. The two copies stay apart as long as the list fills no more than
        // half the places.
        const int t = MaxREFLX - 1 - i;
        EXPECT_EQ(IREFS(t, 0), IREFS(i, 0));
        EXPECT_EQ(ICOD(t, 0), 1);
        EXPECT_FLOAT_EQ(SIGM(t, 0), 0.1f);
        EXPECT_FLOAT_EQ(REFS(t, 1, 0), REFS(i, 1, 0));
        EXPECT_EQ(Unpack_Reflection_Code(IREFS(i, 0)).vector, 1);  // wavelength component
    }
}

// (h k 0) gets h + k and -h + k; a reflection without a zero index only h + k.
TEST_F(Reflection_Primary, Zero_Index_Reflections_Get_Both_Satellites) {
    set_k({0.0f, 0.0f, 0.5f});
    Generate_Reflections_Dmin(MaxREFLX, 1);
    const int n = NREFL[0][0];
    ASSERT_GT(n, 10);
    // The primary list holds one of h and -h: a satellite whose negated parent is
    // primary comes from the -h + k pass.
    const float smin = std::sin(3.14159265f * 5.0f / 360.0f) / 0.8f;
    const float smax = std::sin(3.14159265f * 50.0f / 360.0f) / 0.8f;
    std::vector<odx::Reflection_Type> lib(4000);
    int np = 0;
    odx::Unique_Reflections_In_Range(Phase_Records[0].Cell, Phase_Records[0].Space_Group, true, smin, smax, np, lib);
    // Compares signed indices exactly, so a reflection and its opposite are told apart. The origin
    // of a satellite depends on that difference.
    auto primary = [&](int h, int k, int l) {
        for (int i = 0; i < np; ++i)
            if (lib[i].Hkl == odx::Vec3i{h, k, l}) return true;
        return false;
    };
    int origin = 0, minus_pass = 0;
    for (int i = 0; i < n; ++i) {
        const auto u = Unpack_Reflection_Code(IREFS(i, 0));
        // IHKL is 1 for a satellite and 0 for a fundamental reflection, which has no vector to
        // check.
        if (IHKL(i, 0) != 1) continue;
        if (u.h == 0 && u.k == 0 && u.l == 0) {
            ++origin;
            EXPECT_EQ(MLT(i, 0), 2);
        } else if (primary(-u.h, -u.k, -u.l)) {
            ++minus_pass;
            EXPECT_TRUE(u.h == 0 || u.k == 0 || u.l == 0) << u.h << " " << u.k << " " << u.l;
        }
    }
    EXPECT_EQ(origin, 1);
    // Without a minimum count, the check on zero indices would also pass if the -h + k pass
    // produced nothing.
    EXPECT_GT(minus_pass, 5);

    // Satellites only.
    NREFL = {};
    Phase_Records[0].Pattern[0].Irf = -1;
    Generate_Reflections_Dmin(MaxREFLX, 1);
    for (int i = 0; i < NREFL[0][0]; ++i) EXPECT_EQ(IHKL(i, 0), 1);
}

// No two listed vectors are equivalent under the group (Friedel mates included by -1).
TEST_F(Reflection_Primary, Listed_Vectors_Are_Not_Equivalent) {
    odx::Set_SpaceGroup("P 2/m", Phase_Records[0].Space_Group);
    const odx::Vec3 k{0.5f, 0.0f, 0.25f};
    set_k(k);
    Generate_Reflections_Dmin(MaxREFLX, 1);
    const int n = NREFL[0][0];
    std::vector<odx::Vec3> h;
    for (int i = 0; i < n; ++i) {
        const auto u = Unpack_Reflection_Code(IREFS(i, 0));
        const float f = IHKL(i, 0) == 1 ? 1.0f : 0.0f;
        // IREFS keeps integer parent indices, so k must be added back for satellites before real
        // vectors can be compared; fundamentals are taken as they are.
        h.push_back({u.h + f * k[0], u.k + f * k[1], u.l + f * k[2]});
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            EXPECT_FALSE(odx::Are_Equivalent_Real_Reflections(h[i], h[j], Phase_Records[0].Space_Group))
                << i << " " << j;
}

TEST_F(Reflection_Primary, Half_The_Arrays_At_Most) {
    // The fixture's arrays were sized for 4000 entries, so they are replaced by arrays that match
    // the new capacity.
    Release_Array(REFS, 4);
    for (auto* a : {&IREFS, &MLT, &IHKL, &ICOD}) Release_Array(*a, 4);
    for (auto* a : {&GAM, &SIGM}) Release_Array(*a, 4);
    MaxREFLX = 20;
    ASSERT_TRUE(Allocate_Array(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
    for (auto* a : {&IREFS, &MLT, &IHKL, &ICOD}) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
    for (auto* a : {&GAM, &SIGM}) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
    Generate_Reflections_Dmin(MaxREFLX, 1);
    // The fixture's cell gives far more than 9 reflections, so the capacity decides here. With 20
    // places the list occupies 0 to 8 and its mirrored copy 11 to 19, which leaves the two copies
    // separate.
    EXPECT_EQ(NREFL[0][0], 9);
}

// Each phase takes its limits and 2theta from its own wavelength; a phase that has none
// (the control file gives only phase 1's) takes that of phase 1.
TEST_F(Reflection_Primary, Second_Phase_Uses_Its_Own_Wavelength) {
    const struct {
        float own, used;
        const char* line;
    } cases[] = {
        {1.6f, 1.6f, " => The wavelength used for getting limits is:     1.6000"},
        {0.0f, 0.8f, " => The wavelength used for getting limits is:     0.8000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        NREFL = {};
        Run_Flags.Nph = 2;
        // Phase 2 differs from phase 1 in its wavelength alone, so a different limit or 2theta can
        // come from nothing else.
        Phase_Records[1] = Phase_Records[0];
        Phase_Records[1].Pattern[0].SX_Lambda = c.own;
        Phase_Dlim[1][0] = 0.0f;
        rt::close_all();
        ASSERT_TRUE(rt::open_write(7, "primary_two.out").ok());
        Generate_Reflections_Dmin(MaxREFLX, 1);
        Generate_Reflections_Dmin(MaxREFLX, 2);
        rt::close_all();
        // The floor of 0.001 has no effect on these cases, whose lower limits are about 0.027 and
        // 0.055.
        const float smin = std::max(std::sin(3.14159265f * 5.0f / 360.0f) / c.used, 0.001f);
        const float smax = std::sin(3.14159265f * 50.0f / 360.0f) / c.used;
        std::vector<odx::Reflection_Type> lib(4000);
        int np = 0;
        odx::Unique_Reflections_In_Range(Phase_Records[1].Cell, Phase_Records[1].Space_Group, true, smin,
                                         smax, np, lib);
        const int n1 = NREFL[0][0], n2 = NREFL[1][0];
        ASSERT_GT(n2, 10);
        EXPECT_EQ(n2, np);
        // The entries of phase 2 follow those of phase 1 in the same arrays, so they start at n1
        // and not at 0.
        for (int i = n1; i < n1 + n2; ++i) {
            EXPECT_LE(REFS(i, 3, 0), smax * (1.0f + 1e-5f));
            EXPECT_NEAR(REFS(i, 1, 0), 2.0f * odx::Asin_Deg_sp(REFS(i, 3, 0) * c.used), 1e-4f);
        }
        std::ifstream f("primary_two.out");
        std::vector<std::string> lines;
        for (std::string s; std::getline(f, s);) lines.push_back(s);
        // Both phases write this line. At 0.8 the two lines are identical and count 2; at 1.6 the
        // line of phase 1 differs and the count is 1.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(c.line)), c.used == 0.8f ? 2 : 1);
    }
    Phase_Records[1] = Phase_Record{};
    Run_Flags.Nph = 1;
}

// The stored vectors have room for MaxREFLX entries: the satellites of the origin, which
// the half-array limit does not count, can fill it, and the run stops.
TEST_F(Reflection_Primary, Too_Many_Stored_Vectors_Stop_The_Run) {
    struct Stopped {};
    // Throwing from the handler turns a stop of the run into an exception the test can expect. The
    // handler is global, so it is cleared again at the end.
    rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    Release_Array(REFS, 4);
    for (auto* a : {&IREFS, &MLT, &IHKL, &ICOD}) Release_Array(*a, 4);
    for (auto* a : {&GAM, &SIGM}) Release_Array(*a, 4);
    MaxREFLX = 20;
    ASSERT_TRUE(Allocate_Array(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
    for (auto* a : {&IREFS, &MLT, &IHKL, &ICOD}) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
    for (auto* a : {&GAM, &SIGM}) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
    for (const int nvk : {20, 21}) {  // the origin's satellites alone: 20 fit, 21 do not
        SCOPED_TRACE(nvk);
        NREFL = {};
        Phase_Record& ph = Phase_Records[0];
        ph.Nvk = nvk;
        ph.Propagation_Vectors.clear();
        // The vectors differ, so no two origin satellites coincide. Their s runs from about 0.001
        // to 0.022, below the lower limit of 0.0545, yet they are still listed: the origin's
        // satellites are not held to that limit.
        for (int i = 1; i <= nvk; ++i)
            ph.Propagation_Vectors.push_back(
                Propagation_Vector{{0.0f, 0.0f, 0.01f * static_cast<float>(i)}, {}});
        if (nvk == 21) {
            EXPECT_THROW(Generate_Reflections_Dmin(MaxREFLX, 1), Stopped);
        } else {
            EXPECT_NO_THROW(Generate_Reflections_Dmin(MaxREFLX, 1));
            EXPECT_EQ(NREFL[0][0], 20);
        }
    }
    rt::set_stop_handler({});
}

// The limits and the number of primary reflections are listed before the satellites are
// made: a run that stops on too many stored vectors still shows them.
TEST_F(Reflection_Primary, Generation_Lines_Precede_A_Stop_On_Too_Many_Vectors) {
    struct Stopped {};
    rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    rt::close_all();
    ASSERT_TRUE(rt::open_write(7, "primary_stop.out").ok());
    Phase_Record& ph = Phase_Records[0];
    const int nvk = MaxREFLX + 1;  // the origin's satellites alone overflow the stored vectors
    ph.Nvk = nvk;
    ph.Propagation_Vectors.clear();
    for (int i = 1; i <= nvk; ++i)
        ph.Propagation_Vectors.push_back(Propagation_Vector{{0.0f, 0.0f, 1.0e-4f * static_cast<float>(i)}, {}});
    EXPECT_THROW(Generate_Reflections_Dmin(MaxREFLX, 1), Stopped);
    rt::set_stop_handler({});
    // Closing the channel completes the file before it is read, even though the run was
    // interrupted by the exception.
    rt::close_all();
    std::ifstream f("primary_stop.out");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for (const char* line : {" => Reflections generated between S(1/d)min:", " => The number of primary reflections generated is: ",
                             " => The maximum sinTheta/Lambda (gen.ref.) is: ", " => The wavelength used for getting limits is: "})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The final count is printed after the satellites are made, so its absence shows that the stop
    // came in between.
    EXPECT_EQ(text.find(" => The final number of reflections is: "), std::string::npos);
}

TEST(Reflection_Field_Factor, Identity_And_Absent_Matrix) {
    const std::array<std::array<float, 3>, 3> id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // With the identity matrix the factor is 1 - l*l / (h*h + k*k + l*l): for 1 2 2 it is 1 - 4/9,
    // and for 0 0 3, which lies along the third axis, it falls to 0. Without a matrix it stays 1.
    EXPECT_FLOAT_EQ(Field_Factor({1, 2, 2}, id), 1.0f - 4.0f / 9.0f);
    EXPECT_FLOAT_EQ(Field_Factor({0, 0, 3}, id), 0.0f);
    EXPECT_FLOAT_EQ(Field_Factor({1, 2, 2}, std::nullopt), 1.0f);
}

// The Laue symbol of the generating group fills its five columns from the left, so the
// text after it starts in the same column whatever the class.
TEST_F(Reflection_Primary, Laue_Line_Writes_The_Symbol_In_Five_Columns) {
    const struct {
        const char* group;
        const char* line;
    } cases[] = {
        {"P -1", " => Laue symmetry -1    will be used to generate HKL for pattern#   1"},
        {"P 6/m", " => Laue symmetry 6/m   will be used to generate HKL for pattern#   1"},
        {"P m -3 m", " => Laue symmetry m-3m  will be used to generate HKL for pattern#   1"},
        {"P 4/m m m", " => Laue symmetry 4/mmm will be used to generate HKL for pattern#   1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        // The fixture's cell is kept for every group, since only the printed symbol is compared.
        odx::Set_SpaceGroup(c.group, Phase_Records[0].Space_Group);
        rt::close_all();
        ASSERT_TRUE(rt::open_write(7, "primary_laue.out").ok());
        Generate_Reflections_Dmin(MaxREFLX, 1);
        rt::close_all();
        std::ifstream f("primary_laue.out");
        std::vector<std::string> lines;
        for (std::string s; std::getline(f, s);) lines.push_back(s);
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(c.line)), lines.end());
    }
}
