/*
 * Verifies the four magnetic form factor tables, <j0>, <j2>, <j4> and <j6>: their keys and row
 * order, exact coefficients, lookup by symbol, evaluated curves, and filling and removal. The
 * tables are global, so the fixture fills them before each of its tests, while the lifecycle test
 * at the end controls filling itself. Row numbers are 1-based throughout, with 0 meaning not
 * found. The row order matters as much as the values, because a symbol is searched in <j0> only
 * and the resulting number then selects the rows of the other tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "scattering/magnetic_form_table.h"
#include "table_test_support.h"

using namespace odx;
using scattering_test::magnetic_row;
using scattering_test::radial;

namespace {

// Ions of rows 1 to 97 in table order. <j2> and <j4> use these keys as they stand, <j0> puts an M
// in front, and <j6> holds only the ions from CE2 (row 59) onward. Moving one entry here therefore
// shifts the expected row in several tables at once.
const char* const kIons =
    "SC0 SC1 SC2 TI0 TI1 TI2 TI3 V0 V1 V2 V3 V4 CR0 CR1 CR2 CR3 CR4 MN0 MN1 MN2 MN3 MN4 MN5 FE0 FE1 "
    "FE2 FE3 FE4 CO0 CO1 CO2 CO3 CO4 NI0 NI1 NI2 NI3 NI4 CU0 CU1 CU2 CU3 CU4 Y0 ZR0 ZR1 NB0 NB1 MO0 "
    "MO1 TC0 TC1 RU0 RU1 RH0 RH1 PD0 PD1 CE2 ND2 ND3 SM2 SM3 EU2 EU3 GD2 GD3 TB2 TB3 DY2 DY3 HO2 HO3 "
    "ER2 ER3 TM2 TM3 YB2 YB3 U3 U4 U5 NP3 NP4 NP5 NP6 PU3 PU4 PU5 PU6 AM2 AM3 AM4 AM5 AM6 AM7 PR3";
// Keys of <j0> rows 98 to 119, which have no counterpart in the other tables. They are complete
// keys and get no further M. JHO2 stands here twice because the table has two such rows, 111 and
// 112.
const char* const kJ0Tail =
    "MO1 MXX1 MXX2 JCE2 JCE3 JPR3 JND2 JND3 JGD3 JTB2 JTB3 JDY2 JDY3 JHO2 JHO2 JHO3 JER2 JER3 JTM2 "
    "JTM3 JYB3 JO1";

std::vector<std::string> words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// One expected row: table name, 1-based row, key, and the coefficients as three pairs of amplitude
// and exponent followed by the constant term, the order in which radial() reads them.
struct Row { const char* table; int row; const char* key; float c[7]; };
const Row kRows[] = {
    {"j0", 1, "MSC0", {0.2512f, 90.0296f, 0.3290f, 39.4021f, 0.4235f, 14.3222f, -0.0043f}},
    {"j0", 27, "MFE3", {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f}},
    {"j0", 59, "MCE2", {0.2953f, 17.6846f, 0.2923f, 6.7329f, 0.4313f, 5.3827f, -0.0194f}},
    {"j0", 80, "MU3", {0.5058f, 23.2882f, 1.3464f, 7.0028f, -0.8724f, 4.8683f, 0.0192f}},
    {"j2", 1, "SC0", {10.8172f, 54.327f, 4.7353f, 14.847f, 0.6071f, 4.218f, 0.0011f}},
    {"j2", 27, "FE3", {1.3602f, 11.998f, 1.5188f, 5.003f, 0.4705f, 1.991f, 0.0038f}},
    {"j4", 1, "SC0", {1.342f, 10.2f, 0.3837f, 3.079f, 0.0468f, 0.118f, -0.0328f}},
    {"j4", 27, "FE3", {-0.5507f, 11.493f, 0.2153f, 4.906f, 0.3468f, 1.523f, 0.0095f}},
    {"j6", 1, "CE2", {-0.1212f, 7.994f, -0.0639f, 4.024f, 0.1519f, 1.096f, 0.0078f}},
    {"j6", 19, "TM3", {-0.0727f, 4.073f, 0.0243f, 0.689f, 3.9459f, 0.002f, -3.9076f}},
    {"j0", 23, "MMN5", {0.7405f, 5.07409f, 0.29237f, 11.66547f, -1.78834f, 0.00593f, 1.75568f}},
    {"j2", 23, "MN5", {-0.11904f, 6.59893f, -0.23941f, 10.73086f, 0.35048f, 1.49116f, 0.00776f}},
    {"j4", 23, "MN5", {0.19236f, 0.32487f, 1.67062f, 6.65663f, -1.82036f, 6.19424f, -0.04334f}},
    {"j2", 37, "NI3", {1.1612f, 7.7f, 1.0027f, 3.263f, 0.2719f, 1.378f, 0.0025f}},
    {"j2", 38, "NI4", {1.1612f, 7.7f, 1.0027f, 3.263f, 0.2719f, 1.378f, 0.0025f}},
    {"j0", 97, "MPR3", {0.0504f, 24.9989f, 0.2572f, 12.0377f, 0.7142f, 5.0039f, -0.0219f}},
    {"j2", 97, "PR3", {0.8734f, 18.9876f, 1.5594f, 6.0872f, 0.8142f, 2.415f, 0.0111f}},
    {"j4", 97, "PR3", {-0.397f, 10.9919f, 0.0818f, 5.9897f, 0.3656f, 1.5021f, 0.011f}},
    {"j6", 39, "PR3", {-0.0224f, 7.9931f, -0.1202f, 3.9406f, 0.1299f, 0.8938f, 0.0051f}},
    {"j0", 98, "MO1", {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}},
    {"j0", 99, "MXX1", {0, 0, 0, 0, 0, 0, 0}},
    {"j0", 100, "MXX2", {0, 0, 0, 0, 0, 0, 0}},
    {"j0", 101, "JCE2", {0.031972f, 8.926222f, 0.265792f, 7.67851f, 0.682151f, 2.329783f, 0.020578f}},
    {"j0", 102, "JCE3", {0.051183f, 6.115375f, 0.277738f, 7.952485f, 0.654079f, 2.287f, 0.016355f}},
    {"j0", 103, "JPR3", {0.023288f, 0.582954f, 0.349391f, 5.601756f, 0.615363f, 1.932779f, 0.011454f}},
    {"j0", 104, "JND2", {0.089354f, 2.282004f, 0.206157f, 1.708607f, 0.669916f, 2.297662f, 0.04839f}},
    {"j0", 105, "JND3", {0.073287f, 4.412361f, 0.371485f, 4.019648f, 0.539459f, 1.557985f, 0.017335f}},
    {"j0", 106, "JGD3", {0.060537f, 10.775218f, 0.271475f, 13.097898f, 0.665241f, 3.162837f, 0.001566f}},
    {"j0", 107, "JTB2", {0.049801f, 18.734161f, 0.277437f, 10.084129f, 0.661194f, 2.745624f, 0.010774f}},
    {"j0", 108, "JTB3", {0.049792f, 15.112189f, 0.270644f, 9.158312f, 0.679388f, 2.88026f, -0.000131f}},
    {"j0", 109, "JDY2", {0.175586f, 5.938148f, 0.228867f, 11.464046f, 0.583298f, 2.167554f, 0.011186f}},
    {"j0", 110, "JDY3", {0.146536f, 12.639305f, 0.375822f, 5.511785f, 0.515731f, 2.090789f, 0.093576f}},
    {"j0", 111, "JHO2", {0.023234f, 0.70324f, 0.270745f, 9.993475f, 0.677581f, 2.521403f, 0.027101f}},
    {"j0", 112, "JHO2", {0.023234f, 0.70324f, 0.270745f, 9.993475f, 0.677581f, 2.521403f, 0.027101f}},
    {"j0", 113, "JHO3", {0.043204f, 0.910121f, 0.279392f, 8.683387f, 0.668537f, 2.417518f, 0.008207f}},
    {"j0", 114, "JER2", {0.037734f, 6.081446f, 0.256447f, 9.598846f, 0.679204f, 2.139296f, 0.025543f}},
    {"j0", 115, "JER3", {0.038871f, 5.311772f, 0.259781f, 8.173226f, 0.678414f, 2.082836f, 0.022169f}},
    {"j0", 116, "JTM2", {0.03767f, 4.455198f, 0.254184f, 9.151058f, 0.677308f, 2.021746f, 0.029718f}},
    {"j0", 117, "JTM3", {0.028279f, 2.291633f, 0.265583f, 7.7767f, 0.67572f, 2.018924f, 0.029883f}},
    {"j0", 118, "JYB3", {0.09238f, 2.046342f, 0.258408f, 7.471918f, 0.609716f, 1.913869f, 0.038824f}},
    {"j0", 119, "JO1", {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}},
};

// Returns the live global table, so a later fill or removal shows through the reference. A name
// other than j0, j2 or j4 selects <j6>.
const std::vector<Magnetic_Form_Type>& table(const std::string& name) {
    if (name == "j0") return Magnetic_j0_Table;
    if (name == "j2") return Magnetic_j2_Table;
    if (name == "j4") return Magnetic_j4_Table;
    return Magnetic_j6_Table;
}

// Takes a 1-based row. Row 0, the result of a failed search, becomes a huge index after the cast,
// and the bounds-checked at() throws instead of reading a neighbouring row.
const Magnetic_Form_Type& at(const std::string& name, int r) {
    return table(name).at(static_cast<std::size_t>(r - 1));
}

class MagneticFormTable : public ::testing::Test {
protected:
    // Filling again before each test also undoes changes that an earlier test made to the global
    // tables.
    void SetUp() override { Fill_Magnetic_Form_Table(); }
};

}  // namespace

TEST_F(MagneticFormTable, RowsAreTheKeysInOrder) {
    // The sizes come first and are fatal, since the loops below index up to these limits.
    ASSERT_EQ(Magnetic_j0_Table.size(), 119u);
    ASSERT_EQ(Magnetic_j2_Table.size(), 97u);
    ASSERT_EQ(Magnetic_j4_Table.size(), 97u);
    ASSERT_EQ(Magnetic_j6_Table.size(), 39u);
    const auto ions = words(kIons);
    const auto tail = words(kJ0Tail);
    ASSERT_EQ(ions.size(), 97u);
    for (int i = 1; i <= 97; ++i) {
        const std::string& ion = ions[static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(at("j0", i).Symbol, "M" + ion) << i;
        EXPECT_EQ(at("j2", i).Symbol, ion) << i;
        EXPECT_EQ(at("j4", i).Symbol, ion) << i;
        // <j6> starts at CE2, so its row is the common row minus 58: row 59 maps to 1 and row 97
        // to 39, the last one.
        if (i >= 59) {
            EXPECT_EQ(at("j6", i - 58).Symbol, ion) << i;
        }
    }
    for (int i = 98; i <= 119; ++i) EXPECT_EQ(at("j0", i).Symbol, tail[static_cast<std::size_t>(i - 98)]) << i;
}

TEST_F(MagneticFormTable, TellingAndFullRowsAreStoredExactly) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(std::string(r.table) + " " + r.key);
        const Magnetic_Form_Type& e = at(r.table, r.row);
        EXPECT_EQ(e.Symbol, r.key);
        // Exact comparison is right here: both sides are stored floats, with no arithmetic in
        // between that could round.
        for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(e.Coeff[k], r.c[k]) << k;
    }
}

// The key is fitted to four characters and then compared without folding case or skipping leading
// blanks. So MFE3+ is cut to MFE3 and finds row 27, and MV0 finds row 8 with or without its
// trailing blank, but mfe3 and a blank followed by MV0 find nothing. The search returns the first
// match, which makes 111 the answer for JHO2.
TEST_F(MagneticFormTable, SearchComparesFourCharactersByteForByte) {
    struct Case { const char* symbol; int row; };
    const Case cases[] = {
        {"MSC0", 1}, {"MFE3", 27}, {"MV0", 8}, {"MV0 ", 8}, {"mfe3", 0}, {"Mfe3", 0}, {"JHO2", 111},
        {"MO1", 98}, {"MO1 ", 98}, {"MMO1", 50}, {"MU3", 80}, {"JO1", 119}, {"MXX1", 99},
        {"", 0}, {"    ", 0}, {" MV0", 0}, {"FE3", 0}, {"MFE3+", 27}, {"JYB3", 118},
    };
    // The quotes around the symbol make blanks visible in a failure message.
    for (const Case& c : cases) EXPECT_EQ(magnetic_row(c.symbol), c.row) << '"' << c.symbol << '"';
    EXPECT_EQ(magnetic_row(std::string(500, 'M')), 0);
}

// The reader's rule: row r of <j0> gives <j2>/<j4> at r (r <= 97) and <j6> at r - 58.
TEST_F(MagneticFormTable, ReaderTakesTheHigherSetsByRowNumber) {
    // Molybdenum Mo1+ is MMO1 in <j0>; its <j2>/<j4> rows are keyed MO1.
    const int mo = magnetic_row("MMO1");
    // Fatal, because the row number is used as an index just below.
    ASSERT_EQ(mo, 50);
    EXPECT_EQ(at("j2", mo).Symbol, "MO1");
    EXPECT_EQ(at("j2", mo).Coeff[0], 7.2367f);   // Mo1+ <j2> A
    EXPECT_EQ(at("j4", mo).Coeff[0], -3.2618f);  // Mo1+ <j4> A
    // MO1 in <j0> is oxygen, beyond row 97: no <j2>, <j4> or <j6> set.
    const int ox = magnetic_row("MO1");
    EXPECT_EQ(ox, 98);
    // A reader has to compare the row with this limit before using it for <j2> or <j4>; row 98
    // would lie past their 97 rows.
    EXPECT_GT(ox, Num_Magnetic_j2);
    EXPECT_NE(at("j0", ox).Coeff, at("j0", mo).Coeff);
    // A rare earth has all four sets; a 3d ion has no <j6>.
    const int ce = magnetic_row("MCE2");
    ASSERT_EQ(ce, 59);
    EXPECT_EQ(at("j6", ce - 58).Symbol, "CE2");
    EXPECT_EQ(at("j2", ce).Symbol, "CE2");
    // Below row 59 the rule r - 58 gives zero or less; MFE3 at row 27 would give -31, which is no
    // row.
    EXPECT_LT(magnetic_row("MFE3"), 59);
    // The second JHO2 row is never found.
    EXPECT_EQ(magnetic_row("JHO2"), 111);
}

TEST_F(MagneticFormTable, RadialIntegralsAtSpecialPoints) {
    // s = 0: <j0> = A + B + C + D, the others vanish.
    const Magnetic_Form_Type& sc = at("j0", 1);
    EXPECT_FLOAT_EQ(sc.Coeff[0] + sc.Coeff[2] + sc.Coeff[4] + sc.Coeff[6], 0.9994f);
    EXPECT_NEAR(radial(sc, 0.0, 0), 0.9994, 1e-7);
    for (int r = 1; r <= 97; ++r) {
        // Exactly zero, not just small: for l above 0 the bracket is multiplied by s squared,
        // which is 0 here.
        EXPECT_EQ(radial(at("j2", r), 0.0, 2), 0.0);
        EXPECT_EQ(radial(at("j4", r), 0.0, 4), 0.0);
    }
    for (int r = 1; r <= 39; ++r) EXPECT_EQ(radial(at("j6", r), 0.0, 6), 0.0);
    for (int k = 0; k < 20; ++k) {
        const double s = 0.1 * k;
        // Exact equality holds because the two rows carry identical coefficients and go through
        // the same arithmetic.
        EXPECT_EQ(radial(at("j0", 98), s, 0), radial(at("j0", 119), s, 0));  // MO1 and JO1
        // The placeholder rows MXX1 and MXX2 contain only zeros, so they contribute nothing at any
        // s.
        EXPECT_EQ(radial(at("j0", 99), s, 0), 0.0);
        EXPECT_EQ(radial(at("j0", 100), s, 0), 0.0);
        EXPECT_EQ(radial(at("j2", 37), s, 2), radial(at("j2", 38), s, 2));  // Ni3+ and Ni4+
    }
    // l >= 2 carries the s^2 factor: <j2>(0.5) of Fe3+ is 0.25 times the bracket.
    const Magnetic_Form_Type& fe = at("j2", 27);
    // The sum is written out here so that the s squared factor in radial() is tested separately
    // from it. At s = 0.5 the bracket is about 0.7924, and a quarter of that gives the 0.1981
    // expected below.
    const double bracket = fe.Coeff[0] * std::exp(-fe.Coeff[1] * 0.25) + fe.Coeff[2] * std::exp(-fe.Coeff[3] * 0.25) +
                           fe.Coeff[4] * std::exp(-fe.Coeff[5] * 0.25) + fe.Coeff[6];
    EXPECT_DOUBLE_EQ(radial(fe, 0.5, 2), 0.25 * bracket);
    EXPECT_NEAR(radial(fe, 0.5, 2), 0.198096744, 1e-6);
}

TEST_F(MagneticFormTable, AgreesWithThePublishedCoefficientsAtTwentyValuesOfS) {
    const auto lines = scattering_test::data_lines("magnetic_form_expected.txt");
    ASSERT_EQ(lines.size() % 20, 0u);
    // The tables hold 119 + 97 + 97 + 39 = 352 rows, and 352 - 31 = 321 are covered with 20 values
    // of s apiece.
    EXPECT_EQ(lines.size() / 20, 321u);  // every row but the 31 given as our own
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string name, key;
        int r = 0;
        double s = 0, v = 0;
        in >> name >> r >> key >> s >> v;
        const Magnetic_Form_Type& e = at(name, r);
        // Confirms that the data line and the table row mean the same ion before their numbers are
        // compared.
        ASSERT_EQ(e.Symbol, key) << name << " " << r;
        // The order l is the digit in the table name, so j4 gives 4; radial() needs it to decide
        // on the s squared factor.
        const int l = name[1] - '0';
        // The tolerance is absolute near zero and grows with the value, so that vanishing
        // integrals do not demand an impossible relative accuracy.
        EXPECT_NEAR(radial(e, s, l), v, 2e-6 * (1.0 + std::fabs(v))) << name << " " << key << " s=" << s;
    }
}

TEST(MagneticFormTableLifecycle, FillTwiceRemoveTwice) {
    // Tests that ran earlier may have left the tables filled, so this one begins by emptying them.
    // The second call shows that removing already empty tables is allowed.
    Remove_Magnetic_Form_Table();
    Remove_Magnetic_Form_Table();
    EXPECT_TRUE(Magnetic_j0_Table.empty() && Magnetic_j2_Table.empty() && Magnetic_j4_Table.empty() &&
                Magnetic_j6_Table.empty());
    Fill_Magnetic_Form_Table();
    // Kept to detect reallocation: a second fill must leave the storage where it is, so that
    // pointers to rows stay valid.
    const Magnetic_Form_Type* j0 = Magnetic_j0_Table.data();
    const Magnetic_Form_Type* j6 = Magnetic_j6_Table.data();
    // Spoils the first coefficient of MFE3 (row 27, index 26) to prove that the second fill
    // rewrites the values instead of returning early or appending rows.
    Magnetic_j0_Table[26].Coeff[0] = 5.0f;
    Fill_Magnetic_Form_Table();
    EXPECT_EQ(Magnetic_j0_Table.data(), j0);
    EXPECT_EQ(Magnetic_j6_Table.data(), j6);
    EXPECT_EQ(Magnetic_j0_Table[26].Coeff[0], 0.3972f);
    EXPECT_EQ(Magnetic_j0_Table.size(), 119u);
    Remove_Magnetic_Form_Table();
    EXPECT_TRUE(Magnetic_j0_Table.empty() && Magnetic_j6_Table.empty());
}
