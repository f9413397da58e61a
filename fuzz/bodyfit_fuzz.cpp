// Bodyfit's input (.cfl of molecules), through the main routine on the scratch folder.
#include <cstdint>

#include "bodyfit/bodyfit_driver.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    fuzz::run_in_scratch({{"case.cfl", std::string(fuzz::text_of(data, size))}},
                         [] { bodyfit::Bodyfit_Main({"case"}); });
    return 0;
}
