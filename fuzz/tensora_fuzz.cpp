// Tensora's whole run on a .smb: the input read into the run state, the little group and
// its irreps, the representations of every site and their basis functions, through the main
// routine on the scratch folder. The fuzz build gives the run a smaller capacity of sites
// (TENSORA_SMALL_CAPACITY), so that an input stays well under the driver's time limit.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "tensora/tensora_driver.h"
#include "tensora/tensora_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    fuzz::run_in_scratch({{"case.smb", std::string(fuzz::text_of(data, size))}}, [] {
        tensora::Reset_Run_State();
        tensora::Tensora_Main({"case"});
    });
    return 0;
}
