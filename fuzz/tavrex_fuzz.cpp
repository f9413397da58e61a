// Tavrex's keyword input (.cfl): every keyword line identified as the program reads a
// keyword file, after the reset step of a new input.
#include <cstdint>

#include "fuzz_support.h"
#include "runtime/channels.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/tavrex_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    fuzz::run_in_scratch({{"case.cfl", std::string(fuzz::text_of(data, size))}}, [] {
        tavrex::reset_program();
        if (!rt::open_read(tavrex::keyword_file_unit, "case.cfl").ok()) return;
        tavrex::read_input_file_KEYWORDS(tavrex::keyword_file_unit);
    });
    return 0;
}
