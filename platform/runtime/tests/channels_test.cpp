// Numbered channels: opening, records, line ends, positioning, formatted and
// list-directed transfers through units, unformatted records.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/unformatted.h"

namespace fs = std::filesystem;

namespace {

// Checks numbered units against real files: a test opens a unit on a file in its own folder,
// transfers records through it, and compares the results or the bytes on disk. spit and slurp go
// around the units, so input is planted and output inspected without the code under test. Units
// belong to the whole process, not to a test, so TearDown closes them all before the folder goes.
// Tests that inspect what a unit wrote close it first, so that the finished file is compared.
class Channels : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // Process id and test name together keep test processes running side by side, and the
        // tests within one, out of each other's folders.
        std::string name = "rt_channels_";
        name += std::to_string(::getpid());
        name += '_';
        name += ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = fs::temp_directory_path() / name;
        fs::create_directories(dir);
    }
    void TearDown() override {
        // A failed ASSERT leaves the test body early, but TearDown still runs; a unit left open
        // would otherwise carry over into the next test.
        rt::close_all();
        fs::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    static std::string slurp(const std::string& p) {
        // Binary mode keeps "\r\n" and record markers as they are on disk. A missing file gives an
        // empty string, the same as an empty file.
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void spit(const std::string& p, const std::string& text) {
        // The stream closes when the function returns, so the text is complete on disk before a
        // unit opens the file. Former contents are replaced.
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
};

TEST_F(Channels, KeyboardAndScreenArePreconnected) {
    EXPECT_TRUE(rt::is_open(rt::keyboard_unit));
    EXPECT_TRUE(rt::is_open(rt::screen_unit));
    EXPECT_FALSE(rt::is_open(1));
    EXPECT_FALSE(rt::is_open(0));
    // Units run from 1 to 499, so 0 and 500 lie just outside; asking about them answers false.
    EXPECT_FALSE(rt::is_open(500));
    // Closing them leaves them connected.
    EXPECT_TRUE(rt::close(rt::screen_unit).ok());
    EXPECT_TRUE(rt::is_open(rt::screen_unit));
}

TEST_F(Channels, AFailedOpenLeavesTheScreenAndKeyboardConnected) {
    for (int u : {rt::screen_unit, rt::keyboard_unit}) {
        // The folder was never made and opening does not make it, so the open fails whatever the
        // access rights are.
        EXPECT_FALSE(rt::open_write(u, path("no-such-folder/x.txt")).ok()) << u;
        EXPECT_TRUE(rt::is_open(u)) << u;
    }
    // A unit of a file that cannot be opened is left closed.
    EXPECT_FALSE(rt::open_write(12, path("no-such-folder/x.txt")).ok());
    EXPECT_FALSE(rt::is_open(12));
}

TEST_F(Channels, TheScreenUnitCanBeSentToAFileAndComesBackOnClose) {
    ASSERT_TRUE(rt::open_write(rt::screen_unit, path("screen.txt")).ok());
    rt::write(rt::screen_unit, "(A)", "to the file");
    rt::close(rt::screen_unit);
    EXPECT_EQ(slurp(path("screen.txt")), "to the file\n");
    EXPECT_TRUE(rt::is_open(rt::screen_unit));
    // is_open is true for the screen either way; the blank name is what shows that the unit has
    // left the file.
    EXPECT_EQ(rt::unit_file_name(rt::screen_unit), "");
}

TEST_F(Channels, EveryUnitFromOneTo499CanHoldAFile) {
    // Both ends of the range, their neighbours and some in between; all six stay open together
    // until close_all.
    for (int u : {1, 2, 7, 250, 498, 499}) {
        std::string name = path("u");
        name += std::to_string(u);
        ASSERT_TRUE(rt::open_write(u, name).ok()) << u;
        EXPECT_TRUE(rt::is_open(u));
        EXPECT_EQ(rt::unit_file_name(u), name);
    }
    EXPECT_EQ(rt::open_write(500, path("x")).iostat, rt::iostat_unit_error);
    EXPECT_EQ(rt::open_write(0, path("x")).iostat, rt::iostat_unit_error);
    rt::close_all();
    EXPECT_FALSE(rt::is_open(250));
    EXPECT_EQ(rt::unit_file_name(250), "");
}

TEST_F(Channels, RecordsWrittenAreReadBackAndWindowsLineEndsAreStripped) {
    // Four cases in one text: "\r\n" is dropped whole, the blanks after "second" stay, an empty
    // line is a record of its own, and the last line counts although no line end follows it.
    spit(path("in.txt"), "first\r\nsecond  \r\n\r\nlast without end");
    ASSERT_TRUE(rt::open_read(10, path("in.txt")).ok());
    std::string rec;
    std::vector<std::string> got;
    rt::IoResult r;
    while ((r = rt::read_record(10, rec)).ok()) got.push_back(rec);
    EXPECT_TRUE(r.end_of_file());
    EXPECT_EQ(got, (std::vector<std::string>{"first", "second  ", "", "last without end"}));
    // Still at the end.
    EXPECT_TRUE(rt::read_record(10, rec).end_of_file());
    // Rewinding also lifts the end-of-file condition, so the same unit can be read a second time.
    EXPECT_TRUE(rt::rewind(10).ok());
    ASSERT_TRUE(rt::read_record(10, rec).ok());
    EXPECT_EQ(rec, "first");
}

TEST_F(Channels, OpenForReadingNeedsAnExistingFile) {
    rt::IoResult r = rt::open_read(11, path("missing.dat"));
    EXPECT_EQ(r.iostat, rt::iostat_os_error);
    EXPECT_NE(r.message.find("missing.dat"), std::string::npos);
    EXPECT_NE(r.message.find("not found"), std::string::npos);
    EXPECT_FALSE(rt::is_open(11));
    // A directory exists but is not a readable file, so opening it is an error as well.
    EXPECT_TRUE(rt::open_read(11, dir.string()).error());
    EXPECT_TRUE(rt::open_write(11, path("no/such/dir/f.txt")).error());
    // A file in a folder of a long name is named whole.
    const std::string far = path(std::string(200, 'L') + "/missing.dat");
    r = rt::open_read(11, far);
    // The whole message is compared, since a search for "missing.dat" alone would not notice a
    // shortened path.
    EXPECT_EQ(r.message, "Cannot open '" + far + "' on unit 11: file not found");
}

TEST_F(Channels, WritingReplacesAndAppendingExtends) {
    spit(path("f.txt"), "old contents\n");
    ASSERT_TRUE(rt::open_write(12, path("f.txt")).ok());
    rt::write_record(12, "new");
    rt::close(12);
    EXPECT_EQ(slurp(path("f.txt")), "new\n");
    // Appending starts behind the existing "new\n"; I3 then writes 7 right-justified as "  7".
    ASSERT_TRUE(rt::open_append(12, path("f.txt")).ok());
    rt::write(12, "(I3)", 7);
    rt::close(12);
    EXPECT_EQ(slurp(path("f.txt")), "new\n  7\n");
    // Unlike open_read, open_append creates a file that is missing.
    ASSERT_TRUE(rt::open_append(12, path("created.txt")).ok());
    rt::write_record(12, "x");
    rt::close(12);
    EXPECT_EQ(slurp(path("created.txt")), "x\n");
}

TEST_F(Channels, AUnitOpenForOneDirectionRefusesTheOther) {
    spit(path("r.txt"), "1\n");
    ASSERT_TRUE(rt::open_read(13, path("r.txt")).ok());
    rt::IoResult r = rt::write_record(13, "x");
    EXPECT_EQ(r.iostat, rt::iostat_unit_error);
    EXPECT_EQ(r.message, "Unit 13 is open for formatted reading, not for formatted writing");
    ASSERT_TRUE(rt::open_write(14, path("w.txt")).ok());
    std::string rec;
    EXPECT_EQ(rt::read_record(14, rec).iostat, rt::iostat_unit_error);
    EXPECT_EQ(rt::read_record(15, rec).message, "Unit 15 is not open");
    EXPECT_EQ(rt::close(15).message, "Unit 15 is not open");
}

TEST_F(Channels, ReopeningAUnitClosesItsFormerFile) {
    ASSERT_TRUE(rt::open_write(16, path("a.txt")).ok());
    rt::write_record(16, "a");
    // No close comes in between: this open has to finish a.txt itself, or the record "a" could be
    // lost.
    ASSERT_TRUE(rt::open_write(16, path("b.txt")).ok());
    rt::write_record(16, "b");
    rt::close(16);
    EXPECT_EQ(slurp(path("a.txt")), "a\n");
    EXPECT_EQ(slurp(path("b.txt")), "b\n");
}

TEST_F(Channels, CloseDeleteRemovesTheFile) {
    ASSERT_TRUE(rt::open_write(17, path("tmp.txt")).ok());
    // The file is there from the open on, before a record has been written.
    EXPECT_TRUE(rt::file_exists(path("tmp.txt")));
    EXPECT_TRUE(rt::close_delete(17).ok());
    EXPECT_FALSE(rt::file_exists(path("tmp.txt")));
    EXPECT_FALSE(rt::is_open(17));
}

TEST_F(Channels, FilesAndDirectoriesAreToldApart) {
    spit(path("f"), "");
    EXPECT_TRUE(rt::file_exists(path("f")));
    EXPECT_FALSE(rt::directory_exists(path("f")));
    EXPECT_TRUE(rt::directory_exists(dir.string()));
    // file_exists means a file proper: a directory gives false, as does a blank name.
    EXPECT_FALSE(rt::file_exists(dir.string()));
    EXPECT_FALSE(rt::file_exists(path("none")));
    EXPECT_FALSE(rt::file_exists(""));
}

TEST_F(Channels, BackspaceStepsBackOneRecord) {
    spit(path("b.txt"), "one\ntwo\nthree\n");
    ASSERT_TRUE(rt::open_read(18, path("b.txt")).ok());
    std::string rec;
    rt::read_record(18, rec);
    rt::read_record(18, rec);
    EXPECT_EQ(rec, "two");
    ASSERT_TRUE(rt::backspace(18).ok());
    rt::read_record(18, rec);
    EXPECT_EQ(rec, "two");
    // "two" has just been read again, so the unit stands before "three"; two steps back pass "two"
    // and then "one".
    rt::backspace(18);
    rt::backspace(18);
    rt::read_record(18, rec);
    EXPECT_EQ(rec, "one");
    // After a write, backspace and a new write replace the last record.
    ASSERT_TRUE(rt::open_write(19, path("w.txt")).ok());
    rt::write_record(19, "keep");
    rt::write_record(19, "drop this");
    // The write that follows must also cut the file: "new\n" laid over "drop this\n" without a cut
    // would leave " this\n" behind it.
    rt::backspace(19);
    rt::write_record(19, "new");
    rt::close(19);
    EXPECT_EQ(slurp(path("w.txt")), "keep\nnew\n");
}

// A formatted read-write unit on an existing file reads its records, and a record written
// after reading ends the file; backspace over a written record lets the next write replace
// it, and rewind reads from the start again. A missing file is not created.
TEST_F(Channels, AReadWriteUnitReadsAndWritesOneFile) {
    EXPECT_TRUE(rt::open_old_read_write(20, path("none.txt")).error());
    EXPECT_FALSE(rt::is_open(20));
    EXPECT_FALSE(rt::file_exists(path("none.txt")));
    spit(path("rw.txt"), "one\ntwo\nthree\n");
    ASSERT_TRUE(rt::open_old_read_write(20, path("rw.txt")).ok());
    std::string rec;
    ASSERT_TRUE(rt::read_record(20, rec).ok());
    EXPECT_EQ(rec, "one");
    // Only "one" has been read, so "2" becomes the second record, and the unread "two" and "three"
    // are dropped.
    ASSERT_TRUE(rt::write_record(20, "2").ok());
    rt::close(20);
    EXPECT_EQ(slurp(path("rw.txt")), "one\n2\n");
    ASSERT_TRUE(rt::open_old_read_write(20, path("rw.txt")).ok());
    ASSERT_TRUE(rt::read_record(20, rec).ok());
    ASSERT_TRUE(rt::read_record(20, rec).ok());
    // Two records have been read, so this is the third. It is longer than the "3" that replaces
    // it, so a missing cut would show in the file.
    ASSERT_TRUE(rt::write_record(20, "a long record to drop").ok());
    ASSERT_TRUE(rt::backspace(20).ok());
    ASSERT_TRUE(rt::write_record(20, "3").ok());
    ASSERT_TRUE(rt::rewind(20).ok());
    for (const char* expected : {"one", "2", "3"}) {
        ASSERT_TRUE(rt::read_record(20, rec).ok());
        EXPECT_EQ(rec, expected);
    }
    EXPECT_TRUE(rt::read_record(20, rec).end_of_file());
    rt::close(20);
    EXPECT_EQ(slurp(path("rw.txt")), "one\n2\n3\n");
    // A new file the run writes and reads back.
    ASSERT_TRUE(rt::open_read_write(21, path("new.txt")).ok());
    ASSERT_TRUE(rt::write_record(21, "written").ok());
    ASSERT_TRUE(rt::rewind(21).ok());
    ASSERT_TRUE(rt::read_record(21, rec).ok());
    EXPECT_EQ(rec, "written");
    rt::close(21);
    EXPECT_EQ(slurp(path("new.txt")), "written\n");
}

TEST_F(Channels, FormattedWriteAndReadThroughAUnit) {
    ASSERT_TRUE(rt::open_write(20, path("t.txt")).ok());
    std::vector<double> v{1.5, -2.25, 3.125, 4.0};
    EXPECT_TRUE(rt::write(20, "(' v=',2F8.3)", v).ok());  // reversion: two records
    // A without a width takes the length of its text, so "n" and I4 give "n  12"; the slash ends
    // that record and L2 writes " T" on the next.
    EXPECT_TRUE(rt::write(20, "(A,I4,/,L2)", "n", 12, true).ok());
    rt::close(20);
    EXPECT_EQ(slurp(path("t.txt")), " v=   1.500  -2.250\n v=   3.125   4.000\nn  12\n T\n");

    ASSERT_TRUE(rt::open_read(20, path("t.txt")).ok());
    std::vector<double> w(4);
    // 3X passes over " v=". Two values are read per record, so the four elements of w use up both
    // records by reversion.
    EXPECT_TRUE(rt::read(20, "(3X,2F8.3)", w).ok());
    // Exact comparison holds because these values have at most three decimals and are exact in
    // binary.
    EXPECT_EQ(w, v);
    std::string s;
    int n = 0;
    bool l = false;
    EXPECT_TRUE(rt::read(20, "(A1,I4,/,L2)", s, n, l).ok());
    EXPECT_EQ(s, "n");
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(l);
    EXPECT_TRUE(rt::read(20, "(I4)", n).end_of_file());
}

TEST_F(Channels, ReadSkipsTheRestOfEachRecord) {
    spit(path("s.txt"), "1 2 3\n4 5 6\n");
    ASSERT_TRUE(rt::open_read(21, path("s.txt")).ok());
    int a = 0, b = 0;
    // Each read uses up a whole record: this one takes the "1" and drops " 2 3", so the next
    // starts at the "4".
    rt::read(21, "(I1)", a);
    rt::read(21, "(I1)", b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 4);
}

TEST_F(Channels, ListDirectedReadRunsOverLinesAndStopsAtASlash) {
    spit(path("l.txt"), "Silicon 'cubic cell'\n 5.431, 5.431\n\n 5.431 3*90 /\n 1 2\n");
    ASSERT_TRUE(rt::open_read(22, path("l.txt")).ok());
    std::string name, kind;
    // A blank ends the bare word, while the quotes keep "cubic cell" together as one item.
    ASSERT_TRUE(rt::read_list(22, name, kind).ok());
    EXPECT_EQ(name, "Silicon");
    EXPECT_EQ(kind, "cubic cell");
    std::array<float, 6> cell{};
    int extra = -7;
    // The six elements come from three lines: two values, none on the empty line, then 5.431 and
    // 3*90, which stands for 90 three times. The slash then ends the read before extra gets a
    // value.
    ASSERT_TRUE(rt::read_list(22, cell, extra).ok());
    EXPECT_EQ(cell, (std::array<float, 6>{5.431f, 5.431f, 5.431f, 90.0f, 90.0f, 90.0f}));
    EXPECT_EQ(extra, -7);  // the slash left it unchanged
    int i = 0, j = 0;
    ASSERT_TRUE(rt::read_list(22, i, j).ok());  // the next read starts on the next record
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 2);
    EXPECT_TRUE(rt::read_list(22, i).end_of_file());
}

TEST_F(Channels, ListDirectedWriteIsOneRecord) {
    ASSERT_TRUE(rt::open_write(23, path("lw.txt")).ok());
    rt::write_list(23, "a=", 1.0f, 42, true);
    rt::write_list(23, 2.5, "x", "y");
    rt::close(23);
    // Each record starts with a blank, the float shows nine digits and the double seventeen, and
    // the neighbouring texts "x" and "y" join without a separator.
    EXPECT_EQ(slurp(path("lw.txt")), " a=   1.00000000              42 T\n   2.5000000000000000      xy\n");
}

TEST_F(Channels, UnformattedSequentialRecordsCarryLengthMarkers) {
    ASSERT_TRUE(rt::open_unformatted_write(30, path("u.bin")).ok());
    rt::RecordWriter w;
    int n = 3;
    std::vector<double> v{1.0, 2.0, 3.0};
    w.put(n);
    w.put(v);
    // "Si" is filled up to four characters, which makes the record 4 + 24 + 4 = 32 bytes; get_text
    // below returns it without the filling.
    w.put_text("Si", 4);
    EXPECT_TRUE(rt::write_unformatted(30, w).ok());
    rt::RecordWriter empty;
    EXPECT_TRUE(rt::write_unformatted(30, empty).ok());
    rt::close(30);
    std::string bytes = slurp(path("u.bin"));
    // Marker, integer, three doubles, text and marker make 40 bytes; the empty record adds its two
    // markers, 8 bytes, for 48 in all.
    ASSERT_EQ(bytes.size(), 4u + 4 + 24 + 4 + 4 + 8u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x20\x00\x00\x00", 4));  // 32 bytes, little-endian
    // The closing marker repeats the length and stands at 4 + 32 = 36.
    EXPECT_EQ(bytes.substr(36, 4), std::string("\x20\x00\x00\x00", 4));

    ASSERT_TRUE(rt::open_unformatted_read(30, path("u.bin")).ok());
    rt::RecordReader r;
    ASSERT_TRUE(rt::read_unformatted(30, r).ok());
    int m = 0;
    std::vector<double> u(3);
    std::string t;
    r.get(m);
    r.get(u);
    r.get_text(t, 4);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(u, v);
    EXPECT_EQ(t, "Si");
    EXPECT_FALSE(r.overrun);
    // All 32 bytes are used up, so one more get sets overrun on the reader.
    r.get(m);
    EXPECT_TRUE(r.overrun);
    ASSERT_TRUE(rt::read_unformatted(30, r).ok());
    // A record of no bytes is still read as a record; only the read after it meets the end of the
    // file.
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_TRUE(rt::read_unformatted(30, r).end_of_file());
    // The two steps pass the empty record and then the 32-byte one; having met the end of the file
    // does not cost a step.
    rt::backspace(30);
    rt::backspace(30);
    ASSERT_TRUE(rt::read_unformatted(30, r).ok());
    EXPECT_EQ(r.bytes.size(), 32u);
}

// Counts the open descriptors of this process through Linux's /proc. The directory being listed
// adds one of its own, but does so in each call, so two counts can be compared.
std::size_t open_descriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// A scratch file takes records, is read back after a rewind, has no name, refuses
// formatted transfers and leaves nothing behind once closed.
TEST_F(Channels, ScratchFileReadsBackWhatWasWrittenAndGoesAtItsClose) {
    const std::size_t before = open_descriptors();
    ASSERT_TRUE(rt::open_scratch(199).ok());
    EXPECT_TRUE(rt::is_open(199));
    EXPECT_EQ(rt::unit_file_name(199), "");
    for (int i = 1; i <= 3; ++i) {
        rt::RecordWriter w;
        w.put(i);
        // Multiples of 0.5 are exact in a float, so the values read back can be compared for
        // equality.
        w.put(0.5f * static_cast<float>(i));
        ASSERT_TRUE(rt::write_unformatted(199, w).ok());
    }
    EXPECT_FALSE(rt::write_record(199, "text").ok());
    ASSERT_TRUE(rt::rewind(199).ok());
    rt::RecordReader r;
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(rt::read_unformatted(199, r).ok()) << i;
        int k = 0;
        float x = 0;
        r.get(k);
        r.get(x);
        EXPECT_EQ(k, i);
        EXPECT_EQ(x, 0.5f * static_cast<float>(i));
    }
    EXPECT_TRUE(rt::read_unformatted(199, r).end_of_file());
    // Writing on after the reads appends to the same file.
    rt::RecordWriter w;
    w.put(4);
    ASSERT_TRUE(rt::write_unformatted(199, w).ok());
    ASSERT_TRUE(rt::rewind(199).ok());
    int records = 0;
    while (rt::read_unformatted(199, r).ok()) ++records;
    EXPECT_EQ(records, 4);
    EXPECT_TRUE(rt::close(199).ok());
    EXPECT_FALSE(rt::is_open(199));
    // The same count as before the open shows that the close gave the descriptor back.
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_TRUE(fs::is_empty(dir));
    // Opened again, the unit holds a new, empty file.
    ASSERT_TRUE(rt::open_scratch(199).ok());
    EXPECT_TRUE(rt::read_unformatted(199, r).end_of_file());
    rt::close(199);
}

TEST_F(Channels, DamagedUnformattedRecordsAreReportedNotTrusted) {
    // The first four bytes, low byte first, give a length of 0x0FFFFFFF = 268435455, with only
    // three bytes behind it. The literal is split because "abc" would otherwise be read as part of
    // the hex escape.
    spit(path("bad.bin"), std::string("\xff\xff\xff\x0f" "abc", 7));  // claims 268 MB
    ASSERT_TRUE(rt::open_unformatted_read(31, path("bad.bin")).ok());
    rt::RecordReader r;
    rt::IoResult res = rt::read_unformatted(31, r);
    EXPECT_EQ(res.iostat, rt::iostat_record_error);
    EXPECT_NE(res.message.find("Damaged unformatted record"), std::string::npos);
    // The opening marker says 2, which fits "ab", but the closing one says 3. The explicit size of
    // 10 is needed because the text holds zero bytes.
    spit(path("bad2.bin"), std::string("\x02\x00\x00\x00" "ab" "\x03\x00\x00\x00", 10));
    ASSERT_TRUE(rt::open_unformatted_read(31, path("bad2.bin")).ok());
    EXPECT_EQ(rt::read_unformatted(31, r).iostat, rt::iostat_record_error);
}

TEST_F(Channels, StreamAccessCarriesTheBytesAlone) {
    ASSERT_TRUE(rt::open_unformatted_write(32, path("s.bin"), rt::Access::stream).ok());
    const char data[] = "abcdef";
    EXPECT_TRUE(rt::write_stream(32, data, 6).ok());
    rt::RecordWriter w;
    // Stored low byte first, 0x0102 becomes the bytes 02 01 at the end of the file.
    w.put(static_cast<short>(0x0102));
    EXPECT_TRUE(rt::write_unformatted(32, w).ok());  // no markers on a stream
    rt::close(32);
    EXPECT_EQ(slurp(path("s.bin")), std::string("abcdef\x02\x01", 8));
    // Reading needs stream access too: as a sequential file, the leading "abcd" would be taken for
    // a length marker.
    ASSERT_TRUE(rt::open_unformatted_read(32, path("s.bin"), rt::Access::stream).ok());
    char buf[8];
    EXPECT_TRUE(rt::read_stream(32, buf, 8).ok());
    // Reading exactly the 8 bytes present succeeds; the end is reported only when one more is
    // asked for.
    EXPECT_TRUE(rt::read_stream(32, buf, 1).end_of_file());
}

}  // namespace
