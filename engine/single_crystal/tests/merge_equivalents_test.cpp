#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "cycles/cycle_state.h"
#include "reflections/reflection_records.h"
#include "runtime/channels.h"
#include "single_crystal/merge_equivalents.h"
#include "spacegroups/set_spacegroup.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"

using namespace korvane;

namespace {

namespace fs = std::filesystem;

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

    struct Expected {
        odx::Vec3i h;
        int n;
        double mean;
    };
    std::vector<Expected> expected;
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
    std::vector<bool> used(expected.size(), false);
    for (const std::string& l : merged) {
        int h = 0, k = 0, m = 0;
        float fmean = 0, fcalc = 0, phase = 0;
        ASSERT_TRUE(rt::read_from(l, "(3i4,2f14.8,f12.4)", h, k, m, fmean, fcalc, phase).ok()) << l;
        bool found = false;
        for (std::size_t i = 0; i < expected.size() && !found; ++i) {
            if (used[i] || !odx::Are_Equivalent_Reflections({h, k, m}, expected[i].h, ph.Space_Group, true)) continue;
            found = used[i] = true;
            EXPECT_NEAR(fmean, expected[i].mean, 2e-6 * expected[i].mean + 1e-4) << l;
        }
        EXPECT_TRUE(found) << l;
    }
    // The report's counts: all 171 reflections read, 68 unique; R-internal over the
    // groups with equivalents is the cctbx r_int taken over those same groups.
    const auto report = lines_of("sx.mrg");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0], " DATA REDUCTION FILE ");
    auto value_of = [&](const std::string& head) {
        for (const std::string& l : report)
            if (l.rfind(head, 0) == 0) return std::stod(l.substr(head.size()));
        ADD_FAILURE() << head;
        return -1.0;
    };
    EXPECT_EQ(value_of(" => Number of reflections read               : "), 171);
    EXPECT_EQ(value_of(" => Number of valid independent   reflections: "), 68);
    int equivalent = 0;
    for (const Expected& e : expected)
        if (e.n >= 2) equivalent += e.n;
    EXPECT_EQ(value_of(" => Number of equivalent          reflections: "), equivalent);
    ASSERT_GT(r_int, 0.0);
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
    EXPECT_EQ(g2.NEqv, 2);
    EXPECT_FLOAT_EQ(g2.Fmean, 42.0f);
    EXPECT_FLOAT_EQ(g2.Smean, 2.0f);  // two members next to each other: sigma sum over 1
    EXPECT_EQ(s.Equivalent, 4);
    EXPECT_NEAR(s.R_Internal, 100.0 * (2 + 2 + 2 + 2) / (100 + 104 + 40 + 44), 1e-4);
}

TEST(MergeEquivalents, NoEquivalentsGiveZeroAgreement) {
    std::vector<Merge_Reflection> r = {refl(1, 0, 0, 5, 1, 0.1f), refl(2, 0, 0, 6, 1, 0.2f)};
    const Merge_Summary s =
        Merge_Sorted_Reflections(r, [](const Merge_Reflection&, const Merge_Reflection&) { return false; }, -1, false);
    EXPECT_EQ(s.Groups.size(), 2u);
    EXPECT_EQ(s.Equivalent, 0);
    EXPECT_EQ(s.R_Internal, 0.0f);
    EXPECT_EQ(s.R_Weighted, 0.0f);
    EXPECT_FLOAT_EQ(s.Average_Sigma, 1.0f);
}

}  // namespace
