// densmap's input: the control file (case.inp), followed by the files it names (the
// reflections, the atoms) each begun by a line "=== <name>". The input is read and
// checked as the program does before the synthesis.
#include <cstdint>

#include "densmap/densmap_driver.h"
#include "densmap/densmap_input.h"
#include "densmap/densmap_listing.h"
#include "densmap/synthesis_run.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    fuzz::run_in_scratch(fuzz::files_of(fuzz::text_of(data, size), "case.inp"), [] {
        using namespace densmap;
        Init_Run_State();
        Read_Command_Line({"case"});
        for (auto step : {Open_Run_Files, Read_Input_Instructions, Check_Input_And_Read_Data}) {
            if (Run.Run_Failed) break;
            step();
        }
        Release_Map_Arrays();
        Close_Run_Files();
    });
    return 0;
}
