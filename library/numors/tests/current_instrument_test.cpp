/*
 * Tests how an instrument definition is read, defaulted, updated and listed, and how one frame of
 * counts is arranged as a detector image. Most tests write a small keyword file into the working
 * directory, run the code under test and compare the globals Current_Instrm and Current_Orient, or
 * the file written, with fixed values. Those globals and the error state outlive a test, so every
 * test calls fresh_state() before relying on them. Units opened for writing must be closed before
 * their file is read back.
 */
#include "numors/current_instrument.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "runtime/channels.h"
#include "text/findfmt.h"

using namespace odx;

namespace {

// Replaces any earlier file of that name, which lets the loops below reuse one path. The stream
// closes when the function returns, so the content is complete on disk before the reader opens it.
void write_file(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path);
    for (auto& l : lines) out << l << '\n';
}

// Drops the line feeds but keeps trailing blanks, which the fixed-width checks below depend on. A
// file that cannot be opened gives an empty vector, so indexing the result presumes that it was
// written.
std::vector<std::string> file_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Puts instrument, orientation and error state back to their defaults together. Clearing only some
// of them would let a wavelength, a matrix or an old error from an earlier case satisfy a later
// check.
void fresh_state() {
    Current_Instrm = Diffractometer_Type{};
    Current_Instrm_Set = false;
    Current_Orient = Orientation_Type{};
    Reset_Numor_Error();
}

}  // namespace

TEST(CurrentInstrument, CommentsOnlyResetsLimitsAndGivesUnitEfficiencies) {
    fresh_state();
    // Seeds values that tell apart what the read keeps from what it resets: the name "OLD"
    // survives a file without NAME, while the limits {1, 2} come back as {0, 0}.
    Current_Instrm.name = "OLD";
    Current_Instrm.ang_limits[0] = {1, 2};
    write_file("comments.geom", {"! comment", "", "# another", "   ", "UNKNOWN keyword"});
    Read_Current_Instrm("comments.geom");
    EXPECT_FALSE(Numor_Error_Flag);
    EXPECT_TRUE(Current_Instrm_Set);
    EXPECT_EQ(Current_Instrm.name, "OLD");
    EXPECT_FLOAT_EQ(Current_Instrm.wave_min, 0.5f);
    EXPECT_FLOAT_EQ(Current_Instrm.wave_max, 0.5f);
    EXPECT_EQ(Current_Instrm.ang_limits[0], (std::array<float, 2>{0, 0}));
    EXPECT_FLOAT_EQ(Current_Instrm.setting[1][1], 1.0f);
    // With no DIM_XY and no DET_ALPHAS in the file, the efficiencies become a 32 by 32 matrix of
    // ones.
    ASSERT_EQ(Current_Instrm.alphas.rows(), 32);
    ASSERT_EQ(Current_Instrm.alphas.cols(), 32);
    EXPECT_FLOAT_EQ(Current_Instrm.alphas(31, 31), 1.0f);
    // A definition without UBMAT is accepted, but it leaves the orientation unset.
    EXPECT_FALSE(Current_Orient.orient_set);
}

TEST(CurrentInstrument, KeywordsOfADefinitionFile) {
    fresh_state();
    write_file("d19.geom", {"INFO  four-circle with area detector",
                            "NAME D19",
                            "GEOM 2 Eulerian cradle",
                            "BLFR z-up",
                            "DIST_UNITS mm",
                            "ANGL_UNITS deg",
                            "DET_TYPE cylindrical ipsd 3",
                            "DIST_DET 764.0",
                            "wave 1.4561",
                            "DIM_XY 400 200 4 2",
                            "GAPS_DET 2.5 1.56",
                            "NUM_ANG 2",
                            "ANG_LIMITS",
                            "  Gamma  2.0 130.0 0.5",
                            "  Omega -10 50",
                            "  0.25",
                            "NUM_DISP -1",
                            "DET_OFF 1.0 2.0 3.0",
                            "DET_ALPHAS",
                            "1 2 3 4",
                            "5 6", "7 8",
                            "UBMAT",
                            " 1 0 0",
                            " 0 2 0",
                            " 0 0 3",
                            "SETTING 0 1 0  1 0 0  0 0 1"});
    // The text above mixes cases and layouts on purpose: "wave" in lower case is accepted as a
    // keyword, and numbers may run on to the following line.
    Read_Current_Instrm("d19.geom");
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    const Diffractometer_Type& d = Current_Instrm;
    EXPECT_EQ(d.info, "four-circle with area detector");
    EXPECT_EQ(d.igeom, 2);
    EXPECT_EQ(d.geom, "Eulerian cradle");
    EXPECT_EQ(d.det_type, "cylindrical ipsd 3");
    // The 3 comes from the number after the word ipsd inside the DET_TYPE text, and that text is
    // itself kept whole in det_type.
    EXPECT_EQ(d.ipsd, 3);
    EXPECT_FLOAT_EQ(d.dist, 764.0f);
    EXPECT_FLOAT_EQ(d.wave_max, 1.4561f);
    EXPECT_FLOAT_EQ(d.horiz_size, 400.0f);
    EXPECT_EQ(d.np_horiz, 4);
    EXPECT_EQ(d.np_vert, 2);
    EXPECT_FLOAT_EQ(d.cathode_gap, 1.56f);
    EXPECT_EQ(d.ang_names[1], "Omega");
    EXPECT_EQ(d.ang_limits[1], (std::array<float, 2>{-10, 50}));
    // The Omega line holds only its two limits, so the offset 0.25 is taken from the line below
    // it.
    EXPECT_FLOAT_EQ(d.ang_offsets[1], 0.25f);
    EXPECT_EQ(d.det_offsets, (std::array<float, 3>{1, 2, 3}));
    // The first index runs fastest over the 4 by 2 efficiencies: 1 2 3 4 fill column 0, and 5 6 7
    // 8, spread over two lines, fill column 1. Hence (2, 0) is 3 and (1, 1) is 6.
    EXPECT_FLOAT_EQ(d.alphas(2, 0), 3.0f);
    EXPECT_FLOAT_EQ(d.alphas(1, 1), 6.0f);
    // The setting (columns e1 = (0,1,0), e2 = (1,0,0), e3 = z) applied to the UB.
    const Mat3 expected{{{0, 2, 0}, {1, 0, 0}, {0, 0, 3}}};
    EXPECT_EQ(Current_Orient.orient_ub, expected);
    EXPECT_FLOAT_EQ(Current_Orient.orient_wave, 1.4561f);
    // Shows that the inverse belongs to the matrix after the setting was applied. The matrix takes
    // (h, k, l) to (2k, h, 3l), so h is the second component and element [0][1] is 1; the inverse
    // of the UB as typed would have 0 there.
    EXPECT_FLOAT_EQ(Current_Orient.orient_ub_inv[0][1], 1.0f);
    EXPECT_TRUE(Current_Instrument_Set);
}

// The geometry name as the keyword listing writes it (the code, then the name in 15
// characters) reads back whole, a "Laue" at its end included.
TEST(CurrentInstrument, GeometryNameOfTheListingReadsBackWhole) {
    struct Case {
        const char* line;
        int igeom;
        const char* geom;
        int efficiency_rows;   // 32 when unit efficiencies are given, 0 for a Laue camera
    };
    // The three names in listing form are exactly 15 characters long. The last case has a longer
    // text, which is cut to its first 15 characters, so the "Eulerian cradle" behind it does not
    // reach geom.
    const Case cases[] = {
        {"GEOM   2  Eulerian cradle", 2, "Eulerian cradle", 32},
        {"GEOM   2  4C-Diff High-Ch", 2, "4C-Diff High-Ch", 32},
        {"GEOM   3  Transmiss. Laue", 3, "Transmiss. Laue", 0},
        {"GEOM 2 4C-Diff High-Chi, Eulerian cradle", 2, "4C-Diff High-Ch", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fresh_state();
        write_file("geom.geom", {c.line});
        Read_Current_Instrm("geom.geom");
        ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
        EXPECT_EQ(Current_Instrm.igeom, c.igeom);
        EXPECT_EQ(Current_Instrm.geom, c.geom);
        EXPECT_EQ(Current_Instrm.alphas.rows(), c.efficiency_rows);
    }
}

// Limits of 0.8 and 3.2 give (3.2 - 0.8) / 2 = 1.2 as the orientation wavelength; their mean would
// be 2.0. The UBMAT lines are there so that an orientation is read as well.
TEST(CurrentInstrument, WaveLimitsHandOnHalfTheirDifference) {
    fresh_state();
    write_file("laue.geom", {"GEOM 3 Laue camera", "WAVE_LIMITS 0.8 3.2", "DET_TYPE flat", "UBMAT", "1 0 0", "0 1 0",
                             "0 0 1"});
    Read_Current_Instrm("laue.geom");
    EXPECT_FLOAT_EQ(Current_Orient.orient_wave, 1.2f);
    // A DET_TYPE text without the word ipsd gives ipsd 2.
    EXPECT_EQ(Current_Instrm.ipsd, 2);
    EXPECT_TRUE(Current_Instrm.alphas.empty());  // a Laue geometry gets no default efficiencies
}

TEST(CurrentInstrument, ErrorsNameTheFileAndTheItem) {
    // The tail is what follows "Error in file: bad.geom" in the message, so a case pins the
    // failing item as well as the failure.
    struct Case {
        std::vector<std::string> lines;
        std::string tail;
    };
    // The cases cover values that are missing, not numeric or too few, and files that end inside a
    // matrix. They also fix an order: NUM_ANG must come before ANG_LIMITS and NUM_DISP before
    // DISP_LIMITS. The last case needs 2 x 2 = 4 efficiencies and supplies three.
    const std::vector<Case> cases = {
        {{"DET_TYPE x ipsd q"}, ", reading the type of detector (ipsd)"},
        {{"DIST_DET far"}, ", reading the distance sample-detector"},
        {{"WAVE"}, ", reading the wavelength"},
        {{"WAVE_LIMITS 1"}, ", reading the wavelength limits"},
        {{"DIM_XY 1 2 3 x"}, ", reading the dimensions of the detector"},
        {{"GAPS_DET a b"}, ", reading the gaps between anodes and between cathodes"},
        {{"UBMAT", "1 0 0", "0 x 0"}, ", reading the UB-matrix"},
        {{"UBMAT", "1 0 0"}, ", reading the UB-matrix"},
        {{"SETTING 1 0 0 0 1 0"}, ", reading the setting vectors"},
        {{"ANG_LIMITS"}, ", Number of angular motors missing!"},
        {{"NUM_ANG 2", "ANG_LIMITS", "a 1 2 3", "b 1 x 3"}, ", reading the angular limits"},
        {{"DISP_LIMITS"}, ", Number of displacement motors missing!"},
        {{"NUM_DISP 1", "DISP_LIMITS", "x y"}, ", reading the displacement limits"},
        {{"DET_OFF 1 2"}, ", reading the detector offsets"},
        {{"DIM_XY 1 1 2 2", "DET_ALPHAS", "1 1", "1"}, ", reading the efficiency of 2D-detector"},
    };
    for (const auto& c : cases) {
        fresh_state();
        write_file("bad.geom", c.lines);
        // The failure returns before the close: the file stays open on the unit it took.
        const int unit = Find_Free_Unit();
        // The unit was asked for just before this call, so it is the one the reader will take.
        // Opening anything in between would make the two checks on the unit look at the wrong
        // file.
        Read_Current_Instrm("bad.geom");
        EXPECT_TRUE(Numor_Error_Flag);
        EXPECT_EQ(Numor_Error_Message, "Error in file: bad.geom" + c.tail) << c.lines[0];
        EXPECT_FALSE(Current_Instrm_Set);
        EXPECT_TRUE(rt::is_open(unit)) << c.lines[0];
        EXPECT_EQ(rt::unit_file_name(unit), "bad.geom") << c.lines[0];
        // The test has to release the unit itself; otherwise one more would stay open after each
        // failing case.
        rt::close(unit);
    }
    // A file read to its end is closed.
    fresh_state();
    write_file("good.geom", {"WAVE 1.5"});
    const int unit = Find_Free_Unit();
    Read_Current_Instrm("good.geom");
    EXPECT_FALSE(Numor_Error_Flag);
    EXPECT_FALSE(rt::is_open(unit));
    fresh_state();
    // A directory exists as a path but cannot be read as a definition, and it gets the same
    // message as a missing file.
    std::filesystem::create_directory("geomdir");
    Read_Current_Instrm("geomdir");
    EXPECT_EQ(Numor_Error_Message, "Error opening the file: geomdir");
    Read_Current_Instrm("missing.geom");
    EXPECT_EQ(Numor_Error_Message, "Error opening the file: missing.geom");
}

// The determinant of this UB is 0.000001, small enough to count as singular. Unlike the reading
// errors above, this one is reported with the instrument marked as set, so callers must look at
// the error state and orient_set too.
TEST(CurrentInstrument, SingularUbIsReportedButTheInstrumentIsSet) {
    fresh_state();
    write_file("sing.geom", {"UBMAT", "1 0 0", "0 1 0", "0 0 0.000001"});
    Read_Current_Instrm("sing.geom");
    EXPECT_EQ(Numor_Error_Message, "Singular UB or Setting Matrix");
    EXPECT_TRUE(Current_Instrm_Set);
    EXPECT_FALSE(Current_Orient.orient_set);
}

TEST(DefaultInstruments, LaueAndFourCircle) {
    fresh_state();
    Set_Default_Instrm(true);
    EXPECT_FLOAT_EQ(Current_Instrm.wave_min, 0.7f);
    EXPECT_FLOAT_EQ(Current_Instrm.wave_max, 5.5f);
    EXPECT_EQ(Current_Instrm.alphas.rows(), 2560);
    EXPECT_EQ(Current_Instrm.alphas.cols(), 1980);
    // The default Laue camera does not follow the half-difference rule of WAVE_LIMITS, which would
    // give (5.5 - 0.7) / 2 = 2.4.
    EXPECT_FLOAT_EQ(Current_Orient.orient_wave, 2.0f);
    // The calls from here on run without a reset in between, because the test also checks what one
    // default instrument passes on to the next.
    Set_Default_Instrm(true, std::pair{1.0f, 3.0f});
    EXPECT_FLOAT_EQ(Current_Instrm.wave_max, 3.0f);
    Set_Default_Instrm();
    EXPECT_FLOAT_EQ(Current_Instrm.wave_max, 3.0f);  // kept from the instrument before
    EXPECT_EQ(Current_Instrm.geom, "4C-Diff High-Ch");
    // The efficiencies are sized anew for the four-circle instrument; the 2560 by 1980 matrix of
    // the Laue camera does not linger.
    EXPECT_EQ(Current_Instrm.alphas.rows(), 32);
    EXPECT_EQ(Current_Instrm.ang_names[0], "2Theta");
    EXPECT_FLOAT_EQ(Current_Orient.orient_ub[1][1], -0.1487497f);
    EXPECT_TRUE(Current_Instrm_Set);
    // The Laue flag acts by its presence: given as false it still selects the Laue camera.
    Set_Default_Instrm(false);
    EXPECT_EQ(Current_Instrm.geom, "Laue");
    EXPECT_EQ(Current_Instrm.np_horiz, 2560);
}

TEST(InstrumentUpdate, WaveAndUbLinesRewrittenWithABackup) {
    fresh_state();
    // No instrument is set yet, and x.geom has not been written here either. The message shows
    // that the missing instrument is what gets reported.
    Update_Current_Instrm_UB("x.geom", Mat3{}, 1.0f);
    EXPECT_EQ(Numor_Error_Message, " Current Instrument not set! (call subroutine: Read_Current_Instrm)");
    Set_Default_Instrm();
    // The third line starts with a blank, so it must not be taken for the UBMAT keyword, and the
    // last line is longer than the 120 characters that are kept.
    const std::vector<std::string> original = {"! my instrument", "wave 1.5  comment", " UBMAT not a keyword",
                                               "UBMAT", "1 0 0", "0 1 0", "0 0 1", std::string(130, 'x')};
    write_file("upd.geom", original);
    const Mat3 ub{{{0.1f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.25f}}};
    Reset_Numor_Error();
    Update_Current_Instrm_UB("upd.geom", ub, 0.8f);
    EXPECT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    const auto lines = file_lines("upd.geom");
    ASSERT_EQ(lines.size(), original.size());
    for (const auto& l : lines) EXPECT_EQ(l.size(), 120u);
    // The keyword keeps its spelling and the old trailing comment is lost: 15 characters of new
    // text and 105 blanks make 120.
    EXPECT_EQ(lines[1], "wave    0.80000" + std::string(105, ' '));
    // The first matrix row has to stand right after the real UBMAT line. Had the indented line
    // counted as the keyword, the rows would start one line earlier and the second row would be
    // here.
    EXPECT_EQ(lines[4].substr(0, 36), "   0.1000000   0.0000000   0.0000000");
    EXPECT_EQ(lines[0].substr(0, 15), "! my instrument");
    // The backup holds the old values but is no byte copy: its lines too are padded or cut to 120
    // characters, so 17 characters get 103 blanks and the 130 x's become 120.
    const auto backup = file_lines("upd.geom.bak");
    ASSERT_EQ(backup.size(), original.size());
    EXPECT_EQ(backup[1], "wave 1.5  comment" + std::string(103, ' '));
    EXPECT_EQ(backup[7], std::string(120, 'x'));
    // The update changes the orientation in memory along with the file.
    EXPECT_FLOAT_EQ(Current_Orient.orient_wave, 0.8f);
    EXPECT_FLOAT_EQ(Current_Orient.orient_ub[2][2], 0.25f);

    // Without a WAVE line the update is refused. The first line still being the bare five
    // characters "UBMAT", not padded to 120, shows that the file was not rewritten.
    write_file("nowave.geom", {"UBMAT", "1 0 0", "0 1 0", "0 0 1"});
    Update_Current_Instrm_UB("nowave.geom", ub, 0.8f);
    EXPECT_TRUE(Numor_Error_Flag);
    EXPECT_EQ(file_lines("nowave.geom")[0], "UBMAT");  // left as it was
    Update_Current_Instrm_UB("nofile.geom", ub, 0.8f);
    EXPECT_EQ(Numor_Error_Message, "Error opening the file: nofile.geom => ZERO lines found!");
}

TEST(InstrumentListing, KeywordFormReadsBack) {
    fresh_state();
    Set_Default_Instrm();
    // The listing goes to a unit that the caller has opened, and the caller closes it as well. The
    // fixed indices below make the order of the lines part of the expected format.
    ASSERT_TRUE(rt::open_write(40, "kw.geom").ok());
    Write_Current_Instrm(40, true);
    rt::close(40);
    const auto lines = file_lines("kw.geom");
    EXPECT_EQ(lines[2], "GEOM   2  4C-Diff High-Ch");
    EXPECT_EQ(lines[6], "DET_TYPE Flat_rect ipsd   2");
    EXPECT_EQ(lines[7], "DIST_DET  488.000");
    EXPECT_EQ(lines[8], "DIM_XY   64.000  64.000   32   32");
    EXPECT_EQ(lines[10], "WAVE  0.71000");
    EXPECT_EQ(lines[11], "UBMAT");
    EXPECT_EQ(lines[12], "  -0.098945498   0.004507500  -0.158891395");
    EXPECT_EQ(lines[15], "SETTING    1.0   0.0   0.0   0.0   1.0   0.0   0.0   0.0   1.0");
    EXPECT_EQ(lines[19], "      2Theta          2.00  130.00    0.0000");
    const auto alphas = std::find(lines.begin(), lines.end(), "DET_ALPHAS");
    ASSERT_NE(alphas, lines.end());
    // The keyword line and 32 rows make 33 lines, so the efficiencies close the file.
    EXPECT_EQ(lines.end() - alphas, 33);
    EXPECT_EQ(alphas[1].size(), 32u * 8u);
    EXPECT_EQ(alphas[1].substr(0, 8), "  1.0000");

    // Read back, the file gives the same instrument and orientation.
    const Mat3 ub = Current_Orient.orient_ub;
    // Clears the globals after the UB was saved, so whatever the checks below find must have come
    // from the file.
    fresh_state();
    Read_Current_Instrm("kw.geom");
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(Current_Instrm.name, "4C-Diff");
    EXPECT_EQ(Current_Instrm.ang_names[3], "Phi");
    // The UB passes through decimal text, so it is compared within a tolerance instead of exactly.
    EXPECT_NEAR(Current_Orient.orient_ub[0][2], ub[0][2], 1e-7);

    Set_Default_Instrm(true);
    ASSERT_TRUE(rt::open_write(41, "laue.geom").ok());
    Write_Current_Instrm(41, true);
    rt::close(41);
    const auto laue = file_lines("laue.geom");
    // For a Laue camera the keyword form leaves out both the UB matrix and the efficiencies.
    EXPECT_EQ(std::count(laue.begin(), laue.end(), "UBMAT"), 0);
    EXPECT_EQ(std::count(laue.begin(), laue.end(), "DET_ALPHAS"), 0);
    EXPECT_EQ(laue[8], "LAMBDA_MIN:    0.700");
}

TEST(InstrumentListing, ListingForm) {
    fresh_state();
    Set_Default_Instrm();
    ASSERT_TRUE(rt::open_write(42, "list.txt").ok());
    Write_Current_Instrm(42);
    rt::close(42);
    const auto lines = file_lines("list.txt");
    EXPECT_EQ(lines[0], " " + std::string(75, '-'));
    // The readable form has its own labels and precision: DIST_SDETR with a unit here, where the
    // keyword form writes DIST_DET.
    EXPECT_EQ(lines[11], "  DIST_SDETR:  488.000 mm  ");
    EXPECT_EQ(lines[16], "  HORIZ_PXEL:    32");
    EXPECT_EQ(lines[18], "  NUMBER_ANG:     4");
    EXPECT_EQ(lines[20], "         2Theta          2.000  130.000    0.000");
    EXPECT_EQ(lines[24], "  DET_OFFSET:     0.00    0.00    0.00");
    EXPECT_EQ(lines[25], "   e1_COMPNT:    1.000   0.000   0.000");
    EXPECT_EQ(lines[32].substr(0, 35), "    -0.098945   0.004508  -0.158891");
    EXPECT_EQ(lines.back(), "  WAVELENGTH:  0.7100 angstroms");

    // The keyword switch acts by its presence: given as false it still writes keywords.
    ASSERT_TRUE(rt::open_write(43, "kw-false.geom").ok());
    Write_Current_Instrm(43, false);
    rt::close(43);
    EXPECT_EQ(file_lines("kw-false.geom")[0].substr(0, 5), "INFO ");
}

TEST(DetectorImage, LayoutsOfAFrame) {
    fresh_state();
    Current_Instrm.np_horiz = 2;
    Current_Instrm.np_vert = 3;
    Current_Instrm.alphas = Matrix<float>(2, 3, 2.0f);
    SXTAL_Numor_Type n;
    Init_SXTAL_Numor(n, 1, 6, 1);
    for (int k = 0; k < 6; ++k) n.counts(k, 0) = static_cast<float>(k + 1);
    // The -1 filling would show any pixel that the first call leaves unwritten.
    Matrix<float> image(2, 3, -1.0f);
    Frame_To_Detector_Image(1, 3, n, image);
    // Layout 3 writes counts 1 to 3 along the last row and 4 to 6 along the first.
    EXPECT_EQ(image, (Matrix<float>{{4, 5, 6}, {1, 2, 3}}));
    Frame_To_Detector_Image(1, 1, n, image, true);
    // Layout 1 lets the row index run fastest, giving {1, 3, 5} and {2, 4, 6}; the last argument
    // then multiplies by the efficiencies of 2.
    EXPECT_EQ(image, (Matrix<float>{{2, 6, 10}, {4, 8, 12}}));
    Frame_To_Detector_Image(1, 4, n, image);
    // Layout 4 is layout 1 turned by half a turn, here without efficiencies.
    EXPECT_EQ(image, (Matrix<float>{{6, 4, 2}, {5, 3, 1}}));
    const Matrix<float> before = image;
    Frame_To_Detector_Image(1, 5, n, image);
    Frame_To_Detector_Image(1, 0, n, image);
    EXPECT_EQ(image, before);
    // An unknown layout keeps the arrangement but still takes the efficiencies.
    Frame_To_Detector_Image(1, 7, n, image, true);
    EXPECT_EQ(image, (Matrix<float>{{12, 8, 4}, {10, 6, 2}}));
    // An image narrower than the detector but taller is widened; its rows beyond the
    // detector keep their values.
    Matrix<float> tall(1, 4, 9.0f);
    Frame_To_Detector_Image(1, 1, n, tall);
    // The row that was added starts from 0, so its fourth value is 0, while the row already there
    // keeps its 9.
    EXPECT_EQ(tall, (Matrix<float>{{1, 3, 5, 9}, {2, 4, 6, 0}}));
}
