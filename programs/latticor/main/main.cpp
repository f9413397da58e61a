// latticor: the windowed symmetry calculator for the 230 space groups.
#include "latticor/latticor_window.h"

int main() {
    latticor::Latticor_Main();
    return 0;
}
