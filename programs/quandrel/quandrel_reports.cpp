// Quandrel's reports on one magnetic group: its general information, its operators with
// their symbols, the database's full description and the orbit of one magnetic atom.
#include <algorithm>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gui/kit.h"
#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_database_listings.h"
#include "magnetic/magnetic_groups.h"
#include "magnetic/magnetic_orbits.h"
#include "magnetic/magnetic_symmetry_state.h"
#include "messages/messages.h"
#include "quandrel/quandrel_window.h"
#include "quandrel/window_shared.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "spacegroups/symmetry_symbols.h"
#include "text/fixed_text.h"
#include "text/fraction_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"
#include "text/transformation_text.h"

namespace quandrel {

namespace {

// Must differ from Output_Unit, which can be open for the report file while the scratch file is
// written.
constexpr int Scratch_Unit = 1;
// Upper limit on the orbit lines shown; it also keeps the line number within the three digits of
// its format.
constexpr int Max_Orbit = 800;
// The scratch file of "Full Info + Wyckoff" while it is written and read.
std::string Scratch_File;

// Text beyond width characters is dropped; a shorter text is returned without padding.
std::string field_text(int field, std::size_t width) {
    std::string text;
    gui::WDialogGetString(field, text);
    if (text.size() > width) text.resize(width);
    return text;
}

// Columns count from 1. The text overwrites what is there and is cut at the end of the buffer,
// which never changes length; a column past the end, or column 0, which wraps round to a huge
// index, writes nothing.
void put_at(std::string& buffer, std::size_t column, std::string_view text) {
    const std::size_t at = column - 1;
    if (at >= buffer.size()) return;
    buffer.replace(at, std::min(text.size(), buffer.size() - at), text.substr(0, buffer.size() - at));
}

void show() { gui::WDialogPutString(Output_Field, odx::ftext::trim_right(Output_Text)); }

}  // namespace

// The group is looked up in Working_Group and copied to Current_Group only on success, so a failed
// lookup leaves the operator and orbit reports on the previous group. The information is shown in
// both cases and the result is true, so Button_Handler also writes it to the file.
bool Go_Action() {
    const std::string text = field_text(Group_Field, 40);
    if (odx::ftext::is_blank(text)) {
        odx::Show_Error("The symbol or the number of a group must be given");
        return false;
    }
    const std::string setting = odx::ftext::trimmed(odx::Remove_Blanks(field_text(Setting_Field, 90)));
    // The flag is tested after the lookup, so one left by an earlier failure must be cleared
    // first.
    odx::Reset_Magnetic_Symmetry_Error();
    odx::Magnetic_Space_Group_From_Database(odx::ftext::trim_right(text), setting, Working_Group, std::nullopt,
                                            std::nullopt, true);
    if (odx::Magnetic_Symmetry_Error_Flag)
        odx::Show_Error(odx::ftext::trimmed(odx::Magnetic_Symmetry_Error_Message));
    else
        Current_Group = Working_Group;
    Show_Group_Information();
    return true;
}

// Number_Field is overwritten here, and Full_Info_Action takes its group from that field, so after
// Go! it describes the group just shown unless another number is typed in.
void Show_Group_Information() {
    const odx::Magnetic_Space_Group_Type& g = Current_Group;
    gui::WDialogPutInteger(Number_Field, g.Shubnikov_Number);
    gui::WDialogPutString(BNS_Field, odx::ftext::trim_right(g.BNS_Symbol));
    gui::WDialogPutString(OG_Field, odx::ftext::trim_right(g.OG_Symbol));
    gui::WDialogPutString(System_Field, odx::ftext::trim_right(g.Crystal_System));
    gui::WDialogPutString(Lattice_Field, odx::ftext::trim_right(odx::ftext::fit(g.Lattice_Type, 3)));
    gui::WDialogPutInteger(Multiplicity_Field, g.Multip);
    gui::WDialogPutString(Centre_Field, odx::ftext::trim_right(g.Centrosymmetry_Text));
    Clear_Output_Text();
    Append_Output_Line("");
    Append_Output_Line("Setting: " + g.Transform_From_Standard);
    Append_Output_Line("");
    // The first centring vector is left out and the others are renumbered from 1: with a count of
    // 3, vectors 2 and 3 appear as # 1 and # 2. The second bound keeps the index inside the vector
    // if the count is larger than its size.
    for (int k = 2; k <= g.Centring_Count && k <= static_cast<int>(g.Centring_Vectors.size()); ++k)
        Append_Output_Line("   Lattice centring vector # " + rt::format("(i3)", k - 1) + "   " +
                           odx::Vector_To_Fraction_Text_10(g.Centring_Vectors[static_cast<std::size_t>(k - 1)]));
    // Unlike the centring vectors, these are listed from the first one.
    for (int k = 1; k <= g.Anti_Centring_Count && k <= static_cast<int>(g.Anti_Centring_Vectors.size()); ++k)
        Append_Output_Line("   Anti-centring vector # " + rt::format("(i3)", k) + "   " +
                           odx::Vector_To_Fraction_Text_10(g.Anti_Centring_Vectors[static_cast<std::size_t>(k - 1)]));
    show();
}

void List_Group_Operators() {
    const odx::Magnetic_Space_Group_Type& g = Current_Group;
    Clear_Output_Text();
    Append_Output_Line("");
    Append_Output_Line(" Full List of Symmetry Operators and Symbols of Group: " + g.BNS_Symbol);
    Append_Output_Line(" " + std::string(66, '='));
    Append_Output_Line("");
    // The texts and the magnetic operators are read side by side, so the loop stops at the
    // shortest of the two vectors and the multiplicity.
    const int n = std::min({g.Multip, static_cast<int>(g.Operator_Texts.size()), static_cast<int>(g.Magnetic_Operators.size())});
    for (int i = 1; i <= n; ++i) {
        const std::string op(odx::ftext::trim_right(g.Operator_Texts[static_cast<std::size_t>(i - 1)]));
        bool ok = false;
        std::string symbol;
        // A symbol is worked out only from a text that passes this check.
        odx::Check_Generator_Text(op, ok, &symbol);
        if (ok) odx::Symmetry_Symbol_From_Text(op, symbol, 80);
        const float tr = g.Magnetic_Operators[static_cast<std::size_t>(i - 1)].Time_Reversal;
        // Time reversal is shown by a prime after the first word of the symbol, so "1" becomes
        // "1'". Padding to 80 first gives a one-word symbol the blank that marks where the prime
        // goes.
        if (tr < 0.0f) {
            symbol = odx::ftext::pad(symbol, 80);
            const std::size_t blank = symbol.find(' ');
            if (blank != std::string::npos) symbol.insert(blank, "'");
        }
        // The sign takes two columns, so the identity reads "x,y,z, 1" without time reversal and
        // "x,y,z,-1" with it.
        const std::string magnetic = op + "," + rt::format("(i2)", static_cast<int>(std::lround(tr)));
        // Fixed columns: the number in 7 to 10, the operator from 14, the symbol from 45. That
        // leaves 31 columns for the operator, and "x,y,z, 1" fills 14 to 21.
        std::string line(260, ' ');
        put_at(line, 1, "SymmOp");
        put_at(line, 7, rt::format("(i4)", i));
        put_at(line, 11, ":");
        put_at(line, 14, magnetic);
        put_at(line, 45, "Symbol: " + odx::ftext::trimmed(symbol));
        Output_Text += "\r\n";
        Output_Text += odx::ftext::trim_right(line);
        // The lines are added to Output_Text directly here, so the length limit has to be applied
        // by hand after each one.
        if (Output_Text.size() > Output_Text_Length) Output_Text.resize(Output_Text_Length);
    }
    show();
}

// The description goes through a scratch file: write_magnetic_data writes it to a unit, and
// Show_Full_Group_Information reads it back by name. The group comes from the number field, not
// from Current_Group, so Go! need not be pressed first.
bool Full_Info_Action() {
    int number = 0;
    gui::WDialogGetInteger(Number_Field, number);
    if (number < 1 || number > odx::Magnetic_Group_Count) {
        odx::Show_Error("Bad Magnetic Space Group Number");
        return false;
    }
    bool og = false;
    gui::WDialogGetCheckBox(Full_Info_OG_Box, og);
    const std::string setting = field_text(Setting_Field, 90);
    // The process number in the name keeps two running copies of the program from sharing one
    // scratch file.
    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("quandrel_" + std::to_string(::getpid()) + ".tmp")).string();
    if (!rt::open_write(Scratch_Unit, scratch).ok()) return false;
    const std::optional<std::string_view> kind = og ? std::optional<std::string_view>("OG") : std::nullopt;
    // The standard setting passes no matrix or origin. The comparison is exact apart from trailing
    // blanks, so "a, b, c;0,0,0" takes the other branch and is parsed.
    if (odx::ftext::trim_right(setting) == "a,b,c;0,0,0") {
        odx::write_magnetic_data(number, Scratch_Unit, nullptr, nullptr, std::nullopt, kind);
    } else {
        odx::Mat3 matrix{};
        odx::Vec3 origin{};
        odx::Reset_String_Error();
        odx::Setting_From_String(setting, matrix, origin);
        if (odx::String_Error_Flag) {
            odx::Show_Error(odx::ftext::trimmed(odx::String_Error_Message));
            // The unit is already open at this point; leaving without this call would keep it open
            // and leave the file behind.
            rt::close_delete(Scratch_Unit);
            return false;
        }
        odx::write_magnetic_data(number, Scratch_Unit, &matrix, &origin, std::nullopt, kind);
    }
    // Must come before the file is read back by name, or text still held in the unit's buffer
    // could be missing from the report.
    rt::close(Scratch_Unit);
    Scratch_File = scratch;
    Show_Full_Group_Information(number);
    std::remove(scratch.c_str());
    Scratch_File.clear();
    return true;
}

void Show_Full_Group_Information(int number) {
    // Guards the database index below; for a number outside the range the heading is shown with a
    // blank in place of the BNS number.
    const bool listed = odx::Database_Allocated && number >= 1 && number <= odx::Magnetic_Group_Count;
    Clear_Output_Text();
    Append_Output_Line("");
    Append_Output_Line(" Full information on Magnetic Space Group: " + odx::ftext::pad(listed ? odx::BNS_Number_Text(number - 1) : "", 12));
    Append_Output_Line(" =================================================");
    Append_Output_Line("");
    // The description from the start of the scratch file, each line read into 180 characters.
    std::ifstream in(Scratch_File);
    for (std::string line; std::getline(in, line);) Append_Output_Line(line.substr(0, 180));
    show();
}

// Works on Current_Group, so the orbit is that of the last group Go! loaded successfully.
bool Show_Atom_Orbit() {
    const std::string text = field_text(Atom_Field, 90);
    // Six reals in free format; what follows them is not read.
    odx::Vec3 x{}, moment{};
    if (!rt::read_list_from(text, x[0], x[1], x[2], moment[0], moment[1], moment[2]).ok()) {
        odx::Show_Error("The coordinates in (x,y,z)-field are not correct!");
        return false;
    }
    int parameters = 1;
    odx::Vec3 codes{1.0f, 2.0f, 3.0f};
    // The orbit is built from the moment as this call leaves it, so the order of the two calls
    // matters. The parameter count and the codes are not used afterwards.
    odx::Moment_Site_Constraints(x, moment, Current_Group, parameters, codes);
    int n = 0;
    std::vector<odx::Vec3> positions, moments;
    odx::Magnetic_Orbit(x, moment, Current_Group, n, positions, moments);
    // The count is limited by both vectors as well as by Max_Orbit, since positions and moments
    // are read with the same index.
    n = std::min({n, Max_Orbit, static_cast<int>(positions.size()), static_cast<int>(moments.size())});
    Clear_Output_Text();
    Append_Output_Line("");
    Append_Output_Line("  Equivalent positions and moments of the atom provided in Orbit of an Atom");
    Append_Output_Line("  " + std::string(73, '='));
    Append_Output_Line("");
    for (int i = 0; i < n; ++i) {
        const odx::Vec3& p = positions[static_cast<std::size_t>(i)];
        const odx::Vec3& m = moments[static_cast<std::size_t>(i)];
        Append_Output_Line(rt::format("(i3,a,3f10.6,a,3f10.6)", i + 1, ": ", p[0], p[1], p[2], "  M= ", m[0], m[1], m[2]));
    }
    show();
    return true;
}

}  // namespace quandrel
