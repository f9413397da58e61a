/*
 * Checks Read_Prf_File, which fills a pattern and a profile from a path and reports through ierr
 * (0 or -1) and a message. Files that the korvcon program writes from the bundled examples, and
 * one stored file, are compared with a second parser that splits on tabs and blanks. Hand-written
 * texts then cover the failure messages, the standard layouts and the other kinds of file the
 * reader accepts. The program's files are written once and shared by the tests of their suite,
 * while each hand-written test has a folder of its own.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "zentrel/profile_file_reader.h"

namespace {

using namespace zentrel;
namespace fs = std::filesystem;

const fs::path source_root = fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / "..";

// A file that cannot be opened gives no lines, so the at() calls of parse_by_tabs then throw
// instead of reading on.
std::vector<std::string> file_lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Two separators in a row give an empty field, so column numbers hold where a value is missing:
// "a", tab, tab, "b" is three fields with "b" at index 2.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> v;
    std::string w;
    std::istringstream in(s);
    while (std::getline(in, w, sep)) v.push_back(w);
    return v;
}

// Reads numbers up to the first text that is none: "1 2 x 3" gives 1 and 2. Callers index the
// result directly, so they rely on well-formed lines.
std::vector<double> words(const std::string& s) {
    std::vector<double> v;
    std::istringstream in(s);
    for (double x; in >> x;) v.push_back(x);
    return v;
}

// What a profile file holds, parsed by tabs and blanks rather than by columns.
struct Independent_Parse {
    int nphases = 0, npts = 0, units = 0;
    // glb1 is the zero shift; glb8 and glb9 weigh the cosine and sine terms for 2theta files, but
    // hold the two wavelengths in time-of-flight files.
    double lambda1 = 0, lambda2 = 0, glb1 = 0, glb8 = 0, glb9 = 0;
    // Per phase: ic is the number of reflections and nvk the number of propagation vectors.
    std::vector<int> ic, nvk;
    int nexcl = 0;
    std::vector<std::array<double, 2>> excluded;
    // True when the reflections stand on the point lines themselves (Prf=-3), false when they
    // follow the points on lines of their own (Prf=+3).
    bool combined = false;
    // Kept as float like the reader's arrays, so that values taken over without correction can be
    // compared exactly.
    std::vector<float> x, y, yc, bg;
    std::vector<double> pos;
    std::vector<int> mark;
    std::vector<std::array<int, 3>> hkl;
    std::vector<int> type;
};

// Walks the file in its written order with one running line index: global line, counts, vectors,
// excluded regions, heading, points, reflections. Each block's length comes from the counts before
// it, so a step that advances the index wrongly would misread everything after it.
Independent_Parse parse_by_tabs(const fs::path& path) {
    const auto lines = file_lines(path);
    Independent_Parse f;
    const auto g = words(lines.at(1));
    f.nphases = int(g[0]), f.npts = int(g[1]);
    f.lambda1 = g[2], f.lambda2 = g[3], f.glb1 = g[4], f.glb8 = g[5], f.glb9 = g[6];
    // The eighth value may be absent, and the units are then 0.
    f.units = g.size() > 7 ? int(g[7]) : 0;
    std::size_t at = 2;
    std::vector<double> counts;
    // There are two counts per phase and one for the excluded regions, and they may run over
    // several lines: two phases need 2 * 2 + 1 = 5 numbers.
    while (counts.size() < std::size_t(2 * f.nphases + 1)) {
        const auto w = words(lines.at(at++));
        counts.insert(counts.end(), w.begin(), w.end());
    }
    for (int j = 0; j < f.nphases; ++j) f.ic.push_back(int(counts[std::size_t(j)]));
    for (int j = 0; j < f.nphases; ++j) f.nvk.push_back(int(counts[std::size_t(f.nphases + j)]));
    f.nexcl = int(counts[std::size_t(2 * f.nphases)]);
    int nk = 0;
    for (int n : f.nvk) nk += n;
    // The vectors take one line each and are skipped here; only their number matters for finding
    // the next block.
    at += std::size_t(nk);
    for (int e = 0; e < f.nexcl; ++e) {
        const auto w = words(lines.at(at++));
        f.excluded.push_back({w[0], w[1]});
    }
    // The heading of the combined layout has a "Bragg" column that the other one lacks, which is
    // enough to tell them apart.
    f.combined = lines.at(at++).find("Bragg") != std::string::npos;
    int nrefl = 0;
    for (int n : f.ic) nrefl += n;
    // Position, tick level, "(h k l)" and the type columns of a reflection.
    auto reflection = [&](const std::vector<std::string>& c, std::size_t first, std::size_t mark) {
        f.pos.push_back(std::stod(c[first]));
        f.mark.push_back(std::stoi(c[mark]));
        std::string h = c[mark + 1];
        // With the brackets blanked, "(  1  0 -2)" reads as the three numbers 1, 0 and -2.
        for (char& ch : h)
            if (ch == '(' || ch == ')') ch = ' ';
        const auto v = words(h);
        f.hkl.push_back({int(v[0]), int(v[1]), int(v[2])});
        // The last column holds two numbers, as in "  0  1"; the first is the index of the
        // propagation vector, 0 for none.
        f.type.push_back(int(words(c[mark + 2])[0]));
    };
    for (int i = 0; i < f.npts; ++i) {
        const auto c = split(lines.at(at++), '\t');
        f.x.push_back(std::stof(c[0]));
        f.y.push_back(std::stof(c[1]));
        f.yc.push_back(std::stof(c[2]));
        // Column 3 is the difference of observed and calculated values and is passed over; the
        // background is column 4.
        f.bg.push_back(std::stof(c[4]));
        // Columns 0 to 4 belong to the point, so the position is column 5 and the tick level
        // column 6. Reflections fill the first nrefl lines, and the later lines hold a point
        // alone.
        if (f.combined && i < nrefl) reflection(c, 5, 6);
    }
    if (!f.combined)
        for (int j = 0; j < nrefl; ++j) reflection(split(lines.at(at++), '\t'), 0, 5);
    return f;
}

// The amount to subtract from a written 2theta angle, with the cosine and sine taken at half the
// angle in radians. For x = 60, glb1 = 0.1, glb8 = 0.2 and glb9 = 0.04 it is 0.1 + 0.2 * 0.866 +
// 0.04 * 0.5, about 0.293.
double shift_2theta(double x, const Independent_Parse& f) {
    const double h = x / 2.0 * M_PI / 180.0;
    return f.glb1 + f.glb8 * std::cos(h) + f.glb9 * std::sin(h);
}

// The engine's profile files of the bundled refinements, written once for the suite.
class Engine_Profile_Files : public ::testing::Test {
protected:
    // Static because the suite set-up runs before any fixture object exists.
    static inline fs::path dir;
    // Runs once before the first test of the suite. The examples are copied to a fresh folder, so
    // the runs write their results there and leave the source tree as it is.
    static void SetUpTestSuite() {
        dir = fs::current_path() / "engine_profile_files";
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(source_root / "examples" / "korvcon"))
            fs::copy_file(e.path(), dir / e.path().filename());
        // Each pair is the run's code, which also names the resulting .prf, and its data file. Two
        // runs share FAP.XRA under different codes.
        const std::pair<const char*, const char*> runs[] = {{"garnet", "garnet.raw"},
                                                            {"fap", "FAP.XRA"},
                                                            {"fap_lebail", "FAP.XRA"},
                                                            {"nac", "PG3_22048.gsa"},
                                                            {"lamno3", "LaMnO3_50k.gsas"}};
        for (const auto& [code, data] : runs) {
            // The run starts inside the folder so that relative names resolve there. Input from
            // /dev/null gives end of file to any prompt instead of waiting, and the screen text
            // goes to a file named after the code.
            const std::string command = "cd '" + dir.string() + "' && KORVANE='" + dir.string() + "' '" KORVCON_PATH "' " +
                                        code + " " + data + " < /dev/null > " + code + ".screen 2>&1";
            // The exit status is not looked at here; a run without a result shows up in the tests,
            // which name the missing .prf.
            std::system(command.c_str());
        }
    }
};

struct Prf_Case {
    const char* code;
    const char* variable;
    int phases;
};

// Compares each file twice: the reader's arrays against the independent parse, with the zero shift
// applied here by hand, and the packed reflection codes against the written indices.
TEST_F(Engine_Profile_Files, PointsRangePhasesAndReflectionsAreThoseWritten) {
    const Prf_Case cases[] = {{"garnet", "2theta", 1}, {"fap", "2theta", 1}, {"fap_lebail", "2theta", 1},
                              {"nac", "TOF", 2},       {"lamno3", "2theta", 2}};
    for (const Prf_Case& c : cases) {
        // Adds the code to each failure message, since the loop runs the same checks on five
        // files.
        SCOPED_TRACE(c.code);
        const fs::path path = dir / (std::string(c.code) + ".prf");
        ASSERT_TRUE(fs::exists(path)) << "korvcon wrote no " << path;
        const Independent_Parse f = parse_by_tabs(path);
        odx::Diffraction_Pattern p;
        Prf_Profile pr;
        // Neither 0 nor -1, so the check below passes only if the reader sets it.
        int ierr = 5;
        std::string message;
        Read_Prf_File(path.string(), p, pr, ierr, message);
        ASSERT_EQ(ierr, 0) << message;
        EXPECT_EQ(pr.file_name, std::string(c.code) + ".prf");
        EXPECT_EQ(pr.directory, dir.string());
        EXPECT_EQ(pr.kind, "PRF");
        EXPECT_EQ(p.scattering_variable, c.variable);
        EXPECT_EQ(pr.nphases, c.phases);
        ASSERT_EQ(p.npts, f.npts);
        const bool tof = p.scattering_variable == "TOF";
        // A time-of-flight file has its wavelengths in the glb8 and glb9 places of the global
        // line, other files in the lambda places.
        EXPECT_FLOAT_EQ(p.wavelengths[0], float(tof ? f.glb8 : f.lambda1));
        EXPECT_FLOAT_EQ(p.wavelengths[1], float(tof ? f.glb9 : f.lambda2));
        double worst = 0.0;
        for (int i = 0; i < f.npts; ++i) {
            const auto u = std::size_t(i);
            // Time of flight is corrected by the constant glb1 alone; 2theta loses the shift that
            // depends on the angle.
            const double expected = tof ? f.x[u] - f.glb1 : f.x[u] - shift_2theta(f.x[u], f);
            // The largest deviation is kept and checked once after the loop, so a systematic shift
            // gives one failure and not one per point.
            worst = std::max(worst, std::fabs(p.x[u] - expected));
            // Intensities and background take no correction, so both parsers must arrive at the
            // same float.
            ASSERT_EQ(p.y[u], f.y[u]) << i;
            ASSERT_EQ(p.ycalc[u], f.yc[u]) << i;
            ASSERT_EQ(p.background[u], f.bg[u]) << i;
        }
        // Time-of-flight files get ten times the tolerance, 0.02 instead of 0.002: their values
        // are large, and floats between 8192 and 16384 are already about 0.001 apart.
        EXPECT_LT(worst, 2e-3 * (tof ? 10.0 : 1.0));
        // The limits are the corrected ends of the scan, not the written ones.
        EXPECT_EQ(p.xmin, p.x.front());
        EXPECT_EQ(p.xmax, p.x.back());
        EXPECT_GT(p.ymax, 0.0f);
        EXPECT_LE(p.ymin, p.ymax);

        // Reflections: as many per phase as the counts line gives, at the written positions.
        int nrefl = 0;
        for (int n : f.ic) nrefl += n;
        ASSERT_EQ(pr.nrefl, nrefl);
        std::map<int, int> per_phase;
        // Reading a phase that has no reflections from the map yields 0, which is just what its
        // count must then be.
        for (int j = 0; j < nrefl; ++j) ++per_phase[pr.refl_phase[std::size_t(j)]];
        for (int ph = 1; ph <= c.phases; ++ph) EXPECT_EQ(per_phase[ph], f.ic[std::size_t(ph - 1)]) << "phase " << ph;
        worst = 0.0;
        for (int j = 0; j < nrefl; ++j) {
            const auto u = std::size_t(j);
            const double expected = tof ? f.pos[u] - f.glb1 : f.pos[u] - shift_2theta(f.pos[u], f);
            worst = std::max(worst, std::fabs(pr.refl_pos[u] - expected));
            // Unpacking the code checks the packing as well: indices and phase must come back as
            // written, negative indices included.
            const Unpacked_Prf_Code code = Unpack_Reflection_Code(pr.refl_code[u]);
            ASSERT_EQ(code.h, f.hkl[u][0]);
            ASSERT_EQ(code.k, f.hkl[u][1]);
            ASSERT_EQ(code.l, f.hkl[u][2]);
            ASSERT_EQ(code.phase, pr.refl_phase[u]);
            // The stored number selects a vector within the phase, counted from 1, with 0 for a
            // reflection without one.
            ASSERT_EQ(pr.refl_kvec[u], f.type[u]);
        }
        EXPECT_LT(worst, 2e-3 * (tof ? 10.0 : 1.0));
        ASSERT_EQ(pr.nexcl, f.nexcl);
        for (int e = 0; e < f.nexcl; ++e) {
            const auto u = std::size_t(e);
            const double lo = f.excluded[u][0], hi = f.excluded[u][1];
            // Region limits are corrected in the same way as the points, or a region would slide
            // against the curve it covers.
            EXPECT_NEAR(pr.excl_low[u], tof ? lo - f.glb1 : lo - shift_2theta(lo, f), 2e-3 * (tof ? 10.0 : 1.0));
            EXPECT_NEAR(pr.excl_high[u], tof ? hi - f.glb1 : hi - shift_2theta(hi, f), 2e-3 * (tof ? 10.0 : 1.0));
        }
    }
}

// In this file the second phase has one propagation vector, so its reflections on that vector
// carry it in the label, while reflections without a vector go straight from the phase to the
// wavelength.
TEST_F(Engine_Profile_Files, MagneticTicksOfLamno3CarryTheirPropagationVector) {
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    int ierr = -1;
    std::string message;
    Read_Prf_File((dir / "lamno3.prf").string(), p, pr, ierr, message);
    ASSERT_EQ(ierr, 0) << message;
    ASSERT_EQ(pr.nvk.size(), 2u);
    EXPECT_EQ(pr.nvk[0], 0);
    EXPECT_EQ(pr.nvk[1], 1);
    int with_vector = 0;
    for (int j = 0; j < pr.nrefl; ++j) {
        const auto u = std::size_t(j);
        if (pr.refl_kvec[u] == 0) {
            EXPECT_NE(pr.refl_label[u].find("  Lambda: "), std::string::npos) << pr.refl_label[u];
        } else {
            ++with_vector;
            EXPECT_EQ(pr.refl_phase[u], 2);
            // The vector itself is zero here, and the label still shows it: what decides is the
            // vector index, not the vector's value.
            EXPECT_NE(pr.refl_label[u].find(") ph: 2, nvk[ 0.0000 0.0000 0.0000]  Lambda: "), std::string::npos)
                << pr.refl_label[u];
        }
    }
    // Without this the test would also pass on a file in which no reflection had a vector.
    EXPECT_GT(with_vector, 0);
}

// Reads a stored file, so it needs no program run. The 801 points from 20 to 60 stand for 800
// steps of 0.05, and the tick positions are expected as written, without a shift.
TEST(StackfoldProfileFile, BraggTicksOfTheAverageCellAreRead) {
    const fs::path path = fs::path(TEST_DATA_DIR) / "stackfold_average_cell.prf";
    const Independent_Parse f = parse_by_tabs(path);
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    int ierr = -1;
    std::string message;
    Read_Prf_File(path.string(), p, pr, ierr, message);
    ASSERT_EQ(ierr, 0) << message;
    EXPECT_EQ(p.title, "Average cell of an AB stacking");
    EXPECT_EQ(p.scattering_variable, "2theta");
    ASSERT_EQ(p.npts, 801);
    EXPECT_EQ(p.xmin, 20.0f);
    EXPECT_EQ(p.xmax, 60.0f);
    ASSERT_EQ(pr.nrefl, 6);
    for (int j = 0; j < 6; ++j) {
        EXPECT_FLOAT_EQ(pr.refl_pos[std::size_t(j)], float(f.pos[std::size_t(j)]));
        EXPECT_EQ(pr.refl_phase[std::size_t(j)], 1);
    }
    EXPECT_EQ(pr.refl_label[0], " (  0  0  2) ph: 1  Lambda:  1");
    EXPECT_EQ(pr.refl_label[5], " (  1  0  3) ph: 1  Lambda:  1");
}

// ---- Small hand-written files ----

struct Scratch : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::current_path() / ("prf_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    std::string put(const std::string& name, const std::string& text) {
        // Binary mode keeps the line ends and control characters just as the test spells them.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    int read(const std::string& path, odx::Diffraction_Pattern& p, Prf_Profile& pr, std::string& message) {
        // Starts at a value the tests never expect, so a reader that left ierr alone would not
        // pass for success or failure.
        int ierr = 7;
        Read_Prf_File(path, p, pr, ierr, message);
        return ierr;
    }
};

using PrfFailures = Scratch;

// Each text is sound up to one step and breaks there, so the message shows how far the reader
// came. The cases follow the order of the file: first line, global line, counts, vectors, excluded
// regions, heading, points, reflections.
TEST_F(PrfFailures, EachFailureNamesItsStep) {
    // Announces one phase and three points, which matches the three lines of points below; a case
    // that adds only these therefore fails in another block.
    const std::string global = "  1      3     1.54060     1.54060     0.00000     0.00000     0.00000    0\n";
    const std::string points = "     10.0000\t   100.0\t    90.0\t    10.0\t     5.0\n"
                               "     10.1000\t   200.0\t   190.0\t    10.0\t     5.0\n"
                               "     10.2000\t   300.0\t   290.0\t    10.0\t     5.0\n";
    const std::string head46 = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
    // A count as large as 999999 is not refused by itself. With 999999 reflections and no heading
    // the error is the heading's, and only when heading and points are present does it move on to
    // the reflections.
    const std::pair<std::string, std::string> cases[] = {
        {"IGOR data\n", "ERROR: file type IGOR"},
        {"title only\n", "ERROR: Reading line 2"},
        {"t\n  1      3     1.54060\n", "Error in number of columns"},
        {"t\n  1      0     1.54060     1.54060     0.00000     0.00000     0.00000    0\n",
         "ERROR Format Special: npts <= 0"},
        {"t\n  1      3     1.5x060     1.54060     0.00000     0.00000     0.00000    0\n",
         "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ..."},
        {"t\n" + global + "     0     0\n", "Error reading: ic, nvk"},
        // Counts beyond the lines of the file fail where their lines run out.
        {"t\n  1 999999     1.54060     1.54060     0.00000     0.00000     0.00000    0\n", "Error reading: ic, nvk"},
        {"t\n  1 999999     1.54060     1.54060     0.00000     0.00000     0.00000    0\n     0     0     0\n" +
             head46 + points,
         "Error reading profile for Prf=+3"},
        {std::string("t\n  1 999999     1.54060     1.54060     0.00000     0.00000     0.00000    0\n     0     0     0\n") +
             " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK\n" + points,
         "Error reading profile for Prf=-3"},
        {"t\n" + global + "999999     0     0\n", "Error reading headings of columns"},
        {"t\n" + global + "999999     0     0\n" + head46 + points, "Error reading reflections for Prf=+3"},
        {"t\n" + global + "     0 999999     0\n", "Error reading propagation vectors"},
        {"t\n" + global + "     0     0     1\n     12.0x\n", "Error reading excluded regions"},
        {"t\n" + global + "     0     0     0\n", "Error reading headings of columns"},
        {"t\n" + global + "     0     0     0\n 2Theta\tYobs\n",
         "Error! Prf is not => Prf=+3 or Prf=-3!\rLine read:  2Theta\tYobs"},
        {"t\n" + global + "     0     0     0\n" + head46 + "     10.0000\t   1x0.0\n",
         "Error reading profile for Prf=+3"},
        {"t\n" + global + "     1     0     0\n" + head46 + points, "Error reading reflections for Prf=+3"},
    };
    for (const auto& [text, expected] : cases) {
        odx::Diffraction_Pattern p;
        Prf_Profile pr;
        std::string message;
        EXPECT_EQ(read(put("bad.prf", text), p, pr, message), -1) << expected;
        EXPECT_EQ(message, expected);
    }
    // A missing file has to replace the message, which is why the string does not start out empty.
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message = "untouched";
    EXPECT_EQ(read((dir / "missing.prf").string(), p, pr, message), -1);
    EXPECT_EQ(message, "ERROR 00: File not found");
}

// Lines cut short, fields that are no numbers and counts beyond the data are refused
// rather than read as zeros.
TEST_F(PrfFailures, DamagedLinesAndCountsAreRefused) {
    const std::string global =
        "  1      2     1.54060     1.54060     0.00000     0.00000     0.00000    0\n";
    // Has no line end, so a case can cut it short or append a reflection to it.
    const std::string point = "     10.0000\t   100.0\t    90.0\t    10.0\t     5.0";
    const std::string head46 = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
    const std::string head52 = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK\n";
    // The same text serves both layouts: as a line of its own after the points, or joined by a tab
    // to a point. Its four blank fields stand where a point line has its intensities, difference
    // and background.
    const std::string tick =
        "     10.0500\t        \t        \t        \t        \t       0\t(  1  0  0)\t  0  1";
    // Complete but for the number of peaks, which is negative.
    const std::string kpf =
        "fit\nkpft\nScattering Variable: 2Theta\nNumber of points: 2\nNumber of peaks: -1\nheader\n"
        "10.0 5.0 6.0 0 1.0\n10.1 7.0 8.0 0 1.5\n";
    const std::string sc = "single crystal\n Sin(theta)/lambda Fobs Fcalc sigma\n";
    // The two opening lines, the range line and the global line for one phase and two points. The
    // cases add the remaining blocks from the counts line on.
    const std::string anomalous =
        "anomalous\n3111\n  20.000  10.000 5.00000       1\n"
        "  1      2   1.54060   1.54060   0.00000   0.00000   0.00000\n";
    // The code is set flush right in a field of ten characters, the width the reflection codes
    // have in this kind of file.
    const std::string code =
        std::string(10 - std::to_string(Pack_Reflection_Code(1, 0, -2, 1, 1)).size(), ' ') +
        std::to_string(Pack_Reflection_Code(1, 0, -2, 1, 1));
    // The cuts fall inside a record. Thirty characters of the point keep the position and two
    // intensities but lose the difference and background; 65 characters of the reflection end
    // after its second index, at "(  1  0".
    const std::pair<std::string, std::string> cases[] = {
        {"t\n" + global + "     0     0     0\n" + head46 + point + "\n" + point.substr(0, 30) + "\n",
         "Error reading profile for Prf=+3"},
        {"t\n" + global + "     1     0     0\n" + head46 + point + "\n" + point + "\n" + tick.substr(0, 65) +
             "\n",
         "Error reading reflections for Prf=+3"},
        {"t\n" + global + "     1     0     0\n" + head52 + point + "\t" + tick.substr(0, 30) + "\n" + point +
             "\n",
         "Error reading profile for Prf=-3"},
        {"t\n" + global + "     0     1     0\n   0.50000   0.00000\n", "Error reading propagation vectors"},
        {"t\n" + global + "     0     0     1\n      10.00000\n", "Error reading excluded regions"},
        {anomalous + "    1    0\n   10.0    20.0 \n   11.0 \n", "ERROR: reading Ycalc values"},
        {anomalous + "    1    0\n   10.0    20.0 \n   11.0    21.0 \n" + code + "\n  12.3\n",
         "ERROR: loading angular positions of reflections"},
        {anomalous + "    1    0\n   10.0    20.0 \n   11.0    21.0 \n" + code +
             "\n  12.345\n       1\n   14.00\n",
         "ERROR: reading excluded regions"},
        {anomalous + "    1\n", "ERROR: reading nphases <= 8"},
        // Counts beyond what the file holds fail where their blocks run out.
        {"anomalous\n3111\n  20.000  10.000 5.00000       1\n"
         "  1 999999   1.54060   1.54060   0.00000   0.00000   0.00000\n    1\n",
         "ERROR: reading nphases <= 8"},
        {anomalous + "99999    0\n   10.0 \n", "ERROR: reading Yobs values"},
        {anomalous + "99999    0\n   10.0    20.0 \n   11.0    21.0 \n", "ERROR: loading reflection codes"},
        {anomalous + "    099999\n   10.0    20.0 \n   11.0    21.0 \n\n\n       0\n", "ERROR: reading propagation vectors"},
        {"fit\nkpft\nScattering Variable: 2Theta\nNumber of points: 999999\nNumber of peaks: 0\nheader\n"
         "10.0 5.0 6.0 0 1.0\n10.1 7.0 8.0 0 1.5\n",
         "ERROR: Reading numeric line #     3 in KPF file"},
        {kpf, "ERROR: Reading npeaks in KPF file"},
        {"fit\nkpft\nScattering Variable: 2Theta\nNumber of points: 2\nNumber of peaks: 99999\nheader\n"
         "10.0 5.0 6.0 0 1.0 10.05 0 123.46 0.123 0.5 (1 1 1)\n10.1 7.0 8.0 0 1.5 10.12 0 50.0 0.2 0.4\n",
         "ERROR: Reading npeaks in KPF file"},
        // Negative counts of phases, reflections or vectors are damage.
        {"t\n -1      2     1.54060     1.54060     0.00000     0.00000     0.00000    0\n     0\n" + head46 +
             point + "\n" + point + "\n",
         "Error reading: ic, nvk"},
        {"t\n" + global + "    -1     0     0\n" + head46 + point + "\n" + point + "\n", "Error reading: ic, nvk"},
        {"t\n" + global + "     0    -1     0\n" + head46 + point + "\n" + point + "\n", "Error reading: ic, nvk"},
        {"anomalous\n3111\n  20.000  10.000 5.00000       1\n"
         "  2      2   1.54060   1.54060   0.00000   0.00000   0.00000\n   -1    0    0    0\n"
         "   10.0    20.0 \n   11.0    21.0 \n\n\n       0\n",
         "ERROR: reading nphases <= 8"},
        {anomalous + "    0   -1\n   10.0    20.0 \n   11.0    21.0 \n\n\n       0\n", "ERROR: reading nphases <= 8"},
    };
    // A fresh pattern and profile for each case, so that nothing read from one text can hide a
    // failure in the next.
    for (const auto& [text, expected] : cases) {
        odx::Diffraction_Pattern p;
        Prf_Profile pr;
        std::string message;
        EXPECT_EQ(read(put("bad.prf", text), p, pr, message), -1) << expected;
        EXPECT_EQ(message, expected);
    }
    // The whole lines read, and a blank line of the intensities stands for a point.
    const std::pair<std::string, int> sound[] = {
        {"t\n" + global + "     1     0     0\n" + head46 + point + "\n" + point + "\n" + tick + "\n", 2},
        {"t\n" + global + "     1     0     0\n" + head52 + point + "\t" + tick + "\n" + point + "\n", 2},
        {sc + "0.10 50.0 48.0 2.0 0 1 0 0\n\n", 2},
    };
    for (const auto& [text, npts] : sound) {
        odx::Diffraction_Pattern p;
        Prf_Profile pr;
        std::string message;
        EXPECT_EQ(read(put("good.prf", text), p, pr, message), 0) << message;
        EXPECT_EQ(p.npts, npts);
    }
    // Prf=-3 reads one reflection on each point line, however many the counts announce.
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    EXPECT_EQ(read(put("many.prf", "t\n" + global + "999999     0     0\n" + head52 + point + "\t" + tick + "\n" + point +
                                       "\t" + tick + "\n"),
                   p, pr, message),
              0)
        << message;
    // The number kept is that of the reflections found, 2, not the 999999 announced. In the other
    // layout the same count is an error, because there the reader asks for one line per
    // reflection.
    EXPECT_EQ(pr.nrefl, 2);
    ASSERT_EQ(pr.refl_pos.size(), 2u);
    EXPECT_FLOAT_EQ(pr.refl_pos[1], 10.05f);
}

using PrfStandard = Scratch;

// The title is what follows "Title:", its leading blank included, and the temperature is the
// number behind "TEMP:" in that same text.
TEST_F(PrfStandard, TitleTemperatureAndAReflectionFreePhase) {
    const std::string text =
        "   Title: run 7  TEMP: 295.5 K\n"
        "  1      3     1.54060     1.54440     0.10000     0.00000     0.00000    1\n"
        "     0     0     0\n"
        " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
        "     10.0000\t   100.0\t    90.0\t    10.0\t     5.0\n"
        "     10.1000\t   -20.0\t   190.0\t    10.0\t     5.0\n"
        "     10.2000\t   300.0\t   290.0\t    10.0\t     5.0\n";
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("one.prf", text), p, pr, message), 0) << message;
    EXPECT_EQ(p.title, " run 7  TEMP: 295.5 K");
    EXPECT_FLOAT_EQ(p.sample_temperature, 295.5f);
    EXPECT_EQ(p.scattering_variable, "2theta");  // eight words: the 1 is not read, glb8 0 is not TOF
    EXPECT_EQ(pr.nrefl, 0);
    EXPECT_TRUE(pr.refl_pos.empty());
    // With glb8 and glb9 zero the shift is the constant 0.1 whatever the angle.
    EXPECT_FLOAT_EQ(p.x[0], 10.0f - 0.1f);
    EXPECT_EQ(p.ymax, 300.0f);
    // A negative intensity counts for the limits; they are not cut off at zero.
    EXPECT_EQ(p.ymin, -20.0f);
}

TEST_F(PrfStandard, NinePhasesReadTheirCountsOnTwoLinesAndPhaseTenPacksNegative) {
    // ymax 1600 puts the ticks of phase j at -(j-1)*100.
    std::string text = "t\n  9      2     1.00000     1.00000     0.00000     0.00000     0.00000    0\n";
    // The first line holds the reflection counts of phases 1 to 8 and then their vector counts;
    // the second starts again with phase 9.
    text += "     0     0     0     0     0     0     0     0     0     0     0     0     0     0     0     0\n";
    // One reflection and no vector for phase 9, then no excluded region.
    text += "     1     0     0\n";
    text += " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
    text += "     10.0000\t  1600.0\t    90.0\t    10.0\t     5.0\n";
    text += "     20.0000\t   100.0\t    90.0\t    10.0\t     5.0\n";
    // The phase is not written anywhere on the line; it follows from the tick level: -(9 - 1) *
    // 100 = -800.
    text += "     15.0000\t        \t        \t        \t        \t    -800\t(  1  2  3)\t  0  1\n";
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("nine.prf", text), p, pr, message), 0) << message;
    ASSERT_EQ(pr.nphases, 9);
    ASSERT_EQ(pr.nrefl, 1);
    EXPECT_EQ(pr.refl_phase[0], 9);
    EXPECT_LT(pr.refl_code[0], 0);
    // Phases above eight are packed with the phase less eight and a negative sign, so phase 9 goes
    // in as -1.
    EXPECT_EQ(pr.refl_code[0], Pack_Reflection_Code(1, 2, 3, 1, -1));
    EXPECT_EQ(pr.refl_label[0], " (  1  2  3) ph: 9  Lambda:  1");
}

// A tick level that names no phase: the reflection is shown with the one before it
// and packs its code with the code phase of the last match, also one of an earlier file.
TEST_F(PrfStandard, UnmatchedTickLevelKeepsTheCurrentCodePhase) {
    const std::string head = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
    const std::string points = "     10.0000\t  1600.0\t    90.0\t    10.0\t     5.0\n"
                               "     20.0000\t   100.0\t    90.0\t    10.0\t     5.0\n";
    std::string ten = "t\n 10      2     1.00000     1.00000     0.00000     0.00000     0.00000    0\n";
    ten += "     0     0     0     0     0     0     0     0     0     0     0     0     0     0     0     0\n";
    // The second line covers phases 9 and 10: their reflection counts 1 and 0, two vector counts
    // and the number of excluded regions.
    ten += "     1     0     0     0     0\n" + head + points;
    ten += "     15.0000\t        \t        \t        \t        \t    -900\t(  1  2  3)\t  0  1\n";
    std::string two = "t\n  2      2     1.00000     1.00000     0.00000     0.00000     0.00000    0\n";
    two += "     2     0     0     0     0\n" + head + points;
    // With two phases the known levels are 0 and -100, and -55 is neither.
    two += "     12.0000\t        \t        \t        \t        \t     -55\t(  1  0  0)\t  0  1\n";
    two += "     13.0000\t        \t        \t        \t        \t    -100\t(  0  1  0)\t  0  1\n";
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("ten.prf", ten), p, pr, message), 0) << message;
    ASSERT_EQ(pr.refl_phase[0], 10);
    // The order of the two readings matters: ten.prf has to come first, since its phase 10 leaves
    // the code phase -2 that the next file starts with.
    ASSERT_EQ(read(put("two.prf", two), p, pr, message), 0) << message;
    ASSERT_EQ(pr.nrefl, 2);
    EXPECT_EQ(pr.refl_phase[0], 1);
    // The phase shown is 1, while the code still carries the -2 left by ten.prf.
    EXPECT_EQ(pr.refl_code[0], Pack_Reflection_Code(1, 0, 0, 1, -2));
    EXPECT_EQ(pr.refl_phase[1], 2);
    // The level -100 matches phase 2, so from here on phase and code agree again.
    EXPECT_EQ(pr.refl_code[1], Pack_Reflection_Code(0, 1, 0, 1, 2));
}

// A file of no phase has its points and no reflections.
TEST_F(PrfStandard, FileWithoutPhasesGivesItsPoints) {
    // With no phases the counts line shrinks to 2 * 0 + 1 = 1 number, the count of excluded
    // regions.
    const std::string text = "t\n  0      2     1.54060     1.54060     0.00000     0.00000     0.00000    0\n"
                             "     0\n"
                             " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
                             "     10.0000\t   100.0\t    90.0\t    10.0\t     5.0\n"
                             "     10.1000\t   200.0\t   190.0\t    10.0\t     5.0\n";
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("none.prf", text), p, pr, message), 0) << message;
    EXPECT_EQ(pr.nphases, 0);
    EXPECT_EQ(pr.nrefl, 0);
    EXPECT_EQ(p.npts, 2);
    EXPECT_EQ(p.ymax, 200.0f);
}

// A profile file read into a slot that held a deleted data file: nothing of the old header
// (temperature, monitor, counting time) or of its point status and counts is left over,
// since the file gives none of them.
TEST_F(PrfStandard, NothingOfTheSlotsFormerPatternRemains) {
    const std::string text = "t\n  0      2     1.54060     1.54060     0.00000     0.00000     0.00000    0\n"
                             "     0\n"
                             " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
                             "     10.0000\t   100.0\t    90.0\t    10.0\t     5.0\n"
                             "     10.1000\t   200.0\t   190.0\t    10.0\t     5.0\n";
    // The old pattern is given five entries of status and counts against the two points of the
    // file, so arrays kept from before would not even fit the new data.
    odx::Diffraction_Pattern p;
    p.kind = "xrays_cw";
    p.file_name = "old.dat";
    p.sample_temperature = 300.0f;
    p.monitor = 1.0e5f;
    p.counting_time = 60.0f;
    p.allocated_status = true;
    p.status = {0, 0, 0, 0, 0};
    p.contributions = {3, 3, 3, 3, 3};
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("none.prf", text), p, pr, message), 0) << message;
    EXPECT_EQ(p.npts, 2);
    EXPECT_EQ(p.sample_temperature, 0.0f);
    EXPECT_EQ(p.monitor, 0.0f);
    EXPECT_EQ(p.counting_time, 0.0f);
    EXPECT_TRUE(p.file_name.empty());
    EXPECT_TRUE(p.status.empty());
    // Checked apart from the header values, because these arrays run parallel to the points and
    // stale ones would be taken for data of the new file.
    EXPECT_TRUE(p.contributions.empty());
}

// A time-of-flight global line with an "r.l.u." heading: the excluded regions, read before
// the heading, take the zero shift; the points, read after it, the 2theta formula of the
// scattering variable the heading leaves.
TEST_F(PrfStandard, ValuesAfterAnRluHeadingAreCorrectedAsItsScatteringVariable) {
    // Eight words: seven values, time of flight since glb8 exceeds 10.
    const std::string text = "t\n  1      2     1.00000     1.00000     0.10000    20.00000     0.00000    1\n"
                             "     0     0     1\n"
                             "       5.00000      30.00000\n"
                             " r.l.u.\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
                             "     10.0000\t   100.0\t    90.0\t    10.0\t     5.0\n"
                             "     20.0000\t   200.0\t   190.0\t    10.0\t     5.0\n";
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("rlu.prf", text), p, pr, message), 0) << message;
    EXPECT_EQ(p.scattering_variable, "r.l.u.");
    EXPECT_EQ(p.x_legend, "Reciprocal Lattice Units (r.l.u.)");
    EXPECT_EQ(p.y_legend, " Intensity (arb. units)");
    ASSERT_EQ(pr.nexcl, 1);
    // Only the constant comes off: 5 - 0.1 = 4.9.
    EXPECT_FLOAT_EQ(pr.excl_low[0], 5.0f - 0.1f);
    // The 2theta shift at 10 is 0.1 + 20 * cos(5 deg), about 20.02, so the first point lands near
    // -10.02. Treated as time of flight it would be 9.9.
    EXPECT_FLOAT_EQ(p.x[0], 10.0f - Prf_Shift_2Theta(10.0f, 0.1f, 20.0f, 0.0f));
    EXPECT_FLOAT_EQ(p.x[1], 20.0f - Prf_Shift_2Theta(20.0f, 0.1f, 20.0f, 0.0f));
}

// The code is a sum: the phase times 2^27, the wavelength times 2^24, then h, k and l in one byte
// each, raised by 128 so that negative indices fit. In the second code 129, 128 and 126 give 1, 0
// and -2.
TEST(PrfCodes, DecodingAsTheAnomalousFileGivesThem) {
    // The sign marks the phases above eight: the phase part is 1, and the minus makes it 1 + 8 =
    // 9.
    const Unpacked_Prf_Code a = Unpack_Reflection_Code(-((1 << 27) + (1 << 24) + 128 * 65536 + 129 * 256 + 128));
    EXPECT_EQ(a.phase, 9);
    EXPECT_EQ(a.wavelength, 1);
    EXPECT_EQ(a.h, 0);
    EXPECT_EQ(a.k, 1);
    EXPECT_EQ(a.l, 0);
    const Unpacked_Prf_Code b = Unpack_Reflection_Code((1 << 27) + (1 << 24) + 129 * 65536 + 128 * 256 + 126);
    EXPECT_EQ(b.phase, 1);
    EXPECT_EQ(b.h, 1);
    EXPECT_EQ(b.k, 0);
    EXPECT_EQ(b.l, -2);
}

using PrfOtherKinds = Scratch;

TEST_F(PrfOtherKinds, FitOutputFile) {
    const std::string text = "Peak fit\nanything\nScattering Variable: Distance\nNumber of points: 3\nNumber of peaks: 1\nheader\n"
                             "10.0 5.0 6.0 0 1.0 10.05 0 123.46 0.123 0.5 (1 1 1) peak one\n"
                             "10.1 7.0 8.0 0 1.5\n"
                             "10.2 9.0 3.0 0 2.0\n";
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("fit.kpf", text), p, pr, message), 0) << message;
    EXPECT_EQ(p.scattering_variable, "Distance");
    EXPECT_EQ(p.x_legend, "Distance (Pixels)");
    EXPECT_EQ(p.y_legend, "Intensity (arb.units)");
    ASSERT_EQ(pr.nrefl, 1);
    EXPECT_FLOAT_EQ(pr.refl_pos[0], 10.05f);
    // The label puts the free text first and then rounds the numbers: 123.46 becomes 123.5 and
    // 0.123 becomes 0.12.
    EXPECT_EQ(pr.refl_label[0], " (1 1 1) peak one Int.:     123.5 Fwhm:    0.12 Eta:  0.500");
    EXPECT_EQ(p.background[2], 2.0f);
    EXPECT_EQ(p.ymax, 9.0f);
    // The lowest value, 3, is a calculated one, so the limits cover both curves; the observed
    // values go down only to 5.
    EXPECT_EQ(p.ymin, 3.0f);
}

// Only a name that ends in ".kpf" makes a fit output of a file whose line 2 is no "kpft".
TEST_F(PrfOtherKinds, OnlyTheKpfEndingNamesAFitOutput) {
    const std::string text = "Peak fit\nanything\nScattering Variable: Distance\nNumber of points: 1\nNumber of peaks: 0\n"
                             "header\n10.0 5.0 6.0 0 1.0\n";
    for (const char* name : {"fit.kpfx", "fit.kpf1", "fit.kpf.dat"}) {
        odx::Diffraction_Pattern p;
        Prf_Profile pr;
        std::string message;
        const int ierr = read(put(name, text), p, pr, message);
        // Either outcome will do, an error or a reading as some other kind; what must not happen
        // is a successful reading as a fit output.
        EXPECT_FALSE(ierr == 0 && p.scattering_variable == "Distance") << name;
    }
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("fit.kpf", text), p, pr, message), 0) << message;
    EXPECT_EQ(p.scattering_variable, "Distance");
}

// A fit output with more peaks than points: every point line is a peak line, and the
// peaks past the last point keep empty entries.
TEST_F(PrfOtherKinds, FitOutputWithMorePeaksThanPointsKeepsEveryPeak) {
    const std::string text = "Peak fit\nkpft\nScattering Variable: 2Theta\nNumber of points: 2\nNumber of peaks: 3\nheader\n"
                             "10.0 5.0 6.0 0 1.0 10.05 0 123.46 0.123 0.5 (1 1 1)\n"
                             "10.1 7.0 8.0 0 1.5 10.12 0 50.0 0.2 0.4 (2 0 0)\n";
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("more.kpf", text), p, pr, message), 0) << message;
    ASSERT_EQ(p.npts, 2);
    ASSERT_EQ(pr.nrefl, 3);
    ASSERT_EQ(pr.refl_pos.size(), 3u);
    // The third peak has no line to come from and stays at 0, but it still counts, so that the
    // arrays keep the announced length.
    EXPECT_EQ(pr.refl_pos, (std::vector<float>{10.05f, 10.12f, 0.0f}));
    EXPECT_EQ(pr.refl_phase, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(pr.refl_label[1], " (2 0 0) Int.:      50.0 Fwhm:    0.20 Eta:  0.400");
    EXPECT_EQ(p.background[1], 1.5f);
}

TEST_F(PrfOtherKinds, AnomalousDifferenceFile) {
    // Two points, one phase, two reflections, one excluded region, no vectors.
    std::string text = "anomalous\n3111\n";
    // The range line runs from the upper limit to the lower one and then the step: 20, 10 and 5.
    text += "  20.000  10.000 5.00000       1\n";
    text += "  1      2   1.54060   1.54060   0.00000   0.00000   0.00000\n";
    // One field of five columns per count: two reflections for the single phase and no vectors.
    text += "    2    0\n";
    text += "   10.0    20.0 \n";
    text += "   11.0    21.0 \n";
    const int c1 = Pack_Reflection_Code(1, 0, -2, 1, 1), c2 = Pack_Reflection_Code(0, 1, 0, 1, 1);
    // Two codes side by side, each filled up with blanks to ten characters, so they can be split
    // by column.
    text += std::string(10 - std::to_string(c1).size(), ' ') + std::to_string(c1) +
            std::string(10 - std::to_string(c2).size(), ' ') + std::to_string(c2) + "\n";
    text += "  12.345  17.000\n";
    text += "       1\n";
    text += "   14.00   16.00\n";
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("anom.prf", text), p, pr, message), 0) << message;
    EXPECT_EQ(p.scattering_variable, "2theta");
    ASSERT_EQ(p.npts, 2);
    // The points are not in the file but are built from the start and the step: 10 and 10 + 5 =
    // 15.
    EXPECT_EQ(p.x, (std::vector<float>{10.0f, 15.0f}));
    EXPECT_EQ(p.y, (std::vector<float>{10.0f, 20.0f}));
    EXPECT_EQ(p.ycalc, (std::vector<float>{11.0f, 21.0f}));
    EXPECT_EQ(p.xmin, 10.0f);
    // Taken from the range line, so it lies beyond the last point at 15.
    EXPECT_EQ(p.xmax, 20.0f);
    EXPECT_EQ(p.ymax, 11.0f);  // x = 15 lies in the excluded region [14, 16]
    ASSERT_EQ(pr.nrefl, 2);
    EXPECT_FLOAT_EQ(pr.refl_pos[0], 12.345f);
    EXPECT_EQ(pr.refl_phase[1], 1);
    EXPECT_EQ(pr.refl_label[0], " (  1  0 -2) ph: 1  Lambda:  1");
    ASSERT_EQ(pr.nexcl, 1);
    EXPECT_FLOAT_EQ(pr.excl_low[0], 14.0f);
}

// The anomalous-difference file as the engine writes it: every count in five columns, and
// a block of no values as one empty line.
TEST_F(PrfOtherKinds, AnomalousDifferenceFileAsTheEngineWritesIt) {
    // The range from 10 to 12 in steps of 0.5 makes the five points that both texts below give.
    const std::string head = "anomalous\n3111   1.0000   0.0500\n  12.000  10.000 0.50000       8       0\n";
    const std::string points =
        "50.0000 60.0000 70.0000 80.0000 90.0000\n38.0000 52.0000 58.0000 68.0000 79.0000\n";
    {
        // Five phases, a reflection of phase 1 and one of phase 5 on its propagation vector.
        const int c1 = Pack_Reflection_Code(1, 0, 0, 1, 1), c5 = Pack_Reflection_Code(0, 1, 0, 1, 5);
        // The ten counts are five reflection counts, 1 0 0 0 1, followed by five vector counts, 0
        // 0 0 0 1. The blocks after the codes are positions, number of excluded regions, the
        // vector and the vector index of each reflection.
        const std::string text = head + "  5      5   1.54056   1.54439   0.00000   0.00000   0.00000\n" +
                                 "    1    0    0    0    1    0    0    0    0    1\n" + points +
                                 std::string(10 - std::to_string(c1).size(), ' ') + std::to_string(c1) +
                                 std::string(10 - std::to_string(c5).size(), ' ') + std::to_string(c5) +
                                 "\n" +
                                 "  10.600  11.400\n       0\n   0.50000   0.00000   0.00000\n  0  1\n";
        odx::Diffraction_Pattern p;
        Prf_Profile pr;
        std::string message;
        ASSERT_EQ(read(put("five.prf", text), p, pr, message), 0) << message;
        ASSERT_EQ(pr.nphases, 5);
        EXPECT_EQ(pr.nvk, (std::vector<int>{0, 0, 0, 0, 1}));
        ASSERT_EQ(pr.nrefl, 2);
        EXPECT_EQ(pr.refl_phase[1], 5);
        // The index line "  0  1" puts the first reflection on no vector and the second on the
        // first vector of its phase.
        EXPECT_EQ(pr.refl_kvec[1], 1);
        EXPECT_EQ(pr.refl_label[1], " (  0  1  0) ph: 5, nvk[ 0.5000 0.0000 0.0000]    Lambda:  1");
    }
    {
        // No reflections: the code, position and type blocks are empty lines.
        const std::string text = head + "  1      5   1.54056   1.54439   0.00000   0.00000   0.00000\n" +
                                 "    0    1\n" + points +
                                 "\n\n       1\n   10.00   10.50\n   0.50000   0.00000   0.00000\n\n";
        odx::Diffraction_Pattern p;
        Prf_Profile pr;
        std::string message;
        ASSERT_EQ(read(put("none.prf", text), p, pr, message), 0) << message;
        EXPECT_EQ(pr.nrefl, 0);
        ASSERT_EQ(pr.nexcl, 1);
        EXPECT_FLOAT_EQ(pr.excl_low[0], 10.0f);
        EXPECT_FLOAT_EQ(pr.excl_high[0], 10.5f);
        ASSERT_EQ(pr.kvec.size(), 1u);
        ASSERT_EQ(pr.kvec[0].size(), 1u);
        // The vectors are indexed by phase, then by vector within the phase, then by component.
        EXPECT_FLOAT_EQ(pr.kvec[0][0][0], 0.5f);
    }
}

TEST_F(PrfOtherKinds, SingleCrystalIntensities) {
    // Each line is both a point and a reflection: position, observed, calculated, deviation, one
    // further number and the three indices.
    const std::string text = "single crystal\n Sin(theta)/lambda Fobs Fcalc sigma\n"
                             "0.10 50.0 48.0 2.0 0 1 0 0\n"
                             "0.25 30.0 33.0 1.5 0 1 1 -1\n";
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("sc.prf", text), p, pr, message), 0) << message;
    EXPECT_EQ(pr.kind, "MONO");
    // The kind and the scattering variable both change, so this file does not pass for an ordinary
    // profile.
    EXPECT_EQ(p.scattering_variable, "mono");
    ASSERT_EQ(pr.nrefl, 2);
    EXPECT_EQ(pr.refl_label[1], " (  1  1 -1) ph: 1");
    EXPECT_EQ(p.sigma[1], 1.5f);  // the deviation as given, not squared
    EXPECT_EQ(p.ymax, 50.0f);
    EXPECT_EQ(p.ymin, 30.0f);
}

// A damaged or short line of intensities is still a point: the file opens whole, the
// values after the damage stay zero.
TEST_F(PrfOtherKinds, SingleCrystalIntensitiesReadOnPastDamagedLines) {
    // On the first data line the damage sits in the third value, so the deviation and the indices
    // behind it are lost too, though they are well formed. The second line just ends after its
    // first index.
    const std::string text = "single crystal\n Sin(theta)/lambda Fobs Fcalc sigma\n"
                             "0.10 50.0 4x.0 2.0 0 1 0 0\n"
                             "0.25 30.0 33.0 1.5 0 1\n"
                             "0.40 20.0 21.0 1.0 0 2 0 1\n";
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("sc.prf", text), p, pr, message), 0) << message;
    EXPECT_EQ(message, "");
    ASSERT_EQ(p.npts, 3);
    ASSERT_EQ(pr.nrefl, 3);
    EXPECT_EQ(pr.kind, "MONO");
    EXPECT_EQ(p.x[0], 0.10f);
    EXPECT_EQ(p.y[0], 50.0f);
    EXPECT_EQ(p.ycalc[0], 0.0f);
    EXPECT_EQ(p.sigma[0], 0.0f);
    EXPECT_EQ(pr.refl_label[0], " (  0  0  0) ph: 1");
    EXPECT_EQ(p.ycalc[1], 33.0f);
    // The index read before the line ended is kept: h is 1, while k and l stay zero.
    EXPECT_EQ(pr.refl_label[1], " (  1  0  0) ph: 1");
    EXPECT_EQ(pr.refl_label[2], " (  2  0  1) ph: 1");
    EXPECT_EQ(p.xmax, 0.40f);
}

TEST_F(PrfOtherKinds, PairDistributionWithItsPairFiles) {
    // The head announces two blocks and then their sizes, 2 and 1. A block has its title between
    // two separator lines and then one line per pair, with the distance second and the
    // multiplicity fourth.
    const std::string pairs = put("pairs.txt", "pairs of atoms\nBlocks: 2\nx\n       2\n       1\n"
                                               "-\nCa-F  first\n-\n1 2.3456 0 4\n1 2.5 0 2\n"
                                               "-\nP-O\n-\n1 1.5321 0 12\n");
    // The first of the two pair files does not exist; it is passed over without an error and the
    // second supplies the tick marks.
    const std::string text = "pdf\n# R G(R)\nPairs: " + (dir / "nothing.txt").string() + "\nPairs: " + pairs +
                             "\nPoints: 4\nheader\nheader\n1.0 0.5 0.01 0.4\n2.0 -0.2 0.02 -0.1\n3.0 0.1 0.01 0.2\n";
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("gr.prf", text), p, pr, message), 0) << message;
    EXPECT_EQ(p.scattering_variable, "Distance");
    EXPECT_EQ(pr.kind, "PRF");
    EXPECT_EQ(p.npts, 3);  // four announced, three given
    // The values of the function and their deviations are scaled by 1000: 0.5 becomes 500 and 0.02
    // becomes 20.
    EXPECT_FLOAT_EQ(p.y[0], 500.0f);
    EXPECT_FLOAT_EQ(p.sigma[1], 20.0f);
    EXPECT_FLOAT_EQ(p.xmin, 0.0f);  // the unread slot takes part in the limits
    EXPECT_EQ(pr.nphases, 2);
    ASSERT_EQ(pr.nrefl, 3);
    EXPECT_EQ(pr.refl_phase[0], 2);
    EXPECT_EQ(pr.refl_code[2], 2);
    // Only the first word of the block's title enters the label: "Ca-F  first" gives Ca-F.
    EXPECT_EQ(pr.refl_label[0], " d=  2.3456 Ca-F mult=   4");
    EXPECT_EQ(pr.refl_label[2], " d=  1.5321 P-O mult=  12");
}

// A pair file cut inside a block still gives as many tick marks as its blocks announce;
// those of the missing pairs stay at zero, unlabelled, on phase 1.
TEST_F(PrfOtherKinds, ACutPairFileKeepsTheAnnouncedNumberOfPairs) {
    // Announces three pairs but holds one, and the end of the file comes inside the block.
    const std::string pairs = put("cut.txt", "pairs of atoms\nBlocks: 1\nx\n       3\n-\nCa-F\n-\n1 2.3456 0 4\n");
    const std::string text = "pdf\n# R G(R)\nPairs: " + pairs + "\nPoints: 1\nheader\nheader\n1.0 0.5 0.01 0.4\n";
    odx::Diffraction_Pattern p;
    Prf_Profile pr;
    std::string message;
    ASSERT_EQ(read(put("cut.prf", text), p, pr, message), 0) << message;
    EXPECT_EQ(pr.nphases, 1);
    ASSERT_EQ(pr.nrefl, 3);
    EXPECT_FLOAT_EQ(pr.refl_pos[0], 2.3456f);
    EXPECT_EQ(pr.refl_label[0], " d=  2.3456 Ca-F mult=   4");
    // The entries left over must look untouched in each array, so that a mark with no pair behind
    // it carries no label of its neighbour.
    for (std::size_t j = 1; j < 3; ++j) {
        EXPECT_FLOAT_EQ(pr.refl_pos[j], 0.0f);
        EXPECT_EQ(pr.refl_phase[j], 1);
        EXPECT_EQ(pr.refl_code[j], 0);
        EXPECT_EQ(pr.refl_label[j], "");
    }
}

}  // namespace
