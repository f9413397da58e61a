/*
 * Writes small numor files with Numor_Writer, reads them back through Read_SXTAL_Numor and
 * compares the filled SXTAL_Numor_Type with the numbers that were written. The header helper
 * writes the leading blocks, and frames or scd_file adds the measured data, so their literals are
 * the source of nearly every expected value below. A result object is often reused for several
 * reads. Errors come back through the shared Numor_Error_Flag and Numor_Error_Message, which must
 * be checked before the next read. File names such as "sck" are written more than once, so a test
 * saves its own file before reading it.
 */
#include "numors/sxtal_numor_readers.h"

#include <gtest/gtest.h>

#include "numor_fixture.h"
#include "runtime/channels.h"

using namespace odx;
using numor_test::Numor_Writer;

namespace {

// Header blocks shared by the single-crystal formats.
void header(Numor_Writer& w, const std::string& code, const std::string& scan_type, int frames, int angles,
            int pixels, int detector_kind = 2) {
    // The run number expected back as r.numor, and also quoted inside the frame error messages.
    w.r_block(4711);
    w.a_block(code + " jdoe      19-Mar-21 08:00:00");
    std::string a2 = "Crystal of garnet";
    // Padding the title to 72 characters puts the scan type at index 72; without it the scan type
    // would run straight on from the title text.
    a2.resize(72, ' ');
    a2 += scan_type;
    w.a_block(a2);
    std::vector<int> head(31, 0);
    // The default 2 lets the reads go on to the frames, while 1 makes the SCB read refuse the file
    // as a point detector run.
    head[1] = detector_kind;
    head[3] = 3;
    // The angle count fixes the rows of frame_values, which are three more than the angles: 1
    // angle gives 4 rows.
    head[4] = angles;
    head[6] = frames;
    head[8] = 1;
    head[23] = pixels;
    // Elements 24 to 30 of this block come back as the first seven header_ints, so 25 and 31 mark
    // both ends of that copy.
    head[24] = 25;
    head[30] = 31;
    w.i_block(head);
    auto f = numor_test::zeros(50);
    f[0] = 1;
    f[1] = 2;
    f[2] = 3;
    f[3] = 10;   // phi
    f[7] = 50;   // psi
    // Nine distinct values, 0.1 to 0.9, show that the matrix is filled row by row: f[10] = 0.3 is
    // ub[0][2] and f[14] = 0.7 is ub[2][0].
    for (int i = 0; i < 9; ++i) f[static_cast<std::size_t>(8 + i)] = 0.1f * static_cast<float>(i + 1);
    f[17] = 1.18f;
    f[29] = 30;
    f[35] = 5;
    f[36] = 0.1f;
    f[37] = 8;
    f[38] = 20000;
    f[42] = 1.5f;
    f[49] = 0.25f;
    w.f_block(f);
}

// Frames of n frame values and `pixels` counts each.
void frames(Numor_Writer& w, int count, int values, int pixels) {
    for (int fr = 1; fr <= count; ++fr) {
        // The first value and those from the fourth on are read back divided by 1000, the second
        // and third unchanged. In frame 2, 2000 becomes 2 and 12000 becomes 12.
        std::vector<float> v = {1000.0f * fr, 50, 7, 12000, 13000, 14000, 15000};
        // Cuts the list to the wanted length or pads it with zeros; values should be the angle
        // count plus 3 to agree with the header.
        v.resize(static_cast<std::size_t>(values), 0.0f);
        w.f_block(v);
        std::vector<int> c(static_cast<std::size_t>(pixels));
        // Frame and pixel can both be told from a count: pixel 3 of frame 2 holds 10 * 2 + 3 = 23.
        for (int p = 0; p < pixels; ++p) c[static_cast<std::size_t>(p)] = 10 * fr + p;
        w.i_block(c);
    }
}

}  // namespace

TEST(SxtalNumors, SckHeaderFramesAndQScanMarking) {
    Numor_Writer w;
    header(w, "SCK", "omega", 2, 1, 4);
    frames(w, 2, 4, 4);
    w.save("sck");
    SXTAL_Numor_Type r;
    Read_SXTAL_Numor(" sck ", "  sck ", r);  // name and key are trimmed
    EXPECT_TRUE(Numor_Error_Flag);           // the file "sck" with blanks around does not exist
    Read_SXTAL_Numor("sck", "  sck ", r);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(r.numor, 4711);
    EXPECT_EQ(r.instrument, "SCK");
    EXPECT_EQ(r.title, "Crystal of garnet");
    EXPECT_EQ(r.scan_type, "omega");
    EXPECT_EQ(r.hmin, (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(r.angles[0], 10.0f);
    EXPECT_FLOAT_EQ(r.angles[4], 50.0f);
    EXPECT_FLOAT_EQ(r.ub[0][2], 0.3f);
    EXPECT_FLOAT_EQ(r.ub[2][0], 0.7f);
    EXPECT_FLOAT_EQ(r.wavelength, 1.18f);
    EXPECT_FLOAT_EQ(r.header_value_30, 30.0f);
    EXPECT_FLOAT_EQ(r.preset, 20000.0f);
    EXPECT_FLOAT_EQ(r.coupling_factor, 1.5f);
    EXPECT_FLOAT_EQ(r.magnetic_field, 0.25f);
    EXPECT_FLOAT_EQ(r.extra_values[0], 25.0f);
    EXPECT_FLOAT_EQ(r.extra_values[6], 31.0f);
    EXPECT_EQ(r.header_ints, (std::array<int, 11>{25, 0, 0, 0, 0, 0, 31, 0, 0, 0, 0}));
    EXPECT_EQ(r.angle_type, 1);
    ASSERT_EQ(r.frame_values.rows(), 4);
    ASSERT_EQ(r.frame_values.cols(), 2);
    EXPECT_FLOAT_EQ(r.frame_values(0, 1), 2.0f);
    EXPECT_FLOAT_EQ(r.frame_values(1, 1), 50.0f);
    EXPECT_FLOAT_EQ(r.frame_values(2, 1), 7.0f);
    EXPECT_FLOAT_EQ(r.frame_values(3, 1), 12.0f);
    EXPECT_FLOAT_EQ(r.counts(3, 1), 23.0f);

    Numor_Writer q;
    // With three angles the scan type becomes "q-scan" even though the file says "omega".
    header(q, "SCK", "omega", 2, 3, 4);
    frames(q, 2, 6, 4);
    q.save("sck");
    Read_SXTAL_Numor("sck", "SCK", r);
    EXPECT_EQ(r.scan_type, "q-scan");
}

TEST(SxtalNumors, DispatcherRefusals) {
    SXTAL_Numor_Type r;
    // A marker value: an empty file name must return without an error and without touching the
    // result.
    r.numor = 9;
    Read_SXTAL_Numor("", "SCK", r);
    EXPECT_FALSE(Numor_Error_Flag);
    EXPECT_EQ(r.numor, 9);
    // The instrument key has to match as a whole, so "SCKX" is not taken for SCK. The ".Z" ending
    // is reported ahead of the unknown instrument XYZ, whereas lower-case ".z" does not count as
    // compressed and fails later, in the SCA read.
    const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cases = {
        {{"f", "SCKX"}, " Not Implemented for the SXTAL Instrument name: SCKX"},
        {{"f", "SCK-2"}, " Not Implemented for the SXTAL Instrument name: SCK-2"},
        {{"run.Z", "XYZ"}, " Numor file is compressed. Please uncompress the numor before to use this routine"},
        {{"run.z", "SCA"}, " Problems trying to read the Numor for SCA Instrument in file run.z"},
    };
    for (const auto& [args, message] : cases) {
        Read_SXTAL_Numor(args.first, args.second, r);
        EXPECT_EQ(Numor_Error_Message, message);
    }
}

TEST(SxtalNumors, ScbAndScaDetectorAndFrameChecks) {
    Numor_Writer w;
    header(w, "SCB", "omega", 1, 1, 4, 1);
    frames(w, 1, 4, 4);
    w.save("scb");
    SXTAL_Numor_Type r;
    // Header only is requested, yet the detector kind is still checked.
    Read_SXTAL_Numor("scb", "SCB", r, true);
    EXPECT_EQ(Numor_Error_Message, "This numor was made using Point detector in the SCB Instrument");

    Numor_Writer s;
    header(s, "SCA", "", 2, 1, 4);
    frames(s, 1, 4, 4);
    // Frame 2 has an empty F block, which SCA reports as an error; the counts of frame 1 stay in
    // the result.
    s.f_block({});
    s.i_block({1, 2, 3, 4});
    s.save("sca");
    Read_SXTAL_Numor("sca", "SCA", r);
    EXPECT_EQ(Numor_Error_Message,
              "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 2, Numor:  4711");
    EXPECT_EQ(r.scan_type, "q-scan");  // blank scan type
    EXPECT_FLOAT_EQ(r.counts(0, 0), 10.0f);

    // SCK: a frame block without values keeps its column at zero and reads the counts.
    Numor_Writer k;
    header(k, "SCK", "phi", 2, 1, 2);
    k.f_block({});
    k.i_block({5, 6});
    // This second frame carries 3 counts where the header announces 2 pixels, which causes the
    // counts error.
    frames(k, 1, 4, 3);
    k.save("sck");
    Read_SXTAL_Numor("sck", "SCK", r);
    EXPECT_EQ(Numor_Error_Message, "Problem reading Counts in the Frame: 2");
    EXPECT_FLOAT_EQ(r.counts(1, 0), 6.0f);
    EXPECT_FLOAT_EQ(r.frame_values(0, 0), 0.0f);

    Numor_Writer o;
    header(o, "SCA", "", 1, 1, 4);
    o.save("other");
    Read_SXTAL_Numor("other", "SCK", r);
    EXPECT_EQ(Numor_Error_Message, "This numor does not correspond with SCK Format");
}

TEST(SxtalNumors, MissingHeaderBlocksLeaveEmptyArrays) {
    Numor_Writer w;
    w.a_block("SCK header");
    w.save("bare");
    SXTAL_Numor_Type r;
    Read_SXTAL_Numor("bare", "SCK", r);
    // The last block read (the header F block) stays flagged as missing.
    EXPECT_EQ(Numor_Error_Message, " A bad Block F-Type has been found");
    EXPECT_EQ(r.numor, 0);
    EXPECT_EQ(r.title, "");
    // With no header integers the angle count is 0, leaving just the three fixed rows, and no
    // frames means no columns.
    EXPECT_EQ(r.frame_values.rows(), 3);
    EXPECT_EQ(r.frame_values.cols(), 0);
    EXPECT_TRUE(r.counts.empty());
}

namespace {

// An SCD file: the header part, then frames that each open with an S marker.
void scd_file(const std::string& path, int frame_count, int announced) {
    Numor_Writer w;
    // The announced number may differ from the frames really written, which lets the tests build
    // short files.
    header(w, "SCD", "", announced, 1, 6);
    for (int fr = 1; fr <= frame_count; ++fr) {
        w.s_block({fr});
        w.f_block({100.0f * fr, 40, 9, 1000.0f * fr});
        std::vector<int> c(6);
        for (int p = 0; p < 6; ++p) c[static_cast<std::size_t>(p)] = 100 * fr + p;
        w.i_block(c);
    }
    w.save(path);
}

}  // namespace

TEST(SxtalNumors, ScdReadsTheSelectedFramesOnly) {
    scd_file("scd", 5, 5);
    SXTAL_Numor_Type r;
    Read_SXTAL_Numor("scd", "scd", r);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(r.filename, "scd");
    EXPECT_EQ(r.frame_lines, 2 + 3 + 3);
    EXPECT_EQ(r.selected_frames, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(r.scan_type, "");  // stays blank for SCD
    EXPECT_FLOAT_EQ(r.counts(5, 4), 505.0f);
    EXPECT_FLOAT_EQ(r.frame_values(3, 2), 3.0f);

    // The columns follow the order of the selection, not of the file: frame 3 lands in column 0
    // and frame 1 in column 1.
    const std::vector<int> sel = {3, 1};
    Read_SXTAL_Numor("scd", "SCD", r, std::nullopt, &sel);
    ASSERT_FALSE(Numor_Error_Flag);
    EXPECT_EQ(r.selected_frames, sel);
    EXPECT_FLOAT_EQ(r.counts(0, 0), 300.0f);
    EXPECT_FLOAT_EQ(r.counts(0, 1), 100.0f);

    // With 5 frames in the file, a repeated number fills a column each time, and numbers outside 1
    // to 5 are dropped, so {0, 2, 7} leaves {2}. A selection with nothing left, or empty from the
    // start, is an error.
    const std::vector<int> twice = {2, 2}, some = {0, 2, 7}, none = {0, 7}, empty;
    Read_SXTAL_Numor("scd", "SCD", r, std::nullopt, &twice);
    EXPECT_FLOAT_EQ(r.counts(1, 1), 201.0f);
    Read_SXTAL_Numor("scd", "SCD", r, std::nullopt, &some);
    EXPECT_EQ(r.selected_frames, std::vector<int>{2});
    for (const auto* s : {&none, &empty}) {
        Read_SXTAL_Numor("scd", "SCD", r, std::nullopt, s);
        EXPECT_EQ(Numor_Error_Message, " Invalid frames selection.");
    }
}

TEST(SxtalNumors, ScdHeaderOnlyThenFramesKeepsTheHeader) {
    scd_file("scd2", 3, 3);
    SXTAL_Numor_Type r;
    Read_SXTAL_Numor("scd2", "SCD", r, true);
    ASSERT_FALSE(Numor_Error_Flag);
    EXPECT_TRUE(r.counts.empty());
    // Overwrites the title read from the file, so that a second reading of the header would show
    // up as "Crystal of garnet".
    r.title = "kept from the first call";
    const std::vector<int> sel = {3};
    // Passing false reads the frames into the r that already holds the header, so the same object
    // must be used for both calls.
    Read_SXTAL_Numor("scd2", "SCD", r, false, &sel);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(r.title, "kept from the first call");
    EXPECT_FLOAT_EQ(r.counts(2, 0), 302.0f);
}

TEST(SxtalNumors, ScdLayoutErrors) {
    SXTAL_Numor_Type r;
    Numor_Writer w;
    // An S marker ahead of any header block means the file has no header part.
    w.s_block();
    w.text("x");
    w.save("nohead");
    Read_SXTAL_Numor("nohead", "SCD", r);
    EXPECT_EQ(Numor_Error_Message, " nohead has no header.");
    Numor_Writer h;
    header(h, "SCD", "", 1, 1, 6);
    // One frame is announced, but no S marker follows the header.
    h.save("noframe");
    SXTAL_Numor_Type r2;
    Read_SXTAL_Numor("noframe", "SCD", r2);
    EXPECT_EQ(Numor_Error_Message, " noframe has no frame.");
    Read_SXTAL_Numor("absent", "SCD", r2);
    EXPECT_EQ(Numor_Error_Message, " The file absent does not exist.");

    // Frames announced but not in the file: the frame message, no crash.
    scd_file("scd3", 2, 4);
    SXTAL_Numor_Type r3;
    Read_SXTAL_Numor("scd3", "SCD", r3);
    EXPECT_EQ(Numor_Error_Message,
              "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 3, Numor:  4711");
    // Frame 2, the last one present, is still stored when frame 3 fails.
    EXPECT_FLOAT_EQ(r3.counts(0, 1), 200.0f);

    // No frames announced: an empty list and arrays without columns.
    scd_file("scd4", 1, 0);
    SXTAL_Numor_Type r4;
    Read_SXTAL_Numor("scd4", "SCD", r4);
    // Unlike an empty selection passed by the caller, a header announcing 0 frames is no error,
    // even though the file holds one.
    EXPECT_FALSE(Numor_Error_Flag);
    EXPECT_TRUE(r4.selected_frames.empty());
    EXPECT_EQ(r4.frame_values.cols(), 0);
}
