// Control files that cannot be read: every failure stops the reading with its message
// lines and the right line number, never with a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "control_file/tests/control_file_fixture.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "state/dimensions.h"
#include "text/fixed_text.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// Replaces the first occurrence of `from` (which must be there) on the line holding
// `anchor`; returns the text and the 1-based number of that line.
std::pair<std::string, int> mutate(const std::string& fixture, const std::string& anchor, const std::string& from,
                                   const std::string& to) {
    // The anchor picks the line and `from` is then searched on that line alone, so `from` may be
    // as short as "9" even though other lines hold it too. Only the first line with the anchor is
    // considered.
    std::vector<std::string> lines = file_lines(data_path(fixture));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].find(anchor) == std::string::npos) continue;
        const std::size_t at = lines[k].find(from);
        EXPECT_NE(at, std::string::npos) << anchor << " / " << from;
        // A missing `from` has already been recorded as a failure; the guard keeps replace from
        // throwing on npos, and the text goes back unchanged.
        if (at != std::string::npos) lines[k].replace(at, from.size(), to);
        return {join_lines(lines, lines.size()), static_cast<int>(k) + 1};
    }
    ADD_FAILURE() << "no line with " << anchor << " in " << fixture;
    return {"", 0};
}

// Gives an empty string when no message was left, so a comparison fails with a readable difference
// instead of indexing at -1.
std::string last_message() {
    const auto& m = odx::FindFMT_Message_Lines;
    return m.nlines > 0 ? m.line[static_cast<std::size_t>(m.nlines - 1)] : std::string();
}

std::string check_line(int line) {
    return rt::format("(a,i6,a)", " => Please check your input file at line: ", line, " !");
}

// The readers look these names up in the current directory and stop with status 100 when one is
// missing, which would hide the failure that a test wants to see.
void copy_data_files() {
    copy_to_cwd("xray_a.dat");
    copy_to_cwd("neut_b.dat");
    copy_to_cwd("corundum_profile.spr");
}

// Number of leading lines that a reading needs: everything up to the last data line
// before the closing "Pattern to plot" comment (or the end of the file).
std::size_t required_lines(const std::vector<std::string>& lines) {
    // `end` is a count of lines. Setting it to the index k of the comment leaves that comment out,
    // and without a break the last matching line decides.
    std::size_t end = lines.size();
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].find("Pattern to plot") != std::string::npos) end = k;
    // Steps back over blank lines and "!" comments, which may be cut without losing a record. With
    // the closing comment at index 7 and another comment at index 6, `end` goes from 7 to 6 and
    // stops there if index 5 holds data. A text of comments alone gives 0.
    while (end > 0) {
        const std::string t = odx::ftext::adjustl(lines[end - 1]);
        if (!t.empty() && t[0] != '!') break;
        --end;
    }
    return end;
}

// The parameter is the fixture's name, so each control file is a test of its own.
class CutFile : public ::testing::TestWithParam<const char*> {};

TEST_P(CutFile, EveryCutBeforeTheLastRecordFailsWithItsMessage) {
    copy_data_files();
    const std::vector<std::string> lines = file_lines(data_path(GetParam()));
    const std::size_t required = required_lines(lines);
    // k is the number of lines kept: 0 gives an empty file and lines.size() the whole one, so the
    // uncut fixture is checked as well.
    for (std::size_t k = 0; k <= lines.size(); ++k) {
        const int status = read_pcr_text(join_lines(lines, k));
        // With no line at all the failure has its own status and message, apart from the -1 of a
        // file that ends later.
        if (k == 0) {
            EXPECT_EQ(status, -2);
            EXPECT_EQ(messages(), "  Error reading the *.PCR at the first line\n");
        } else if (k < required) {
            // Only a non-zero status is asked for, because the value depends on where the cut
            // falls: the number reader gives -1, while a section can report its own.
            EXPECT_NE(status, 0) << GetParam() << " cut after line " << k;
            EXPECT_GE(odx::FindFMT_Message_Lines.nlines, 1) << GetParam() << " cut after line " << k;
        } else {
            // From `required` on, a cut takes away nothing but comments, blank lines and what
            // follows the closing comment, and the reading has to succeed without them.
            EXPECT_EQ(status, 0) << GetParam() << " cut after line " << k << "\n" << messages();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CutFile,
                         ::testing::Values("cw_xray.pcr", "cw_neutron.pcr", "tof.pcr", "multi_pattern.pcr",
                                           "profile_matching.pcr", "integrated.pcr", "limits.pcr",
                                           "annealing.pcr"));

// A file that ends where a template record is due: the number reader's end-of-file line
// with the unit, and nothing more.
TEST(ControlFileErrors, EndOfFileIsTheNumberReadersLineWithTheUnit) {
    // Five lines are kept so that the file ends just where the next numeric record is due.
    const std::vector<std::string> lines = file_lines(data_path("cw_xray.pcr"));
    EXPECT_EQ(read_pcr_text(join_lines(lines, 5)), -1);
    EXPECT_EQ(messages(), " => Non FATAL End of file !,  logical unit:    1\n");
    // The last line without its line end as well.
    std::string text = join_lines(lines, 5);
    // Takes off the final "\n", so the fifth line ends with the file itself. It still has to count
    // as a complete line and give the same message.
    text.pop_back();
    EXPECT_EQ(read_pcr_text(text), -1);
    EXPECT_EQ(messages(), " => Non FATAL End of file !,  logical unit:    1\n");
}

// A letter in a numeric field: FindFMT's message with the number of the line as it
// stands in the file, whatever was read directly before it.
struct Letter_Case {
    // Each replacement is as long as the text it replaces, such as "1l.0" for "11.0", so the other
    // numbers of the line keep their columns and only the spoilt field can cause the error.
    const char* fixture;
    const char* anchor;  // text of the line to spoil
    const char* from;
    const char* to;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct; without it a failing case would be printed as raw bytes.
void PrintTo(const Letter_Case& c, std::ostream* os) { *os << c.fixture << ": " << c.from << " -> " << c.to; }

class LetterInNumber : public ::testing::TestWithParam<Letter_Case> {};

TEST_P(LetterInNumber, FailsWithTheLineNumber) {
    copy_data_files();
    const Letter_Case& c = GetParam();
    const auto [text, line] = mutate(c.fixture, c.anchor, c.from, c.to);
    const int status = read_pcr_text(text);
    // The range 1 to 99 tells a bad character from the other outcomes: negative for end of file or
    // an integer out of range, 100 for the readers' own refusals.
    EXPECT_GT(status, 0) << messages();
    EXPECT_LT(status, 100) << messages();
    // rfind with start position 0 can match only at the beginning, so this is a prefix test on the
    // first message line.
    EXPECT_EQ(odx::FindFMT_Message_Lines.line[0].rfind(" FindFMT:", 0), 0u) << messages();
    EXPECT_EQ(last_message(), check_line(line)) << messages();
}

INSTANTIATE_TEST_SUITE_P(
    Sections, LetterInNumber,
    ::testing::Values(
        Letter_Case{"cw_xray.pcr", "   0   7   1   0   1   0", "   1   0   1", "   x   0   1"},  // global flags
        Letter_Case{"cw_xray.pcr", "   0   0   1   0   1   0   0", "  10   0", "  1O   0"},      // output flags
        Letter_Case{"cw_xray.pcr", " 1.540560 1.544390", "1.544390", "1.54439q"},               // instrument
        Letter_Case{"cw_xray.pcr", "     10.0000   0.020000", "120.0000", "12O.0000"},          // range
        Letter_Case{"cw_xray.pcr", "       0.00       10.00", "10.00", "1O.00"},                // excluded region
        Letter_Case{"cw_xray.pcr", "!Number of refined", "9", "n"},                             // refined count
        Letter_Case{"cw_xray.pcr", " -0.0121   11.0", "11.0", "1l.0"},                          // zero shift
        Letter_Case{"cw_xray.pcr", "105.23", "-12.1", "-l2.1"},                                 // background
        Letter_Case{"cw_neutron.pcr", "     80.00   180.0", "180.0", "18O.0"},                  // point after VARY/FIX
        Letter_Case{"cw_neutron.pcr", "Ni2+", "1.0300", "l.0300"},                              // scattering factor
        Letter_Case{"multi_pattern.pcr", "    5.0000   0.050000", "155.0000", "l55.0000"},      // range of pattern 2
        Letter_Case{"multi_pattern.pcr", "   1   0   0   0   0   0   0", "   1   0", "   x   0"}, // first line after W_PAT
        Letter_Case{"multi_pattern.pcr", "   1   5  -1   1", "   3   0", "   x   0"},           // pattern flag line
        Letter_Case{"multi_pattern.pcr", "  0.5000    0.00   0.2000", "0.2000", "O.2000"},       // microabsorption
        Letter_Case{"tof.pcr", "   5000.0   2.0   2", "   2", "   Z"},                           // time-of-flight line
        Letter_Case{"tof.pcr", "       1.00      2.00   3.00", "3.00", "3.O0"},                // background kind -3
        Letter_Case{"limits.pcr", "Z_Al", "0.4000", "0.4OOO"},                                  // limit line
        Letter_Case{"annealing.pcr", "   8.000   0.950", "0.950", "O.950"}));                   // annealing line

TEST(ControlFileErrors, IntegerBeyondItsRangeIsAReadError) {
    // Eleven nines are far beyond 2147483647, the largest 32-bit integer. All characters are
    // digits, so the failure is one of range and has a status below -100 instead of the positive
    // one for a letter.
    const auto [text, line] = mutate("cw_xray.pcr", "!Number of refined", "9", "99999999999");
    EXPECT_LT(read_pcr_text(text), -100);
    EXPECT_EQ(last_message(), check_line(line)) << messages();
}

TEST(ControlFileErrors, UnreadableLinearRestraintNamesTheTotalCount) {
    // The spoilt coefficient belongs to one restraint, yet the message gives the 2 announced in
    // the flags, and no line number follows.
    const auto [text, line] = mutate("limits.pcr", "    1.0  4   -1.0  5", "-1.0", "-l.0");
    EXPECT_EQ(read_pcr_text(text), 100);
    EXPECT_EQ(messages(), " Error reading the  2 linear restraints#\n");
}

// Counts beyond the fixed tables: the reader's own messages, nothing overrun.
struct Limit_Case {
    const char* fixture;
    const char* anchor;
    const char* from;
    const char* to;
    const char* message;  // all lines, each ending in "\n"; empty: the message is not a limit's
};

// Printed for the same reason as Letter_Case, with the message left out to keep the test's
// description short.
void PrintTo(const Limit_Case& c, std::ostream* os) { *os << c.fixture << ": " << c.from << " -> " << c.to; }

class CountBeyondLimit : public ::testing::TestWithParam<Limit_Case> {};

TEST_P(CountBeyondLimit, IsRefusedWithItsMessage) {
    copy_data_files();
    const Limit_Case& c = GetParam();
    const auto [text, line] = mutate(c.fixture, c.anchor, c.from, c.to);
    (void)line;
    const int status = read_pcr_text(text);
    // Cases without a message hold the largest count allowed, such as 277 background points. The
    // fixture lacks the records for that many, so the reading may fail later; all that is checked
    // is that no limit message appears.
    if (std::string(c.message).empty()) {
        EXPECT_EQ(messages().find("Maximum"), std::string::npos) << messages();
    } else {
        EXPECT_EQ(status, 100);
        // The whole output is compared, so a refusal may not be followed by further lines, such as
        // a line number where none is expected.
        EXPECT_EQ(messages(), c.message);
    }
}

// Has to match the fixture blank for blank, because it is found by plain text search, both as an
// anchor and for replacing the whole line.
constexpr const char* flag_line = "   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0";

// Limits are tested on both sides where it matters: 277 passes and 278 is refused, 30 passes and
// 31 is refused. Negative counts are judged by their size, so -278 is reported as 278. In "1-278"
// the minus sign alone separates the two numbers.
INSTANTIATE_TEST_SUITE_P(
    Tables, CountBeyondLimit,
    ::testing::Values(
        Limit_Case{"cw_xray.pcr", flag_line, "   0   7   1   0   1", "   0   7   1 278   1",
                   "         Number of backg. points/pattern: 278\n"
                   " Maximum Number of backg. points/pattern: 277\n"
                   " Too many background points\n"},
        Limit_Case{"cw_xray.pcr", flag_line, "   0   7   1   0   1", "   0   7   1-278   1",
                   "         Number of backg. points/pattern: 278\n"
                   " Maximum Number of backg. points/pattern: 277\n"
                   " Too many background points\n"},
        Limit_Case{"cw_xray.pcr", flag_line, "   0   7   1   0   1", "   0   7   1 277   1", ""},
        Limit_Case{"cw_xray.pcr", flag_line, "   0   7   1   0   1", "   0   7   1   0  31",
                   "          Number of excl. regions/pattern:   31\n"
                   "  Maximum number of excl. regions/pattern:   30\n"
                   " Too many excluded regions\n"},
        Limit_Case{"cw_xray.pcr", flag_line, "   0   7   1   0   1", "   0   7   1   0  30", ""},
        Limit_Case{"cw_xray.pcr", flag_line, "   1   0   1   0   0", "   1   0   1 -17   0",
                   "   Number of scattering factors/pattern:   17\n"
                   " Maximum number of scatt. factors/pattern:   16\n"
                   " Too many scattering factor entries\n"},
        Limit_Case{"cw_xray.pcr", flag_line, "   0   7   1", "   0   7  17",
                   " Number of phases:  17  Maximum: 16\n"},
        Limit_Case{"multi_pattern.pcr", "NPATT", "NPATT   2", "NPATT  81",
                   " The number of patterns on the NPATT line must be 1 to 80 !\n"
                   " => Please check your input file at line:      2 !\n"},
        Limit_Case{"multi_pattern.pcr", "NPATT", "NPATT   2", "NPATT   0",
                   " The number of patterns on the NPATT line must be 1 to 80 !\n"
                   " => Please check your input file at line:      2 !\n"},
        Limit_Case{"multi_pattern.pcr", "NPATT", "NPATT   2", "NPATT  -1",
                   " The number of patterns on the NPATT line must be 1 to 80 !\n"
                   " => Please check your input file at line:      2 !\n"},
        Limit_Case{"limits.pcr", "   0   0   1   0   1   0   0   0   2", "   0   0   2   1  10", "   0   0  31   1  10",
                   " Error reading the 31 linear restraints#\n"
                   " Maximum number of linear restraints: 30\n"},
        Limit_Case{"limits.pcr", "Occ_sum", "   2   1.0000", "  11   1.0000",
                   " Error reading the  2 linear restraints#\n"
                   " Maximum number of terms of a linear restraint: 10\n"},
        Limit_Case{"limits.pcr", "Z_Al", "    4   0.3000", "  501   0.3000",
                   " Parameter number   501 of limit line   1 outside 1 to   500\n"},
        Limit_Case{"limits.pcr", "X_O", "    5   0.2500", "    0   0.2500",
                   " Parameter number     0 of limit line   2 outside 1 to   500\n"}));

TEST(ControlFileErrors, TooManyAdditionalBackgroundProfiles) {
    std::string text = file_text(data_path("cw_xray.pcr"));
    // The line end is part of the search text, so that the match closes its line and the added
    // records begin on lines of their own.
    const std::string zero = "0.000000    0.00   0\n";
    const std::size_t at = text.find(zero);
    // Fatal, unlike most checks here, because replace would throw on npos.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, zero.size(),
                 "0.000000    0.00   2\n"
                 "  11  1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0\n"
                 "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n");
    EXPECT_EQ(read_pcr_text(text), 100);
    EXPECT_EQ(messages(), " Too many profiles contributing to background of pattern#   1\n");
}

// The replacement may hold several lines, which lets a test put the records that a changed flag
// calls for directly after the flag line.
std::string with_flag_line(const std::string& fixture, const std::string& replacement) {
    std::string text = file_text(data_path(fixture));
    const std::size_t at = text.find(flag_line);
    EXPECT_NE(at, std::string::npos);
    text.replace(at, std::string(flag_line).size(), replacement);
    return text;
}

TEST(ControlFileErrors, UnknownInstrumentCodeIsKeptForTheDataReader) {
    // The data format (Ins) is the observed-data reader's to judge.
    const auto [text, line] = mutate("cw_xray.pcr", "   0   0   1   0   1   0   0", "  10   0", "  15   0");
    (void)line;
    ASSERT_EQ(read_pcr_text(text), 0) << messages();
    // Status 0 alone would not show that the code survived; the stored 15 shows that it was
    // neither refused nor replaced by a default.
    EXPECT_EQ(pattern(1).Ins, 15);
    // A scattering variable other than 1, 2 and 10 reads the constant-wavelength line.
    ASSERT_EQ(read_pcr_text(with_flag_line(
                  "cw_xray.pcr", "   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0   7   0   0   0")),
              0)
        << messages();
    EXPECT_EQ(pattern(1).Uni, 7);
    // The wavelength proves which instrument line was read: with variable 7 the value still comes
    // from the constant-wavelength record.
    EXPECT_FLOAT_EQ(pattern(1).Lambda1, 1.54056f);
}

TEST(ControlFileErrors, MissingFilesNamedByTheControlFile) {
    // Other tests of this program copy these files into the same directory, so they are removed
    // first; remove does not complain when a file is absent.
    std::filesystem::remove("xray_a.dat");
    std::filesystem::remove("corundum_profile.spr");
    EXPECT_EQ(read_pcr_fixture("multi_pattern.pcr"), 100);
    EXPECT_EQ(messages(), " The data file: xray_a.dat does not exist! -> Pattern#  1\n");

    // The 1 set in the flag line makes the reader expect a resolution file, and the name that
    // follows is one that does not exist.
    EXPECT_EQ(read_pcr_text(with_flag_line(
                  "cw_xray.pcr",
                  "   0   7   1   0   1   0   0   0   0   0   0   1   0   0   0   0   0   0   0\n"
                  "!  Resolution file for Pattern#  1\n    instrument.irf")),
              100);
    EXPECT_EQ(messages(), " The IRF file: instrument.irf does not exist! -> Pattern#  1\n");

    EXPECT_EQ(read_pcr_fixture("annealing.pcr"), 100);
    EXPECT_EQ(messages(), " Error reading the profile intensity file: corundum_profile.spr\n");
    // A name with an extension is opened as given; the message still adds ".spr".
    std::filesystem::remove("corundum_profile.int");
    EXPECT_EQ(read_pcr_text(mutate("annealing.pcr", "corundum_profile", "corundum_profile", "corundum_profile.int").first),
              100);
    EXPECT_EQ(messages(), " Error reading the profile intensity file: corundum_profile.int.spr\n");
}

TEST(ControlFileErrors, ValuesBeforeTheFailureStayRead) {
    // The zero shift comes after the range and the refined count, so both must still hold the
    // fixture's values, 120 and 9, once the reading has stopped.
    const auto [text, line] = mutate("cw_xray.pcr", " -0.0121   11.0", "11.0", "1l.0");
    (void)line;
    EXPECT_NE(read_pcr_text(text), 0);
    EXPECT_FLOAT_EQ(pattern(1).Thmax, 120.0f);
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 9);
}

// Eps is raised as soon as its line is read: a range line that fails after it leaves 0.01.
TEST(ControlFileErrors, EpsIsRaisedBeforeTheRangeLines) {
    copy_data_files();
    // 0.0005 lies below the smallest Eps kept, so 0.01 afterwards shows that the raise took place.
    std::string text = mutate("multi_pattern.pcr", "  8  0.20  0.80", "0.20", "0.0005").first;
    // This is the range of pattern 2. Pattern 1 has been read by then, as its Thmax of 140
    // confirms, so the failure falls between the two range lines.
    const std::size_t at = text.find("155.0000");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 8, "l55.0000");
    EXPECT_NE(read_pcr_text(text), 0);
    EXPECT_FLOAT_EQ(pattern(1).Thmax, 140.0f);
    EXPECT_FLOAT_EQ(Run_Flags.Eps, 0.01f);
}

// Numbers of the fixtures changed at random, and lines left out or repeated (a fixed
// sequence): whatever the outcome, the reading ends with a status, and a failure always
// leaves its message.
TEST(ControlFileErrors, SpoiltNumbersNeverCrashTheReader) {
    struct Stopped {};
    // Throwing takes control back to the loop when the reader asks for a stop, so one bad input
    // does not end the whole test run.
    const auto previous = rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    copy_data_files();
    std::uint32_t seed = 12345u;
    // The seed is shared by all fixtures, so adding a fixture or changing a trial count alters the
    // inputs of everything after it.
    auto next = [&seed](std::uint32_t n) {
        // Unsigned arithmetic wraps modulo 2^32, which is well defined and gives the same sequence
        // on every platform.
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, the lowest one merely alternating, so
        // eight are dropped before the remainder is taken. The result is 0 to n - 1, and n must
        // not be 0.
        return (seed >> 8) % n;
    };
    // Signs, points, exponents, a letter and a blank can split, join or spoil numbers, while one
    // character for one keeps the line lengths.
    const std::string replacements = "0123456789-+.eEx ";
    for (const char* fixture : {"cw_xray.pcr", "cw_neutron.pcr", "tof.pcr", "multi_pattern.pcr", "profile_matching.pcr",
                                "integrated.pcr", "limits.pcr", "annealing.pcr"}) {
        const std::string original = file_text(data_path(fixture));
        std::vector<std::size_t> digits;
        // Starting at the first line end leaves the first line out, so changes go to digits of
        // later lines.
        for (std::size_t k = original.find('\n'); k < original.size(); ++k)
            if (original[k] >= '0' && original[k] <= '9') digits.push_back(k);
        for (int trial = 0; trial < 40; ++trial) {
            std::string text = original;
            // Up to three digits change, as the same place may be drawn twice. The replacement is
            // drawn before the place, since C++17 evaluates the right side of an assignment first.
            for (int m = 0; m < 3; ++m)
                text[digits[next(static_cast<std::uint32_t>(digits.size()))]] =
                    replacements[next(static_cast<std::uint32_t>(replacements.size()))];
            try {
                if (read_pcr_text(text) != 0) {
                    EXPECT_GE(odx::FindFMT_Message_Lines.nlines, 1) << fixture << " " << trial;
                }
            } catch (const Stopped&) {
                // A stop box ended the run: a legitimate end for some inputs.
            }
            // A thrown Stopped skips the close at the end of read_pcr_file, so the unit is
            // released here before the next trial writes the same file.
            rt::close(Pcr_Unit);
        }
        // One line left out, or said twice.
        const std::vector<std::string> lines = file_lines(data_path(fixture));
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<std::string> changed = lines;
            // k runs from 1 to lines.size() - 1, so the first line is neither dropped nor doubled.
            const std::size_t k = 1 + next(static_cast<std::uint32_t>(lines.size() - 1));
            // Even trials drop line k, odd ones put a copy in front of it, ten of each per
            // fixture.
            if (trial % 2 == 0) changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(k));
            else changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(k), lines[k]);
            try {
                if (read_pcr_text(join_lines(changed, changed.size())) != 0) {
                    EXPECT_GE(odx::FindFMT_Message_Lines.nlines, 1) << fixture << " line " << k;
                }
            } catch (const Stopped&) {
            }
            rt::close(Pcr_Unit);
        }
    }
    // The checks above are EXPECTs, which do not leave the function, so a failed one still reaches
    // this line and later tests get the former handler back.
    rt::set_stop_handler(previous);
}

}  // namespace
}  // namespace korvane
