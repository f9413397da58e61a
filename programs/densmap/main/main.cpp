// densmap: Fourier synthesis of a crystal structure from its reflections.
#include <string>
#include <vector>

#include "densmap/densmap_driver.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return densmap::Run_Synthesis_Program(args);
}
