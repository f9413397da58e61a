// korvbar: the launcher of the Korvane suite.
#include "korvbar/korvbar.h"

int main(int argc, char** argv) {
    korvbar::Toolbar_Main(argc, argv);
    return 0;
}
