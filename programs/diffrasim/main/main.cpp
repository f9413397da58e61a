// Diffrasim: calculated powder pattern of a crystal structure.
#include <string>
#include <vector>

#include "diffrasim/diffrasim_driver.h"
#include "runtime/channels.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const int code = diffrasim::Diffrasim_Main(args);
    // A failed run keeps the pattern and listing of the last finished one.
    if (code == 0) rt::close_all();
    else rt::discard_all();
    if (code == 0 && !rt::first_write_error().empty()) {
        rt::write_record(rt::screen_unit, " => " + rt::first_write_error());
        return 1;
    }
    return code;
}
