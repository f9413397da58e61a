// Quandrel's lists of the database: the OG or BNS family of a group and the groups of
// one crystal system, of every type or of one.
#include <algorithm>
#include <array>

#include "gui/kit.h"
#include "magnetic/magnetic_database.h"
#include "quandrel/quandrel_window.h"
#include "quandrel/window_shared.h"
#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"

namespace quandrel {

namespace {

// Both ends are included and are group numbers counted from 1, not indices counted from 0.
struct System_Range {
    const char* name;
    int first, last;
};
// The ranges follow on without gaps (7 then 8, 98 then 99, up to 1651), so a group number belongs
// to exactly one system. The order must stay that of the radio buttons read in
// list_magnetic_groups, whose position, 1 to 7, picks the entry here.
constexpr std::array<System_Range, 7> systems{{{"Triclinic", 1, 7},
                                               {"Monoclinic", 8, 98},
                                               {"Orthorhombic", 99, 660},
                                               {"Tetragonal", 661, 1230},
                                               {"Trigonal", 1231, 1338},
                                               {"Hexagonal", 1339, 1502},
                                               {"Cubic", 1503, 1651}}};

// Group n (1..1651) is listed only while the database is allocated.
bool database_group(int n) { return odx::Database_Allocated && n >= 1 && n <= odx::Magnetic_Group_Count; }

// The number and symbol calls count from 0, hence n - 1. Label 6, number 12, blank 1 and symbol 14
// make the outer width of 33, which keeps the OG column aligned while the texts fit their columns.
std::string bns_field(int n) {
    return odx::ftext::pad(" BNS: " + odx::ftext::pad(odx::BNS_Number_Text(n - 1), 12) + " " +
                               odx::ftext::pad(odx::BNS_Symbol(n - 1), 14),
                           33);
}

// The parts before the label make 33 as in bns_field, and width must add the label's length: 9 in
// the family list gives 42, 7 in the system list gives 40. The type digit printed next then
// follows the colon directly.
std::string og_field(int n, std::string_view type_label, std::size_t width) {
    return odx::ftext::pad("  OG: " + odx::ftext::pad(odx::OG_Number_Text(n - 1), 12) + " " +
                               odx::ftext::pad(odx::OG_Symbol(n - 1), 14) + std::string(type_label),
                           width);
}

// This call takes the group number itself, counted from 1, unlike the number, symbol and type
// calls, which take n - 1.
std::string transformation_text(int n) { return odx::Magnetic_Database_Transformation_Text(n); }

void show() { gui::WDialogPutString(Output_Field, odx::ftext::trim_right(Output_Text)); }

}  // namespace

// A text that is neither a number nor a symbol in the chosen notation leaves only the heading in
// the output.
void List_Family_Groups(std::string_view text, bool og) {
    Clear_Output_Text();
    Append_Output_Line("");
    Append_Output_Line(std::string(og ? " List of the OG Family of Magnetic Space Group: "
                                      : " List of the BNS Family of Magnetic Space Group: ") +
                       std::string(text));
    Append_Output_Line(" ========================================================");
    Append_Output_Line("");
    int family = 0;
    bool found = false;
    // The family number in free format: its first item, blanks or a comma after it.
    int number = 0;
    // "14 15" gives family 14. "14.5" does not read as an integer, so it is looked up as a symbol
    // and finds nothing; 0 reads well but matches no group.
    if (!odx::ftext::is_blank(text) && rt::read_list_from(std::string(text), number).ok()) {
        family = number;
        found = true;
    } else {
        for (int n = 1; n <= odx::Magnetic_Group_Count && !found; ++n) {
            if (!database_group(n)) continue;
            // Only trailing blanks are ignored here; case and inner blanks must agree with the
            // database.
            if (odx::ftext::trim_right(og ? odx::OG_Symbol(n - 1) : odx::BNS_Symbol(n - 1)) == odx::ftext::trim_right(text)) {
                family = og ? odx::OG_Number_Parts(0, n - 1) : odx::BNS_Number_Parts(0, n - 1);
                found = true;
            }
        }
    }
    if (found) {
        int k = 0;
        for (int n = 1; n <= odx::Magnetic_Group_Count; ++n) {
            // The whole database is scanned, so the members of a family need not have adjacent
            // numbers.
            if (!database_group(n) || (og ? odx::OG_Number_Parts(0, n - 1) : odx::BNS_Number_Parts(0, n - 1)) != family) continue;
            ++k;
            Append_Output_Line(rt::format("(a,i4,a,i4,a,a,i1)", "  #", k, " -> Group Number: ", n, bns_field(n),
                                          og_field(n, "    Type:", 42), odx::Magnetic_Type(n - 1)));
            if (odx::Magnetic_Type(n - 1) == 4)
                Append_Output_Line("           OG-BNS transformation: " + odx::ftext::fit(transformation_text(n), 30));
        }
    }
    show();
}

// A type_choice of 1 or less lists every type; 2 to 5 stand for types 1 to 4, hence the
// subtraction below.
void List_Groups_By_System(int system, int type_choice) {
    const System_Range& s = systems[static_cast<std::size_t>(std::clamp(system, 1, 7) - 1)];
    const std::string name = odx::ftext::pad(s.name, 12);
    const int type = type_choice - 1;
    Clear_Output_Text();
    Append_Output_Line("");
    if (type_choice <= 1)
        Append_Output_Line(" List of Magnetic Space Group of all types for Crystal System: " + name);
    else
        Append_Output_Line(" List of Magnetic Space Group of type: " + std::to_string(type) +
                           " for Crystal System: " + name);
    Append_Output_Line(" =======================================================================");
    Append_Output_Line("");
    int k = 0;
    for (int n = s.first; n <= s.last; ++n) {
        // Skipped groups do not advance k, so the lines shown are numbered without gaps.
        if (!database_group(n) || (type_choice > 1 && odx::Magnetic_Type(n - 1) != type)) continue;
        ++k;
        Append_Output_Line(rt::format("(a,i4,a,i4,a,a,i1)", "  #", k, " -> Number: ", n, bns_field(n),
                                      og_field(n, "  Type:", 40), odx::Magnetic_Type(n - 1)));
        if (odx::Magnetic_Type(n - 1) == 4)
            Append_Output_Line("           OG-BNS transformation: " + odx::ftext::fit(transformation_text(n), 140));
    }
    show();
}

}  // namespace quandrel
