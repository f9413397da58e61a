/*
 * Fills the shared element table from the compiled-in rows and answers property queries by symbol.
 * A query folds its text to a two-character upper-case key, find_row scans the table for it,
 * filling it first if empty, and the asked field or a preset comes back. Label parsing works on
 * the text alone and consults the table just when an atomic number is wanted. Removing the table
 * is not final, since the next query refills it.
 */
#include "scattering/chemical_table.h"

#include "scattering/table_rows.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

// First two characters of a symbol field, blank-padded, in upper case; with
// blank_non_letter a second character other than A..Z becomes a blank (O2 -> "O ").
std::string lookup_key(std::string_view symbol, bool blank_non_letter) {
    std::string key(2, ' ');
    for (std::size_t i = 0; i < 2 && i < symbol.size(); ++i) key[i] = symbol[i];
    Upper_Case_Inplace(key);
    // Tested after the upper-casing, so lower-case letters count as letters. "O-2" gives "O " and
    // finds oxygen, while without the flag the key stays "O-" and matches no row.
    if (blank_non_letter && !(key[1] >= 'A' && key[1] <= 'Z')) key[1] = ' ';
    return key;
}

// Row whose symbol equals the two-character key (blanks included), or nullptr.
const Chemical_Element_Type* find_row(const std::string& key) {
    if (Chemical_Table.empty()) Fill_Chemical_Table();
    // Stored symbols carry no trailing blanks, so "O " has to be cut to "O" to match. The result
    // points into the table and holds until the table is removed.
    const std::string_view wanted = ftext::trim_right(key);
    for (const auto& row : Chemical_Table)
        if (row.Symbol == wanted) return &row;
    return nullptr;
}

// The preset stands for a missing row, not for missing data: "Yb" has a row with covalent radius 0
// and returns 0, not 1.4.
template <class Field>
float lookup(std::string_view symbol, bool blank_non_letter, float preset, Field field) {
    const Chemical_Element_Type* row = find_row(lookup_key(symbol, blank_non_letter));
    return row ? row->*field : preset;
}

}  // namespace

void Fill_Chemical_Table() {
    // Exactly the rows, whatever the table held before.
    Chemical_Table.resize(Num_Chemical_Elements);
    for (int i = 0; i < Num_Chemical_Elements; ++i) {
        const scattering_rows::Chemical_Row& r = scattering_rows::chemical_rows[i];
        Chemical_Element_Type& e = Chemical_Table[static_cast<std::size_t>(i)];
        e.Symbol = ftext::fit(r.symbol, 2);
        e.Name = ftext::fit(r.name, 12);
        e.Z = r.z;
        e.Atomic_Weight = r.atomic_weight;
        e.Covalent_Radius = r.covalent_radius;
        e.Van_der_Waals_Radius = r.van_der_waals_radius;
        e.Atomic_Volume = r.atomic_volume;
        for (int k = 0; k < 5; ++k) {
            e.Oxidation_States[static_cast<std::size_t>(k)] = r.oxidation_states[k];
            e.Ionic_Radii[static_cast<std::size_t>(k)] = r.ionic_radii[k];
        }
        e.Fermi_Length = r.fermi_length;
        e.Incoherent_Cross_Section = r.incoherent_cross_section;
        e.Absorption_Cross_Section = r.absorption_cross_section;
    }
}

void Remove_Chemical_Table() {
    // Release the storage itself, not only the rows.
    std::vector<Chemical_Element_Type>().swap(Chemical_Table);
}

float Element_Atomic_Weight(std::string_view symbol) {
    return lookup(symbol, false, 0.0f, &Chemical_Element_Type::Atomic_Weight);
}

float Element_Atomic_Volume(std::string_view symbol) {
    return lookup(symbol, false, 0.0f, &Chemical_Element_Type::Atomic_Volume);
}

float Element_Covalent_Radius(std::string_view symbol) {
    return lookup(symbol, true, 1.4f, &Chemical_Element_Type::Covalent_Radius);
}

float Element_Fermi_Length(std::string_view symbol) {
    return lookup(symbol, true, 0.0f, &Chemical_Element_Type::Fermi_Length);
}

float Element_Incoherent_Cross_Section(std::string_view symbol) {
    return lookup(symbol, true, 0.0f, &Chemical_Element_Type::Incoherent_Cross_Section);
}

float Element_Absorption_Cross_Section(std::string_view symbol) {
    return lookup(symbol, true, 0.0f, &Chemical_Element_Type::Absorption_Cross_Section);
}

float Element_Ionic_Radius(std::string_view symbol, int oxidation_state) {
    const Chemical_Element_Type* row = find_row(lookup_key(symbol, true));
    if (!row) return 0.0f;
    // The first matching slot wins. Asking iron for state 0 matches its first unused slot, whose
    // radius is 0, so the result is the same as for an absent state.
    for (std::size_t k = 0; k < 5; ++k)
        if (row->Oxidation_States[k] == oxidation_state) return row->Ionic_Radii[k];
    return 0.0f;
}

namespace {

std::string label_symbol(std::string_view label) {
    const std::string_view text = ftext::skip_blanks(label);
    std::string two(2, ' ');
    for (std::size_t i = 0; i < 2 && i < text.size(); ++i) two[i] = text[i];
    // Just the second character is tested, so "O2-" becomes "O" but "O_1" keeps "O_" and "1a"
    // stays as it is.
    if (std::string_view("1234567890+-.").find(two[1]) != std::string_view::npos) two[1] = ' ';
    Upper_Case_Inplace(two);
    std::string second = two.substr(1, 1);
    Lower_Case_Inplace(second);
    two[1] = second[0];
    return std::string(ftext::trim_right(two));
}

}  // namespace

void Chemical_Symbol_From_Label(std::string_view label, std::string& symbol) {
    symbol = label_symbol(label);
}

void Chemical_Symbol_From_Label(std::string_view label, std::string& symbol, int& z) {
    symbol = label_symbol(label);
    // Digits and signs in second place are cleared already, so the key is taken unblanked; "O_"
    // then finds no row instead of passing as oxygen.
    if (const Chemical_Element_Type* row = find_row(lookup_key(symbol, false))) z = row->Z;
}

}  // namespace odx
