#pragma once
// Conversions between the diffraction-space quantities and the 3x3 matrix product.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tavrex {

// Values given with the STL, D_HKL, D_STAR, Q_HKL, THETA and 2THETA keywords, one list each.
struct x_space_requests_type {
    std::vector<float> stl, dhkl, dstar, qhkl, theta, two_theta;
};
inline x_space_requests_type x_space_requests;

// Reciprocal-metric terms of the current cell, read by calcul_hkl_d_stl_Q.
struct reciprocal_metrics_type {
    float a_star = 0, b_star = 0, c_star = 0;
    float cos_alpha_star = 0, cos_beta_star = 0, cos_gamma_star = 0;
};
inline reciprocal_metrics_type reciprocal_metrics;
void set_reciprocal_metrics();
// d (A), sin(theta)/lambda and Q of one reflection with the current reciprocal metrics.
void calcul_hkl_d_stl_Q(const std::array<float, 3>& hkl, float& Q, float& d, float& stl);

// Zero shift and cosine and sine coefficients of the 2theta correction (degrees).
struct two_theta_shift_type {
    float zero = 0, cos_coefficient = 0, sin_coefficient = 0;
    bool keyword_SHIFT_2TH = false;
};
inline two_theta_shift_type two_theta_shift;
// GEN_SAT was given (satellite generation).
inline bool gen_sat_requested = false;

// d-spacings, sin(theta)/lambda, Q and angles of the reflections given with HKL.
void calcul_dhkl();

// Pairs of lattice vectors given with DIR_ANG (direct) and REC_ANG (reciprocal), 50 of each at most.
struct vector_pair {
    std::array<float, 3> u{}, v{};
};
struct vector_angle_requests_type {
    std::vector<vector_pair> direct, reciprocal;
};
inline vector_angle_requests_type vector_angle_requests;
// Lengths of the two vectors of each stored pair and the angle between them ("direct" or "reciprocal").
void calcul_vector_angle(std::string_view kind);

// Converts the list of one quantity ("STL", "DHKL", "DSTAR", "QHKL", "THETA" or "2THETA")
// into the others, one row per value; any other code does nothing.
void X_space_calculation(std::string_view code);
// Asks for two matrices on the keyboard and prints them and their product.
void multi_matrix();

// Keywords of this family: identification stores the arguments, run does the work.
bool identify_geometry_tool(const std::string& keyword, int argument_count);
bool run_geometry_tool(const std::string& keyword);

}  // namespace tavrex
