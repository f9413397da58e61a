/*
 * Copies the compiled-in coefficient rows, in order, into one shared global table, so that a
 * repeated fill rewrites the same entries, and frees it again.
 */
#include "scattering/xray_form_table.h"

#include "scattering/table_rows.h"
#include "text/fixed_text.h"

namespace odx {

void Fill_Xray_Form_Table() {
    Xray_Form_Table.resize(Num_Xray_Form);
    for (int i = 0; i < Num_Xray_Form; ++i) {
        const scattering_rows::Xray_Row& r = scattering_rows::xray_rows[i];
        Xray_Form_Type& e = Xray_Form_Table[static_cast<std::size_t>(i)];
        e.Symbol = ftext::fit(r.symbol, 4);
        e.Z = r.z;
        for (std::size_t k = 0; k < 4; ++k) {
            e.a[k] = r.a[k];
            e.b[k] = r.b[k];
        }
        e.c = r.c;
    }
}

// Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
void Remove_Xray_Form_Table() { std::vector<Xray_Form_Type>().swap(Xray_Form_Table); }

}  // namespace odx
