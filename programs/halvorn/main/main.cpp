// Halvorn: the reciprocal-space visualiser.
#include "halvorn/halvorn_views.h"
#include "gui/core/backend.h"

// Requires a display before handing the command line to the visualiser.
int main(int argc, char** argv) {
    gui::Require_Display("halvorn");
    halvorn::Visualiser_Main(argc, argv);
    return 0;
}
