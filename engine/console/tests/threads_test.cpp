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

fs::path run_with_threads(const std::string& name, int threads) {
    const fs::path dir = fresh_folder(name + "_threads_" + std::to_string(threads));
    for (const char* f : {"fap.pcr", "FAP.XRA"}) fs::copy_file(examples / f, dir / f);
    const std::string env = "KORVANE_THREADS=" + std::to_string(threads);
    EXPECT_EQ(run_korvcon(dir, {"fap", "FAP.XRA"}, "/dev/null", env), 0) << env;
    return dir;
}

TEST(EngineThreads, OneAndManyThreadsWriteTheSameFiles) {
    const fs::path one = run_with_threads("fap", 1), many = run_with_threads("fap", 7);
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(one)) {
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(fs::exists(many / name)) << name;
        EXPECT_TRUE(masked(entry.path()) == masked(many / name)) << name << " differs between 1 and 7 threads";
        ++compared;
    }
    EXPECT_GE(compared, 5);  // control file, data, listing, summary, profile file, screen
    EXPECT_NE(masked(one / "fap.out").find("Rwp"), std::string::npos);
}

}  // namespace
