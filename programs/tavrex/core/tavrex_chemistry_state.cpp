/*
 * Replaces the species list of the shared chemical content and marks it as coming from SFAC/UNIT,
 * so formula_given() turns false.
 */
#include "tavrex/core/tavrex_chemistry_state.h"

#include <algorithm>

namespace tavrex {

void take_species_content(const std::vector<std::string>& symbols, const std::vector<float>& numbers) {
    auto& c = chemical_content;
    c.species_count = static_cast<int>(symbols.size());
    c.species_symbol.clear();
    c.species_in_cell.clear();
    // The symbols set the count: a missing number becomes 0 and surplus numbers are ignored.
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        c.species_symbol.push_back(symbols[i].substr(0, std::min<std::size_t>(6, symbols[i].size())));
        c.species_in_cell.push_back(i < numbers.size() ? numbers[i] : 0.0f);
    }
    // The chemistry steps index every species array by the species count.
    for (auto* v : {&c.species_in_formula, &c.species_atomic_density})
        if (v->size() < symbols.size()) v->resize(symbols.size(), 0.0f);
    // Like the arrays above, this one only grows, so old entries keep their values.
    if (c.species_element.size() < symbols.size()) c.species_element.resize(symbols.size(), 0);
    c.keyword_SFAC_UNIT = true;
    c.keyword_CHEM = c.keyword_CONT = false;
}

}  // namespace tavrex
