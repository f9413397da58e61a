// wdiffrasim: the window of the powder-pattern calculator; with a job file on its command
// line it runs the calculation as diffrasim does.
#include "diffrasim/window/diffrasim_window.h"
#include "runtime/channels.h"
#include "gui/core/backend.h"

int main(int argc, char** argv) {
    // Its messages, of the batch calculation too, are boxes: without a display it says so.
    gui::Require_Display("wdiffrasim");
    const int code = diffrasim::Diffrasim_Window_Main(argc, argv);
    rt::close_all();
    return code;
}
