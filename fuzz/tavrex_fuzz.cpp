// Tavrex's whole run on a keyword file (case.cfl), followed by the files its keywords read
// (CIF, INS, reflection, face, settings files...) each begun by a line "=== <name>": the
// command line, the settings, the log, every keyword identified and run, the closing lines.
// Questions to the user read an end of file; no outside program is started.
#include <cstdint>

#include "fuzz_support.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/powder/tavrex_powder.h"
#include "tavrex/tavrex_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    fuzz::run_in_scratch(fuzz::files_of(fuzz::text_of(data, size), "case.cfl"), [] {
        tavrex::outside_programs_allowed = false;
        // A reflection list of a damaged cell may be millions of lines long: each run of the
        // driver stays short.
        tavrex::gen_hkl_list_limit = 5.0e5;
        tavrex::Tavrex_Main({"case.cfl"});
    });
    return 0;
}
