// Stackfold: diffraction of layered crystals with stacking faults.
#include "stackfold/stackfold_run.h"

int main(int argc, char** argv) { return stackfold::Stackfold_Main(argc, argv); }
