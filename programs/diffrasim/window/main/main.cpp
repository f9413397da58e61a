// wdiffrasim: the window of the powder-pattern calculator; with a job file on its command
// line it runs the calculation as diffrasim does.
#include "diffrasim/window/diffrasim_window.h"
#include "runtime/channels.h"

int main(int argc, char** argv) {
    const int code = diffrasim::Diffrasim_Window_Main(argc, argv);
    rt::close_all();
    return code;
}
