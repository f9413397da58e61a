// Tolvane: single-peak fitting of time-of-flight powder patterns.
#include <string>
#include <vector>

#include "tolvane/tolvane_main.h"
#include "runtime/channels.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const int code = tolvane::Tolvane_Main(args);
    rt::close_all();
    return code;
}
