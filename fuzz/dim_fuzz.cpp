// The dimension file korvane.dim: the input is the file, found through KORVANE (the
// working folder stays, since libFuzzer's corpus paths may be relative to it).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "state/dimensions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        fuzz::install_stop_handler();
        return setenv("KORVANE", fuzz::scratch_dir().c_str(), 1) == 0;
    }();
    if (!once) return 0;
    fuzz::write_scratch("korvane.dim", fuzz::text_of(data, size));
    try {
        korvane::Read_Dimension_File();
    } catch (const fuzz::Stopped&) {
    }
    return 0;
}
