// A refinement on one thread and on several gives the same files, byte for byte once the
// dates and times are masked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

std::string masked(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // Dates, clock times and CPU times differ between runs.
    static const std::regex date(R"(\d\d/\d\d/\d\d\d\d)"), clock(R"(\d\d:\d\d:\d\d(\.\d+)?)"),
        cpu(R"(CPU Time:\s+[0-9.]+ seconds|[0-9.]+ minutes)");
    std::string t = std::regex_replace(s.str(), date, "DATE");
    t = std::regex_replace(t, clock, "TIME");
    return std::regex_replace(t, cpu, "CPU");
}

// An example run in a fresh folder with the given threads.
fs::path run_with_threads(const std::string& code, const std::string& data, int threads) {
    const fs::path dir = fresh_folder(code + "_threads_" + std::to_string(threads));
    for (const std::string& f : {code + ".pcr", data}) fs::copy_file(examples / f, dir / f);
    // The larger dimensions of the example folder, where a pattern needs them.
    if (code == "nac") fs::copy_file(examples / "korvane.dim", dir / "korvane.dim");
    const std::string env = "KORVANE_THREADS=" + std::to_string(threads);
    EXPECT_EQ(run_korvcon(dir, {code, data}, "/dev/null", env), 0) << env;
    return dir;
}

// Every file of the run on one thread against the run on `threads`.
void expect_same_files(const std::string& code, const std::string& data, int threads) {
    const fs::path one = run_with_threads(code, data, 1), many = run_with_threads(code, data, threads);
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(one)) {
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(fs::exists(many / name)) << name;
        EXPECT_TRUE(masked(entry.path()) == masked(many / name))
            << name << " differs between 1 and " << threads << " threads";
        ++compared;
    }
    EXPECT_GE(compared, 5) << code;  // control file, data, listing, summary, profile file, screen
    EXPECT_NE(masked(one / (code + ".out")).find("Rwp"), std::string::npos) << code;
}

TEST(EngineThreads, OneAndManyThreadsWriteTheSameFiles) { expect_same_files("fap", "FAP.XRA", 7); }

// Neutron garnet: 20 cycles of points in stretches shared among the threads and of
// structure factors calculated ahead, with a polynomial background.
TEST(EngineThreads, GarnetOnOneAndFifteenThreadsWritesTheSameFiles) { expect_same_files("garnet", "garnet.raw", 15); }

// Time of flight: the one-reflection-at-a-time point sums.
TEST(EngineThreads, TimeOfFlightOnOneAndFifteenThreadsWritesTheSameFiles) {
    expect_same_files("nac", "PG3_22048.gsa", 15);
}

}  // namespace
