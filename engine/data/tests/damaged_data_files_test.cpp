// Damaged copies of the bundled laboratory files: each is refused with its file and the
// line where the damage shows, never read as a shorter pattern or one with values that
// are not numbers.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/tests/observed_data_fixture.h"

namespace korvane::testing {
namespace {

const std::string bundled = std::string(TEST_DATA_DIR) + "/../../../../library/patterns/tests/data/";

std::string text_of(const std::string& name) {
    std::ifstream in(bundled + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first n lines of a text.
std::function<std::string(std::string)> first_lines(int n) {
    return [n](std::string t) {
        std::size_t at = 0;
        for (int k = 0; k < n && at != std::string::npos; ++k) at = t.find('\n', at + (k ? 1 : 0));
        return at == std::string::npos ? t : t.substr(0, at + 1);
    };
}

// The text with its first `from` replaced by `to`.
std::function<std::string(std::string)> replaced(std::string from, std::string to) {
    return [from, to](std::string t) {
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
}

class DamagedDataFiles : public ObservedDataTest {};

TEST_F(DamagedDataFiles, EachIsRefusedNamingItsFileAndLine) {
    struct Case {
        const char* what;
        const char* file;  // bundled file
        int ins;
        std::function<std::string(std::string)> damage;
        std::vector<std::string> log;  // lines the run log must hold
    };
    const std::string uxd = " => Error in the UXD file: ";
    const std::string csv = " => Error in the CSV file: ";
    const std::string udf = " => Error in the UDF file: ";
    const std::string xml = " => Error in the XRDML file: ";
    const std::string value = "a value is not a number, infinite or too large!";
    const std::string short_data = "the data end before the number of points announced!";
    const std::string unreadable = "a data record cannot be read!";
    const Case cases[] = {
        {"UXD cut in half", "quartz_counts.uxd", 9, first_lines(19),
         {" => Please check the file d.uxd at line:     19 !", uxd + short_data}},
        {"UXD count of 1e39", "quartz_counts.uxd", 9, replaced("   650", "  1e39"),
         {" => Please check the file d.uxd at line:     18 !", uxd + unreadable}},
        {"UXD count NaN", "quartz_counts.uxd", 9, replaced("   949", "   NaN"),
         {" => Please check the file d.uxd at line:     18 !", uxd + value}},
        {"UXD tiny step, no count", "quartz_counts.uxd", 9,
         [](std::string t) { return replaced("_STEPCOUNT=60", "")(replaced("_STEPSIZE=0.020000", "_STEPSIZE=1e-30")(t)); },
         {" => Please check the file d.uxd at line:     10 !",
          uxd + "the step is so small that points fall on one another!"}},
        {"UXD negative step", "quartz_counts.uxd", 9, replaced("_STEPSIZE=0.020000", "_STEPSIZE=-0.02"),
         {" => Please check the file d.uxd at line:     10 !", uxd + "the step must be a positive number!"}},
        {"UXD NUL byte in the counts", "quartz_counts.uxd", 9, replaced("   369", std::string("  3\0" "9", 6)),
         {" => Please check the file d.uxd at line:     17 !",
          uxd + "a record holds a NUL or another control character!"}},
        // The last count of the line straddles the 132 columns a line is read to.
        {"UXD count cut by the line's width", "quartz_counts.uxd", 9, replaced("       650", std::string(53, ' ') + "       650"),
         {" => Please check the file d.uxd at line:     18 !", uxd + "a field runs beyond its columns!"}},
        {"CSV cut", "corundum.csv", 13, first_lines(25),
         {" => Please check the file d.csv at line:     25 !", csv + short_data}},
        {"CSV NaN count", "corundum.csv", 13, replaced("25.0900,116", "25.0900,NaN"),
         {" => Please check the file d.csv at line:     15 !", csv + value}},
        {"CSV unreadable point", "corundum.csv", 13, replaced("25.0900,116", "25.0900,1x6"),
         {" => Please check the file d.csv at line:     15 !", csv + unreadable}},
        {"UDF cut", "sample5.udf", 13, first_lines(13),
         {" => Please check the file d.udf at line:     13 !", udf + short_data}},
        {"UDF NaN count", "sample5.udf", 13, replaced("     121,", "     NaN,"),
         {" => Please check the file d.udf at line:     12 !", udf + value}},
        {"UDF end before start", "sample5.udf", 13, replaced("10.0000, 10.7200", "10.7200, 10.0000"),
         {" => Please check the file d.udf at line:      8 !", udf + "the end of the range must lie beyond its start!"}},
        {"XRDML end of 1e39", "silicon.xrdml", 13, replaced("<endPosition>29.0000", "<endPosition>1e39"),
         {" => Please check the file d.xrdml at line:     17 !", xml + value}},
        {"XRDML start after end", "silicon.xrdml", 13, replaced("<startPosition>27.0000", "<startPosition>30.0"),
         {" => Please check the file d.xrdml at line:     16 !", xml + "the end of the range must lie beyond its start!"}},
        {"XRDML NaN start", "silicon.xrdml", 13, replaced("<startPosition>27.0000", "<startPosition>NaN"),
         {" => Please check the file d.xrdml at line:     16 !", xml + value}},
        {"XRDML tags that do not match", "silicon.xrdml", 13,
         replaced("<endPosition>29.0000</endPosition>", "<endPosition>29.0000</startPosition>"),
         {" => Please check the file d.xrdml at line:     17 !", xml + "mismatched tag!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::string name = c.file;
        data_file(1, "d", name.substr(name.find('.')), c.damage(text_of(name)));
        pat().Ins = c.ins;
        EXPECT_THROW(Read_Profile_Data(1), Stopped);
        const std::string l = log();
        for (const std::string& want : c.log) EXPECT_NE(l.find(want + "\n"), std::string::npos) << want << "\nlog:\n" << l;
    }
}

// The XRDML file is read as XML: the same element with its attributes in another order,
// or on lines of its own, gives the same pattern.
TEST_F(DamagedDataFiles, XrdmlAttributesInAnyOrderAndLayout) {
    const std::string original = text_of("silicon.xrdml");
    const std::string variants[] = {
        original,
        replaced("<positions axis=\"2Theta\" unit=\"deg\">", "<positions unit=\"deg\" axis=\"2Theta\">")(original),
        replaced("<positions axis=\"2Theta\" unit=\"deg\">", "<positions\n unit='deg'\n axis='2Theta'>")(original),
        replaced("<intensities unit=\"counts\">120 121", "<intensities\tunit=\"counts\">\n120\n121")(original),
    };
    for (std::size_t v = 0; v < std::size(variants); ++v) {
        SCOPED_TRACE(v);
        SetUp();
        data_file(1, "s", ".xrdml", variants[v]);
        pat().Ins = 13;
        Read_Profile_Data(1);
        ASSERT_EQ(obs().NPTS, 41);
        EXPECT_FLOAT_EQ(pat().Thmin, 27.0f);
        EXPECT_NEAR(pat().Step, 0.05f, 1e-6f);
        EXPECT_FLOAT_EQ(y(1), 120.0f);
        EXPECT_FLOAT_EQ(y(13), 1013.0f);
        EXPECT_FLOAT_EQ(y(41), 124.0f);
    }
}

}  // namespace
}  // namespace korvane::testing
