#pragma once
// The statement of the reciprocal asymmetric unit of a group's Laue class,
// the listing of a reflection list with structure factors, and the error
// state of the reflection utilities.
#include <optional>
#include <string>
#include <string_view>

#include "reflections/reflection_records.h"

namespace odx {

inline bool Reflection_Error_Flag = false;
inline std::string Reflection_Error_Message;  // at most 150 characters, no trailing blanks
// The asymmetric-unit text of the last call of Write_Laue_Asu that chose one (110 columns).
inline std::string Laue_Asu_Text;

void Reset_Reflection_Error();

// Two lines: " => Reciprocal Asymmetric Unit " and the class marker with the text.
// A group number outside 1..231 whose Laue class is none of the twelve sets
// the error state and writes nothing.
void Write_Laue_Asu(const Space_Group_Type& spg, std::optional<int> unit = std::nullopt);

// The list as a table; a mode beginning "NUC" or "nuc" titles it for neutrons.
void Write_Reflection_List(const Reflection_List_Type& list, std::optional<int> unit = std::nullopt,
                           std::optional<std::string_view> mode = std::nullopt);

}  // namespace odx
