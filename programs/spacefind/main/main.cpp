// Spacefind: the space groups that agree with the systematic absences of a reflection list.
#include "spacefind/spacefind.h"
#include "gui/core/backend.h"

int main(int argc, char** argv) {
    gui::Require_Display("spacefind");
    spacefind::Spacefind_Main(argc, argv);
    return 0;
}
