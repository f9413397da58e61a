// The principal menu of the calculator, its log file and the end of the run.
#include "math/date_time_stamp.h"
#include "messages/console/console_messages.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "tavrexcon/tavrexcon_console.h"
#include "tavrexcon/tavrexcon_menus.h"

namespace tavrexcon {

// Draws the menu and hands each answer to a submenu until the user leaves. The log is opened first
// because the submenus write to it through put_log; if it cannot be opened, the program stops with
// code 1 before any menu appears. A submenu that returns lands back in this loop.
void Principal_Menu() {
    clear_screen_command = "cls  ";
    if (const rt::IoResult r = rt::open_append(log_unit, "Tavrexcon.log"); !r.ok()) rt::stop_program(1, r.message);
    put_log(" LOG-file of the program: Tavrexcon");
    put_log(" ===================================");
    odx::Stamp_Date_Time(log_unit);
    put_log("  ");
    for (;;) {
        Clear_Screen();
        for (const char* l : {" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Principal Menu ", " ======================",
                              " ", " ", " [0] Exit", " ", " [1] Space Groups", " [2] Reflections", " [3] Atomistics Calculations",
                              " [4] Chemical Information", " [5] Geometry calculations", " "})
            put(l);
        const std::string a = menu_answer();
        // A bare <enter> leaves the program just as 0 does. An answer that matches no option falls
        // through the chain and the menu is drawn again.
        if (a.empty() || a == "0") break;
        if (a == "1") Space_Group_Menu();
        else if (a == "2") Reflections_Menu();
        else if (a == "3") Atomistics_Menu();
        else if (a == "4") Chemical_Information_Menu();
        else if (a == "5") Geometry_Menu();
    }
    // The log is closed only here, after the last submenu has returned.
    rt::close(log_unit);
    odx::Wait_Message(" => Press <enter> to close the program ...");
    Clear_Screen();
    rt::stop_program(0);
}

}  // namespace tavrexcon
