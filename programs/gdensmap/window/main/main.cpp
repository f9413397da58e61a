// gdensmap: the window on densmap (Fourier maps: input data, the run, sections,
// contours and isosurfaces).
#include "gdensmap/window/gdensmap_window.h"

int main(int argc, char** argv) {
    gdensmap::Gdensmap_Main(argc, argv);
    return 0;
}
