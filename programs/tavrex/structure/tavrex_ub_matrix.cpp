/*
 * Takes an orientation matrix given by keyword and makes the unit cell derived from it the current
 * cell. Identifying the keyword parses nine numbers into the shared experiment state; running it
 * prints the matrix and passes it to a library routine, whose text listing goes through a
 * temporary file. The cell is read back from that listing, so the code depends on its layout.
 */
#include "tavrex/structure/tavrex_ub_matrix.h"

#include <algorithm>

#include "maps/orientation_matrix.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace tavrex {

namespace {

constexpr int ub_listing_unit = 22;
bool is_ub_keyword(const std::string& k) { return k == "UB_MAT" || k == "UB_MATRIX"; }

}  // namespace

void write_UB_matrix() {
    if (debug.debug_level_2) write_debug_trace(2, "write_UB_matrix");
    const auto& UB = UB_matrix();
    const char* labels[3] = {"  UB_matrix 11 12 13: ", "  UB_matrix 21 22 23: ", "  UB_matrix 31 32 33: "};
    for (int i = 0; i < 3; ++i) write_screen_and_log(labels[i] + rt::format("(3(1X,F10.5))", UB[i]));
    const std::string file = "tmp_ub.txt";
    if (!rt::open_write(ub_listing_unit, file).ok()) {
        write_screen_and_log("");
        write_screen_and_log("   >>> Error opening the " + file + " file <<<");
        write_screen_and_log("");
        return;
    }
    odx::Mat3 ub{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ub[i][j] = UB[i][j];
    odx::Cell_From_UB_Matrix(ub, ub_listing_unit);
    rt::close(ub_listing_unit);
    rt::open_read(ub_listing_unit, file);
    std::string third;
    for (int n = 1; n <= 5; ++n) {
        std::string line;
        // A record that fails to read still uses up its number, so n stays the line position in
        // the listing.
        if (!rt::read_record(ub_listing_unit, line).ok()) continue;
        if (line.size() > 256) line.resize(256);
        write_screen_and_log(trim_right(line));
        if (n == 3) third = line;
    }
    // The listing file is not left behind.
    rt::close_delete(ub_listing_unit);
    // The six cell values are taken from column 32 of the third line; without a colon or text that
    // far, the current cell stays as it was.
    if (third.find(':') == std::string::npos || third.size() <= 31) return;
    std::array<float, 6> cell{};
    if (!rt::read_list_from(third.substr(31), cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]).ok()) return;
    cell_state.cell_parameters = cell;
    cell_state.keyword_CELL = true;
    // Volume and reciprocal cell follow the new cell, so that no later step uses the old ones.
    volume_calculation("no_out");
}

// Returns true once the keyword is recognised, even if its arguments are rejected; UB_known tells
// whether a matrix was accepted.
bool identify_ub_matrix_keyword(const std::string& k, int argument_count) {
    if (!is_ub_keyword(k)) return false;
    auto& e = experiment_state;
    e.UB_known = false;
    if (argument_count < 9) {
        write_argument_warning("9", k);
        return true;
    }
    bool by_rows = false;
    if (argument_count == 10) {
        const std::string& order = keyword_input.argument[9];
        if (order == "111213212223313233" || order == "P4P")
            by_rows = true;
        else if (order != "112131122232132333")
            return true;
    } else if (argument_count > 10) {
        return true;
    }
    std::array<std::array<float, 3>, 3> m{};
    for (int n = 0; n < 9; ++n) {
        float v = 0.0f;
        // In list-directed input a slash or comma ends an item, so "1,5" could otherwise pass as
        // 1.
        if (!rt::read_list_from(keyword_input.argument[n], v).ok() ||
            keyword_input.argument[n].find_first_of("/,") != std::string::npos) {
            write_screen_and_log("");
            write_screen_and_log("   >> Error reading file at line: " + k + " !");
            write_screen_and_log("");
            return true;
        }
        // The fourth number (n = 3) goes to m[1][0] by rows, but to m[0][1] in the default column
        // order.
        if (by_rows)
            m[n / 3][n % 3] = v;
        else
            m[n % 3][n / 3] = v;
    }
    // Stored only after all nine numbers have been read, so a partial matrix never reaches the
    // shared state.
    e.UB = m;
    e.UB_known = true;
    return true;
}

bool run_ub_matrix_keyword(const std::string& k) {
    if (!is_ub_keyword(k)) return false;
    if (UB_given()) write_UB_matrix();
    return true;
}

}  // namespace tavrex
