/*
 * Copies the compiled-in coefficient rows into four shared tables and frees them again. One helper
 * does the copying for the four orders, and the fill and remove functions handle the tables
 * together, so callers need not track them one by one.
 */
#include "scattering/magnetic_form_table.h"

#include "scattering/table_rows.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

// rows is a bare pointer, so n must not exceed the length of the array behind it.
void fill(std::vector<Magnetic_Form_Type>& table, const scattering_rows::Magnetic_Row* rows, int n) {
    table.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Magnetic_Form_Type& e = table[static_cast<std::size_t>(i)];
        e.Symbol = ftext::fit(rows[i].symbol, 4);
        for (std::size_t k = 0; k < 7; ++k) e.Coeff[k] = rows[i].coeff[k];
    }
}

}  // namespace

void Fill_Magnetic_Form_Table() {
    fill(Magnetic_j0_Table, scattering_rows::magnetic_j0_rows, Num_Magnetic_j0);
    fill(Magnetic_j2_Table, scattering_rows::magnetic_j2_rows, Num_Magnetic_j2);
    fill(Magnetic_j4_Table, scattering_rows::magnetic_j4_rows, Num_Magnetic_j4);
    fill(Magnetic_j6_Table, scattering_rows::magnetic_j6_rows, Num_Magnetic_j6);
}

void Remove_Magnetic_Form_Table() {
    std::vector<Magnetic_Form_Type>().swap(Magnetic_j0_Table);
    std::vector<Magnetic_Form_Type>().swap(Magnetic_j2_Table);
    std::vector<Magnetic_Form_Type>().swap(Magnetic_j4_Table);
    std::vector<Magnetic_Form_Type>().swap(Magnetic_j6_Table);
}

}  // namespace odx
