// Runs of korvcon's main routine one after another in one process (as korvwin runs every
// job of a session): each run starts from the state of a fresh process, so that a small
// job after a large one writes, byte for byte, the files it writes alone.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_case_files.h"

namespace {

namespace fs = std::filesystem;

const fs::path examples = fs::path(SOURCE_ROOT) / "examples" / "korvcon";

std::string contents(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text without the lines that hold the clock (dates, times, CPU time).
std::string without_clock(const std::string& text) {
    static const std::regex clock("(Date|Time|CPU|time:|Run finished| minutes$)");
    std::stringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (!std::regex_search(line, clock)) out += line + "\n";
    return out;
}

fs::path fresh(const std::string& name) {
    const fs::path dir = fs::current_path() / ("fresh_run_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void copy_garnet(const fs::path& dir) {
    for (const char* f : {"garnet.pcr", "garnet.raw"}) fs::copy_file(examples / f, dir / f);
}

// garnet refined by the korvcon program, alone in its process.
fs::path garnet_alone() {
    const fs::path dir = fresh("garnet_alone");
    copy_garnet(dir);
    const std::string command = "cd '" + dir.string() + "' && env -u KORVANE KORVANE_THREADS=1 '" KORVCON_PATH
                                "' garnet garnet.raw > screen.txt 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << contents(dir / "screen.txt");
    return dir;
}

void expect_same_files(const fs::path& alone, const fs::path& after) {
    for (const char* f : {"garnet.pcr", "garnet.sum", "garnet.out", "garnet.prf"}) {
        ASSERT_TRUE(fs::exists(after / f)) << f << "\n" << contents(after / "screen.txt");
        const std::string a = contents(alone / f), b = contents(after / f);
        if (std::string(f) == "garnet.prf" || std::string(f) == "garnet.pcr")
            EXPECT_TRUE(a == b) << f << " differs from the one of the run alone";
        else
            EXPECT_TRUE(without_clock(a) == without_clock(b)) << f << " differs from the one of the run alone";
    }
}

// The largest case of the standard dimensions (16 phases, 60,000 points, whose entries
// hold the points and reflections together), then garnet.
TEST(FreshRun, GarnetAfterTheSixteenPhaseCaseWritesTheFilesOfGarnetAlone) {
    setenv("KORVANE_THREADS", "1", 1);
    unsetenv("KORVANE");
    const fs::path alone = garnet_alone();
    const fs::path large = fresh("sixteen_phases");
    const bench_cases::Case c{"casec", 16, 10, 3, 0, 60000, 0.0014f, 0.7};
    bench_cases::write_case(large, c, 0, 0, true, 1);
    bench_cases::run_case(large, c);
    // The large case ran its cycle to the end.
    ASSERT_NE(contents(large / "casec.sum").find("RELIABILITY FACTORS"), std::string::npos) << contents(large / "screen.txt");
    const fs::path after = fresh("garnet_after");
    copy_garnet(after);
    bench_cases::run_korvcon(after, {"garnet", "garnet.raw"});
    expect_same_files(alone, after);
    // And once more, right after itself.
    const fs::path again = fresh("garnet_again");
    copy_garnet(again);
    bench_cases::run_korvcon(again, {"garnet", "garnet.raw"});
    expect_same_files(alone, again);
}

// A single-crystal job (integrated intensities, no points) after the large powder case:
// its reflections and room are its own (it stopped with "Too many reflections" once).
TEST(FreshRun, AnIntegratedIntensityJobAfterTheSixteenPhaseCaseRunsAsAlone) {
    setenv("KORVANE_THREADS", "1", 1);
    unsetenv("KORVANE");
    const fs::path alone = fresh("dipyridyl_alone");
    for (const char* f : {"dipyridyl.pcr", "dipyridyl.int"}) fs::copy_file(examples / f, alone / f);
    const std::string command = "cd '" + alone.string() + "' && env -u KORVANE KORVANE_THREADS=1 '" KORVCON_PATH
                                "' dipyridyl > screen.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << contents(alone / "screen.txt");
    const fs::path large = fresh("sixteen_phases_sx");
    const bench_cases::Case c{"casec", 16, 10, 3, 0, 60000, 0.0014f, 0.7};
    bench_cases::write_case(large, c, 0, 0, true, 1);
    bench_cases::run_case(large, c);
    ASSERT_NE(contents(large / "casec.sum").find("RELIABILITY FACTORS"), std::string::npos) << contents(large / "screen.txt");
    const fs::path after = fresh("dipyridyl_after");
    for (const char* f : {"dipyridyl.pcr", "dipyridyl.int"}) fs::copy_file(examples / f, after / f);
    bench_cases::run_korvcon(after, {"dipyridyl"});
    ASSERT_TRUE(fs::exists(after / "dipyridyl.sum")) << contents(after / "screen.txt");
    const std::string screen = contents(after / "screen.txt");
    EXPECT_TRUE(without_clock(contents(after / "dipyridyl.sum")) == without_clock(contents(alone / "dipyridyl.sum")))
        << screen.substr(screen.size() > 800 ? screen.size() - 800 : 0);
    EXPECT_TRUE(contents(after / "dipyridyl.pcr") == contents(alone / "dipyridyl.pcr"));
}

}  // namespace
