// A whole engine control file (.pcr), read into the run's records as korvcon reads it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "control_file/pcr_lines.h"
#include "control_file/read_control_file.h"
#include "files/run_files.h"
#include "fuzz_support.h"
#include "runtime/channels.h"
#include "state/run_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvane;
    static const bool once = [] {
        fuzz::install_stop_handler();
        // The reader's own files (debug_PCR.lst) go to the scratch folder, not the tree.
        if (chdir(fuzz::scratch_dir().c_str()) != 0) return false;
        rt::open_write(7, fuzz::scratch_dir() + "/run.out");
        // The reader sizes the run arrays from korvane.dim: those of a small run, since
        // filling the arrays of the standard limits costs more than reading the file.
        fuzz::write_scratch("korvane.dim", "MaxPOINT = 1000 !\nMaxREFLX = 1000 !\nMaxPARAM = 100 !\nMaxOVERL = 100 !\n");
        return setenv("KORVANE", fuzz::scratch_dir().c_str(), 1) == 0;
    }();
    (void)once;
    rt::rewind(7);
    const std::string path = fuzz::write_scratch("case.pcr", fuzz::text_of(data, size));
    const std::string code = path.substr(0, path.size() - 4);
    CODFIL[0] = code;
    CODFIL[1] = code;
    Data_Extension[0] = ".dat";
    Engine_Error_Flag = false;
    if (rt::is_open(Pcr_Unit)) rt::close(Pcr_Unit);
    if (!rt::open_read(Pcr_Unit, path).ok()) return 0;
    try {
        Read_Control_File();
    } catch (const fuzz::Stopped&) {
    }
    for (int u = 2; u <= 99; ++u)
        if (u != 7 && rt::is_open(u)) rt::close(u);
    if (rt::is_open(Pcr_Unit)) rt::close(Pcr_Unit);
    if (rt::is_open(Debug_Listing_Unit)) rt::close(Debug_Listing_Unit);
    return 0;
}
