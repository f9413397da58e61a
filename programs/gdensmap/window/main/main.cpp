// gdensmap: the window on densmap (Fourier maps: input data, the run, sections,
// contours and isosurfaces).
#include "gdensmap/window/gdensmap_window.h"
#include "gui/core/backend.h"

int main(int argc, char** argv) {
    gui::Require_Display("gdensmap");
    gdensmap::Gdensmap_Main(argc, argv);
    return 0;
}
