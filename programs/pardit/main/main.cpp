// Pardit: the windowed editor of the engine's control files.
#include "pardit/shell/shell.h"
#include "gui/core/backend.h"

int main(int argc, char** argv) {
    gui::Require_Display("pardit");
    return pardit::Editor_Main(argc, argv) == 1 ? 0 : 1;
}
