// Element-property tables of the data keywords and their plot files, and the rare-earth
// resonance tables, through the built calculator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

int count_lines(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
}

TEST(DataTables, NeutronPlotFilesAndOneWarning) {
    auto r = run_keywords("DATA_NEUTRONS PLOT\n");
    EXPECT_EQ(count_prefix(r.log, " Warning: Zentrel is not installed"), 1);
    auto bcoh = odx_test::file_lines("neutrons_bcoh.zgf");
    ASSERT_EQ(bcoh.size(), 16u + 96u + 1u);
    EXPECT_EQ(bcoh[0], "# .ZGF (Zentrel Graphics file) created by TAVREX:");
    EXPECT_EQ(bcoh[5], "#   XMIN XMAX     :    0.00  96.10");
    EXPECT_EQ(bcoh[14], "#             STYLE : 0");
    // Iron: x in columns 1-10, y in 12-26, the comment from column 32 at its 64 characters.
    EXPECT_EQ(bcoh[16 + 25], " 26.000000         0.94500     FE  :         0.94500" + std::string(43, ' '));
    EXPECT_EQ(odx_test::file_lines("neutrons_sedinc.zgf")[14], "#             STYLE : 1");
    EXPECT_EQ(odx_test::file_lines("neutrons_sea.zgf").size(), 16u + 96u + 1u);
}

TEST(DataTables, XrayFilesHaveSevenAnodePatternsAndNoBanner) {
    auto r = run_keywords("DATA_XRAYS PLOT\nDATA_DENSITY X PLOT\n");
    for (const char* name : {"X_rays_tics.zgf", "X_rays_mac.zgf"}) {
        SCOPED_TRACE(name);
        auto f = odx_test::file_lines(name);
        ASSERT_FALSE(f.empty());
        EXPECT_EQ(f[0].rfind("# MAIN LEGEND TEXT: ", 0), 0u);
        EXPECT_EQ(f[3], "#   XMIN XMAX     :    0.00  96.10");
        // The smallest Cr value over all entries is the marker of the entries without data.
        EXPECT_EQ(f[4].substr(0, 36), "#   YMIN YMAX     :         -1.00000");
        EXPECT_EQ(f[5], "# NUMBER OF PATTERNS:      7");
        EXPECT_EQ(count_lines(f, "#             TITLE : Ag"), 1);
        EXPECT_EQ(count_lines(f, "#             TITLE : Cr"), 1);
        EXPECT_EQ(f.size(), 6u + 7u * (8u + 96u) + 1u);
    }
    // The mass attenuation listing follows the first file.
    int tics = find_prefix(r.log, " Warning: Zentrel is not installed");
    int mac = find_line(r.log, "                    Mass attenuation coefficient (cm2/g)");
    EXPECT_GT(mac, tics);
    EXPECT_EQ(count_prefix(r.log, " Warning: Zentrel is not installed"), 2);
    // PLOT as second argument of the density keyword asks for no file.
    EXPECT_TRUE(odx_test::file_lines("atomic_density.zgf").empty());
}

TEST(DataTables, ResonanceTablesOfTheFirstIsotopeInTableOrder) {
    auto r = run_keywords("DATA_NEUTRONS YB_NAT SM_149\nDATA_NEUTRONS SM_NAT PLOT_ALL\nDATA_NEUTRONS DY_164 PLOT\n");
    EXPECT_GE(find_line(r.log, "     Element : Sm_149"), 0);
    EXPECT_EQ(find_line(r.log, "     Element : Yb_nat"), -1);
    EXPECT_GE(find_prefix(r.log, "     1     0.010     2.860"), 0);
    auto all = odx_test::file_lines("neutrons_Sm_nat.zgf");
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(count_lines(all, "#" + std::string(80, '-')), 3);
    EXPECT_EQ(count_lines(all, "#             TITLE : Mod(b) = f(energy)"), 1);
    EXPECT_EQ(all[5], "# MAIN LEGEND TEXT: Neutron coherent scattering length for Sm_nat");
    auto mod = odx_test::file_lines("neutrons_Dy_164_mod.zgf");
    ASSERT_EQ(mod.size(), 19u + 11u + 1u);
    EXPECT_EQ(count_lines(mod, "#" + std::string(70, '-')), 1);
    EXPECT_EQ(odx_test::file_lines("neutrons_Dy_164_Im.zgf").size(), 19u + 11u + 1u);
}

}  // namespace
