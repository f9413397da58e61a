// Diffrasim: calculated powder pattern of a crystal structure.
#include <string>
#include <vector>

#include "diffrasim/diffrasim_driver.h"
#include "runtime/channels.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const int code = diffrasim::Diffrasim_Main(args);
    rt::close_all();
    return code;
}
