/*
 * Each test builds a run in memory with a Numor_Writer, saves it under a short name and reads it
 * back into a Powder_Numor_Type, mostly through Read_Powder_Numor and sometimes by calling one
 * reader directly. The expected values follow from the numbers the builder wrote, so changing a
 * builder means changing the tests that use it. Readers report through the globals
 * Numor_Error_Flag and Numor_Error_Message rather than a return value, so they must be checked
 * before the next read. Several tests save again under the same name and reuse the same record,
 * which also checks that nothing of the previous run is left behind.
 */
#include "numors/powder_numor_readers.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "numor_fixture.h"
#include "numors/numor_blocks.h"

using namespace odx;
using numor_test::Numor_Writer;

namespace {

// Callers pad instr to four characters, because the user field is expected to start right after
// them: the header expected for a PWA run begins with the four spaces before jdoe.
std::string identity(const std::string& instr) { return instr + "    jdoe  " + "12-Mar-19 10:11:12 "; }

// A PWA run: frames of 29 integers (monitor, time ms, angle mdeg, spare, 25 counts).
Numor_Writer pwa_file(int frames, int group_values_less = 0, const std::string& instr = "PWA ") {
    Numor_Writer w;
    w.r_block(5123);
    w.a_block(identity(instr));
    w.a_block("Nickel reference");
    w.s_block();
    // Zeros everywhere else mean that a value taken from a wrong index shows up as 0. Indices 45
    // to 48 come back as the four conditions and 49 as the magnetic field.
    auto f = numor_test::zeros(50);
    f[17] = 1.594f;
    f[45] = 10;
    f[46] = 11;
    f[47] = 12;
    f[48] = 0.5f;
    f[49] = 2.5f;
    w.f_block(f);
    // The header fixes how the data block is cut up: head[23] cells + head[4] angles + 2 gives 25
    // + 2 + 2 = 29 integers per frame, repeated head[6] times.
    std::vector<int> head(31, 0);
    head[3] = 1;
    head[4] = 2;
    head[6] = frames;
    head[23] = 25;
    w.i_block(head);
    std::vector<int> data;
    for (int fr = 1; fr <= frames; ++fr) {
        data.push_back(1000 * fr);   // monitor
        data.push_back(60000);       // 60 s
        data.push_back(10000 + 50 * fr);  // 10.05 .. degrees
        data.push_back(0);
        // The value encodes its own place, 100 * frame + cell, so a swapped index or a shifted
        // frame cannot go unnoticed: 201 can only be cell 1 of frame 2.
        for (int c = 1; c <= 25; ++c) data.push_back(100 * fr + c);
    }
    // Values are dropped from the end while the header still announces every frame. With 3 frames
    // and 1 value less, the block holds 86 integers where 3 * 29 = 87 are announced.
    data.resize(data.size() - static_cast<std::size_t>(group_values_less));
    w.i_block(data);
    return w;
}

}  // namespace

TEST(PowderNumors, PwaRunWithFramesOfTwentyNineIntegers) {
    pwa_file(3).save("005123");
    Powder_Numor_Type n;
    // The leading blanks and the small letters check that the instrument key is trimmed and put in
    // capitals before it is compared.
    Read_Powder_Numor("005123", "  pwa", n);
    // ASSERT rather than EXPECT, since the lines below index into arrays that a failed read may
    // not have made.
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(n.numor, 5123);
    EXPECT_EQ(n.instrument, "PWA");
    // The block has two spaces between the user and the date, the header five: the reader joins
    // the two parts with three more spaces and drops the trailing blank.
    EXPECT_EQ(n.header, "    jdoe     12-Mar-19 10:11:12");
    EXPECT_EQ(n.title, "Nickel reference");
    EXPECT_EQ(n.scan_type, "2theta");
    EXPECT_FLOAT_EQ(n.wavelength, 1.594f);
    EXPECT_EQ(n.conditions, (std::array<float, 4>{10, 11, 12, 0.5f}));
    EXPECT_FLOAT_EQ(n.magnetic_field, 2.5f);
    EXPECT_EQ(n.ncells, 25);
    EXPECT_EQ(n.nframes, 3);
    ASSERT_EQ(n.frame_values.rows(), 4);
    // Time is in row 0 and monitor in row 1, the reverse of their order in the file. Time and
    // angle are also divided by 1000: 60000 ms gives 60 s, and 10000 + 50 * 3 = 10150 mdeg gives
    // 10.15 degrees.
    EXPECT_FLOAT_EQ(n.frame_values(0, 2), 60.0f);
    EXPECT_FLOAT_EQ(n.frame_values(1, 2), 3000.0f);
    EXPECT_FLOAT_EQ(n.frame_values(2, 2), 10.15f);
    EXPECT_FLOAT_EQ(n.counts(0, 1), 201.0f);
    EXPECT_FLOAT_EQ(n.counts(24, 2), 325.0f);
    // Time is summed over the frames, 3 * 60 s, while the monitor is averaged, (1000 + 2000 +
    // 3000) / 3.
    EXPECT_FLOAT_EQ(n.time, 180.0f);
    EXPECT_FLOAT_EQ(n.monitor, 2000.0f);  // mean per frame
}

TEST(PowderNumors, PwaErrors) {
    pwa_file(3, 1).save("short");
    Powder_Numor_Type n;
    Read_Powder_Numor("short", "PWA", n);
    EXPECT_TRUE(Numor_Error_Flag);
    EXPECT_EQ(Numor_Error_Message, "Counts problems in Numor format for PWA Instrument");

    pwa_file(3, 0, "PWB ").save("other");
    Read_Powder_Numor("other", "PWA", n);
    EXPECT_EQ(Numor_Error_Message, "This numor does not correspond with PWA Format");

    // A file cut after its header blocks has the wrong block counts.
    auto w = pwa_file(3);
    w.lines.resize(12);
    w.save("truncated");
    Read_Powder_Numor("truncated", "PWA", n);
    EXPECT_EQ(Numor_Error_Message, "This numor does not correspond with PWA Format");

    // A directory exists under the given name but has no lines to read, so finding the name on
    // disk is not enough for a read to succeed.
    std::filesystem::create_directory("adir");
    Read_Powder_Numor("adir", "PWA", n);
    EXPECT_TRUE(Numor_Error_Flag);
    EXPECT_EQ(Numor_Error_Message, " Problems trying to read the Numor for PWA Instrument in file adir");
}

TEST(PowderNumors, PwaHeaderOnlyLeavesNoArrays) {
    pwa_file(3).save("005123");
    Powder_Numor_Type n;
    Read_Powder_Numor("005123", "PWA", n, true);
    EXPECT_FALSE(Numor_Error_Flag);
    // The fourth argument must not outlast the call: were this global left set, the next read
    // would skip its counts too.
    EXPECT_FALSE(Numor_Header_Only);
    EXPECT_EQ(n.numor, 5123);
    EXPECT_FLOAT_EQ(n.wavelength, 1.594f);
    EXPECT_TRUE(n.counts.empty());
    EXPECT_TRUE(n.frame_values.empty());
}

TEST(PowderNumors, DispatcherKeysAndCompressedNames) {
    pwa_file(1).save("run1");
    struct Case {
        std::string file, instrument, message;
    };
    // The key must match whole, so PWAXY is not taken for PWA, and an unknown name is reported as
    // given, less its trailing blanks. The capital .Z is refused by name alone, as dir/run1.Z is
    // never created, while .z counts as an ordinary file that is missing. A blank file or
    // instrument name ends the call without an error.
    const std::vector<Case> cases = {
        {"run1", "PWAXY", " Not Implemented for the Powder Instrument name: PWAXY"},
        {"run1", " xyz  ", " Not Implemented for the Powder Instrument name:  xyz"},
        {"dir/run1.Z", "PWA", " Numor file is compressed. Please uncompress the numor before to use this routine"},
        {"run1.z", "PWA", " Problems trying to read the Numor for PWA Instrument in file run1.z"},
        {"missing   ", "pwd", " Problems trying to read the numor for PWD Instrument in file missing"},
        {"", "PWA", ""},
        {"run1", "   ", ""},
    };
    for (const auto& c : cases) {
        Powder_Numor_Type n;
        // A leftover value, to show that the record is cleared on every path, including those that
        // return before any file is opened.
        n.numor = 77;
        Read_Powder_Numor(c.file, c.instrument, n);
        EXPECT_EQ(Numor_Error_Flag, !c.message.empty()) << c.file << "|" << c.instrument;
        EXPECT_EQ(Numor_Error_Message, c.message) << c.file << "|" << c.instrument;
        EXPECT_EQ(n.numor, 0);
    }
}

namespace {

Numor_Writer pwb_layout1(int numor, bool empty_frame_block = false, bool extra_v = false, int angles = 1) {
    Numor_Writer w;
    w.r_block(numor);
    w.a_block(identity("PWB "));
    w.a_block("Silicon");
    w.s_block();
    auto f = numor_test::zeros(50);
    f[6] = 5.0f;
    f[17] = 2.52f;
    f[45] = 1.5f;
    f[48] = 7.0f;
    w.f_block(f);
    std::vector<int> head(31, 0);
    head[3] = 1;
    head[4] = angles;
    head[8] = 3;
    head[23] = 4;
    // Each entry holds its position counted from 1, so head[24] is 25 and head[30] is 31, which
    // come back as header_ints[0] and header_ints[6].
    for (int i = 24; i < 31; ++i) head[static_cast<std::size_t>(i)] = i + 1;
    w.i_block(head);
    if (empty_frame_block)
        w.f_block({});
    else
        w.f_block({30000, 5000, 42, 20500});  // time ms, monitor, total, angle mdeg
    w.i_block({10, 20, 30, 40});
    if (extra_v) w.v_block({"note"});
    return w;
}

}  // namespace

TEST(PowderNumors, PwbLayoutOne) {
    pwb_layout1(102576).save("pwb");
    Powder_Numor_Type n;
    Read_Powder_Numor("pwb", "PWB", n);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    // The step depends on the run number: 102576 gives 0.2 and the next number, saved further
    // down, gives 0.1. The two neighbours pin the border between them.
    EXPECT_FLOAT_EQ(n.scan[1], 0.2f);
    EXPECT_FLOAT_EQ(n.scan[0], 5.0f);
    EXPECT_EQ(n.angle_type, 3);
    EXPECT_EQ(n.header_ints[0], 25);
    EXPECT_EQ(n.header_ints[6], 31);
    // The rows are angles + 4, here 1 + 4 = 5, although the frame block has four values. Unlike in
    // a PWA run, time and monitor keep their file order.
    ASSERT_EQ(n.frame_values.rows(), 5);
    EXPECT_FLOAT_EQ(n.time, 30.0f);
    EXPECT_FLOAT_EQ(n.monitor, 5000.0f);
    EXPECT_FLOAT_EQ(n.frame_values(2, 0), 42.0f);
    EXPECT_FLOAT_EQ(n.frame_values(3, 0), 20.5f);
    EXPECT_FLOAT_EQ(n.counts(3, 0), 40.0f);
    EXPECT_FLOAT_EQ(n.conditions[0], 1.5f);
    EXPECT_FLOAT_EQ(n.conditions[3], 7.0f);

    pwb_layout1(102577).save("pwb");
    // The record still holds the counts of the read before, so the zero checked below also shows
    // that the array was made anew. Time is read even so, because it stands in the frame block and
    // not with the counts.
    Read_Powder_Numor("pwb", "PWB", n, true);
    EXPECT_FLOAT_EQ(n.scan[1], 0.1f);
    EXPECT_FLOAT_EQ(n.time, 30.0f);
    EXPECT_EQ(n.counts.rows(), 4);
    EXPECT_FLOAT_EQ(n.counts(3, 0), 0.0f);  // header only: the counts stay zero

    // A header of fewer than -3 angles leaves the frame values without rows: time and
    // monitor have nowhere to come from, the counts are still read.
    pwb_layout1(102577, false, false, -6).save("pwb");
    Read_Powder_Numor("pwb", "PWB", n);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(n.frame_values.rows(), 0);
    EXPECT_EQ(n.time, 0.0f);
    EXPECT_EQ(n.monitor, 0.0f);
    EXPECT_FLOAT_EQ(n.counts(3, 0), 40.0f);
}

TEST(PowderNumors, PwbErrors) {
    pwb_layout1(4711, true).save("pwb");
    Powder_Numor_Type n;
    Read_Numor_PWB("pwb", n);
    // The run number is written with six digits, filled with zeros on the left. Seven digits do
    // not fit, so 1234567 below becomes six asterisks instead of being cut.
    EXPECT_EQ(Numor_Error_Message, "Problem reading Time, Monitor, Counts, Angles parameters in Numor:004711");
    pwb_layout1(1234567, true).save("pwb");
    Read_Numor_PWB("pwb", n);
    EXPECT_EQ(Numor_Error_Message, "Problem reading Time, Monitor, Counts, Angles parameters in Numor:******");
    pwb_layout1(4711, false, true).save("pwb");
    Read_Numor_PWB("pwb", n);
    EXPECT_EQ(Numor_Error_Message, "This numor does not correspond with PWB Format");
}

TEST(PowderNumors, PwbLayoutTwoCarriesMonitorTimeAndAngleBeforeTheCounts) {
    Numor_Writer w;
    w.r_block(900);
    w.a_block(identity("PWB "));
    w.a_block("Layout two");
    w.s_block();
    w.f_block(numor_test::zeros(50));
    w.i_block(std::vector<int>(8, 3));
    // Monitor, time in ms and angle in mdeg lead the block of 1603 integers, so the first count is
    // d[3]. An offset wrong by one would show in both counts checked below, the first and the
    // last.
    std::vector<int> d = {7000, 45000, 3500};
    for (int k = 1; k <= 1600; ++k) d.push_back(k);
    w.i_block(d);
    w.save("pwb2");
    Powder_Numor_Type n;
    Read_Numor_PWB("pwb2", n);
    ASSERT_FALSE(Numor_Error_Flag);
    EXPECT_EQ(n.ncells, 1600);
    EXPECT_FLOAT_EQ(n.time, 45.0f);
    EXPECT_FLOAT_EQ(n.scan[0], 3.5f);
    EXPECT_FLOAT_EQ(n.monitor, 7000.0f);
    EXPECT_FLOAT_EQ(n.counts(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(n.counts(1599, 0), 1600.0f);
    EXPECT_EQ(n.header_ints[0], 3);
}

namespace {

Numor_Writer pwc_file(int frames_written, int values_per_frame = 5) {
    Numor_Writer w;
    w.r_block(321);
    w.a_block(identity("pwc "));
    // The 8 letters and 64 spaces put the scan type at offset 72, the last eight characters of an
    // 80 character text.
    w.a_block(std::string("Corundum") + std::string(64, ' ') + "2theta  ");
    w.s_block();
    auto f = numor_test::zeros(50);
    f[35] = 10.0f;
    f[36] = 0.05f;
    f[37] = 160.0f;
    w.f_block(f);
    std::vector<int> head(31, 0);
    head[4] = 2;
    // The header announces three frames whatever frames_written is, so writing two makes the third
    // one missing.
    head[6] = 3;
    head[23] = 3;
    w.i_block(head);
    for (int fr = 1; fr <= frames_written; ++fr) {
        // Time in ms, monitor, total and two angles: 3 + head[4] = 5 values. Asking for 6 adds a
        // zero, which makes the block too long from the first frame on.
        std::vector<float> fv = {1000.0f * fr, 200.0f * fr, 9, 10000, 20000};
        fv.resize(static_cast<std::size_t>(values_per_frame), 0.0f);
        w.f_block(fv);
        w.i_block({fr, fr + 1, fr + 2});
    }
    return w;
}

}  // namespace

TEST(PowderNumors, PwcFrames) {
    pwc_file(3).save("pwc");
    Powder_Numor_Type n;
    Read_Powder_Numor("pwc", "PWC", n);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    // The name is kept as written in the file; small letters do not make the run a foreign one.
    EXPECT_EQ(n.instrument, "pwc");
    EXPECT_EQ(n.scan_type, "2theta");
    EXPECT_FLOAT_EQ(n.scan[2], 160.0f);
    EXPECT_FLOAT_EQ(n.time, 6.0f);       // 1 + 2 + 3 seconds
    EXPECT_FLOAT_EQ(n.monitor, 400.0f);  // mean of 200, 400, 600
    EXPECT_FLOAT_EQ(n.frame_values(4, 1), 20.0f);
    EXPECT_FLOAT_EQ(n.counts(2, 2), 5.0f);

    pwc_file(2).save("pwc");
    Read_Powder_Numor("pwc", "PWC", n);
    EXPECT_EQ(Numor_Error_Message,
              "Problem reading Time, Monitor, Counts, Angles parameters in Frame: 3 Numor:000321");
    // The division by the number of frames comes after the last frame, so a read that stops early
    // leaves 200 + 400 = 600 and not a mean.
    EXPECT_FLOAT_EQ(n.monitor, 600.0f);  // the sum of the two frames read

    pwc_file(3, 6).save("pwc");
    Read_Powder_Numor("pwc", "PWC", n);
    EXPECT_EQ(Numor_Error_Message,
              "Problem reading Time, Monitor, Counts, Angles parameters in Frame: 1 Numor:000321");
}

namespace {

Numor_Writer lqa_file(const std::string& a2, int short_bank = 0) {
    Numor_Writer w;
    w.r_block(77);
    w.a_block(identity("lqa "));
    w.a_block(a2);
    w.s_block();
    auto f = numor_test::zeros(40);
    f[0] = 5000;
    f[1] = 120;
    f[4] = 0.7f;
    f[10] = 1.5f;
    f[11] = 1.25f;
    for (int i = 30; i < 40; ++i) f[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    w.f_block(f);
    w.f_block({300, 299, 298});
    for (int b = 1; b <= 9; ++b) {
        // One bank can be made a value short, 63 instead of 64, to check that the reader names
        // that bank. Counts are 100 * bank + k with k from 0.
        std::vector<int> c(b == short_bank ? 63 : 64);
        for (std::size_t k = 0; k < c.size(); ++k) c[k] = 100 * b + static_cast<int>(k);
        w.i_block(c);
    }
    return w;
}

}  // namespace

TEST(PowderNumors, LqaTitleBetweenTitleAndSubtitle) {
    struct Case {
        std::string a2, title;
    };
    // Both labels are needed to delimit the title; without one of them it is empty, which is no
    // error. The blank after the colon is kept and those before Subtitle are dropped.
    const std::vector<Case> cases = {
        {"Title  : Vanadium rod   Subtitle: none", " Vanadium rod"},
        {"Title  : Vanadium rod", ""},
        {"Subtitle: none", ""},
    };
    for (const auto& c : cases) {
        lqa_file(c.a2).save("lqa");
        Powder_Numor_Type n;
        Read_Powder_Numor("lqa", "LQA", n);
        ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
        EXPECT_EQ(n.title, c.title) << c.a2;
        EXPECT_EQ(n.scan_type, "2Theta");
    }
}

TEST(PowderNumors, LqaBanksAndHeader) {
    lqa_file("Title : x Subtitle").save("lqa");
    Powder_Numor_Type n;
    Read_Powder_Numor("lqa", "LQA", n);
    EXPECT_EQ(n.instrument, "LQA");
    EXPECT_FLOAT_EQ(n.monitor, 5000.0f);
    // The time is taken as it stands, 120, with no division by 1000 as for the PWA, PWB and PWC
    // frames.
    EXPECT_FLOAT_EQ(n.frame_values(0, 0), 120.0f);
    EXPECT_FLOAT_EQ(n.frame_values(2, 0), 1.5f);
    EXPECT_FLOAT_EQ(n.frame_values(8, 0), 36.0f);
    // The file gives 300, 299, 298 and the conditions hold them in reverse order.
    EXPECT_EQ(n.conditions[0], 298.0f);
    EXPECT_EQ(n.conditions[2], 300.0f);
    EXPECT_FLOAT_EQ(n.counts(63, 8), 963.0f);

    lqa_file("Title : x", 4).save("lqa");
    Read_Powder_Numor("lqa", "LQA", n);
    EXPECT_EQ(Numor_Error_Message, "Problem reading Counts for Detector 4 for LQA Instrument");
    // Banks before the faulty one keep their counts, while bank 4 stays at zero: a block of the
    // wrong length is not copied in part.
    EXPECT_FLOAT_EQ(n.counts(0, 2), 300.0f);
    EXPECT_FLOAT_EQ(n.counts(0, 3), 0.0f);

    Read_Powder_Numor("lqa", "LQA", n, true);
    // Header only still gives the full 64 by 9 array, filled with zeros, whereas a PWA run is left
    // with no arrays. Callers cannot take an empty array as the sign of a header-only read.
    ASSERT_EQ(n.counts.rows(), 64);
    ASSERT_EQ(n.counts.cols(), 9);
    EXPECT_FLOAT_EQ(n.counts(0, 0), 0.0f);
}

namespace {

Numor_Writer pwd_file(int cells, int extra_f = 0) {
    Numor_Writer w;
    w.r_block(123456);
    w.a_block(identity("PWD "));
    std::string a2 = "Title :run 7 Local contact: someone";
    // Padding to 80 characters puts the SAMPLE label at the start of the second 80 character line
    // of the text.
    a2.resize(80, ' ');
    a2 += "SAMPLE             :Ni powder Experimentalist: me";
    w.a_block(a2);
    w.s_block();
    auto f1 = numor_test::zeros(10);
    f1[3] = 2.52f;
    w.f_block(f1);
    w.f_block({1});
    w.f_block({1});
    w.f_block({1});
    auto f5 = numor_test::zeros(52);
    f5[50] = 1.0e6f;
    f5[51] = 600;
    w.f_block(f5);
    w.f_block({0, 10, 11, 12, 4.5f});
    // Six F blocks are written above; one more breaks the block count by which the format is
    // recognised.
    for (int i = 0; i < extra_f; ++i) w.f_block({1});
    std::vector<int> c(static_cast<std::size_t>(cells));
    for (int k = 0; k < cells; ++k) c[static_cast<std::size_t>(k)] = k;
    w.j_block(c);
    return w;
}

}  // namespace

TEST(PowderNumors, PwdTitleFromTwoLabels) {
    pwd_file(1600).save("pwd");
    Powder_Numor_Type n;
    Read_Powder_Numor("pwd", "PWD", n);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(n.numor, 123456);
    // The sample comes first, then "--", then the text after Title. Each part ends before the next
    // label, so neither the contact nor the experimentalist gets in.
    EXPECT_EQ(n.title, "Ni powder--run 7");
    EXPECT_FLOAT_EQ(n.wavelength, 2.52f);
    EXPECT_FLOAT_EQ(n.monitor, 1.0e6f);
    EXPECT_FLOAT_EQ(n.time, 600.0f);
    // The conditions skip the first value of the last F block and take the next three; the fourth
    // has no source here and stays 0. The value 4.5 after them is the start of the scan.
    EXPECT_EQ(n.conditions, (std::array<float, 4>{10, 11, 12, 0}));
    EXPECT_FLOAT_EQ(n.scan[0], 4.5f);
    EXPECT_EQ(n.ncells, 1600);
    EXPECT_FLOAT_EQ(n.scan[1], 0.1f);
    EXPECT_FLOAT_EQ(n.counts(1599, 0), 1599.0f);

    pwd_file(16, 1).save("pwd");
    Read_Powder_Numor("pwd", "PWD", n);
    EXPECT_EQ(Numor_Error_Message, "This numor: pwd does not correspond with PWD Format");
}

// A J block without values gives no cells: the header is kept, the step stays 0 (finite) and no
// counts are made.
TEST(PowderNumors, PwdEmptyCountBlockKeepsAFiniteStep) {
    pwd_file(0).save("pwd");
    Powder_Numor_Type n;
    Read_Powder_Numor("pwd", "PWD", n);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(n.title, "Ni powder--run 7");
    EXPECT_FLOAT_EQ(n.scan[0], 4.5f);
    EXPECT_EQ(n.ncells, 0);
    EXPECT_EQ(n.scan[1], 0.0f);
    EXPECT_TRUE(n.counts.empty());
}

// A block's text lines announced beyond its end are not a fault of the run (the next
// block is read as usual); a field that is no number is, wherever it stands.
TEST(PowderNumors, OnlyAnUnreadableFieldRefusesARun) {
    struct Case {
        const char* name;
        std::function<void(Numor_Writer&)> spoil;
        const char* message;  // empty: the run reads without error
    };
    const std::vector<Case> cases = {
        {"text lines beyond the R block", [](Numor_Writer& w) { w.lines[1] = rt::format("(10I8)", std::vector<int>{5123, 2}); }, ""},
        {"a letter in the wavelength", [](Numor_Writer& w) { w.lines[15][40] = 'x'; },
         " A bad Block F-Type has been found"},
        {"a letter in a frame count", [](Numor_Writer& w) { w.lines.back().replace(10, 3, "abc"); },
         " A bad Block I-Type has been found"},
    };
    for (const auto& c : cases) {
        // A new copy for each case, because spoil changes the lines in place.
        auto w = pwa_file(3);
        c.spoil(w);
        w.save("spoilt");
        // Both ways in must give the same flag and message, so the dispatcher may neither lose nor
        // replace what the reader reports.
        for (bool direct : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (direct ? ", reader called directly" : ", through the dispatcher"));
            Powder_Numor_Type n;
            if (direct)
                Read_Numor_PWA("spoilt", n);
            else
                Read_Powder_Numor("spoilt", "PWA", n);
            EXPECT_EQ(Numor_Error_Flag, *c.message != '\0');
            if (*c.message) {
                EXPECT_EQ(Numor_Error_Message, c.message);
            }
            // Checked for the refused runs as well: a bad field sets the error but does not stop
            // the reading, so a filled record is no proof of a good run.
            EXPECT_EQ(n.numor, 5123);
            EXPECT_FLOAT_EQ(n.time, 180.0f);  // the reading went on to the frames
        }
    }
}

// The frame groups are as long as the header says (cells + angles + 2): a header giving
// groups of one value still reads, only the count of values is checked.
TEST(PowderNumors, PwaShortFrameGroupsAreReadWhenTheCountFits) {
    Numor_Writer w;
    w.r_block(5124);
    w.a_block(identity("PWA "));
    w.a_block("Short groups");
    w.s_block();
    w.f_block(numor_test::zeros(50));
    std::vector<int> head(31, 0);
    // Groups of 0 + (-1) + 2 = 1 value, and 2 frames * 1 = 2 values, just what the data block
    // holds.
    head[4] = -1;  // angles
    head[6] = 2;   // frames
    head[23] = 0;  // cells
    w.i_block(head);
    w.i_block({7, 9});
    w.save("005124");
    Powder_Numor_Type n;
    Read_Powder_Numor("005124", "PWA", n);
    EXPECT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(n.nframes, 2);
    // A group of one value has no second entry to take a time from. The reader must leave it at 0
    // and not reach into the next group, where it would find 9.
    EXPECT_FLOAT_EQ(n.time, 0.0f);
}
