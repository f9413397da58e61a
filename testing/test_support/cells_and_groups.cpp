/*
 * Wraps the library's fill-in calls for cells and space groups so that a test gets the finished
 * object as a value.
 */
#include "test_support/cells_and_groups.h"

#include <gtest/gtest.h>

#include <string>

#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"

namespace odx_test {

odx::Cell_Type cell_of(float a, float b, float c, float alpha, float beta, float gamma) {
    odx::Cell_Type cell;
    odx::Define_Cell({a, b, c}, {alpha, beta, gamma}, cell);
    return cell;
}

odx::Cell_Type cubic_cell(float a) { return cell_of(a, a, a, 90.0f, 90.0f, 90.0f); }

odx::Space_Group_Type space_group(std::string_view symbol) {
    odx::Space_Group_Type g;
    odx::Set_SpaceGroup(symbol, g);
    // A non-fatal check, as gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_FALSE(odx::Symmetry_Error_Flag) << std::string(symbol) << ": " << odx::Symmetry_Error_Message;
    return g;
}

}  // namespace odx_test
