// The dimension file korvane.dim: the input is the file, read from the working folder.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "state/dimensions.h"
#include "state/run_log.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        fuzz::install_stop_handler();
        fuzz::write_scratch("korvane.dim", "");
        return chdir(fuzz::scratch_dir().c_str()) == 0;
    }();
    if (!once) return 0;
    fuzz::write_scratch("korvane.dim", fuzz::text_of(data, size));
    korvane::Engine_Error_Flag = false;
    try {
        korvane::Read_Dimension_File();
    } catch (const fuzz::Stopped&) {
    }
    return 0;
}
