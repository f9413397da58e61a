// Fetchnum: raw numors of the diffractometers listed, added and written as patterns.
#include <string>
#include <vector>

#include "fetchnum/fetchnum_run.h"
#include "runtime/channels.h"
#include "runtime/system.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    rt::stop_program(fetchnum::Fetchnum_Main(args));
}
