// Fetchnum end to end: the built program on numor files written here, in a folder of its
// own, with the screen, the log and the files it writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "maps/detector_geometry.h"
#include "numor_fixture.h"
#include "numors/current_instrument.h"
#include "numors/sxtal_numor_readers.h"
#include "runtime/format.h"

namespace {

namespace fs = std::filesystem;
using numor_test::Numor_Writer;

std::string contents(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A PWB run of four cells (2theta 5.0, 5.2, 5.4, 5.6) at a sample temperature.
Numor_Writer pwb_numor(int numor, float temperature, float monitor = 5000.0f) {
    Numor_Writer w;
    w.r_block(numor);
    w.a_block("PWB     jdoe  12-Mar-19 10:11:12 ");
    w.a_block("Silicon");
    w.s_block();
    auto f = numor_test::zeros(50);
    f[6] = 5.0f;
    f[17] = 2.52f;
    f[45] = temperature;
    f[46] = temperature;
    f[47] = temperature;
    w.f_block(f);
    std::vector<int> head(31, 0);
    head[3] = 1;
    head[4] = 1;
    head[8] = 3;
    head[23] = 4;
    w.i_block(head);
    w.f_block({30000, monitor, 42, 20500});
    w.i_block({10 + numor % 100, 20, 30, 40});
    return w;
}

class Fetchnum : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::current_path() / (std::string("fetchnum_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        std::ofstream(dir_ / "plain.txt") << "not a folder\n";
    }
    void numors(int first, int last, float t0 = 300.0f, float dt = 0.0f, std::vector<int> missing = {}) const {
        for (int n = first; n <= last; ++n) {
            if (std::find(missing.begin(), missing.end(), n) != missing.end()) continue;
            pwb_numor(n, t0 + dt * float(n - first)).save((dir_ / "data" / rt::format("(i6.6)", n)).string());
        }
    }
    int run(const std::string& arguments) {
        const std::string command = "cd '" + dir_.string() + "' && '" FETCHNUM_PATH "' " + arguments + " < /dev/null > screen.txt 2>&1";
        const int status = std::system(command.c_str());
        screen_ = contents(dir_ / "screen.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string file(const std::string& name) const { return contents(dir_ / name); }
    bool exists(const std::string& name) const { return fs::exists(dir_ / name); }
    fs::path dir_;
    std::string screen_;
};

TEST_F(Fetchnum, WithoutArgumentsShowsTheUsageAndWritesNoLog) {
    EXPECT_EQ(run(""), 0);
    std::vector<std::string> lines;
    std::stringstream s(screen_);
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 71u + 2u);  // the usage text, then the finish prompt
    EXPECT_EQ(lines[1], "  FETCHNUM PROGRAM");
    EXPECT_EQ(lines[14], "  -ins   instrument_name     : Instrument name (PWB, PWA,...)");
    EXPECT_EQ(lines.back(), " => Press <enter> to finish ");
    for (const auto& l : lines)
        if (l.size() > 30 && l.rfind("  -", 0) == 0 && l.find(':') != std::string::npos) {
            EXPECT_EQ(l[29], ':') << l;
        }
    EXPECT_FALSE(exists("fetchnum.log"));
}

TEST_F(Fetchnum, RefusedCommandsEndWithTheirMessageTheUsageAndTheCommand) {
    struct Case {
        const char* command;
        const char* message;  // empty: refused without a message
    } cases[] = {
        {"-ins PWB -num 1 2 3 4 5 -dir data", "The number of blocks for Numors are wrong!"},
        {"-ins PWB -num 0 10 -dir data", "Numors numbers are not valid!"},
        {"-ins PWB -num 1 10 0 -dir data", "The step between Numors has to be a positive number!"},
        {"-num 1 -dir data", "Instrument name was not provided!"},
        {"-ins PWB -dir data", "No numors were written!"},
        {"-ins PWB -num 1 2 3 4 5 6 7 8 9 10 11 -dir data", "No numors were written!"},
        {"-ins PWB -num 1", "Directory Data for Numors for Windows System have to be written!"},
        {"-ins PWB -num 1 -dir nowhere", "  The Directory nowhere/  doesn't exist!"},
        {"-ins PWB -num 1 -dir plain.txt", "  The Directory plain.txt/  doesn't exist!"},
        {"-ins PWB -num 1 -dir data -lab temp", "At the moment the only option is -label T"},
        {"-ins PWB -num 1 -dir data -add X 1", "The correct format for 'add' is: -add T dT  or -add N n"},
        {"-ins PWB -num 1 -dir data -add N", "The correct format for 'add' is: -add N n"},
        {"-ins PWB -num 1 -dir data -infos", " Command line: -infos"},
        {"-ins PWB -num 1 -dir data -dex 200 201", "Detector numbers after -dex have to be between 1 and 128!"},
        {"-ins PWB -num 1 -dir data -fmt", "Code not valid for Output Format!"},
        {"-ins PWB -num 1 -dir data -zer -0.5", ""},
        {"-ins PWB -num 1 -dir data -dex 12", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.command), 1) << c.command;
        if (*c.message) {
            EXPECT_NE(screen_.find(std::string(" => Message Error: ") + c.message + "\n"), std::string::npos) << c.command << "\n" << screen_;
        } else {
            EXPECT_EQ(screen_.find(" => Message Error: "), std::string::npos) << c.command;
        }
        EXPECT_NE(screen_.find("  FETCHNUM PROGRAM"), std::string::npos) << c.command;
        EXPECT_NE(screen_.find(std::string(" => The input cmdline was: ") + c.command + "\n"), std::string::npos) << c.command;
    }
    // A command beyond its 1024 characters is refused, not cut to another folder's name.
    EXPECT_EQ(run("-ins PWB -num 1 -dir " + std::string(1100, 'd')), 1);
    EXPECT_NE(screen_.find(" => Message Error: The command is longer than 1024 characters\n"), std::string::npos) << screen_;
    EXPECT_EQ(screen_.find("doesn't exist"), std::string::npos) << screen_;
}

// A numor cut short is skipped with the reader's message; the others are written, the run ends with its usual
// last lines and a failure status.
TEST_F(Fetchnum, AnUnreadableNumorIsSkippedAndTheRunEndsInError) {
    numors(100, 102);
    const std::string whole = file("data/000101");
    for (std::size_t lines : {1u, 3u}) {
        std::size_t cut = 0;
        for (std::size_t n = 0; n < lines; ++n) cut = whole.find('\n', cut) + 1;
        std::ofstream(dir_ / "data" / "000101", std::ios::binary) << whole.substr(0, cut);
        EXPECT_EQ(run("-ins PWB -num 100 102 -dir data -cod cu"), 1) << screen_;
        EXPECT_NE(screen_.find(" => Message Error: This numor does not correspond with PWB Format\n"), std::string::npos) << screen_;
        EXPECT_EQ(screen_.find("Numor file:"), std::string::npos) << screen_;
        EXPECT_NE(screen_.find(" => Program Fetchnum finished normally, look at the file: fetchnum.log for details\n"),
                  std::string::npos)
            << screen_;
        EXPECT_EQ(screen_.find("finished in error"), std::string::npos) << screen_;
        EXPECT_NE(file("fetchnum.log").find("\n => Program Fetchnum finished normally\n"), std::string::npos);
        EXPECT_TRUE(exists("cu_000100.xys"));
        EXPECT_TRUE(exists("cu_000102.xys"));
        EXPECT_FALSE(exists("cu_000101.xys"));
    }
    numors(101, 101);
    EXPECT_EQ(run("-ins PWB -num 100 102 -dir data -cod cu"), 0) << screen_;
    EXPECT_NE(screen_.find(" => Program Fetchnum finished normally, look at the file: fetchnum.log"), std::string::npos);
}

// A numor found only as its ".Z" file is expanded by 7z (started directly, a stub here) into the current folder,
// read, and its expanded copy removed; the compressed original stays, also when the data folder is the current
// one under another name. With the data folder ./ the expanded copy is kept.
TEST_F(Fetchnum, ACompressedNumorIsExpandedReadAndOnlyItsCopyRemoved) {
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "7z") << "#!/bin/sh\n"
                                 "echo \"$*\" >> 7z.log\n"
                                 "f=\"$3\"; b=$(basename \"$f\" .Z); cp \"$f\" \"$b\"\n";
    fs::permissions(bin / "7z", fs::perms::owner_all);
    struct Case {
        std::string dir, compressed;
        bool copy_kept;
    };
    const std::vector<Case> cases = {
        {"data", "data/000101.Z", false},
        {"../" + dir_.filename().string() + "/", "000101.Z", false},
        {"./", "000101.Z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        fs::remove_all(dir_ / "data");
        fs::create_directories(dir_ / "data");
        for (const char* f : {"000100", "000101", "000102", "000101.Z", "7z.log", "cu_000101.xys"}) fs::remove(dir_ / f);
        // The numors lie in the data folder named by the case.
        const fs::path data = c.dir == "data" ? dir_ / "data" : dir_;
        numors(100, 102);
        for (const char* n : {"000100", "000102"}) fs::rename(dir_ / "data" / n, data / n);
        fs::rename(dir_ / "data" / "000101", dir_ / c.compressed);
        const std::string command = "PATH='" + bin.string() + ":/usr/bin:/bin' '" FETCHNUM_PATH "'";
        const int status = std::system(("cd '" + dir_.string() + "' && " + command + " -ins PWB -num 100 102 -dir " + c.dir +
                                        " -cod cu < /dev/null > screen.txt 2>&1")
                                           .c_str());
        screen_ = file("screen.txt");
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << screen_;
        EXPECT_EQ(file("7z.log"), "e -y " + (c.dir == "data" ? std::string("data/") : c.dir) + "000101.Z\n");
        EXPECT_TRUE(exists("cu_000101.xys")) << screen_;
        EXPECT_TRUE(exists(c.compressed));
        EXPECT_EQ(exists("000101"), c.copy_kept);
    }
}

TEST_F(Fetchnum, OneFilePerNumorWithABufferFileFromSixFiles) {
    numors(100, 106, 300.0f, 0.0f, {103});
    // A numor missing from the range is passed over: the run still ends well.
    EXPECT_EQ(run("-ins PWB -num 100 106 -dir data -cod Si -zer 0.1"), 0);
    EXPECT_NE(screen_.find(" => Message Error: The Numor data/000103 doesn't exist\n"), std::string::npos) << screen_;
    const std::vector<std::string> names = {"Si_000100.xys", "Si_000101.xys", "Si_000102.xys",
                                            "Si_000104.xys", "Si_000105.xys", "Si_000106.xys"};
    std::string buffer;
    for (const auto& n : names) {
        EXPECT_TRUE(exists(n)) << n;
        EXPECT_NE(screen_.find(" => Writing file: " + n + "\n"), std::string::npos) << n;
        buffer += n + "\n";
    }
    EXPECT_EQ(file("Si.buf"), buffer);
    // The zero shift moves every 2theta by 0.1.
    const std::string xys = file("Si_000100.xys");
    EXPECT_NE(xys.find("5.1"), std::string::npos) << xys;
    EXPECT_EQ(xys.find(" 5.0000"), std::string::npos) << xys;
    const std::string log = file("fetchnum.log");
    EXPECT_NE(log.find("               PROGRAM  Fetchnum               \n"), std::string::npos);
    EXPECT_NE(log.find(" => Allocated arrays for:      6 numors\n"), std::string::npos) << log;
    EXPECT_NE(screen_.find(" => Program Fetchnum finished normally, look at the file: fetchnum.log for details\n"), std::string::npos);
}

// A command whose numors are all missing goes on as any other: no output file (with the
// add flag neither: there is no numor to add), or a listing of the head alone; the run ends
// with its usual last lines and a failure status.
TEST_F(Fetchnum, ACommandThatReadsNoNumorGoesOnAndTheRunEndsInError) {
    numors(100, 101);
    // Each command with the log lines of its grouping.
    const struct {
        const char* command;
        const char* grouping;
    } commands[] = {
        {"-ins PWB -num 200 205 -dir data -cod none", ""},
        {"-ins PWB -num 200 205 -dir data -add -cod none", " => All Numors have been added in a single file\n"},
        {"-ins PWB -num 200 205 -dir data -add N 2 -cod none",
         " => Number of files to be created by adding:      2 numors at a time:     0\n"},
        {"-ins PWB -num 200 205 -dir data -add T 1 -cod none", "\n => Adding numors by dT range:   1.0000 K\n\n"},
    };
    for (const auto& [command, grouping] : commands) {
        SCOPED_TRACE(command);
        EXPECT_EQ(run(command), 1);
        EXPECT_NE(file("fetchnum.log").find(grouping), std::string::npos) << file("fetchnum.log");
        EXPECT_NE(screen_.find(" => Message Error: The Numor data/000205 doesn't exist\n"), std::string::npos) << screen_;
        EXPECT_EQ(screen_.find("No Numor of the command"), std::string::npos) << screen_;
        EXPECT_EQ(screen_.find("Writing file"), std::string::npos) << screen_;
        EXPECT_NE(screen_.find(" => Program Fetchnum finished normally, look at the file: fetchnum.log for details\n"),
                  std::string::npos)
            << screen_;
        EXPECT_NE(file("fetchnum.log").find(" => Allocated arrays for:      0 numors\n"), std::string::npos);
        for (const auto& e : fs::directory_iterator(dir_))
            EXPECT_NE(e.path().filename().string().rfind("none", 0), 0u) << e.path();
    }
    EXPECT_EQ(run("-ins PWB -num 200 205 -dir data -inf"), 1);
    EXPECT_NE(screen_.find(" => The information about read Numors are in file: info_data_PWB.inf\n"), std::string::npos)
        << screen_;
    const std::string info = file("info_data_PWB.inf");
    EXPECT_EQ(info.substr(0, info.find('\n')), "  INFORMATION ABOUT NUMORS 000200 TO 000205 FROM PWB");
    EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 4) << info;
    // In an instruction file the next command runs.
    std::ofstream(dir_ / "two_commands") << " -ins PWB -dir data -num 200 201 -cod none\n -ins PWB -dir data -num 100 101 -cod si\n";
    EXPECT_EQ(run("-fil two_commands"), 1);
    EXPECT_TRUE(exists("si_000100.xys")) << screen_;
    EXPECT_TRUE(exists("si_000101.xys"));
    EXPECT_NE(screen_.find(" => Number of processed lines:  2\n"), std::string::npos) << screen_;
}

// The log, the buffer file and the patterns are written as the run goes: a run that ends
// with a failure replaces the files of an earlier run all the same.
TEST_F(Fetchnum, ARunEndingInFailureStillReplacesTheFilesOfAnEarlierRun) {
    numors(100, 105, 10.0f, 1.0f);
    std::ofstream(dir_ / "commands") << " -ins PWB -dir data -num 100 105 -cod Si\n -ins PWB -dir data -num 0 10 -cod Si\n";
    const struct {
        const char* arguments;
        const char* in_log;
    } cases[] = {
        {"-ins PWB -num 0 10 -dir data -cod x", "   -ins PWB -num 0 10 -dir data -cod x\n"},
        {"-ins PWB -num 100 102 -dir data -add T 1 -cod tw",
         " => WARNING! Some Numors weren't selected to be added in a particular range (check the following list!)\n"},
        {"-ins PWB -num 200 205 -dir data -cod none -inf", " => Information file: info_data_PWB.inf\n"},
        {"-fil commands", " => The buffer file: Si.buf  has been created\n"},
    };
    for (const auto& [arguments, in_log] : cases) {
        SCOPED_TRACE(arguments);
        for (const char* old : {"fetchnum.log", "Si.buf", "Si_000100.xys", "info_data_PWB.inf"})
            std::ofstream(dir_ / old) << "an earlier run\n";
        EXPECT_EQ(run(arguments), 1) << screen_;
        const std::string log = file("fetchnum.log");
        EXPECT_EQ(log.find("an earlier run"), std::string::npos) << log;
        EXPECT_NE(log.find(in_log), std::string::npos) << log;
        if (std::string(arguments).find("-inf") != std::string::npos) {
            EXPECT_EQ(file("info_data_PWB.inf").rfind("  INFORMATION ABOUT NUMORS 000200 TO 000205 FROM PWB\n", 0), 0u);
        }
    }
    // The last case: the first command's patterns and buffer file stay when the second is refused.
    EXPECT_EQ(file("Si.buf"), "Si_000100.xys\nSi_000101.xys\nSi_000102.xys\nSi_000103.xys\nSi_000104.xys\nSi_000105.xys\n");
    EXPECT_NE(file("Si_000100.xys"), "an earlier run\n");
    EXPECT_NE(screen_.find("Numors numbers are not valid!"), std::string::npos) << screen_;
}

TEST_F(Fetchnum, NumorsAddedInBlocksLeaveAnIncompleteBlockOut) {
    numors(100, 109);
    run("-ins PWB -num 100 109 -dir data -add N 3 -fmt 0 -cod blk");
    for (const char* n : {"blk_0001.dat", "blk_0002.dat", "blk_0003.dat"}) EXPECT_TRUE(exists(n)) << n;
    EXPECT_FALSE(exists("blk_0004.dat"));
    EXPECT_FALSE(exists("blk.buf"));
    EXPECT_NE(file("fetchnum.log").find(" => Number of files to be created by adding:      3 numors at a time:     3\n"), std::string::npos);
}

TEST_F(Fetchnum, TemperatureWindowsAndTheirBorders) {
    numors(100, 102, 10.0f, 1.0f);  // 10, 11 and 12 K; 11 K lies on the border of dT 1
    EXPECT_EQ(run("-ins PWB -num 100 102 -dir data -add T 1 -cod tw"), 1);
    EXPECT_NE(screen_.find(" => Message Error: Some Numors weren't selected to be added in a particular range\n"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find("    Numor: 000101  Interval:     0\n"), std::string::npos) << screen_;
    EXPECT_FALSE(exists("tw_0001.xys"));

    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "data");
    pwb_numor(200, 10.0f).save((dir_ / "data" / "000200").string());
    pwb_numor(201, 10.4f).save((dir_ / "data" / "000201").string());
    pwb_numor(202, 13.0f).save((dir_ / "data" / "000202").string());
    EXPECT_EQ(run("-ins PWB -num 200 202 -dir data -add T 0.5 -cod tw -lab T"), 0);
    // 10.0 and 10.4 K in the first window, 13.0 K in the second; the names carry the
    // temperature of the window's first numor.
    EXPECT_TRUE(exists("tw_000200_10p0K.xys")) << screen_;
    EXPECT_TRUE(exists("tw_000202_13p0K.xys")) << screen_;
    EXPECT_NE(file("fetchnum.log").find("      Numor: 000201  Interval:     1 Temperature(K):   10.400\n"), std::string::npos);
}

TEST_F(Fetchnum, InformationListingOfTheHeaders) {
    numors(100, 110, 300.0f, 0.0f, {105});
    run("-ins PWB -num 100 110 -dir data -inf -yc 2014 3");
    const std::string info = file("info_data_PWB.inf");
    EXPECT_EQ(info.substr(0, info.find('\n')), "  INFORMATION ABOUT NUMORS 000100 TO 000110 OF CYCLE000003 AND YEAR 002014 FROM PWB");
    // Numor, title and header in their 32-character fields, then the numbers.
    const std::string numbers = rt::format("(f8.2,f12.1,3f8.2,f12.5)", 30.0f, 5000.0f, 300.0f, 300.0f, 300.0f, 2.52f);
    const auto at = info.find("     104  Silicon" + std::string(25, ' ') + "  ");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(info.substr(at + 8 + 2 + 32 + 2 + 32, numbers.size() + 1), numbers + "\n") << info;
    int rows = 0;
    for (std::size_t p = info.find("Silicon"); p != std::string::npos; p = info.find("Silicon", p + 1)) ++rows;
    EXPECT_EQ(rows, 10);
    EXPECT_NE(screen_.find(" => The information about read Numors are in file: info_data_PWB.inf\n"), std::string::npos);
    EXPECT_FALSE(exists("PWB_000100.xys"));
}

TEST_F(Fetchnum, StepAndBlocksSelectTheCandidates) {
    numors(100, 110);
    numors(200, 202);
    run("-ins PWB -num 100 109 3 -dir data -cod st");
    for (int n : {100, 103, 106, 109}) EXPECT_TRUE(exists("st_000" + std::to_string(n) + ".xys")) << n;
    EXPECT_FALSE(exists("st_000101.xys"));
    run("-ins PWB -num 100 102 200 202 -dir data -cod bl");
    for (int n : {100, 101, 102, 200, 201, 202}) EXPECT_TRUE(exists("bl_000" + std::to_string(n) + ".xys")) << n;
    EXPECT_FALSE(exists("bl_000150.xys"));
    EXPECT_NE(file("fetchnum.log").find(" => Allocated arrays for:      6 numors\n"), std::string::npos);
}

TEST_F(Fetchnum, InstructionFileJoinsContinuedLinesAndStopsAtAnEmptyLine) {
    numors(100, 104);
    std::ofstream(dir_ / "run_pwb") << " -ins PWB -dir data &\n -num 100 101 -cod one\n -ins PWB -dir data -num 103 104 -add -cod two\n\n"
                                       " -ins PWB -dir data -num 102 -cod three\n";
    run("-fil run_pwb");
    EXPECT_TRUE(exists("one_000100.xys"));
    EXPECT_TRUE(exists("one_000101.xys"));
    EXPECT_TRUE(exists("two_0001.xys"));
    EXPECT_FALSE(exists("three_000102.xys"));
    EXPECT_NE(screen_.find(" => Number of processed lines:  3\n => No more lines in run_pwb to process\n"), std::string::npos) << screen_;
    EXPECT_NE(file("fetchnum.log").find(" => Final command line: \n   -ins PWB -dir data -num 100 101 -cod one\n"), std::string::npos);

    EXPECT_EQ(run("-fil missing_file"), 1);
    EXPECT_NE(screen_.find(" File with instructions to run the program not found!\n"), std::string::npos) << screen_;
    std::ofstream(dir_ / "cut_short") << " -ins PWB -dir data &\n";
    EXPECT_EQ(run("-fil cut_short"), 1);
    EXPECT_NE(screen_.find(" Problems reading the instructions to run the program!\n"), std::string::npos) << screen_;
}

// A single-crystal run of the 32 x 32 detector: an omega scan of two frames.
Numor_Writer sck_numor(int numor) {
    Numor_Writer w;
    w.r_block(numor);
    w.a_block("SCK jdoe      19-Mar-21 08:00:00");
    std::string a2 = "Garnet crystal";
    a2.resize(72, ' ');
    w.a_block(a2 + "omega");
    std::vector<int> head(31, 0);
    head[1] = 2;
    head[3] = 3;
    head[4] = 1;
    head[6] = 2;
    head[8] = 1;
    head[23] = 1024;
    w.i_block(head);
    auto f = numor_test::zeros(50);
    f[0] = -1;
    f[3] = 5;     // phi
    f[5] = 20;    // omega
    f[6] = 40;    // gamma
    f[8] = 0.08f;  // UB, rows of the orientation matrix
    f[12] = 0.09f;
    f[16] = 0.07f;
    f[17] = 1.18f;
    w.f_block(f);
    for (int fr = 1; fr <= 2; ++fr) {
        w.f_block({1000.0f, 50, 7, 20000.0f + 100.0f * fr});
        std::vector<int> c(1024);
        for (int p = 0; p < 1024; ++p) c[std::size_t(p)] = (p * 7 + fr) % 50;
        w.i_block(c);
    }
    return w;
}

// Writes the runs 300 and 301 into data/ and gives the box they cover, from the library as
// the program computes it, as two answer lines (low, high).
std::pair<std::string, std::string> sck_runs_and_their_box(const fs::path& dir) {
    for (int n : {300, 301}) sck_numor(n).save((dir / "data" / rt::format("(i6.6)", n)).string());
    odx::Vec3 hmin{}, hmax{};
    bool first = true;
    for (int n : {300, 301}) {
        odx::SXTAL_Numor_Type r;
        odx::Read_SXTAL_Numor((dir / "data" / rt::format("(i6.6)", n)).string(), "SCK", r);
        EXPECT_FALSE(odx::Numor_Error_Flag) << odx::Numor_Error_Message;
        if (first) {
            odx::Set_Current_UB(r.wavelength, r.ub);
            odx::Set_Detector_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
            hmin = r.hmin;
            hmax = r.hmax;
            first = false;
        }
        for (int iv : {1, 32})
            for (int ih : {1, 32})
                for (int f : {1, 2}) {
                    odx::Vec3 z{};
                    odx::Pixel_Scattering_Vector(iv, ih, f, r, z);
                    const auto& m = odx::Current_Orient.orient_ub_inv;
                    for (int i = 0; i < 3; ++i) {
                        const float h = m[std::size_t(i)][0] * z[0] + m[std::size_t(i)][1] * z[1] + m[std::size_t(i)][2] * z[2];
                        hmin[std::size_t(i)] = std::min(hmin[std::size_t(i)], h);
                        hmax[std::size_t(i)] = std::max(hmax[std::size_t(i)], h);
                    }
                }
    }
    const std::string low = rt::format("(3es18.9)", hmin[0], hmin[1], hmin[2]) + "\n";
    const std::string high = rt::format("(3es18.9)", hmax[0], hmax[1], hmax[2]) + "\n";
    return {low, high};
}

TEST_F(Fetchnum, SingleCrystalRunsGiveTheReciprocalSpaceGrid) {
    // The data box typed back as the requested box (its limits are inclusive).
    const auto [low, high] = sck_runs_and_their_box(dir_);
    // An outside box first, then crossed limits, then the data box; too many divisions
    // (504,000,000 bytes), then 4 x 4 x 4.
    std::ofstream(dir_ / "answers.txt") << "1000 1000 1000\n1001 1001 1001\n" << high << low << low << high << "1000 1000 126\n4 4 4\n\n";
    const std::string command = "cd '" + dir_.string() + "' && '" FETCHNUM_PATH "' -ins SCK -num 300 301 -dir data < answers.txt > screen.txt 2>&1";
    const int status = std::system(command.c_str());
    screen_ = contents(dir_ / "screen.txt");
    ASSERT_EQ(status, 0) << screen_;
    EXPECT_NE(screen_.find(" => Now we have to construct I(qh,qk,ql)"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" => Warning! given hmin,hmax out of range!"), std::string::npos);
    EXPECT_NE(screen_.find(" => Warning! All hmin components have to be lower than hmax components!"), std::string::npos);
    EXPECT_NE(screen_.find(" => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ..."), std::string::npos);
    const fs::path grid = dir_ / "Z_hkl_000300_000301.bin";
    ASSERT_TRUE(fs::exists(grid)) << screen_;
    EXPECT_EQ(fs::file_size(grid), 112u + 4u * 64u);
    std::ifstream in(grid, std::ios::binary);
    std::string head(80, ' ');
    in.read(head.data(), 80);
    EXPECT_EQ(head.substr(0, 17), "Z_HKL Binary File");
    float reals[5];
    std::int32_t div[3];
    in.read(reinterpret_cast<char*>(reals), sizeof reals);
    in.read(reinterpret_cast<char*>(div), sizeof div);
    EXPECT_NEAR(reals[0], 100.0f * 0.08f, 1e-3f);  // 100 a* of a diagonal UB
    EXPECT_EQ(div[0], 4);
    EXPECT_EQ(div[2], 4);

    // Added by temperature windows, the two runs (at one temperature) make one group, which
    // goes to the grid as well.
    fs::remove(grid);
    std::ofstream(dir_ / "answers.txt") << low << high << "4 4 4\n\n";
    ASSERT_EQ(std::system((command.substr(0, command.find(" < ")) + " -add T 1" + command.substr(command.find(" < "))).c_str()), 0)
        << contents(dir_ / "screen.txt");
    EXPECT_TRUE(fs::exists(grid)) << contents(dir_ / "screen.txt");
    EXPECT_NE(contents(dir_ / "fetchnum.log").find("      Numor: 000301  Interval:     1"), std::string::npos)
        << contents(dir_ / "fetchnum.log");
}

// A grid file that cannot be created (a folder holds its name) and an unreadable number of
// divisions end the run with the run time's own message, which keeps the reason.
TEST_F(Fetchnum, AGridThatCannotBeWrittenOrUnreadableDivisionsEndTheRunWithTheReason) {
    const auto [low, high] = sck_runs_and_their_box(dir_);
    struct Case {
        std::string divisions;
        bool folder;                       // a folder of the grid file's name is in the way
        std::vector<std::string> reasons;  // parts of the message
    };
    const std::vector<Case> cases = {
        {"4 4 4", true, {"Z_hkl_000300_000301.bin", "Is a directory"}},
        {"4 x 4", false, {"integer"}},
    };
    const fs::path grid = dir_ / "Z_hkl_000300_000301.bin";
    for (const Case& c : cases) {
        fs::remove_all(grid);
        if (c.folder) fs::create_directory(grid);
        std::ofstream(dir_ / "answers.txt") << low << high << c.divisions << "\n\n";
        const std::string command =
            "cd '" + dir_.string() + "' && '" FETCHNUM_PATH "' -ins SCK -num 300 301 -dir data < answers.txt > screen.txt 2>&1";
        const int status = std::system(command.c_str());
        screen_ = contents(dir_ / "screen.txt");
        ASSERT_TRUE(WIFEXITED(status)) << c.divisions;
        EXPECT_EQ(WEXITSTATUS(status), 1) << screen_;
        for (const std::string& reason : c.reasons)
            EXPECT_NE(screen_.find(reason), std::string::npos) << reason << "\n" << screen_;
        EXPECT_EQ(screen_.find("Error opening"), std::string::npos) << screen_;
        EXPECT_EQ(screen_.find("Error reading the number of divisions"), std::string::npos) << screen_;
        EXPECT_EQ(fs::is_regular_file(grid), false) << c.divisions;
    }
}

}  // namespace

// The instrument code is its first four characters without the blanks among them, and a
// UB-matrix file is named by its whole path, however long.
TEST_F(Fetchnum, InstrumentCodeAndUbFileAsTyped) {
    numors(100, 101);
    EXPECT_EQ(run("-ins PWB x -num 100 101 -dir data -cod cu"), 0) << screen_;
    EXPECT_TRUE(exists("cu_000100.xys"));
    EXPECT_TRUE(exists("cu_000101.xys"));
    // SCK followed by another word is the single-crystal instrument: its listing head.
    EXPECT_EQ(run("-ins SCK x -num 300 -dir data -inf"), 1) << screen_;
    EXPECT_NE(screen_.find("   Numor          Title                                  Header                 Hmin"), std::string::npos)
        << screen_;

    const std::string folder = "orientation matrices of the silicon standard measured at 300 K in March 2019";
    fs::create_directories(dir_ / folder);
    std::ofstream(dir_ / folder / "ubfrom.raf") << " 0.1 0.0 0.0\n 0.0 0.1 0.0\n 0.0 0.0 0.1\n 1.5\n";
    const std::string path = folder + "/ubfrom.raf";
    ASSERT_GT(path.size(), 80u);
    EXPECT_EQ(run("-ins PWB -num 100 -dir data -cod ub -mat \"" + path + "\""), 0) << screen_;
    EXPECT_EQ(screen_.find("UB-matrix"), std::string::npos) << screen_;
}
