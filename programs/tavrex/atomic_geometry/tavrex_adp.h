#pragma once
// Displacement-parameter conversions (THERM) and the diagonalisation of the current matrix.
#include <array>
#include <string>
#include <vector>

namespace tavrex {

struct therm_inputs_type {
    std::vector<float> therm_values;
    int nb_therm_values = 0;
    bool therm_Biso = false, therm_Uiso = false, therm_aniso = false;
    bool therm_Uij = false, therm_Bij = false, therm_beta = false, therm_SHELX = false;
    bool keyword_THERM = false;
    bool write_ADP_details = false;
    bool keyword_DIAG = false;
};
inline therm_inputs_type therm_inputs;

// Working values of the last anisotropic analysis, kept until the next one.
struct aniso_analysis_type {
    std::array<float, 6> beta{};                 // 11, 22, 33, 12, 13, 23
    std::array<std::array<float, 3>, 3> T{};     // U in the orthonormal frame, times 10000
    std::array<float, 3> eigen_values{};         // as the diagonalisation returns them
    std::array<std::array<float, 3>, 3> V{};     // eigenvectors in the columns
    std::array<std::array<float, 3>, 3> C{};     // angles (degrees) of cell axis i with eigenvector j
    std::array<float, 3> eigen{};                // the program's eigenvalue array of THERM
    std::string message;                         // the program's message text of THERM
};
inline aniso_analysis_type aniso_analysis;

void identify_therm(const std::string& keyword, const std::vector<std::string>& args);
void identify_diag(const std::vector<std::string>& args);
void calc_therm_iso();
void calc_therm_aniso();
// Terms in the order and kind of the THERM switches; eigen out (mean-square values, or
// R.M.S. values when printed); message out ("-> Matrix U non-positive definite!" or blank).
void convert_aniso_ADP(const std::array<float, 6>& terms, std::array<float, 3>& eigen, std::string& message,
                       bool print);
void diag_matrice();

}  // namespace tavrex
