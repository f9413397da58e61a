/*
 * Prints a filled magnetic group record to a unit as fixed-column text, without changing the
 * record. The identification, transformations and centring vectors are written in any case; the
 * operator list follows on request. Operator texts are taken from the record as stored, while the
 * geometric symbol is worked out here from the position part of each text.
 */
#include "magnetic/magnetic_group_listing.h"

#include <cmath>

#include "runtime/format.h"
#include "spacegroups/symmetry_symbols.h"
#include "text/fixed_text.h"
#include "text/fraction_text.h"

namespace odx {
using namespace ftext;

namespace {

// Vectors two to a line of 100 columns, as the space-group listings do.
void vector_lines(int unit, const std::vector<Vec3>& v, std::size_t first, std::string_view label) {
    // Each item is padded to 50 columns and a line goes out after two of them. The write after the
    // loop sends the pending item of an odd count; after an even count it writes a blank line.
    std::string line;
    int count = 0;
    for (std::size_t j = first; j < v.size(); ++j) {
        ++count;
        std::string item = rt::format("(a,i2,a,a)", std::string(label), count, "): ",
                                      std::string(trim_right(Vector_To_Fraction_Text(v[j]))));
        line += Pad_Text(item, 50);
        if (count % 2 == 0) {
            rt::write(unit, "(a)", Pad_Text(line, 100));
            line.clear();
        }
    }
    rt::write(unit, "(a)", Pad_Text(line, 100));
}

}  // namespace

void Write_Magnetic_SpaceGroup_Info(const Magnetic_Space_Group_Type& g, int unit, bool full) {
    auto t = [](const std::string& s) { return std::string(trim_right(s)); };
    rt::write(unit, "(/,/,a)", "        Information on Magnetic Space Group: ");
    rt::write(unit, "(a,/)", "        ------------------------------------ ");
    if (g.Shubnikov_Number > 0) rt::write(unit, "(a,i4)", " =>        Shubnikov Number: ", g.Shubnikov_Number);
    rt::write(unit, "(a)", " =>  BNS number and symbol: " + t(g.BNS_Number) + "  " + t(g.BNS_Symbol));
    rt::write(unit, "(a)", " =>   OG number and symbol: " + t(g.OG_Number) + "  " + t(g.OG_Symbol));
    rt::write(unit, "(a,i4)", " =>     Magnetic Group type: ", g.Magnetic_Type);
    rt::write(unit, "(a,a,a,i4)", " =>      Parent Space Group: ", Pad_Text(g.Parent_Symbol, 20), "  IT_number: ",
              g.Parent_Number);
    rt::write(unit, "(a)", " =>    Magnetic Point Group: " + t(g.Point_Group_Symbol));
    rt::write(unit, "(a)", " =>   Transform from Parent: " + t(g.Transform_From_Parent));
    rt::write(unit, "(a)", " =>   Transform to standard: " + t(g.Transform_To_Standard));
    rt::write(unit, "(a)", " => Transform from standard: " + t(g.Transform_From_Standard));
    rt::write(unit, "(a)", " =>          Crystal System: " + t(g.Crystal_System));
    rt::write(unit, "(a)", " =>          Lattice Symbol: " + t(g.Lattice_Symbol));
    rt::write(unit, "(a)", " =>          Centrosymmetry: " + t(g.Centrosymmetry_Text));
    rt::write(unit, "(a,i4)", " =>  Reduced Number of S.O.: ", g.Reduced_Operator_Count);
    rt::write(unit, "(a,i4)", " =>    General multiplicity: ", g.Multip);
    // Slot 0 of the centring list is the null vector, so the count printed is one less and the
    // vectors start at index 1. A record with a count of 0 still prints 0. Anti-centring vectors
    // have no such leading entry and start at index 0.
    rt::write(unit, "(a,i3)", " => Centring vectors:", std::max(g.Centring_Count - 1, 0));
    if (g.Centring_Count > 1) vector_lines(unit, g.Centring_Vectors, 1, " => Latt(");
    rt::write(unit, "(a,i3)", " => Anti-Centring vectors:", g.Anti_Centring_Count);
    if (g.Anti_Centring_Count > 0) vector_lines(unit, g.Anti_Centring_Vectors, 0, " => Anti-Latt(");
    if (!full) return;
    rt::write(unit, "(/,a,/)", " => List of all Symmetry Operators and Symmetry Symbols");
    for (int i = 0; i < g.Multip; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // Multip sets the length of the loop, so the size tests on the text and operator lists let
        // a record with shorter lists print empty parts instead of reading past their end.
        std::string op = k < g.Operator_Texts.size() ? t(g.Operator_Texts[k]) : std::string();
        std::string mom = k < g.Magnetic_Operator_Texts.size() ? t(g.Magnetic_Operator_Texts[k]) : std::string();
        std::string symbol;
        Symmetry_Symbol_From_Text(op, symbol, 100);
        symbol = t(symbol);
        // The symbol comes from the position part alone, which carries no time reversal; the prime
        // is therefore added from the stored sign.
        if (k < g.Magnetic_Operators.size() && g.Magnetic_Operators[k].Time_Reversal < 0.0f) symbol += "'";
        // The symbol stands at column 50 unless the operator text reaches it; then it follows
        // after one blank, so that no part of the text is overwritten.
        const std::string text = op + "; " + mom;
        // The 15 is the width of the prefix: 9 characters of " => SYMM(", 3 digits and 3 of "): ".
        // A text of 34 characters ends at column 49 and fits; one of 35 takes the second format.
        const bool fits = 15 + text.size() <= 49;
        rt::write(unit, fits ? "(a,i3,2a,t50,2a)" : "(a,i3,2a,1x,2a)", " => SYMM(", i + 1, "): ", text, "Symbol: ",
                  symbol);
    }
}

}  // namespace odx
