// Halvorn: the reciprocal-space visualiser.
#include "halvorn/halvorn_views.h"

int main(int argc, char** argv) {
    halvorn::Visualiser_Main(argc, argv);
    return 0;
}
