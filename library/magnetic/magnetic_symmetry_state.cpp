/*
 * Keeps a per-thread flag and message for the last magnetic-symmetry failure and offers small
 * vector and text helpers.
 */
#include "magnetic/magnetic_symmetry_state.h"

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
    Magnetic_Symmetry_Error_Flag = true;
    // Trimming comes after the cut, since the cut at 150 may leave a blank at the end.
    Magnetic_Symmetry_Error_Message = std::string(trim_right(fit(message, 150)));
}

Vec3 Reduce_Vector_To_Cell(const Vec3& v) {
    return Vec3{Reduce_To_Cell(v[0]), Reduce_To_Cell(v[1]), Reduce_To_Cell(v[2])};
}

std::string Cut_Text(std::string_view text, std::size_t n) { return fit(text, n); }

std::string Pad_Text(std::string_view text, std::size_t n) { return pad(text, n); }

}  // namespace odx
