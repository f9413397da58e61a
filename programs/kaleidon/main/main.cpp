// Kaleidon: the 3-D viewer of crystal and magnetic structures.
#include "kaleidon/kaleidon_window.h"
#include "gui/core/backend.h"

int main(int argc, char** argv) {
    gui::Require_Display("kaleidon");
    return kaleidon::Kaleidon_Main(argc, argv);
}
