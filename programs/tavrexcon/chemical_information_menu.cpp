// The chemical-information menu: one element of the library's chemical table by symbol
// or atomic number.
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "scattering/chemical_table.h"
#include "tavrexcon/tavrexcon_console.h"
#include "text/fixed_text.h"
#include "tavrexcon/tavrexcon_menus.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace tavrexcon {

namespace ftext = odx::ftext;

namespace {


// Looks up one chemical element, by atomic number or by symbol, and writes its data to screen and
// log. The menu fills the library's table and then enters the lookup loop, which scans the table
// for each answer until a blank one. The kind of answer selects both the search key and the layout
// of the output.
void Element_Table_Entry() {
    for (;;) {
        Clear_Screen();
        for (const char* l : {" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     International Chemical Table ",
                              " ====================================", " ", " "})
            put(l);
        const std::string text = ask(" => Enter chemical symbol or atomic number of the Element: ", 20);
        if (ftext::is_blank(text)) return;
        const std::string a = ftext::adjustl(text);
        for (const char* l : {" ", "     International Chemical Table ", " ====================================", " "}) put_log(l);
        std::vector<float> v(4);
        std::vector<int> iv(4);
        int count = 0;
        odx::GETNUM(a, v, iv, count);
        // A single number in the answer selects the search by atomic number, so 26 is compared
        // with Z. Anything else is taken as a symbol.
        const bool by_number = count == 1;
        const odx::Chemical_Element_Type* found = nullptr;
        // Only the first two characters count, in upper case: "fe" and "Fe" both become "FE". The
        // symbols in the table therefore have to be in upper case to match.
        const std::string symbol = ftext::adjustl(odx::Upper_Case(a.substr(0, 2)));
        for (const auto& e : odx::Chemical_Table) {
            if (by_number ? e.Z == iv[0] : ftext::adjustl(e.Symbol) == symbol) {
                found = &e;
                break;
            }
        }
        if (!found) {
            wait();
            continue;
        }
        const auto& e = *found;
        // The two kinds of lookup print the same values in different widths, so the formats cannot
        // be merged without moving columns. A weight of 55.847 appears as 55.84700 by number and
        // 55.8470 by symbol.
        const std::vector<std::string> six = {
            rt::format("(5x,a,a)", "            Name: ", ftext::pad(e.Name, 12)),
            rt::format("(5x,a,a)", "          Symbol: ", ftext::pad(e.Symbol, 2)),
            rt::format("(5x,a,i3)", "   Atomic Number: ", e.Z),
            by_number ? rt::format("(5x,a,f10.5)", "   Atomic Weight: ", e.Atomic_Weight)
                      : rt::format("(5x,a,f8.4)", "   Atomic Weight: ", e.Atomic_Weight),
            by_number ? rt::format("(5x,a,f6.3)", " Covalent Radius: ", e.Covalent_Radius)
                      : rt::format("(5x,a,2x,f6.3)", " Covalent Radius: ", e.Covalent_Radius),
            by_number ? rt::format("(5x,a,f6.3)", "    Waals Radius: ", e.Van_der_Waals_Radius)
                      : rt::format("(5x,a,2x,f6.3)", "    Waals Radius: ", e.Van_der_Waals_Radius)};
        std::string states;
        // Zeros in the list are skipped. Each state takes three characters, so 2 and 3 become "  2
        // 3".
        for (const int s : e.Oxidation_States)
            if (s != 0) states += rt::format("(i3)", s);
        const std::string ox = rt::format("(5x,a,a)", "Oxidation States: ", ftext::pad(states, 20));
        auto blank_screen = [] { rt::write_list(rt::screen_unit, " "); };
        auto blank_log = [] { rt::write_list(log_unit, " "); };
        // The branches differ only in their blank lines: by number, two precede the data on the
        // screen and one in the log; by symbol it is the reverse.
        if (by_number) {
            blank_screen();
            blank_screen();
            for (const auto& l : six) put(l);
            blank_log();
            for (const auto& l : six) put_log(l);
            put(ox);
            blank_screen();
            put_log(ox);
            blank_log();
        } else {
            blank_screen();
            for (const auto& l : six) put(l);
            blank_log();
            blank_log();
            for (const auto& l : six) put_log(l);
            put(ox);
            put_log(ox);
            blank_log();
            blank_screen();
            blank_screen();
        }
        wait();
    }
}

}  // namespace

void Chemical_Information_Menu() {
    for (;;) {
        Clear_Screen();
        for (const char* l : {" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "            Chemical Information ",
                              "        ============================", " ", " ", " [0] Back...", " ", " [1] International Table", " "})
            put(l);
        const std::string a = menu_answer();
        if (a.empty() || a == "0") return;
        if (a == "1") {
            // Has to run before the lookup, which scans the table directly and would find nothing
            // in an empty one.
            odx::Fill_Chemical_Table();
            Element_Table_Entry();
        }
    }
}

}  // namespace tavrexcon
