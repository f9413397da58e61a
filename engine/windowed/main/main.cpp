// korvwin: the windowed build of the refinement engine.
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "windowed/windowed_main.h"

int main(int argc, char** argv) {
    // Without a display the kit would fall back to its headless backend: say so rather
    // than end at once without a window. GUI_BACKEND=headless asks for that backend on purpose.
    gui::Require_Display("korvwin");
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    korvane::Windowed_Main(arguments);
    return 0;
}
