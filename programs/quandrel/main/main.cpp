// Quandrel: the windowed magnetic symmetry calculator over the database of the 1651
// magnetic space groups.
#include "quandrel/quandrel_window.h"
#include "gui/core/backend.h"

int main() {
    gui::Require_Display("quandrel");
    return quandrel::Quandrel_Main();
}
