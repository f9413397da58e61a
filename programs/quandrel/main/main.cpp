// Quandrel: the windowed magnetic symmetry calculator over the database of the 1651
// magnetic space groups.
#include "quandrel/quandrel_window.h"

int main() { return quandrel::Quandrel_Main(); }
