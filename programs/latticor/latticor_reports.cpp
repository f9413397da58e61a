// The text reports of latticor on the current group: operators with their symbols,
// special Wyckoff positions, reflection conditions and the orbit of one position.
#include <algorithm>
#include <array>

#include "gui/kit.h"
#include "latticor/latticor_window.h"
#include "messages/messages.h"
#include "quandrel/window_shared.h"
#include "reflections/reflection_conditions.h"
#include "runtime/format.h"
#include "spacegroups/orbits.h"
#include "spacegroups/symmetry_operators.h"
#include "spacegroups/symmetry_symbols.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"

namespace latticor {

namespace {

// Puts a text at a 1-based column of a line buffer, overwriting what stands there.
void put_at(std::string& buffer, std::size_t column, std::string_view text) {
    // Columns count from 1 and the string from 0. Column 0 would wrap to a huge index and be
    // turned away by the check below, as is a column past the end.
    const std::size_t at = column - 1;
    if (at >= buffer.size()) return;
    // Replaces as many characters as it inserts, so the buffer keeps its length and later columns
    // stay in place. Text that would run past the end is cut.
    buffer.replace(at, std::min(text.size(), buffer.size() - at), text.substr(0, buffer.size() - at));
}

void show_output() { gui::WDialogPutString(Output_Field, odx::ftext::trim_right(quandrel::Output_Text)); }

}  // namespace

void Show_Symmetry_Operators() {
    const odx::Space_Group_Type& g = Current_Group;
    const int n = std::min<int>(Listed_Operator_Count(), static_cast<int>(g.SymopSymb.size()));
    quandrel::Clear_Output_Text();
    for (int i = 1; i <= n; ++i) {
        const std::string op = odx::ftext::fit(odx::ftext::trim_right(g.SymopSymb[i - 1]), 50);
        bool ok = false;
        std::string symbol;
        odx::Check_Generator_Text(odx::ftext::trim_right(op), ok, &symbol);
        // Only a text that passes the check is turned into a symbol; the row is printed either
        // way.
        if (ok) odx::Symmetry_Symbol_From_Text(odx::ftext::trim_right(op), symbol, 80);
        std::string line(260, ' ');
        put_at(line, 1, "SymmOp");
        // Four columns end right before the colon in column 11, so operator 12 reads "SymmOp
        // 12:".
        put_at(line, 7, rt::format("(i4)", i));
        put_at(line, 11, ":");
        put_at(line, 14, op);
        // Goes in after the operator, whose 50 characters can reach column 63 and would otherwise
        // overwrite the symbol.
        put_at(line, 45, "Symbol: " + odx::ftext::trimmed(symbol));
        if (i > 1) quandrel::Output_Text += "\r\n";
        const std::string piece(odx::ftext::trim_right(line));
        // The inner min keeps the unsigned subtraction from wrapping once the text has reached its
        // limit; the piece is then empty.
        quandrel::Output_Text += piece.substr(0, quandrel::Output_Text_Length - std::min(quandrel::Output_Text_Length, quandrel::Output_Text.size()));
    }
    show_output();
}

void Show_Wyckoff_Positions() {
    const odx::Space_Group_Type& g = Current_Group;
    const int orbits = std::min<int>(g.Wyckoff.Num_Orbit, odx::Max_Wyckoff_Orbits);
    if (orbits <= 0) {
        quandrel::Clear_Output_Text();
        gui::WDialogClearField(Output_Field);
        return;
    }
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
    quandrel::Clear_Output_Text();
    quandrel::Append_Output_Line("Special Wyckoff Positions for " + odx::ftext::trimmed(g.SPG_Symb));
    quandrel::Append_Output_Line(
        "    Multp    Site           Representative Coordinates (centring translations excluded)");
    // Lists the orbits from the last stored to the first. The letter follows from the index, so
    // Orbit[0] is "a" and Orbit[2] is "c".
    for (int k = orbits; k >= 1; --k) {
        const odx::Wyckoff_Position_Type& w = g.Wyckoff.Orbit[static_cast<std::size_t>(k - 1)];
        const int m = w.Norb;
        // Rounds up to rows of three coordinates: 4 of them give (4 + 2) / 3 = 2 rows, the second
        // holding one.
        const int lines = (m + 2) / 3;
        for (int l = 0; l < lines; ++l) {
            std::string line(260, ' ');
            if (l == 0) {
                put_at(line, 5, rt::format("(i3)", w.Multp));
                put_at(line, 15, odx::ftext::pad(letters.substr(static_cast<std::size_t>(k - 1), 1), 12));
            }
            for (int j = 0; j < 3; ++j) {
                const int p = 3 * l + j;
                if (p >= m || p >= static_cast<int>(w.Str_Orbit.size())) break;
                // The slots start at columns 30, 50 and 70. A padded text can run into the next
                // slot, so the left-to-right order lets the following coordinate overwrite it.
                put_at(line, static_cast<std::size_t>(30 + 20 * j), odx::ftext::pad(w.Str_Orbit[static_cast<std::size_t>(p)], 40));
            }
            quandrel::Append_Output_Line(line);
        }
    }
    show_output();
}

void Show_Reflection_Conditions() {
    std::array<std::string, 100> lines;
    int n = 0;
    odx::Reflection_Conditions_Text(Current_Group, n, lines);
    quandrel::Clear_Output_Text();
    for (int i = 0; i < n && i < 100; ++i) quandrel::Append_Output_Line(lines[static_cast<std::size_t>(i)]);
    show_output();
}

void Show_Orbit_Of_Atom() {
    std::string text;
    gui::WDialogGetString(Position_Field, text);
    if (text.size() > 90) text.resize(90);
    // Three reals in free format; what follows them is not read.
    odx::Vec3 x{};
    // Returning here leaves the previous report in the output field, since nothing has been
    // cleared yet.
    if (!rt::read_list_from(text, x[0], x[1], x[2]).ok()) {
        odx::Show_Error("The coordinates in (x,y,z)-field are not correct!");
        return;
    }
    int mult = 0;
    std::vector<odx::Vec3> orbit;
    odx::Orbit_Of_Point(x, Current_Group, mult, orbit);
    // The loop below indexes orbit up to mult, so the count reported by the call is held to the
    // entries present and to 192.
    mult = std::min({mult, 192, static_cast<int>(orbit.size())});
    quandrel::Clear_Output_Text();
    quandrel::Append_Output_Line("  Equivalent positions of the atom provided in Orbit of an Atom");
    quandrel::Append_Output_Line("  =============================================================");
    quandrel::Append_Output_Line("");
    for (int i = 0; i < mult; ++i) {
        const odx::Vec3& p = orbit[static_cast<std::size_t>(i)];
        quandrel::Append_Output_Line(rt::format("(i3,a,3f10.6)", i + 1, ": ", p[0], p[1], p[2]));
    }
    show_output();
}

}  // namespace latticor
