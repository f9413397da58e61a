// korvwin: the windowed build of the refinement engine.
#include <string>
#include <vector>

#include "windowed/windowed_main.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    korvane::Windowed_Main(arguments);
    return 0;
}
