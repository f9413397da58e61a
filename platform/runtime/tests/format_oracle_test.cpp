// The format engine against tables written by the Fortran run time (gfortran):
// tools/format_oracle/ generates tests/data/format_oracle.tsv.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/format.h"

namespace {

// One table row. The code reads f[0] as the tag, f[1] as the kind of value, f[2] as the format,
// f[3] as the values or the record and the last field as the expected result; input rows carry the
// number of items in f[4]. The field line is the 1-based line of the table, for failure messages.
struct Case {
    int line = 0;
    std::vector<std::string> f;  // tab-separated fields
};

// Returns the rows whose first character is tag. A missing table is reported with EXPECT, since
// the ASSERT macros need a function returning void; the result is then empty, and the callers'
// minimum counts fail as well.
std::vector<Case> load(char tag) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/format_oracle.tsv");
    EXPECT_TRUE(in.good()) << "missing format_oracle.tsv";
    std::vector<Case> cases;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Counted before the filter, so skipped and empty lines still keep the numbers true to the
        // table.
        ++n;
        if (line.empty() || line[0] != tag) continue;
        Case c;
        c.line = n;
        std::size_t a = 0;
        // Splits at each tab and keeps empty fields, so that later columns hold their positions:
        // "W", tab, tab, "x" gives three fields. The piece after the last tab is stored before the
        // loop ends.
        for (;;) {
            std::size_t t = line.find('\t', a);
            c.f.push_back(line.substr(a, t == std::string::npos ? std::string::npos : t - a));
            if (t == std::string::npos) break;
            a = t + 1;
        }
        cases.push_back(c);
    }
    return cases;
}

// Runs of white space count as one separator, so a blank field gives no words and therefore no
// items.
std::vector<std::string> words(const std::string& s) {
    std::istringstream is(s);
    std::vector<std::string> w;
    for (std::string x; is >> x;) w.push_back(x);
    return w;
}

// The table holds reals as the hexadecimal of their bits, so no decimal conversion can disturb the
// value: "3F800000" is 1.0f.
float f32(const std::string& hex) {
    std::uint32_t b = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
    float x;
    std::memcpy(&x, &b, 4);
    return x;
}
double f64(const std::string& hex) {
    std::uint64_t b = std::stoull(hex, nullptr, 16);
    double x;
    std::memcpy(&x, &b, 8);
    return x;
}
std::string hex(float x) {
    std::uint32_t b;
    std::memcpy(&b, &x, 4);
    char s[16];
    std::snprintf(s, sizeof s, "%08X", b);
    return s;
}
std::string hex(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, 8);
    char s[24];
    std::snprintf(s, sizeof s, "%016llX", static_cast<unsigned long long>(b));
    return s;
}

// "[text]" -> text
std::string unbracket(const std::string& s) { return s.size() >= 2 ? s.substr(1, s.size() - 2) : s; }

// The records written for one output case, as [rec][rec]..., or ERR.
std::string written(const Case& c, bool list) {
    const std::string& kind = c.f[1];
    std::vector<float> v4;
    std::vector<double> v8;
    std::vector<int> vi;
    std::vector<bool> vl;
    std::string text;
    std::vector<rt::OutItem> items;
    // Text is taken whole as one item, because words() would split it at its blanks.
    if (kind == "a") {
        text = unbracket(c.f[3]);
        items = rt::out_items(text);
    } else {
        for (const std::string& w : words(c.f[3])) {
            if (kind == "r4") items.push_back(rt::out_items(f32(w))[0]);
            else if (kind == "r8") items.push_back(rt::out_items(f64(w))[0]);
            else if (kind == "i") items.push_back(rt::out_items(std::stoi(w))[0]);
            else items.push_back(rt::out_items(w == "T")[0]);
        }
    }
    // List-directed output ignores f[2] and is compared as a single bracketed string.
    if (list) {
        std::string s = "[";
        s += rt::list_format_items(items);
        s += ']';
        return s;
    }
    std::vector<std::string> recs;
    rt::IoResult r = rt::format_records(c.f[2], items, recs);
    if (!r.ok()) {
        EXPECT_FALSE(r.message.empty()) << "an error without a message";
        return "ERR";
    }
    // No records give an empty string, while one empty record gives "[]".
    std::string s;
    for (const std::string& x : recs) s += "[" + x + "]";
    return s;
}

// The values read for one input case, in the table's notation.
std::string read_back(const Case& c, bool list) {
    const std::string& kind = c.f[1];
    std::string rec = unbracket(c.f[3]);
    std::size_t n = static_cast<std::size_t>(std::stoi(c.f[4]));
    // The starting values differ from zero so that an item the read leaves alone shows up in the
    // result, a single as BF800000 for example.
    std::vector<float> v4(n, -1.0f);
    std::vector<double> v8(n, -1.0);
    std::vector<int> vi(n, -1);
    // A plain array, since the elements of std::vector<bool> are proxies and not bool objects. A
    // row of logicals can therefore ask for at most 16 values.
    bool vl[16] = {};
    std::vector<std::string> va(n, "none");
    std::vector<rt::InItem> items;
    for (std::size_t k = 0; k < n; ++k) {
        if (kind == "r4") items.push_back(rt::in_items(v4[k])[0]);
        else if (kind == "r8") items.push_back(rt::in_items(v8[k])[0]);
        else if (kind == "i") items.push_back(rt::in_items(vi[k])[0]);
        else if (kind == "l") items.push_back(rt::in_items(vl[k])[0]);
        else items.push_back(rt::in_items(va[k])[0]);
    }
    rt::IoResult r;
    if (list) {
        r = rt::list_read_items_from(rec, items);
    } else {
        std::string one(rec);
        r = rt::read_items_from(std::span<const std::string>(&one, 1), c.f[2], items);
    }
    // Asked before ok(), so that end of file is compared as EOF and ERR stands for the other
    // failures.
    if (r.end_of_file()) return "EOF";
    if (!r.ok()) {
        EXPECT_FALSE(r.message.empty()) << "an error without a message";
        return "ERR";
    }
    std::string s;
    for (std::size_t k = 0; k < n; ++k) {
        // Brackets keep the leading and trailing blanks of text visible; the other kinds are
        // joined by single blanks.
        if (kind == "a") {
            s += "[" + va[k] + "]";
            continue;
        }
        if (k) s += ' ';
        if (kind == "r4") s += hex(v4[k]);
        else if (kind == "r8") s += hex(v8[k]);
        else if (kind == "i") s += std::to_string(vi[k]);
        else s += vl[k] ? "T" : "F";
    }
    return s;
}

// Runs fn on each row with the given tag and compares its text with the last field. at_least keeps
// a cut or empty table from passing with nothing compared. A mismatch is recorded and the loop
// goes on, but a row with fewer than five fields ends the check.
template <class Fn>
void check_table(char tag, std::size_t at_least, Fn fn) {
    std::vector<Case> cases = load(tag);
    EXPECT_GE(cases.size(), at_least);
    int bad = 0;
    for (const Case& c : cases) {
        ASSERT_GE(c.f.size(), 5u) << "line " << c.line;
        std::string want = c.f.back();
        std::string got = fn(c);
        if (got != want) {
            ++bad;
            ADD_FAILURE() << "line " << c.line << ": " << c.f[1] << " " << c.f[2] << " " << c.f[3]
                          << (c.f.size() > 5 ? " n=" + c.f[4] : "") << "\n  expected " << want << "\n  got      "
                          << got;
        }
    }
    EXPECT_EQ(bad, 0) << "of " << cases.size() << " cases";
}

TEST(FormatOracle, FormattedOutputAgreesWithTheFortranRunTime) {
    check_table('W', 2000, [](const Case& c) { return written(c, false); });
}

// Ew.dEe, ESw.dEe, ENw.dEe and Gw.dEe for every exponent width from 1 to 20, in fields
// just too narrow, just wide enough and wide: the exponent text is as long as e asks.
TEST(FormatOracle, ExponentWidthsOneToTwentyAgreeWithTheFortranRunTime) {
    std::vector<Case> cases = load('W');
    // Indexed directly by e, so row 0 stays unused.
    int seen[21][4] = {};
    const char* names[4] = {"E", "ES", "EN", "G"};
    for (const Case& c : cases) {
        const std::string& f = c.f[2];
        // Picks the formats with four decimals and an exponent width. For "(ES12.4E3)" the name is
        // the text between the parenthesis and the first digit, "ES", and stoi reads 3 from "3)".
        // A format starting with a scale factor or a repeat count gives an empty name and matches
        // none of the four.
        const std::size_t point = f.find(".4E");
        if (point == std::string::npos || f.back() != ')') continue;
        const std::string name = f.substr(1, f.find_first_of("0123456789") - 1);
        const int e = std::stoi(f.substr(point + 3));
        for (int k = 0; k < 4; ++k)
            if (name == names[k] && e >= 1 && e <= 20) {
                ++seen[e][k];
                EXPECT_EQ(written(c, false), c.f.back()) << "line " << c.line << ": " << f << " " << c.f[3];
            }
    }
    // Each pair of edit and width needs at least 35 rows, so a width absent from the table fails
    // instead of going unnoticed.
    for (int e = 1; e <= 20; ++e)
        for (int k = 0; k < 4; ++k) EXPECT_GE(seen[e][k], 35) << names[k] << " with e = " << e;
}

TEST(FormatOracle, ListDirectedOutputAgreesWithTheFortranRunTime) {
    check_table('L', 5, [](const Case& c) { return written(c, true); });
}

TEST(FormatOracle, FormattedInputAgreesWithTheFortranRunTime) {
    check_table('R', 80, [](const Case& c) { return read_back(c, false); });
}

// Rows of list-directed input keep the format column although it is not read, because the record
// and the count are found by position.
TEST(FormatOracle, ListDirectedInputAgreesWithTheFortranRunTime) {
    check_table('Q', 20, [](const Case& c) { return read_back(c, true); });
}

}  // namespace
