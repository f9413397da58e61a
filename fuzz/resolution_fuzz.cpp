// The instrumental resolution file of a pattern. Input: the first byte picks the job
// (X-rays, neutrons, time of flight), the resolution code and the x unit; the rest is
// the file.
#include <array>
#include <cstdint>
#include <string>

#include "control_file/resolution_file.h"
#include "files/run_files.h"
#include "fuzz_support.h"
#include "runtime/channels.h"
#include "state/pattern_records.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvane;
    static const bool once = [] {
        fuzz::install_stop_handler();
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    constexpr std::array<int, 4> jobs = {0, 1, -1, 3};
    Run_Flags = Run_Flags_Record{};
    for (auto& p : Pattern_Records) p = Pattern_Record{};
    for (auto& r : Resolution_Records) r = Resolution_Record{};
    Resolution_File_Open = false;
    Engine_Error_Flag = false;
    Engine_Error_Text.clear();
    CODFIL[0] = fuzz::scratch_dir() + "/case";
    Run_Flags.NPATT = 1;
    Run_Flags.Nph = 1;
    Pattern_Record& p = Pattern_Records[0];
    p.Resolution_File_Name = fuzz::write_scratch("case.irf", fuzz::text_of(data + 1, size - 1));
    p.Job = jobs[data[0] % jobs.size()];
    p.Res = 1 + (data[0] >> 2) % 8;
    p.Uni = (data[0] >> 5) & 1;
    try {
        Read_Resolution_File(1);
    } catch (const fuzz::Stopped&) {
    }
    if (rt::is_open(Resolution_Unit)) rt::close(Resolution_Unit);
    Resolution_File_Open = false;
    return 0;
}
