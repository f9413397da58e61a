/*
 * Verifies the X-ray form factor table: its keys and row order, exact coefficients, lookup by
 * species, evaluated curves, and filling and removal. The table is global and is filled by the
 * fixture before each test that uses it; the lifecycle test works without the fixture. Rows are
 * numbered from 1, and a search that finds nothing gives 0. Rows 1 to 211 run through the elements
 * by rising Z, and three special rows follow them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "scattering/xray_form_table.h"
#include "table_test_support.h"

using namespace odx;
using scattering_test::xray_row;

namespace {

// Keys in table order, in lower case because the search folds a species to lower case before
// comparing. The last three, o-2, ze and d, stand outside the order by Z.
const char* const kKeys =
    "h h-1 he li li+1 be be+2 b c cv n o o-1 f f-1 ne na na+1 mg mg+2 al al+3 si siv si+4 p s cl "
    "cl-1 ar k k+1 ca ca+2 sc sc+3 ti ti+2 ti+3 ti+4 v v+2 v+3 v+5 cr cr+2 cr+3 mn mn+2 mn+3 mn+4 fe "
    "fe+2 fe+3 co co+2 co+3 ni ni+2 ni+3 cu cu+1 cu+2 zn zn+2 ga ga+3 ge ge+4 as se br br-1 kr rb rb+1 "
    "sr sr+2 y y+3 zr zr+4 nb nb+3 nb+5 mo mo+3 mo+5 mo+6 tc ru ru+3 ru+4 rh rh+3 rh+4 pd pd+2 pd+4 ag "
    "ag+1 ag+2 cd cd+2 in in+3 sn sn+2 sn+4 sb sb+3 sb+5 te i i-1 xe cs cs+1 ba ba+2 la la+3 ce ce+3 "
    "ce+4 pr pr+3 pr+4 nd nd+3 pm pm+3 sm sm+3 eu eu+2 eu+3 gd gd+3 tb tb+3 dy dy+3 ho ho+3 er er+3 tm "
    "tm+3 yb yb+2 yb+3 lu lu+3 hf hf+4 ta ta+5 w w+6 re os os+4 ir ir+3 ir+4 pt pt+2 pt+4 au au+1 au+3 "
    "hg hg+1 hg+2 tl tl+1 tl+3 pb pb+2 pb+4 bi bi+3 bi+5 po at rn fr ra ra+2 ac ac+3 th th+4 pa u u+3 "
    "u+4 u+6 np np+3 np+4 np+6 pu pu+3 pu+4 pu+6 am cm bk cf o-2 ze d";

// The nine values are a1 to a4, then b1 to b4, then c, so b(k) sits four places after a(k).
struct Telling { int row; const char* key; int z; float v[9]; };
const Telling kTelling[] = {
    {1, "h", 1, {0.493002f, 0.322912f, 0.140191f, 0.04081f, 10.5109f, 26.1257f, 3.14236f, 57.7997f, 0.003038f}},
    {5, "li+1", 3, {0.6968f, 0.7888f, 0.3414f, 0.1563f, 4.6237f, 1.9557f, 0.6316f, 10.0953f, 0.0167f}},
    {9, "c", 6, {2.31f, 1.02f, 1.5886f, 0.865f, 20.8439f, 10.2075f, 0.5687f, 51.6512f, 0.2156f}},
    {10, "cv", 6, {2.26069f, 1.56165f, 1.05075f, 0.839259f, 22.6907f, 0.656665f, 9.75618f, 55.5949f, 0.286977f}},
    {12, "o", 8, {3.0485f, 2.2868f, 1.5463f, 0.867f, 13.2771f, 5.7011f, 0.3239f, 32.9089f, 0.2508f}},
    {13, "o-1", 8, {4.1916f, 1.63969f, 1.52673f, -20.307f, 12.8573f, 4.17236f, 47.0179f, -0.01404f, 21.9412f}},
    {52, "fe", 26, {11.7695f, 7.3573f, 3.5222f, 2.3045f, 4.7611f, 0.3072f, 15.3535f, 76.8805f, 1.0369f}},
    {89, "mo+6", 42, {17.8871f, 11.175f, 6.57891f, 0.0f, 1.03649f, 8.48061f, 0.058881f, 0.0f, 0.344941f}},
    {211, "cf", 98, {36.9185f, 25.1995f, 18.3317f, 4.24391f, 0.437533f, 3.00775f, 12.4044f, 83.7881f, 13.2674f}},
    {212, "o-2", 8, {4.758f, 3.637f, 0.0f, 0.0f, 7.831f, 30.05f, 0.0f, 0.0f, 1.594f}},
    {213, "ze", 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {214, "d", 1, {0.493002f, 0.322912f, 0.140191f, 0.04081f, 10.5109f, 26.1257f, 3.14236f, 57.7997f, 0.003038f}},
};

// Takes a 1-based row. A failed search passes 0, which wraps to a huge index and makes at() throw,
// so a missing key cannot be mistaken for another row.
const Xray_Form_Type& row(int i) { return Xray_Form_Table.at(static_cast<std::size_t>(i - 1)); }

// f(0) as the engine stores it: a1 + a2 + a3 + a4 + c in single precision, in this order.
float f0(const Xray_Form_Type& r) { return r.a[0] + r.a[1] + r.a[2] + r.a[3] + r.c; }

class XrayFormTable : public ::testing::Test {
protected:
    void SetUp() override { Fill_Xray_Form_Table(); }
};

}  // namespace

TEST_F(XrayFormTable, RowsAreTheKeysInOrder) {
    ASSERT_EQ(Xray_Form_Table.size(), 214u);
    scattering_test::expect_symbols_are_keys(Xray_Form_Table, kKeys);
    // Z climbs from 1 to 98 over rows 1-211 with every element present.
    std::vector<bool> seen(99, false);
    for (int r = 1; r <= 211; ++r) {
        if (r > 1) {
            // Equal neighbours are allowed because an atom and its ions share one Z.
            EXPECT_GE(row(r).Z, row(r - 1).Z) << r;
        }
        seen.at(static_cast<std::size_t>(row(r).Z)) = true;
    }
    for (int z = 1; z <= 98; ++z) EXPECT_TRUE(seen[static_cast<std::size_t>(z)]) << z;
    EXPECT_EQ(row(2).Z, 1);    // h-1
    EXPECT_EQ(row(211).Z, 98);
}

TEST_F(XrayFormTable, TellingRowsAreStoredExactly) {
    for (const Telling& t : kTelling) {
        const Xray_Form_Type& r = row(t.row);
        SCOPED_TRACE(t.key);
        EXPECT_EQ(r.Symbol, t.key);
        EXPECT_EQ(r.Z, t.z);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(r.a[k], t.v[k]) << "a" << k + 1;
            // The exponents follow the four amplitudes in v, hence the offset of 4.
            EXPECT_EQ(r.b[k], t.v[4 + k]) << "b" << k + 1;
        }
        EXPECT_EQ(r.c, t.v[8]);
    }
}

TEST_F(XrayFormTable, ZeroGaussiansAndNegativeCoefficientsAreKept) {
    for (const char* key : {"mo+6", "pd+2", "ag+2", "cd+2", "in+3", "sb+5"}) {
        const Xray_Form_Type& r = row(xray_row(key));
        // With amplitude and exponent both 0 the fourth term is 0 times exp(0), which adds nothing
        // to the sum, so evaluation needs no special case.
        EXPECT_EQ(r.a[3], 0.0f) << key;
        EXPECT_EQ(r.b[3], 0.0f) << key;
    }
    for (const char* key : {"o-1", "k+1", "ca+2", "sc+3", "ti+3", "ti+4", "v+5", "sr+2", "y+3", "zr+4",
                            "rh+3", "rh+4", "pd+4", "sn+4"}) {
        const Xray_Form_Type& r = row(xray_row(key));
        // The sign may sit in the constant, an amplitude or an exponent, so one negative
        // coefficient among the nine is enough.
        bool negative = r.c < 0.0f;
        for (std::size_t k = 0; k < 4; ++k) negative = negative || r.a[k] < 0.0f || r.b[k] < 0.0f;
        EXPECT_TRUE(negative) << key;
    }
}

TEST_F(XrayFormTable, FormFactorAtZeroAndSpecialRows) {
    // 2.31 + 1.02 + 1.5886 + 0.865 + 0.2156 = 5.9992. Exact equality relies on f0() adding in
    // single precision and in its given order, as another order may round differently.
    EXPECT_EQ(f0(row(xray_row("c"))), 5.9992f);
    EXPECT_EQ(f0(row(xray_row("fe"))), 25.9904f);
    // The large terms -20.307 and 21.9412 nearly cancel, which leaves a rounding error, so this
    // value is compared with a tolerance.
    EXPECT_NEAR(f0(row(xray_row("o-1"))), 8.99222f, 5e-6f);  // 8.99222 to the digits shown
    EXPECT_EQ(f0(row(xray_row("ze"))), 0.0f);
    for (int k = 0; k < 20; ++k) {
        const double s = 0.1 * k;
        // Row d repeats the coefficients of row h, so the curves agree bit for bit.
        EXPECT_EQ(scattering_test::xray_f(row(214), s), scattering_test::xray_f(row(1), s));
        EXPECT_EQ(scattering_test::xray_f(row(213), s), 0.0);
    }
    // o-1 is used as stored: with b4 < 0 its negative fourth Gaussian grows with s.
    const Xray_Form_Type& om = row(13);
    // The factor 4 is s squared at s = 2: exp(0.01404 * 4) is about 1.058 and takes the term from
    // -20.307 to about -21.48.
    EXPECT_LT(om.a[3] * std::exp(-om.b[3] * 4.0f), om.a[3]);
}

TEST_F(XrayFormTable, ReadersFindSpeciesByTheirWholeKey) {
    struct Case { const char* species; int row; };
    // Case and leading or trailing blanks do not matter, but the rest of the key must match in
    // full. Fe3+ fails because the sign has to precede the digit, the blank inside li +1 is kept,
    // and cf+3 does not fall back to the neutral cf.
    const Case cases[] = {
        {"LI+1", 5}, {"Li+1", 5}, {"li+1", 5}, {"li1+", 0}, {"li+", 0}, {"li +1", 0},
        {"fe", 52}, {"fe  ", 52}, {"  Fe", 52}, {"Fe+3", 54}, {"Fe3+", 0}, {"fe+3", 54},
        {"O-2", 212}, {"ZE", 213}, {"d", 214}, {"cf", 211}, {"", 0}, {"    ", 0}, {"xx", 0},
        {"cf+3", 0}, {"si", 23}, {"SIV", 24},
    };
    for (const Case& c : cases) EXPECT_EQ(xray_row(c.species), c.row) << '"' << c.species << '"';
    EXPECT_EQ(xray_row(std::string(300, 'q')), 0);
}

TEST_F(XrayFormTable, MottBetheConstantIsOneOverEightPiSquaredBohr) {
    const double bohr = 0.529177210903;  // angstrom
    // The formula gives about 0.02393366, and the tolerance is half a unit in the last digit of
    // 0.023934.
    EXPECT_NEAR(Mott_Bethe_Constant, 1.0 / (8.0 * M_PI * M_PI * bohr), 5e-7);
    EXPECT_EQ(Mott_Bethe_Constant, 0.023934f);
}

TEST_F(XrayFormTable, AgreesWithTheInternationalTablesAtTwentyValuesOfS) {
    const auto lines = scattering_test::data_lines("xray_form_expected.txt");
    ASSERT_EQ(lines.size(), 211u * 20u);
    int checked = 0;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        int r = 0;
        std::string key;
        double s = 0, f = 0;
        in >> r >> key >> s >> f;
        // Fatal, since with rows out of step the remaining comparisons would set one species
        // against another.
        ASSERT_EQ(row(r).Symbol, key);
        EXPECT_NEAR(scattering_test::xray_f(row(r), s), f, 1e-6 * (1.0 + std::fabs(f))) << key << " s=" << s;
        ++checked;
    }
    EXPECT_EQ(checked, 4220);
}

TEST(XrayFormTableLifecycle, FillTwiceRemoveTwice) {
    Remove_Xray_Form_Table();
    Remove_Xray_Form_Table();
    EXPECT_TRUE(Xray_Form_Table.empty());
    Fill_Xray_Form_Table();
    const Xray_Form_Type* storage = Xray_Form_Table.data();
    // Overwrites c of fe (row 52, index 51), so that the second fill has something to restore.
    Xray_Form_Table[51].c = 99.0f;
    Fill_Xray_Form_Table();
    EXPECT_EQ(Xray_Form_Table.size(), 214u);
    // The refill must reuse the storage, which keeps pointers to rows valid.
    EXPECT_EQ(Xray_Form_Table.data(), storage);
    EXPECT_EQ(Xray_Form_Table[51].c, 1.0369f);
    Remove_Xray_Form_Table();
    EXPECT_TRUE(Xray_Form_Table.empty());
    // Clearing a vector alone would keep its capacity, so this requires that removal also gives
    // the memory back.
    EXPECT_EQ(Xray_Form_Table.capacity(), 0u);
}
