/*
 * Keeps the module's shared error state, which stays set until it is reset, and supplies the
 * resets of the group record and the fixed-length text helpers that the readers build on.
 */
#include "magnetic/magnetic_space_group_record.h"

#include <algorithm>

#include "math/vector_utilities.h"
#include "text/fixed_text.h"

namespace odx {
using namespace ftext;

void Reset_Magnetic_Symmetry_Error() {
    Magnetic_Symmetry_Error_Flag = false;
    Magnetic_Symmetry_Error_Message.clear();
}

void Set_Magnetic_Symmetry_Error(std::string_view message) {
    // A later error replaces the earlier message; nothing accumulates.
    Magnetic_Symmetry_Error_Flag = true;
    Magnetic_Symmetry_Error_Message = Cut_Text(message, Magnetic_Symmetry_Message_Length);
}

// Touches only the fields assigned below, while Clear_Magnetic_Space_Group replaces the whole
// record with a default one.
void Init_Magnetic_Space_Group(Magnetic_Space_Group_Type& group) {
    group.Shubnikov_Number = 0;
    group.Magnetic_Type = 0;
    group.Parent_Number = 0;
    group.Multip = 0;
    group.Propagation_Vector_Count = 0;
    group.BNS_Number.clear();
    group.OG_Number.clear();
    group.BNS_Symbol.clear();
    group.OG_Symbol.clear();
    group.Parent_Symbol.clear();
    group.Transform_From_Parent.clear();
    group.Transform_To_Standard.clear();
    group.Standard_Setting = false;
    group.Magnetic_Cell = false;
    group.Moment_Constraints = false;
    group.Moment_Text_Mxyz = true;
}

void Clear_Magnetic_Space_Group(Magnetic_Space_Group_Type& group) { group = Magnetic_Space_Group_Type{}; }

Vec3 Reduce_Vector_To_Cell(const Vec3& v) {
    return Vec3{Reduce_To_Cell(v[0]), Reduce_To_Cell(v[1]), Reduce_To_Cell(v[2])};
}

std::string Cut_Text(std::string_view text, std::size_t n) {
    if (text.size() > n) text = text.substr(0, n);
    // Trimming follows the cut, so blanks exposed at the cut go too: "ab cd" with n = 3 gives
    // "ab".
    return std::string(trim_right(text));
}

std::string Pad_Text(std::string_view text, std::size_t n) {
    std::string s(text.substr(0, std::min(n, text.size())));
    // The result has exactly n characters, even for empty text, so a caller may index it: "P" with
    // n = 2 gives "P ".
    s.resize(n, ' ');
    return s;
}

}  // namespace odx
