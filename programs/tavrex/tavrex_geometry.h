#pragma once
// Conversions between the diffraction-space quantities and the 3x3 matrix product.
#include <string>
#include <string_view>
#include <vector>

namespace tavrex {

// Values given with the STL, D_HKL, D_STAR, Q_HKL, THETA and 2THETA keywords, one list each.
struct x_space_requests_type {
    std::vector<float> stl, dhkl, dstar, qhkl, theta, two_theta;
};
inline x_space_requests_type x_space_requests;

// Converts the list of one quantity ("STL", "DHKL", "DSTAR", "QHKL", "THETA" or "2THETA")
// into the others, one row per value; any other code does nothing.
void X_space_calculation(std::string_view code);
// Asks for two matrices on the keyboard and prints them and their product.
void multi_matrix();

// Keywords of this family: identification stores the arguments, run does the work.
bool identify_geometry_tool(const std::string& keyword, int argument_count);
bool run_geometry_tool(const std::string& keyword);

}  // namespace tavrex
