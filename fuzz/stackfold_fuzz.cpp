// Stackfold's model file (.stkd), read section by section as the program reads it.
#include <cstdint>

#include "fuzz_support.h"
#include "stackfold/stkd_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    fuzz::run_in_scratch({{"case.stkd", std::string(fuzz::text_of(data, size))}}, [] {
        bool ok = true;
        stackfold::Read_Stacking_File("case.stkd", ok);
    });
    return 0;
}
