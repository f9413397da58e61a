// The observed-data readers of every instrument code. Input: the first byte picks the
// instrument code, the second the job (X-rays, neutrons, time of flight); the rest is
// the data file.
#include <array>
#include <cstdint>
#include <string>

#include "data/observed_data.h"
#include "files/run_files.h"
#include "fuzz_support.h"
#include "runtime/channels.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace {

using namespace korvane;

constexpr std::array<int, 18> codes = {0, 1, 2, 3, 4, -4, 5, 6, 7, 8, 9, 10, 11, -11, 12, 13, 14, -14};
constexpr std::array<int, 3> jobs = {0, 1, -1};
constexpr int rows = 4000;

// Fills the array record by hand. The extents n1 x n2 (4000 x 1) must match the length of data and
// the MaxPOINT set by the driver. Calling it for each input also clears the values left by the
// previous one.
template <class T>
void allocate(Dyn_Array<T>& a) {
    a.allocated = true;
    a.rank = 2;
    a.n1 = rows;
    a.n2 = 1;
    a.data.assign(static_cast<std::size_t>(rows), T{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        fuzz::install_stop_handler();
        rt::open_write(34, fuzz::scratch_dir() + "/run.log");
        rt::open_write(7, fuzz::scratch_dir() + "/run.out");
        Output_Unit = 34;
        return true;
    }();
    (void)once;
    // Two bytes are used as selectors; an input of just those two gives an empty data file.
    if (size < 2) return 0;
    rt::rewind(34);
    rt::rewind(7);
    Reset_Observed_Data_Reader();
    Run_Flags = Run_Flags_Record{};
    Run_Flags.NPATT = 1;
    Pattern_Records = {};
    Resolution_Records = {};
    Data_Extension = {};
    Engine_Error_Flag = false;
    MaxPOINT = rows;
    for (auto* a : {&TXV, &Y, &VAR, &YC, &BK}) allocate(*a);
    allocate(IWW);
    // The remainder keeps any byte inside the table: 23 % 18 is 5, which picks code -4, and a
    // second byte of 5 picks jobs[2], which is -1.
    Pattern_Records[0].Ins = codes[data[0] % codes.size()];
    Pattern_Records[0].Job = jobs[data[1] % jobs.size()];
    const std::string path = fuzz::write_scratch("obs.dat", fuzz::text_of(data + 2, size - 2));
    // The name goes in without its four-character extension, which is handed over separately in
    // Data_Extension.
    CODFIL[1] = path.substr(0, path.size() - 4);
    Data_Extension[0] = ".dat";
    try {
        Read_Profile_Data(1);
    } catch (const fuzz::Stopped&) {
    }
    // Still open when a stop cut the reading short; closed so that the next input can open it
    // again.
    if (rt::is_open(4)) rt::close(4);
    return 0;
}
