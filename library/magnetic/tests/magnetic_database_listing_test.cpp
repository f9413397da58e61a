// Listings of database groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_database_listings.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/unformatted.h"
#include "spacegroups/symmetry_operators.h"
#include "test_support/channel_capture.h"

using namespace odx;

namespace {

// Database_Allocated is tested first, so the group query runs only once the arrays are there.
// Group 1651 is the last one, so finding it loaded lets the tests share one load of the data file.
// The function returns void because a fatal gtest assertion needs that.
void ensure_loaded() {
    if (Database_Allocated && Magnetic_Database_Group_Loaded(1651)) return;
    Load_Magnetic_Database_File(std::string(ODX_DATA_DIR) + "/Docs/magnetic_data.txt");
    ASSERT_FALSE(Database_Error_Flag) << Database_Error_Message;
}

// Scans the one-based group numbers in order and returns the first whose BNS symbol matches
// exactly, primes and underscores included. 0 lies outside the range 1 to 1651 and means that no
// group has the symbol.
int number_of(const std::string& bns_symbol) {
    for (int n = 1; n <= 1651; ++n)
        if (Magnetic_Database_Record(n).BNS_Symbol == bns_symbol) return n;
    return 0;
}

// Runs write_magnetic_data on the unit that capture hands to the lambda and returns the text as
// lines. The optional arguments pass through unchanged, so a null P and org give the listing in
// the database's own setting.
std::vector<std::string> listing(int num, const Mat3* P = nullptr, const Vec3* org = nullptr,
                                 std::optional<bool> direct = std::nullopt, std::optional<std::string_view> kind = std::nullopt) {
    return odx_test::capture([&](int u) { write_magnetic_data(num, u, P, org, direct, kind); }, "mag_listing.txt", 79);
}

// Compares whole lines, so leading, inner and trailing blanks in the expected text all count.
bool has(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

}  // namespace

TEST(MagneticDatabaseListing, HeaderOperatorsAndSitesOfACommonDescription) {
    ensure_loaded();
    int n = number_of("Pn'ma'");
    ASSERT_GT(n, 0);
    auto l = listing(n);
    ASSERT_GT(l.size(), 12u);
    EXPECT_EQ(l[0], " ");
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(l[2], " Group Ordering Number (BNS):  " + std::to_string(n));
    EXPECT_EQ(l[3], "         Magnetic Group type:    3");
    // Each symbol text is 34 characters wide: 4 for the label, 13 for the padded number and 17 for
    // the padded symbol. The OG label begins with a blank, which adds to the 11 blanks left after
    // the first Pn'ma' and makes 12.
    EXPECT_EQ(l[4], "      Magnetic Group Symbols: BNS:62.448       Pn'ma'            OG:62.8.509     Pn'ma'           ");
    EXPECT_TRUE(has(l, "   Common BNS-OG Description "));
    EXPECT_TRUE(has(l, "   Number of operators:   8"));
    EXPECT_TRUE(has(l, "  Number of lattice translations:   3"));
    EXPECT_TRUE(has(l, "  Number of Wyckoff positions:   4"));
    // Operators four to a line, named from the database's own point-operator list.
    auto it = std::find(l.begin(), l.end(), "   Number of operators:   8");
    ASSERT_NE(it, l.end());
    EXPECT_EQ(it[1].substr(0, 9), "   #  1: ");
    // The operator text is right-justified in 25 characters: 14 blanks, then the 11 characters of
    // (1 | 0,0,0).
    EXPECT_EQ(it[1].substr(9, 25), "              (1 | 0,0,0)");
    // Eight operators fill it[1] and it[2], so it[3] is the line of two blanks that closes the
    // block.
    EXPECT_EQ(it[3], "  ");
    // With a unit each lattice translation has its components.
    EXPECT_TRUE(has(l, "   #  1:              (1,0,0)      1.0000  0.0000  0.0000"));
    EXPECT_TRUE(has(l, "   Wyckoff site #  1:    8   8d"));
}

TEST(MagneticDatabaseListing, TypeFourDescriptionsAndSettings) {
    ensure_loaded();
    int n = number_of("P_S1");
    // The short listing test passes the literal 3 for this group, so the number itself is checked
    // here.
    ASSERT_EQ(n, 3);
    auto l = listing(n);
    EXPECT_TRUE(has(l, "   Belov-Neronova-Smirnova Description "));
    EXPECT_TRUE(has(l, "   Opechowski-Guccione Description "));
    // Without a kind, both description headings appear but only the BNS Wyckoff positions are
    // listed. The kind "OG" swaps which positions are written.
    EXPECT_TRUE(has(l, "  Number of BNS Wyckoff positions:   1"));
    EXPECT_FALSE(has(l, "  Number of OG Wyckoff positions:   1"));
    auto og = listing(n, nullptr, nullptr, std::nullopt, std::string_view("OG"));
    EXPECT_TRUE(has(og, "  Number of OG Wyckoff positions:   1"));
    EXPECT_FALSE(has(og, "  Number of BNS Wyckoff positions:   1"));
    Mat3 P{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Vec3 o{0.25f, 0.0f, 0.0f};
    // An identity matrix with the origin moved by 1/4 already counts as a non-standard setting,
    // which changes the heading.
    auto ns = listing(n, &P, &o, std::nullopt, std::string_view("OG"));
    EXPECT_TRUE(has(ns, "   Opechowski-Guccione Description in a non-standard setting "));
    EXPECT_FALSE(has(ns, "   Belov-Neronova-Smirnova Description in non-standard setting "));
    EXPECT_FALSE(has(ns, "   Number of OG operators:   2"));
    // A zero matrix has determinant 0 and cannot be inverted, so no setting can be derived from it
    // and nothing at all is written.
    Mat3 S{};
    auto none = listing(n, &S, &o);
    EXPECT_TRUE(none.empty());
}

TEST(MagneticDatabaseListing, MomentLettersAndTransformedTriplets) {
    ensure_loaded();
    int n = number_of("P-1'");
    ASSERT_GT(n, 0);
    Use_Mxmymz_Operators = true;
    auto l = listing(n);
    // The switch is global. It goes back before the checks because the shifted listing below
    // expects the u,v,w form.
    Use_Mxmymz_Operators = false;
    bool mx = false;
    // The triplets in the mx,my,mz form: position, moment and time reversal as words.
    for (const auto& s : l) mx = mx || s.find(" x,y,z mx,my,mz +1") != std::string::npos;
    EXPECT_TRUE(mx);
    bool primed = false;
    for (const auto& s : l) primed = primed || s.find(" -x,-y,-z -mx,-my,-mz -1") != std::string::npos;
    EXPECT_TRUE(primed);
    Mat3 P{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Moving the origin by 1/2 changes the translation of the inversion by twice that, 1, which is
    // a whole lattice step and drops out.
    Vec3 o{0.5f, 0.0f, 0.0f};
    auto shifted = listing(n, &P, &o);
    EXPECT_TRUE(has(shifted, "   #  1: (x,y,z;u,v,w)")) ;
    // An inversion centre also sits at (1/2,0,0): the triplet keeps its form.
    EXPECT_TRUE(has(shifted, "   #  2: (-x,-y,-z;-u,-v,-w)"));
    // The primed inversion maps this point onto itself but reverses its moment, so the moment
    // there can only be zero.
    EXPECT_TRUE(has(shifted, "   #  1: (0,1/2,1/2;0,0,0)"));
    // A time reversal of -1 adds the prime. Index 2 names 2x here and 6z for group 1400, because
    // the group number selects the point-operator list.
    EXPECT_EQ(Database_Point_Operator_Text(n, 2, -1, Vec3{0.5f, 0.0f, 0.0f}), "(2x | 1/2,0,0)'");
    EXPECT_EQ(Database_Point_Operator_Text(1400, 2, 1, Vec3{}), "(6z | 0,0,0)");  // hexagonal list
}

TEST(MagneticDatabaseListing, ScreenFormsKeepFourOperatorsAndThreeTripletsToALine) {
    ensure_loaded();
    int n = number_of("Pn'ma'");
    testing::internal::CaptureStdout();
    write_magnetic_data(n);
    // Unit 6 is standard output here; it must be flushed before the capture ends, or buffered text
    // would be missing from out.
    rt::flush(6);
    std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> l;
    std::istringstream in(out);
    for (std::string s; std::getline(in, s);) l.push_back(s);
    auto it = std::find(l.begin(), l.end(), "   Number of operators:   8");
    ASSERT_NE(it, l.end());
    // A cell is 9 characters of numbering plus 25 of operator text, so a full line has 4 * 34 + 2
    // = 138.
    EXPECT_EQ(it[1].size(), 4u * 34u + 2u);
    EXPECT_EQ(it[1].substr(it[1].size() - 2), "  ");
    EXPECT_EQ(it[2].size(), 4u * 34u + 2u);
    EXPECT_EQ(it[3], "  ");
    auto w = std::find(l.begin(), l.end(), "   Wyckoff site #  1:    8   8d");
    ASSERT_NE(w, l.end());
    EXPECT_EQ(w[1].size(), 3u * 44u + 2u);  // three triplets of 35 after "   #  p: "
    // The last site (4a) ends in a line of one triplet that stays open for the next write.
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out.back(), '\n');
    // getline also returns a last line without a newline, so l.back() is the open line: one cell
    // of 9 + 35 = 44 characters.
    EXPECT_EQ(l.back().size(), 44u) << l.back();
}

// The compact listing: one item a line, numbers trimmed in the symbol texts.
TEST(MagneticDatabaseListing, ShortListingOfCommonAndTypeFourGroups) {
    ensure_loaded();
    int n = number_of("Pn'ma'");
    ASSERT_GT(n, 0);
    const auto l = odx_test::capture(
        [&](int u) {
            Write_Magnetic_Data_Short(n, u);
            Write_Magnetic_Data_Short(3, u);  // P_S1, type 4
        },
        "mag_short.txt", 85);
    ASSERT_GT(l.size(), 20u);
    EXPECT_EQ(l[0], "Group Number:" + rt::format("(i5)", n) + " BNS:62.448 Pn'ma'  OG:62.8.509 Pn'ma'");
    EXPECT_EQ(l[1], "Group Type:    3");
    EXPECT_EQ(l[2], "# Operators:   8");
    EXPECT_EQ(l[3], "(1 | 0,0,0)");
    // The indices follow from the counts: operators at 3 to 10, this count at 11, three vectors at
    // 12 to 14, the site count at 15.
    EXPECT_EQ(l[11], "# Lattice vectors:   3");
    EXPECT_EQ(l[15], "# Wyckoff sites:   4");
    EXPECT_EQ(l[16], "Wyckoff site #  1:    8   8d");
    EXPECT_EQ(l[17], "(x,y,z;u,v,w)");
    // Both groups share one capture, so the second is found by its header and then indexed from
    // there.
    auto t4 = std::find(l.begin(), l.end(), "Group Number:    3 BNS:1.3 P_S1  OG:1.3.3 P_2s1");
    ASSERT_NE(t4, l.end());
    EXPECT_EQ(t4[1], "Group Type:    4");
    EXPECT_EQ(t4[2], "a,b,2c;0,0,0");  // the BNS-OG transformation, alone on its line
    EXPECT_EQ(t4[3], "# Operators:   2");
    EXPECT_NE(std::find(t4, l.end(), "# Operators (OG) :   2"), l.end());
    EXPECT_NE(std::find(t4, l.end(), "# Lattice vectors (OG):   3"), l.end());
    EXPECT_NE(std::find(t4, l.end(), "# Wyckoff sites (OG):   1"), l.end());
}

// The record form: counts, the 34-character symbol texts and 30-, 35-character
// operator, lattice and triplet texts, one record each, readable in turn.
TEST(MagneticDatabaseListing, RecordsReadBackInTheirOrder) {
    ensure_loaded();
    int n = number_of("Pn'ma'");
    auto path = std::filesystem::temp_directory_path() / "odx_mag_records.bin";
    ASSERT_TRUE(rt::open_unformatted_write(86, path.string()).ok());
    Write_Magnetic_Data_Records(n, 86);
    rt::close(86);
    ASSERT_TRUE(rt::open_unformatted_read(86, path.string()).ok());
    // Each call starts from a new reader, so nothing of the preceding record carries over, and
    // takes exactly one record. The calls must therefore follow the order of writing.
    auto next = [](rt::RecordReader& r) {
        r = rt::RecordReader{};
        return rt::read_unformatted(86, r).ok();
    };
    rt::RecordReader r;
    int v = 0;
    std::string s;
    ASSERT_TRUE(next(r));
    r.get(v);
    EXPECT_EQ(v, n);
    ASSERT_TRUE(next(r));
    r.get(v);
    EXPECT_EQ(v, 3);
    ASSERT_TRUE(next(r));
    EXPECT_EQ(r.bytes.size(), 34u);
    r.get_text(s, 34);
    // The record holds 34 characters, but get_text drops the trailing blanks. The leading blank of
    // the OG text below stays.
    EXPECT_EQ(s, "BNS:62.448       Pn'ma'");
    ASSERT_TRUE(next(r));
    r.get_text(s, 34);
    EXPECT_EQ(s, " OG:62.8.509     Pn'ma'");
    ASSERT_TRUE(next(r));
    r.get(v);
    EXPECT_EQ(v, 8);
    for (int k = 0; k < 8; ++k) {
        ASSERT_TRUE(next(r));
        EXPECT_EQ(r.bytes.size(), 30u);
    }
    ASSERT_TRUE(next(r));
    r.get(v);
    EXPECT_EQ(v, 3);  // lattice translations
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(next(r));
    ASSERT_TRUE(next(r));
    r.get(v);
    EXPECT_EQ(v, 4);  // Wyckoff sites
    ASSERT_TRUE(next(r));
    // Two 4-byte integers and one letter make 9 bytes.
    EXPECT_EQ(r.bytes.size(), 9u);
    int count = 0, mult = 0;
    r.get(count);
    r.get(mult);
    r.get_text(s, 1);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(mult, 8);
    EXPECT_EQ(s, "d");
    ASSERT_TRUE(next(r));
    EXPECT_EQ(r.bytes.size(), 35u);
    r.get_text(s, 35);
    EXPECT_EQ(s, "(x,y,z;u,v,w)");
    rt::close(86);
}

// Point operators are named from the group's own list, hexagonal for the families 143 to
// 194, whatever hexagonal flag a caller left behind.
TEST(MagneticDatabaseListing, HexagonalGroupsNameTheirOperatorsFromTheHexagonalList) {
    ensure_loaded();
    // The flag is global, so its value is kept and put back after the loop.
    const bool saved = Hexagonal_Reference_Flag;
    struct Case { int group; const char* line; };
    for (const Case c : {Case{1400, "   #  2:            (3z | 0,0,2/3)"},
                         Case{number_of("P2_1/c"), "   #  2:          (2y | 0,1/2,1/2)"}}) {
        SCOPED_TRACE(c.group);
        std::vector<std::vector<std::string>> seen;
        for (const bool flag : {false, true}) {
            Hexagonal_Reference_Flag = flag;
            seen.push_back(listing(c.group));
        }
        EXPECT_EQ(seen[0], seen[1]);
        const auto& l = seen[0];
        // Operators share a line, so the second cell is searched for inside the line and not at
        // its start.
        const auto two = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.find("   #  2: ") != std::string::npos; });
        ASSERT_NE(two, l.end());
        EXPECT_NE(two->find(c.line), std::string::npos) << *two;
    }
    Hexagonal_Reference_Flag = saved;
}
