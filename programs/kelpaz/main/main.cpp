// Kelpaz: single-peak fitting of constant-wavelength powder patterns.
#include <string>
#include <vector>

#include "kelpaz/kelpaz_main.h"
#include "runtime/channels.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const int code = kelpaz::Kelpaz_Main(args);
    rt::close_all();
    return code;
}
