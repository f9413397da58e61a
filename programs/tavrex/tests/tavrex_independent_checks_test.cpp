// The calculator on real structures read from CIFs, against cctbx: structure factors of
// atoms on special positions and of anisotropic atoms (tools/tavrex_sf_oracle.py writes the
// expected |F|), and the esd of a distance from the esds of the cell and the coordinates.
// Then the built program's refusals and failures (status, messages naming the file, files
// kept), the report tables of a CIF whose loops are reordered, the geometry keywords'
// forms, the pattern files' titles and the WinGX settings reader.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/channels.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string checks = std::string(TEST_DATA_DIR) + "/checks/";

void copy_check(const std::string& name) {
    std::filesystem::copy_file(checks + name, name, std::filesystem::copy_options::overwrite_existing);
}

using hkl = std::tuple<int, int, int>;

// |F| of cctbx for one file and radiation, every equivalent and Friedel mate listed.
std::map<hkl, double> oracle_F(const std::string& file, const std::string& kind) {
    std::map<hkl, double> f;
    for (const auto& line : odx_test::file_lines(checks + "sf_oracle_expected.txt")) {
        std::istringstream in(line);
        std::string name, k;
        int h = 0, kk = 0, l = 0;
        double F = 0.0;
        if (in >> name >> k >> h >> kk >> l >> F && name == file && k == kind) f[{h, kk, l}] = F;
    }
    return f;
}

// Rows of the sin(theta)/lambda listing: number, h, k, l, mult, s, d, |Fc|, phase, A, B, |Fc|^2.
std::map<hkl, double> listed_F(const std::vector<std::string>& log) {
    std::map<hkl, double> f;
    int head = find_prefix(log, "           H   K   L   Mult     SinTh/Lda");
    if (head < 0) return f;
    for (int i = head + 2; i < static_cast<int>(log.size()); ++i) {
        auto v = numbers_after(log[i], 0);
        if (v.size() != 12) break;
        f[{static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])}] = v[7];
    }
    return f;
}

struct sf_case {
    const char* file;
    const char* kind;  // "xray" or "neutron", as the oracle names them
    const char* beam;  // the keywords of the radiation
    const char* stl_max;
    int reflections;   // reflections of the listing
    double relative, absolute;  // allowed |F| difference: relative * |F| + absolute
};

// X-rays: the form-factor fits and f', f'' tables of the two programs differ in the fourth
// digit; neutrons: the same scattering lengths, single precision alone.
const sf_case sf_cases[] = {
    {"rutile.cif", "xray", "WAVE X_CU", "0.3", 6, 1e-3, 0.01},
    {"rutile.cif", "neutron", "BEAM NEUTRONS\nWAVE 1.5406", "0.3", 6, 1e-4, 1e-3},
    {"zircon.cif", "xray", "WAVE X_CU", "0.3", 10, 1e-3, 0.01},
    {"zircon.cif", "neutron", "BEAM NEUTRONS\nWAVE 1.5406", "0.3", 10, 1e-4, 1e-3},
    {"catio3.cif", "xray", "WAVE X_CU", "0.3", 31, 1e-3, 0.01},
    {"catio3.cif", "neutron", "BEAM NEUTRONS\nWAVE 1.5406", "0.3", 31, 1e-4, 1e-3},
    // anisotropic atoms: their U_ij, not U_eq
    {"thpp.cif", "xray", "WAVE X_CU", "0.25", 125, 1e-3, 0.01},
    {"thpp.cif", "neutron", "BEAM NEUTRONS\nWAVE 1.5406", "0.25", 125, 1e-4, 1e-3},
};

TEST(IndependentChecks, StructureFactorsOfACifMatchCctbx) {
    for (const auto& c : sf_cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.kind);
        copy_check(c.file);
        auto r = run_keywords("READ_CIF " + std::string(c.file) + "\n" + c.beam + "\nGEN_HKL STL_min=0 STL_max=" +
                              c.stl_max + " OUT\n");
        const auto listed = listed_F(r.log);
        const auto expected = oracle_F(c.file, c.kind);
        ASSERT_EQ(static_cast<int>(listed.size()), c.reflections);
        for (const auto& [h, F] : listed) {
            auto e = expected.find(h);
            ASSERT_NE(e, expected.end()) << std::get<0>(h) << " " << std::get<1>(h) << " " << std::get<2>(h);
            EXPECT_NEAR(F, e->second, c.relative * e->second + c.absolute)
                << std::get<0>(h) << " " << std::get<1>(h) << " " << std::get<2>(h);
        }
    }
}

// The same rutile typed as keywords gives the same |F| as its CIF: the site multiplicity
// enters once on either path.
TEST(IndependentChecks, CifAndKeywordStructuresAgreeOnSpecialPositions) {
    copy_check("rutile.cif");
    auto from_cif = listed_F(run_keywords("READ_CIF rutile.cif\nWAVE X_CU\nGEN_HKL STL_min=0 STL_max=0.3 OUT\n").log);
    auto typed = listed_F(run_keywords("CELL 4.5922 4.5922 2.9574\nSPGR P 42/m n m\nATOM Ti0 Ti 0 0 0 0 1\n"
                                       "ATOM O1 O 0.19504 0.80496 0.5 0 1\nWAVE X_CU\n"
                                       "GEN_HKL STL_min=0 STL_max=0.3 OUT\n")
                              .log);
    ASSERT_EQ(from_cif.size(), 6u);
    ASSERT_EQ(typed.size(), from_cif.size());
    for (const auto& [h, F] : from_cif) EXPECT_NEAR(typed[h], F, 1e-3 * F);
    EXPECT_NEAR((from_cif[{1, 1, 0}]), 38.51, 0.01);
}

// Si-O of 1.6 A along a in a cell of 10.000(1) A, each coordinate to 0.0001: CONN gives the
// library atoms no coordinate esds, so the distance carries the cell's alone, 0.16 x 0.001 A.
TEST(IndependentChecks, ConnectivityDistanceCarriesTheEsdOfTheCellOnly) {
    copy_check("esd3.cif");
    auto r = run_keywords("READ_CIF esd3.cif\nCONN Si1 2.0\n");
    int row = find_prefix(r.log, "    1   2   1  ( Si1  )-( O1   ): ");
    ASSERT_GE(row, 0);
    EXPECT_EQ(r.log[row].substr(34, 12), "1.60000(16) ");
}

// A CIF without operators whose Hermann-Mauguin symbol is written without blanks, and one
// whose symbol the library does not know but whose operators give the group.
TEST(IndependentChecks, CompactSymbolsOfACifName) {
    const std::string esd3 = odx_test::file_text(checks + "esd3.cif");
    const std::pair<const char*, const char*> cases[] = {
        {"Pbca", "P b c a"}, {"P4_2/mnm", "P 42/m n m"}, {"P42/mnm", "P 42/m n m"},
        {"P21/c", "P 21/c"}, {"P 21/c", "P 21/c"}, {"R-3:H", "R -3"}, {"Fd-3m", "F d -3 m"},
    };
    for (const auto& [written, read] : cases) {
        SCOPED_TRACE(written);
        std::string text = esd3;
        text.replace(text.find("'P 1'"), 5, "'" + std::string(written) + "'");
        write_file("group.cif", text);
        auto r = run_keywords("READ_CIF group.cif\n");
        EXPECT_GE(find_line(r.log, "  . SPACE GROUP: " + std::string(read)), 0);
        EXPECT_LT(find_line(r.log, "     >> Unknown space group !!"), 0);
    }
    std::string rutile = odx_test::file_text(checks + "rutile.cif");
    rutile.replace(rutile.find("P4_2/mnm"), 8, "Q9");
    write_file("group.cif", rutile);
    auto r = run_keywords("READ_CIF group.cif\n");
    EXPECT_GE(find_line(r.log, "     >> Space group deduced from symmetry operators list !!"), 0);
    EXPECT_GE(find_line(r.log, "  . SPACE GROUP: P 42/m n m"), 0);
}

// A keyword file named on the command line that cannot be run: the message names it, the
// run ends with status 1 (the prompt for another file gets no answer) and the log of the
// last finished run is kept byte for byte.
TEST(RunFailures, UnreadableKeywordFileEndsWithStatusOne) {
    struct failure {
        const char* name;
        const char* message;
        void (*make)();
    };
    const failure cases[] = {
        {"absent.cfl", " >>> absent.cfl does not exist !", [] {}},
        {"folder.cfl", " >>> folder.cfl is a folder, not a keyword file !",
         [] { std::filesystem::create_directory("folder.cfl"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("tavrex.log", "the log of the last finished run\n");
        c.make();
        const std::string command = std::string("'") + TAVREX_BINARY + "' " + c.name + " < /dev/null > screen.txt 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_GE(find_line(odx_test::file_lines("screen.txt"), "  " + std::string(c.message)), 0);
        EXPECT_EQ(odx_test::file_text("tavrex.log"), "the log of the last finished run\n");
    }
    // A file chosen at the prompt in place of the missing one runs, and the run has finished.
    write_file("good.cfl", "CELL 4 4 4\n");
    write_file("answers.txt", "good.cfl\n");
    const std::string command = std::string("'") + TAVREX_BINARY + "' absent.cfl < answers.txt > screen.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GE(find_prefix(odx_test::file_lines("tavrex.log"), "    Input TAVREX file: good.cfl"), 0);
    // The log starts again with the argument listing: the missing-file message is on the
    // screen only.
    EXPECT_GE(find_line(odx_test::file_lines("screen.txt"), "   >>> absent.cfl does not exist !"), 0);
    const auto log = odx_test::file_lines("tavrex.log");
    EXPECT_LT(find_line(log, "   >>> absent.cfl does not exist !"), 0);
    EXPECT_EQ(find_prefix(log, "    . TAVREX arguments :"), 1);
}

// A keyword file named on the command line that exists is run, even when it holds no keyword.
TEST(RunFailures, EmptyKeywordFileOnTheCommandLineRuns) {
    for (const char* text : {"", "\n   \n\n"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        write_file("empty.cfl", text);
        const std::string command = std::string("'") + TAVREX_BINARY + "' empty.cfl < /dev/null > screen.txt 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const auto log = odx_test::file_lines("tavrex.log");
        EXPECT_LT(find_prefix(log, "   >>> empty.cfl"), 0);
        EXPECT_GE(find_line(log, "       . arg.  1: empty.cfl"), 0);
        EXPECT_GE(find_prefix(log, "    Input TAVREX file: empty.cfl"), 0);
    }
}

// A run that fails after it has written its outputs (a CIF read last that is empty, a
// file-size limit that a late output passes) keeps every output of the last finished run
// byte for byte, with no temporary file left, though its inputs have changed since.
TEST(RunFailures, ARunThatFailsLateKeepsEveryOutputOfTheFinishedRun) {
    namespace fs = std::filesystem;
    struct failure {
        const char* name;
        const char* before;    // shell words before the program
        const char* last;      // keywords after the outputs
        const char* message;   // the screen holds it
    };
    const failure cases[] = {
        {"empty_cif_read_last", "", "READ_CIF empty.cif\n", " > No lines can be read. Program will be stopped"},
        // 40 blocks (of 512 or 1024 bytes): less than the merged reflections, more than the log.
        {"file_size_limit", "ulimit -f 40 && ", "", "File too large"},
    };
    const std::string keywords = "READ_CIF dipyridyl.cif\nWAVE X_MO\nCHEM C10 H8 N2 S2\nFILE dipyridyl.hkl\nMERGE\n"
                                 "REPORT TXT dipyridyl.cif\n";
    const std::vector<std::string> outputs = {"tavrex.log", "dipyridyl_merge.hkl", "dipyridyl_structural_report.txt",
                                              "dipyridyl_structural_report.html"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fs::current_path() / c.name;
        fs::create_directory(dir);
        const std::string data = std::string(TEST_DATA_DIR) + "/";
        fs::copy_file(data + "cif_dipyridyl.cif", dir / "dipyridyl.cif");
        fs::copy_file(data + "hkl_dipyridyl_unmerged.hkl", dir / "dipyridyl.hkl");
        write_file((dir / "empty.cif").string(), "");
        const std::vector<std::string> inputs = {"dipyridyl.cif", "dipyridyl.hkl", "empty.cif", "run.cfl", "screen.txt"};
        auto run = [&](const std::string& before) {
            const std::string command = "cd '" + dir.string() + "' && " + before + "'" + TAVREX_BINARY +
                                        "' run.cfl < /dev/null > screen.txt 2>&1";
            const int status = std::system(command.c_str());
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        };
        auto snapshot = [&] {
            std::map<std::string, std::string> m;
            for (const auto& e : fs::directory_iterator(dir)) {
                const std::string name = e.path().filename().string();
                if (std::find(inputs.begin(), inputs.end(), name) == inputs.end())
                    m[name] = odx_test::file_text(e.path().string());
            }
            return m;
        };
        write_file((dir / "run.cfl").string(), keywords);
        ASSERT_EQ(run(""), 0) << odx_test::file_text((dir / "screen.txt").string());
        const auto good = snapshot();
        for (const std::string& f : outputs) ASSERT_TRUE(good.count(f)) << f;

        // New inputs, so that every output of the failed run would differ from the good one.
        auto hkl = odx_test::file_lines((dir / "dipyridyl.hkl").string());
        std::string fewer;
        for (std::size_t i = 1; i < hkl.size(); ++i) fewer += hkl[i] + "\n";
        write_file((dir / "dipyridyl.hkl").string(), fewer);
        std::string cif = odx_test::file_text((dir / "dipyridyl.cif").string());
        const auto at = cif.find("15.8489(14)");
        ASSERT_NE(at, std::string::npos);
        cif.replace(at, 11, "15.9489(14)");
        write_file((dir / "dipyridyl.cif").string(), cif);
        write_file((dir / "run.cfl").string(), keywords + c.last);

        EXPECT_EQ(run(c.before), 1);
        const std::string screen = odx_test::file_text((dir / "screen.txt").string());
        EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
        const auto after = snapshot();
        for (const auto& [name, text] : good) {
            ASSERT_TRUE(after.count(name)) << name;
            EXPECT_EQ(after.at(name), text) << name << " changed";
        }
        for (const auto& [name, text] : after) EXPECT_TRUE(good.count(name)) << name << " left";
    }
}

// Entering the keyboard loop rewrites the record of the last session: a session whose
// console input ends before its first keyword leaves it empty, one with keywords holds them.
TEST(RunFailures, EverySessionRewritesTheRecord) {
    write_file("tavrex.cfl", "CELL 5 5 5\n");
    const std::string bare = std::string("'") + TAVREX_BINARY + "' < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(bare.c_str()), 0);
    EXPECT_EQ(odx_test::file_text("tavrex.cfl"), "");
    write_file("typed.txt", "CELL 6 6 6\nQUIT\n");
    const std::string typed = std::string("'") + TAVREX_BINARY + "' < typed.txt > screen.txt 2>&1";
    ASSERT_EQ(std::system(typed.c_str()), 0);
    // The stop word ends the loop before the identification, which records the lines.
    EXPECT_EQ(odx_test::file_text("tavrex.cfl"), "CELL 6 6 6\n");
}

// The report's tables take the loop columns by their tags: the loops of the dipyridyl CIF in
// reverse order (and its bond loop with the distance first) give the same tables 2 to 7 as
// the file itself. A torsion of 1.0(2) keeps its decimals, and a coordinate of 12 characters
// is set off from the occupancy.
TEST(ReportTables, LoopColumnsAreTakenByTag) {
    auto tables = [](const std::string& cif) {
        auto r = run_keywords("REPORT TXT " + cif + "\n");
        EXPECT_EQ(r.status, 0);
        std::string stem = cif.substr(0, cif.find('.'));
        auto lines = odx_test::file_lines(stem + "_structural_report.txt");
        int from = find_prefix(lines, "  Table 2:");
        EXPECT_GE(from, 0);
        return std::vector<std::string>(lines.begin() + std::max(from, 0), lines.end());
    };
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif", "plain.cif");
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/report/dipyridyl_reversed_loops.cif", "reversed.cif");
    const auto plain = tables("plain.cif");
    const auto reversed = tables("reversed.cif");
    EXPECT_EQ(reversed, plain);
    EXPECT_GE(find_line(plain, "          S1A 0.37820(2)  0.60478(7)  0.154800(15) 1           0.02788(10)"), 0);
    EXPECT_GE(find_line(plain, "          N1A  - C6A      = 1.3312(18)"), 0);
    EXPECT_GE(find_line(plain, "          C6A      - N1A      - C2A      =  116.66(13)        "), 0);
    EXPECT_GE(find_line(plain, "          C6A      - N1A      - C2A      - C3A      =    1.0(2)"), 0);
    EXPECT_GE(find_line(plain, "          C2A      - N1A      - C6A      - S1A      = -177.91(11)"), 0);
    EXPECT_GE(find_prefix(plain, "          N1A    0.0355(7)      0.0297(6)      0.0331(6)      0.0025(5)      0.0005(5)      -0.0068(5)"), 0);
}

// The geometry keywords' refusals and the forms they take.
TEST(GeometryKeywords, RefusalsAndValueOrder) {
    const std::string atoms = "ATOM C8 C 0.1 0.2 0.3\nATOM C10 C 0.3 0.2 0.3\nATOM C11 C 0.3 0.4 0.3\n";
    const std::string cell = "CELL 5 6 7 90 90 90\n";
    struct refusal {
        std::string keywords, line, message;
    };
    const refusal cases[] = {
        {atoms + "ANG C8 C10 C11\n", "ANG C8 C10 C11", "  CELL keyword is mandatory for interatomic angle calculation"},
        {cell + atoms + "ANG C8 C10 C11 C8 C10\n", "ANG C8 C10 C11 C8 C10", "    ... uncorrect list of atoms ..."},
        {cell + atoms + "DIST_+ C8 C10 ABC\n", "DIST_+ C8 C10 ABC", " ! Wrong arguments for DIST_plus keyword !"},
        {atoms + "DIST C8 C10\n", "DIST C8 C10", "  CELL keyword is mandatory for interatomic distance calculations"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = run_keywords(c.keywords);
        int at = find_line(r.log, "    >> Input command: " + c.line);
        ASSERT_GE(at, 0);
        ASSERT_GT(r.log.size(), static_cast<std::size_t>(at + 4));
        EXPECT_EQ(r.log[at + 3], c.message);
        EXPECT_LT(find_prefix(r.log, "    . ANGLES CALCULATIONS"), 0);
        EXPECT_LT(find_prefix(r.log, "    . DISTANCES CALCULATIONS"), 0);
    }
    // The value first or last; DIST_X records a line whose value is no number.
    auto first = run_keywords(cell + atoms + "DIST_X 0.5 C8 C10\n");
    EXPECT_GE(find_line(first.log, "                > Coordinates of the new atom:   0.20000   0.20000   0.30000"), 0);
    auto word = run_keywords(cell + atoms + "DIST_X C8 C10 ABC\n");
    EXPECT_GE(find_line(word.log, "              . d(C8     - C10   ) =    1.00000 A"), 0);
    // Four labels: the angle between the bonds C10-C8 and C11-C10 (90 degrees here).
    auto four = run_keywords(cell + atoms + "ANG C8 C10 C10 C11\n");
    EXPECT_GE(find_prefix(four.log, "    . ANGLES CALCULATIONS"), 0);
}

// READ_FACES and READ_TIDY_OUT without an argument read the files of the absorption and
// TIDY programs.
TEST(GeometryKeywords, DefaultFaceAndTidyFiles) {
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/readers/crystal.faces", "absorb.ins");
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/readers/tidy.out", "stidy.out");
    auto faces = run_keywords("READ_FACES\n");
    EXPECT_GE(find_line(faces.log, "     FACE  1  0  0  0.05"), 0);
    auto tidy = run_keywords("READ_TIDY_OUT\n");
    EXPECT_GE(find_line(tidy.log, "  . TIDY output file: stidy.out"), 0);
}

// A log that cannot be opened (the run's log or a documentation file): the fixed message
// through the message writer, and the run ends with status 1.
TEST(RunFailures, LogThatCannotBeOpened) {
    const std::vector<std::string> message = {
        "   ", "    !! Problem opening tavrex.log file. Please exit other instances of TAVREX. !!",
        "    !! Program will be stopped. !!", "   "};
    struct failure {
        const char* folder;
        const char* arguments;
    };
    for (const auto& c : {failure{"tavrex.log", "cell.cfl"}, failure{"TAVREX_keys.txt", "KEYS"}}) {
        SCOPED_TRACE(c.arguments);
        std::filesystem::create_directory(c.folder);
        write_file("cell.cfl", "CELL 5 5 5\n");
        const std::string command =
            std::string("'") + TAVREX_BINARY + "' " + c.arguments + " < /dev/null > screen.txt 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const auto screen = odx_test::file_lines("screen.txt");
        int at = find_line(screen, message[1]);
        ASSERT_GE(at, 1);
        EXPECT_EQ(std::vector<std::string>(screen.begin() + at - 1, screen.begin() + std::min<int>(at + 3, screen.size())),
                  message);
        std::filesystem::remove(c.folder);
    }
}

// The pattern files name the structure file they come from: the CIF read last, else the INS.
TEST(PatternFiles, TitlesNameTheInputFile) {
    copy_check("rutile.cif");
    auto cif = run_keywords("READ_CIF rutile.cif\nWAVE X_CU\nGEN_HKL 2THETA_min=20. 2THETA_max=60. OUT PAT\n");
    auto prf = odx_test::file_lines("rutile_pat_x.PRF");
    ASSERT_FALSE(prf.empty());
    EXPECT_EQ(prf[0], "Simulation of X-ray diffraction pattern. PRF file created by TAVREX (input CIF file :rutile.cif)");
    auto xy = odx_test::file_lines("rutile_pat_x.XY");
    ASSERT_GT(xy.size(), 4u);
    EXPECT_EQ(xy[3], "! . Input CIF file : rutile.cif");
    EXPECT_EQ(xy[4], "! ");
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/readers/fe2o3.ins", "fe2o3.ins");
    auto ins = run_keywords("READ_INS fe2o3.ins\nWAVE X_CU\nGEN_HKL 2THETA_min=20. 2THETA_max=60. OUT PAT\n");
    prf = odx_test::file_lines("fe2o3_pat_x.PRF");
    ASSERT_FALSE(prf.empty());
    EXPECT_EQ(prf[0], "Simulation of X-ray diffraction pattern. PRF file created by TAVREX (input INS file :fe2o3.ins)");
    xy = odx_test::file_lines("fe2o3_pat_x.XY");
    ASSERT_GT(xy.size(), 4u);
    EXPECT_EQ(xy[3], "! . Input INS file : fe2o3.ins");
}

}  // namespace

#include "tavrex/cif_archive/tavrex_cif_completion.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"

namespace {

// The structure name and folder of WinGX's settings: the keys anywhere in a line, the value
// after the first "=", the name cut to 32 characters; "?" with a message without the file.
TEST(WinGXSettings, NameAndFolderOfTheStructure) {
    const std::string folder = std::filesystem::current_path().string();
    write_file("wingx.ini", "[Settings]\n  StructureDirectory=/data/s2dipy\nLast StructureName=" +
                                std::string(40, 'n') + "\nStructureName=late\n");
    tavrex::open_log(false);
    setenv("WINGXDIR", (folder + "/").c_str(), 1);
    std::string name, dir;
    tavrex::read_WinGX_ini(name, dir);
    EXPECT_EQ(name, std::string(32, 'n'));
    EXPECT_EQ(dir, "/data/s2dipy");
    setenv("WINGXDIR", (folder + "/nowhere").c_str(), 1);
    tavrex::read_WinGX_ini(name, dir);
    EXPECT_EQ(name, "?");
    EXPECT_EQ(dir, "?");
    unsetenv("WINGXDIR");
    tavrex::read_WinGX_ini(name, dir);
    EXPECT_EQ(name, "?");
    rt::close(tavrex::log_unit);
    auto log = odx_test::file_lines("tavrex.log");
    EXPECT_GE(find_line(log, "  Error opening the " + folder + "/nowhere/wingx.ini WinGX setting file !!"), 0);
    EXPECT_GE(find_line(log, "    !! WinGX not installed !!"), 0);
}

// A reflection list that cannot be made is refused with its message, the run going on: a
// wavelength of 0 for a 2theta range, and a range of more reflections than memory holds.
TEST(GeometryKeywords, ReflectionListsOutOfRangeAreRefused) {
    const std::string cases[][2] = {
        {"CELL 5 5 5\nSPGR P 1\nGEN_HKL STL_min=0 STL_max=1000 OUT\n",
         " Too many reflections in the range (more than 20000000): reduce the range !"},
        {"CELL 5 5 5\nSPGR P 1\nGEN_HKL D_min=0.0000001 D_max=5 OUT\n",
         " Too many reflections in the range (more than 20000000): reduce the range !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        auto r = run_keywords(c[0] + "CELL 4 4 4\n");
        EXPECT_EQ(r.status, 256);  // the refused line fails the run, which goes on
        EXPECT_GE(find_line(r.log, c[1]), 0);
        EXPECT_LT(find_prefix(r.log, " >>> Input error in"), 0);  // the message stands alone
        EXPECT_GE(find_line(r.log, "    >> Input command: CELL 4 4 4"), 0);
    }
}

// A refused atom, atom of a connectivity or value of a keyword line gives its own message
// and no further line; the run goes on to the next keyword and ends as a failed one.
TEST(GeometryKeywords, RefusedKeywordLinesGiveTheirOwnMessageAlone) {
    const std::string cases[][2] = {
        {"ATOM O1 O 0.1 q 0.3\n", "... Wrong y atomic coordinate ..."},
        {"ATOM O1 O 1/2 1/3 q\n", "... Wrong z atomic coordinate ..."},
        {"ATOM O1 O 0.1 0.2 0.3 b 1\n", "... Wrong atomic Biso ..."},
        {"CELL 5 5 5\nSPGR P 1\nATOM O1 O 0 0 0\nCONN Q9 2.0\n", " Wrong atom for connectivity calculations !"},
        {"WAVE x\n", " >> Error reading file at line: WAVE !"},
        {"CONT Qq 2 C 4\n", "   !!! QQ: incorrect atomic symbol !!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        auto r = run_keywords(c[0] + "CELL 4 4 4\n");
        EXPECT_EQ(r.status, 256);
        EXPECT_GE(find_line(r.log, c[1]), 0);
        EXPECT_LT(find_prefix(r.log, " >>> Input error in"), 0);
        EXPECT_GE(find_line(r.log, "    >> Input command: CELL 4 4 4"), 0);
    }
}

}  // namespace
