// wdiffrasim: the window of the powder-pattern calculator.
#include "diffrasim/window/diffrasim_window.h"
#include "runtime/channels.h"
#include "gui/core/backend.h"

int main() {
    // Its messages are boxes: without a display it says so.
    gui::Require_Display("wdiffrasim");
    const int code = diffrasim::Diffrasim_Window_Main();
    rt::close_all();
    return code;
}
