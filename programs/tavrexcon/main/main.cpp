// Tavrexcon: the console crystallographic calculator.
#include "tavrexcon/tavrexcon_menus.h"

int main() {
    tavrexcon::Principal_Menu();
    return 0;
}
