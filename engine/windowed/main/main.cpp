// korvwin: the windowed build of the refinement engine.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "windowed/windowed_main.h"

int main(int argc, char** argv) {
    // Without a display the kit falls back to its headless backend: say so rather than
    // end at once without a window. GUI_BACKEND=headless asks for that backend on purpose.
    const char* wanted = std::getenv(gui::backend_variable);
    if (gui::backend().name == "headless" && !(wanted && std::string(wanted) == "headless")) {
        std::fprintf(stderr, "korvwin needs a display: %s\n",
                     gui::backend_available("fltk") ? "no X display could be opened (DISPLAY)"
                                                    : "this build has no windowed backend (FLTK was not found)");
        std::fprintf(stderr, "GUI_BACKEND=headless runs it without windows (scripted by GUI_EVENTS)\n");
        return 2;
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    korvane::Windowed_Main(arguments);
    return 0;
}
