#pragma once
// Magnetic space groups from the database and their change of setting.
#include <optional>
#include <string>
#include <string_view>

#include "magnetic/magnetic_space_group_record.h"

namespace odx {

// The group of the database chosen by its sequential number or by its BNS or
// OG symbol, in the standard BNS setting or carried to `setting_text`.
// `parent_text`: parent symbol, IT number, transformation from the parent.
// `mxyz`: moment texts in mx,my,mz. `keep_database`: its presence keeps the
// database loaded after the call; the file is read again on every call.
void Magnetic_Space_Group_From_Database(std::string_view group_text, std::string_view setting_text,
                                        Magnetic_Space_Group_Type& group,
                                        std::optional<std::string_view> parent_text = std::nullopt,
                                        std::optional<bool> mxyz = std::nullopt,
                                        std::optional<bool> keep_database = std::nullopt);

// The group carried to the setting "basis;origin" (a cell at least as large).
void Set_Magnetic_Space_Group(std::string_view setting_text, const Magnetic_Space_Group_Type& group_in,
                              Magnetic_Space_Group_Type& group_out);

// Position and moment texts of operator i of a group, in the letters the
// group's Moment_Text_Mxyz chooses (both cut to 40 characters).
void Set_Magnetic_Operator_Texts(Magnetic_Space_Group_Type& group, int i);

// Crystal system of a database group number.
std::string Magnetic_Crystal_System(int number);

// Tolerance of the centring search of a setting change.
inline constexpr float Centring_Search_Tolerance = 0.0002f;

}  // namespace odx
