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

// Bytes the database arrays take: every group slot sized for the largest group.
double held_mb() {
    std::size_t bytes = 0;
    const auto add = [&](const auto& a, std::size_t element_bytes) { bytes += a.size * element_bytes; };
    using namespace odx;
    add(Point_Op_Symbol, 8), add(Point_Op_XYZ, 10), add(Point_Op_Matrix, 4);
    add(Hex_Point_Op_Symbol, 8), add(Hex_Point_Op_XYZ, 10), add(Hex_Point_Op_Matrix, 4);
    add(BNS_Number_Text, 12), add(BNS_Number_Parts, 4), add(BNS_Symbol, 14), add(OG_Number_Text, 12);
    add(OG_Number_Parts, 4), add(OG_Symbol, 14), add(Magnetic_Type, 4), add(BNS_To_OG_Matrix, 4);
    add(BNS_To_OG_Origin, 4), add(BNS_To_OG_Denominator, 4), add(Operator_Count, 4), add(Wyckoff_Site_Count, 4);
    add(Wyckoff_Position_Count, 4), add(Wyckoff_Multiplicity, 4), add(Wyckoff_Letter, 1), add(BNS_Lattice_Count, 4);
    add(BNS_Lattice_Vectors, 4), add(BNS_Lattice_Denominators, 4), add(BNS_Op_Point_Op, 4), add(BNS_Op_Translation, 4);
    add(BNS_Op_Denominator, 4), add(BNS_Op_Time_Reversal, 4), add(BNS_Wyckoff_Shift, 4);
    add(BNS_Wyckoff_Shift_Denominator, 4), add(BNS_Wyckoff_Position_Matrix, 4), add(BNS_Wyckoff_Moment_Matrix, 4);
    add(OG_Lattice_Count, 4), add(OG_Lattice_Vectors, 4), add(OG_Lattice_Denominators, 4), add(OG_Op_Point_Op, 4);
    add(OG_Op_Translation, 4), add(OG_Op_Denominator, 4), add(OG_Op_Time_Reversal, 4), add(OG_Wyckoff_Shift, 4);
    add(OG_Wyckoff_Shift_Denominator, 4), add(OG_Wyckoff_Position_Matrix, 4), add(OG_Wyckoff_Moment_Matrix, 4);
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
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
    state.counters["arrays_MB"] = held_mb();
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
