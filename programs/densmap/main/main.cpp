// densmap: Fourier synthesis of a crystal structure from its reflections.
#include <string>
#include <vector>

#include "densmap/densmap_driver.h"
#include "runtime/channels.h"
#include "runtime/system.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The listing, peaks, map and export files replace the old ones together when the run
    // ends well; a write that fails makes it a failed run.
    rt::hold_replacements();
    rt::stop_program(densmap::Run_Synthesis_Program(args));
}
