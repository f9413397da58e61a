// The files the analysis writes and reads: exports read back by the library's readers,
// background points, peak files for indexing programs against hand-made fixtures, the
// start of the indexing programs, the peak-fit input file and the resolution file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "patterns/pattern_loading.h"
#include "test_support/test_folder.h"
#include "test_support/text_files.h"
#include "zentrel/analysis/fit_setup.h"
#include "zentrel/analysis/irf_file.h"
#include "zentrel/analysis/pattern_exports.h"
#include "zentrel/analysis/peak_files.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/analysis/peak_search.h"
#include "zentrel/analysis/pik_file.h"
#include "zentrel/zentrel_state.h"

namespace fs = std::filesystem;
using namespace zentrel;

namespace {

const fs::path data_dir = TEST_DATA_DIR;

// The unnamed stream is destroyed at the end of the statement, so the text is on disk and the file
// closed before the next line reads or runs it. An existing file of that name is replaced. A
// failed open goes unreported here and shows up only in the checks that follow.
void write_text(const std::string& name, const std::string& text) {
    std::ofstream(name) << text;
}

// The code under test works on process-wide tables, so the fixture sets them before each test: one
// profile in slot 1, fit state and search parameters at their defaults. A test may then change any
// of them freely, but a new global that tests alter needs its own reset here.
class Files_Test : public ::testing::Test, protected odx_test::Test_Folder {
protected:
    // Texts passed to Error_Box, in order of arrival. The readers and set-ups give their reasons
    // through that hook, so tests look here for the wording and at the flag or status for the
    // outcome.
    std::vector<std::string> shown;
    void SetUp() override {
        Error_Box = [this](std::string_view t) { shown.emplace_back(t); };
        enter("zentrel-files-");
        Reset_Peak_Fit_State();
        Auto_Search_Parameters = Auto_Search_Parameters_Type{};
        // Profiles count from 1 here: with one profile loaded, slot 1 is the one that the exports,
        // presets and peak files use.
        nperfiles = 1;
        Clear_Pattern(Store_Pattern[1]);
        Clear_Prf_Profile(Store_Profile[1]);
        odx::Diffraction_Pattern& p = Store_Pattern[1];
        // The title carries both markers, CELL: and SPGR:, because exports must write it whole
        // while the Kvexa presets cut it at these words.
        p.title = "Sample CELL: 5.0 5.0 5.0 90 90 90 SPGR: F m -3 m";
        p.scattering_variable = "2theta";
        p.instrument_text = " 10  - XYSIGMA";
        p.wavelengths = {1.5406f, 1.5444f, 0.5f};
        // Uneven on purpose, with steps of 0.5 and 1.5. An even grid over the same three points
        // has the step (12 - 10) / 2 = 1, which is what the .dat header must show.
        p.x = {10.0f, 10.5f, 12.0f};
        p.y = {100.0f, 80.0f, 120.0f};
        // These are variances, not deviations: the 81 of the second point is written as 9.0 in the
        // .xys file.
        p.sigma = {100.0f, 81.0f, 121.0f};
        p.has_sigma = true;
        p.npts = 3;
        p.xmin = 10.0f;
        p.xmax = 12.0f;
        Store_Profile[1].file_name = "sample.dat";
        Store_Profile[1].directory = "/data";
        Store_Profile[1].kind = "DATA";
    }
    void TearDown() override {
        // The hook holds a lambda that captured this fixture. It has to go before the fixture is
        // destroyed, or a later message would write into a dead vector.
        Error_Box = nullptr;
        leave();
    }
};

TEST_F(Files_Test, DatExportIsEvenlyResampledAndReadsBack) {
    std::string message;
    ASSERT_TRUE(Write_Dat_Export(1, Export_File_Name("run1", ".dat"), message)) << message;
    const auto lines = odx_test::file_lines("run1.dat");
    ASSERT_EQ(lines.size(), 2u);
    // The header holds first x, step, last x and title. The step of 1 appears nowhere in the data;
    // it comes from the resampling.
    EXPECT_EQ(lines[0], "      10.000000       1.000000      12.000000  Sample CELL: 5.0 5.0 5.0 90 90 90 SPGR: F m -3 m");
    // Three values in fields of eight columns give 24 characters, so the substr calls below pick
    // whole fields at 0 and 16.
    EXPECT_EQ(lines[1].size(), 24u);
    EXPECT_EQ(lines[1].substr(0, 8), " 100.000");  // largest 120: three decimals
    EXPECT_EQ(lines[1].substr(16, 8), " 120.000");
    // A longer, unevenly spaced profile reads back through the library's free-format
    // reader on its even step.
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    p.x.clear();
    p.y.clear();
    for (int i = 0; i < 25; ++i) {
        // Each third point, starting with the second, is moved by 0.02, so x[1] is 20.12. The
        // intensity is a straight line in x, which linear interpolation reproduces at any
        // position; the values read back can therefore be checked without knowing the original
        // points.
        const float x = 20.0f + 0.1f * float(i) + (i % 3 == 1 ? 0.02f : 0.0f);
        // The last point is pinned to the literal used for xmax, since 20 + 0.1 * 24 in float need
        // not give exactly that value.
        p.x.push_back(i == 24 ? 22.4f : x);
        p.y.push_back(50.0f + 2.0f * p.x.back());
    }
    p.sigma = p.y;
    p.npts = 25;
    p.xmin = 20.0f;
    p.xmax = 22.4f;
    ASSERT_TRUE(Write_Dat_Export(1, "long.dat", message));
    odx::Diffraction_Pattern back;
    odx::Load_Diffraction_Pattern("long.dat", back);
    ASSERT_FALSE(odx::Pattern_Error_Flag) << odx::Pattern_Error_Message;
    ASSERT_EQ(back.npts, 25);
    // The even step is 2.4 / 24 = 0.1, so the second point comes back at 20.1 and not at the
    // stored 20.12.
    EXPECT_NEAR(back.x[1], 20.1f, 1e-5f);
    for (int i = 0; i < 25; ++i) EXPECT_NEAR(back.y[i], 50.0f + 2.0f * back.x[i], 2e-3f) << i;
    // A name that already has an extension is kept, even one other than the default; only a bare
    // name such as run1 gets .dat added.
    EXPECT_EQ(Export_File_Name("run1.txt", ".dat"), "run1.txt");
    // Only the count is lowered while the vectors keep 25 values, which shows that npts decides.
    // One point has no step: the span would be divided by npts - 1 = 0.
    Store_Pattern[1].npts = 1;
    EXPECT_FALSE(Write_Dat_Export(1, "one.dat", message));
    EXPECT_EQ(message, "Number of Points to Save was Wrong!");
}

TEST_F(Files_Test, DatExportDecimalsFollowTheRoundedMaximum) {
    // The maximum is rounded to a whole number before its digits are counted: 99.4 becomes 99 and
    // leaves room for four decimals, 99.5 becomes 100 and gets three, 9999.6 becomes 10000 and
    // gets one.
    const std::pair<float, const char*> cases[] = {{99.4f, "4"}, {99.5f, "3"}, {9999.6f, "1"}, {1500.0f, "2"}};
    for (const auto& [top, decimals] : cases) {
        SCOPED_TRACE(top);
        Store_Pattern[1].y = {top, top, top};
        std::string message;
        ASSERT_TRUE(Write_Dat_Export(1, "d.dat", message));
        const std::string v = odx_test::file_lines("d.dat")[1].substr(0, 8);
        // Characters after the point are counted within the first eight-column field. Without a
        // point, find gives npos and the unsigned arithmetic wraps to the full length of 8, which
        // matches none of the cases.
        EXPECT_EQ(v.size() - v.find('.') - 1, std::size_t(decimals[0] - '0')) << v;
    }
}

TEST_F(Files_Test, XysExportSubtractsTheLineAndReadsBackWithItsSigmas) {
    std::string message;
    // The four numbers are the range, then slope and intercept of the line taken off. At x = 10.5
    // the line is 2 * 10.5 + 1 = 22, so 80 becomes 58; at 12 it is 25, so 120 becomes 95.
    ASSERT_TRUE(Write_Xys_Export(1, "out.xys", 10.5f, 12.0f, 2.0f, 1.0f, message));
    const auto lines = odx_test::file_lines("out.xys");
    // Six heading lines and the two points inside the range; the point at 10.0 is left out. The
    // one-point export at the end has 6 + 1 lines for the same reason.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "XYDATA");
    EXPECT_EQ(lines[3], "! File name: out.xys");
    EXPECT_EQ(lines[5], "! 2theta     Intensity");
    EXPECT_EQ(lines[6], "       10.5000           58.0000          9.0000");
    odx::Diffraction_Pattern back;
    odx::Load_Diffraction_Pattern("out.xys", back, "XYSIGMA");
    ASSERT_FALSE(odx::Pattern_Error_Flag) << odx::Pattern_Error_Message;
    ASSERT_EQ(back.npts, 2);
    EXPECT_NE(back.title.find("Sample CELL: 5.0 5.0 5.0 90 90 90 SPGR: F m -3 m"), std::string::npos);
    EXPECT_EQ(back.scattering_variable, "2theta");
    EXPECT_FLOAT_EQ(back.y[1], 120.0f - 25.0f);
    EXPECT_FLOAT_EQ(back.sigma[1], 121.0f);  // the reader keeps variances
    // One point when the range is one x.
    ASSERT_TRUE(Write_Xys_Export(1, "one.xys", 12.0f, 12.0f, 0.0f, 0.0f, message));
    EXPECT_EQ(odx_test::file_lines("one.xys").size(), 7u);
}

TEST_F(Files_Test, BackgroundPointsNameProfileOne) {
    bool error = false;
    std::string message;
    // With nothing picked the message is the reason for the refusal; after a good write the same
    // argument carries the file name. Callers must go by the error flag, not by whether the
    // message is empty.
    Write_Background_Points("b.bgr", error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, "No background points has been selected");
    Picked_Background.count = 2;
    Picked_Background.x[0] = 10.0f;
    Picked_Background.y[0] = 95.5f;
    Picked_Background.x[1] = 12.0f;
    Picked_Background.y[1] = 110.25f;
    Write_Background_Points("b.bgr", error, message);
    EXPECT_FALSE(error);
    EXPECT_EQ(message, "b.bgr");
    EXPECT_EQ(odx_test::file_lines("b.bgr"),
              (std::vector<std::string>{"! Data file : /data/sample.dat", "! Format    :  10  - XYSIGMA",
                                        "! Position      Background_value", "       10.00000       95.50000",
                                        "       12.00000      110.25000"}));
}

TEST_F(Files_Test, PeakFilesOfEachProgramMatchTheirFixtures) {
    const float peaks[3][3] = {{12.5f, 1000.0f, 100.0f}, {20.25f, 500.5f, 90.0f}, {33.125f, 250.25f, 80.5f}};
    Picked_Peaks.count = 3;
    for (int i = 0; i < 3; ++i) Picked_Peaks.records[i] = {peaks[i][0], peaks[i][1], peaks[i][2]};
    // Must come before Peak_File_Presets, which takes the wavelengths from the peak type at the
    // moment of the call. Parameters already fetched do not follow a later change, hence the fresh
    // calls for type 4 at the end.
    Auto_Search_Parameters.Peak_Type = 2;
    Peak_File_Parameters q = Peak_File_Presets();
    q.dicvol.lines_used = 10;
    const std::pair<const char*, const char*> formats[] = {{"FreeFormat", "aps"},  {"DicvolFormat", "dic"},
                                                           {"ItoFormat", "ito"},   {"TreorFormat", "inp"},
                                                           {"kvexaFormat", "sat"}};
    for (const auto& [format, ext] : formats) {
        SCOPED_TRACE(format);
        const std::string path = Peak_File_Default_Name(format);
        // A start value that is neither success nor the failure code -1, so the 0 checked below
        // must have been set by the call.
        int ierr = 5;
        std::string message;
        Write_Peak_File(format, q, path, "2theta", ierr, message);
        ASSERT_EQ(ierr, 0) << message;
        EXPECT_EQ(message, path);
        auto got = odx_test::file_lines(path);
        const auto expected = odx_test::file_lines((data_dir / (std::string("peaks_expected.") + ext)).string());
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // The fixture marks the line that holds the current date. Only its first 26 characters
            // are fixed, so the comparison stops there.
            if (expected[i].find("(date)") != std::string::npos) {
                EXPECT_EQ(got[i].substr(0, 26), expected[i].substr(0, 26));
                continue;
            }
            EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
        }
    }
    EXPECT_EQ(Peak_File_Default_Name("DicvolFormat"), "sample.dic");
    EXPECT_EQ(q.ito.wave, 1.540599f);
    Auto_Search_Parameters.Peak_Type = 4;
    EXPECT_EQ(Peak_File_Presets().ito.wave, 1.79278f);
    EXPECT_EQ(Peak_File_Presets().treor.wave, 1.78892f);
}

// The Kvexa dialog's title, lattice and cell presets come from the profile's title; the
// default cell and lattice stand in only where the title names none.
TEST_F(Files_Test, KvexaPresetsSplitTheProfileTitle) {
    const std::string default_cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
    // The name is the text before CELL:, the lattice all text after SPGR:, and the cell runs from
    // CELL: to SPGR: or to the end. With the markers in reverse order the cell is empty rather
    // than the default, because the title does name one. Blanks next to the markers are kept and
    // count in the comparison.
    const struct {
        const char* title;
        const char* name;
        std::string lattice, cell;
    } cases[] = {
        {"Garnet CELL: 11.9 11.9 11.9 90 90 90 SPGR: I a -3 d", "Garnet ", " I a -3 d", " 11.9 11.9 11.9 90 90 90 "},
        {"Garnet SPGR: I a -3 d CELL: 11.9 11.9 11.9 90 90 90", "Garnet SPGR: I a -3 d ",
         " I a -3 d CELL: 11.9 11.9 11.9 90 90 90", ""},
        {"Garnet CELL: 11.9 11.9 11.9 90 90 90", "Garnet ", " P", " 11.9 11.9 11.9 90 90 90"},
        {"Garnet SPGR: P 1", "Garnet SPGR: P 1", " P 1", default_cell},
        {"Garnet", "Garnet", " P", default_cell},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Store_Pattern[1].title = c.title;
        const Peak_File_Parameters q = Peak_File_Presets();
        EXPECT_EQ(q.kvexa.title, c.name);
        EXPECT_EQ(q.kvexa.lattice, c.lattice);
        EXPECT_EQ(q.kvexa.cell, c.cell);
    }
}

TEST_F(Files_Test, PeakFileFailuresAndProgramVariants) {
    Peak_File_Parameters q = Peak_File_Presets();
    int ierr = 0;
    std::string message;
    Write_Peak_File("FreeFormat", q, "p.aps", "2theta", ierr, message);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(message, "No peaks has been selected");
    // With a peak in the table the calls get past the refusal of an empty one, so the unknown
    // format and the unwritable path can show their own messages.
    Picked_Peaks.count = 1;
    Picked_Peaks.records[0] = {1.5f, 2.0f, 3.0f};
    Write_Peak_File("OtherFormat", q, "p.aps", "2theta", ierr, message);
    EXPECT_EQ(message, "File format unknow!");
    Write_Peak_File("kvexaFormat", q, "/no/such/dir/k.sat", "2theta", ierr, message);
    EXPECT_EQ(message, "Unable to write Satellites data file!");
    // ITO15 without a wavelength; TREOR90 without MONO and MERIT, cell edge 0 as 20.
    q.ito.wave = 0.0f;
    // The cut falls in the two blanks after the 28 characters of the first part, so the line read
    // back ends at "chars".
    q.ito.title = "A title of twenty-nine chars  and more";
    Write_Peak_File("ItoFormat", q, "a.ito", "2theta", ierr, message);
    EXPECT_EQ(odx_test::file_lines("a.ito")[0], "A title of twenty-nine chars");
    EXPECT_EQ(odx_test::file_lines("a.ito")[1], "9");
    q.treor.beta_max = 0.0f;
    q.treor.merit = 0.0f;
    q.treor.cem = 0.0f;
    Write_Peak_File("TreorFormat", q, "a.inp", "2theta", ierr, message);
    const auto treor = odx_test::file_lines("a.inp");
    // Counted from the end, so that the number of peak lines written before the parameters does
    // not matter.
    EXPECT_EQ(treor[treor.size() - 2], "  CEM=  20.,");
    EXPECT_EQ(treor[treor.size() - 4], "  WAVE= 1.54060,");
    // Kvexa: the list keyword follows the x-space; "Energy" gives none.
    Write_Peak_File("kvexaFormat", q, "k.sat", "Energy", ierr, message);
    const auto k = odx_test::file_lines("k.sat");
    // The single peak is the last line and the column heading stands right above it.
    EXPECT_EQ(k[k.size() - 2], "! peak_position  peak_intensity  peak_background");
    Write_Peak_File("kvexaFormat", q, "k.sat", "d-space", ierr, message);
    EXPECT_EQ(odx_test::file_lines("k.sat")[11], "D_LIST      1");
}

TEST_F(Files_Test, IndexingProgramsRunFromThePathOrFailWithAMessage) {
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    write_text((bin / "dicvol06").string(), "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/ran.txt\"\n");
    fs::permissions(bin / "dicvol06", fs::perms::owner_all);
    // Copied into a string at once, because the pointer from getenv may no longer be valid after
    // setenv.
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder goes in front so that the script wins over an installed program, and the old
    // entries stay because the script itself calls dirname.
    setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    std::string message;
    const bool ran = Run_Indexing_Program("DicvolFormat", "sample; rm -rf x.dic", message);
    // Expects a machine without TREOR90, since the old PATH entries are searched too. This call
    // comes second, so the message checked at the end is its own.
    const bool missing = Run_Indexing_Program("TreorFormat", "sample.inp", message);
    // Restored before the first check, so that a failing one cannot leave the changed PATH to
    // later tests.
    setenv("PATH", old_path.c_str(), 1);
    EXPECT_TRUE(ran);
    // The file name reaches the program as one argument, not through a shell.
    EXPECT_EQ(odx_test::file_lines((bin / "ran.txt").string()), (std::vector<std::string>{"sample; rm -rf x.dic"}));
    EXPECT_FALSE(missing);
    EXPECT_EQ(message, "The program TREOR90 was not found on the PATH");
}

TEST_F(Files_Test, Ito15RunsOnACopyNamedItoInpAndTheChosenFileIsLeftAsItIs) {
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    // The fake program records its argument and then overwrites that file.
    write_text((bin / "ito15").string(), "#!/bin/sh\necho \"$1\" > ran.txt\necho changed > \"$1\"\n");
    fs::permissions(bin / "ito15", fs::perms::owner_all);
    write_text("my peaks.ito", "chosen\n");
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    std::string message;
    const bool ran = Run_Indexing_Program("ItoFormat", "my peaks.ito", message);
    setenv("PATH", old_path.c_str(), 1);
    ASSERT_TRUE(ran) << message;
    // The argument is the fixed name of the copy, and ran.txt is found by a relative name, so the
    // program ran in the current folder. Reading it right away also requires that the call waits
    // for the program to end.
    EXPECT_EQ(odx_test::file_lines("ran.txt"), (std::vector<std::string>{"ito_inp.dat"}));
    EXPECT_EQ(odx_test::file_lines("my peaks.ito"), (std::vector<std::string>{"chosen"}));
}

TEST_F(Files_Test, PikReaderEdgesAndMessages) {
    // The word Ang_init in the second line makes the reader take the file as the
    // constant-wavelength kind.
    const std::string head =
        "Title line\n! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent\n";
    struct Case {
        std::string body;
        const char* message;
    };
    // The first body has eleven numbers where twelve are needed. The second asks for 121
    // background points in its third number, which is over the limit. The third has a letter in
    // place of the number after the ratio.
    const Case cases[] = {
        {"  10.0 20.0 2 1 30 0 0 0 0 50 0\n", " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! "},
        {"  10.0 20.0 121 1 30 0 0 0 0 50 0 0\n 1.54 1.54\n", " => Error: too many background parameters ! "},
        {"  10.0 20.0 2 1 30 0 0 0 0 50 0 0\n 1.54 1.54\n 0.5 x\n",
         " => Error at reading Ka2/Ka1 ratio: 0.5 x"},
    };
    for (const Case& c : cases) {
        write_text("bad.pik", head + c.body);
        shown.clear();
        bool error = false;
        Read_Pik_File("bad.pik", error);
        EXPECT_TRUE(error);
        // Exactly one message: reading ends at the first failure instead of reporting what follows
        // from it.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], c.message);
    }
    bool error = false;
    Read_Pik_File("none.pik", error);
    EXPECT_EQ(shown.back(), "ERROR opening the file: none.pik");
    // Comments anywhere but after the title; Corr 0 read as 50; the range widened to the
    // background points; a header without Ang_init is the time-of-flight kind.
    write_text("ok.pik", head +
                             "  ! comment\n 10.0 20.0 2 1 30 0 0 0 0 0 1 0\n! c\n 1.54 1.544\n 0.5 0\n 0.01 1\n 0 0\n"
                             " 0.1 1\n 0.2 1\n 0.3 1\n 0 0\n 0.5 1\n 0.001 0\n"
                             " 9.5 100 1\n 20.5 90 0\n 15.0 1000 0.1 0.0 1 1 0 0\n");
    error = false;
    Read_Pik_File("ok.pik", error);
    ASSERT_FALSE(error) << (shown.empty() ? "" : shown.back());
    EXPECT_TRUE(Pik_File_Is_Cw);
    // Corr is the tenth number of the line and Constr the eleventh, here 0 and 1. The values are
    // taken by position, not matched to the column titles, of which there are thirteen for twelve
    // numbers.
    EXPECT_EQ(Peak_Fit_Setup.Corr, 50);
    EXPECT_TRUE(Peak_Fit_Setup.Constr);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.x_init, 9.5f);
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.x_fin, 20.5f);
    EXPECT_EQ(Picked_Peaks.count, 1);
    EXPECT_EQ(Fit_Peaks[0].use, 1);
    EXPECT_FLOAT_EQ(Fit_Peaks[0].width_shift, 0.1f);
    write_text("tof.pik", "T\n! TOF_init\n 1000 2000 2 0 30 0 0 0 0 50 0 0\n 5000\n 0.1 1\n 0.2 1\n 1 0\n 2 0\n"
                          " 3 0\n 0 0\n 1000 5 1\n 2000 6 1\n");
    Read_Pik_File("tof.pik", error);
    EXPECT_FALSE(error);
    // A label running beyond the 150 columns read is no number: the line reads.
    write_text("tof.pik", "T\n! TOF_init\n 1000 2000 2 0 30 0 0 0 0 50 0 0\n 5000 " + std::string(150, 'x') +
                              "\n 0.1 1\n 0.2 1\n 1 0\n 2 0\n 3 0\n 0 0\n 1000 5 1\n 2000 6 1\n");
    Read_Pik_File("tof.pik", error);
    EXPECT_FALSE(error);
    EXPECT_FALSE(Pik_File_Is_Cw);
    // The long label starts in column 7, so the 5000 before it lies well inside the columns read
    // and is still taken.
    EXPECT_FLOAT_EQ(Peak_Fit_Setup.d_to_tof, 5000.0f);
}

TEST_F(Files_Test, CwSetUpRebuildsTheBackgroundAndNamesTheUsedPeaks) {
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    s.x_init = 10.0f;
    s.y_init = 50.0f;
    s.x_fin = 40.0f;
    s.y_fin = 30.0f;
    s.lambda1 = s.lambda2 = 1.5406f;
    Picked_Background.count = 2;
    Picked_Peaks.count = 7;
    // Peaks stand at 12, 15, ... 30 with backgrounds 40 to 46, so a position or background found
    // in the rebuilt table tells which pick it came from. The second peak is switched off to show
    // that the numbering skips it.
    for (int i = 0; i < 7; ++i) {
        Picked_Peaks.records[i] = {12.0f + 3.0f * i, 500.0f, 40.0f + i};
        Fit_Peaks[i].position = 12.0f + 3.0f * i;
        Fit_Peaks[i].intensity = 100.0f;
        Fit_Peaks[i].width_shift = 0.1f;
        Fit_Peaks[i].use = i == 1 ? 0 : 1;
    }
    bool error = false;
    Setup_Cw_Fit_Parameters(error);
    ASSERT_FALSE(error);
    // Two points become five: the two line ends and the picks with index 0, 2 and 4. Hence x[1] =
    // 12, y[2] = 42 and x[3] = 24.
    EXPECT_EQ(s.Nbac, 5);
    EXPECT_EQ(Picked_Background.count, 5);
    EXPECT_FLOAT_EQ(Picked_Background.x[1], 12.0f);
    EXPECT_FLOAT_EQ(Picked_Background.x[3], 24.0f);
    EXPECT_FLOAT_EQ(Picked_Background.y[2], 42.0f);
    EXPECT_EQ(s.Jobt, 0);
    EXPECT_EQ(Fit_State.name[9], "background_1");
    // The parameter list has nine common entries, then the background, then four for each used
    // peak. The sixth used peak starts at 9 + 5 + 4 * 5 = 34, and its name counts used peaks, not
    // table rows.
    EXPECT_EQ(Fit_State.name[9 + 5 + 4 * 5], "Bragg_Pos_6");  // six used peaks of seven
    // The fit works with an integrated intensity: height 100 times width 0.1 times the shape
    // constant gives about 16.06.
    EXPECT_FLOAT_EQ(Fit_State.value[9 + 5 + 1], 100.0f * 1.6064467f * 0.1f);
    Picked_Background.count = 0;
    Setup_Cw_Fit_Parameters(error);
    EXPECT_TRUE(error);
    EXPECT_EQ(shown.back(), "ERROR: The background line is not yet selected!");
}

TEST_F(Files_Test, TofSetUpTurnsTheAutomaticWidthsIntoSigOne) {
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    s.x_init = 1000.0f;
    s.x_fin = 2000.0f;
    Picked_Background.count = 2;
    Picked_Peaks.count = 2;
    Fit_Peaks[0] = {1200.0f, 10.0f};
    Fit_Peaks[0].width_shift = 2.0f;
    Fit_Peaks[1] = {1700.0f, 10.0f};
    Fit_Peaks[1].width_shift = 4.0f;
    Fit_Peaks[0].use = Fit_Peaks[1].use = 1;
    // Marks the widths as coming from the automatic search. The set-up converts them and clears
    // the flag, so it is expected false at the end.
    Auto_Search_Done = true;
    int status = 5;
    Setup_Tof_Fit_Parameters(status);
    ASSERT_EQ(status, 0);
    const float w = 10000.0f / (1000.0f * 2.35482f);
    // The mean of the two widths, (2 + 4) / 2 = 3, times w squared, about 18.03, gives about 54.1
    // as one common starting value, which is also switched to refined.
    EXPECT_FLOAT_EQ(Fit_State.value[3], w * w * 6.0f / 2.0f);
    EXPECT_EQ(Fit_State.refine_code[3], 1);
    EXPECT_FLOAT_EQ(s.d_to_tof, 5000.0f);
    EXPECT_FLOAT_EQ(Fit_State.value[0], 0.7f);
    EXPECT_FLOAT_EQ(Fit_State.value[1], 0.3f);
    // The background line of two points became three: the line ends and pick 1.
    ASSERT_EQ(s.Nbac, 3);
    // Here six common entries and three background points come first, and each peak takes six
    // entries. This is the third entry of the first peak, 0 now that the widths have gone into the
    // common value.
    EXPECT_EQ(Fit_State.value[6 + 3 + 2], 0.0f);
    EXPECT_EQ(Fit_State.name[6 + 3 + 6], "TOF___Pos_2");
    EXPECT_FALSE(Auto_Search_Done);
}

TEST_F(Files_Test, ResolutionFileKeywordsAndKindEightRows) {
    write_text("inst.irf", "Instrument ireso 1\n! comment\nJOBT xr\nWAVE 1.5406 1.5444 0.5\nasym 0.02 0.01\n"
                           "GEOM SYNC 0.9\n  0.01 -0.02 0.03 0.0 0.004 0.0\n");
    int status = 5;
    // Given without its extension, the name still finds inst.irf; the next file is named in full
    // and is found as well.
    Read_Irf_File("inst", status);
    ASSERT_EQ(status, 0);
    const auto& r = Irf_Resolution;
    EXPECT_EQ(r.ireso, 1);
    EXPECT_EQ(r.job, 1);
    EXPECT_EQ(r.given[irf_wave], 1);
    EXPECT_FLOAT_EQ(r.wave[1], 1.5444f);
    EXPECT_EQ(r.given[irf_asym], 1);
    EXPECT_FLOAT_EQ(r.asym[0], 0.02f);
    EXPECT_EQ(r.geometry, 3);
    EXPECT_FLOAT_EQ(r.geom_value, 0.9f);
    EXPECT_EQ(r.nsix, 1);
    EXPECT_FLOAT_EQ(r.six[0][4], 0.004f);
    // The rows Kelpaz writes: a count line and five-number rows.
    write_text("k_pf.irf", "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L\n"
                           "       2    <<<< Include number of points in the following list\n"
                           "    25.300000     0.070000     0.020000    0.000000    0.000000\n");
    Read_Irf_File("k_pf.irf", status);
    EXPECT_EQ(status, 0);
    // The number comes from the count line, not from counting rows: a single row follows it here.
    EXPECT_EQ(Irf_Resolution.npoints, 2);
    Read_Irf_File("none.irf", status);
    EXPECT_EQ(status, 1);
    // The message adds .irf to the name as passed, even when the name already ends in it.
    EXPECT_EQ(shown.back(), "Error when openning the IRF File: none.irf.irf");
    // The TCH relations invert a pseudo-Voigt's width and mixing.
    Tch_Eta_Target = 0.5f;
    EXPECT_NEAR(Tch_Eta_Residual(0.4221f), 0.0f, 1e-3f);
}

}  // namespace
