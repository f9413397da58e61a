// korvbar: the launcher of the Korvane suite.
#include "korvbar/korvbar.h"
#include "gui/core/backend.h"

int main(int argc, char** argv) {
    gui::Require_Display("korvbar");
    korvbar::Toolbar_Main(argc, argv);
    return 0;
}
