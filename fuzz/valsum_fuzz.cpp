// Valsum's input (.cfl): the structure and the keywords of the run, through the main
// routine on the scratch folder.
#include <cstdint>

#include "fuzz_support.h"
#include "valsum/valsum_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    fuzz::run_in_scratch({{"case.cfl", std::string(fuzz::text_of(data, size))}},
                         [] { valsum::Valsum_Main({"case"}); });
    return 0;
}
