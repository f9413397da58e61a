// Bad intensity files given to the built korvcon program: single-crystal F^2 files,
// flipping-ratio files and raw Laue files each end the run with their message, never
// with a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class IntensityInputTest : public Fixture {
protected:
    // Exit status of korvcon on code; 128 + signal when it was killed.
    int run(const std::string& code) { return Fixture::run({code}); }
};

TEST_F(IntensityInputTest, BadSingleCrystalFilesStopWithTheirMessage) {
    struct Case {
        const char* name;
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"no format line", "title only\n", "Error reading the format item in the integrated intensity file"},
        {"no control line", "title\n(3i4,2f12.2,i4,3f8.2)\n", "Error reading the format item in the integrated intensity file"},
        // A first record that does not read leaves the list empty, after the hint on the format.
        {"records out of layout", "title\n(3i4,2f12.2,i4,3f8.2)\n0.71073  0  0  0.0  0.0  0  0  0\nabc def\n",
         "Zero reflections!!"},
        {"no records", "title\n(3i4,2f12.2,i4,3f8.2)\n0.71073  0  0  0.0  0.0  0  0  0\n", "Zero reflections!!"},
        {"flipping ratios without records", "title\n(3i4,2f8.4,i4,5f8.4)\n0.843  2  0  0.9  0.9  0  0  0\n   0   0   0\n",
         "Zero reflections!!"},
        {"flipping ratios out of layout", "title\n(3i4,2f8.4,i4,5f8.4)\n0.843  2  0  0.9  0.9  0  0  0\n 1 1 x 1.2\n",
         "Zero reflections!!"},
    };
    const std::string pcr = contents(root / "examples" / "korvcon" / "dipyridyl.pcr");
    for (const Case& c : cases) {
        write("dipyridyl.pcr", pcr);
        write("dipyridyl.int", c.file);
        EXPECT_LT(run("dipyridyl"), 128) << c.name;
        EXPECT_NE(screen_.find(c.message), std::string::npos) << c.name << "\n" << screen_;
        EXPECT_EQ(screen_.find("Normal end"), std::string::npos) << c.name;
    }
}

// Columns of a raw Laue line: h k l F2 sF2 c7 d c9 c10 lambda c12 c13.
TEST_F(IntensityInputTest, BadLaueFilesStopWithTheirMessage) {
    struct Case {
        const char* name;
        const char* file;
        const char* message = nullptr;  // nullptr: no reflection read
    };
    const Case cases[] = {
        {"title only", "Ruby set\n"},
        {"text instead of numbers", "Ruby set\n one two three\n"},
        {"too few columns", "Ruby set\n 1 0 4 120.0 3.0\n"},
        // Not below d-min (none given): a damaged line, named.
        {"zero d-spacing", "Ruby set\n 1 0 4 120.0 3.0 0 0.0 0 0.3 1.1 0 0\n",
         " Error in the Laue intensity file xray_a.dat, line 2: the d-spacing is not positive"},
        {"indices beyond the packed code", "Ruby set\n 300 0 4 120.0 3.0 0 3.48 0 0.3 1.1 0 0\n"},
        {"end line first", "Ruby set\n 0 0 0 0 0 0 0 0 0 0 0 0\n 1 0 4 120.0 3.0 0 3.48 0 0.3 1.1 0 0\n"},
    };
    const std::string pcr = contents(root / "engine" / "control_file" / "tests" / "data" / "laue_sets.pcr");
    for (const Case& c : cases) {
        write("laue.pcr", pcr);
        write("xray_a.dat", c.file);
        write("neut_b.dat", c.file);
        EXPECT_LT(run("laue"), 128) << c.name;
        if (c.message) {
            EXPECT_NE(screen_.find(c.message), std::string::npos) << c.name << "\n" << screen_;
            EXPECT_EQ(screen_.find("Normal end"), std::string::npos) << c.name;
            continue;
        }
        EXPECT_NE(screen_.find("No reflection read: Probably the format given in the INT file is wrong"), std::string::npos)
            << c.name << "\n" << screen_;
        EXPECT_NE(screen_.find("Zero reflections!!"), std::string::npos) << c.name;
    }
}

TEST_F(IntensityInputTest, LaueFileReadsUpToItsEndLine) {
    write("laue.pcr", contents(root / "engine" / "control_file" / "tests" / "data" / "laue_sets.pcr"));
    const std::string file =
        "Ruby set\n"
        "! h k l F2 sF2 c7 d c9 c10 lambda c12 c13\n"
        " 1 0 4 120.0 3.0 0 3.4797 0 0.3 1.1 0 0\n"
        " 1,1,0 80.0,2.0,0,2.379,0,0.2,1.5,0,0\n"
        " 0 0 0 0 0 0 0 0 0 0 0 0\n"
        " 1 1 3 55.0 2.0 0 2.085 0 0.3 1.1 0 0\n";
    write("xray_a.dat", file);
    write("neut_b.dat", file);
    EXPECT_LT(run("laue"), 128) << screen_;
    const std::string out = contents(dir_ / "laue.out");
    EXPECT_NE(out.find(" => Reading Laue (or monochromatic) raw intensity data:"), std::string::npos) << out;
    // Two lines of each of the two files.
    EXPECT_NE(out.find(" -> Total Number of reflections:          4"), std::string::npos) << out;
}

// Ruby (R -3 c, a = 4.758, c = 12.991): 1 1 0 (d 2.379) and 1 1 3 (d 2.085) find their
// generated reflections; 0 0 1 (absent) and 1 0 4 given a wrong d-spacing do not.
TEST_F(IntensityInputTest, LaueObservationsAreAssignedAndTheirWavelengthsCounted) {
    write("laue.pcr", contents(root / "engine" / "control_file" / "tests" / "data" / "laue_sets.pcr"));
    const std::string file =
        "Ruby set\n"
        " 1 0 4 120.0 3.0 0 3.4797 0 0.3 1.1 0 0\n"
        " 1 1 0 80.0 2.0 0 2.379 0 0.2 1.5 0 0\n"
        " 1 1 3 55.0 2.0 0 2.085 0 0.3 1.1 0 0\n"
        " 0 0 1 55.0 2.0 0 12.99 0 0.3 1.1 0 0\n";
    write("xray_a.dat", file);
    write("neut_b.dat", file);
    EXPECT_LT(run("laue"), 128) << screen_;
    EXPECT_NE(screen_.find(" => Unasigned    reflections:     4\n"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" => Asigned      reflections:     4\n"), std::string::npos) << screen_;
    // The absent 0 0 1 is excluded with its line; the sums go over the six others.
    const std::string out = contents(dir_ / "laue.out");
    EXPECT_NE(out.find(" -> Reflection: (   0   0   1) with intensity:       55.00(        2.00)  of set  2 is forbidden "
                       "(excluded)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" -> Nobserv (I>n*sigma):      6 -> Total Number of reflections:          8\n"), std::string::npos);
    EXPECT_NE(out.find(" -> SumF:        54.6 SumF2:       510.0 SumF2w:      7912.5\n"), std::string::npos);
    const std::string histogram = contents(dir_ / "exp_wavelength_histogram.dat");
    std::stringstream s(histogram);
    std::string head;
    std::getline(s, head);
    EXPECT_EQ(head, "     0.80000     0.01616     2.40000  !  Histogram of observed wavelengths");
    std::vector<int> counts;
    for (int c; s >> c;) counts.push_back(c);
    ASSERT_EQ(counts.size(), 100u);
    // 1.1 A lies above g(19) = 1.0909 and up to g(20); 1.5 A above g(44) = 1.4949.
    EXPECT_EQ(counts[18], 6);
    EXPECT_EQ(counts[43], 2);
}

}  // namespace
