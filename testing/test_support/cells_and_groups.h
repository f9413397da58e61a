#pragma once
// Builders of the cells and space groups that many tests start from.
#include <string_view>

#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx_test {

// The cell of the given lengths and angles (the default frame).
odx::Cell_Type cell_of(float a, float b, float c, float alpha, float beta, float gamma);
// The cubic cell of edge a.
odx::Cell_Type cubic_cell(float a);
// The space group of a symbol (Hermann-Mauguin, Hall or number), built by Set_SpaceGroup;
// a symbol that the library rejects fails the calling test.
odx::Space_Group_Type space_group(std::string_view symbol);

}  // namespace odx_test
