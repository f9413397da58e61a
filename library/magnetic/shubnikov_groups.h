#pragma once
// A magnetic group named by a Hermann-Mauguin symbol with primed elements:
// the space group of the unprimed symbol with one time-reversal sign per
// operator, and its listing.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "magnetic/magnetic_symmetry_record.h"
#include "spacegroups/space_group_record.h"

namespace odx {

struct Shubnikov_Group_Record {
    std::string Shubnikov_Symbol_Text;   // 30
    Space_Group_Type Space_Group;
    std::array<int, 192> Time_Reversal_Signs = [] {
        std::array<int, 192> a{};
        a.fill(1);
        return a;
    }();
};

// The signs are closed under the group's multiplication: each primed element
// designates a generator whose sign is -1; every product takes the product of
// the signs of its factors.
void Shubnikov_Group_From_Symbol(std::string_view symbol, Shubnikov_Group_Record& group, Magnetic_Symmetry_Type& magsymm);

void Write_Shubnikov_Group_Info(const Shubnikov_Group_Record& group, std::optional<int> unit = std::nullopt);

}  // namespace odx
