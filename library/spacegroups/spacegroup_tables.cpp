// Fill, remove and lookup operations of the compiled-in space-group tables.
#include "spacegroups/spacegroup_tables.h"

#include <algorithm>
#include <cctype>

#include "spacegroups/spacegroup_tables_data.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

namespace data = spacegroup_tables_data;

using ftext::trim_right;

// Free-format read of one integer item: leading blanks skipped, the item ends
// at a blank, comma, slash or the end of the text. Returns false when the item
// is empty or not a signed decimal integer. A value outside the int range is
// returned as 0 (out of range for the lookup).
bool read_integer_item(std::string_view text, int& value) {
    // Only the first item counts: "12/3" and "12 x" both give 12, while "P 1" is no number.
    // `value` is written only on success.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != ',' && text[j] != '/') ++j;
    std::string_view item = text.substr(i, j - i);
    if (item.empty()) return false;
    std::size_t k = 0;
    bool negative = false;
    if (item[0] == '+' || item[0] == '-') {
        negative = item[0] == '-';
        k = 1;
    }
    // A sign without digits is not a number.
    if (k == item.size()) return false;
    long long v = 0;
    bool overflow = false;
    for (; k < item.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(item[k]))) return false;
        // Accumulation stops once the limit is passed, which keeps v far from its own overflow,
        // but the digit check goes on, so a long item ending in a letter is still rejected as a
        // number.
        if (!overflow) {
            v = v * 10 + (item[k] - '0');
            if (v > 2147483647LL) overflow = true;
        }
    }
    value = overflow ? 0 : static_cast<int>(negative ? -v : v);
    return true;
}

// `row` is 0-based. Index 11 is the blank after the colon that follows the ten symbol characters;
// a row of 11 characters or fewer gives an empty text.
void copy_generator_text(int row, std::string& generators, std::size_t width) {
    std::string_view r = Generator_Table[static_cast<std::size_t>(row)];
    std::string_view text = r.size() > 11 ? r.substr(11) : std::string_view{};
    // Cut before trimming, because the cut can itself end on a blank.
    if (text.size() > width) text = text.substr(0, width);
    generators.assign(trim_right(text));
}

// A null pointer becomes an empty field; building a string from null is undefined behaviour.
void assign(std::string& field, const char* value) { field.assign(value != nullptr ? value : ""); }

}  // namespace

// ------------------------------------------------------------ generator table

void Fill_Generator_Table() {
    // Does not set Generator_Table_Written; the first lookup does that after its own fill.
    for (int i = 0; i < Generator_Table_Rows; ++i) assign(Generator_Table[static_cast<std::size_t>(i)], data::generator_rows[i]);
}

bool Lookup_Generators(std::string_view symbol, std::string& generators, std::size_t generators_width) {
    Symmetry_Tables_Error_Flag = false;
    if (!Generator_Table_Written) {
        Fill_Generator_Table();
        Generator_Table_Written = true;
    }

    bool found = false;
    int n = 0;
    // A text whose first item is an integer is looked up by number only and is never tried as a
    // symbol.
    if (read_integer_item(symbol, n)) {
        if (n >= 1 && n <= Generator_Table_Rows) {
            copy_generator_text(n - 1, generators, generators_width);
            found = true;
        } else {
            // 0, 231, a negative number or an overflowing one (read as 0) still writes the text of
            // row 1, but the call reports failure.
            copy_generator_text(0, generators, generators_width);
        }
    } else {
        // The table's symbol is cut or blank-padded to the length of the given
        // text, so a shorter text matches the first symbol that begins with it
        // ("P 4 2" is P 4 2 2); leading blanks count.
        const std::string u = Upper_Case(symbol);
        // An empty text would cut each symbol to nothing and so match the first row.
        if (!u.empty()) {
            for (int i = 0; i < Generator_Table_Rows; ++i) {
                std::string_view row = Generator_Table[static_cast<std::size_t>(i)];
                std::string field = Upper_Case(row.substr(0, std::min(row.size(), Generator_Symbol_Width)));
                // Cuts or pads to the length of the given text: "P 1" followed by nine blanks is
                // compared with a ten-character field padded to twelve. Rows are scanned in order
                // of group number, so the lowest matching group wins.
                field.resize(u.size(), ' ');
                if (field == u) {
                    copy_generator_text(i, generators, generators_width);
                    found = true;
                    break;
                }
            }
        }
    }

    if (!found) {
        Symmetry_Tables_Error_Flag = true;
        Symmetry_Tables_Error_Message = " Error in the symbol or number of the space group";
    }
    return found;
}

bool Lookup_Generators(std::string_view symbol, std::string& generators) {
    return Lookup_Generators(symbol, generators, Generator_Text_Width);
}

// ------------------------------------------------------------- settings table

void Fill_SpaceGroup_Settings_Table() {
    // Resizing only on a size mismatch keeps the storage, and with it the address recorded below,
    // unchanged on a refill.
    if (SpaceGroup_Settings_Table.size() != static_cast<std::size_t>(SpaceGroup_Settings_Rows))
        SpaceGroup_Settings_Table.resize(SpaceGroup_Settings_Rows);
    for (int i = 0; i < SpaceGroup_Settings_Rows; ++i) {
        const data::Setting_Row& c = data::setting_rows[i];
        SpaceGroup_Setting_Record& r = SpaceGroup_Settings_Table[static_cast<std::size_t>(i)];
        r.NumSpg = c.number;
        assign(r.HM, c.hm);
        assign(r.Hall, c.hall);
        r.Laue = c.laue;
        r.Pg = c.pg;
        for (int k = 0; k < 6; ++k) r.Asu[static_cast<std::size_t>(k)] = c.asu[k];
        assign(r.Info, c.code);
    }
    // Recorded after the rows are complete. A refill leaves the address as it was but still raises
    // the counter.
    data::settings_filled_at = SpaceGroup_Settings_Table.data();
    ++data::settings_fills;
}

// The recorded address is reset along with the storage, since a later allocation could reuse it
// for other contents. The fill counter is not reset.
void Remove_SpaceGroup_Settings_Table() {
    SpaceGroup_Settings_Table.clear();
    SpaceGroup_Settings_Table.shrink_to_fit();
    data::settings_filled_at = nullptr;
}

// ------------------------------------------------- notation equivalence table

void Fill_Notation_Equivalence_Table() {
    // As with the settings table, a refill overwrites the rows in place, so references to them
    // stay valid; no address or count is recorded here.
    if (Notation_Equivalence_Table.size() != static_cast<std::size_t>(Notation_Equivalence_Rows))
        Notation_Equivalence_Table.resize(Notation_Equivalence_Rows);
    for (int i = 0; i < Notation_Equivalence_Rows; ++i) {
        const data::Notation_Row& c = data::notation_rows[i];
        Notation_Equivalence_Record& r = Notation_Equivalence_Table[static_cast<std::size_t>(i)];
        assign(r.SC, c.sc);
        assign(r.ML, c.ml);
        assign(r.KO, c.ko);
        assign(r.BC, c.bc);
        assign(r.ZA, c.za);
    }
}

void Remove_Notation_Equivalence_Table() {
    Notation_Equivalence_Table.clear();
    Notation_Equivalence_Table.shrink_to_fit();
}

// ------------------------------------------------------- Wyckoff orbit table

void Fill_Wyckoff_Orbit_Table() {
    // Also keeps its storage on a refill, so the address noted at the end changes only after a
    // remove or a change of size.
    if (Wyckoff_Orbit_Table.size() != static_cast<std::size_t>(Wyckoff_Orbit_Rows))
        Wyckoff_Orbit_Table.resize(Wyckoff_Orbit_Rows);
    for (int i = 0; i < Wyckoff_Orbit_Rows; ++i) {
        const data::Wyckoff_Row& c = data::wyckoff_rows[i];
        Wyckoff_Orbit_Record& r = Wyckoff_Orbit_Table[static_cast<std::size_t>(i)];
        assign(r.HM, c.hm);
        r.Norb = c.norb;
        // All 26 slots are written, with those from norb on emptied, so a refill leaves no old
        // text behind. A row with norb 2 fills slots 0 and 1 and clears 2 to 25.
        for (int k = 0; k < Wyckoff_Max_Orbits; ++k)
            assign(r.Str_Orbit[static_cast<std::size_t>(k)], k < c.norb ? c.orbits[k] : nullptr);
    }
    data::wyckoff_filled_at = Wyckoff_Orbit_Table.data();
}

// References to rows become invalid here; the next fill allocates again and records the new
// address.
void Remove_Wyckoff_Orbit_Table() {
    Wyckoff_Orbit_Table.clear();
    Wyckoff_Orbit_Table.shrink_to_fit();
    data::wyckoff_filled_at = nullptr;
}

}  // namespace odx
