// Kaleidon: the 3-D viewer of crystal and magnetic structures.
#include "kaleidon/kaleidon_window.h"

int main(int argc, char** argv) { return kaleidon::Kaleidon_Main(argc, argv); }
