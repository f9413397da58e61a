/*
 * Fills the shared accent table, pairing each Latin-1 letter with its CIF sequence by index; a
 * repeated call writes the same rows again.
 */
#include "tavrex/cif_archive/tavrex_report_accents.h"

#include <utility>

#include "tavrex/core/tavrex_state.h"

namespace tavrex {

void set_accent_table() {
    static const std::pair<unsigned char, const char*> rows[14] = {
        {0xE0, "\\`a"}, {0xE2, "\\^a"}, {0xE9, "\\'e"}, {0xE8, "\\`e"}, {0xEA, "\\^e"}, {0xEB, "\\\"e"}, {0xEE, "\\^i"},
        {0xEF, "\\\"i"}, {0xF4, "\\^o"}, {0xF9, "\\`u"}, {0xFB, "\\^u"}, {0xFC, "\\\"u"}, {0xE7, "\\,c"}, {0xF1, "\\~n"}};
    // The bound equals the fixed size of both arrays in the header.
    for (int i = 0; i < 14; ++i) {
        accent_table.letter[i] = std::string(1, static_cast<char>(rows[i].first));
        accent_table.sequence[i] = rows[i].second;
    }
    accent_table.count = 14;
}

}  // namespace tavrex
