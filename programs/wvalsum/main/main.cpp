// wvalsum: the front end of Valsum.
#include "runtime/channels.h"
#include "wvalsum/wvalsum.h"
#include "gui/core/backend.h"

int main(int argc, char** argv) {
    gui::Require_Display("wvalsum");
    wvalsum::Wvalsum_Main(argc, argv);
    rt::close_all();
    return 0;
}
