// F and I input of fields of plain digits against the general conversion, which E and G
// input take (on input F, E and G read the same numbers): the same value bit for bit and
// the same error, for digits alone and with blanks, signs, exponents, points, scale
// factors, blank-as-zero editing, short records and values that overflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/format.h"

namespace {

struct Read {
    int iostat = 0;
    std::string message;
    std::uint64_t bits = 0;
};

template <class T>
Read read_as(std::string_view record, const std::string& fmt) {
    T v{};
    const rt::IoResult r = rt::read_from(record, fmt, v);
    Read out{r.iostat, r.message, 0};
    if constexpr (sizeof(T) == 8)
        out.bits = std::bit_cast<std::uint64_t>(v);
    else
        out.bits = std::bit_cast<std::uint32_t>(v);
    return out;
}

void expect_same(const Read& a, const Read& b, const std::string& what) {
    EXPECT_EQ(a.iostat, b.iostat) << what;
    EXPECT_EQ(a.message, b.message) << what;
    EXPECT_EQ(a.bits, b.bits) << what;
}

// Each field as F, I and their general twins, with the control edits `lead` in front.
struct Field {
    const char* record;
    const char* lead;
    int w;
};

const std::vector<Field>& fields() {
    static const std::vector<Field> table = {
        // digits only, every width up to nine digits and beyond
        {"0", "", 1},          {"7", "", 1},          {"       0", "", 8},    {"     123", "", 8},
        {"00000123", "", 8},   {"12345678", "", 8},   {"16777216", "", 8},   {"16777217", "", 8},
        {"16777219", "", 8},   {"99999999", "", 8},   {"123456789", "", 9},  {"999999999", "", 9},
        {"2147483647", "", 10}, {"2147483648", "", 10}, {"9999999999", "", 10}, {"33554435", "", 8},
        // blanks: leading, inside, trailing, a whole blank field, tabs
        {"        ", "", 8},    {"  12 34 ", "", 8},   {" 1234   ", "", 8},   {"12      ", "", 8},
        {"\t 123", "", 5},      {"12\t3", "", 4},
        // blanks as zeros
        {"  12 34 ", "BZ,", 8}, {" 1234   ", "BZ,", 8}, {"     123", "BZ,", 8},
        // signs
        {"    -123", "", 8},   {"    +123", "", 8},   {"      -0", "", 8},   {"       -", "", 8},
        {"  - 12", "", 6},
        // exponents, points, scale factors
        {"   12e3", "", 7},    {"  12E-1", "", 7},    {"  12D+2", "", 7},    {"   12+3", "", 7},
        {"   12.5", "", 7},    {"    12.", "", 7},    {"     .5", "", 7},    {"     123", "2P,", 8},
        {"     123", "-1P,", 8}, {"   1.5e2", "3P,", 8},
        // not numbers, overflow
        {"    12a3", "", 8},   {"   1e999", "", 8},   {"  1e-999", "", 8},   {"      e3", "", 8},
        {"     inf", "", 8},   {"     NaN", "", 8},   {"123456789012345678901", "", 21},
        {"99999999999999999999", "", 20},
        // a field cut by the end of the record reads as blanks
        {"   12", "", 8},      {"", "", 8},
    };
    return table;
}

TEST(FormatReadDigits, FEditingOfEveryFieldIsTheGeneralConversion) {
    for (const Field& f : fields()) {
        const std::string w = std::to_string(f.w);
        for (const char* d : {".0", ".2"}) {
            const std::string what = std::string("'") + f.record + "' " + f.lead + "F" + w + d;
            expect_same(read_as<float>(f.record, std::string("(") + f.lead + "F" + w + d + ")"),
                        read_as<float>(f.record, std::string("(") + f.lead + "E" + w + d + ")"), what + " single");
            expect_same(read_as<double>(f.record, std::string("(") + f.lead + "F" + w + d + ")"),
                        read_as<double>(f.record, std::string("(") + f.lead + "G" + w + d + ")"), what + " double");
        }
    }
}

TEST(FormatReadDigits, IEditingOfEveryFieldIsTheGeneralConversion) {
    for (const Field& f : fields()) {
        const std::string w = std::to_string(f.w);
        const std::string what = std::string("'") + f.record + "' " + f.lead + "I" + w;
        expect_same(read_as<int>(f.record, std::string("(") + f.lead + "I" + w + ")"),
                    read_as<int>(f.record, std::string("(") + f.lead + "G" + w + ".0)"), what + " int");
        expect_same(read_as<long long>(f.record, std::string("(") + f.lead + "I" + w + ")"),
                    read_as<long long>(f.record, std::string("(") + f.lead + "G" + w + ".0)"), what + " int64");
    }
}

// Values known apart from the engine: digit fields of every length, rounded once to the
// nearest single (ties to even), and the integer limit.
TEST(FormatReadDigits, DigitFieldsGiveTheirNearestValues) {
    struct Case {
        const char* record;
        const char* fmt;
        float single;
    };
    const Case cases[] = {
        {"     123", "(F8.0)", 123.0f},           {"16777217", "(F8.0)", 16777216.0f},
        {"16777219", "(F8.0)", 16777220.0f},      {"33554435", "(F8.0)", 33554436.0f},
        {"999999999", "(F9.0)", 1.0e9f},          {"  12 34 ", "(F8.0)", 1234.0f},
        {"  12 34 ", "(BZ,F8.0)", 120340.0f},     {"     123", "(F8.2)", 1.23f},
        {"     123", "(2P,F8.0)", 1.23f},         {"   12", "(F8.0)", 12.0f},
    };
    for (const Case& c : cases) {
        float v = -1.0f;
        ASSERT_TRUE(rt::read_from(c.record, c.fmt, v).ok()) << c.record << " " << c.fmt;
        EXPECT_EQ(v, c.single) << c.record << " " << c.fmt;
    }
    float z = 1.0f;
    ASSERT_TRUE(rt::read_from("      -0", "(F8.0)", z).ok());
    EXPECT_TRUE(std::signbit(z));
    int n = 0;
    ASSERT_TRUE(rt::read_from("2147483647", "(I10)", n).ok());
    EXPECT_EQ(n, 2147483647);
    EXPECT_FALSE(rt::read_from("2147483648", "(I10)", n).ok());
    EXPECT_EQ(n, 2147483647);
    std::vector<int> pairs(4);
    std::vector<float> counts(4);
    std::vector<rt::InItem> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back({rt::InItem::Kind::integer, &pairs[i]});
        items.push_back({rt::InItem::Kind::real4, &counts[i]});
    }
    ASSERT_TRUE(rt::read_items_from_record(" 2  1346 1  1310   -1.5 3   07", "(4(I2,F6.0))", items).ok());
    EXPECT_EQ(pairs, (std::vector<int>{2, 1, 0, 3}));
    EXPECT_EQ(counts, (std::vector<float>{1346.0f, 1310.0f, -1.5f, 7.0f}));
}

}  // namespace

namespace {

// The items of a read of records: values' bits and the result.
struct Records_Read {
    int iostat = 0;
    std::string message;
    std::vector<int> counters;
    std::vector<std::uint32_t> counts;
};

Records_Read read_records(const std::vector<std::string>& records, const std::string& fmt, std::size_t n,
                          bool with_counters) {
    Records_Read out;
    std::vector<int> counters(n, -7);
    std::vector<float> counts(n, -7.0f);
    std::vector<rt::InItem> items;
    for (std::size_t i = 0; i < n; ++i) {
        if (with_counters) items.push_back({rt::InItem::Kind::integer, &counters[i]});
        items.push_back({rt::InItem::Kind::real4, &counts[i]});
    }
    const rt::IoResult r = rt::read_items_from(records, fmt, items);
    out.iostat = r.iostat;
    out.message = r.message;
    out.counters = counters;
    for (float c : counts) out.counts.push_back(std::bit_cast<std::uint32_t>(c));
    return out;
}

// Whole records under formats of plain fields (records of digits taken field by field)
// against the same formats with E edits: the same values, the same error naming the same
// item, the same end of file, over records of digits, records with other fields among
// them, short records, partial last records and reversion onto the next records.
TEST(FormatReadDigits, RecordsOfPlainFieldsReadAsTheGeneralEdits) {
    struct Case {
        const char* name;
        std::vector<std::string> records;
        std::size_t n;
    };
    const std::vector<Case> cases = {
        {"digits", {" 2  1346 1  1310 3    12", " 1     0 2 99999 110    7"}, 6},
        {"partial last record", {" 2  1346 1  1310 3    12", " 1     5"}, 4},
        {"a point in the second record", {" 2  1346 1  1310 3    12", " 1   5.5 2    -3 1    7"}, 6},
        {"a bad field in the second record", {" 2  1346 1  1310 3    12", " 1   5x5 2     3 1    7"}, 6},
        {"a blank counter", {"    1346 1  1310 3    12", " 1     5 2     3 1    7"}, 6},
        {"a short record", {" 2  1346 1  13", " 1     5 2     3 1    7"}, 6},
        {"end of the records", {" 2  1346 1  1310 3    12"}, 6},
        {"a blank inside a count", {" 2  1 46 1  1310 3    12", " 1     5 2     3 1    7"}, 6},
    };
    for (const Case& c : cases) {
        const Records_Read plain = read_records(c.records, "(3(I2,F6.0))", c.n, true);
        const Records_Read general = read_records(c.records, "(3(I2,E6.0))", c.n, true);
        EXPECT_EQ(plain.iostat, general.iostat) << c.name;
        EXPECT_EQ(plain.message, general.message) << c.name;
        EXPECT_EQ(plain.counters, general.counters) << c.name;
        EXPECT_EQ(plain.counts, general.counts) << c.name;
    }
    // Counts alone, ten a record, and a format whose reversion does not repeat it whole.
    const std::vector<std::string> counts = {"     609     612     600", "     598    1e03     601", "       1"};
    for (const auto& [fmt, twin] : {std::pair{"(3F8.0)", "(3E8.0)"}, std::pair{"(F8.0,2(F8.0))", "(E8.0,2(E8.0))"}}) {
        const Records_Read plain = read_records(counts, fmt, 7, false);
        const Records_Read general = read_records(counts, twin, 7, false);
        EXPECT_EQ(plain.iostat, general.iostat) << fmt;
        EXPECT_EQ(plain.counts, general.counts) << fmt;
    }
    const Records_Read known = read_records(counts, "(3F8.0)", 7, false);
    ASSERT_EQ(known.iostat, 0);
    EXPECT_EQ(known.counts[4], std::bit_cast<std::uint32_t>(1000.0f));
    EXPECT_EQ(known.counts[6], std::bit_cast<std::uint32_t>(1.0f));
}

// Generated records of three fields of every width up to nine (blanks and digits, now and
// then another character), as plain F and I fields and as E and G fields: the same values
// and the same errors, with the fields read from the middle of a record and at its end.
TEST(FormatReadDigits, GeneratedFieldsReadAsTheGeneralEdits) {
    std::mt19937 gen(67);
    const std::string other = ".-+eE\tx,";
    int plain_records = 0;
    for (int c = 0; c < 30000; ++c) {
        const int w = 1 + c % 9;
        std::string rec;
        for (int k = 0; k < 3 * w; ++k) {
            const unsigned r = gen() % 100;
            rec += r < 1 ? other[gen() % other.size()] : r < 35 ? ' ' : static_cast<char>('0' + gen() % 10);
        }
        // Leading blanks more often than inside a number.
        if (c % 3 == 0) std::sort(rec.begin(), rec.begin() + w, [](char a, char b) { return a == ' ' && b != ' '; });
        rec.resize(rec.size() - gen() % 2);  // now and then the last field cut short
        const std::string ws = std::to_string(w);
        const std::vector<std::string> records = {rec, rec};
        const auto compare = [&](const std::string& fmt, const std::string& twin, rt::InItem::Kind kind) {
            std::vector<std::uint64_t> a(6, 7), b(6, 7);
            std::vector<rt::InItem> ia, ib;
            for (int k = 0; k < 6; ++k) {
                ia.push_back({kind, &a[static_cast<std::size_t>(k)]});
                ib.push_back({kind, &b[static_cast<std::size_t>(k)]});
            }
            const rt::IoResult ra = rt::read_items_from(records, fmt, ia);
            const rt::IoResult rb = rt::read_items_from(records, twin, ib);
            ASSERT_EQ(ra.iostat, rb.iostat) << "'" << rec << "' " << fmt;
            ASSERT_EQ(ra.message, rb.message) << "'" << rec << "' " << fmt;
            ASSERT_EQ(a, b) << "'" << rec << "' " << fmt;
            plain_records += ra.ok() ? 1 : 0;
        };
        compare("(3F" + ws + ".0)", "(3E" + ws + ".0)", rt::InItem::Kind::real4);
        compare("(3F" + ws + ".0)", "(3E" + ws + ".0)", rt::InItem::Kind::real8);
        compare("(3I" + ws + ")", "(3G" + ws + ".0)", rt::InItem::Kind::integer);
        compare("(3I" + ws + ")", "(3G" + ws + ".0)", rt::InItem::Kind::integer64);
    }
    EXPECT_GT(plain_records, 20000);
}

}  // namespace
