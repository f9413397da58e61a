/*
 * Checks the neutron, X-ray attenuation and resonance tables against quoted rows and against
 * relations that the numbers must satisfy among themselves. Neutron rows are found by searching
 * for Z, because some elements have no row, while X-ray rows are reached directly at index Z - 1.
 * The tests only read the tables, so they do not depend on the order in which they run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "scattering/element_tables.h"

using namespace odx;

namespace {

// The result points into the table itself, and nullptr means that no row has this Z. Z is compared
// as a key and not used as an index, so 201 works like any other value.
const Neutron_Element_Row* neutron_row(int z) {
    for (const auto& r : Neutron_Element_Rows)
        if (r.Z == z) return &r;
    return nullptr;
}

TEST(NeutronElementRows, TellingEntriesOfTheNeutronNewsTable) {
    struct Case { int z; float b, inc, abs; };
    const Case cases[] = {{1, -0.3739f, 80.26f, 0.3326f}, {2, 0.326f, 0.0f, 0.00747f}, {5, 0.53f, 1.7f, 767.0f},
                          {23, -0.03824f, 5.08f, 5.08f},  {26, 0.945f, 0.4f, 2.56f},    {48, 0.487f, 3.46f, 2520.0f},
                          {62, 0.08f, 39.0f, 5922.0f},    {64, 0.65f, 0.0f, 49700.0f},  {88, 1.0f, 0.0f, 12.8f},
                          {92, 0.8417f, 0.005f, 7.57f},   {201, 0.6671f, 2.05f, 0.00052f}};
    for (const auto& c : cases) {
        const auto* r = neutron_row(c.z);
        ASSERT_NE(r, nullptr) << c.z;
        EXPECT_FLOAT_EQ(r->b_coh, c.b) << c.z;
        EXPECT_FLOAT_EQ(r->sigma_inc, c.inc) << c.z;
        EXPECT_FLOAT_EQ(r->sigma_abs, c.abs) << c.z;
    }
}

TEST(NeutronElementRows, ElementsWithoutDataHaveNoRowAndNegativeLengthsAreKept) {
    for (int z : {84, 85, 86, 87, 89, 97, 98, 103}) EXPECT_EQ(neutron_row(z), nullptr) << z;
    for (int z : {1, 3, 22, 23, 25}) EXPECT_LT(neutron_row(z)->b_coh, 0.0f) << z;
    for (int z : {2, 8, 51, 54, 58, 64, 77, 88, 90, 94, 96}) EXPECT_EQ(neutron_row(z)->sigma_inc, 0.0f) << z;
}

TEST(XrayAttenuationRows, ElementsOneToCaliforniumWithTheQuotedRows) {
    std::set<int> seen;
    for (const auto& r : Xray_Attenuation_Rows) {
        seen.insert(r.Z);
        for (int a = 0; a < 7; ++a) {
            EXPECT_GT(r.mu_rho[a], 0.0f) << r.Z;
            EXPECT_GT(r.sigma_tot[a], 0.0f) << r.Z;
        }
    }
    // The set drops duplicates, so 98 distinct integers with minimum 1 and maximum 98 leave no
    // gap.
    EXPECT_EQ(seen.size(), 98u);
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), 98);
    const auto& cu = Xray_Attenuation_Rows[28];
    // Stops a shifted table here, before another element's numbers are compared.
    ASSERT_EQ(cu.Z, 29);
    EXPECT_FLOAT_EQ(cu.sigma_tot[2], 5470.0f);
    EXPECT_FLOAT_EQ(cu.sigma_tot[1], 5180.0f);
    // The Mo K edge lies between the Ag and Mo lines.
    const auto& mo = Xray_Attenuation_Rows[41];
    EXPECT_GT(mo.mu_rho[0], mo.mu_rho[1]);
}

TEST(XrayAttenuationRows, CrossSectionIsMassCoefficientTimesAtomicMass) {
    // sigma (barns) = mu/rho (cm2/g) x A / 0.6022; three figures each.
    const auto& fe = Xray_Attenuation_Rows[25];
    ASSERT_EQ(fe.Z, 26);
    // Rounding to three figures can move either value by up to 0.5 %, so the two together are
    // allowed 1 % of the cross section.
    for (int a = 0; a < 7; ++a) EXPECT_NEAR(fe.sigma_tot[a], fe.mu_rho[a] * 55.847f / 0.6022f, 0.01f * fe.sigma_tot[a]);
}

TEST(ResonanceTables, NuclidesCountsAndTellingRows) {
    const char* names[14] = {"Sm_nat", "Sm_149", "Eu_nat", "Eu_151", "Gd_nat", "Gd_155", "Gd_157",
                             "Dy_164", "Er_nat", "Er_167", "Yb_nat", "Yb_168", "Yb_174", "Lu_176"};
    const int counts[14] = {50, 50, 60, 60, 66, 90, 100, 11, 60, 60, 40, 40, 11, 50};
    int total = 0;
    for (int n = 0; n < 14; ++n) {
        EXPECT_STREQ(Resonance_Tables[n].name, names[n]);
        EXPECT_EQ(Resonance_Tables[n].count, counts[n]);
        // Four floats per row: the counts add up to 748 rows, hence 2992 values.
        total += 4 * Resonance_Tables[n].count;
        for (int i = 0; i < Resonance_Tables[n].count; ++i) {
            const auto& r = Resonance_Tables[n].rows[i];
            // The first row has no predecessor; after it column 0 must rise strictly, so a
            // repeated energy fails as well.
            if (i > 0) {
                EXPECT_GT(r[0], Resonance_Tables[n].rows[i - 1][0]) << names[n];
            }
            EXPECT_LE(r[2], 0.0f) << names[n];
            // Column 3 is the modulus of the pair in columns 1 and 2, within the rounding of the
            // stored figures.
            EXPECT_NEAR(r[3], std::hypot(r[1], r[2]), 0.1f) << names[n] << " row " << i;
        }
    }
    EXPECT_EQ(total, 2992);
    const auto& gd157 = Resonance_Tables[6];
    int largest = 0;
    for (int i = 0; i < gd157.count; ++i)
        if (gd157.rows[i][3] > gd157.rows[largest][3]) largest = i;
    EXPECT_FLOAT_EQ(gd157.rows[largest][0], 0.036f);
    EXPECT_FLOAT_EQ(gd157.rows[largest][3], 72.97f);
    EXPECT_FLOAT_EQ(Resonance_Tables[7].rows[0][0], 0.05f);
    EXPECT_FLOAT_EQ(Resonance_Tables[11].rows[29][3], 192.60f);  // Yb_168 at 0.60 eV
}

}  // namespace
