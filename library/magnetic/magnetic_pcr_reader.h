#pragma once
// The magnetic space group of a phase of the engine's control file: written
// out in full, or named from the database with a transformation.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "magnetic/magnetic_space_group_record.h"

namespace odx {

// Lines first..last (1-based) of `lines`; mode "PCR", "database" or "CFL";
// the presence of `option` asks for u,v,w moment texts.
void Read_PCR_Magnetic_Space_Group(std::span<const std::string> lines, int first, int last,
                                   Magnetic_Space_Group_Type& group, std::string_view mode,
                                   std::optional<std::string_view> option = std::nullopt);

// x, y, z of a position text become mx, my, mz (or u, v, w); blanks vanish.
// The result keeps the argument's length: a longer one is cut to it.
std::string Operator_To_Moment_Text(std::string_view text, bool mxyz);

}  // namespace odx
