// Kelpaz: single-peak fitting of constant-wavelength powder patterns.
#include <string>
#include <vector>

#include "kelpaz/kelpaz_main.h"
#include "runtime/channels.h"
#include "runtime/system.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The files of the run replace the old ones together at its end.
    rt::hold_replacements();
    const int code = kelpaz::Kelpaz_Main(args);
    // A finished run puts its files in place; a write that failed makes it a failed one.
    rt::stop_program(code);
}
