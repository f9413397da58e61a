// Plot files of the reflection tools, written by the built calculator: F2 against
// sin(theta)/lambda of a file as read, against d, sin(theta)/lambda or theta of a sorted or
// shell file, and observed against calculated F2 of a refinement's .fcf file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

using lines = std::vector<std::string>;

// Three reflections of a 10 A cubic cell: d = 10, 3.33, 5 A.
const std::string small_hkl = "   1   0   0  100.00   10.00\n   3   0   0   20.00    2.00\n   2   0   0   50.00    5.00\n";
// With a = 10 and wavelength 1, sin(theta) equals sin(theta)/lambda, which is h/20 for an h 0 0
// reflection: 0.05, 0.15 and 0.10 for the list above.
const std::string cubic = "CELL 10 10 10 90 90 90\nWAVE 1.0\n";

// The text must not be longer than the width: the subtraction is unsigned and would wrap round to
// a huge count of blanks.
std::string padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

// Builds the 16 lines that precede the points, so the first point of a plot file has index 16.
// x_range is a whole line, label included, because the observed against calculated plot labels
// that line YMIN YMAX; y_range is only the two numbers. The number of points is laid out for a
// single digit.
lines header(const std::string& main, const std::string& x, const std::string& y, const std::string& x_range,
             const std::string& y_range, const std::string& title, int n) {
    return {"# .ZGF (Zentrel Graphics file) created by TAVREX:",
            "#",
            "# MAIN LEGEND TEXT: " + main,
            "# X LEGEND TEXT   : " + x,
            "# Y LEGEND TEXT   : " + y,
            x_range,
            "#   YMIN YMAX     : " + y_range,
            "# NUMBER OF PATTERNS: 1",
            "#" + std::string(70, '-'),
            "# >>>>>>>> PATTERN #: 1",
            "#             TITLE : " + title,
            "#  NUMBER OF POINTS : " + std::string(7, ' ') + std::to_string(n),
            "#            MARKER : 4",
            "#              SIZE : 1.5",
            "#             STYLE : 0",
            "#   DATA: X Y COMM"};
}

// Takes the header by value, so the caller's lines stay as they were, and closes the list with the
// end mark. Comparing the result with a whole file also catches missing, extra or reordered lines.
lines with_points(lines file, const lines& points) {
    file.insert(file.end(), points.begin(), points.end());
    file.push_back("# END OF FILE");
    return file;
}

bool exists(const std::string& name) { return std::filesystem::exists(name); }

TEST(ReflectionPlots, SortByDPlotsTheSortedListAndFilePlotTheListAsRead) {
    write_file("s.hkl", small_hkl);
    // One run makes both plots, and "0 0" answers what SORT asks for. The expected upper X limit
    // is the next tenth above the largest abscissa: 0.15 gives 0.20 and d = 10 gives 10.10. The Y
    // limits are the smallest and largest F2 themselves, 20 and 100.
    auto r = run_keywords(cubic + "FILE s.hkl NO_STAT PLOT\nSORT d PLOT\n", "0 0\n");
    // As read: the labels are the reflections' 42-character texts with their F2.
    EXPECT_EQ(odx_test::file_lines("F2_versus_sintheta_lambda.zgf"),
              with_points(header("F2 = f(sinTheta/lambda)", "sin(Theta)/lambda (A-1)", "F2",
                                 "#   XMIN XMAX     :    0.00   0.20", "        20.00000       100.00000",
                                 "F2_=_f(sinTheta/lambda)", 3),
                          {"  0.050000       100.00000     " + padded("(   1   0   0)   F2=       100.00000", 42),
                           "  0.150000        20.00000     " + padded("(   3   0   0)   F2=        20.00000", 42),
                           "  0.100000        50.00000     " + padded("(   2   0   0)   F2=        50.00000", 42)}));
    // Sorted: increasing d, each point labelled by its indices in a 64-character text.
    EXPECT_EQ(odx_test::file_lines("F2_versus_d_hkl.zgf"),
              with_points(header("F2 = f(d_hkl)", "d_hkl(A)", "F2", "#   XMIN XMAX     :    0.00  10.10",
                                 "        20.00000       100.00000", "F2_=_f(d_hkl)", 3),
                          {"  3.333333        20.00000     " + padded("(   3   0   0)", 64),
                           "  5.000000        50.00000     " + padded("(   2   0   0)", 64),
                           " 10.000000       100.00000     " + padded("(   1   0   0)", 64)}));
    // Without the plotting program each plot says so.
    EXPECT_EQ(count_prefix(r.log, " Warning: Zentrel is not installed"), 2);
}

TEST(ReflectionPlots, ShellPlotHoldsOnlyTheKeptReflections) {
    write_file("s.hkl", small_hkl);
    // Theta is asin(h/20) here: 2.87 degrees for 1 0 0, 5.74 for 2 0 0 and 8.63 for 3 0 0. The
    // shell from 2 to 6 thus drops only 3 0 0, and the Y range must start at 50, the smallest F2
    // kept, rather than at the 20 of the dropped reflection.
    auto r = run_keywords(cubic + "FILE s.hkl NO_STAT\nSHELL THETA 2 6 PLOT\n");
    EXPECT_GE(find_line(r.log, "     . number of reflections          :        2"), 0);
    EXPECT_EQ(odx_test::file_lines("F2_versus_Theta.zgf"),
              with_points(header("F2 = f(Theta)", "Theta(deg)", "F2", "#   XMIN XMAX     :    0.00   5.80",
                                 "        50.00000       100.00000", "F2_=_f(Theta)", 2),
                          {"  2.865984       100.00000     " + padded("(   1   0   0)", 64),
                           "  5.739171        50.00000     " + padded("(   2   0   0)", 64)}));
}

TEST(ReflectionPlots, NoPlotFileWithoutThePlotOption) {
    struct plot_case {
        std::string keywords;
        std::string input;
    };
    // Each case pairs the keywords with the answers fed to the program's input.
    const std::vector<plot_case> cases = {
        {cubic + "FILE s.hkl NO_STAT\nSORT stl\n", "0 0\n"},
        {cubic + "FILE s.hkl NO_STAT\nSHELL d 1 20\n", ""},
        // The plot of the file as read needs the cell.
        {"FILE s.hkl NO_STAT PLOT\n", ""},
        // Intensity sorts have no plot.
        {cubic + "FILE s.hkl NO_STAT\nSORT int PLOT\n", "0 0\n0 0\n"},
    };
    for (const auto& c : cases) {
        // The tests write to the same working folder, so a plot left by an earlier test or case
        // would make the checks below fail. Plot files are removed before each run.
        for (const auto& e : std::filesystem::directory_iterator("."))
            if (e.path().extension() == ".zgf") std::filesystem::remove(e.path());
        write_file("s.hkl", small_hkl);
        auto r = run_keywords(c.keywords, c.input);
        for (const char* f : {"F2_versus_sintheta_lambda.zgf", "F2_versus_d_hkl.zgf", "F2_versus_Theta.zgf"})
            EXPECT_FALSE(exists(f)) << c.keywords << f;
        EXPECT_EQ(count_prefix(r.log, " Warning: Zentrel is not installed"), 0) << c.keywords;
        // The closing message shows that the run got to its end, so a plot is not absent merely
        // because the program stopped early.
        EXPECT_GE(find_prefix(r.log, "   All TAVREX results are stored"), 0) << c.keywords;
    }
}

// Part of a refinement's .fcf file: the cell items, then the loop of reflections.
const std::string small_fcf =
    "data_1a\n"
    "_cell_length_a    15.8489\n_cell_length_b     5.5008\n_cell_length_c    23.1175\n"
    "_cell_angle_alpha  90.000\n_cell_angle_beta   96.916\n_cell_angle_gamma  90.000\n"
    "loop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n _refln_F_squared_calc\n"
    " _refln_F_squared_meas\n _refln_F_squared_sigma\n   _refln_observed_status\n"
    "   2   0   0     7169.26     7400.26     91.71 o\n"
    "   3   0   0       23.79       19.86      1.15 o\n"
    "   0   1   1       14.98       -3.00      1.47 o\n";

TEST(FcfPlots, ObservedAgainstCalculatedCarriesTwoYRangeLines) {
    write_file("s.fcf", small_fcf);
    auto r = run_keywords("FCF_FILE s.fcf PLOT\n");
    // Observed F2 is the abscissa and calculated F2 the ordinate, the reverse of their column
    // order in the .fcf file. The limits and points show single precision: 7400.26 is printed as
    // 7400.25977. A negative observed value is kept and sets the lower limit, -3.
    EXPECT_EQ(odx_test::file_lines("s_FCF.zgf"),
              with_points(header("F2c = f(F2o)", "F2_obs", "F2_calc",
                                 "#   YMIN YMAX     :         -3.00000      7400.25977", "        14.98000      7169.25977",
                                 "F2_c = f(F2_o)", 3),
                          {"     7400.25977      7169.25977     " + padded("(   2   0   0)", 64),
                           "       19.86000        23.79000     " + padded("(   3   0   0)", 64),
                           "       -3.00000        14.98000     " + padded("(   0   1   1)", 64)}));
    EXPECT_GE(find_line(r.log, " Warning: Zentrel is not installed"), 0);
}

TEST(FcfPlots, DifferenceAgainstSinThetaOverLambdaUsesTheCellOfTheFile) {
    write_file("s.fcf", small_fcf);
    // A cell given before must not leak into the sin(theta)/lambda of the file's reflections.
    auto r = run_keywords("CELL 5 5 5 90 90 90\nFCF_FILE s.fcf PLOT_STL\n");
    auto file = odx_test::file_lines("s_FCF_stl.zgf");
    // 16 header lines, 3 points and the end mark make 20. The assertion stops the test before the
    // indexing below could run past the end of a shorter file.
    ASSERT_EQ(file.size(), 20u);
    EXPECT_EQ(file[2], "# MAIN LEGEND TEXT: F2c - F2o = f(sinTheta/lambda)");
    EXPECT_EQ(file[5], "#   XMIN XMAX     :    0.00   0.10");
    // 1/(2d): d(200) = a sin(beta)/2, d(011) from b and c sin(beta).
    EXPECT_EQ(file[16], "  0.063558      -231.00000     " + padded("(   2   0   0)", 64));
    // The ordinate is calculated minus observed F2: 23.79 - 19.86 = 3.93. The abscissa is 3 / (2 a
    // sin(beta)) = 3 / (2 x 15.8489 x 0.99272) = 0.095337; the 5 A cell given before would make it
    // 0.3.
    EXPECT_EQ(file[17], "  0.095337         3.93000     " + padded("(   3   0   0)", 64));
    // This point has a smaller abscissa than the one before it, so the points follow the order of
    // the file and are not sorted. Its ordinate is 14.98 - (-3.00) = 17.98.
    EXPECT_EQ(file[18], "  0.093471        17.98000     " + padded("(   0   1   1)", 64));
    EXPECT_FALSE(exists("s_FCF.zgf"));
}

TEST(FcfPlots, FileWithoutCellIsPlottedWithTheCurrentCell) {
    // Cutting at "loop_" removes the data line and the six cell items, and leaves the reflections
    // untouched.
    std::string no_cell = small_fcf.substr(small_fcf.find("loop_"));
    write_file("n.fcf", no_cell);
    // The current cell stays (no unit cube from the file's missing items) and gives the abscissae.
    auto r = run_keywords("CELL 5 6 7 90 90 90\nFCF_FILE n.fcf PLOT_STL\nWRITE_CELL\n");
    // find_line gives a negative index when the line is absent, so this checks that the message
    // about missing cell parameters is not printed.
    EXPECT_LT(find_line(r.log, "  >> No cell parameters in the FCF file: no plot against sin(theta)/lambda !"), 0);
    auto file = odx_test::file_lines("n_FCF_stl.zgf");
    ASSERT_EQ(file.size(), 20u);
    // With a = 5 the abscissa of 2 0 0 is 2 / (2 x 5) = 0.2. A unit cube would give 1.0.
    EXPECT_EQ(file[16], "  0.200000      -231.00000     " + padded("(   2   0   0)", 64));
    EXPECT_EQ(file[17], "  0.300000         3.93000     " + padded("(   3   0   0)", 64));
    // Half of sqrt(1/36 + 1/49) = 0.109756, so b = 6 and c = 7 of the current cell are both used.
    EXPECT_EQ(file[18], "  0.109756        17.98000     " + padded("(   0   1   1)", 64));
    EXPECT_GE(find_prefix(r.log, "      R1 =     "), 0);
    // WRITE_CELL comes after FCF_FILE, so c = 7 shows that reading a file without cell items left
    // the current cell alone.
    EXPECT_GE(find_line(r.log, "                 .     c =      7.00000 A"), 0);
}

TEST(FcfPlots, FileWithoutCellAndNoCurrentCellMakesNoStlPlot) {
    std::string no_cell = small_fcf.substr(small_fcf.find("loop_"));
    write_file("n.fcf", no_cell);
    auto r = run_keywords("FCF_FILE n.fcf PLOT_STL\n");
    EXPECT_GE(find_line(r.log, "  >> No cell parameters in the FCF file: no plot against sin(theta)/lambda !"), 0);
    EXPECT_FALSE(exists("n_FCF_stl.zgf"));
    // Only the plot needs a cell: the agreement factors are still worked out from the F2 values.
    EXPECT_GE(find_prefix(r.log, "      R1 =     "), 0);
}

TEST(FcfPlots, WithoutPlotNoFileIsWritten) {
    // A quoted name keeps its blank and loses its quotes.
    write_file("a b.fcf", small_fcf);
    auto r = run_keywords("FCF_FILE \"a b.fcf\"\n");
    EXPECT_GE(find_line(r.log, "  >> FCF file name: a b.fcf"), 0);
    EXPECT_FALSE(exists("a b_FCF.zgf"));
    EXPECT_EQ(count_prefix(r.log, " Warning: Zentrel is not installed"), 0);
    EXPECT_GE(find_prefix(r.log, "      R1 =     "), 0);
}

TEST(ReflectionPlots, PlottingProgramGetsTheFileAsItsOneArgument) {
    // A stand-in plotting program that records its arguments.
    std::filesystem::create_directory("zentrel_folder");
    // Each argument goes on its own line between brackets, so a name split in two or an added
    // option would show as a further line. The script appends, which lets one file record the
    // calls of the whole run in order. It uses only shell built-ins, so it still works with the
    // reduced PATH set below.
    write_file("zentrel_folder/zentrel", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\" >> zentrel_calls.txt; done\n");
    // A file just written has no execute permission, and the script could not be started without
    // it.
    std::filesystem::permissions("zentrel_folder/zentrel", std::filesystem::perms::owner_all);
    write_file("zentrel_folder/tavrex.ini", "");
    write_file("s.hkl", small_hkl);
    write_file("s.fcf", small_fcf);
    std::string folder = std::filesystem::absolute("zentrel_folder").string();
    // The value is copied into a string, because the pointer from getenv may no longer be valid
    // once setenv changes the variable. It is read before the change and put back right after the
    // run, since the environment belongs to the whole test process.
    const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("ZENTREL", folder.c_str(), 1);
    setenv("PATH", folder.c_str(), 1);  // the program is started by its name
    auto r = run_keywords(cubic + "FILE s.hkl NO_STAT\nSHELL d 4 20 PLOT\nFCF_FILE s.fcf PLOT\n");
    setenv("PATH", old_path.c_str(), 1);
    unsetenv("ZENTREL");
    // SHELL comes before FCF_FILE in the keywords, and the calls must be recorded in that order,
    // one for each plot.
    EXPECT_EQ(odx_test::file_lines("zentrel_calls.txt"), (lines{"[F2_versus_d_hkl.zgf]", "[s_FCF.zgf]"}));
    EXPECT_EQ(count_prefix(r.log, " Warning: Zentrel is not installed"), 0);
}

TEST(ReflectionPlots, PlottingFolderWithoutSettingsFileStartsWithTheDefaults) {
    // ZENTREL names the folder of the plotting program, which holds no tavrex.ini.
    std::filesystem::create_directory("plotting");
    std::string folder = std::filesystem::absolute("plotting").string();
    setenv("ZENTREL", folder.c_str(), 1);
    // The variable is set only around this run. Left in place, it would send the later runs of
    // this process to the folder too.
    auto r = run_keywords("WAVE 1.5\n");
    unsetenv("ZENTREL");
    auto screen = odx_test::file_lines("screen.txt");
    // This message is looked for in the screen output, while the normal end of the run is checked
    // in the log: a missing settings file is reported but does not stop the program.
    EXPECT_GE(find_line(screen, "  !! " + folder + "/tavrex.ini does not exist. Default values will be used."), 0);
    EXPECT_GE(find_prefix(r.log, "   All TAVREX results are stored"), 0);
}

}  // namespace
