/*
 * Checks the table of ionic radii against quoted rows and against its own regularities. An ion may
 * occur in several rows, so a row is identified by ion, coordination and spin state together. The
 * later checks cover the order of rows, the number of distinct ions and the fixed offset between
 * the two radii.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "scattering/shannon_radii_table.h"

using namespace odx;

namespace {

TEST(ShannonRadii, TellingRowsOfThePublishedTable) {
    struct Case { const char *ion, *ec, *cn, *sp; float cr, ir; };
    const Case cases[] = {{"AG+1", "4d10", "IVsq", "", 1.16f, 1.02f}, {"FE+2", "3d6", "VI", "LS", 0.75f, 0.61f},
                          {"FE+2", "3d6", "VI", "HS", 0.92f, 0.78f},  {"H+1", "1s0", "I", "", -0.24f, -0.38f},
                          {"N+5", "1s2", "III", "", 0.044f, -0.104f}, {"O-2", "2p6", "VI", "", 1.26f, 1.40f},
                          {"OH-1", "", "II", "", 1.18f, 1.32f},       {"RB+1", "4p6", "XIV", "", 1.97f, 1.83f},
                          {"TI+4", "3p6", "VI", "", 0.745f, 0.605f},  {"PB+2", "6s2", "IVpy", "", 1.12f, 0.98f},
                          {"GD+3", "4f7", "VI", "", 1.078f, 0.938f},  {"U+4", "5f2", "VI", "", 1.03f, 0.89f}};
    for (const auto& c : cases) {
        bool found = false;
        for (const auto& r : Shannon_Radii_Rows)
            if (std::string(r.ion) == c.ion && std::string(r.CN) == c.cn && std::string(r.SP) == c.sp) {
                // The electron configuration is not part of the match, so a wrong one is reported
                // as such and not as a missing row.
                found = true;
                EXPECT_STREQ(r.ec, c.ec) << c.ion;
                EXPECT_FLOAT_EQ(r.CR, c.cr) << c.ion << " " << c.cn;
                EXPECT_FLOAT_EQ(r.IR, c.ir) << c.ion << " " << c.cn;
            }
        EXPECT_TRUE(found) << c.ion << " " << c.cn << " " << c.sp;
    }
}

TEST(ShannonRadii, RowOrderIonsAndTheRadiusOffset) {
    std::set<std::string> ions;
    for (const auto& r : Shannon_Radii_Rows) ions.insert(r.ion);
    EXPECT_EQ(ions.size(), 206u);
    EXPECT_STREQ(Shannon_Radii_Rows.front().ion, "AC+3");
    EXPECT_STREQ(Shannon_Radii_Rows.back().ion, "ZR+4");
    // The two FE+2 rows at VI: low spin first.
    int ls = -1, hs = -1;
    // Keeps the positions of the two spin states. If neither row existed, both would stay -1 and
    // the check after the loop would fail, as -1 is not 0.
    for (int i = 0; i < 495; ++i) {
        const auto& r = Shannon_Radii_Rows[i];
        if (std::string(r.ion) == "FE+2" && std::string(r.CN) == "VI") (std::string(r.SP) == "LS" ? ls : hs) = i;
    }
    EXPECT_EQ(hs, ls + 1);
    // Crystal radius = ionic radius + 0.14 for cations, - 0.14 for anions, in nearly every row.
    int off = 0;
    for (const auto& r : Shannon_Radii_Rows) {
        // A minus sign in the name marks an anion, for which the difference is taken the other way
        // round: O-2 at VI gives 1.40 - 1.26 = 0.14. N+5 at III gives 0.044 + 0.104 = 0.148 and
        // counts as an exception.
        float d = std::string(r.ion).find('-') != std::string::npos ? r.IR - r.CR : r.CR - r.IR;
        if (std::fabs(d - 0.14f) > 0.002f) ++off;
    }
    EXPECT_LT(off, 5);
}

}  // namespace
