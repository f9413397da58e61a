// Valsum: bond-valence analysis of a crystal structure.
#include <string>
#include <vector>

#include "valsum/valsum_driver.h"
#include "runtime/channels.h"
#include "runtime/system.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The files of the run replace the old ones together at its end; one that cannot be
    // written makes it a failed run.
    rt::hold_replacements();
    rt::stop_program(valsum::Valsum_Main(args));
}
