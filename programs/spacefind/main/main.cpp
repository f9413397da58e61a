// Spacefind: the space groups that agree with the systematic absences of a reflection list.
#include "spacefind/spacefind.h"

int main(int argc, char** argv) {
    spacefind::Spacefind_Main(argc, argv);
    return 0;
}
