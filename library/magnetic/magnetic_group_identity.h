#pragma once
// The fields that identify a magnetic group: its BNS and OG numbers and symbols, its
// type and its parent group. The magnetic space-group record and the keyword-form
// magnetic symmetry record both hold them under the same names.
namespace odx {

template <class To, class From>
void Copy_Magnetic_Group_Identity(const From& from, To& to) {
    to.BNS_Number = from.BNS_Number;
    to.OG_Number = from.OG_Number;
    to.BNS_Symbol = from.BNS_Symbol;
    to.OG_Symbol = from.OG_Symbol;
    to.Magnetic_Type = from.Magnetic_Type;
    to.Parent_Number = from.Parent_Number;
    to.Parent_Symbol = from.Parent_Symbol;
}

}  // namespace odx
