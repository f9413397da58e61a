/*
 * Matches an anode code against the beam's anode table and, on a match, makes that entry's
 * K_alpha1 the beam wavelength.
 */
#include "tavrex/core/tavrex_anode.h"

#include "text/string_utilities.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

void set_Xray_anode(const std::string& code) {
    auto& b = beam_state;
    b.anode_selected = false;
    const std::string c = trim_right(code);
    anode_entry* match = nullptr;
    for (auto& a : b.anode_table) {
        const std::string symbol = odx::Upper_Case(a.symbol);
        if ((c.size() == 3 && c == "X" + symbol) || (c.size() == 4 && c == "X_" + symbol)) match = &a;
    }
    // With no match the pointer is null, so this clears every flag; the old wavelength value
    // stays.
    for (auto& a : b.anode_table) a.selected = &a == match;
    if (!match) {
        b.keyword_WAVE = false;
        return;
    }
    b.wavelength = match->K_alpha1;
    b.keyword_WAVE = true;
    b.anode_selected = true;
}

}  // namespace tavrex
