// Tensora: representation analysis of magnetic and displacive structures.
#include <string>
#include <vector>

#include "tensora/tensora_driver.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tensora::Tensora_Main(args);
}
