#pragma once
// Small helpers shared by the bond-valence operations: blank-padded texts, the
// module's error setter and the translation range of an image search.
#include <string>

#include "bondvalence/bond_valence.h"

namespace odx::bv_detail {

inline std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

inline std::string pad(const std::string& s, std::size_t n) {
    std::string r = s;
    if (r.size() < n) r.append(n - r.size(), ' ');
    return r;
}

// Sets the module's error state; the message is cut to its 150-character field.
inline void set_error(const std::string& message) {
    Bond_Valence_Error_Flag = true;
    Bond_Valence_Error_Message = trim_right(message.substr(0, 150));
}

// Translation range along one axis: every cell that may hold an image within reach e of u.
inline void translation_range(float u, float e, int& lower, int& upper) {
    const float lo = u - e;
    lower = static_cast<int>(lo);
    if (!(lo > 0.0f)) lower -= 1;
    upper = static_cast<int>(u + e);
}

}  // namespace odx::bv_detail
