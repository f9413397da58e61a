// Stackfold: diffraction of layered crystals with stacking faults.
#include "stackfold/stackfold_run.h"
#include "runtime/channels.h"
#include "runtime/system.h"

int main(int argc, char** argv) {
    // The files of the run replace the old ones together at its end; one that cannot be
    // written makes it a failed run.
    rt::hold_replacements();
    rt::stop_program(stackfold::Stackfold_Main(argc, argv));
}
