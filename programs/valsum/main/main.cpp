// Valsum: bond-valence analysis of a crystal structure.
#include <string>
#include <vector>

#include "valsum/valsum_driver.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return valsum::Valsum_Main(args);
}
