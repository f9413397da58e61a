/*
 * Tests reading a complete PWD run file into the numbered information groups of a Full_Numor_Type,
 * and writing such groups out as a text file. The reading tests build a run with pwd_full(), save
 * it as "pwd" in the working directory and read it back. The writing tests fill a Numor_Info_Type
 * by hand, write it to a unit they opened, and close that unit before comparing the lines.
 */
#include "numors/full_numor.h"

#include <fstream>

#include <gtest/gtest.h>

#include "numor_fixture.h"
#include "numors/numor_records.h"
#include "runtime/channels.h"

using namespace odx;
using numor_test::Numor_Writer;

namespace {

// Builds the block sequence that the reader accepts: R, two A blocks, S, six F blocks and J. Only
// the sample text in the second A block varies, since its form decides how the sample group is
// filled. Adding or dropping an F block makes the file something else than a PWD run.
Numor_Writer pwd_full(const std::string& sample) {
    Numor_Writer w;
    w.r_block(4242);
    w.a_block("PWD exp-123456 01-Jan-20 12:00:00  ");
    w.a_block(sample);
    w.s_block();
    std::vector<std::string> names = {"labels of the block"};
    // Pads a name to 16 characters, so five names make an 80-character line. A name longer than 16
    // would make the unsigned subtraction wrap around.
    auto row = [](std::vector<std::string> v) {
        std::string l;
        for (auto& n : v) l += n + std::string(16 - n.size(), ' ');
        return l;
    };
    names.push_back(row({"a1", "a2", "a3", "a4", "a5"}));
    names.push_back(row({"b1", "b2", "b3", "b4", "b5"}));
    names.push_back(row({"c1", "c2"}));
    // The 12 values match the 5 + 5 + 2 names. The first text line is a heading and does not
    // become a name, which is why names[0] is later expected to be "a1".
    w.f_block(numor_test::ramp(12), names);
    // The value k ends up in group k + 1, so a shifted group shows at once: group 6 must hold 5.0.
    for (int k = 2; k <= 6; ++k) w.f_block({static_cast<float>(k)}, {"x", "Value " + std::to_string(k)});
    w.j_block({5, 6, 7});
    return w;
}

std::vector<std::string> file_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

TEST(FullNumor, ShortSampleTextFillsTitleAndName) {
    pwd_full(std::string(60, 's')).save("pwd");
    Full_Numor_Type r;
    // Groups 8 and 10 are not filled from the file: the reset leaves them empty.
    r.groups.group<8>() = {1, {"flag"}, {1}};
    r.groups.group<10>() = {2, {"p", "q"}, {1.0f, 2.0f}};
    Read_Numor_PWD_Full("pwd", r);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(r.groups.group<8>().n, 0);
    EXPECT_TRUE(r.groups.group<8>().names.empty());
    EXPECT_EQ(r.groups.group<10>().n, 0);
    EXPECT_TRUE(r.groups.group<10>().names.empty() && r.groups.group<10>().values.empty());
    EXPECT_EQ(r.numor, 4242);
    EXPECT_EQ(r.instrument, "PWD");
    EXPECT_EQ(r.experiment_name, "exp-123456");
    EXPECT_EQ(r.groups.group<1>().n, 4);
    EXPECT_EQ(r.groups.group<1>().names[3], "Proposal Number");
    EXPECT_EQ(r.title, std::string(60, 's'));
    // A text of 60 characters is not split: it goes whole into the title and the first value, and
    // the other three entries keep their names with empty values.
    EXPECT_EQ(r.groups.group<1>().values[0], std::string(60, 's'));
    EXPECT_EQ(r.groups.group<1>().values[1], "");
    ASSERT_EQ(r.groups.group<2>().n, 12);
    EXPECT_EQ(r.groups.group<2>().names[0], "a1");
    EXPECT_EQ(r.groups.group<2>().names[11], "c2");
    EXPECT_FLOAT_EQ(r.groups.group<2>().values[11], 12.0f);
    // The F blocks fill groups 2 to 7 in file order.
    EXPECT_EQ(r.groups.group<3>().names[0], "Value 2");
    EXPECT_EQ(r.groups.group<4>().names[0], "Value 3");
    EXPECT_EQ(r.groups.group<5>().names[0], "Value 4");
    EXPECT_FLOAT_EQ(r.groups.group<6>().values[0], 5.0f);
    EXPECT_EQ(r.groups.group<7>().names[0], "Value 6");
    // The numbered access and the named member are the same object, so a change through one is
    // seen through the other.
    EXPECT_EQ(&r.groups.group<9>(), &r.groups.counts_information);
    EXPECT_EQ(r.groups.group<9>().n, 3);
    EXPECT_EQ(r.groups.group<9>().names[0], " N. of Counts");
    EXPECT_EQ(r.groups.group<9>().values, (std::vector<int>{5, 6, 7}));
}

TEST(FullNumor, LongSampleTextSplitsAtTabs) {
    std::string s = "Name:Sample A\tProposal Number:1-01-123\t";
    // At 160 characters the text is split into entries at the tabs and into name and value at the
    // colon. The blanks behind the last tab add no third entry, and the title stays empty.
    s.resize(160, ' ');
    pwd_full(s).save("pwd");
    Full_Numor_Type r;
    Read_Numor_PWD_Full("pwd", r);
    ASSERT_EQ(r.groups.sample_information.n, 2);
    EXPECT_EQ(r.groups.sample_information.names[0], "Name");
    EXPECT_EQ(r.groups.sample_information.values[0], "Sample A");
    EXPECT_EQ(r.groups.sample_information.names[1], "Proposal Number");
    EXPECT_EQ(r.groups.sample_information.values[1], "1-01-123");
    EXPECT_EQ(r.title, "");
}

TEST(FullNumor, WrongBlocksAreRefused) {
    auto w = pwd_full("x");
    // A seventh F block is enough to have the file refused. The run number stays 0, so nothing of
    // the header is passed on.
    w.f_block({1});
    w.save("pwd");
    Full_Numor_Type r;
    Read_Numor_PWD_Full("pwd", r);
    EXPECT_EQ(Numor_Error_Message, "This numor: pwd does not correspond with PWD Format");
    EXPECT_EQ(r.numor, 0);
    Read_Numor_PWD_Full("nothing", r);
    EXPECT_EQ(Numor_Error_Message, " Problems trying to read the numor for PWD Instrument in file nothing");
}

TEST(NumorInfoFile, PwdSectionsAndCountLine) {
    Numor_Info_Type r;
    r.numor = 1234;
    r.instrument = "PWD";
    r.date = "01-Jan-20";
    r.experiment_name = "exp";
    // Both groups hold an entry without a name, and they are treated differently: the sample entry
    // is printed as ": loose", while the nameless 9.0 of the optics group is left out.
    r.groups.sample_information = {2, {"Name", ""}, {"Ni", "loose"}};
    r.groups.optics_reactor = {2, {"Wavelength", ""}, {2.52f, 9.0f}};
    // Only the number of counts, 1600, is printed under the name, not the counts themselves.
    r.groups.counts_information = {1600, {" N. of Counts"}, std::vector<int>(1600, 1)};
    ASSERT_TRUE(rt::open_write(30, "info.txt").ok());
    Write_Numor_Info(r, 30);
    rt::close(30);
    const auto lines = file_lines("info.txt");
    const std::vector<std::string> head = {"#### Numor Information ####",
                                           "Numor: 001234",
                                           "Instrument: PWD" + std::string(34, ' ') + "Date: 01-Jan-20",
                                           "Experimental Name: exp",
                                           " ",
                                           "#---- Sample Information ----#",
                                           "Name: Ni",
                                           ": loose",
                                           " ",
                                           "#---- Diffractometer Optics and Reactor Parameters ----#",
                                           "Wavelength: " + rt::format("(g15.8)", 2.52f),
                                           " "};
    // Stops the test before the loop could index past the end of a shorter file.
    ASSERT_GE(lines.size(), head.size());
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;
    EXPECT_EQ(lines[lines.size() - 2], " N. of Counts:     1600");
}

TEST(NumorInfoFile, PwbCountsAndOtherInstruments) {
    Numor_Info_Type r;
    // The trailing blank does not matter, but the case does: "PWB " gets its own sections, while
    // "pwb" below is treated as an unknown instrument and gets the header part alone.
    r.instrument = "PWB ";
    r.groups.counts_information = {3, {"Counts", "Time", "Angle"}, {5000, 120000, 2500}};
    ASSERT_TRUE(rt::open_write(31, "pwb.txt").ok());
    Write_Numor_Info(r, 31);
    r.instrument = "pwb";
    Write_Numor_Info(r, 31);
    rt::close(31);
    const auto lines = file_lines("pwb.txt");
    ASSERT_EQ(lines.size(), 16u + 7u);  // PWB sections, then the header part alone
    // The counts are printed as they are, but the other two are scaled: 120000 / 60000 = 2.0 for
    // the time and 2500 / 1000 = 2.5 for the angle.
    EXPECT_EQ(lines[12], "Counts: " + rt::format("(g15.4)", 5000.0f));
    EXPECT_EQ(lines[13], "Time: " + rt::format("(g15.4)", 2.0f));
    EXPECT_EQ(lines[14], "Angle: " + rt::format("(g15.4)", 2.5f));
}
