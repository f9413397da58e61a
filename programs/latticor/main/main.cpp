// latticor: the windowed symmetry calculator for the 230 space groups.
#include "latticor/latticor_window.h"
#include "gui/core/backend.h"

int main() {
    gui::Require_Display("latticor");
    latticor::Latticor_Main();
    return 0;
}
