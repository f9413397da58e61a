/*
 * Checks the merging of symmetry-equivalent reflections at three levels: a whole file merged
 * through Merge_Equivalent_Reflections, hand-made lists passed to Order_By_Stl and then
 * Merge_Sorted_Reflections, and a magnetic phase merged straight from the global reflection
 * arrays. The list functions work as a pair, because grouping compares reflections within a narrow
 * window of sin(theta)/lambda and so needs the sorted order. The file-based tests set up global
 * phase and pattern records first, run the merge, then read its output back from the working
 * directory. Control_File_Code gives those output files their stem, so it must be set before the
 * call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "data/reflection_lists.h"
#include "reflections/reflection_records.h"
#include "runtime/channels.h"
#include "single_crystal/merge_equivalents.h"
#include "spacegroups/set_spacegroup.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

using namespace korvane;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector rather than an error, so callers check the
// size before they index into the result.
std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

Merge_Reflection refl(int h, int k, int l, float f, float s, float stl) {
    Merge_Reflection r;
    r.h = h;
    r.k = k;
    r.l = l;
    r.Fobs = f;
    r.Sigma = s;
    r.Stl = stl;
    return r;
}

TEST(MergeEquivalents, DensityMapFileAgreesWithTheCctbxMerge) {
    // The merged list is read back below under this same name, sx.fou. Working on a copy keeps the
    // reference data unmerged, and overwriting makes a rerun start from the full input again.
    fs::copy_file(fs::path(TEST_DATA_DIR) / "merge_p432.fou", "sx.fou", fs::copy_options::overwrite_existing);
    Phase_Record& ph = Phase_Records[0];
    ph = Phase_Record{};
    odx::Set_SpaceGroup("P 4 3 2", ph.Space_Group);
    odx::Define_Cell({8.1f, 8.1f, 8.1f}, {90.0f, 90.0f, 90.0f}, ph.Cell);
    Pattern_Records[0] = Pattern_Record{};
    Pattern_Records[0].Job = 1;  // neutrons: Friedel mates merge
    Control_File_Code = "sx";
    ASSERT_TRUE(rt::open_read(9, "sx.fou").ok());
    Merge_Equivalent_Reflections(9, 1);
    rt::close(9);

    // One group of the reference file: a representative index, the number of reflections merged
    // into it and their mean F.
    struct Expected {
        odx::Vec3i h;
        int n;
        double mean;
    };
    std::vector<Expected> expected;
    // Stays negative if the reference file has no r_int line, which the ASSERT_GT further down
    // then reports.
    double r_int = -1.0;
    for (const std::string& l : lines_of(std::string(TEST_DATA_DIR) + "/merge_p432_cctbx.txt")) {
        std::stringstream s(l);
        if (l.rfind("r_int", 0) == 0) {
            std::string w;
            s >> w >> r_int;
            continue;
        }
        if (l.rfind("unique", 0) == 0) continue;
        Expected e;
        s >> e.h[0] >> e.h[1] >> e.h[2] >> e.n >> e.mean;
        expected.push_back(e);
    }
    ASSERT_EQ(expected.size(), 68u);
    const auto merged = lines_of("sx.fou");
    ASSERT_EQ(merged.size(), expected.size());
    // Each reference group may be matched once only. With equal list sizes, a match for every
    // merged line therefore proves a one-to-one pairing. The search goes by symmetry, not by equal
    // indices, since the two programs may choose different representatives of a group.
    std::vector<bool> used(expected.size(), false);
    for (const std::string& l : merged) {
        int h = 0, k = 0, m = 0;
        float fmean = 0, fcalc = 0, phase = 0;
        ASSERT_TRUE(rt::read_from(l, "(3i4,2f14.8,f12.4)", h, k, m, fmean, fcalc, phase).ok()) << l;
        bool found = false;
        for (std::size_t i = 0; i < expected.size() && !found; ++i) {
            if (used[i] || !odx::Are_Equivalent_Reflections({h, k, m}, expected[i].h, ph.Space_Group, true)) continue;
            found = used[i] = true;
            // The tolerance is relative plus absolute: a mean of 50 may differ by 1e-4 + 1e-4 =
            // 2e-4.
            EXPECT_NEAR(fmean, expected[i].mean, 2e-6 * expected[i].mean + 1e-4) << l;
        }
        EXPECT_TRUE(found) << l;
    }
    // The report's counts: all 171 reflections read, 68 unique; R-internal over the
    // groups with equivalents is the cctbx r_int taken over those same groups.
    const auto report = lines_of("sx.mrg");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0], " DATA REDUCTION FILE ");
    // Parses the number that follows the first report line starting with head, so head must match
    // the report's spacing exactly. A missing line records a failure and returns -1.
    auto value_of = [&](const std::string& head) {
        for (const std::string& l : report)
            if (l.rfind(head, 0) == 0) return std::stod(l.substr(head.size()));
        ADD_FAILURE() << head;
        return -1.0;
    };
    EXPECT_EQ(value_of(" => Number of reflections read               : "), 171);
    EXPECT_EQ(value_of(" => Number of valid independent   reflections: "), 68);
    // Counts members, not groups, and leaves out singles: groups of 1, 3 and 2 would give 5.
    int equivalent = 0;
    for (const Expected& e : expected)
        if (e.n >= 2) equivalent += e.n;
    EXPECT_EQ(value_of(" => Number of equivalent          reflections: "), equivalent);
    ASSERT_GT(r_int, 0.0);
    // The reference value is a fraction and the report gives percent. The tolerance just covers
    // rounding to two decimals, which is off by 0.005 at most.
    EXPECT_NEAR(value_of(" => R-internal for equivalent reflections (%): "), 100.0 * r_int, 0.0051);
}

TEST(MergeEquivalents, GroupsSigmasAndWindow) {
    // Cubic: 3 3 3 and 5 1 1 share sin(theta)/lambda but are not equivalent.
    odx::Space_Group_Type spg;
    odx::Set_SpaceGroup("P m -3 m", spg);
    auto same = [&](const Merge_Reflection& a, const Merge_Reflection& b) {
        return odx::Are_Equivalent_Reflections({a.h, a.k, a.l}, {b.h, b.k, b.l}, spg, true);
    };
    std::vector<Merge_Reflection> r = {refl(3, 3, 3, 100, 2, 0.5f),  refl(5, 1, 1, 40, 1, 0.5f),
                                       refl(3, -3, 3, 104, 2, 0.5f), refl(1, 5, 1, 44, 1, 0.5f),
                                       refl(1, 0, 0, 7, 0.5f, 0.1f), refl(0, 0, 1, 9, 0.5f, 0.100011f)};
    // Entries of equal Stl must keep their input order here, or the interleaved positions 3 to 6
    // checked below would change.
    Order_By_Stl(r);
    const Merge_Summary s = Merge_Sorted_Reflections(r, same, -1, false);
    ASSERT_EQ(s.Groups.size(), 4u);
    // 1 0 0 and 0 0 1 are equivalent but lie outside the window of 1e-5.
    EXPECT_EQ(s.Groups[0].NEqv, 1);
    EXPECT_FLOAT_EQ(s.Groups[0].Fmean, 7.0f);
    EXPECT_FLOAT_EQ(s.Groups[0].Smean, 0.5f);  // a group of one keeps its sigma
    EXPECT_EQ(s.Groups[1].NEqv, 1);
    // 3 3 3 with 3 -3 3 (positions 3 and 5, interleaved with 5 1 1 at 4): the sigma
    // term sums every position of Ini..Fin, 5 1 1's too, over Fin - Ini = 2.
    const Merge_Group& g = s.Groups[2];
    EXPECT_EQ(g.NEqv, 2);
    EXPECT_EQ(g.Ini, 3);
    EXPECT_EQ(g.Fin, 5);
    EXPECT_FLOAT_EQ(g.Fmean, 102.0f);
    EXPECT_FLOAT_EQ(g.Smean, (2.0f + 1.0f + 2.0f) / 2.0f);
    const Merge_Group& g2 = s.Groups[3];
    // 5 1 1 and 1 5 1 stand at positions 4 and 6 with 3 -3 3 between them, so the same sigma rule
    // gives (1 + 2 + 1) / (6 - 4) = 2.
    EXPECT_EQ(g2.NEqv, 2);
    EXPECT_FLOAT_EQ(g2.Fmean, 42.0f);
    EXPECT_FLOAT_EQ(g2.Smean, 2.0f);  // two members next to each other: sigma sum over 1
    EXPECT_EQ(s.Equivalent, 4);
    // Deviations from the group means, 2 for each of the four members, over the sum of their F:
    // 800 / 288 = 2.78 %. The two single reflections enter neither sum.
    EXPECT_NEAR(s.R_Internal, 100.0 * (2 + 2 + 2 + 2) / (100 + 104 + 40 + 44), 1e-4);
}

// The reflections come back in increasing sin(theta)/lambda with every column they
// carry, through a scratch channel that is closed again (a file left on it is closed).
TEST(MergeEquivalents, OrderByStlCarriesEveryColumnAndFreesTheScratchChannel) {
    std::vector<Merge_Reflection> r;
    for (int i = 0; i < 5; ++i) {
        // The factor 3 shuffles the five Stl values without repeating one, so the sorted order has
        // no ties.
        Merge_Reflection x = refl(i + 1, -i, 2 * i, 10.0f + static_cast<float>(i), 0.5f + static_cast<float>(i),
                                  0.1f * static_cast<float>((3 * i) % 5 + 1));
        x.Fcalc = 20.0f + static_cast<float>(i);
        x.Phase = -1.5f + static_cast<float>(i);
        x.Ivk = i % 2;
        x.Cod = i + 1;
        x.F2cal = 100.0f * static_cast<float>(i);
        r.push_back(x);
    }
    const std::vector<Merge_Reflection> before = r;
    // Occupies the channel that the sort uses, with a record that must survive on disk without any
    // sort data added to it.
    ASSERT_TRUE(rt::open_write(199, "left_on_199.txt").ok());
    ASSERT_TRUE(rt::write_record(199, "kept").ok());
    Order_By_Stl(r);
    EXPECT_FALSE(rt::is_open(199));
    EXPECT_EQ(lines_of("left_on_199.txt"), std::vector<std::string>{"kept"});
    ASSERT_EQ(r.size(), before.size());
    // stl of input i is 0.1 ((3 i) mod 5 + 1): order 0, 2, 4, 1, 3.
    const int expected[] = {0, 2, 4, 1, 3};
    for (std::size_t j = 0; j < r.size(); ++j) {
        const Merge_Reflection& a = r[j];
        const Merge_Reflection& b = before[static_cast<std::size_t>(expected[j])];
        EXPECT_EQ(std::vector<int>({a.h, a.k, a.l, a.Ivk, a.Cod}), std::vector<int>({b.h, b.k, b.l, b.Ivk, b.Cod})) << j;
        // Exact comparison: the floats must return from the scratch channel without rounding.
        EXPECT_EQ(std::vector<float>({a.Fobs, a.Sigma, a.Stl, a.Fcalc, a.Phase, a.F2cal}),
                  std::vector<float>({b.Fobs, b.Sigma, b.Stl, b.Fcalc, b.Phase, b.F2cal}))
            << j;
    }
    std::vector<Merge_Reflection> none;
    Order_By_Stl(none);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(rt::is_open(199));
}

// With only single groups the sums behind both agreement factors are empty. The result must be a
// plain 0, since a NaN from 0 / 0 would fail these comparisons.
TEST(MergeEquivalents, NoEquivalentsGiveZeroAgreement) {
    std::vector<Merge_Reflection> r = {refl(2, 0, 0, 6, 1, 0.2f), refl(1, 0, 0, 5, 1, 0.1f)};
    Order_By_Stl(r);
    const Merge_Summary s =
        Merge_Sorted_Reflections(r, [](const Merge_Reflection&, const Merge_Reflection&) { return false; }, -1, false);
    EXPECT_EQ(s.Groups.size(), 2u);
    EXPECT_EQ(s.Equivalent, 0);
    EXPECT_EQ(s.R_Internal, 0.0f);
    EXPECT_EQ(s.R_Weighted, 0.0f);
    EXPECT_FLOAT_EQ(s.Average_Sigma, 1.0f);
}

}  // namespace


namespace {

// Releases the array first, so that no extents or values from an earlier test remain.
template <class T>
bool fresh_array(Dyn_Array<T>& a, int width, int e1, int e2 = -1, int e3 = -1) {
    Release_Array(a, width);
    return Allocate_Array(a, width, e1, e2, e3);
}

// A magnetic phase of one pattern: reflections of equal sin(theta)/lambda and equal
// calculated intensity merge, others stay apart; the merged file carries the data type
// of the phase's intensity file.
TEST(MergeMagneticIntensities, EqualCalculatedIntensitiesMergeIntoTheIntensityFile) {
    rt::close_all();
    MaxREFLX = 10;
    for (auto* a : {&FF, &CORR, &FOBS, &SIGM}) ASSERT_TRUE(fresh_array(*a, 4, MaxREFLX, 1));
    for (auto* a : {&IREFS, &IHKL, &ICOD}) ASSERT_TRUE(fresh_array(*a, 4, MaxREFLX, 1));
    ASSERT_TRUE(fresh_array(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
    Run_Flags = Run_Flags_Record{};
    Run_Flags.Nph = 1;
    Run_Flags.NPATT = 1;
    Run_Flags.Title = "merge test";
    Phase_Records[0] = Phase_Record{};
    Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
    // Scales the calculated values: 2 * 5 = 10 and 2 * 3 = 6, which equal the observed group means
    // and bring rf to zero.
    Phase_Pattern_Parameters[0][0].Value[0] = 2.0f;
    NREFL = {};
    NREFL[0][0] = 3;
    Intensity_Summaries[0][0] = Intensity_File_Summary{};
    // Itype and Lambda return in the fourth line of the merged file.
    Intensity_Summaries[0][0].Itype = 1;
    Intensity_Summaries[0][0].Lambda = 1.5f;
    Control_File_Code = "mag";
    struct Row {
        int h, k, l;
        float ff, fobs, sigma, stl;
    };
    // All three share one Stl, so only the calculated intensity keeps 1 1 0 out of the group.
    const Row rows[3] = {{1, 0, 0, 5.0f, 9.0f, 1.0f, 0.1f}, {0, 1, 0, 5.0f, 11.0f, 1.0f, 0.1f}, {1, 1, 0, 3.0f, 6.0f, 1.0f, 0.1f}};
    for (int i = 0; i < 3; ++i) {
        // Rows fill the arrays from the end downwards: with MaxREFLX = 10 they go to 9, 8 and 7.
        const int t = MaxREFLX - 1 - i;
        IREFS(t, 0) = Pack_Reflection_Code(rows[i].h, rows[i].k, rows[i].l, 1, 1);
        ICOD(t, 0) = 1;
        FF(t, 0) = rows[i].ff;
        CORR(t, 0) = 1.0f;
        FOBS(t, 0) = rows[i].fobs;
        SIGM(t, 0) = rows[i].sigma;
        REFS(t, 3, 0) = rows[i].stl;
    }
    // Starts at an impossible value, so a call that leaves it unset fails the check.
    float rf = -1.0f;
    Merge_Magnetic_Intensities(1, 1, rf);
    rt::close_all();
    // Groups: (9 + 11)/2 = 10 against 10, and 6 against 6.
    EXPECT_NEAR(rf, 0.0f, 1e-4f);
    const std::vector<std::string> merged = lines_of("mag_1_1_merged.int");
    ASSERT_EQ(merged.size(), 6u);
    EXPECT_EQ(merged[0], "merge test");
    EXPECT_EQ(merged[1], "(3i4,2f13.4,i3,4f8.4)");
    EXPECT_EQ(merged[3], "  1.5000       1       0");
    const std::vector<std::string> report = lines_of("mag_1_1.mrg");
    bool two_merged = false;
    for (const std::string& l : report)
        two_merged = two_merged || l.rfind(" => Number of equivalent          reflections:      2", 0) == 0;
    EXPECT_TRUE(two_merged);
}

}  // namespace
