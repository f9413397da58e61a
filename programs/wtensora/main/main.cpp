// wtensora: the front end of Tensora.
#include "runtime/channels.h"
#include "wtensora/wtensora.h"
#include "gui/core/backend.h"

int main(int argc, char** argv) {
    gui::Require_Display("wtensora");
    wtensora::Wtensora_Main(argc, argv);
    rt::close_all();
    return 0;
}
