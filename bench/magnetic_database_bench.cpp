// Loading the magnetic group database: time of a full load from the text file
// and from the binary cache, and the resident memory the loaded tables take.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_groups.h"

namespace {

double resident_mb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_LoadTextDatabase(benchmark::State& state) {
    odx::Deallocate_Magnetic_Database();
    double held = 0.0;
    for (auto _ : state) {
        odx::Deallocate_Magnetic_Database();
        odx::Load_Magnetic_Database();
        if (odx::Database_Error_Flag) state.SkipWithError(odx::Database_Error_Message.c_str());
        state.PauseTiming();
        held = resident_mb();
        state.ResumeTiming();
    }
    state.counters["process_resident_MB"] = held;  // the whole benchmark process, database loaded
}
BENCHMARK(BM_LoadTextDatabase)->Unit(benchmark::kMillisecond);

void BM_ReadBinaryCache(benchmark::State& state) {
    odx::Load_Magnetic_Database();
    const std::string path = "/tmp/odx_magnetic_data_bench.bin";
    odx::Write_Magnetic_Database_Binary(path);
    for (auto _ : state) odx::Read_Magnetic_Database_Binary(path);
}
BENCHMARK(BM_ReadBinaryCache)->Unit(benchmark::kMillisecond);

void BM_AllGroupsFromLoadedDatabase(benchmark::State& state) {
    odx::Load_Magnetic_Database();
    odx::Magnetic_Space_Group_Type g;
    for (auto _ : state)
        for (int n = 1; n <= 1651; ++n)
            odx::Magnetic_Space_Group_From_Database(std::to_string(n), "", g, std::nullopt, std::nullopt, true);
}
BENCHMARK(BM_AllGroupsFromLoadedDatabase)->Unit(benchmark::kMillisecond);

}  // namespace
