// Zentrel: the suite's pattern plotter (profile files of the refinement engine and data
// files, with observed, calculated and difference curves and the reflections of each phase).
#include <string>
#include <vector>

#include "zentrel/window/zentrel_window.h"
#include "gui/core/backend.h"

int main(int argc, char** argv) {
    gui::Require_Display("zentrel");
    std::vector<std::string> arguments(argv + 1, argv + argc);
    zentrel::Zentrel_Main(arguments);
}
