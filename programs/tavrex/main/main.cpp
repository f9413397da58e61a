// Tavrex: the console crystallographic calculator.
#include <string>
#include <vector>

#include "tavrex/tavrex_loop.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return tavrex::Tavrex_Main(args);
}
