/*
 * Fills, empties and queries the shared reference tables of the bond-valence work, where an empty
 * vector stands for a table not allocated, and looks up citations by index and anions by code.
 */
#include "bondvalence/bv_tables.h"

#include "text/fixed_text.h"

namespace odx {

using ftext::trim_right;

void Fill_Ion_Property_Table() { fill_ion_property_rows(Ion_Property_Table); }
void Fill_BVS_Parameter_Table() { fill_bvs_parameter_rows(BVS_Parameter_Table); }
void Fill_Soft_BV_Parameter_Table() { fill_soft_bv_parameter_rows(Soft_BV_Parameter_Table); }

// Swapping with an empty temporary hands the storage over to be freed, which clear() would not
// guarantee.
void Remove_Ion_Property_Table() { std::vector<Ion_Property_Type>().swap(Ion_Property_Table); }
void Remove_BVS_Parameter_Table() { std::vector<BVS_Parameter_Type>().swap(BVS_Parameter_Table); }
void Remove_Soft_BV_Parameter_Table() { std::vector<Soft_BV_Parameter_Type>().swap(Soft_BV_Parameter_Table); }

void Fill_Oxide_BVEL_Table() { fill_oxide_bvel_rows(Oxide_BVEL_Table); }
void Remove_Oxide_BVEL_Table() { std::vector<Oxide_BVEL_Type>().swap(Oxide_BVEL_Table); }
bool Oxide_BVEL_Table_Allocated() { return !Oxide_BVEL_Table.empty(); }

bool Ion_Property_Table_Allocated() { return !Ion_Property_Table.empty(); }
bool BVS_Parameter_Table_Allocated() { return !BVS_Parameter_Table.empty(); }
bool Soft_BV_Parameter_Table_Allocated() { return !Soft_BV_Parameter_Table.empty(); }

std::string_view BV_Reference_Text(int index) {
    if (index < 0 || index >= static_cast<int>(BV_Reference_Texts.size())) return {};
    return BV_Reference_Texts[static_cast<std::size_t>(index)];
}

// Blanks around the code are ignored but case counts: "CL-1" gives 2, while "cl-1" gives -1. The
// result indexes the per-anion arrays of the parameter rows.
int BV_Anion_Position(std::string_view code) {
    const std::string c = ftext::trimmed(code);
    for (int k = 0; k < static_cast<int>(BV_Anion_Codes.size()); ++k)
        if (BV_Anion_Codes[k] == c) return k;
    return -1;
}

}  // namespace odx
