#pragma once
// Listings of one run on an open channel (6 when absent): a short and a full variant
// for powder and for single-crystal runs.
#include <optional>

#include "numors/numor_records.h"

namespace odx {

void Write_Powder_Numor_Header(const Powder_Numor_Type& numor, std::optional<int> channel = std::nullopt);
void Write_Powder_Numor_Info(const Powder_Numor_Type& numor, std::optional<int> channel = std::nullopt);
void Write_SXTAL_Numor_Info(const SXTAL_Numor_Type& numor, std::optional<int> channel = std::nullopt);
void Write_SXTAL_Numor_Full_Info(const SXTAL_Numor_Type& numor, std::optional<int> channel = std::nullopt);

}  // namespace odx
