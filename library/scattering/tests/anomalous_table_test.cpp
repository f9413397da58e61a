/*
 * Checks the dispersion table and the two wavelength-to-index rules. Tests on the table use a
 * fixture that fills it before each one; they compare chosen rows exactly, hold the others to
 * broad bounds, and confirm that a refill restores altered data in the same storage. The anode and
 * radiation tests need no fill, because the anode table is an initialised constant. Rows are
 * addressed by their one-based number, as the table's readers do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "scattering/anomalous_table.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"
#include "table_test_support.h"

using namespace odx;

namespace {

// Blank-separated keys in row order, so a key's position in the text is its atomic number, up to
// the closing ze at row 98.
const char* const kKeys =
    "h he li be b c n o f ne na mg al si p s cl ar k ca sc ti v cr mn fe co ni cu zn ga ge as se br kr "
    "rb sr y zr nb mo tc ru rh pd ag cd in sn sb te i xe cs ba la ce pr nd pm sm eu gd tb dy ho er tm yb "
    "lu hf ta w re os ir pt au hg tl pb bi po at rn fr ra ac th pa u np pu am cm bk ze";

// row counts from 1. The five values follow the anode order Cr, Fe, Cu, Mo, Ag, so the jump of
// iron's f'' from 0.566 to 3.204 sits between its own line and that of copper.
struct Telling { int row; const char* key; float fp[5]; float fpp[5]; };
const Telling kTelling[] = {
    {1, "h", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {2, "he", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {3, "li", {0.002f, 0.002f, 0.001f, 0, 0}, {0.001f, 0.001f, 0, 0, 0}},
    {6, "c", {0.035f, 0.026f, 0.017f, 0.002f, 0}, {0.021f, 0.015f, 0.009f, 0.002f, 0.001f}},
    {8, "o", {0.090f, 0.069f, 0.047f, 0.008f, 0.003f}, {0.073f, 0.052f, 0.032f, 0.006f, 0.004f}},
    {14, "si", {0.355f, 0.311f, 0.244f, 0.072f, 0.042f}, {0.693f, 0.509f, 0.330f, 0.071f, 0.043f}},
    {26, "fe", {-1.339f, -2.095f, -1.179f, 0.301f, 0.244f}, {0.764f, 0.566f, 3.204f, 0.845f, 0.545f}},
    {29, "cu", {-0.795f, -1.129f, -2.019f, 0.263f, 0.265f}, {1.196f, 0.888f, 0.589f, 1.266f, 0.826f}},
    {42, "mo", {-0.063f, -0.012f, -0.191f, -1.825f, -1.416f}, {5.353f, 4.043f, 2.735f, 0.688f, 3.103f}},
    {47, "ag", {-0.924f, -0.259f, -0.060f, -1.085f, -1.834f}, {8.235f, 6.271f, 4.282f, 1.101f, 0.717f}},
    {64, "gd", {-5.779f, -7.565f, -9.242f, -0.564f, -0.774f}, {5.773f, 4.427f, 11.946f, 3.904f, 2.595f}},
    {92, "u", {-10.930f, -7.126f, -5.359f, -10.673f, -6.735f}, {23.121f, 18.879f, 13.409f, 9.654f, 10.637f}},
    {97, "bk", {-14.827f, -10.539f, -6.498f, -7.990f, -7.485f}, {26.801f, 21.942f, 16.317f, 4.908f, 7.931f}},
    {98, "ze", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
};

// at() makes a wrong number fail loudly: z = 0 wraps to a huge index and throws.
const Anomalous_Dispersion_Type& row(int z) {
    return Anomalous_Dispersion_Table.at(static_cast<std::size_t>(z - 1));
}

// The calculators' search by symbol: case ignored, blanks padded, first match.
int row_of(std::string_view symbol) {
    // Trailing blanks go but leading ones stay, and the whole text is compared: "FE  " becomes
    // "fe" and finds 26, while "fe3+" matches nothing and gives 0.
    const std::string key = Lower_Case(ftext::trim_right(symbol));
    for (std::size_t i = 0; i < Anomalous_Dispersion_Table.size(); ++i)
        if (Anomalous_Dispersion_Table[i].Symbol == key) return static_cast<int>(i) + 1;
    return 0;
}

class AnomalousTable : public ::testing::Test {
protected:
    // Runs before each test, so the table is whole again even after the test that alters and
    // removes it.
    void SetUp() override { Fill_Anomalous_Table(); }
};

}  // namespace

TEST_F(AnomalousTable, RowsAreTheElementsByAtomicNumberThenTheNullScatterer) {
    ASSERT_EQ(Anomalous_Dispersion_Table.size(), 98u);
    scattering_test::expect_symbols_are_keys(Anomalous_Dispersion_Table, kKeys);
}

TEST_F(AnomalousTable, TellingRowsAreStoredExactly) {
    for (const Telling& t : kTelling) {
        SCOPED_TRACE(t.key);
        EXPECT_EQ(row(t.row).Symbol, t.key);
        for (std::size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(row(t.row).Fp[k], t.fp[k]) << k;
            EXPECT_EQ(row(t.row).Fpp[k], t.fpp[k]) << k;
        }
    }
}

TEST_F(AnomalousTable, OtherRowsArePlausibleDispersionTerms) {
    for (int z = 3; z <= 97; ++z) {
        SCOPED_TRACE(row(z).Symbol);
        for (std::size_t k = 0; k < 5; ++k) {
            EXPECT_TRUE(std::isfinite(row(z).Fp[k]));
            EXPECT_GE(row(z).Fpp[k], 0.0f);
            // Wide enough for berkelium, with f' -14.827 and f'' 26.801 for the first anode, yet
            // tight enough to catch a misplaced decimal point in the larger values.
            EXPECT_LT(std::fabs(row(z).Fp[k]), 20.0f);
            EXPECT_LT(row(z).Fpp[k], 30.0f);
            // Three decimals.
            EXPECT_NEAR(row(z).Fp[k] * 1000.0f, std::round(row(z).Fp[k] * 1000.0f), 1e-2f);
        }
        if (z >= 11) {
            EXPECT_GT(row(z).Fpp[0], 0.0f);  // absorption at Cr K-alpha
        }
    }
    // f'' grows with Z well above the edges (Cu K-alpha, light elements).
    for (int z = 4; z <= 19; ++z) EXPECT_GE(row(z + 1).Fpp[2], row(z).Fpp[2]) << z;
}

TEST_F(AnomalousTable, ReadersByAtomicNumberAndBySymbol) {
    // Californium (Z = 98 in the X-ray table) reads the null scatterer; D and ZE (Z = 1)
    // read hydrogen: all zeros.
    for (int z : {1, 98})
        for (std::size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(row(z).Fp[k], 0.0f);
            EXPECT_EQ(row(z).Fpp[k], 0.0f);
        }
    EXPECT_EQ(row_of("fe"), 26);
    EXPECT_EQ(row_of("FE  "), 26);
    EXPECT_EQ(row_of("Fe"), 26);
    EXPECT_EQ(row_of("fe3+"), 0);
    EXPECT_EQ(row_of("cf"), 0);
    EXPECT_EQ(row_of("ZE"), 98);
    EXPECT_EQ(row_of(""), 0);
    EXPECT_EQ(row_of("    "), 0);
}

TEST_F(AnomalousTable, FillTwiceKeepsOneAllocationAndRemoveTwiceIsHarmless) {
    const Anomalous_Dispersion_Type* storage = Anomalous_Dispersion_Table.data();
    // Index 25 is row 26, iron. Spoiling its copper f' shows that the second fill rewrites values,
    // and the pointer check shows that resizing to the same 98 rows does not move them.
    Anomalous_Dispersion_Table[25].Fp[2] = 7.0f;
    Fill_Anomalous_Table();
    EXPECT_EQ(Anomalous_Dispersion_Table.data(), storage);
    EXPECT_EQ(Anomalous_Dispersion_Table.size(), 98u);
    EXPECT_EQ(Anomalous_Dispersion_Table[25].Fp[2], -1.179f);
    Remove_Anomalous_Table();
    EXPECT_TRUE(Anomalous_Dispersion_Table.empty());
    Remove_Anomalous_Table();
    EXPECT_TRUE(Anomalous_Dispersion_Table.empty());
}

TEST(XrayAnodeTable, HoldsTheSevenAnodes) {
    struct A { const char* s; float k1, k2, kb; };
    const A rows[7] = {{"CR", 2.28988f, 2.29428f, 2.0848f},  {"FE", 1.93631f, 1.94043f, 1.7565f},
                       {"CU", 1.54059f, 1.54431f, 1.3922f},  {"MO", 0.70932f, 0.7136f, 0.63225f},
                       {"AG", 0.55942f, 0.5638f, 0.49708f},  {"CO", 1.78919f, 1.79321f, 1.62083f},
                       {"NI", 1.65805f, 1.66199f, 1.50017f}};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(Xray_Anode_Table[i].Symbol, rows[i].s);
        EXPECT_EQ(Xray_Anode_Table[i].Kalpha1, rows[i].k1);
        EXPECT_EQ(Xray_Anode_Table[i].Kalpha2, rows[i].k2);
        EXPECT_EQ(Xray_Anode_Table[i].Kbeta, rows[i].kb);
    }
}

TEST(AnomalousRadiation, CalculatorTakesNearestKalpha1AndEngineItsOwnWavelengths) {
    struct Case { float lambda; int nearest; int engine; };
    // 1.80 and 2.15 separate the rules. 2.15 is 0.13988 from Cr and 0.21369 from Fe, so nearest
    // gives 1; the engine's limit 2.25 is below 2.28962, so it passes Cr and takes 2.
    const Case cases[] = {
        {1.5406f, 3, 3}, {0.5f, 5, 5},  {1.80f, 2, 3},  {2.29f, 1, 1}, {3.0f, 1, 1},
        {0.71f, 4, 4},   {1.0f, 4, 4},  {0.60f, 5, 5},  {0.70f, 4, 4}, {1.95f, 2, 2},
        {2.15f, 1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Anomalous_Radiation_Nearest(c.lambda), c.nearest) << c.lambda;
        EXPECT_EQ(Anomalous_Radiation_Engine(c.lambda), c.engine) << c.lambda;
    }
}

TEST(AnomalousRadiation, ExactTieKeepsTheLowerIndex) {
    // A wavelength midway between two neighbouring K-alpha1 lines, where both distances
    // are equal in single precision, goes to the lower index.
    int ties = 0;
    for (std::size_t i = 0; i + 1 < 5; ++i) {
        const float hi = Xray_Anode_Table[i].Kalpha1, lo = Xray_Anode_Table[i + 1].Kalpha1;
        // Rounding may leave the midpoint slightly off an exact tie, so the loop moves it one
        // float at a time, up when the longer line is farther and down otherwise, for at most 16
        // steps.
        float lambda = 0.5f * (hi + lo);
        for (int step = 0; step < 16 && std::fabs(lambda - hi) != std::fabs(lambda - lo); ++step)
            lambda = std::nextafter(lambda, std::fabs(lambda - hi) > std::fabs(lambda - lo) ? 10.0f : 0.0f);
        if (std::fabs(lambda - hi) != std::fabs(lambda - lo)) continue;
        ++ties;
        EXPECT_EQ(Anomalous_Radiation_Nearest(lambda), static_cast<int>(i) + 1) << lambda;
        // One float shorter must already tip the choice to the next anode, which shows that the
        // tie lies exactly at the boundary.
        EXPECT_EQ(Anomalous_Radiation_Nearest(std::nextafter(lambda, 0.0f)), static_cast<int>(i) + 2);
    }
    // A pair with no exact tie is skipped, so without this the test could pass having compared
    // nothing.
    EXPECT_GT(ties, 0);
}
