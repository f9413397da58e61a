// Ardvell: the phases of a CIF file, or of a list of structure files, into a new
// control file of the engine.
#include <string>
#include <vector>

#include "ardvell/converter/ardvell_run.h"
#include "runtime/system.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = ardvell::Run_Ardvell(arguments);
    rt::stop_program(status);
}
