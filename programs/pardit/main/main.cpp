// Pardit: the windowed editor of the engine's control files.
#include "pardit/shell/shell.h"

int main(int argc, char** argv) { return pardit::Editor_Main(argc, argv) == 1 ? 0 : 1; }
