// Tensora's input (.smb), through the main routine on the scratch folder (the
// representations of the little group and the basis functions of the sites it gives).
#include <cstdint>

#include "fuzz_support.h"
#include "tensora/tensora_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    fuzz::run_in_scratch({{"case.smb", std::string(fuzz::text_of(data, size))}},
                         [] { tensora::Tensora_Main({"case"}); });
    return 0;
}
