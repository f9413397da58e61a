// Tavrexcon: the console crystallographic calculator.
#include "tavrexcon/tavrexcon_menus.h"
#include "runtime/channels.h"
#include "runtime/system.h"

int main() {
    // The files of the run replace the old ones together at its end; one that cannot be
    // written makes it a failed run.
    rt::hold_replacements();
    tavrexcon::Principal_Menu();
    rt::stop_program(0);
}
