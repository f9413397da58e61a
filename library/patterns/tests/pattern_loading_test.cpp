/*
 * Runs Load_Diffraction_Pattern on small files written to the working folder and checks what a
 * load leaves in the pattern and in the shared Pattern_Error_Flag and Pattern_Error_Message. The
 * mode word selects a numbered row that supplies kind, axis names and instrument_text, while the
 * file extension can overrule that row or decide which reader runs. Since the error state is
 * shared, it has to be checked before the next load. Several tests load repeatedly into one
 * pattern, so a value left over from an earlier load would make them fail.
 */
#include "patterns/pattern_loading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "pattern_test_support.h"
#include "patterns/pattern_readers.h"

using namespace odx;
using pattern_test::write_file;

namespace {

// Each data row holds x, intensity and a deviation of 2.0, which loads as a variance of 4. With n
// = 3 the rows have x = 10, 11, 12 and intensities 4, 8, 12.
std::string xy_file(int n) {
    std::ostringstream s;
    s << "XYDATA\nTITLE t\nCOND: c\nFILE: f\nTEMP 1\nINTER 1.0 1.0 0 0.0\n";
    for (int i = 0; i < n; ++i) s << 10 + i << " " << 4.0 * (i + 1) << " 2.0\n";
    return s.str();
}

}  // namespace

TEST(PatternLoading, MissingFileAndDirectoryAreReported) {
    Diffraction_Pattern p;
    p.title = "kept";
    // The trailing blanks do not count as part of the name, so the message shows it trimmed. A
    // missing file leaves the pattern untouched, which is why the title set beforehand survives.
    Load_Diffraction_Pattern("no_such_file.dat  ", p, "XYSIGMA");
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message, " The file no_such_file.dat doesn't exist");
    EXPECT_EQ(p.title, "kept");
    // A path that exists but is a directory is answered like a missing file.
    std::filesystem::create_directory("folder.dat");
    Load_Diffraction_Pattern("folder.dat", p);
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message, " The file folder.dat doesn't exist");
    // The message keeps its first 150 characters.
    const std::string far = std::string(200, 'f') + "/run.dat";
    // The words before the name take 10 characters, so 140 of the 200 letters fit; "/run.dat" and
    // the closing words are cut off.
    Load_Diffraction_Pattern(far, p, "XYSIGMA");
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message, (" The file " + far).substr(0, 150));
}

TEST(PatternLoading, ModeWordsSelectTheirRowAndKeepTheModeAsGiven) {
    write_file("run.xy", xy_file(3));
    struct Case {
        const char* mode;
        const char* instrument;
    };
    // The mode is matched without regard to case, but instrument_text keeps the caller's spelling,
    // less trailing blanks, behind the row number 10.
    for (const Case& c : {Case{"xysigma", " 10  - xysigma"}, Case{"XYSIGMA", " 10  - XYSIGMA"},
                          Case{"XySigma   ", " 10  - XySigma"}}) {
        Diffraction_Pattern p;
        Load_Diffraction_Pattern("run.xy", p, c.mode);
        ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
        EXPECT_EQ(p.instrument_text, c.instrument);
        EXPECT_EQ(p.kind, "unknown");
        EXPECT_EQ(p.scattering_variable, "2theta");
        EXPECT_EQ(p.npts, 3);
    }
}

TEST(PatternLoading, WantSigmaTurnsVariancesIntoDeviations) {
    write_file("run.xy", xy_file(3));
    Diffraction_Pattern p;
    Load_Diffraction_Pattern("run.xy", p, "XYSIGMA", nullptr, true);
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_FLOAT_EQ(p.sigma[0], 2.0f);  // variance 4
    EXPECT_FALSE(p.sigma_is_variance);
    // Loading again with the default arguments must give the variance once more, not the deviation
    // left by the first load.
    Load_Diffraction_Pattern("run.xy", p, "XYSIGMA");
    EXPECT_FLOAT_EQ(p.sigma[0], 4.0f);
}

TEST(PatternLoading, NameIsSplitAtTheLastSeparator) {
    // On a POSIX system the backslashes are ordinary characters, so this makes one oddly named
    // file and needs no directory. The loader still splits the name there, because it works on the
    // text.
    write_file("C:\\data\\run.gr", "#L r(A)\n1 2 0 0.1\n2 3 0 0.1\n");
    Diffraction_Pattern p;
    Load_Diffraction_Pattern("C:\\data\\run.gr", p, "XYSIGMA");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.file_name, "run.gr");
    EXPECT_EQ(p.file_path, "C:\\data\\");
    EXPECT_EQ(p.scattering_variable, "Distance");  // read as G(r)
    EXPECT_TRUE(p.instrument_text.empty());
    EXPECT_TRUE(p.kind.empty());

    std::filesystem::create_directory("sub");
    write_file("sub/run.GR", "#L r(A)\n1 2 0 0.1\n2 3 0 0.1\n");
    // The pattern still says "Distance" from the load before, so the check below also needs this
    // load to replace it.
    Load_Diffraction_Pattern("sub/run.GR", p, "XYSIGMA");
    EXPECT_EQ(p.file_name, "run.GR");
    EXPECT_EQ(p.file_path, "sub/");
    EXPECT_NE(p.scattering_variable, "Distance");  // ".GR" is not the G(r) extension

    write_file("plain.grid", "#L r(A)\n1 2 0 0.1\n2 3 0 0.1\n");
    // An extension that merely begins with ".gr" is read as G(r) too. A name without a separator
    // gets "./" as its path.
    Load_Diffraction_Pattern("plain.grid", p, "XYSIGMA");
    EXPECT_EQ(p.scattering_variable, "Distance");
    EXPECT_EQ(p.file_path, "./");
}

TEST(PatternLoading, PanalyticalModeWithoutAKnownExtensionReadsNothing) {
    write_file("scan.txt", "nothing\n");
    Diffraction_Pattern p;
    // This mode chooses its reader by extension. With none that fits, the load succeeds with zero
    // points, yet the settings of row 13 are filled in.
    Load_Diffraction_Pattern("scan.txt", p, "PANALYTICAL");
    EXPECT_FALSE(Pattern_Error_Flag);
    EXPECT_EQ(p.npts, 0);
    EXPECT_EQ(p.kind, "xrays_cw");
    EXPECT_EQ(p.x_legend, "2theta(degrees)");
    EXPECT_EQ(p.instrument_text, " 13  - PANALYTICAL");

    // The extension is the file's own: a dot in a directory name selects no reader.
    std::filesystem::create_directories("runs.xrdml");
    write_file("runs.xrdml/scan", "nothing\n");
    Diffraction_Pattern q;
    Load_Diffraction_Pattern("runs.xrdml/scan", q, "PANALYTICAL");
    EXPECT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(q.npts, 0);
    EXPECT_EQ(q.kind, "xrays_cw");
}

TEST(PatternLoading, OtherReadersKeepTheirMessageAndTheRowSettings) {
    write_file("bad.pwa", "title only\n");
    Diffraction_Pattern p;
    Load_Diffraction_Pattern("bad.pwa", p, "pwa");
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, check your instr parameter!");
    EXPECT_EQ(p.instrument_text, "  6  - pwa");
    EXPECT_EQ(p.kind, "neutrons_cw");
    // The mode is wanted in instrument_text even when reading fails, so each failing load must
    // overwrite the text of the one before.
    Load_Diffraction_Pattern("bad.pwa", p, "PWAOLD");
    EXPECT_EQ(p.instrument_text, "  1  - PWAOLD");
    Load_Diffraction_Pattern("bad.pwa", p, "TIMEVARIABLE2");
    EXPECT_EQ(p.instrument_text, " 11  - TIMEVARIABLE2");
    // The file was closed every time: no unit stays connected.
    EXPECT_FALSE(rt::is_open(1));
}

TEST(PatternLoading, FreeFormatLegendFollowsTheLastAbscissa) {
    // The free-format row names the axis after the last abscissa: above 180 it is time of flight.
    struct Case {
        const char* header;
        const char* x_legend;
        const char* variable;
    };
    // Both ranges give (last - first) / step + 1 = 11 points, as many as the values written below.
    // The first ends at exactly 180, which is not yet time of flight; the second starts below 180
    // and only its end, 180.5, lies above.
    const Case cases[] = {
        {"170.0 1.0 180.0 sample", "2theta(degrees)", "2theta"},
        {"170.5 1.0 180.5 sample", "TOF(micro-seconds)", "TOF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        write_file("free.dat", std::string(c.header) + "\n1 2 3 4 5 6 7 8 9 10 11\n");
        Diffraction_Pattern p;
        Load_Diffraction_Pattern("free.dat", p);  // no mode: the free format
        ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
        EXPECT_EQ(p.npts, 11);
        EXPECT_EQ(p.x_legend, c.x_legend);
        EXPECT_EQ(p.scattering_variable, c.variable);
        EXPECT_EQ(p.y_legend, "Intensity (arb. units)");
        EXPECT_EQ(p.kind, "unknown");
        EXPECT_EQ(p.instrument_text, "  0  - Free format");
        EXPECT_TRUE(p.constant_step);
        // An unknown mode takes the same row, and the mode is not recorded.
        Diffraction_Pattern q;
        Load_Diffraction_Pattern("free.dat", q, "NOSUCHFORMAT");
        ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
        EXPECT_EQ(q.instrument_text, "  0  - Free format");
        EXPECT_EQ(q.x_legend, c.x_legend);
    }
}
