#pragma once
// Integral, zonal and serial reflection conditions of a space group, found by
// testing a fixed table of 58 conditions against the absence test on the
// reflections of the box -6..6 that each condition forbids.
#include <array>
#include <optional>
#include <span>
#include <string>

#include "spacegroups/space_group_record.h"

namespace odx {

inline constexpr int Reflection_Condition_Rows = 58;
inline constexpr std::size_t Reflection_Condition_Width = 80;
// Row n (1-based) is element n-1; texts without trailing blanks (80 columns when written).
inline std::array<std::string, Reflection_Condition_Rows> Reflection_Condition_Table;
inline bool Reflection_Condition_Table_Filled = false;

void Fill_Reflection_Condition_Table();

// Fills the table when needed, then lists the three classes; without a unit
// the tests run and nothing is written.
void Reflection_Conditions(const Space_Group_Type& spg, std::optional<int> unit = std::nullopt);
void Integral_Reflection_Conditions(const Space_Group_Type& spg, std::optional<int> unit = std::nullopt);
void Zonal_Reflection_Conditions(const Space_Group_Type& spg, std::optional<int> unit = std::nullopt);
void Serial_Reflection_Conditions(const Space_Group_Type& spg, std::optional<int> unit = std::nullopt);

// The whole listing as lines (without trailing blanks); storing stops at the
// end of the array. n is the number of lines stored.
void Reflection_Conditions_Text(const Space_Group_Type& spg, int& n, std::span<std::string> lines);

}  // namespace odx
