#pragma once
// Listings of one group of the magnetic group database: the full listing (also
// in a non-standard setting), a compact one, and unformatted records.
#include <optional>
#include <string>
#include <string_view>

#include "geometry3d/vec3_types.h"

namespace odx {

// Group num (1..1651) of the loaded database; without a unit to the screen in
// the compact forms. P (rows: the new basis vectors) and org give a setting
// change, taken as direct unless `direct` is false; `kind` "BNS" or "OG"
// chooses the description of a type-4 group.
void write_magnetic_data(int num, std::optional<int> lun = std::nullopt, const Mat3* P = nullptr,
                         const Vec3* org = nullptr, std::optional<bool> direct = std::nullopt,
                         std::optional<std::string_view> kind = std::nullopt);
void Write_Magnetic_Data_Short(int num, int lun);
void Write_Magnetic_Data_Records(int num, int lun);

// "(" point-operator symbol of the database's own list " | " translation ")"
// and "'" for time reversal -1, cut to `length`.
std::string Database_Point_Operator_Text(int group, int point_op, int time_reversal, const Vec3& tr,
                                         std::size_t length = 30);

}  // namespace odx
